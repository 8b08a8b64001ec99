// The upgradeable values of one unit type for one team, and one team's economy totals.
#include "world/unitvalues.h"

#include "core/objectstream.h"
#include "core/textobject.h"

// Registers two persistent classes and converts their fields to and from a binary and a text form.
// The binary form is a bare sequence of values, so each reader must take them in the order and
// width its writer used. The text form names each value by a key and leaves some state out, which
// the readers rebuild from the values they did get. Both ledgers of a Complex go through the same
// helpers, told apart in text by a table of keys. Small arithmetic on ledgers and comparison of
// unit values sit beside this.
uint16_t gUnitValuesClassId = 0;
uint16_t gComplexClassId = 0;

namespace {

// Registration gets the address of the id, not its value, so the id can be filled in later. The
// ids start from a constant 0, which is set before constructors of static objects run and so
// cannot overwrite an id assigned by one.
const QELRegisterClass gUnitValuesClass("UnitValues", &gUnitValuesClassId, NewObjectOf<UnitValues>);
const QELRegisterClass gComplexClass("Complex", &gComplexClassId, NewObjectOf<Complex>);

/** Bits of missionFlags that the text form keeps. */
constexpr int32_t kTextMissionFlagsMask = 0xFF;

}  // namespace

// Returns a reference, so callers can change the value through it; the const overload in the class
// calls this one and returns a copy.
int16_t& UnitValues::attribute(int index) {
    switch (index) {
    case kAttributeAttack: return attack;
    case kAttributeRounds: return rounds;
    case kAttributeRange: return range;
    case kAttributeShields: return shields;
    case kAttributeArmor: return armor;
    case kAttributeSpeed: return speed;
    case kAttributeScan: return scan;
    // Shares its result with default, so an index outside 0 to 7 reads or changes hits instead of
    // failing.
    case kAttributeHits:
    default: return hits;
    }
}

// Equal values pass. This is not a full ordering: with 10 hits and 5 armor against 8 hits and 6
// armor, the others being equal, neither object is at least the other. Build time, cost, storage
// and the remaining fields play no part.
bool UnitValues::isAtLeast(const UnitValues& other) const {
    return hits >= other.hits && armor >= other.armor && shields >= other.shields &&
           attack >= other.attack && speed >= other.speed && range >= other.range &&
           rounds >= other.rounds && scan >= other.scan;
}

// Sixteen shorts, one byte and one long make 32 + 1 + 4 = 37 bytes, the value of kBinarySize. A
// field added here needs the same place in writeBinary and a new size.
void UnitValues::readBinary(BinaryObjectReader& reader) {
    reader.readShort(&turns);
    reader.readShort(&build_cost_per_turn);
    reader.readShort(&hits);
    reader.readShort(&shields);
    reader.readShort(&armor);
    reader.readShort(&attack);
    reader.readShort(&speed);
    reader.readShort(&range);
    reader.readShort(&rounds);
    reader.readByte(&move_and_fire);
    reader.readShort(&scan);
    reader.readShort(&storage);
    reader.readShort(&training);
    reader.readShort(&power);
    reader.readShort(&attack_radius);
    reader.readShort(&agent_adjust);
    reader.readShort(&experience_multiplier);
    reader.readLong(&missionFlags);
}

// Unlike the text form, this keeps all 32 bits of missionFlags and the exact byte of
// move_and_fire.
void UnitValues::writeBinary(BinaryObjectWriter& writer) {
    writer.writeShort(turns);
    writer.writeShort(build_cost_per_turn);
    writer.writeShort(hits);
    writer.writeShort(shields);
    writer.writeShort(armor);
    writer.writeShort(attack);
    writer.writeShort(speed);
    writer.writeShort(range);
    writer.writeShort(rounds);
    writer.writeByte(move_and_fire);
    writer.writeShort(scan);
    writer.writeShort(storage);
    writer.writeShort(training);
    writer.writeShort(power);
    writer.writeShort(attack_radius);
    writer.writeShort(agent_adjust);
    writer.writeShort(experience_multiplier);
    writer.writeLong(missionFlags);
}

