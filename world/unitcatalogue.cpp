// Each team slot's UnitCatalogue: per unit type the team's base and current UnitValues.
#include "world/unitcatalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world/combatfootprint.h"
#include "world/computerplayer.h"
#include "world/unitcensus.h"
#include "VRK/memory.h"
#include "core/objectstream.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "core/settings.h"
#include "platform/fatalexit.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/worldrandom.h"

// Parses the ATTRIBS text into one set of loaded values per unit type, then builds every team's
// catalogue from copies of them, changed by the team's clan. Loading comes first, since building a
// catalogue copies whatever is loaded. A built catalogue holds base and current values; the
// upgrade code chooses the cheapest allowed step, pays for it from the catalogue's gold and
// replaces the current values, while the base values go on setting step sizes and limits.
// ResetTeams links the team records to their catalogues, which the upgrade code and GetUnitValues
// reach through that link.
UnitCatalogue gUnitCatalogues[kTeamSlotCount];
const uint16_t kTeamFlagWords[kTeamSlotCount] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0001};

namespace {

/** The base values as parsed from the text resource, by unit type. */
SmartPointer gLoadedBaseValues[kUnitTypeCount];
// Set once a complete text has been accepted and cleared by ClearBaseUnitValues; a rejected text
// leaves both this flag and the loaded values as they were.
bool gHaveBaseValues = false;

/** Format of the base values text. */
constexpr size_t kMaxBaseValuesLine = 99;
constexpr int kBaseValuesColumns = 15;
constexpr char kCommentMark = ';';

/** Upgrades. */
constexpr int16_t kNoUpgradeCost = 0x7FFF;
// Multiplied by gGameSpeed to give the ticks between two upgrade attempts of a team.
constexpr int kUpgradeCountdownSteps = 10;
constexpr int16_t kSmallStepLimit = 15;
constexpr int16_t kLargeStepLimit = 94;

/** The fewest turns a clan's bonus leaves a type to build in. */
constexpr int16_t kLeastClanTurns = 1;

/** The alien team's clan, and the clans a random choice picks from. */
constexpr int kAlienClan = 1;
constexpr int kRandomClanCount = 8;

/** A random clan 1-8 for a team: one draw of the world's generator formula from the game
 *  seed, so that every machine of a network game that shares the seed picks the same. */
int randomClan(int team) {
    RandomStream stream(gGameSeed + uint32_t(team));
    return 1 + stream.below(kRandomClanCount);
}

/** The size of each coverage grid of a present team. */
constexpr size_t kTeamGridSize = kMaxMapSquares;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

/** A strict decimal integer with an optional sign; false for anything else. */
bool parseInteger(const char* begin, const char* end, long* out) {
    // An empty range and a lone sign both fail, because a digit must follow the optional sign. The
    // range need not end in a zero byte, so tokens can be parsed in place inside a line.
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end) return false;
    long value = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > 0x10000) return false;  // far beyond 16 bits: stop before it can overflow
    }
    *out = negative ? -value : value;
    return true;
}

std::string located(int lineNumber, const std::string& message) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "ATTRIBS line %d: ", lineNumber);
    return prefix + message;
}

/** Stores the 15 columns of a data line, in the column order of the format. */
void storeColumns(UnitValues& v, const long* c) {
    v.turns = int16_t(c[0]);
    v.build_cost_per_turn = int16_t(c[1]);
    v.hits = int16_t(c[2]);
    v.armor = int16_t(c[3]);
    v.shields = int16_t(c[4]);
    v.attack = int16_t(c[5]);
    // The one 8-bit column: the parser holds column 6 to 0-255 so that this cast loses nothing,
    // while the others are checked against the signed 16-bit range.
    v.move_and_fire = uint8_t(c[6]);
    v.speed = int16_t(c[7]);
    v.range = int16_t(c[8]);
    v.rounds = int16_t(c[9]);
    v.scan = int16_t(c[10]);
    v.storage = int16_t(c[11]);
    v.power = int16_t(c[12]);
    v.attack_radius = int16_t(c[13]);
    v.experience_multiplier = int16_t(c[14]);
    v.training = 0;
    v.agent_adjust = 0;
    v.missionFlags = 0;
}

