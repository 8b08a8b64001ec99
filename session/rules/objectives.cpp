// The objective counters and team statistics, the start pass that rebuilds them, the outcome
// by victory type with the flag countdown, and the game-over test of each round.
#include "session/rules/objectives.h"

#include <cstdio>

#include "core/settings.h"
#include "core/ticks.h"
#include "multiplayer/placeholders.h"
#include "session/game/gameover.h"
#include "session/mapview/mapframe.h"
#include "session/rules/missionrules.h"
#include "session/game/savedgame.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"

// ResetObjectives rebuilds these counters from the unit lists, and RecordUnitEvent then adjusts
// them event by event. The enemySums inside are a snapshot that is as old as the last call of
// SumEnemyObjectiveCounters.
ObjectiveCounters gObjectives;
SmartList gMissionSpotList;
SmartList gMissionDestinationList;
SmartList gMissionDisableList;
SmartList gMissionCaptureList;
int32_t gOutcome = kOutcomeInPlay;
// When the outcome was decided. Zero has a meaning of its own: CheckGameOver then ends a real-time
// game without the usual delay.
uint32_t gOutcomeTick = 0;
// Set when something that bears on the outcome has changed. EvaluateOutcome clears it, and while
// it is clear most calls return the stored outcome without evaluating again.
int32_t gObjectivesChanged = 0;
VictoryCountdown gVictoryCountdown;

namespace {

// Unit types the tallies name.
constexpr int32_t kFirstCreature = 137;
// Both ends belong to the range, so the creature types are 137 to 141.
constexpr int32_t kLastCreature = 141;
/** Types that can hide from every team: Infiltrator, Submarine, APC, EW Pod, Psi-Spawn,
 *  Spawn and the alien Submarine. */
constexpr int32_t kHideableTypes[] = {kInfiltrator, kSubmarine, kApc, kEwPod, kPsiSpawn, kSpawn, kAlienSubmarine};
/** Scenario missions whose destination area the start pass sets, in squares. */
struct ScenarioArea {
    int16_t mission;
    UnitRect area;
};
// Matched by mission number in ResetObjectives. The four missions are the ones whose scenario rule
// has a feed with an area; unlike the campaign areas, these need no conversion from pixels.
constexpr ScenarioArea kScenarioAreas[] = {
    {5, {105, 99, 108, 102}}, {11, {22, 4, 25, 7}}, {13, {104, 13, 107, 16}}, {14, {62, 108, 65, 111}}};
/** The team-player setting value of an eliminated team. */
constexpr int32_t kEliminatedPlayerSetting = 4;
// In real time the countdown runs in ticks, and this many of them are shown to the player as one
// turn.
constexpr int32_t kTicksPerCountdownTurn = 1280;

// Units with one of these flags are left out both at the start pass and in later events, so the
// two stay in step.
bool isExcluded(const UNITINFO* unit) { return (unit->flags & (kGroundCover | kMissileUnit | kTreeCover)) != 0; }
bool isMobile(const UNITINFO* unit) { return (unit->flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit)) != 0; }
bool isBuilding(const UNITINFO* unit) { return (unit->flags & (kBuilding | kStationary)) != 0; }
bool isCreature(int32_t type) { return type >= kFirstCreature && type <= kLastCreature; }
bool isMiningStation(int32_t type) { return type == kMiningStation || type == kMaterialHarvester; }
bool isConstructor(int32_t type) { return type == kConstructor || type == kAlienConstructor; }
/** Shipyard, the three plants and the alien breeders: producers that are not constructors. */
bool isFactory(int32_t type) { return (type >= 14 && type <= 17) || (type >= 65 && type <= 68); }
/** Stealthy units and the submarines stay out of the armed and type tallies. */
bool isHidden(const UNITINFO* unit) {
    return (unit->status & kStatusStealthy) || unit->unit_type == kSubmarine || unit->unit_type == kAlienSubmarine;
}
bool isArmedMobile(const UNITINFO* unit) { return unit->attack != 0 && isMobile(unit); }
// Guards the per-team arrays, which are indexed directly with the team number.
bool validTeam(int team) { return team >= 0 && team < kTeamSlotCount; }

int32_t gameFileType() { return gSettings.getInt(kSettingGameFileType); }
bool isCampaign() { return gameFileType() == kFileCampaign; }
bool isScenario() { return gameFileType() == kFileScenario; }
bool isRealTime() { return gPlayMode == kPlayRealTime; }

// Stamps the outcome with the current time, so that a real-time game runs on briefly before it
// closes.
void decide(int32_t outcome) {
    gOutcome = outcome;
    gOutcomeTick = GetTicks();
}

