// The mission status report: the victory-type blocks, the campaign and scenario tables by
// mission number, the survivors list and the turns line. Lines are built whole in
// std::string, so no line is cut however long the names.
#include "session/rules/statusreport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "core/strings.h"
#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

// Short name for the printf-style appender. The arguments pass through C varargs with no
// conversion, so each must match its format: a std::string needs c_str(), and narrow fields or
// list counts are cast to int.
constexpr auto add = AppendFormatted;
constexpr const char* kClosingLine = "----------------------------\n";
constexpr const char* kAlienTeamName = "Alien Team";
constexpr int kTeamNameSize = 81;
constexpr int kPercent = 100;

int32_t census(int team, int32_t type) { return CensusCount(team, type); }
// Yields an empty string for a type outside the table or one without a singular name, so a %s
// argument built from it is never null.
const char* name(int32_t type) {
    return type >= 0 && type < kUnitTypeCount && gUnitTypes[type].singularName ? gUnitTypes[type].singularName : "";
}
bool takesPart(int team) { return TeamTakesPart(team); }
int local() { return gLocalTeam; }
const ObjectiveCounters& counters() { return gObjectives; }
int32_t campaignValue(CampaignValue v) { return gObjectives.campaignValues[v]; }
int32_t insideCount() { return CountListUnitsInDestRect(gMissionDestinationList, local()); }
// Whole percentage, rounded toward zero: 3 of 8 gives 300 / 8 = 37. A zero whole gives 0 instead
// of dividing by zero. The multiplication comes first because part / whole alone would drop to 0
// for any part smaller than the whole; it stays within 32 bits while part is below about 21
// million.
int32_t share(int32_t part, int32_t whole) { return whole == 0 ? 0 : part * kPercent / whole; }
// Counts list entries by type alone, looking at neither owner nor position. An entry that does not
// yield a UNITINFO is skipped.
int32_t listedOfType(const SmartList& list, int32_t type) {
    int32_t n = 0;
    for (ListNode* node = list.head(); node; node = node->nextNode())
        if (const auto* u = node->item.as<UNITINFO>(); u && u->unit_type == type) ++n;
    return n;
}
// Null for an empty list, so callers must test the result before reading the unit; they leave out
// their line in that case.
const UNITINFO* firstListed(const SmartList& list) { return list.head() ? list.head()->item.as<UNITINFO>() : nullptr; }

// Walks every team slot, the alien slot 6 included, and lists those whose kind is set. The victory
// blocks differ: they stop at the player slots and ask takesPart. Slots are shown counting from 1,
// so slot 0 reads "1." and the aliens read "7.".
void survivors(std::string& text) {
    for (int team = 0; team < kTeamSlotCount; ++team)
        if (TeamKindOf(team) != kTeamNone)
            add(text, "- %i. %s: %s = %i\n", team + 1, ReportTeamName(team).c_str(), "Survivors", counters().unitCount[team]);
}

// The argument is the absolute turn of the deadline, not a duration: with a deadline of 30 and
// gTurnNumber at 12 the line shows 18, and on turn 30 itself it shows 0.
void turnsTo(std::string& text, int32_t turn) { add(text, "\n%s: %i.\n", "Turns to completion", turn - gTurnNumber); }

// The caller supplies the line ending, so the last line of a group can pass two newlines and leave
// a blank line before the next block.
void builtLine(std::string& text, int32_t type, const char* end) {
    add(text, "%s: %i %s%s", name(type), census(local(), type), "Built", end);
}

// Shared by missions 31 and 32. Each line gives the local team's present number first and then the
// required one, 2 transports and 12 infantry. The requirements are only printed here; nothing is
// compared, so they must be kept in step with the rule that decides the mission.
void missionTwoUnits(std::string& text) {
    add(text, "%s: %i, %i %s.\n", name(kAirTransport), census(local(), kAirTransport), 2, "Must survive");
    add(text, "%s: %i, %i %s.\n\n", name(kInfantry), census(local(), kInfantry), 12, "Must survive");
}

// Prints the value found in the destination area against the goal, as in "Material: 320/640". The
// goal is display text only, and each mission passes its own.
void materialLine(std::string& text, int32_t goal) {
    add(text, "%s: %i/%i\n\n", "Material", ListValueInDestRect(gMissionDestinationList, local()), goal);
}

// The campaign missions whose report adds lines of their own.

