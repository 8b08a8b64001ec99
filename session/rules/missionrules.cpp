// The campaign and scenario mission rules: the unit rules of the start pass and the events,
// the event rules that keep the mission lists and campaign values, the outcome of each rule
// family, and the list queries that the rules and the status report read.
#include "session/rules/missionrules.h"

#include "core/settings.h"
#include "core/ticks.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitvalues.h"
#include "world/unitlists.h"
#include "world/unittype.h"

// Decides whether a campaign or scenario mission is won, lost or still in play, by the rule row
// that gMissionNumber selects. The unit rules and unit events fill the four mission lists and the
// counters in gObjectives; the evaluators read them and set gOutcome through decide.
// ResetCampaignObjectives has to run before the campaign's units are passed through the start
// rule, because it empties the lists and sets the area that listed units copy. The campaign
// evaluator works only after a marked change or for rules that ask for every call, whereas the
// scenario evaluator works on each call.
int16_t gMissionNumber = 0;

namespace {

// First and last of an inclusive range of unit types that AllListUnitsSpotted treats apart when
// the local team is the alien one.
constexpr int32_t kFirstMine = 29;
constexpr int32_t kLastMine = 30;
constexpr int32_t kAntiAirTurret = 23;
/** The buildings the local team must own when mission 12's time is up. */
constexpr int32_t kRequiredBuildings[] = {0, 2, 3, 15, 16, 28};
/** Remaining buildings: Depot, Hangar, Dock, the plants and the Research Center, the Power
 *  Station, the Mining Station and the alien buildings. */
constexpr int32_t kRemainingBuildingTypes[] = {kDepot, kHangar, kDock, kShipyard, kLightUnitsPlant, kHeavyUnitsPlant, kAirUnitsPlant, kResearchCenter, kGoldMiningStation, kMiningStation, kMaterialHarvester, kLightBreeder, kHeavyBreeder,
                                               kAirBreeder, kSeaBreeder, kGoldHarvester, kHive, kNest, kSeaPen, kResearchStations};
constexpr int32_t kProductionTypes[] = {kShipyard, kLightUnitsPlant, kHeavyUnitsPlant, kAirUnitsPlant, kMiningStation, kMaterialHarvester, kLightBreeder, kHeavyBreeder, kAirBreeder, kSeaBreeder};
constexpr int32_t kAirProductionTypes[] = {kHangar, kAirUnitsPlant, kAirBreeder, kNest};
constexpr int32_t kSpawnTypes[] = {kSpawn, kPsiSpawn, kIncubator};
constexpr int32_t kAboardTypes[] = {kLightningCannon, kStasisProjector, kZuverodAssaultGun};
constexpr int kPercent = 100;

// Result of the latest CountRemainingBuildings call, per team slot. RemainingBuildings reads it
// without recounting, so it is only as fresh as that call.
int32_t gRemainingBuildings[kTeamSlotCount] = {};

bool validTeam(int team) { return team >= 0 && team < kTeamSlotCount; }
bool isMobile(const UNITINFO* u) { return (u->flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit)) != 0; }
bool isExcluded(const UNITINFO* u) { return (u->flags & (kGroundCover | kMissileUnit | kTreeCover)) != 0; }
// Null counts as dead. The list queries need this test because a listed unit may already have 0
// hits.
bool alive(const UNITINFO* u) { return u && u->hits != 0; }
bool isLocal(const UNITINFO* u) { return u->team == gLocalTeam; }
// Returns a reference so that the rules can count up, count down and assign in place.
int32_t& value(CampaignValue v) { return gObjectives.campaignValues[v]; }
int32_t census(int team, int32_t type) { return CensusCount(team, type); }
template <size_t N> int32_t censusSum(int team, const int32_t (&list)[N]) {
    int32_t sum = 0;
    for (int32_t t : list) sum += census(team, t);
    return sum;
}
bool takesPart(int team) { return TeamTakesPart(team); }
// The turn passed in counts from 0 and the rules' limits from 1: a limit of 20 is reached when the
// turn passed in is 19.
int32_t gameTurn(int32_t turn) { return turn + 1; }

// Does not look at an earlier decision: a later call replaces both the outcome and its tick.
void decide(int32_t outcome) {
    gOutcome = outcome;
    gOutcomeTick = GetTicks();
}

/** Calls the visitor with every unit of the list. */
template <typename Visit> void eachUnit(const SmartList& list, Visit visit) {
    for (ListNode* node = list.head(); node; node = node->nextNode())
        if (auto* unit = node->item.as<UNITINFO>()) visit(unit);
}

// Only the head is looked at, so the order in which units were listed decides which one the rules
// treat as the key unit.
UNITINFO* firstUnit(const SmartList& list) {
    return list.head() ? list.head()->item.as<UNITINFO>() : nullptr;
}

SmartList& listOf(MissionList which) {
    switch (which) {
    case MissionList::kSpot: return gMissionSpotList;
    case MissionList::kDisable: return gMissionDisableList;
    case MissionList::kCapture: return gMissionCaptureList;
    default: return gMissionDestinationList;
    }
}