/** Counting by type at the start pass. */
void countByType(UNITINFO* unit) {
    ObjectiveCounters& c = gObjectives;
    const int team = unit->team;
    const int32_t type = unit->unit_type;
    // Creatures leave before the stealth test and the team tallies; they matter to the animal
    // victory alone.
    if (isCreature(type)) {
        ++c.animalsAlive;
        ++c.animalsTotal;
        return;
    }
    if (isHidden(unit)) return;
    const bool offMap = unit->status & kStatusOffMap, frozen = unit->status & kStatusFrozen;
    // An armed mobile unit is entered here and nowhere else, because the return skips the station,
    // producer and flag tallies below. The alien team and empty team slots are kept out of this
    // tally.
    if ((unit->flags & kSelectable) && !(unit->flags & kGroundCover) && team != kAlienTeam &&
        TeamKindOf(team) != kTeamNone && unit->attack != 0 && !offMap && !frozen && isMobile(unit)) {
        ++c.armedMobileUnits[team];
        return;
    }
    if (isMiningStation(type) && unit->hits != 0 && !frozen) ++c.miningStations[team];
    if ((isFactory(type) || isConstructor(type)) && unit->hits != 0 && !offMap && !frozen) {
        ++c.producers[team];
        if (isConstructor(type)) ++c.constructors[team];
    }
    if (type == kMobileFlag && !offMap) {
        // A mobile flag is at base when a flag base of the same team stands on the same square.
        // After the start pass, AddFlagAtBase and RemoveFlagAtBase keep this tally.
        const UNITINFO* base = FindUnitOfTypeAt(kFlagBase, unit->grid_x, unit->grid_y);
        if (base && base->team == team) ++c.flagsAtBase[team];
    }
}

/** Counting by mission flag at the start pass (custom victory). */
void countByMissionFlag(const UNITINFO* unit) {
    ObjectiveCounters& c = gObjectives;
    const int team = unit->team;
    const bool enemy = team != gLocalTeam;
    // The whole field is compared, not single bits, so a unit with two mission flags at once would
    // match no case.
    switch (unit->missionFlags) {
    case kMissionFlag1:
        ++c.objective1Total[team];
        ++c.objective1Alive[team];
        if (enemy) {
            ++c.enemyObjective1Total;
            // A bit in winMask means that the enemies own such units, so evaluateCustom will
            // demand their loss before it declares a win.
            c.winMask |= kMissionFlag1;
        } else {
            c.loseMask |= kMissionFlag1;
        }
        break;
    case kMissionFlag2:
        ++c.objective2Total[team];
        ++c.objective2Alive[team];
        // Flag 2 sets no mask bit, since evaluateCustom tests these units separately, before it
        // looks at the masks.
        if (enemy) ++c.enemyObjective2Total;
        break;
    case kMissionFlag4:
        ++c.objective4Total[team];
        ++c.objective4Alive[team];
        if (enemy) {
            ++c.enemyObjective4Total;
            c.winMask |= kMissionFlag4;
        }
        break;
    case kMissionFlag8:
        ++c.objective8Total[team];
        ++c.objective8Remaining[team];
        if (enemy) {
            ++c.enemyObjective8Total;
            c.winMask |= kMissionFlag8;
        }
        break;
    default:
        break;
    }
}

void registerUnit(UNITINFO* unit) {
    if (isExcluded(unit) || !validTeam(unit->team)) return;
    ObjectiveCounters& c = gObjectives;
    const int team = unit->team;
    c.teamHadUnits[team] = 1;
    if (isCampaign()) {
        // A true result ends the registration here, so the unit stays out of unitCount. The
        // scenario rule below works the same way.
        if (CampaignUnitRule(unit, true)) return;
        ++c.unitCount[team];
        if (team != gLocalTeam) c.lastEnemyTeam = int16_t(team);
        return;
    }
    if (isScenario() && ScenarioUnitRule(unit, true)) return;
    // This range test relies on the order of the victory type values: kVictoryMiningStations must
    // stay the lowest and kVictoryCustom the highest of those that need the detailed tallies.
    if (gVictoryType >= kVictoryMiningStations && gVictoryType <= kVictoryCustom) {
        countByType(unit);
        if (gVictoryType == kVictoryCustom) countByMissionFlag(unit);
    }
    ++c.unitCount[team];
}