void mission12(std::string& text) {
    for (int32_t type : {kRadarStation, kDepot, kHangar, kLightUnitsPlant, kHeavyUnitsPlant}) builtLine(text, type, "\n");
    builtLine(text, kMiningStation, "\n\n");
    turnsTo(text, 30);
}

// Also entered in kCampaignReports for mission 25, so changing the deadline of 15 here changes
// both reports.
void mission15(std::string& text) {
    survivors(text);
    turnsTo(text, 15);
}

void mission17(std::string& text) {
    add(text, "%s: %s\n", name(kRadarPod),
        AllListUnitsSpotted(gMissionSpotList) ? "Enemy detected within radar range!" : "Not found.");
    // The name comes from the first listed unit, while the state comes from one call over the
    // whole list. With an empty list there is no unit to name and the line is left out.
    if (const UNITINFO* first = firstListed(gMissionDisableList))
        add(text, "%s: %s\n\n", name(first->unit_type), ListDisabledState(gMissionDisableList, false) ? "Disabled" : "Enabled");
    survivors(text);
}

// The label is a fixed type here, not read from the list as in mission 17, so the line appears
// even when the disable list is empty.
void mission18(std::string& text) {
    add(text, "%s: %s\n\n", name(kRadarPod), ListDisabledState(gMissionDisableList, false) ? "Disabled" : "Enabled");
    survivors(text);
}

void mission19(std::string& text) {
    materialLine(text, 640);
    turnsTo(text, 25);
}

// Reads the marked flag of the first destination unit only; further entries do not affect the
// line.
void mission21(std::string& text) {
    if (const UNITINFO* first = firstListed(gMissionDestinationList))
        add(text, "%s: %s\n\n", name(kInfiltrator), (first->missionFlags & kMissionFlagMarked) ? "Disabled" : "Enabled");
    survivors(text);
}

void mission22(std::string& text) {
    const ObjectiveCounters& c = counters();
    add(text, "%s: %i\n\n", name(kRadarPod), c.unitCount[1]);
    survivors(text);
}

void mission23(std::string& text) {
    const int L = local();
    add(text, "%s: %i %s.\n", name(kAntiAircraftTurret), census(L, kAntiAircraftTurret), "Units Built");
    add(text, "%s: %i %s.\n\n", name(kMissileTurret), census(L, kMissileTurret), "Units Built");
    survivors(text);
    turnsTo(text, 25);
}

void mission26(std::string& text) {
    add(text, "%s: %i\n\n", "Units Built", insideCount());
    survivors(text);
}

void mission27(std::string& text) {
    materialLine(text, 600);
    survivors(text);
}

void mission28(std::string& text) {
    add(text, "%s: %i/%i\n\n", "Get to destination", insideCount(), 8);
    survivors(text);
}

void mission31(std::string& text) {
    missionTwoUnits(text);
    survivors(text);
}

void mission32(std::string& text) {
    add(text, "%s: %i/%i\n", "Get to destination", insideCount(), 2);
    missionTwoUnits(text);
    survivors(text);
}

// The targets are counted for team slot 1, a fixed slot that does not follow the local team.
// Several other missions below use slot 1 for the opposing side in the same way.
void mission33(std::string& text) {
    add(text, "%s: %i %s.\n", name(kRadarPod), census(1, kRadarPod), "Must be killed");
    add(text, "%s: %i %s.\n\n", name(kMaterialHarvester), census(1, kMaterialHarvester), "Must be killed");
    survivors(text);
}

// Turns a falling tally into a loss percentage: starting at 40 with 30 left, share(10, 40) prints
// 25%. A starting tally of 0 prints 0% through the guard in share. The doubled percent sign in the
// format prints a single one.
void mission34(std::string& text) {
    const int32_t start = campaignValue(kCampaignStartTally);
    add(text, "%s: %i%%.\n\n", "Buildings Lost", share(start - campaignValue(kCampaignTally), start));
    survivors(text);
}

void mission35(std::string& text) {
    add(text, "%s: %i.\n", "Air Units", campaignValue(kCampaignCount2));
    add(text, "%s: %i.\n\n", "Land Units", campaignValue(kCampaignCount1));
    survivors(text);
}

void mission36(std::string& text) {
    const int L = local();
    builtLine(text, kResearchCenter, "\n");
    // The deadline runs from a stored turn, not from a fixed one: a stamp of 20 makes turn 35 the
    // end, so turn 24 shows 11 left. The line is shown only while the local team has a research
    // center.
    if (census(L, kResearchCenter) != 0) turnsTo(text, campaignValue(kCampaignTurnStamp) + 15);
    text += "\n";
}

