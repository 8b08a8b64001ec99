/** @file missionrules.h The rules of campaign missions (game file type 2, missions 11 to 49)
 *  and stand-alone scenario missions (type 8, missions 3 to 23). The objectives
 *  (objectives.h) ask a unit rule at the start pass and on events, hand every unit event to
 *  the event rule, and take the outcome from the mission evaluation. Each mission's rule is a
 *  row of data (missiontable.cpp): which units count, which go on the four mission lists,
 *  the rule family that decides it and that family's numbers. The mission-file generator
 *  checks every generated file against the same rows. Main thread only. */
#pragma once
#include <cstdint>
#include "world/unittype.h"

class SmartList;
class UNITINFO;

/** The campaign or scenario mission being played, 0 in other games: the campaign and scenario
 *  menus set it, the rules, objectives and briefings read it, saved games keep it. */
extern int16_t gMissionNumber;

/** Indexes of ObjectiveCounters::campaignValues. */
enum CampaignValue : int {
    kCampaignStartTally = 0,
    kCampaignTally = 1,
    kCampaignSeaTally = 2,
    kCampaignCount1 = 3,
    kCampaignCount2 = 4,
    kCampaignTurnStamp = 5,
};

/** The mission-flag bit that mission data set on a unit that has done its part (scenario
 *  arrivals; the campaign Infiltrator's disabled target). */
constexpr int32_t kMissionFlagMarked = 0x100;

/** Which of one side's units a campaign unit rule counts (or a list takes). */
enum class UnitPick : uint8_t {
    kNone,                  ///< none (but the types the row adds)
    kAll,                   ///< every unit
    kMobile,                ///< land, sea or air units
    kBuildings,             ///< units with the building or stationary flag
    kFiringSprite,          ///< units with firing images
    kWalking,               ///< walking units
    kNotSea,                ///< every unit but the sea units
    kStandaloneOrBuilding,  ///< standalone units and large buildings
    kBuildingFlag,          ///< large buildings only (the building flag)
    kSea,                   ///< sea units
};

/** A choice of units: those of the pick, plus the listed types, less the excepted types. */
constexpr int kPickTypeCount = 6;
struct UnitChoice {
    UnitPick pick = UnitPick::kNone;
    int16_t types[kPickTypeCount] = {-1, -1, -1, -1, -1, -1};   ///< added types, -1 ends
    int16_t except[2] = {-1, -1};                              ///< types left out, -1 ends
};

/** The mission lists. */
enum class MissionList : uint8_t { kSpot, kDestination, kDisable, kCapture };
/** When a feed puts units on its list. */
enum class FeedTime : uint8_t {
    kStart,      ///< at the start pass only
    kEveryCall,  ///< on every call of the unit rule (start and events)
    kCreated,    ///< when such a unit is created (event rule, kind 2)
};
/** One way units reach a mission list. */
struct ListFeed {
    MissionList list = MissionList::kDestination;
    bool local = true;     ///< the local team's units, else the other teams'
    UnitChoice units;
    bool withArea = false; ///< the unit takes the mission's destination area
    FeedTime time = FeedTime::kStart;
};