/** The statistics of one event. */
void countStatistics(int team, const UNITINFO* unit, int other, int kind) {
    if (!validTeam(team)) return;
    int16_t* stats = gTeams[team].event_counts;
    const bool building = isBuilding(unit), mining = isMiningStation(unit->unit_type);
    switch (kind) {
    case kUnitEventCreated:  // a thaw brings nothing new: freezing took nothing away
        if (building) {
            ++stats[kStatBuildingsBuilt];
            if (mining) ++stats[kStatMiningStationsBuilt];
        } else if (isMobile(unit)) {
            ++stats[kStatMobileUnitsBuilt];
        }
        break;
    case kUnitEventDestroyed:
        if (building) {
            ++stats[kStatBuildingsLost];
            if (mining) ++stats[kStatMiningStationsLost];
        } else {
            ++stats[kStatMobileUnitsLost];
        }
        break;
    case kUnitEventCaptureOld:
    case kUnitEventCaptured: {
        // Without a valid new owner neither side is changed, which keeps the gains and losses of a
        // capture balanced.
        if (!validTeam(other)) break;
        int16_t* gained = gTeams[other].event_counts;
        const int index = building ? kStatBuildingsCaptured : kStatMobileUnitsCaptured;
        ++gained[index];
        // The captured statistics are net figures: a team that takes three buildings and has one
        // taken from it shows 2, and a team that just loses one shows -1.
        --stats[index];
        if (mining) {
            ++gained[kStatMiningStationsCaptured];
            --stats[kStatMiningStationsCaptured];
        }
        break;
    }
    default:
        break;
    }
}

/** A unit present again (created or thawed). */
void countArrival(int team, const UNITINFO* unit) {
    ObjectiveCounters& c = gObjectives;
    ++c.unitCount[team];
    // Hidden units count in unitCount but in none of the tallies below. countDeparture and
    // countCapture place the same test at the same point, so the tallies match.
    if (isHidden(unit)) return;
    if (isArmedMobile(unit)) ++c.armedMobileUnits[team];
    const int32_t type = unit->unit_type;
    const bool standing = unit->hits != 0 && !(unit->status & kStatusOffMap);
    if (isCreature(type)) ++c.animalsAlive;
    if (isMiningStation(type)) ++c.miningStations[team];
    if ((isFactory(type) || isConstructor(type)) && standing) {
        ++c.producers[team];
        if (isConstructor(type)) ++c.constructors[team];
    }
}

/** A unit gone (destroyed or frozen). */
void countDeparture(int team, const UNITINFO* unit, int other) {
    ObjectiveCounters& c = gObjectives;
    if (gVictoryType == kVictoryCustom) {
        switch (unit->missionFlags) {
        case kMissionFlag1: --c.objective1Alive[team]; break;
        case kMissionFlag2:
            // Once set, this mark stays until the next ResetObjectives, and evaluateCustom takes
            // it as a defeat for the local team whatever the counts say.
            c.objective2Lost[team] = 1;
            --c.objective2Alive[team];
            break;
        case kMissionFlag4: --c.objective4Alive[team]; break;
        case kMissionFlag8: --c.objective8Remaining[team]; break;
        default: break;
        }
    }
    --c.unitCount[team];
    if (isHidden(unit)) return;
    if (isArmedMobile(unit)) --c.armedMobileUnits[team];
    const int32_t type = unit->unit_type;
    if (isCreature(type)) {
        --c.animalsAlive;
        // RecordUnitEvent passes the unit's own team when no other unit is involved, so a creature
        // that dies without an opponent gives nobody a kill.
        if (validTeam(other) && other != team) ++gTeams[other].event_counts[kStatAnimalsKilled];
    }
    if (isMiningStation(type)) --c.miningStations[team];
    if (isFactory(type) || isConstructor(type)) {
        --c.producers[team];
        if (isConstructor(type)) --c.constructors[team];
    }
}

/** A unit captured by team n from team t. */
void countCapture(int t, const UNITINFO* unit, int n) {
    if (!validTeam(n)) return;
    ObjectiveCounters& c = gObjectives;
    // Takes one from the old owner and gives it to the new one, so the sum over the teams does not
    // change. If both are the same team, the tally ends where it began.
    auto move = [t, n](int32_t* tally) {
        --tally[t];
        ++tally[n];
    };
    move(c.unitCount);
    // The former owner loses its flag-2 objective unit, however the capture is reported.
    if (gVictoryType == kVictoryCustom && unit->missionFlags == kMissionFlag2) {
        c.objective2Lost[t] = 1;
        --c.objective2Alive[t];
    }
    if (isHidden(unit)) return;
    if (isArmedMobile(unit)) move(c.armedMobileUnits);
    const int32_t type = unit->unit_type;
    const bool standing = unit->hits != 0 && !(unit->status & (kStatusOffMap | kStatusFrozen));
    if (isMiningStation(type)) move(c.miningStations);
    if ((isFactory(type) || isConstructor(type)) && standing) {
        move(c.producers);
        if (isConstructor(type)) move(c.constructors);
    }
}