void UnitValues::readText(TextStructure& s) {
    turns = int16_t(s.getIntOrZero("turns"));
    build_cost_per_turn = int16_t(s.getIntOrZero("build_cost_per_turn"));
    hits = int16_t(s.getIntOrZero("hits"));
    shields = int16_t(s.getIntOrZero("shields"));
    armor = int16_t(s.getIntOrZero("armor"));
    attack = int16_t(s.getIntOrZero("attack"));
    speed = int16_t(s.getIntOrZero("speed"));
    range = int16_t(s.getIntOrZero("range"));
    rounds = int16_t(s.getIntOrZero("rounds"));
    // Stored as exactly 0 or 1, whatever byte the object held before it was written.
    move_and_fire = s.getBool("move_and_fire") ? 1 : 0;
    scan = int16_t(s.getIntOrZero("scan"));
    storage = int16_t(s.getIntOrZero("storage"));
    training = int16_t(s.getIntOrZero("training"));
    power = int16_t(s.getIntOrZero("power"));
    attack_radius = int16_t(s.getIntOrZero("attack_radius"));
    agent_adjust = int16_t(s.getIntOrZero("agent_adjust"));
    // A zero result replaces the default multiplier of 10 that a new object starts with.
    experience_multiplier = int16_t(s.getIntOrZero("experience_multiplier"));
    // Only the low eight bits survive: 0x1FF becomes 0xFF.
    missionFlags = s.getIntOrZero("missionFlags") & kTextMissionFlagsMask;
}

void UnitValues::writeText(TextObjectWriter& w) {
    w.writeInt("turns", turns);
    w.writeInt("build_cost_per_turn", build_cost_per_turn);
    w.writeInt("hits", hits);
    w.writeInt("shields", shields);
    w.writeInt("armor", armor);
    w.writeInt("attack", attack);
    w.writeInt("speed", speed);
    w.writeInt("range", range);
    w.writeInt("rounds", rounds);
    w.writeBool("move_and_fire", move_and_fire);
    w.writeInt("scan", scan);
    w.writeInt("storage", storage);
    w.writeInt("training", training);
    w.writeInt("power", power);
    w.writeInt("attack_radius", attack_radius);
    w.writeInt("agent_adjust", agent_adjust);
    w.writeInt("experience_multiplier", experience_multiplier);
    // Writes the whole value; the cut to eight bits happens in readText.
    w.writeInt("missionFlags", missionFlags);
}

// With sign -1 both totals grow: rate -5 adds 5 to production and rate 5 adds 5 to consumption.
// The same rates with sign 1 take those amounts off again, so one building's share can be entered
// and later undone. A rate of 0 changes nothing.
void ResourceLedger::addRate(int16_t rate, int16_t sign) {
    if (rate <= 0) {
        production = int16_t(production + rate * sign);
    } else {
        consumption = int16_t(consumption - rate * sign);
    }
}

void ResourceLedger::reset() {
    production = 0;
    consumption = 0;
    capacity = 0;
    // 3000 becomes 440, since two whole units are 2560. lastStorage is left as it was.
    storage %= kStorageUnit;
}

// The ledgers are copied whole, lastStorage included. usable_power comes from the totals here,
// whereas the read methods set it to power_capacity.
void Complex::assignTotals(const ComplexTotals& totals) {
    material = totals.material;
    gold = totals.gold;
    power_consumption = totals.power_consumption;
    power_production = totals.power_production;
    power_capacity = totals.power_capacity;
    usable_power = totals.usable_power;
    mine_construction = totals.mine_construction;
}