/** Puts the unit on a list, with the mission's area when asked. */
void listUnit(UNITINFO* unit, MissionList which, bool withArea) {
    // The area is copied into the unit, so a later change of missionDestRect does not reach units
    // already listed. Without withArea the unit keeps the rectangle it had.
    if (withArea) {
        const UnitRect& r = gObjectives.missionDestRect;
        unit->destRect_ulx = r.left;
        unit->destRect_uly = r.top;
        unit->destRect_lrx = r.right;
        unit->destRect_lry = r.bottom;
    }
    listOf(which).append(unit);
}

UnitRect destinationOf(const UNITINFO* u) { return UnitRect{u->destRect_ulx, u->destRect_uly, u->destRect_lrx, u->destRect_lry}; }
// The destination goes to a screen rectangle test here, while insideSquares compares the same four
// fields with grid squares. The query has to suit the units in which the area was given.
bool insideRect(const UNITINFO* u) { return u->intersectsScreenRect(destinationOf(u)); }
// Both edges belong to the area: 10 to 12 takes the three columns 10, 11 and 12. Only the unit's
// own grid position is tested, not its size.
bool insideSquares(const UNITINFO* u) {
    return u->grid_x >= u->destRect_ulx && u->grid_x <= u->destRect_lrx && u->grid_y >= u->destRect_uly &&
           u->grid_y <= u->destRect_lry;
}

/** Whether the unit is aboard a carrier of the type, directly or inside a unit aboard one. */
bool aboard(const UNITINFO* unit, int32_t carrierType, bool nested) {
    // The carrier link is read only for a unit that is off the map, so one standing on the map is
    // refused whatever its link holds.
    if (!(unit->status & kStatusOffMap)) return false;
    const auto* carrier = unit->parent_unit.as<UNITINFO>();
    if (!carrier) return false;
    if (carrier->unit_type == carrierType) return true;
    if (!nested) return false;
    // Looks exactly one level further out, as for a unit inside a vehicle that is itself inside
    // the carrier.
    const auto* outer = carrier->parent_unit.as<UNITINFO>();
    return outer && outer->unit_type == carrierType;
}

// Campaign ------------------------------------------------------------------------------

const CampaignMissionRule* campaignRule() { return FindCampaignRule(gMissionNumber); }

/** The rule's feeds that run now: the unit rule's (start or every call), or the event rule's
 *  for a created unit. */
void runFeeds(const CampaignMissionRule& rule, UNITINFO* unit, bool atStart, bool created) {
    for (const ListFeed& f : rule.feeds) {
        // No pick and a negative first type mark an unused feed row.
        if (f.units.pick == UnitPick::kNone && f.units.types[0] < 0) continue;
        // The two passes do not overlap: a created pass takes only kCreated feeds, any other pass
        // takes kEveryCall feeds and, at the start, kStart feeds too.
        const bool now = created ? f.time == FeedTime::kCreated
                                 : (f.time == FeedTime::kStart && atStart) || f.time == FeedTime::kEveryCall;
        // A feed serves one side only: its local flag must match whether the unit belongs to the
        // local team.
        if (now && f.local == isLocal(unit) && ChoiceTakes(f.units, unit)) listUnit(unit, f.list, f.withArea);
    }
}

// Raises a running tally and the start tally together. Events later lower only the running one, so
// the evaluator can compare what is left with what there was at the start. Both kinds can share
// the one start tally because a rule has a single tally kind.
void startTally(const CampaignMissionRule& rule, const UNITINFO* unit) {
    switch (rule.tally) {
    case CampaignTally::kLocalBuildings:
        if (isLocal(unit) && (unit->flags & kBuilding)) {
            ++value(kCampaignTally);
            ++value(kCampaignStartTally);
        }
        break;
    case CampaignTally::kEnemySeaUnits:
        if (!isLocal(unit) && (unit->flags & kMobileSeaUnit)) {
            ++value(kCampaignSeaTally);
            ++value(kCampaignStartTally);
        }
        break;
    default:
        break;
    }
}

/** Whether the unit is aboard a Sea Transport, or an APC aboard one that carries an
 *  Infiltrator. */
bool infiltratorAtSea(const UNITINFO* unit) {
    const auto* carrier = unit->parent_unit.as<UNITINFO>();
    if (!carrier || carrier->unit_type != kSeaTransport) return false;
    if (unit->unit_type == kInfiltrator) return true;
    if (unit->unit_type != kApc) return false;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const auto* u = node->item.as<UNITINFO>();
        if (u && u->unit_type == kInfiltrator && u->parent_unit.get() == carrier) return true;
    }
    return false;
}