// Reads the unit census, which is kept apart from gObjectives. The team is not checked here, so it
// must be a valid census index.
int32_t censusCount(int team, int32_t type) { return gUnitCensus[team].count[type]; }

/** The flag victory: the leader, the threshold, and the countdown or the award. */
int32_t flagScore(int team) { return censusCount(team, kStationaryFlag) + censusCount(team, kMobileFlag); }

void evaluateFlags() {
    const int leader = FlagVictoryLeader();
    const int32_t best = leader < 0 ? 0 : flagScore(leader);
    int32_t total = 0;
    // The total runs over the census teams, while the leader is sought among the player teams. A
    // flag held by a census team outside that group would still raise the threshold.
    for (int team = 0; team < kCensusTeamCount; ++team) total += flagScore(team);
    // With the setting at 0 a majority is enough: of 7 flags the threshold is 7 / 2 + 1 = 4, of 8
    // it is 5. With another setting the leader needs all of them.
    const int32_t threshold = gSettings.getInt(kSettingFlagCount) == 0 ? total / 2 + 1 : total;
    // Also stops a countdown that is already running, so a leader who drops below the threshold
    // starts again from the full time.
    if (leader < 0 || best < threshold) {
        gVictoryCountdown.active = 0;
        return;
    }
    switch (gSettings.getInt(kSettingFlagTime)) {
    case 0:
        // The flags may be evaluated many times while the countdown runs; without this test each
        // evaluation would set the counter back to its start.
        if (!gVictoryCountdown.active) {
            gVictoryCountdown.team = int16_t(leader);
            gVictoryCountdown.active = 1;
            // The counter holds ticks in real time and turns otherwise. VictoryCountdown::tick
            // makes the same distinction when it counts down.
            gVictoryCountdown.counter = isRealTime() ? kFlagCountdownTicks : kFlagCountdownTurns;
            gVictoryCountdown.announce();
        }
        break;
    case 1:
        AwardVictory(leader);
        break;
    case 2:
        // Mobile flags help here just when they stand at their base. With a threshold of 4, a
        // leader with 2 stationary flags and 3 mobile ones, of which 1 is at base, reaches 2 + 1 =
        // 3 and must wait.
        if (gObjectives.flagsAtBase[leader] + censusCount(leader, kStationaryFlag) >= threshold) AwardVictory(leader);
        break;
    default:
        break;
    }
}

/** The custom victory: flag-2 units lost, then the win and lose masks. */
void evaluateCustom() {
    const ObjectiveCounters& c = gObjectives;
    // These sums must be fresh, so SumEnemyObjectiveCounters has to run before this;
    // EvaluateOutcome sees to that.
    const EnemySums& e = c.enemySums;
    const int local = gLocalTeam;
    // The local loss comes first and returns, so it takes precedence over an enemy's loss of
    // flag-2 units in the same evaluation.
    if (c.objective2Lost[local] || c.objective2Total[local] > c.objective2Alive[local]) {
        decide(kOutcomeLost);
        return;
    }
    // One lost enemy flag-2 unit is not enough while another enemy team still has its full set.
    // With two enemies of 2 units each, destroying one unit leaves the second team intact and the
    // game goes on; one unit of each must fall.
    if (c.enemyObjective2Total > e.objective2Alive) {
        int intact = 0;
        for (int team = 0; team < kPlayerTeamCount; ++team)
            if (team != local && c.objective2Total[team] != 0 && c.objective2Total[team] == c.objective2Alive[team])
                ++intact;
        if (intact == 0) {
            decide(kOutcomeWon);
            return;
        }
    }
    int32_t localState = 0, enemyState = 0;
    // The totals are tested as well, because a team that never had such units also has none alive
    // and would otherwise seem to have lost them.
    if (c.objective1Total[local] > 0 && c.objective1Alive[local] == 0) localState |= kMissionFlag1;
    if (c.objective8Total[local] > 0 && c.objective8Remaining[local] == 0) localState |= kMissionFlag8;
    if (c.enemyObjective1Total > 0 && e.objective1Alive == 0) enemyState |= kMissionFlag1;
    if (c.enemyObjective4Total > 0 && e.objective4Alive == 0) enemyState |= kMissionFlag4;
    if (c.enemyObjective8Total > 0 && e.objective8Remaining == 0) enemyState |= kMissionFlag8;
    if (c.loseMask != 0 && c.loseMask == localState) decide(kOutcomeLost);
    // The masks must match exactly: if the enemies have units of flags 1 and 8, both groups must
    // be gone for a win. This test stands after the defeat test, so a win replaces a loss found in
    // the same evaluation.
    if (c.winMask != 0 && c.winMask == enemyState) decide(kOutcomeWon);
}