/** Raises a value that the game divides by to its safe minimum, with a note. */
void raiseDivisor(int16_t& value, int16_t safe, const char* what, int type, int lineNumber, std::string& notes) {
    // Negative values are raised as well as zero: hits of -3 become 1. The type must already be a
    // valid index, because the note looks up its name.
    if (value > 0) return;
    char text[128];
    std::snprintf(text, sizeof text, "%s of type %d (%s) is %d; %d is used\n", what, type,
                  gUnitTypeTemplates[type].singularName, value, safe);
    notes += located(lineNumber, text);
    value = safe;
}

}  // namespace

void InitCatalogueFlagWords() {
    for (int team = 0; team < kTeamSlotCount; ++team) gUnitCatalogues[team].flagWord = kTeamFlagWords[team];
}

UnitValues* GetUnitValues(const TeamRecord& team, int unitType) {
    // The result can also be null for a valid type, when the catalogue holds no current values for
    // it, so callers have to test it.
    if (!team.catalogue || !IsValidUnitType(unitType)) return nullptr;
    return team.catalogue->currentValues(unitType);
}

void UnitCatalogue::createComplex() { fComplex = new Complex(); }

void UnitCatalogue::setComplexTotals(const ComplexTotals& totals) {
    // Does nothing until createComplex or read has given the catalogue a Complex.
    if (complex()) complex()->assignTotals(totals);
}

void UnitCatalogue::write(BinaryObjectWriter& writer) const {
    // The order of gold, base values, current values and complex is the stream format; read must
    // take them in the same order.
    writer.writeShort(gold);
    for (const SmartPointer& values : fBase) writer.writeObject(values.get());
    for (const SmartPointer& values : fCurrent) writer.writeObject(values.get());
    writer.writeObject(fComplex.get());
}

namespace {

/** An object reference of one class, or null (a reference to another class puts the
 *  reader into error). */
SmartObject* readObjectOf(BinaryObjectReader& reader, uint16_t classId) {
    SmartObject* object = reader.readObject();
    // A null reference passes through as null without an error, so a type without values survives
    // a save and a load. The class is checked before the object reaches a slot that is later used
    // as that class.
    if (object && static_cast<TextFileObject*>(object)->getClassId() != classId) {
        reader.fail(StreamError::BadValue);
        return nullptr;
    }
    return object;
}

}  // namespace

void UnitCatalogue::read(BinaryObjectReader& reader) {
    reader.readShort(&gold);
    for (SmartPointer& values : fBase) values = readObjectOf(reader, gUnitValuesClassId);
    for (SmartPointer& values : fCurrent) values = readObjectOf(reader, gUnitValuesClassId);
    fComplex = readObjectOf(reader, gComplexClassId);
}