void missionEvent(const CampaignMissionRule& rule, int team, UNITINFO* unit, int kind) {
    const bool local = isLocal(unit);
    switch (rule.event) {
    case CampaignEvent::kBoarded:
        // Boarding changes no unit count, so the change has to be marked here or the evaluator
        // would return the old outcome.
        if (kind == kUnitEventBoarded && local && infiltratorAtSea(unit)) MarkObjectivesChanged();
        break;
    case CampaignEvent::kBuildingsLost:
        // The start tally stays as it is; it is the base from which the share is worked out.
        if (kind == kUnitEventDestroyed && local && (unit->flags & kBuilding)) --value(kCampaignTally);
        break;
    case CampaignEvent::kBuiltLandAndAir:
        if (kind == kUnitEventCreated && local) {
            // Two separate tests, because each flag feeds its own counter and the rule asks for a
            // minimum of both.
            if (unit->flags & kMobileLandUnit) ++value(kCampaignCount1);
            if (unit->flags & kMobileAirUnit) ++value(kCampaignCount2);
        }
        break;
    case CampaignEvent::kStampResearch:
        // Each further Research Center overwrites the stamp, so the wait starts again from the
        // newest one.
        if (kind == kUnitEventCreated && local && unit->unit_type == kResearchCenter) value(kCampaignTurnStamp) = gTurnNumber;
        break;
    case CampaignEvent::kSeaUnitsLost:
        if (kind == kUnitEventDestroyed && (unit->flags & kMobileSeaUnit)) --value(kCampaignSeaTally);
        break;
    case CampaignEvent::kCapture:
        // Captures are reported after the team change: the event's team is the former owner.
        if (kind == kUnitEventCaptured && team != gLocalTeam) {
            // The former owner's loss is booked here because the switch in CampaignUnitEvent has
            // no case for a capture.
            gMissionCaptureList.append(unit);
            --gObjectives.unitCount[team];
            MarkObjectivesChanged();
        }
        break;
    case CampaignEvent::kSpawnCount:
        // Goes up and down with the spawns, so the counter holds those still living rather than
        // all that were made.
        if (local && (unit->unit_type == kPsiSpawn || unit->unit_type == kSpawn)) {
            if (kind == kUnitEventCreated) ++value(kCampaignCount1);
            if (kind == kUnitEventDestroyed) --value(kCampaignCount1);
        }
        break;
    default:
        break;
    }
    // Feeds for new units run after the event rule; the every-call feeds follow when
    // CampaignUnitEvent asks CampaignUnitRule about the same unit.
    if (kind == kUnitEventCreated && local) runFeeds(rule, unit, false, true);
}

/** Whether no other team than the local one still had units. */
bool othersGone() {
    // A slot that had no units at the start does not stand in the way. The evaluator clears the
    // flag of each beaten team it handles, which is how the others come to be gone.
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (team != gLocalTeam && gObjectives.teamHadUnits[team]) return false;
    return true;
}

int32_t aliveLocalOfType(const SmartList& list, int32_t type) {
    int32_t n = 0;
    eachUnit(list, [&](const UNITINFO* u) {
        if (alive(u) && isLocal(u) && u->unit_type == type) ++n;
    });
    return n;
}

bool ownsBuilding(int32_t type) {
    bool found = false;
    eachUnit(gBuildingUnits, [&](const UNITINFO* u) {
        if (alive(u) && isLocal(u) && u->unit_type == type) found = true;
    });
    return found;
}