// The test for a computer or remote team, which EliminateDefeatedTeams uses. Unlike the mask
// comparison for the local team, one fulfilled condition is enough.
bool customDefeat(int team) {
    const ObjectiveCounters& c = gObjectives;
    return c.objective2Lost[team] || c.objective2Total[team] > c.objective2Alive[team] ||
           (c.objective1Total[team] > 0 && c.objective1Alive[team] == 0) ||
           (c.objective8Total[team] > 0 && c.objective8Remaining[team] == 0);
}

void eliminate(int team) {
    // The kind and the player setting are changed together. The setting is found by adding the
    // team number to the red team's key, so the keys of the teams must follow each other in team
    // order.
    gTeams[team].kind = kTeamEliminated;
    gSettings.setInt(kSettingRedTeamPlayer + team, kEliminatedPlayerSetting);
}

/** The countdown's end: the team wins unless it plays at another machine. */
void countdownExpired(int team) {
    gVictoryCountdown.active = 0;
    // For a team played elsewhere this machine sets nothing. The machine where the team is not
    // remote sets the outcome and sends the victory message in remote play.
    if (TeamKindOf(team) == kTeamRemoteHuman) return;
    gOutcome = team == gLocalTeam ? kOutcomeWon : kOutcomeLost;
    // The players have already watched the countdown, so zero lets the game end without a further
    // delay.
    gOutcomeTick = 0;
    if (gRemotePlay) RMT_SendSimpleMessage(kMessageVictory, team, 0);
}

// Rounds up, so that a turn which has just begun still counts: 1281 ticks show as 2, 1280 as 1,
// and 0 appears only at the very end.
int32_t displayedCountdown(int32_t counter) { return (counter + kTicksPerCountdownTurn - 1) / kTicksPerCountdownTurn; }

}  // namespace

// The comparison is strict, so on a tie the lowest team number leads: scores of 3, 5 and 5 give
// team 1. With no flags among the player teams the result is -1.
int FlagVictoryLeader() {
    int leader = -1;
    int32_t best = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (flagScore(team) > best) {
            best = flagScore(team);
            leader = team;
        }
    }
    return leader;
}

const char* ObjectiveTeamName(int team) {
    // The names stand in team number order and must fill all kTeamSlotCount entries, because a
    // missing one would be a null pointer.
    static const char* const kNames[kTeamSlotCount] = {"Red Team",    "Green Team",   "Blue Team",
                                                       "Gray Team",   "Yellow Team",  "Magenta Team",
                                                       "Alien Life Form Team"};
    return validTeam(team) ? kNames[team] : "";
}

void ResetObjectives() {
    // The assignment below wipes the whole structure, so the destination area is saved and put
    // back. For a scenario listed in kScenarioAreas it is then replaced.
    const UnitRect keptArea = gObjectives.missionDestRect;
    gObjectives = ObjectiveCounters();
    gObjectives.missionDestRect = keptArea;
    gVictoryCountdown.active = 0;
    if (isCampaign()) {
        ResetCampaignObjectives();
    } else if (isScenario()) {
        gMissionSpotList.clear();
        gMissionDestinationList.clear();
        gMissionDisableList.clear();
        gMissionCaptureList.clear();
        for (const ScenarioArea& a : kScenarioAreas)
            if (a.mission == gMissionNumber) gObjectives.missionDestRect = a.area;
    }
    // The tallies start from zero and are built from these lists, so the units must be in them
    // before this function is called. The outcome is not touched here; ResetOutcome does that.
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            // A list node may no longer yield a unit, and such a node is skipped.
            if (!unit) continue;
            if (unit->team == kAlienTeam) unit->surveying = 1;  // a creature roams on its own
            registerUnit(unit);
        }
    }
}