BaseValuesResult LoadBaseUnitValuesText(const char* text, size_t size) {
    BaseValuesResult result;
    // Values gather here and reach gLoadedBaseValues after the whole text has passed, so an error
    // return halfway drops them and leaves the earlier set untouched.
    SmartPointer parsed[kUnitTypeCount];
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        // Comment and blank lines count too, so that the number in a message matches the line in
        // the text.
        ++lineNumber;
        std::string line;
        for (size_t i = pos; i < end; ++i) {
            if (text[i] != '\r') line += text[i];
        }
        pos = end + 1;
        // Tested before comments are skipped, so an overlong comment line also rejects the text.
        // Carriage returns are already gone and do not count towards the 99.
        if (line.size() > kMaxBaseValuesLine) {
            result.error = located(lineNumber, "the line is longer than 99 characters");
            return result;
        }
        // The mark counts in the first column alone; after leading blanks it is read as a value
        // and rejected.
        if (line.empty() || line[0] == kCommentMark) continue;
        size_t first = 0;
        while (first < line.size() && isBlank(line[first])) ++first;
        if (first == line.size()) continue;  // blanks only: nothing to read

        // Columns that a short line leaves out stay 0. A line of three values therefore gets 0
        // from the armor column on, and raiseDivisor then lifts the experience multiplier and, for
        // an armed type, the rounds.
        long columns[kBaseValuesColumns] = {};
        int count = 0;
        const char* p = line.data();
        const char* lineEnd = p + line.size();
        while (p < lineEnd) {
            while (p < lineEnd && isBlank(*p)) ++p;
            if (p == lineEnd) break;
            const char* tokenEnd = p;
            while (tokenEnd < lineEnd && !isBlank(*tokenEnd)) ++tokenEnd;
            if (count == kBaseValuesColumns) {
                result.error = located(lineNumber, "more than 15 values");
                return result;
            }
            long value = 0;
            if (!parseInteger(p, tokenEnd, &value) || value < INT16_MIN || value > INT16_MAX ||
                (count == 6 && (value < 0 || value > UINT8_MAX))) {
                result.error = located(lineNumber, "\"" + std::string(p, tokenEnd) + "\" is not a valid value");
                return result;
            }
            columns[count++] = value;
            p = tokenEnd;
        }
        // The unit type is not written in the text: it is the position among the data lines, so
        // adding, removing or moving a line shifts the values of other types.
        const int type = result.dataLines;
        // Tested before the type indexes parsed and gUnitTypeTemplates, which a further data line
        // would overrun.
        if (type == kUnitTypeCount) {
            result.error = located(lineNumber, "more than 142 unit types");
            return result;
        }
        auto* values = new UnitValues();
        parsed[type] = values;
        storeColumns(*values, columns);
        raiseDivisor(values->hits, 1, "hits", type, lineNumber, result.notes);
        raiseDivisor(values->turns, 1, "turns", type, lineNumber, result.notes);
        raiseDivisor(values->experience_multiplier, UnitValues::kDefaultExperienceMultiplier,
                     "experience multiplier", type, lineNumber, result.notes);
        // A type without a weapon may keep 0 rounds.
        if (gUnitTypeTemplates[type].weaponKind != kWeaponNone) {
            raiseDivisor(values->rounds, 1, "rounds", type, lineNumber, result.notes);
        }
        ++result.dataLines;
    }
    if (result.dataLines != kUnitTypeCount) {
        char text[96];
        std::snprintf(text, sizeof text, "the unit values end after %d of 142 unit types", result.dataLines);
        result.error = located(lineNumber, text);
        return result;
    }
    for (int type = 0; type < kUnitTypeCount; ++type) gLoadedBaseValues[type] = parsed[type];
    gHaveBaseValues = true;
    result.ok = true;
    return result;
}

void ClearBaseUnitValues() {
    for (SmartPointer& values : gLoadedBaseValues) values.release();
    gHaveBaseValues = false;
}

bool HaveBaseUnitValues() { return gHaveBaseValues; }

void ReadBaseUnitValues(UnitCatalogue& catalogue) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const UnitValues* loaded = gLoadedBaseValues[type].as<UnitValues>();
        // The catalogue gets its own copy, so changes to a team's values do not reach the loaded
        // set or another team. A type with nothing loaded gets null.
        catalogue.setBaseValues(type, loaded ? new UnitValues(*loaded) : nullptr);
    }
}