void mission37(std::string& text) {
    builtLine(text, kAlienSeaTransport, "\n");
    builtLine(text, kAlienAirTransport, "\n");
    add(text, "%s %s: %i%%.\n", "Kryllax", "Sea Units",
        share(campaignValue(kCampaignSeaTally), campaignValue(kCampaignStartTally)));
    // The goal is the list's present length, not a constant as in missions 28 and 32, so it
    // follows entries being added to or removed from the list.
    add(text, "%s: %i/%i\n", "Get to destination", insideCount(), int(gMissionDestinationList.count()));
    survivors(text);
}

void mission38(std::string& text) {
    add(text, "%s: %s\n", name(kCommandUnit),
        ListHasUnitOfType(gMissionCaptureList, kCommandUnit) ? "Enemy unit captured." : "Unable to capture enemy unit.");
    survivors(text);
}

void mission39(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i\n", "Zuverod", "Combat Units", c.unitCount[L]);
    add(text, "%s %s: %i\n", "Kryllax", "Remaining Buildings", c.unitCount[1]);
}

// Both spawn types are added into one figure, as scenarios 14 and 18 also do; a census of kSpawn
// alone would miss the kPsiSpawn units.
void mission41(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i\n", "Total", "Spawn", census(L, kPsiSpawn) + census(L, kSpawn));
    add(text, "%s %s: %i\n", "Total", "Animals", c.animalsAlive);
}

void mission44(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i\n\n", "Kryllax", "Combat Units", c.unitCount[L]);
    for (int32_t type : {kShipyard, kLightUnitsPlant, kHeavyUnitsPlant, kAirUnitsPlant, kEngineer, kConstructor}) add(text, "%s: %i %s\n", "Must be killed", census(1, type), name(type));
}

void mission45(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i\n", "Kryllax", "Sea Units", c.unitCount[L]);
    add(text, "%s %s: %i\n", "Zuverod", "Sea Units", c.unitCount[1]);
}

void mission46(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i\n", "Kryllax", "Combat Units", c.unitCount[L]);
    add(text, "%s %s: %i\n", "Zuverod", "Infantry", c.unitCount[1]);
}

void mission47(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i\n", "Kryllax", "Combat Units", c.unitCount[L]);
    for (int32_t type : {kApc, kScanner}) add(text, "%s: %i %s %s\n", "Must be killed", census(1, type), "Zuverod", name(type));
}

void mission48(std::string& text) {
    const ObjectiveCounters& c = counters();
    const int L = local();
    add(text, "%s %s: %i.\n", "Kryllax", "Remaining Buildings", c.unitCount[L]);
    add(text, "%s %s: %i.\n", "Zuverod", "Units", c.unitCount[1]);
    add(text, "%s %s: %i.\n", "Zuverod", "Mobile Units Captured", int(gMissionCaptureList.count()));
}

void mission49(std::string& text) {
    materialLine(text, 1000);
    survivors(text);
}

/** The campaign report of a mission: the lines it adds. */
struct MissionReport {
    // Compared with gMissionNumber in campaignTable.
    int16_t mission;
    // A plain function taking only the text. That is why survivors can be entered directly for
    // missions that need nothing but the survivors list, and why mission functions read their data
    // from globals.
    void (*write)(std::string& text);
};
// Missions are found by number, so gaps are allowed and the order of rows does not matter. Each
// number should appear once, because campaignTable stops at the first match and a second row would
// never be reached.
constexpr MissionReport kCampaignReports[] = {
    {11, survivors},
    {12, mission12},
    {13, survivors},
    {14, survivors},
    {15, mission15},
    {16, survivors},
    {17, mission17},
    {18, mission18},
    {19, mission19},
    {21, mission21},
    {22, mission22},
    {23, mission23},
    {24, survivors},
    {25, mission15},
    {26, mission26},
    {27, mission27},
    {28, mission28},
    {29, survivors},
    {31, mission31},
    {32, mission32},
    {33, mission33},
    {34, mission34},
    {35, mission35},
    {36, mission36},
    {37, mission37},
    {38, mission38},
    {39, mission39},
    {41, mission41},
    {42, survivors},
    {43, survivors},
    {44, mission44},
    {45, mission45},
    {46, mission46},
    {47, mission47},
    {48, mission48},
    {49, mission49},
};