namespace {

// One ledger takes 2 + 2 + 4 + 4 + 2 = 14 bytes, with lastStorage ahead of storage; writeLedger
// must keep the same order.
void readLedger(BinaryObjectReader& reader, ResourceLedger& ledger) {
    reader.readShort(&ledger.production);
    reader.readShort(&ledger.consumption);
    reader.readLong(&ledger.lastStorage);
    reader.readLong(&ledger.storage);
    reader.readShort(&ledger.capacity);
}

void writeLedger(BinaryObjectWriter& writer, const ResourceLedger& ledger) {
    writer.writeShort(ledger.production);
    writer.writeShort(ledger.consumption);
    writer.writeLong(ledger.lastStorage);
    writer.writeLong(ledger.storage);
    writer.writeShort(ledger.capacity);
}

/** The text keys of one ledger. */
struct LedgerKeys {
    // There is no key for lastStorage, because the text form does not carry it.
    const char* production;
    const char* consumption;
    const char* storage;
    const char* capacity;
};
constexpr LedgerKeys kMaterialKeys = {"material_production", "material_consumption", "material_storage",
                                      "material_capacity"};
constexpr LedgerKeys kGoldKeys = {"gold_production", "gold_consumption", "gold_storage", "gold_capacity"};

void readLedgerText(TextStructure& s, ResourceLedger& ledger, const LedgerKeys& keys) {
    ledger.production = int16_t(s.getIntOrZero(keys.production));
    ledger.consumption = int16_t(s.getIntOrZero(keys.consumption));
    ledger.storage = s.getIntOrZero(keys.storage);
    // Must follow the line that reads storage: the previous storage is not in the text, so both
    // start out equal.
    ledger.lastStorage = ledger.storage;
    ledger.capacity = int16_t(s.getIntOrZero(keys.capacity));
}

void writeLedgerText(TextObjectWriter& w, const ResourceLedger& ledger, const LedgerKeys& keys) {
    w.writeInt(keys.production, ledger.production);
    w.writeInt(keys.consumption, ledger.consumption);
    w.writeInt(keys.storage, ledger.storage);
    w.writeInt(keys.capacity, ledger.capacity);
}

}  // namespace

// Two ledgers of 14 bytes and five shorts make the 38 bytes of kBinarySize. spare_value is neither
// read nor cleared, so an object that is read into again keeps its old one.
void Complex::readBinary(BinaryObjectReader& reader) {
    readLedger(reader, material);
    readLedger(reader, gold);
    reader.readShort(&power_consumption);
    reader.readShort(&power_production);
    reader.readShort(&power_capacity);
    // usable_power is not stored, so it starts at the full capacity and must be set after
    // power_capacity is read.
    usable_power = power_capacity;
    flag1 = 0;
    flag2 = 0;
    reader.readShort(&mine_construction);
    reader.readShort(&buildings);
}

// Leaves out usable_power, both flags and spare_value; readBinary sets the first three itself.
void Complex::writeBinary(BinaryObjectWriter& writer) {
    writeLedger(writer, material);
    writeLedger(writer, gold);
    writer.writeShort(power_consumption);
    writer.writeShort(power_production);
    writer.writeShort(power_capacity);
    writer.writeShort(mine_construction);
    writer.writeShort(buildings);
}

void Complex::readText(TextStructure& s) {
    readLedgerText(s, material, kMaterialKeys);
    readLedgerText(s, gold, kGoldKeys);
    power_production = int16_t(s.getIntOrZero("power_production"));
    power_consumption = int16_t(s.getIntOrZero("power_consumption"));
    power_capacity = int16_t(s.getIntOrZero("power_capacity"));
    // Same rule as in readBinary: the text holds no usable_power, so the capacity just read stands
    // in for it.
    usable_power = power_capacity;
    flag1 = 0;
    flag2 = 0;
    mine_construction = int16_t(s.getIntOrZero("mine_construction"));
    buildings = int16_t(s.getIntOrZero("buildings"));
}

// The keys must match those in readText, and the ledger keys stay matched because both directions
// use the same tables.
void Complex::writeText(TextObjectWriter& w) {
    writeLedgerText(w, material, kMaterialKeys);
    writeLedgerText(w, gold, kGoldKeys);
    w.writeInt("power_production", power_production);
    w.writeInt("power_consumption", power_consumption);
    w.writeInt("power_capacity", power_capacity);
    w.writeInt("mine_construction", mine_construction);
    w.writeInt("buildings", buildings);
}