// Turns are replaced by the amount, whereas the other attributes handled here are added to. Hits
// count double: an amount of 3 raises hits by 6. kClanArea changes nothing, and an attribute not
// listed goes to agent_adjust.
void ApplyClanModifier(UnitValues& v, int attribute, int16_t amount) {
    switch (attribute) {
    // The game divides by turns and prices a type at turns x cost per turn: a clan's turns
    // below one would make the type free or pay the buyer, so one turn is the least.
    case kClanTurns: v.turns = std::max(amount, kLeastClanTurns); break;
    case kClanHits: v.hits = int16_t(v.hits + 2 * amount); break;
    case kClanArmor: v.armor = int16_t(v.armor + amount); break;
    case kClanAttack: v.attack = int16_t(v.attack + amount); break;
    case kClanReload: v.move_and_fire = uint8_t(v.move_and_fire + amount); break;
    case kClanSpeed: v.speed = int16_t(v.speed + amount); break;
    case kClanRange: v.range = int16_t(v.range + amount); break;
    case kClanRounds: v.rounds = int16_t(v.rounds + amount); break;
    case kClanScan: v.scan = int16_t(v.scan + amount); break;
    case kClanStorage: v.storage = int16_t(v.storage + amount); break;
    case kClanArea: break;
    case kClanDisable: v.attack_radius = int16_t(v.attack_radius + amount); break;
    default: v.agent_adjust = int16_t(v.agent_adjust + amount); break;  // kClanNoAttribute
    }
}

int16_t ReducedPowerUse(int16_t power) {
    // Expects a negative power. Division truncates towards zero, so -10 gives a fifth of -2 and
    // becomes -8, while -4 gives 0 and moves by one to -3. From -2 down the result stays below
    // zero.
    const int16_t fifth = int16_t(power / 5);
    return fifth == 0 ? int16_t(power + 1) : int16_t(power - fifth);
}

// Runs in two passes: the first applies the bonuses listed for single types, the second the power
// saving of a clan with an entry for all units. The saving thus works on values that already carry
// the type's own bonuses.
void BuildTeamCatalogue(UnitCatalogue& catalogue, int clan) {
    catalogue.createComplex();
    ReadBaseUnitValues(catalogue);
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const UnitValues* read = catalogue.baseValues(type);
        if (!read) {
            catalogue.setCurrentValues(type, nullptr);
            continue;
        }
        // The copy is made before setBaseValues replaces the object that read points to.
        auto* values = new UnitValues(*read);
        // readBonus takes neither clan nor type: it goes on from the entry that hasUnit found, so
        // no other lookup in gClanAttributes may come between them.
        if (gClanAttributes.hasUnit(clan, type)) {
            int16_t attribute = 0;
            int16_t amount = 0;
            while (gClanAttributes.readBonus(&attribute, &amount)) ApplyClanModifier(*values, attribute, amount);
        }
        catalogue.setBaseValues(type, values);
        // Base and current share one object until the first upgrade. Code that changes current
        // values must therefore put in a changed copy, as ApplyTeamUpgrade does, or the base would
        // change with them.
        catalogue.setCurrentValues(type, values);
    }
    char item[kClanItemMax + 1];
    if (!gClanAttributes.allUnits(clan, item, sizeof item)) return;
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const UnitValues* values = catalogue.baseValues(type);
        // A power of -1 is left out because ReducedPowerUse would turn it into 0; zero and
        // positive values are not reduced either.
        if (!values || values->power >= -1) continue;
        auto* saving = new UnitValues(*values);
        saving->power = ReducedPowerUse(values->power);
        catalogue.setBaseValues(type, saving);
        catalogue.setCurrentValues(type, saving);
    }
}

void InitTeamCatalogue(int team) {
    int clan = kAlienClan;
    if (team < kPlayerTeamCount) {
        clan = gSettings.getInt(kSettingRedTeamClan + team);
        // A setting of 0 asks for a random clan. The pick is written back, so a later read of the
        // setting, as in ResetTeams, gets the same clan. Slots past the player teams take
        // kAlienClan.
        if (clan == 0) {
            clan = randomClan(team);
            gSettings.setInt(kSettingRedTeamClan + team, clan);
        }
    }
    gTeams[team].clan = uint8_t(clan);
    BuildTeamCatalogue(gUnitCatalogues[team], clan);
}