// A beaten local team loses under any family, before the mission's own rule is looked at. After
// that the meaning of a, b and c depends on the family: a turn, a team, a unit count, a value, a
// percentage or a unit type. A branch that calls no decide leaves the mission in play.
void evaluateCampaign(const CampaignMissionRule& rule, int32_t turn) {
    const int32_t t = gameTurn(turn);
    const int beaten = CampaignBeatenTeam();
    if (beaten >= 0 && beaten == gLocalTeam) {
        decide(kOutcomeLost);
        return;
    }
    const bool wonByBeaten = beaten >= 0;
    const int local = gLocalTeam;
    switch (rule.family) {
    case CampaignFamily::kNoRule:
        break;
    case CampaignFamily::kBeaten:
        if (wonByBeaten) decide(kOutcomeWon);
        break;
    case CampaignFamily::kOwnsBuildingsBy:
        // Nothing is decided before the turn in a. From then on one missing building type is
        // enough to lose.
        if (t >= rule.a) {
            bool all = true;
            for (int32_t type : kRequiredBuildings) all = all && ownsBuilding(type);
            decide(all ? kOutcomeWon : kOutcomeLost);
        }
        break;
    case CampaignFamily::kBeatenTeam:
        if (beaten == rule.a) decide(kOutcomeWon);
        break;
    case CampaignFamily::kSpotAndReach:
        // The goal is tested before the time limit, so reaching it on the last turn still wins.
        if (AllListUnitsSpotted(gMissionSpotList) && CountListUnitsInDestRect(gMissionDestinationList, local) >= 1)
            decide(kOutcomeWon);
        else if (t >= rule.a)
            decide(kOutcomeLost);
        break;
    case CampaignFamily::kSpotAndDisable: {
        // The first listed unit must survive: once its hits are 0 the mission is lost, even if the
        // other conditions hold.
        const UNITINFO* first = firstUnit(gMissionSpotList);
        if (first && first->hits == 0)
            decide(kOutcomeLost);
        else if (AllListUnitsSpotted(gMissionSpotList) && ListDisabledState(gMissionDisableList, false))
            decide(kOutcomeWon);
        break;
    }
    case CampaignFamily::kDisableAndBeat: {
        const UNITINFO* first = firstUnit(gMissionDisableList);
        if (first && first->hits == 0)
            decide(kOutcomeLost);
        else if (ListDisabledState(gMissionDisableList, false) && wonByBeaten)
            decide(kOutcomeWon);
        break;
    }
    case CampaignFamily::kValueAtDestination:
        // Here a is the unit value that must arrive and b the turn limit, where 0 means none. A c
        // other than 0 also asks that all other teams be beaten.
        if (ListUnitsAtDestination(gMissionDestinationList, local, false, rule.a) != 0) {
            if (rule.c == 0) {
                decide(kOutcomeWon);
                break;
            }
            // Retires the beaten team; otherwise CampaignBeatenTeam would keep returning the same
            // slot and hide a team beaten in a later one.
            if (wonByBeaten) gObjectives.teamHadUnits[beaten] = 0;
            if (othersGone()) decide(kOutcomeWon);
        } else if (rule.b != 0 && t >= rule.b) {
            decide(kOutcomeLost);
        }
        break;
    case CampaignFamily::kAboardTransport: {
        // Without an Infiltrator or without a Sea Transport the goal is out of reach, so losing
        // either kind ends the mission.
        if (census(local, kInfiltrator) == 0 || census(local, kSeaTransport) == 0) {
            decide(kOutcomeLost);
            break;
        }
        const UNITINFO* first = firstUnit(gMissionDestinationList);
        // Nested carriers count: an Infiltrator inside a vehicle that is aboard the transport wins
        // too.
        if (first && aboard(first, kSeaTransport, true)) decide(kOutcomeWon);
        break;
    }
    case CampaignFamily::kTurretsInPlace:
        // Needs at least a living turrets of each of the two types, and every living local unit on
        // the list must stand in its area. One listed turret left outside holds the win back.
        if (CountListUnitsOfType(gMissionDestinationList, local, kAntiAirTurret) >= rule.a &&
            CountListUnitsOfType(gMissionDestinationList, local, kMissileTurret) >= rule.a &&
            ListUnitsAtDestination(gMissionDestinationList, local, true, 0) != 0)
            decide(kOutcomeWon);
        else if (t >= rule.b)
            decide(kOutcomeLost);
        break;
    case CampaignFamily::kBeatenBefore:
        // The limit comes first here, unlike in kSpotAndReach: with a at 30 the enemy must be
        // beaten by game turn 29, and beating him on turn 30 is a loss.
        if (t >= rule.a)
            decide(kOutcomeLost);
        else if (wonByBeaten)
            decide(kOutcomeWon);
        break;
    case CampaignFamily::kArrivals:
        // Fewer counted units than must arrive means the goal can no longer be met, so the loss
        // does not wait for the rest.
        if (gObjectives.unitCount[local] < rule.a)
            decide(kOutcomeLost);
        else if (CountListUnitsInDestRect(gMissionDestinationList, local) >= rule.a)
            decide(kOutcomeWon);
        break;
    case CampaignFamily::kEscort:
        // Air Transports count in the air and on the ground: a landed one is still there.
        if (aliveLocalOfType(gMobileUnits, kInfantry) < rule.a ||
            aliveLocalOfType(gAirEffectUnits, kAirTransport) + aliveLocalOfType(gMobileUnits, kAirTransport) < rule.b)
            decide(kOutcomeLost);
        else if (wonByBeaten && (rule.c == 0 || ListUnitsAtDestination(gMissionDestinationList, local, true, 0) != 0))
            decide(kOutcomeWon);
        break;
    case CampaignFamily::kTallyShare:
        // Integer division rounds the threshold down: 10 buildings at the start and 75 percent
        // give 7, so 7 left still holds and 6 loses.
        if (value(kCampaignTally) < value(kCampaignStartTally) * rule.a / kPercent)
            decide(kOutcomeLost);
        else if (wonByBeaten)
            decide(kOutcomeWon);
        break;
    case CampaignFamily::kCounts:
        if (value(kCampaignCount1) >= rule.a && value(kCampaignCount2) >= rule.b) decide(kOutcomeWon);
        break;
    case CampaignFamily::kTurnsAfterStamp:
        // With a stamp of 10 and a wait of 5 the win comes at game turn 15, when the turn passed
        // in is 14.
        if (t >= value(kCampaignTurnStamp) + rule.a) decide(kOutcomeWon);
        break;
    case CampaignFamily::kSeaShare:
        // The tally must fall below the share, not just reach it: 10 ships and 50 percent need 4
        // or fewer left, along with a beaten team. The loss comes when every living listed unit of
        // the last enemy team has arrived; if none is alive the query gives 0 and nothing is lost.
        if (value(kCampaignSeaTally) < value(kCampaignStartTally) * rule.a / kPercent && wonByBeaten)
            decide(kOutcomeWon);
        else if (ListUnitsAtDestination(gMissionDestinationList, gObjectives.lastEnemyTeam, true, 0) != 0)
            decide(kOutcomeLost);
        break;
    case CampaignFamily::kCaptured:
        // A negative a accepts any captured unit; otherwise a living unit of type a must be on the
        // capture list.
        if (wonByBeaten && (rule.a < 0 ? gMissionCaptureList.count() > 0 : ListHasUnitOfType(gMissionCaptureList, rule.a)))
            decide(kOutcomeWon);
        break;
    case CampaignFamily::kBeatAll:
        if (wonByBeaten) {
            // Clearing the flag lets later evaluations find the next beaten team; the win comes
            // when no other team is left with the flag set.
            gObjectives.teamHadUnits[beaten] = 0;
            if (othersGone()) decide(kOutcomeWon);
        }
        break;
    }
}