void RecordUnitEvent(int team, UNITINFO* unit, UNITINFO* other, int kind) {
    if (!unit || isExcluded(unit) || !validTeam(team)) return;
    // For a capture, team is the former owner and this is the new one. With no other unit it falls
    // back to the same team, so that a capture without a captor cancels out in the tallies.
    const int otherTeam = other ? other->team : team;
    // Comes before the campaign branch because the statistics are kept in all game types.
    countStatistics(team, unit, otherTeam, kind);
    if (isCampaign()) {
        // Campaign missions do their own bookkeeping, and the return leaves the general counters
        // and gObjectivesChanged alone.
        CampaignUnitEvent(team, unit, other, kind);
        return;
    }
    if (isScenario()) {
        const int m = gMissionNumber;
        // The scenario handler works in addition to the general counters, not in place of them.
        // Missions 1, 2, 4, 6, 7 and 20 make do with the counters below.
        if (m == 3 || m == 5 || (m >= 8 && m <= 19) || (m >= 21 && m <= 23)) ScenarioUnitEvent(team, unit, other, kind);
    }
    gObjectivesChanged = 1;
    ObjectiveCounters& c = gObjectives;
    switch (kind) {
    case kUnitEventCreated:
    case kUnitEventThawed:
        countArrival(team, unit);
        break;
    case kUnitEventDestroyed:
    case kUnitEventFrozen:
        countDeparture(team, unit, otherTeam);
        break;
    case kUnitEventCaptureOld:
    case kUnitEventCaptured:
        countCapture(team, unit, otherTeam);
        break;
    case kUnitEventObjectiveAdded:
        ++c.objective8Remaining[team];
        break;
    case kUnitEventRecovered:
        // The test against zero keeps repeated recoveries from driving the count negative, which
        // would fail the comparisons with 0 in evaluateCustom and customDefeat.
        if (gVictoryType == kVictoryCustom && unit->missionFlags == kMissionFlag8 && c.objective8Remaining[team] > 0)
            --c.objective8Remaining[team];
        break;
    default:
        break;
    }
}

void MarkObjectivesChanged() { gObjectivesChanged = 1; }

void AddFlagAtBase(int team) {
    if (validTeam(team)) ++gObjectives.flagsAtBase[team];
    gObjectivesChanged = 1;
}

void RemoveFlagAtBase(int team) {
    if (validTeam(team)) --gObjectives.flagsAtBase[team];
}

void ResetOutcome() { gOutcome = kOutcomeInPlay; }

void SetGameWon(bool stamp) {
    gOutcome = kOutcomeWon;
    // With stamp, a real-time game runs on for kGameOverDelayMs; without it, the zero ends the
    // game at the next check.
    gOutcomeTick = stamp ? GetTicks() : 0;
}

void SetGameLost(bool stamp) {
    gOutcome = kOutcomeLost;
    gOutcomeTick = stamp ? GetTicks() : 0;
}

void SetGameDrawn() {
    gOutcome = kOutcomeDrawn;
    gOutcomeTick = 0;
}

void SetGameWinner(int team) {
    // The outcome is stored from the local team's point of view, so a win for another team is a
    // loss here.
    gOutcome = team == gLocalTeam ? kOutcomeWon : kOutcomeLost;
    gOutcomeTick = 0;
}

// Follows the same rule as the end of the countdown: a remote team's victory is not declared on
// this machine.
void AwardVictory(int team) {
    if (TeamKindOf(team) == kTeamRemoteHuman) return;
    SetGameWinner(team);
    if (gRemotePlay) RMT_SendSimpleMessage(kMessageVictory, team, 0);
}

void CancelVictoryCountdown() { gVictoryCountdown.active = 0; }

void VictoryCountdown::tick() {
    if (!active) return;
    if (isRealTime()) {
        if (gGamePaused) return;
        // The displayed turn is taken before the subtraction, so that a message appears when it
        // drops and not on each tick. At speed 10 a counter of 2561 becomes 2551 and the display
        // goes from 3 to 2.
        const int32_t shown = displayedCountdown(counter);
        counter -= gGameSpeed;
        if (counter < 0) {
            counter = 0;
            countdownExpired(team);
        }
        if (displayedCountdown(counter) < shown) announce();
        return;
    }
    --counter;
    if (counter <= 0) {
        counter = 0;
        countdownExpired(team);
    }
    // After the last turn countdownExpired has cleared active, so this call shows nothing.
    announce();
}

void VictoryCountdown::announce() const {
    if (!active) return;
    char text[96];
    if (isRealTime())
        std::snprintf(text, sizeof text, "Time until %s wins: %i", ObjectiveTeamName(team), int(displayedCountdown(counter)));
    else
        std::snprintf(text, sizeof text, "%s will win in %i turns", ObjectiveTeamName(team), int(counter));
    ShowMessage(text, 0, 0, 0, 1);
}