void ResetTeams() {
    for (int slot = kTeamSlotCount - 1; slot >= 0; --slot) {
        gUnitCensus[slot].clear();
        TeamRecord& record = gTeams[slot];
        // Wipes the whole record, including the catalogue link that the second loop restores.
        // InitTeamCatalogue and AllocateTeamMaps store their results in the record, so they belong
        // after this.
        record = TeamRecord();
        // memset fills bytes, so every byte of the array becomes 1.
        std::memset(record.next_unit_number, 1, sizeof record.next_unit_number);
        std::memset(record.reserved, 0xFF, sizeof record.reserved);
        for (ViewBookmark& bookmark : record.bookmarks) bookmark.zoom = kBookmarkResetZoom;
        if (slot < kPlayerTeamCount) {
            record.kind = uint8_t(gSettings.getInt(kSettingRedTeamPlayer + slot));
            record.clan = uint8_t(gSettings.getInt(kSettingRedTeamClan + slot));
        }
    }
    for (int slot = 0; slot < kTeamSlotCount; ++slot) {
        gUnitCatalogues[slot].createComplex();
        gTeams[slot].catalogue = &gUnitCatalogues[slot];
    }
    ClearMessageLog();
}

void AllocateTeamMaps() {
    for (TeamRecord& record : gTeams) {
        for (std::vector<uint8_t>* grid :
             {&record.sight_counts, &record.radar_counts, &record.sonar_counts, &record.agent_counts}) {
            if (record.kind != kTeamNone) {
                // Sized for the largest map whatever the current one is. Assigning also zeroes the
                // counts left from an earlier game, and an absent team gives up its grids instead.
                grid->assign(kTeamGridSize, 0);
            } else {
                grid->clear();
                grid->shrink_to_fit();
            }
        }
    }
    // The present teams' combat maps are sized to the new world and emptied.
    for (int team = 0; team < kCombatTeamCount; ++team) {
        if (gTeams[team].kind != kTeamNone) ResetCombatMaps(team);
    }
}

int16_t GetUpgradeStep(int16_t value) {
    if (value < kSmallStepLimit) return 1;
    if (value > kLargeStepLimit) return 10;
    // Rounds a tenth to the nearest whole: 15 to 24 give 2, 25 gives 3 and 94 gives 9. This joins
    // the fixed steps of 1 below 15 and 10 above 94 without a jump.
    return int16_t((value + 5) / 10);
}

int16_t UpgradeStepFor(int attribute, int16_t baseValue) {
    if (attribute == kAttributeShields || attribute == kAttributeHits) {
        // Works on half the value and doubles the step, so these two attributes move in even
        // steps: a base of 40 gives 20, a step of 2, and so 4. A base of 24 gives 12, a step of 1,
        // and so 2.
        return int16_t(2 * GetUpgradeStep(int16_t(baseValue / 2)));
    }
    return GetUpgradeStep(baseValue);
}

