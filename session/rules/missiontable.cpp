// The mission rules as data: for each campaign and scenario mission number, which units
// count, which go on the mission lists, and the rule family that decides the mission with its
// numbers. The campaign destination areas are in map pixels (64 a square).
#include "session/rules/missionrules.h"

#include <initializer_list>
#include <iterator>

namespace {

using enum UnitPick;
using L = MissionList;
using F = FeedTime;
using CF = CampaignFamily;
using CE = CampaignEvent;
using CT = CampaignTally;
using SF = ScenarioFamily;

// Packs the two lists into the fixed arrays of a UnitChoice. Entries past the capacity are dropped
// without an error: kPickTypeCount for the types, 2 for the exceptions. Slots not filled keep the
// defaults of UnitChoice. Mission 13, for example, passes no types and {14, 4}, which uses up both
// exception slots.
constexpr UnitChoice choose(UnitPick pick, std::initializer_list<int16_t> types = {},
                            std::initializer_list<int16_t> except = {}) {
    UnitChoice c;
    c.pick = pick;
    int i = 0;
    for (int16_t t : types)
        if (i < kPickTypeCount) c.types[i++] = t;
    // The exceptions fill their own array, so the index has to start again from 0.
    i = 0;
    for (int16_t t : except)
        if (i < 2) c.except[i++] = t;
    return c;
}
// Choice by type list alone: the pick is kNone, so the listed types carry the whole selection.
constexpr UnitChoice types(std::initializer_list<int16_t> list) { return choose(kNone, list); }

// The arguments reach ListFeed by position, so this order must follow the order of its fields. A
// row that names no time gets F::kStart.
constexpr ListFeed feed(MissionList list, bool local, UnitChoice units, bool withArea, FeedTime time = F::kStart) {
    return ListFeed{list, local, units, withArea, time};
}
constexpr bool kLocal = true;
constexpr bool kEnemy = false;
constexpr bool kArea = true;
constexpr bool kNoArea = false;
// Fills a feed slot that a row does not use. It is also the default, and rows write it out just to
// reach the tally and event parameters behind it.
constexpr ListFeed kNoFeed{};

constexpr UnitChoice kAllUnits = choose(kAll);
constexpr UnitChoice kMobileUnits = choose(kMobile);

// Lets a row name its family and numbers right after the unit choices and leave out what it does
// not use. The rule itself stores feeds, tally and event before the family, so a field added to or
// moved in CampaignMissionRule has to be followed in this return line. What a, b and c mean
// depends on the family.
constexpr CampaignMissionRule mission(int16_t m, UnitChoice local, UnitChoice enemy, CF family, int32_t a = 0,
                                      int32_t b = 0, int32_t c = 0, bool everyTime = false,
                                      ListFeed f1 = kNoFeed, ListFeed f2 = kNoFeed, CT tally = CT::kNone,
                                      CE event = CE::kNone) {
    return CampaignMissionRule{m, local, enemy, {f1, f2}, tally, event, family, a, b, c, everyTime};
}
constexpr bool kEveryTime = true;
constexpr bool kOnChange = false;

// One row for each mission number from 11 to 49. FindCampaignRule stops at the first match, so a
// second row with the same number would never be found by it. A row with a kArea feed needs an
// entry in kCampaignAreas too; at present these are missions 15, 19, 23, 27, 28, 32, 37 and 49.
const CampaignMissionRule kCampaignRules[] = {
    mission(11, kAllUnits, kAllUnits, CF::kBeaten),
    mission(12, kMobileUnits, kAllUnits, CF::kOwnsBuildingsBy, 30, 0, 0, kEveryTime),
    mission(13, kMobileUnits, choose(kBuildings, {}, {14, 4}), CF::kBeaten),
    mission(14, kMobileUnits, types({28}), CF::kBeatenTeam, 1),
    mission(15, kMobileUnits, kAllUnits, CF::kSpotAndReach, 15, 0, 0, kEveryTime,
            feed(L::kDestination, kLocal, types({49}), kArea), feed(L::kSpot, kEnemy, choose(kBuildings), kNoArea)),
    mission(16, kMobileUnits, kAllUnits, CF::kBeaten),
    mission(17, kMobileUnits, kAllUnits, CF::kSpotAndDisable, 0, 0, 0, kOnChange,
            feed(L::kSpot, kEnemy, types({63}), kNoArea), feed(L::kDisable, kEnemy, kAllUnits, kNoArea)),
    mission(18, kMobileUnits, choose(kFiringSprite), CF::kDisableAndBeat, 0, 0, 0, kOnChange,
            feed(L::kDisable, kEnemy, types({63}), kNoArea)),
    mission(19, kMobileUnits, kAllUnits, CF::kValueAtDestination, 640, 25, 0, kEveryTime,
            feed(L::kDestination, kLocal, kMobileUnits, kArea)),
    mission(20, kAllUnits, kAllUnits, CF::kNoRule),
    mission(21, kMobileUnits, kAllUnits, CF::kAboardTransport, 0, 0, 0, kOnChange,
            feed(L::kDestination, kLocal, types({49}), kNoArea), kNoFeed, CT::kNone, CE::kBoarded),
    mission(22, kMobileUnits, types({63}), CF::kBeaten),
    mission(23, choose(kMobile, {}, {23, 25}), kAllUnits, CF::kTurretsInPlace, 4, 25, 0, kOnChange,
            feed(L::kDestination, kLocal, types({23, 25}), kArea, F::kEveryCall),
            feed(L::kDestination, kLocal, types({23, 25}), kArea, F::kCreated)),
    mission(24, kMobileUnits, choose(kBuildings), CF::kBeaten),
    mission(25, kMobileUnits, kAllUnits, CF::kBeatenBefore, 15),
    mission(26, kAllUnits, types({105}), CF::kBeaten),
    mission(27, choose(kStandaloneOrBuilding, {45, 36}), kAllUnits, CF::kValueAtDestination, 600, 0, 0, kOnChange,
            feed(L::kDestination, kLocal, choose(kStandaloneOrBuilding, {45, 36}), kArea),
            feed(L::kDestination, kLocal, choose(kStandaloneOrBuilding), kArea, F::kCreated)),
    mission(28, types({48}), kAllUnits, CF::kArrivals, 8, 0, 0, kEveryTime,
            feed(L::kDestination, kLocal, types({48}), kArea)),
    mission(29, kMobileUnits, types({64, 86, 87}), CF::kBeaten),
    mission(30, kAllUnits, kAllUnits, CF::kNoRule),
    mission(31, types({61, 50}), kAllUnits, CF::kEscort, 12, 2, 0),
    mission(32, types({61, 50}), types({79}), CF::kEscort, 12, 2, 1, kEveryTime,
            feed(L::kDestination, kLocal, types({61}), kArea)),
    mission(33, kMobileUnits, types({63, 64}), CF::kBeaten),
    mission(34, kMobileUnits, kMobileUnits, CF::kTallyShare, 80, 0, 0, kOnChange, kNoFeed, kNoFeed,
            CT::kLocalBuildings, CE::kBuildingsLost),
    mission(35, kMobileUnits, kAllUnits, CF::kCounts, 15, 10, 0, kOnChange, kNoFeed, kNoFeed, CT::kNone,
            CE::kBuiltLandAndAir),
    mission(36, kMobileUnits, kAllUnits, CF::kTurnsAfterStamp, 15, 0, 0, kEveryTime, kNoFeed, kNoFeed, CT::kNone,
            CE::kStampResearch),
    mission(37, kMobileUnits, types({103, 106}), CF::kSeaShare, 80, 0, 0, kEveryTime,
            feed(L::kDestination, kEnemy, types({103}), kArea), kNoFeed, CT::kEnemySeaUnits, CE::kSeaUnitsLost),
    mission(38, kAllUnits, choose(kMobile, {}, {84}), CF::kCaptured, 84, 0, 0, kOnChange, kNoFeed, kNoFeed,
            CT::kNone, CE::kCapture),
    mission(39, kMobileUnits, choose(kBuildings), CF::kBeaten),
    mission(40, kAllUnits, kAllUnits, CF::kNoRule),
    mission(41, kMobileUnits, kAllUnits, CF::kCounts, 30, 0, 0, kOnChange, kNoFeed, kNoFeed, CT::kNone,
            CE::kSpawnCount),
    mission(42, kMobileUnits, kAllUnits, CF::kBeaten),
    mission(43, kMobileUnits, kAllUnits, CF::kBeatAll),
    mission(44, kMobileUnits, types({14, 15, 16, 17, 45, 36}), CF::kBeaten),
    mission(45, kMobileUnits, choose(kNotSea), CF::kBeaten),
    mission(46, kMobileUnits, choose(kWalking), CF::kBeaten),
    mission(47, kAllUnits, types({48, 44}), CF::kBeaten),
    mission(48, choose(kBuildings), kAllUnits, CF::kCaptured, -1, 0, 0, kOnChange, kNoFeed, kNoFeed, CT::kNone,
            CE::kCapture),
    mission(49, kMobileUnits, kMobileUnits, CF::kValueAtDestination, 1000, 0, 1, kEveryTime,
            feed(L::kDestination, kLocal, kAllUnits, kArea, F::kEveryCall),
            feed(L::kDestination, kLocal, choose(kStandaloneOrBuilding), kArea, F::kCreated)),
};

/** The campaign destination areas, in pixels. */
struct CampaignArea {
    int16_t mission;
    // The right and bottom edges are the last pixel of a square, not the first one beyond it.
    // Mission 15 spans 1152 to 1919 across, which is squares 18 to 29 (18 * 64 = 1152, 30 * 64 - 1
    // = 1919), and 2112 to 2623 down, squares 33 to 40.
    int32_t left, top, right, bottom;
};
// Holds just the missions that have a destination area; CampaignMissionArea returns false for the
// others.
constexpr CampaignArea kCampaignAreas[] = {
    {15, 1152, 2112, 1919, 2623}, {19, 0, 0, 1087, 1215},    {23, 5888, 128, 6975, 1215}, {27, 0, 0, 7167, 7167},
    {28, 0, 0, 319, 319},         {32, 0, 3456, 1087, 4543}, {37, 0, 6720, 7167, 7167},   {49, 0, 0, 7167, 7167},
};

// Scenario rows carry one number and one feed at most. The return line puts the arguments into the
// field order of ScenarioMissionRule, where feed and anyTeam come before the family.
constexpr ScenarioMissionRule scenario(int16_t m, SF family, int32_t a = 0, ListFeed f = kNoFeed, bool anyTeam = false) {
    return ScenarioMissionRule{m, f, anyTeam, family, a};
}
constexpr bool kAnyTeam = true;

// One row for each mission number from 1 to 23. EvaluateOutcome and RecordUnitEvent choose
// missions by number, not by this table, so a new row or a changed family has to be matched there.
// For instance, the kVictoryType rows 1, 2, 4, 6 and 7 are the numbers that EvaluateOutcome sends
// straight to EvaluateVictoryType.
const ScenarioMissionRule kScenarioRules[] = {
    scenario(1, SF::kVictoryType),
    scenario(2, SF::kVictoryType),
    scenario(3, SF::kRemaining),
    scenario(4, SF::kVictoryType),
    scenario(5, SF::kArrivalsOfTypes, 2, feed(L::kDestination, kLocal, types({39, 40, 41, 109}), kArea)),
    scenario(6, SF::kVictoryType),
    scenario(7, SF::kVictoryType),
    scenario(8, SF::kAboardOfTypes, 56, feed(L::kDestination, kLocal, types({92, 93, 110}), kNoArea)),
    scenario(9, SF::kProduction),
    scenario(10, SF::kAirProduction),
    scenario(11, SF::kReachOrDisarm, 18, feed(L::kDestination, kLocal, types({49}), kArea)),
    scenario(12, SF::kNoSpawn),
    scenario(13, SF::kRemainingAndReach, 2, feed(L::kDestination, kLocal, types({93}), kArea), kAnyTeam),
    scenario(14, SF::kRemainingAndHatch, 2, feed(L::kDestination, kLocal, types({95}), kArea), kAnyTeam),
    scenario(15, SF::kRemaining),
    scenario(16, SF::kRemaining),
    scenario(17, SF::kRemaining),
    scenario(18, SF::kRemainingAndSpawn, 10),
    scenario(19, SF::kRemaining),
    scenario(20, SF::kMiningStations),
    scenario(21, SF::kRemaining),
    scenario(22, SF::kRemaining),
    scenario(23, SF::kRemaining),
};

}  // namespace