void SumEnemyObjectiveCounters() {
    const ObjectiveCounters& c = gObjectives;
    // Collected in a fresh local copy and stored as a whole at the end, so nothing of the previous
    // sums remains.
    EnemySums e;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        const uint8_t kind = TeamKindOf(team);
        if (kind == kTeamNone) continue;
        // Counted before the next test, so eliminated teams and the local team are present too,
        // while the sums below cover just the enemies still playing. With the local team, one
        // computer team and one eliminated team, presentTeams is 3 and the sums come from one
        // team.
        ++e.presentTeams;
        if (kind == kTeamEliminated || team == gLocalTeam) continue;
        e.objective1Alive += c.objective1Alive[team];
        e.objective2Alive += c.objective2Alive[team];
        e.objective4Alive += c.objective4Alive[team];
        e.objective8Remaining += c.objective8Remaining[team];
        e.miningStations += c.miningStations[team];
        e.unitCount += c.unitCount[team];
        e.armedMobileUnits += c.armedMobileUnits[team];
        // One team must have both; a producer of one enemy and a station of another do not add up.
        if (c.producers[team] > 0 && c.miningStations[team] > 0) ++e.teamsWithProducerAndMine;
    }
    gObjectives.enemySums = e;
}

bool IsTeamEliminated(int team) {
    const uint8_t kind = TeamKindOf(team);
    // The last condition also protects the census array from a team number beyond its end.
    if (kind == kTeamNone || kind == kTeamEliminated || team >= kCensusTeamCount) return true;
    int32_t counted = 0;
    for (int type = 0; type < kCensusTypeCount; ++type) {
        const uint32_t flags = gUnitTypes[type].flags;
        if ((flags & kSelectable) && !(flags & kGroundCover)) counted += censusCount(team, type);
    }
    // Defensive blocks and castings do not keep a team in the game, so they are taken out again.
    counted -= censusCount(team, kDefensiveBlock) + censusCount(team, kCasting);
    if (counted <= 0) return true;
    int32_t hideable = 0;
    for (int32_t type : kHideableTypes) hideable += censusCount(team, type);
    // A team with at least one unit that cannot hide is still in play, and the walk over the unit
    // list is spared. With 5 units counted and 3 of them hideable, the answer is false at once.
    if (hideable < counted) return false;
    int32_t hidden = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit && unit->team == team && ((unit->status & kStatusStealthy) || IsUnitSubmerged(unit))) ++hidden;
    }
    // From here on the team has nothing but hideable units, and it counts as eliminated when all
    // of them are hidden. With 3 such units and 2 hidden, the visible one keeps it in the game.
    return hidden >= hideable;
}

void EliminateDefeatedTeams() {
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        const uint8_t kind = TeamKindOf(team);
        // Local human teams are passed over; their defeat is found through the outcome, and in hot
        // seat play CheckHotSeatGameOver eliminates them.
        if (kind != kTeamComputer && kind != kTeamRemoteHuman) continue;
        bool defeated = false;
        switch (gVictoryType) {
        case kVictoryMiningStations: defeated = gObjectives.miningStations[team] == 0; break;
        case kVictoryEnemyUnits: defeated = IsTeamEliminated(team); break;
        case kVictoryCustom: defeated = customDefeat(team); break;
        default: break;
        }
        if (defeated) eliminate(team);
    }
}

int32_t EvaluateVictoryType(int32_t) {
    const int local = gLocalTeam;
    switch (gVictoryType) {
    case kVictoryMiningStations:
        // The defeat is tested first, so if both sides have lost their last station the local team
        // loses.
        if (gObjectives.miningStations[local] == 0)
            decide(kOutcomeLost);
        else if (gObjectives.enemySums.miningStations == 0)
            decide(kOutcomeWon);
        break;
    case kVictoryEnemyUnits: {
        if (IsTeamEliminated(local)) {
            decide(kOutcomeLost);
            break;
        }
        // Empty and already eliminated slots count as gone in IsTeamEliminated, so the loop needs
        // no test of the team kind.
        bool allGone = true;
        for (int team = 0; team < kPlayerTeamCount && allGone; ++team)
            if (team != local && !IsTeamEliminated(team)) allGone = false;
        if (allGone) decide(kOutcomeWon);
        break;
    }
    case kVictoryFlags:
        evaluateFlags();
        break;
    case kVictoryAnimals:
        if (gObjectives.animalsAlive == 0) decide(kOutcomeWon);
        break;
    case kVictoryCustom:
        evaluateCustom();
        break;
    default:
        break;
    }
    // The result is read from gOutcome because the branches above return nothing: they set it
    // through decide or, for flags, AwardVictory. Teams are eliminated below just when the game
    // goes on.
    if (gOutcome == kOutcomeWon || gOutcome == kOutcomeLost) return gOutcome;
    EliminateDefeatedTeams();
    return kOutcomeInPlay;
}