// Scans the upgradeable types for the cheapest step that is below the team's target and within its
// research limit. On equal cost the first one found stays. With no candidate the choice keeps its
// reset state, which callers recognise by a negative unitType.
void ChooseNextUpgrade(int team) {
    TeamRecord& record = gTeams[team];
    if (record.kind == kTeamComputer) ChooseComputerResearch(team);
    record.chosen_upgrade = ChosenUpgrade();
    int16_t bestCost = kNoUpgradeCost;
    if (!record.catalogue) return;
    for (int type = 0; type < kUnitTypeCount; ++type) {
        if (!(gUnitTypes[type].flags & kUpgradeable)) continue;
        const UnitValues* base = record.catalogue->baseValues(type);
        const UnitValues* current = record.catalogue->currentValues(type);
        if (!base || !current) continue;
        for (int attribute = 0; attribute < kUpgradeAttributeCount; ++attribute) {
            const int16_t now = current->attribute(attribute);
            const int16_t from = base->attribute(attribute);
            if (now >= record.upgrade_targets[type][attribute] || from == 0) continue;
            const int16_t step = UpgradeStepFor(attribute, from);
            // Research level n allows n + 1 tenths above the base, rounded down. A base of 40 at
            // level 2 has a cap of 52, so with a step of 4 a value of 48 may still rise and 49 may
            // not. A base of 5 at level 0 gains nothing, as 5 / 10 is 0.
            const int16_t cap = int16_t(from + from * (record.research[attribute].level + 1) / 10);
            if (now + step > cap) continue;
            const int16_t cost = ComputeUpgradeCost(record, type, attribute);
            if (cost < bestCost) {
                bestCost = cost;
                record.chosen_upgrade.attribute = attribute;
                record.chosen_upgrade.unitType = type;
                record.chosen_upgrade.cost = cost;
            }
        }
    }
}

void ApplyTeamUpgrade(int team, int32_t elapsedTicks) {
    TeamRecord& record = gTeams[team];
    if (record.kind != kTeamLocalHuman && record.kind != kTeamComputer) return;
    // Calls before the countdown runs out just shorten it. Once it has run out it restarts even if
    // nothing can be bought, so the next attempt waits a full period.
    if (record.upgrade_countdown > elapsedTicks) {
        record.upgrade_countdown = int16_t(record.upgrade_countdown - elapsedTicks);
        return;
    }
    record.upgrade_countdown = int16_t(gGameSpeed * kUpgradeCountdownSteps);
    if (record.chosen_upgrade.unitType < 0) {
        ChooseNextUpgrade(team);
        // In real time, choosing uses up this attempt, and the purchase waits for a later one; in
        // the other modes it can follow at once.
        if (gPlayMode == kPlayRealTime) return;
    }
    UnitCatalogue* catalogue = record.catalogue;
    // Buys until the gold is short or no candidate is left. A choice that costs too much is kept
    // for a later attempt.
    while (catalogue && record.chosen_upgrade.unitType >= 0 && record.chosen_upgrade.cost <= catalogue->gold) {
        const int type = record.chosen_upgrade.unitType;
        const int attribute = record.chosen_upgrade.attribute;
        const UnitValues* base = catalogue->baseValues(type);
        const UnitValues* current = catalogue->currentValues(type);
        if (!base || !current) break;
        // Copies because the current object may also be the base object. The step comes from the
        // base value, so it does not grow as upgrades add up.
        auto* upgraded = new UnitValues(*current);
        upgraded->attribute(attribute) =
            int16_t(upgraded->attribute(attribute) + UpgradeStepFor(attribute, base->attribute(attribute)));
        catalogue->setCurrentValues(type, upgraded);
        record.gold_spent = int16_t(record.gold_spent + record.chosen_upgrade.cost);
        catalogue->gold = int16_t(catalogue->gold - record.chosen_upgrade.cost);
        // Sent after the gold is deducted, so that the team info carries the new balance.
        if (gRemotePlay) {
            RMT_SendUnitTypeValues(team, type);
            RMT_SendTeamInfo(team);
        }
        // The next choice is made before the real-time break, so the following attempt can buy
        // without first spending a period on choosing.
        ChooseNextUpgrade(team);
        if (gPlayMode == kPlayRealTime) break;
    }
}

void LoadBaseUnitValues() {
    char* text = LoadTextResource(ATTRIBS);
    BaseValuesResult result;
    // The length is taken with strlen, so the text must end in a zero byte. Without a text, result
    // stays not ok and falls through to the fatal exit, as a rejected text does.
    if (text) result = LoadBaseUnitValuesText(text, std::strlen(text));
    memFree(text);
    if (result.ok) return;
    std::fprintf(stderr, "ATTRIBS: %s\n", text ? result.error.c_str() : "the unit base values are missing");
    FatalExit(10);
}