// Scenario ------------------------------------------------------------------------------

const ScenarioMissionRule* scenarioRule() { return FindScenarioRule(gMissionNumber); }

// One test for both the start pass and the events, so a unit is taken off the list by the same
// rule that put it on. For kReachOrDisarm, a is the id of one particular unit, not a count.
bool scenarioFeedTakes(const ScenarioMissionRule& rule, const UNITINFO* unit) {
    const ListFeed& f = rule.feed;
    if (f.units.types[0] < 0 && f.units.pick == UnitPick::kNone) return false;
    if (!rule.anyTeam && !isLocal(unit)) return false;
    if (!ChoiceTakes(f.units, unit)) return false;
    if (rule.family == ScenarioFamily::kReachOrDisarm && unit->unit_id != rule.a) return false;
    return true;
}

/** Whether any player slot other than the local one (all: any slot) holds a unit of the types. */
template <size_t N> bool anySlotHolds(const int32_t (&list)[N], bool othersOnly) {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if ((!othersOnly || team != gLocalTeam) && censusSum(team, list) > 0) return true;
    return false;
}

// The others are tested first, so the local team wins when neither side has a building left. The
// outcome is written only when the result is true.
bool remainingDecides(int32_t* outcome) {
    int32_t local = 0, others = 0;
    CountRemainingBuildings(&local, &others);
    if (others == 0) {
        *outcome = kOutcomeWon;
        return true;
    }
    if (local == 0) {
        *outcome = kOutcomeLost;
        return true;
    }
    return false;
}