// A mission without a row adds nothing, which leaves the report with its heading and closing line.
void campaignTable(std::string& text) {
    for (const MissionReport& report : kCampaignReports) {
        if (report.mission == gMissionNumber) {
            report.write(text);
            return;
        }
    }
}

// Declared ahead because scenarioTable calls it and its definition follows further down.
void victoryBlock(std::string& text);

/** Missions 9 and 10: the local team's value and the other slots' value. */
void sidesBlock(std::string& text, const char* first, const char* second, int32_t localValue, int32_t othersValue) {
    const int L = local();
    add(text, "%i %s:\n", L + 1, ReportTeamName(L).c_str());
    add(text, "%s & %s: %i\n\n", first, second, localValue);
    // The second heading is for the slot after the local one: with the local team in slot 0 it
    // reads "2" and takes the name of slot 1.
    add(text, "%i %s:\n", L + 2, ReportTeamName(L + 1).c_str());
    add(text, "%s & %s: %i\n\n", first, second, othersValue);
}

// Scenario numbers are separate from campaign numbers: 12 here is unrelated to mission12 above.
// Each case fixes the order of its blocks, and the shared helpers end with their own line breaks,
// so reordering calls also shifts the blank lines.
void scenarioTable(std::string& text) {
    const int L = local();
    switch (gMissionNumber) {
    // These scenarios have no text of their own; their report depends on gVictoryType, as in a
    // custom game.
    case 1: case 2: case 4: case 6: case 7:
        victoryBlock(text);
        break;
    case 3: case 12: case 15: case 16: case 17: case 19: case 21: case 22: case 23:
        AppendRemainingBuildingStatus(text);
        survivors(text);
        break;
    case 5: {
        // The arrivals are tallied once before the loop. inside[i] belongs to kArrivalTypes[i], so
        // both must keep the same order and length. The second figure on each line is the local
        // team's census of that type, wherever the units stand.
        const DestinationArrivals arrivals = TallyDestinationArrivals();
        for (int i = 0; i < kArrivalTypeCount; ++i) {
            const int32_t type = kArrivalTypes[i];
            add(text, "%s: %s: %i, %s: %i.\n\n", name(type), "At Base", arrivals.inside[i], "Survivors", census(L, type));
        }
        survivors(text);
        break;
    }
    case 8:
        add(text, "%s:\n", "Get to destination");
        add(text, "- %s: %i\n", name(kStasisProjector), listedOfType(gMissionDestinationList, kStasisProjector));
        add(text, "- %s: %i\n", name(kLightningCannon), listedOfType(gMissionDestinationList, kLightningCannon));
        add(text, "- %s: %i\n\n", name(kZuverodAssaultGun), listedOfType(gMissionDestinationList, kZuverodAssaultGun));
        add(text, "%s:\n", "Must survive");
        add(text, "- %s: %i\n\n", name(kSeaTransport), census(L, kSeaTransport));
        survivors(text);
        break;
    case 9: {
        int32_t localValue = 0, others = 0;
        CountProductionBuildings(&localValue, &others);
        sidesBlock(text, "Mines Built", "Factories Built", localValue, others);
        survivors(text);
        break;
    }
    // Four building types are added together although the block's label names just two: 2 hangars
    // and 1 nest show as 3. The conditional picks which running total receives the sum, so every
    // player slot except the local one goes into others.
    case 10: {
        int32_t localValue = 0, others = 0;
        for (int team = 0; team < kPlayerTeamCount; ++team) {
            const int32_t n = census(team, kHangar) + census(team, kAirUnitsPlant) + census(team, kAirBreeder) + census(team, kNest);
            (team == L ? localValue : others) += n;
        }
        sidesBlock(text, name(kHangar), name(kAirUnitsPlant), localValue, others);
        survivors(text);
        break;
    }
    case 11:
        add(text, "%s: %i/%i %s\n", "Get to destination", CountListUnitsInDestSquares(gMissionDestinationList, 1), 1,
            name(kInfiltrator));
        add(text, "%s: %i/%i %s\n", "Must survive", census(L, kDepot), 1, name(kDepot));
        survivors(text);
        break;
    case 13:
        // Two different goals: holding is measured against the number of listed units, arrival
        // against a fixed 2.
        add(text, "%s %s: %i/%i\n", name(kStasisProjector), "Must be captured", census(L, kStasisProjector),
            int(gMissionDestinationList.count()));
        add(text, "%s %s: %i/%i\n", name(kStasisProjector), "Get to destination",
            CountListUnitsInDestSquares(gMissionDestinationList, L), 2);
        AppendRemainingBuildingStatus(text);
        survivors(text);
        break;
    case 14:
        AppendRemainingBuildingStatus(text);
        add(text, "%i %s:\n", L + 1, ReportTeamName(L).c_str());
        add(text, "%s %s: %i\n", "Total", name(kSpawn), census(L, kPsiSpawn) + census(L, kSpawn));
        add(text, "%s %s: %i\n", "Total", name(kIncubator), census(L, kIncubator));
        add(text, "%s: %i/%i %s\n\n", "Get to destination", CountListUnitsInDestSquares(gMissionDestinationList, L), 1,
            name(kIncubator));
        add(text, "%i %s:\n", 2, ReportTeamName(1).c_str());
        add(text, "%s %s: %i\n", "Total", name(kLightBreeder), census(1, kLightBreeder));
        add(text, "%s %s: %i\n\n", "Total", name(kIncubator), census(1, kIncubator));
        survivors(text);
        break;
    case 18:
        AppendRemainingBuildingStatus(text);
        survivors(text);
        add(text, "\n%s %s: %i\n", "Total", "Spawn", census(L, kPsiSpawn) + census(L, kSpawn));
        break;
    case 20: {
        int32_t localValue = 0, others = 0;
        // Only localValue is printed. The second line shows the mining stations of slot 1 instead
        // of the other sides' building count.
        CountRemainingBuildings(&localValue, &others);
        add(text, "%i. %s: %s %i\n", 1, ReportTeamName(L).c_str(), "Remaining Buildings", localValue);
        add(text, "%i. %s: %s %i\n\n", 2, ReportTeamName(1).c_str(), "Remaining Mining Stations", counters().miningStations[1]);
        survivors(text);
        break;
    }
    default:
        break;
    }
}

