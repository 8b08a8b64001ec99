/*
 * Checks how unit values, complexes and resource ledgers are stored, compared, totalled and reset.
 * Binary tests send an object through roundTrip, which writes it to a scratch file, reads it back
 * and reports the file size; text tests parse a string through readTextObject. Several expected
 * values differ from the ones written, because some fields are not stored, are narrowed, or are
 * derived from another field on reading.
 */
#include <gtest/gtest.h>

#include "core/objectstream.h"
#include "core/textobject.h"
#include "tests/support/scratch.h"
#include "world/unit.h"
#include "world/unitvalues.h"

namespace {

/** Writes one object and reads it back. */
SmartPointer roundTrip(TextFileObject* object, long* bytes) {
    ScratchDir dir;
    BinaryObjectWriter writer;
    EXPECT_TRUE(writer.open("one.bin"));
    writer.writeObject(object);
    // Closing comes before the size is taken and before the reader opens the file, so that both
    // see the finished file.
    EXPECT_TRUE(writer.close());
    *bytes = long(dir.read("one.bin").size());
    BinaryObjectReader reader;
    EXPECT_TRUE(reader.open("one.bin"));
    // The result is held before the reader closes, so the caller gets an object that does not
    // depend on the reader.
    SmartPointer read(reader.readObject());
    EXPECT_FALSE(reader.hasError());
    reader.close();
    return read;
}

/** Bytes of an object reference header: 16-bit index and 16-bit class id. */
constexpr long kReferenceHeader = 4;

}  // namespace

TEST(UnitValues, ANewObjectHasTheDefaultExperienceMultiplier) {
    UnitValues values;
    EXPECT_EQ(values.experience_multiplier, 10);
    EXPECT_EQ(values.hits, 0);
}

TEST(UnitValues, TheBinaryFormIs37BytesAndReadsBackEqual) {
    SmartPointer held(new UnitValues());
    UnitValues& v = *held.as<UnitValues>();
    // The fields get different values so that swapped ones show up. 300 does not fit in one byte,
    // and the negative values show that signs survive.
    v.turns = 3; v.build_cost_per_turn = -4; v.hits = 300; v.shields = 5; v.armor = 6; v.attack = 7;
    v.speed = 8; v.range = 9; v.rounds = 10; v.move_and_fire = 1; v.scan = 11; v.storage = 12;
    v.training = 13; v.power = -14; v.attack_radius = 15; v.agent_adjust = 16; v.experience_multiplier = 17;
    v.missionFlags = 0x12345678;
    long bytes = 0;
    SmartPointer read = roundTrip(&v, &bytes);
    // The header takes 4 bytes and the values 37, so the file is 41 bytes long.
    EXPECT_EQ(bytes, kReferenceHeader + UnitValues::kBinarySize);
    const UnitValues& r = *read.as<UnitValues>();
    EXPECT_EQ(r.build_cost_per_turn, -4);
    EXPECT_EQ(r.hits, 300);
    EXPECT_EQ(r.move_and_fire, 1);
    EXPECT_EQ(r.power, -14);
    EXPECT_EQ(r.experience_multiplier, 17);
    EXPECT_EQ(r.missionFlags, 0x12345678);
    // Holding in both directions means equality, but only for the values isAtLeast compares;
    // storage, for example, is not among them.
    EXPECT_TRUE(r.isAtLeast(v) && v.isAtLeast(r));
}

TEST(UnitValues, AttributesByIndexWithHitsForAnyOther) {
    UnitValues v;
    // The fields are filled in index order, from attack at 0 to scan at 7, so index i has to give
    // i + 1.
    v.attack = 1; v.rounds = 2; v.range = 3; v.shields = 4; v.armor = 5; v.hits = 6; v.speed = 7; v.scan = 8;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v.attribute(i), i + 1) << i;
    // An index outside 0 to 7 falls back to hits, which is 6 here.
    EXPECT_EQ(v.attribute(9), 6);
    // attribute returns a reference, so assigning through it changes the field itself.
    v.attribute(kAttributeScan) = 20;
    EXPECT_EQ(v.scan, 20);
}

TEST(UnitValues, IsAtLeastFailsWhenAnyComparedValueIsSmaller) {
    UnitValues high;
    for (int i = 0; i < 8; ++i) high.attribute(i) = 10;
    for (int i = 0; i < 8; ++i) {
        // The other object is worse in seven attributes (5 against 10) and better in one (11
        // against 10). That one alone must make the comparison fail, and moving it through all
        // eight positions catches an attribute left out of the comparison.
        UnitValues other = high;
        for (int j = 0; j < 8; ++j) other.attribute(j) = 5;
        other.attribute(i) = 11;
        EXPECT_FALSE(high.isAtLeast(other)) << i;
    }
    // Despite its name this copy is equal in every compared value; only storage is raised, to 99,
    // and that must not matter.
    UnitValues lower = high;
    lower.storage = 99;  // not compared
    EXPECT_TRUE(high.isAtLeast(lower));
}