int32_t evaluateScenario(const ScenarioMissionRule& rule) {
    const int local = gLocalTeam;
    int32_t localR = 0, othersR = 0;
    switch (rule.family) {
    case ScenarioFamily::kVictoryType:
        // This family has no goal of its own here, so the evaluator leaves gOutcome alone.
        return kOutcomeInPlay;
    case ScenarioFamily::kRemaining: {
        int32_t outcome = kOutcomeInPlay;
        remainingDecides(&outcome);
        return outcome;
    }
    case ScenarioFamily::kArrivalsOfTypes: {
        // Loses as soon as one type has fewer units in play than must arrive, even if the other
        // types have already arrived in full.
        for (int32_t type : kArrivalTypes)
            if (census(local, type) < rule.a) return kOutcomeLost;
        const DestinationArrivals arrivals = TallyDestinationArrivals();
        for (int32_t n : arrivals.inside)
            if (n < rule.a) return kOutcomeInPlay;
        return kOutcomeWon;
    }
    case ScenarioFamily::kAboardOfTypes: {
        bool all = true;
        for (int32_t type : kAboardTypes) {
            int32_t n = 0;  // the whole list, whatever the team or hits
            eachUnit(gMissionDestinationList, [&](const UNITINFO* u) { n += u->unit_type == type; });
            all = all && n > 0;
        }
        // The win is tested before the losses: once every type is on the list, a census of 0 for
        // one of them no longer matters.
        if (all) return kOutcomeWon;
        for (int32_t type : kAboardTypes)
            if (census(local, type) == 0) return kOutcomeLost;
        // Here a is the carrier type, the same one ScenarioUnitRule checks, so losing the last
        // carrier ends the mission.
        return census(local, rule.a) == 0 ? kOutcomeLost : kOutcomeInPlay;
    }
    case ScenarioFamily::kProduction:
        CountProductionBuildings(&localR, &othersR);
        if (othersR == 0) return kOutcomeWon;
        return localR == 0 ? kOutcomeLost : kOutcomeInPlay;
    case ScenarioFamily::kAirProduction:
        if (!anySlotHolds(kAirProductionTypes, true)) return kOutcomeWon;
        return censusSum(local, kAirProductionTypes) == 0 ? kOutcomeLost : kOutcomeInPlay;
    case ScenarioFamily::kReachOrDisarm:
        // Either goal is enough: the chosen unit on its squares, or an enemy without armed mobile
        // units.
        if (CountListUnitsInDestSquares(gMissionDestinationList, local) >= 1 || gObjectives.enemySums.armedMobileUnits == 0)
            return kOutcomeWon;
        // The list holds only the unit with the chosen id and a destroyed one is taken off, so an
        // empty list means that it is gone.
        if (census(local, kDepot) == 0 || gMissionDestinationList.count() == 0) return kOutcomeLost;
        return kOutcomeInPlay;
    case ScenarioFamily::kNoSpawn:
        if (!anySlotHolds(kSpawnTypes, true)) return kOutcomeWon;
        // Lost only when both building types are gone; one Mining Station or one Light Units Plant
        // keeps the mission going.
        return census(local, kMiningStation) == 0 && census(local, kLightUnitsPlant) == 0 ? kOutcomeLost
                                                                                         : kOutcomeInPlay;
    case ScenarioFamily::kRemainingAndReach: {
        CountRemainingBuildings(&localR, &othersR);
        if (othersR == 0 && CountListUnitsInDestSquares(gMissionDestinationList, local) >= rule.a) return kOutcomeWon;
        // Projectors are summed over all player slots, so one in another team's hands still keeps
        // the mission open, although only local ones count as arrived.
        int32_t projectors = 0;
        for (int team = 0; team < kPlayerTeamCount; ++team) projectors += census(team, kStasisProjector);
        return localR == 0 || projectors < rule.a ? kOutcomeLost : kOutcomeInPlay;
    }
    case ScenarioFamily::kRemainingAndHatch: {
        CountRemainingBuildings(&localR, &othersR);
        if (othersR == 0 && CountListUnitsInDestSquares(gMissionDestinationList, local) >= 1 &&
            census(local, kSpawn) >= rule.a)
            return kOutcomeWon;
        const int32_t incubators[] = {kIncubator};
        const int32_t breeders[] = {kLightBreeder};
        // As long as any player slot, the enemy's included, has an incubator or a Light Breeder,
        // the lack of a spawn is not yet a loss.
        return localR == 0 || (!anySlotHolds(incubators, false) && !anySlotHolds(breeders, false)) ? kOutcomeLost
                                                                                                  : kOutcomeInPlay;
    }
    case ScenarioFamily::kRemainingAndSpawn:
        CountRemainingBuildings(&localR, &othersR);
        if (othersR == 0 && census(local, kSpawn) + census(local, kPsiSpawn) >= rule.a) return kOutcomeWon;
        return localR == 0 ? kOutcomeLost : kOutcomeInPlay;
    case ScenarioFamily::kMiningStations:
        CountRemainingBuildings(&localR, &othersR);
        // The win looks only at the enemy's mining stations; the building count serves for the
        // local team's loss.
        if (gObjectives.enemySums.miningStations == 0) return kOutcomeWon;
        return localR == 0 ? kOutcomeLost : kOutcomeInPlay;
    }
    return kOutcomeInPlay;
}

}  // namespace

// Gives 0 for a team or type outside the census table, so callers can pass rule values without
// checking them.
int32_t CensusCount(int team, int32_t type) {
    return team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount ? gUnitCensus[team].count[type] : 0;
}

bool TeamTakesPart(int team) {
    const uint8_t kind = TeamKindOf(team);
    return kind != kTeamNone && kind != kTeamEliminated;
}

// Exceptions come first, then the listed types, then the broad pick, so an excepted type is
// refused even by kAll. Negative entries are empty places in the two type lists.
bool ChoiceTakes(const UnitChoice& choice, const UNITINFO* unit) {
    const uint32_t f = unit->flags;
    for (int16_t t : choice.except)
        if (t >= 0 && t == unit->unit_type) return false;
    for (int16_t t : choice.types)
        if (t >= 0 && t == unit->unit_type) return true;
    switch (choice.pick) {
    case UnitPick::kNone: return false;
    case UnitPick::kAll: return true;
    case UnitPick::kMobile: return isMobile(unit);
    // Wider than kBuildingFlag below, since stationary units pass as well.
    case UnitPick::kBuildings: return (f & (kBuilding | kStationary)) != 0;
    case UnitPick::kFiringSprite: return (f & kHasFiringSprite) != 0;
    case UnitPick::kWalking: return (f & kWalkingUnit) != 0;
    case UnitPick::kNotSea: return (f & kMobileSeaUnit) == 0;
    case UnitPick::kStandaloneOrBuilding: return (f & (kStandalone | kBuilding)) != 0;
    case UnitPick::kBuildingFlag: return (f & kBuilding) != 0;
    case UnitPick::kSea: return (f & kMobileSeaUnit) != 0;
    }
    return false;
}

void ResetCampaignObjectives() {
    gMissionSpotList.clear();
    gMissionDestinationList.clear();
    gMissionDisableList.clear();
    gMissionCaptureList.clear();
    for (int32_t& v : gObjectives.campaignValues) v = 0;
    UnitRect& r = gObjectives.missionDestRect;
    // The area is looked up by gMissionNumber, so the number must be set before the reset. Unit
    // counts and the had-units flags are not touched here.
    CampaignMissionArea(gMissionNumber, &r.left, &r.top, &r.right, &r.bottom);
}