// Used by custom, training and network games and by some scenarios. kNoVictoryCondition and any
// unknown value fall to the default and append nothing.
void victoryBlock(std::string& text) {
    switch (gVictoryType) {
    case kVictoryMiningStations: AppendMiningStationStatus(text); break;
    case kVictoryEnemyUnits:
        for (int team = 0; team < kPlayerTeamCount; ++team)
            if (takesPart(team))
                add(text, "%i. %s: %s = %i\n", team + 1, ReportTeamName(team).c_str(), "Survivors", counters().unitCount[team]);
        text += "\n";
        break;
    case kVictoryFlags: AppendFlagStatus(text); break;
    case kVictoryAnimals: AppendAnimalStatus(text); break;
    case kVictoryCustom: AppendCustomVictoryStatus(text); break;
    default: break;
    }
}

}  // namespace

/** Appends one printf-style line. */
void AppendFormatted(std::string& text, const char* format, ...) {
    // Formats in two passes, first to measure and then to write, so the buffer fits whatever
    // length the names give. The measuring pass needs its own copy of the argument list, because
    // vsnprintf uses up the list it is given and the second pass must start from the first
    // argument again.
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // vsnprintf returns a negative number on a formatting error and 0 for an empty result; in both
    // cases the text stays as it was.
    if (n > 0) {
        // The returned length leaves out the terminating zero, which vsnprintf still writes. For
        // "abc" n is 3, the buffer holds 4, and 3 characters are appended, so no zero byte ends up
        // inside the report.
        std::vector<char> line(size_t(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        text.append(line.data(), size_t(n));
    }
    va_end(args);
}

// Returns the name stored in the settings, by value, so callers may pass its c_str() within the
// same statement. Anything outside the player slots, negative numbers included, gets the alien
// name.
std::string ReportTeamName(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return kAlienTeamName;
    // Zeroed first, so it reads as an empty string if nothing is written into it.
    char buffer[kTeamNameSize] = {};
    // The team number is added to the red team's setting, so the player team names must be
    // consecutive settings in slot order.
    gSettings.getText(kSettingRedTeamName + team, buffer, kTeamNameSize);
    return buffer;
}

// Appends the team's objective lines and returns how many there were, so that a caller can drop
// teams without objectives. An invalid slot appends nothing and returns 0.
int AppendObjectiveLines(std::string& text, int16_t team) {
    if (team < 0 || team >= kTeamSlotCount) return 0;
    const ObjectiveCounters& c = counters();
    const struct {
        int32_t total, shown;
        const char* label;
    } lines[] = {
        {c.objective2Total[team], c.objective2Alive[team], "Must survive"},
        {c.objective1Total[team], c.objective1Alive[team], "Must be killed"},
        {c.objective4Total[team], c.objective4Alive[team], "Must be captured"},
        {c.objective8Total[team], c.objective8Remaining[team], "Must be disabled"},
    };
    int count = 0;
    for (const auto& line : lines) {
        // The total decides whether a line appears, not the number left. With 3 targets and none
        // alive the line reads "Must be killed: 0.", which shows the goal as met; with a total of
        // 0 the team never had that objective.
        if (line.total == 0) continue;
        add(text, "- %s: %i.\n", line.label, line.shown);
        ++count;
    }
    return count;
}

void AppendCustomVictoryStatus(std::string& text) {
    for (int16_t team = 0; team < kPlayerTeamCount; ++team) {
        if (!takesPart(team)) continue;
        // Collected apart from the report because the team's heading must stand above these lines
        // but is wanted only if there are any. Writing straight into text would put them in the
        // wrong order.
        std::string lines;
        if (AppendObjectiveLines(lines, team) == 0) continue;
        add(text, "- %i. %s: %s = %i\n", team + 1, ReportTeamName(team).c_str(), "Survivors", counters().unitCount[team]);
        text += lines;
    }
    text += "\n";
}

void AppendMiningStationStatus(std::string& text) {
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (!takesPart(team)) continue;
        add(text, "%i. %s: %s = %i\n", team + 1, ReportTeamName(team).c_str(), "Survivors", counters().unitCount[team]);
        add(text, "- %s: %i.\n", "Remaining Mining Stations", counters().miningStations[team]);
    }
    text += "\n";
}

void AppendAnimalStatus(std::string& text) {
    const ObjectiveCounters& c = counters();
    // The counters hold totals and survivors, so the kills are the difference: 20 animals with 14
    // alive show "6/20". The team lines below come from another source, each team's own event
    // counts.
    add(text, "%s = %i/%i\n", "Animals Killed Total", c.animalsTotal - c.animalsAlive, c.animalsTotal);
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (takesPart(team))
            add(text, "%i. %s:%i\n", team + 1, ReportTeamName(team).c_str(), int(gTeams[team].event_counts[kStatAnimalsKilled]));
    text += "\n";
}

void AppendRemainingBuildingStatus(std::string& text) {
    int32_t localValue = 0, others = 0;
    CountRemainingBuildings(&localValue, &others);
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (takesPart(team))
            add(text, "%i. %s: %s %i\n", team + 1, ReportTeamName(team).c_str(), "Remaining Buildings", RemainingBuildings(team));
    text += "\n";
}

void AppendFlagStatus(std::string& text) {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (takesPart(team))
            add(text, "%i %s: %s %i, %s %i\n", team + 1, ReportTeamName(team).c_str(), "At Base",
                int(counters().flagsAtBase[team]), "Flags Captured", census(team, kStationaryFlag) + census(team, kMobileFlag));
    text += "\n";
}

// Builds the whole report: heading, one body chosen by the game file type, closing line. Campaign
// and scenario games go on to their tables by gMissionNumber, the other listed types to the block
// for the victory type. An unlisted type still gets the heading and closing line. The body reads
// gObjectives, the mission lists and the census as they stand at the call and changes none of the
// counters itself.
std::string StatusReportText() {
    std::string text = "Status\n\n";
    switch (gSettings.getInt(kSettingGameFileType)) {
    case kFileCampaign: campaignTable(text); break;
    case kFileScenario: scenarioTable(text); break;
    case kFileCustom: case kFileTraining: case kFileHotSeat: case kFileMultiplayer: case kFileDemo:
    case kFileDiagnostic: case kFileText: case kFileMultiplayerScenario:
        victoryBlock(text);
        break;
    default:
        break;
    }
    text += kClosingLine;
    return text;
}

// Appends to the caller's string, so earlier content stays in front of the report. The temporary
// std::string lives until the end of this statement, which keeps the c_str() pointer valid during
// the call.
void BuildStatusReport(SharedString& text) { text.appendText(StatusReportText().c_str()); }