/** The rule families that decide a campaign mission. */
enum class CampaignFamily : uint8_t {
    kNoRule,            ///< nothing decides (missions 20, 30, 40)
    kBeaten,            ///< D: won when a team is beaten
    kOwnsBuildingsBy,   ///< from turn a: won when the local team owns each building type, else lost
    kBeatenTeam,        ///< won when the beaten team is team slot a
    kSpotAndReach,      ///< won when every spot unit is seen and a unit reached its area; lost from turn a
    kSpotAndDisable,    ///< lost when the first spot unit dies; won when all are seen and one is disabled
    kDisableAndBeat,    ///< lost when the first disable unit dies; won when one is disabled and a team beaten
    kValueAtDestination,///< won when the units in their area are worth a; lost from turn b (0 never);
                        ///< c: then every other team must be beaten, one at a time
    kAboardTransport,   ///< lost without an Infiltrator or Sea Transport; won when the first listed unit is aboard
    kTurretsInPlace,    ///< won with a of each turret type, all in their area; lost from turn b
    kBeatenBefore,      ///< lost from turn a; before that D
    kArrivals,          ///< lost below a counted units; won when a units are in their area
    kEscort,            ///< lost below a Infantry or b Air Transports; c 0: then D, 1: won when beaten
                        ///< and every listed unit is in its area
    kTallyShare,        ///< lost when the tally falls below a percent of the start tally; else D
    kCounts,            ///< won when count 1 reaches a and count 2 reaches b
    kTurnsAfterStamp,   ///< won when the turn reaches the stamp plus a
    kSeaShare,          ///< won below a percent of the sea units and a team beaten; else lost when the
                        ///< other team's listed units all reached their area
    kCaptured,          ///< won when a team is beaten and the capture list holds type a (-1: anything)
    kBeatAll,           ///< a beaten team leaves play; won when none is left
};

/** Mission-specific effects of the campaign event rule. */
enum class CampaignEvent : uint8_t {
    kNone,
    kBoarded,          ///< kind 9: an Infiltrator aboard a Sea Transport marks a change
    kBuildingsLost,    ///< kind 1: a local building lowers the tally
    kBuiltLandAndAir,  ///< kind 2: local land and air units raise counts 1 and 2
    kStampResearch,    ///< kind 2: a local Research Center stamps the turn
    kSeaUnitsLost,     ///< kind 1: a sea unit lowers the sea tally
    kCapture,          ///< kind 4: a unit taken from another team than the local one is listed
    kSpawnCount,       ///< kinds 2 and 1: local Psi-Spawn and Spawn raise and lower count 1
};

/** Start tallies of the campaign unit rule. */
enum class CampaignTally : uint8_t {
    kNone,
    kLocalBuildings,  ///< each local large building raises the tally and the start tally
    kEnemySeaUnits,   ///< each other team's sea unit raises the sea tally and the start tally
};

/** One campaign mission's rule. */
constexpr int kMissionFeedCount = 2;
struct CampaignMissionRule {
    int16_t mission;
    UnitChoice local;   ///< the local units that count
    UnitChoice enemy;   ///< the other teams' units that count
    ListFeed feeds[kMissionFeedCount];
    CampaignTally tally;
    CampaignEvent event;
    CampaignFamily family;
    int32_t a, b, c;    ///< the family's numbers
    bool everyTime;     ///< evaluated at every check, not only after a change
};

/** The rule families that decide a scenario mission. */
enum class ScenarioFamily : uint8_t {
    kVictoryType,       ///< the victory type decides (missions 1, 2, 4, 6, 7)
    kRemaining,         ///< R: won when the others have no buildings left, lost when the local team has none
    kArrivalsOfTypes,   ///< lost below two of a listed type; won with two of each in their squares
    kAboardOfTypes,     ///< won with one of each listed type aboard; lost without them or a Sea Transport
    kProduction,        ///< won when the others have no production buildings; lost when the local team has none
    kAirProduction,     ///< the same with air production buildings
    kReachOrDisarm,     ///< won when a listed unit reached its squares or the others have no armed mobile units
    kNoSpawn,           ///< won when no other team has a Spawn, Psi-Spawn or Incubator
    kRemainingAndReach, ///< R, and a listed units in their squares; lost below a Stasis Projectors in the game
    kRemainingAndHatch, ///< R, one listed unit in its squares and a Spawn; lost without an Incubator or Breeder
    kRemainingAndSpawn, ///< R and a Spawn and Psi-Spawn
    kMiningStations,    ///< won when the others have no mining stations; lost when the local team has no buildings
};

/** One scenario mission's rule. */
struct ScenarioMissionRule {
    int16_t mission;
    ListFeed feed;      ///< units put on the destination list at the start pass (pick kNone: none)
    bool anyTeam;       ///< the feed takes every team's units
    ScenarioFamily family;
    int32_t a;          ///< the family's number
};