// True means that the unit is left out of the team's unit count. The call is not a pure test: it
// also runs the list feeds, and at the start the tallies. Without a rule for the mission every
// unit that is not excluded counts.
bool CampaignUnitRule(UNITINFO* unit, bool atStart) {
    if (!unit || isExcluded(unit) || unit->unit_type == kDefensiveBlock || unit->unit_type == kCasting) return true;
    const CampaignMissionRule* rule = campaignRule();
    if (!rule) return false;
    if (atStart) startTally(*rule, unit);
    runFeeds(*rule, unit, atStart, false);
    return !ChoiceTakes(isLocal(unit) ? rule->local : rule->enemy, unit);
}

// The mission's own event rule runs first, then the general count. The count goes by the team
// passed in, not by the unit's present team.
void CampaignUnitEvent(int team, UNITINFO* unit, UNITINFO*, int kind) {
    if (!unit || !validTeam(team)) return;
    if (const CampaignMissionRule* rule = campaignRule()) missionEvent(*rule, team, unit, kind);
    switch (kind) {
    case kUnitEventDestroyed:
    // Freezing counts as a loss and thawing as a gain, so a frozen unit does not keep its team
    // from being beaten.
    case kUnitEventFrozen:
        MarkObjectivesChanged();
        if (!CampaignUnitRule(unit, false)) --gObjectives.unitCount[team];
        break;
    case kUnitEventCreated:
    case kUnitEventThawed:
        MarkObjectivesChanged();
        if (!CampaignUnitRule(unit, false)) ++gObjectives.unitCount[team];
        break;
    default:
        break;
    }
}

// Returns the lowest beaten slot when there are several, or -1. The had-units flag keeps slots
// that were empty from the start from being reported.
int CampaignBeatenTeam() {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (gObjectives.teamHadUnits[team] && gObjectives.unitCount[team] <= 0) return team;
    return -1;
}

int32_t EvaluateCampaignMission(int32_t turn) {
    const CampaignMissionRule* rule = campaignRule();
    // Turn limits are noticed only when this test lets the call through, so a rule that must act
    // on its exact turn needs everyTime.
    if (!gObjectivesChanged && !(rule && rule->everyTime)) return gOutcome;
    // Cleared before the evaluation, so a change marked while it runs is kept for the next call.
    gObjectivesChanged = 0;
    if (rule) evaluateCampaign(*rule, turn);
    return gOutcome;
}

// Unlike the campaign's rule it does not use the choice to leave units out: a unit the feed
// refuses still returns false and counts.
bool ScenarioUnitRule(UNITINFO* unit, bool) {
    if (!unit || isExcluded(unit) || unit->unit_type == kDefensiveBlock || unit->unit_type == kCasting) return true;
    const ScenarioMissionRule* rule = scenarioRule();
    if (!rule || !scenarioFeedTakes(*rule, unit)) return false;
    // Mission 8 lists its units only when they are already aboard a Sea Transport.
    if (rule->family == ScenarioFamily::kAboardOfTypes && !aboard(unit, rule->a, false)) return false;
    listUnit(unit, rule->feed.list, rule->feed.withArea);
    return false;
}

void ScenarioUnitEvent(int, UNITINFO* unit, UNITINFO*, int kind) {
    const ScenarioMissionRule* rule = scenarioRule();
    if (!unit || !rule || !scenarioFeedTakes(*rule, unit)) return;
    const bool aboardRule = rule->family == ScenarioFamily::kAboardOfTypes;
    switch (kind) {
    case kUnitEventDestroyed:
        if (!aboardRule) gMissionDestinationList.remove(unit);
        break;
    case kUnitEventCreated:
        // Only rules open to any team list units made during play; for the others the list grows
        // from the start pass or from boarding.
        if (rule->anyTeam) listUnit(unit, rule->feed.list, rule->feed.withArea);
        break;
    case kUnitEventBoarded:
        // For this family the list mirrors who is aboard: boarding adds a unit and leaving the
        // carrier removes it.
        if (aboardRule) listUnit(unit, rule->feed.list, rule->feed.withArea);
        break;
    case kUnitEventLeftCarrier:
        if (aboardRule) gMissionDestinationList.remove(unit);
        break;
    default:
        break;
    }
}

int32_t EvaluateScenarioMission(int32_t) {
    const ScenarioMissionRule* rule = scenarioRule();
    const int32_t outcome = rule ? evaluateScenario(*rule) : kOutcomeInPlay;
    // gOutcome is written only for a real decision, so an in-play result does not wipe out an
    // earlier one.
    if (outcome != kOutcomeInPlay) decide(outcome);
    return outcome;
}

// List queries ---------------------------------------------------------------------------

int32_t CountListUnitsOfType(const SmartList& list, int team, int32_t type) {
    int32_t n = 0;
    eachUnit(list, [&](const UNITINFO* u) {
        if (alive(u) && u->team == team && u->unit_type == type) ++n;
    });
    return n;
}