int32_t EvaluateOutcome(int32_t turn) {
    if (isCampaign()) return EvaluateCampaignMission(turn);
    const int m = gMissionNumber;
    const bool scenario = isScenario();
    // These missions are evaluated on each call, even if no event was recorded since the last one.
    const bool everyTime = scenario && (m == 5 || (m >= 11 && m <= 14));
    if (!gObjectivesChanged && !everyTime) return gOutcome;
    // Cleared before the evaluation and not after it, so a change marked while the rules run is
    // still seen by the next call.
    gObjectivesChanged = 0;
    // Must precede the rules below, which compare the local team with these sums.
    SumEnemyObjectiveCounters();
    if (scenario) {
        if (m == 3 || m == 5 || (m >= 8 && m <= 10) || (m >= 12 && m <= 23)) return EvaluateScenarioMission(turn);
        if (m == 11) {
            // Mission 11 can be decided by its own rule or by the victory type; the second is
            // tried when the first leaves the game in play.
            const int32_t result = EvaluateScenarioMission(turn);
            if (result != kOutcomeInPlay) return result;
        }
    }
    return EvaluateVictoryType(turn);
}

// The enemy totals and both masks depend on which team is local, so they must be rebuilt whenever
// gLocalTeam changes. They come from the per-team totals of the start pass, which do not depend on
// it.
void RecomputeObjectiveMasks() {
    if (gVictoryType != kVictoryCustom) return;
    ObjectiveCounters& c = gObjectives;
    c.enemyObjective1Total = c.enemyObjective2Total = c.enemyObjective4Total = c.enemyObjective8Total = 0;
    for (int team = 0; team < kTeamSlotCount; ++team) {
        if (team == gLocalTeam) continue;
        c.enemyObjective1Total += c.objective1Total[team];
        c.enemyObjective2Total += c.objective2Total[team];
        c.enemyObjective4Total += c.objective4Total[team];
        c.enemyObjective8Total += c.objective8Total[team];
    }
    c.winMask = (c.enemyObjective1Total ? kMissionFlag1 : 0) | (c.enemyObjective4Total ? kMissionFlag4 : 0) |
                (c.enemyObjective8Total ? kMissionFlag8 : 0);
    c.loseMask = c.objective1Total[gLocalTeam] ? kMissionFlag1 : 0;
}

bool CheckHotSeatGameOver() {
    const uint8_t local = gLocalTeam;
    int left = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (TeamKindOf(team) != kTeamLocalHuman) continue;
        // Each human team is judged as if it were the local one, since the evaluation reads
        // gLocalTeam throughout. The real value is put back after the loop.
        gLocalTeam = uint8_t(team);
        RecomputeObjectiveMasks();
        gOutcome = kOutcomeInPlay;
        // Without this mark the second team would get the stored outcome back unevaluated, because
        // the first evaluation has cleared it. The outcome is reset above for a similar reason:
        // one team's result must not carry over to the next.
        gObjectivesChanged = 1;
        const int32_t result = EvaluateOutcome(gTurnNumber);
        if (result == kOutcomeLost)
            eliminate(team);
        else
            ++left;
    }
    gLocalTeam = local;
    // With two or more human teams left the play goes on, whatever the single results were. One
    // team left means a win, none a loss.
    if (left >= 2) {
        gOutcome = kOutcomeInPlay;
        return false;
    }
    gOutcome = left == 0 ? kOutcomeLost : kOutcomeWon;
    ShowGameOver(gOutcome);
    gGameState = kGameStateLeaving;
    return true;
}

bool CheckGameOver(int32_t turn, int firstTurn, int demo) {
    // The demo limit comes before all other tests and ends the game without an outcome or a
    // game-over display.
    if (demo && turn - firstTurn >= kDemoTurns) {
        gGameState = kGameStateLeaving;
        return true;
    }
    if (gHotSeatPlayers) return CheckHotSeatGameOver();
    // Stamps an outcome found by this evaluation, even where the rule itself stored zero. An
    // outcome set before the call keeps its own tick, so the immediate end of an expired countdown
    // is preserved.
    if (gOutcome == kOutcomeInPlay && EvaluateOutcome(turn) != kOutcomeInPlay) gOutcomeTick = GetTicks();
    if (gOutcome != kOutcomeWon && gOutcome != kOutcomeLost && gOutcome != kOutcomeDrawn) return false;
    // In real time the decided game runs on a moment, so that the end is seen; an immediate
    // end (tick 0) does not wait.
    if (isRealTime() && gOutcomeTick != 0 && GetTicks() - gOutcomeTick <= kGameOverDelayMs) return false;
    ShowGameOver(gOutcome);
    gGameState = kGameStateLeaving;
    return true;
}

void TickVictoryCountdown() { gVictoryCountdown.tick(); }