/** The rule of a campaign or scenario mission, null for a number without one. */
const CampaignMissionRule* FindCampaignRule(int mission);
const ScenarioMissionRule* FindScenarioRule(int mission);
/** Every campaign and scenario row, for the mission-file generator and its check. */
const CampaignMissionRule* CampaignRules(int* count);
const ScenarioMissionRule* ScenarioRules(int* count);
/** The pixel area of a campaign mission (its rule's list feeds use it); false when the
 *  mission keeps the previous area. */
bool CampaignMissionArea(int mission, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
/** Whether a choice takes the unit. */
bool ChoiceTakes(const UnitChoice& choice, const UNITINFO* unit);

/** Campaign rules: whether the unit is left out of the unit count (at the start pass or on an
 *  event; it may also go on a list), the rule's view of a unit event, the mission's outcome
 *  (gOutcome set when decided), and the lists, campaign values and area reset. */
bool CampaignUnitRule(UNITINFO* unit, bool atStart);
void CampaignUnitEvent(int team, UNITINFO* unit, UNITINFO* other, int kind);
int32_t EvaluateCampaignMission(int32_t turn);
void ResetCampaignObjectives();
/** The first team slot 0-5 that had units and has none left that count, -1 when none. */
int CampaignBeatenTeam();

/** Scenario rules: whether the unit is not counted at all (it may go on the destination
 *  list), the rule's view of a unit event, the mission's outcome. */
bool ScenarioUnitRule(UNITINFO* unit, bool atStart);
void ScenarioUnitEvent(int team, UNITINFO* unit, UNITINFO* other, int kind);
int32_t EvaluateScenarioMission(int32_t turn);

/** The team's census count of the type (0 out of range), and whether a team slot takes part
 *  (present and not eliminated). */
int32_t CensusCount(int team, int32_t type);
bool TeamTakesPart(int team);

/** List queries; a unit is alive while it has hits. */
int32_t CountListUnitsOfType(const SmartList& list, int team, int32_t type);
bool AllListUnitsSpotted(const SmartList& list);
/** Without allRequired: the count of units in their area once their summed cost reaches
 *  minimum (0: the first unit inside), else 0. With it: 0 once a unit is outside, else the
 *  count. Costs are 32-bit. */
int32_t ListUnitsAtDestination(const SmartList& list, int team, bool allRequired, int32_t minimum);
int32_t CountListUnitsInDestRect(const SmartList& list, int team);
int32_t CountListUnitsInDestSquares(const SmartList& list, int team);
bool ListDisabledState(const SmartList& list, bool all);
bool ListHasUnitOfType(const SmartList& list, int32_t type);
/** The summed cost of the team's alive listed units inside their area (32-bit). */
int32_t ListValueInDestRect(const SmartList& list, int team);
/** The unit's cost: turns times build cost per turn of its team's values. */
int32_t UnitCost(const UNITINFO* unit);
/** Remaining buildings: sets local and the others' sum, and stores each team's count. */
void CountRemainingBuildings(int32_t* local, int32_t* others);
/** The team's remaining buildings of the last CountRemainingBuildings. */
int32_t RemainingBuildings(int team);
/** Production buildings of the local team and the other five slots. */
void CountProductionBuildings(int32_t* local, int32_t* others);
/** Per type 39, 40, 41 and 109: the local listed units in their squares, and those marked. */
constexpr int kArrivalTypeCount = 4;
constexpr int32_t kArrivalTypes[kArrivalTypeCount] = {kAssaultGun, kRocketLauncher, kMissileCrawler, kZuverodTank};
struct DestinationArrivals {
    int32_t inside[kArrivalTypeCount] = {};
    int32_t marked[kArrivalTypeCount] = {};
};
DestinationArrivals TallyDestinationArrivals();