// Searches the table from the top and returns null for a number outside 11 to 49, so callers must
// test the result. The pointer refers to the static table: it stays valid for the whole run and
// must not be freed.
const CampaignMissionRule* FindCampaignRule(int m) {
    for (const CampaignMissionRule& rule : kCampaignRules)
        if (rule.mission == m) return &rule;
    return nullptr;
}

// Same search over the scenario rows; a number outside 1 to 23 gives null.
const ScenarioMissionRule* FindScenarioRule(int m) {
    for (const ScenarioMissionRule& rule : kScenarioRules)
        if (rule.mission == m) return &rule;
    return nullptr;
}

// Gives the whole table for a caller that walks it. The count is written without a null test, so
// the pointer must be valid.
const CampaignMissionRule* CampaignRules(int* count) {
    *count = int(std::size(kCampaignRules));
    return kCampaignRules;
}

const ScenarioMissionRule* ScenarioRules(int* count) {
    *count = int(std::size(kScenarioRules));
    return kScenarioRules;
}

// The four outputs are written on a match and left untouched otherwise, so a caller must check the
// result before it uses them. Mission 16 has no area and returns false, while mission 28 gives 0,
// 0, 319, 319, the first five squares each way.
bool CampaignMissionArea(int m, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    for (const CampaignArea& a : kCampaignAreas) {
        if (a.mission != m) continue;
        *left = a.left;
        *top = a.top;
        *right = a.right;
        *bottom = a.bottom;
        return true;
    }
    return false;
}