TEST(Complex, TheBinaryFormIs38BytesAndRestoresUsablePower) {
    SmartPointer held(new Complex());
    Complex& c = *held.as<Complex>();
    // The two storage fields differ on purpose: the binary form keeps each of them, while the text
    // form has one value for both.
    c.material.production = 2; c.material.consumption = 3; c.material.lastStorage = 1000; c.material.storage = 2560;
    c.material.capacity = 50; c.gold.storage = 1280; c.power_consumption = 4; c.power_production = 6;
    c.power_capacity = 9; c.usable_power = 1; c.flag1 = 1; c.mine_construction = 2; c.buildings = 7; c.spare_value = 5;
    long bytes = 0;
    SmartPointer read = roundTrip(&c, &bytes);
    EXPECT_EQ(bytes, kReferenceHeader + Complex::kBinarySize);
    const Complex& r = *read.as<Complex>();
    EXPECT_EQ(r.material.lastStorage, 1000);
    EXPECT_EQ(r.material.storage, 2560);
    EXPECT_EQ(r.gold.storage, 1280);
    // The 1 set before writing is lost: reading sets usable power from the capacity, 9. flag1 and
    // spare_value are not restored either and come back as 0.
    EXPECT_EQ(r.usable_power, 9);
    EXPECT_EQ(r.flag1, 0);
    EXPECT_EQ(r.spare_value, 0);
    EXPECT_EQ(r.buildings, 7);
}

TEST(Complex, NetworkTotalsLeaveBuildingsAndFlags) {
    Complex c;
    // These two are set beforehand so that an assignment overwriting the whole complex would be
    // noticed.
    c.buildings = 3;
    c.flag2 = 1;
    ComplexTotals totals;
    totals.material.storage = 5000;
    totals.power_capacity = 8;
    totals.mine_construction = 2;
    c.assignTotals(totals);
    EXPECT_EQ(c.material.storage, 5000);
    EXPECT_EQ(c.power_capacity, 8);
    EXPECT_EQ(c.mine_construction, 2);
    EXPECT_EQ(c.buildings, 3);
    EXPECT_EQ(c.flag2, 1);
}

TEST(ResourceLedger, ResetKeepsOnlyThePartBelowAWholeUnit) {
    ResourceLedger ledger;
    ledger.production = 4; ledger.consumption = 2; ledger.capacity = 9; ledger.storage = 3000;
    ledger.reset();
    // 3000 less 2560 in whole units leaves 440, which reset carries over while the rates and the
    // capacity go to 0.
    EXPECT_EQ(ledger.storage, 440);
    EXPECT_EQ(ledger.production, 0);
    EXPECT_EQ(ledger.capacity, 0);
}

TEST(ResourceLedger, RatesAddToProductionOrConsumption) {
    ResourceLedger ledger;
    // The sign of the rate picks the field and a second argument of -1 reverses the change: -3 and
    // then +1 leave production at -2, while the rate of 2 leaves consumption at -2.
    ledger.addRate(-3, 1);
    ledger.addRate(2, 1);
    ledger.addRate(-1, -1);
    EXPECT_EQ(ledger.production, -3 + 1);
    EXPECT_EQ(ledger.consumption, -2);
}

TEST(ClassRegistry, UnitClassesHaveTheirIds) {
    // Compares addresses, not numbers: the registry entry must point at the very variable that
    // holds the class id.
    EXPECT_EQ(FindRegisteredClassByName("UNITINFO")->classIdVariable(), &gUnitInfoClassId);
    // The ids rise in the order the three class names sort by character code, where the capital N
    // of UNITINFO comes before the small n of UnitValues.
    EXPECT_LT(gComplexClassId, gUnitInfoClassId);
    EXPECT_LT(gUnitInfoClassId, gUnitValuesClassId);
}

namespace {
/** Reads one object from a text object file. */
SmartPointer readTextObject(const std::string& text) {
    TextObjectReader reader;
    reader.openText(text.data(), text.size());
    // The object is looked up by the key v, so the text passed in has to use that name at its top
    // level.
    SmartPointer object(reader.topLevel()->getPointer("v"));
    reader.close();
    return object;
}
}  // namespace

TEST(UnitValues, TheTextFormReadsBackAndAMissingKeyReadsZero) {
    ScratchDir dir;
    SmartPointer held(new UnitValues());
    UnitValues& v = *held.as<UnitValues>();
    v.hits = 40; v.move_and_fire = 1; v.power = -3; v.missionFlags = 0x1FF;
    {
        TextObjectWriter writer;
        ASSERT_TRUE(writer.open("values.txt"));
        writer.writePointer("v", &v);
        ASSERT_TRUE(writer.close());
    }
    SmartPointer read = readTextObject(dir.read("values.txt"));
    ASSERT_NE(read.get(), nullptr);
    const UnitValues& r = *read.as<UnitValues>();
    EXPECT_EQ(r.hits, 40);
    EXPECT_EQ(r.move_and_fire, 1);
    EXPECT_EQ(r.power, -3);
    // This 10 is the constructor's default, which was written out like any other value.
    EXPECT_EQ(r.experience_multiplier, 10);
    EXPECT_EQ(r.missionFlags, 0xFF);  // the text form keeps the low 8 bits
    SmartPointer bare = readTextObject("v < index = 1 type = \"UnitValues\" object { hits = 5 } >");
    // A key absent from the text reads as 0 and overrides the constructor's default of 10.
    EXPECT_EQ(bare.as<UnitValues>()->experience_multiplier, 0);
}

TEST(Complex, TextStorageFillsBothStorageFields) {
    SmartPointer read = readTextObject(
        "v < index = 1 type = \"Complex\" object { material_storage = 2560 power_capacity = 7 buildings = 2 } >");
    const Complex& c = *read.as<Complex>();
    EXPECT_EQ(c.material.storage, 2560);
    // The text has one material_storage key, and its 2560 goes to both fields.
    EXPECT_EQ(c.material.lastStorage, 2560);
    // The text gives no usable power; it follows the capacity of 7, as in the binary form.
    EXPECT_EQ(c.usable_power, 7);
    EXPECT_EQ(c.buildings, 2);
}