// Dead units are skipped, so an empty list or one with only dead units gives true. For the alien
// team visible_to is not read: each living unit counts as seen except types 29 and 30, and one of
// those makes the answer false.
bool AllListUnitsSpotted(const SmartList& list) {
    const int local = gLocalTeam;
    bool all = true;
    eachUnit(list, [&](const UNITINFO* u) {
        if (!alive(u)) return;
        const bool seen = local == kAlienTeam ? !(u->unit_type >= kFirstMine && u->unit_type <= kLastMine)
                                              : u->visible_to[local] != 0;
        all = all && seen;
    });
    return all;
}

// Full price from the owner's current values: 6 turns at 20 a turn make 120. A team out of range
// or missing values give 0.
int32_t UnitCost(const UNITINFO* unit) {
    if (!validTeam(unit->team)) return 0;
    const UnitValues* v = GetUnitValues(gTeams[unit->team], unit->unit_type);
    return v ? int32_t(v->turns) * int32_t(v->build_cost_per_turn) : 0;
}

// Works in two ways. With allRequired, one living unit of the team outside its area gives 0,
// otherwise the number of those inside. Without it, the result is 0 until the units inside are
// worth the minimum.
int32_t ListUnitsAtDestination(const SmartList& list, int team, bool allRequired, int32_t minimum) {
    int32_t count = 0, sum = 0;
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        const auto* u = node->item.as<UNITINFO>();
        if (!alive(u) || u->team != team) continue;
        if (!insideRect(u)) {
            if (allRequired) return 0;
            continue;
        }
        ++count;
        if (minimum != 0) sum += UnitCost(u);
        // Returns as soon as the value is enough: with a minimum of 100 and units worth 60 and 50
        // inside, the second one ends the loop with 2. A minimum of 0 is met by the first unit
        // inside.
        if (!allRequired && sum >= minimum) return count;
    }
    return allRequired ? count : 0;
}

int32_t CountListUnitsInDestRect(const SmartList& list, int team) {
    int32_t n = 0;
    eachUnit(list, [&](const UNITINFO* u) {
        if (alive(u) && u->team == team && insideRect(u)) ++n;
    });
    return n;
}

int32_t CountListUnitsInDestSquares(const SmartList& list, int team) {
    int32_t n = 0;
    eachUnit(list, [&](const UNITINFO* u) {
        if (alive(u) && u->team == team && insideSquares(u)) ++n;
    });
    return n;
}

// Only living units are asked. When there are none, all gives true and any gives false, so the
// choice of flag also settles the empty list.
bool ListDisabledState(const SmartList& list, bool all) {
    bool any = false, every = true;
    eachUnit(list, [&](const UNITINFO* u) {
        if (!alive(u)) return;
        const bool disabled = (u->status & kStatusDisabled) != 0;
        any = any || disabled;
        every = every && disabled;
    });
    return all ? every : any;
}

bool ListHasUnitOfType(const SmartList& list, int32_t type) {
    bool found = false;
    eachUnit(list, [&](const UNITINFO* u) { found = found || (alive(u) && u->unit_type == type); });
    return found;
}

int32_t ListValueInDestRect(const SmartList& list, int team) {
    int32_t sum = 0;
    eachUnit(list, [&](const UNITINFO* u) {
        if (alive(u) && u->team == team && insideRect(u)) sum += UnitCost(u);
    });
    return sum;
}

void CountRemainingBuildings(int32_t* local, int32_t* others) {
    *local = 0;
    *others = 0;
    // Cleared for all team slots, because the loop below fills only the player slots and the rest
    // must read as 0.
    for (int team = 0; team < kTeamSlotCount; ++team) gRemainingBuildings[team] = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        const int32_t n = censusSum(team, kRemainingBuildingTypes);
        // Kept for every player slot, even one that no longer takes part and is left out of the
        // others' sum.
        gRemainingBuildings[team] = n;
        if (team == gLocalTeam)
            *local = n;
        else if (takesPart(team))
            *others += n;
    }
}

int32_t RemainingBuildings(int team) { return validTeam(team) ? gRemainingBuildings[team] : 0; }

// Unlike CountRemainingBuildings it adds every other player slot without asking whether the team
// still takes part, and it stores nothing per team.
void CountProductionBuildings(int32_t* local, int32_t* others) {
    *local = 0;
    *others = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        const int32_t n = censusSum(team, kProductionTypes);
        if (team == gLocalTeam)
            *local = n;
        else
            *others += n;
    }
}

// The counts run parallel to kArrivalTypes, one place per type. Inside and marked are independent:
// a marked unit counts as marked wherever it stands.
DestinationArrivals TallyDestinationArrivals() {
    DestinationArrivals result;
    eachUnit(gMissionDestinationList, [&](const UNITINFO* u) {
        if (!alive(u) || !isLocal(u)) return;
        for (int i = 0; i < kArrivalTypeCount; ++i) {
            if (u->unit_type != kArrivalTypes[i]) continue;
            if (insideSquares(u)) ++result.inside[i];
            if (u->missionFlags & kMissionFlagMarked) ++result.marked[i];
        }
    });
    return result;
}
