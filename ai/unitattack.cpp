// The attack decision of a single computer unit.
#include "ai/unitattack.h"

#include <algorithm>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/assaulttasks.h"
#include "ai/killtask.h"
#include "ai/obstaclemaps.h"
#include "ai/planner.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "world/fireorder.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/attackrules.h"
#include "world/floodfill.h"
#include "world/mapstate.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


/** The least squared distance limit of an attack-square search. */
constexpr int16_t kLeastMaxDistance = 2;
/** The threat an attack square may carry: more where the unit's own square is covered by
 *  an enemy weapon already. */
constexpr int16_t kSafeAttackThreat = 4;
constexpr int16_t kCoveredAttackThreat = 8;
/** Above this threat on its square a unit that does not hold its position does not fire. */
constexpr int16_t kFireThreatLimit = 8;
/** Threats below this count as none when two targets are compared. */
constexpr int16_t kCountedTargetThreat = 4;
/** The avoidance counter drops by this per penalizing search; each step left costs 128. */
constexpr uint32_t kAvoidanceStep = 2;
// The masked counter holds even values from 2 to 254, so the penalty starts at 254 * 128 = 32512
// for a freshly marked target, falls by 256 with each penalizing search and is gone after 127 of
// them.
constexpr int32_t kPenaltyPerCount = 128;
/** An Infiltrator acts on a disable chance above this. */
constexpr int16_t kLeastAgentChance = 85;
/** From these opponent settings area fire is used and disabled targets are left alone. */
constexpr int32_t kAreaFireOpponent = 2;
constexpr int32_t kSkipDisabledOpponent = 3;
/** Mine-killers: a unit without an attack radius that takes this many turns to build does
 *  not waste itself on mines. */
constexpr int16_t kMineHunterBuildTurns = 6;
/** The priority of a wait without a task of the unit. */
constexpr int16_t kWaitPriority = 9728;
/** The random number the agent order carries (0-100). */
constexpr int32_t kAgentDrawScale = 101;

const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }
// Without values the range is 0, and AttackTarget then makes the unit touch its target instead of
// testing a weapon range.
int16_t rangeOf(const UNITINFO* unit) {
    const UnitValues* values = valuesOf(unit);
    return values ? values->range : 0;
}
int16_t scanOf(const UNITINFO* unit) {
    const UnitValues* values = valuesOf(unit);
    return values ? values->scan : 0;
}
uint32_t ownSquare(const UNITINFO* unit) { return PackSquare(unit->grid_x, unit->grid_y); }

/** Whether the unit touches the target (its square beside the target's, a building's two by
 *  two squares included). */
bool touches(const UNITINFO* unit, const UNITINFO* target) {
    return IsSquareAdjacentToUnit(unit->grid_x, unit->grid_y, target);
}

// The explored map is indexed by x first and then by y. A square outside it, or an empty map,
// counts as not reserved, so callers need no bounds check of their own.
bool isReserved(const ComputerPlayer& planner, int x, int y) {
    const auto& map = planner.exploredMap;
    return x >= 0 && x < int(map.size()) && y >= 0 && y < int(map[size_t(x)].size()) &&
           (map[size_t(x)][size_t(y)] & kSquareZoneReserved);
}

/** The agent's square beside the target: its own square when it touches it, then the ring
 *  round the target, the least threat and then the fewest steps winning. */
bool findAgentSquare(UNITINFO* unit, const UNITINFO* target, uint32_t& square) {
    const CombatMaps& maps = gCombatMaps[unit->team];
    const ComputerPlayer& planner = gComputerPlayers[unit->team];
    bool found = false;
    int16_t bestThreat = 32767;
    int32_t bestSteps = 0;
    // A unit that already touches the target starts with its own square as the best at 0 steps. A
    // ring square then replaces it just when its threat is strictly lower; at equal threat the
    // step comparison keeps the unit where it is.
    if (touches(unit, target)) {
        found = true;
        square = ownSquare(unit);
        bestThreat = maps.getThreat(unit, unit->grid_x, unit->grid_y);
    }
    // The ring lies one square outside the target on each side. A building at 10,10 fills 10 to
    // 11, so x0 is 9, x1 is 12 and the ring has 12 squares; a target of one square has 8.
    const int size = (target->flags & kBuilding) ? 2 : 1;
    const int x0 = target->grid_x - 1, y0 = target->grid_y - 1, x1 = target->grid_x + size, y1 = target->grid_y + size;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (x != x0 && x != x1 && y != y0 && y != y1) continue;  // the target's own squares
            if (!IsOnMap(x, y)) continue;
            const int16_t threat = maps.getThreat(unit, int16_t(x), int16_t(y));
            const int32_t steps = StepDistance(x - unit->grid_x, y - unit->grid_y);
            // At equal threat and equal steps the square met first stays. The found test lets a
            // first candidate through even if its threat equals the starting 32767. The
            // reservation and move cost lookups follow for squares that would win.
            if (threat > bestThreat || (threat == bestThreat && found && steps >= bestSteps)) continue;
            if (isReserved(planner, x, y)) continue;
            // A move cost of 0 means the unit cannot stand on the square.
            if (GetSquareMoveCost(unit->unit_type, unit->team, x, y, kBlockAllUnits) == 0) continue;
            found = true;
            square = PackSquare(x, y);
            bestThreat = threat;
            bestSteps = steps;
        }
    }
    return found;
}

}  // namespace

// A team number outside the footprint array is answered with the target's real square, because
// combat_footprints could not be indexed with it. Callers cannot tell from the result whether it
// is a sighting or a memory; they ask IsUnitVisibleToTeam for that.
uint32_t LastKnownSquare(const UNITINFO* target, int team) {
    if (!target) return 0;
    if (team < 0 || team >= kCombatTeamCount || IsUnitVisibleToTeam(target, team) ||
        !target->combat_footprints[team].known) {
        return ownSquare(target);
    }
    return target->combat_footprints[team].square;
}

bool ConsiderAttack(UNITINFO* unit, UNITINFO* target) {
    if (!unit || unit->team >= kCombatTeamCount) return false;
    SmartPointer held(unit);
    SmartPointer heldTarget(target);
    const int16_t scan = scanOf(unit);
    // An Infiltrator is planned with range 1, because its agent orders need it beside the target.
    // Its weapon range comes in separately below, for the case in which the enemy already sees it.
    int16_t range = unit->unit_type == kInfiltrator ? int16_t(1) : rangeOf(unit);
    if (!target) {
        if (unit->aiFlags & kAiNoAttackSquare) {
            target = FindAttackTarget(unit, range, scan, false);
        } else {
            // The wide search adds the speed to both radii, since the unit can drive before it
            // fires: range 4 with speed 6 looks 10 squares far. It also applies the avoidance
            // penalty, which the narrow search above ignores.
            target = FindAttackTarget(unit, int16_t(range + unit->speed), int16_t(scan + unit->speed), true);
        }
        if (!target) return false;
        heldTarget = target;
    }
    // A target the team does not see is not attacked from beyond the unit's scan: range 10 with
    // scan 6 becomes 6. The shortened range also goes into the square search and the fallback
    // search below.
    if (!IsUnitVisibleToTeam(target, unit->team) && range >= scan) range = scan;
    const uint32_t at = LastKnownSquare(target, unit->team);
    bool attackNow = IsSquareInWeaponRange(unit, SquareX(at), SquareY(at), range);
    // The test above measures to one square with range 1. Here touches takes in all squares of a
    // building, and the agent needs a disable chance above 85. An Infiltrator the enemy sees may
    // instead fire from its full weapon range.
    if (!attackNow && unit->unit_type == kInfiltrator) {
        const bool agentChance = IsAgentAttack(unit, target) && touches(unit, target) &&
                                 GetInfiltrationChance(unit, target, ORDER_DISABLE) > kLeastAgentChance;
        const bool seenAndArmed = IsUnitVisibleToTeam(unit, target->team) && CanUnitAttackUnit(unit, target) &&
                                  IsSquareInWeaponRange(unit, SquareX(at), SquareY(at), rangeOf(unit));
        attackNow = agentChance || seenAndArmed;
    }
    const CombatMaps& maps = gCombatMaps[unit->team];
    if (!attackNow) {
        uint32_t square = 0;
        bool found;
        // An agent has to end beside the target, so the ring round it is rated. Other attackers
        // search the disc of their range round the last known square, with the reach check on.
        if (IsAgentAttack(unit, target)) {
            found = findAgentSquare(unit, target, square);
        } else {
            AttackSquareFinder finder(unit, true);
            found = finder.find(at, range);
            square = finder.bestSquare;
        }
        // With the limits 4 and 8, a square of threat 6 is refused to a unit standing uncovered
        // but accepted for one that is under an enemy weapon anyway.
        const int16_t limit = maps.isCovered(unit, unit->grid_x, unit->grid_y) ? kCoveredAttackThreat : kSafeAttackThreat;
        if (found && maps.getThreat(unit, int16_t(SquareX(square)), int16_t(SquareY(square))) <= limit) {
            gTaskManager.addTask(new TaskAssault(unit, target, int16_t(SquareX(square)), int16_t(SquareY(square))));
            unit->AI_destination_x = int16_t(SquareX(square));
            unit->AI_destination_y = int16_t(SquareY(square));
            return true;
        }
        // Nowhere safe to fire from: this target is avoided for a while, and the unit looks
        // only within its reach from now on.
        target->aiFlags |= kAiAvoidanceMask;
        // In this function the flag matters just when the target has to be chosen here. A call
        // that names a target still runs the square search, whether the flag is set or not.
        unit->aiFlags |= kAiNoAttackSquare;
        // This search does not penalize, so the avoidance counters keep their values, and its
        // radius holds no allowance for driving: the unit is to fire from where it stands.
        target = FindAttackTarget(unit, range, scan, false);
        if (!target) return false;
        heldTarget = target;
    }
    // The threat is read on the unit's own square, so the rule covers the given target and the
    // fallback alike. At threat 8 the unit still fires; at 9 it answers false and stays free for
    // another decision, unless it holds its position.
    if (!IsUnitHoldingPosition(unit) && maps.getThreat(unit, unit->grid_x, unit->grid_y) > kFireThreatLimit) return false;
    // Only an order given or a wait made counts: the retreat check takes true for "the unit is
    // busy", and a unit that could not fire (no shots left, not its turn) must still be free
    // to retreat.
    return AttackTarget(unit, target);
}

namespace {

/** Whether the candidate is ruled out as the unit's target (before scoring). */
bool isRuledOut(UNITINFO* unit, UNITINFO* target, int16_t radius, int16_t sightRadius) {
    // The tests run on the square the team knows, not on the real one, and one of them also
    // corrects the target's footprint, so the call can change the target.
    const int team = unit->team;
    const ComputerPlayer& planner = gComputerPlayers[team];
    if (target->team == unit->team || !planner.isHostileTo(target->team)) return true;
    if ((target->status & kStatusOffMap) || target->id == kNoUnitId || target->hits == 0 ||
        (target->status & kStatusFrozen) || !(target->flags & kSelectable)) {
        return true;
    }
    // Outside real time play a unit about to explode is no longer worth a shot, though it may
    // still be listed with hits left.
    if (gPlayMode != kPlayRealTime && (target->state == STATE_EXPLODING || target->orders == ORDER_EXPLODE)) return true;
    const bool visible = IsUnitVisibleToTeam(target, team);
    const uint32_t at = LastKnownSquare(target, team);
    // Distances are compared squared. With radius 5 the limit is 25: a target 3 and 4 squares away
    // gives 25 and qualifies, one 4 and 4 away gives 32 and does not. Unseen targets must pass the
    // sight radius as well.
    const int32_t distance = SquaredDistance(ownSquare(unit), at);
    if (distance > int32_t(radius) * radius) return true;
    if (!visible && distance > int32_t(sightRadius) * sightRadius) return true;
    const int32_t type = unit->unit_type;
    // An Infiltrator the enemy sees is judged as a shooter. While unseen it is judged as an agent,
    // which needs an electronic target that does not hover and a disable chance above 85.
    if (type == kInfiltrator) {
        if (IsUnitVisibleToTeam(unit, target->team)) {
            if (!CanUnitAttackUnit(unit, target)) return true;
        } else if (!(target->flags & kElectronicUnit) || (target->flags & kHovering) ||
                   (target->status & kStatusFrozen) ||
                   GetInfiltrationChance(unit, target, ORDER_DISABLE) <= kLeastAgentChance) {
            return true;
        }
    } else if (!CanUnitAttackUnit(unit, target)) {
        return true;
    }
    // These types may go for a stealthy target from its last known square; the others need to have
    // it in sight.
    const bool seesStealth = type == kInfiltrator || type == kInfantry || type == kPsiSpawn || type == kSpawn;
    if (!visible && (target->status & kStatusStealthy) && !seesStealth) return true;
    if (IsUnitSubmerged(target) && type != kCorvette && type != kAlienCorvette) return true;
    // The Infiltrator and kEwPod are exempt because a disabled target is of use to them:
    // AttackTarget gives them the steal order for it.
    if ((target->status & kStatusDisabled) && type != kInfiltrator && type != kEwPod &&
        gSettings.getInt(kSettingOpponent) >= kSkipDisabledOpponent) {
        return true;
    }
    if (target->infection_timer != 0) return true;
    if (!visible && team < kPlayerTeamCount) {
        // The team would see it there if it still stood there: it has gone elsewhere.
        const TeamRecord& record = gTeams[team];
        // Hovering targets are looked up in the radar counts and the rest in the sight counts.
        // Both are stored row by row: on a map 100 wide, square 5,3 has index 3 * 100 + 5 = 305.
        // The size test guards against a grid not yet filled.
        const std::vector<uint8_t>& detection = (target->flags & kHovering) ? record.radar_counts : record.sight_counts;
        const size_t index = size_t(SquareY(at)) * size_t(gMapWidth) + size_t(SquareX(at));
        if (index < detection.size() && detection[index] != 0) {
            // The memory is proven stale, so the footprint is updated before the target is
            // dropped; otherwise later searches would keep starting from the same empty square.
            target->combat_footprints[team].update(target, at, team);
            return true;
        }
    }
    const UnitValues* values = valuesOf(unit);
    if ((target->unit_type == kLandMine || target->unit_type == kSeaMine) && values && values->attack_radius == 0 &&
        values->turns >= kMineHunterBuildTurns) {
        return true;
    }
    // The obstacle value is a squared distance from the target's square to ground of the unit's
    // terrain. With range 3 a value of 9 leaves a place to fire from and 10 does not. For an
    // unseen target the scan limits this too, if it is shorter.
    const int32_t reach = std::min(scanOf(unit), rangeOf(unit));
    const int32_t obstacle =
        gObstacleMaps.distanceToPassable(int16_t(SquareX(at)), int16_t(SquareY(at)), unit->type().terrainMask);
    if (!visible && obstacle > reach * reach) return true;
    return obstacle > int32_t(rangeOf(unit)) * rangeOf(unit);
}

}  // namespace

// Goes once through the planner's enemy list, drops what isRuledOut rejects and keeps the lowest
// score. Lower is more urgent, which is why the avoidance penalty raises the score.
UNITINFO* FindAttackTarget(UNITINFO* unit, int16_t radius, int16_t sightRadius, bool penalize) {
    if (!unit || unit->team >= kCombatTeamCount) return nullptr;
    const int team = unit->team;
    ComputerPlayer& planner = gComputerPlayers[team];
    // The window is clipped to the map and its far edges are exclusive, hence the + 1. A unit at x
    // = 2 with radius 5 gets x0 = 0 and x1 = 8, covering columns 0 to 7.
    const int x0 = std::max(unit->grid_x - radius, 0), y0 = std::max(unit->grid_y - radius, 0);
    const int x1 = std::min<int>(unit->grid_x + radius + 1, gMapWidth);
    const int y1 = std::min<int>(unit->grid_y + radius + 1, gMapHeight);
    ShortGrid window;
    const bool windowed = x0 < x1 && y0 < y1;
    // One grid is built for the whole window, so the threat at each target is a lookup in the
    // loop. If the window is empty, the loop asks the combat maps square by square.
    if (windowed) gCombatMaps[team].buildThreatGrid(unit, window, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    UNITINFO* best = nullptr;
    int32_t bestScore = 0;
    int16_t bestThreat = 0;
    const int16_t range = rangeOf(unit);
    for (ListNode* node = planner.knownEnemyList(); node; node = node->nextNode()) {
        UNITINFO* target = node->item.as<UNITINFO>();
        if (!target || isRuledOut(unit, target, radius, sightRadius)) continue;
        const uint32_t at = LastKnownSquare(target, team);
        const int tx = SquareX(at), ty = SquareY(at);
        int32_t penalty = 0;
        // A target in sight and already in weapon range carries no penalty and keeps its counter,
        // since it needs no attack square.
        const bool reached = IsUnitVisibleToTeam(target, team) && IsSquareInWeaponRange(unit, tx, ty, range);
        if (penalize && !reached) {
            // The penalty uses the count from before it is lowered. The mask leaves out bit 0, so
            // a nonzero count is at least 2 and the subtraction cannot borrow from the other
            // flags.
            const uint32_t count = target->aiFlags & kAiAvoidanceMask;
            if (count != 0) {
                penalty = int32_t(count) * kPenaltyPerCount;
                target->aiFlags = (target->aiFlags & ~kAiAvoidanceMask) | (count - kAvoidanceStep);
            }
        }
        // The parts are joined by OR, not added. The penalty is a multiple of 256, so a value
        // below 256 keeps all its bits: count 2 and value 40 give 256 | 40 = 296.
        const int32_t score = penalty | TargetValue(target, unit, team);
        int16_t threat = (windowed && tx >= x0 && tx < x1 && ty >= y0 && ty < y1)
                             ? window.at(tx - x0, ty - y0)
                             : gCombatMaps[team].getThreat(unit, int16_t(tx), int16_t(ty));
        // Small threats are levelled to 0, so that between two targets of threat 1 and 3 the hits
        // decide and not the threat.
        if (threat < kCountedTargetThreat) threat = 0;
        bool better = !best || score < bestScore;
        // At equal score and threat the target with fewer hits wins. The >= also lets a later
        // target replace one with the same hits, so the last of several equal ones in the list is
        // taken.
        if (best && score == bestScore) better = threat < bestThreat || (threat == bestThreat && best->hits >= target->hits);
        if (!better) continue;
        best = target;
        bestScore = score;
        bestThreat = threat;
    }
    return best;
}

bool AttackTarget(UNITINFO* unit, UNITINFO* target) {
    if (!unit || !target) return false;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != unit->team) return false;
    SmartPointer held(unit);
    SmartPointer heldTarget(target);
    // This function sets kComputerPlayersHeld itself when it lets a unit fire, so the next
    // attacker is parked here until the state changes. The wait inherits the priority of the
    // unit's current task, if it has one.
    if (gPlayMode != kPlayRealTime && (unit->delayed_reaction || gComputerPlayerState == kComputerPlayersHeld)) {
        Task* current = CurrentTaskOf(unit);
        gTaskManager.addTask(new TaskWaitToAttack(unit, current, current ? current->priority : kWaitPriority));
        return true;
    }
    const UnitValues* values = valuesOf(unit);
    int16_t range = rangeOf(unit);
    const int tx = target->grid_x, ty = target->grid_y;
    bool inRange;
    // Range 0 and agent actions both become range 1 with the touch test, which takes in a whole
    // building. The value 1 is used again below to recognise an agent's order.
    if (range == 0 || (unit->unit_type == kInfiltrator && IsAgentAttack(unit, target))) {
        range = 1;
        inRange = touches(unit, target);
    } else {
        inRange = IsSquareInWeaponRange(unit, tx, ty, range);
    }
    bool areaFire = false;
    int fireX = tx, fireY = ty;
    if (!inRange && range >= 2) {
        const int16_t radius = values ? values->attack_radius : 0;
        // Area fire needs a blast radius, an opponent setting of 2 or more and a shot left. If one
        // is missing, no order is given and the caller may use the unit otherwise.
        if (radius < 1 || gSettings.getInt(kSettingOpponent) < kAreaFireOpponent || unit->shots == 0) return false;
        // The square of the blast round the target nearest to it that the unit reaches.
        SquareDiscIterator disc;
        // A distance of -1 means that no square was found yet. Example: a unit at 0,0 with range 5
        // and blast radius 2 cannot hit 6,0 (36 > 25), but 5,0 lies at 25 and just 1 from the
        // target, so it is chosen.
        int32_t bestDistance = -1;
        const int32_t reach = int32_t(range) * range;
        if (disc.start(int16_t(tx), int16_t(ty), radius)) {
            do {
                // In this loop continue jumps to the disc.next() condition, so a square that is
                // passed over still advances the iterator.
                if (SquaredDistance(ownSquare(unit), PackSquare(disc.x, disc.y)) > reach) continue;
                const int32_t distance = SquaredDistance(PackSquare(tx, ty), PackSquare(disc.x, disc.y));
                if (bestDistance >= 0 && distance >= bestDistance) continue;
                bestDistance = distance;
                fireX = disc.x;
                fireY = disc.y;
            } while (disc.next());
        }
        if (bestDistance < 0) return false;
        areaFire = true;
    }
    unit->MoveTo_grid_x = int16_t(fireX);
    unit->MoveTo_grid_y = int16_t(fireY);
    const bool agent = unit->unit_type == kEwPod || (unit->unit_type == kInfiltrator && range == 1);
    // An agent without shots gets no order and the answer is false, which leaves it free to
    // retreat.
    if (unit->shots == 0 && (unit->unit_type == kInfiltrator || unit->unit_type == kEwPod)) return false;
    if (agent) {
        gComputerPlayerState = kComputerPlayersHeld;
        unit->fire_target = target;
        // For an agent the fire square is not used: the target goes into fire_target and this
        // field carries the random number instead. A draw of 16384 gives 16384 * 101 / 32768 = 50.
        unit->MoveTo_grid_x = int16_t(ComputerRandom(unit->team).next() * kAgentDrawScale / 32768);
        unit->issueOrders((target->status & kStatusDisabled) ? ORDER_STEAL : ORDER_DISABLE, STATE_START);
        return true;
    }
    if (unit->shots > 0) gComputerPlayerState = kComputerPlayersHeld;
    // Area fire aims at the square, not at the unit, so the shot lands where it was chosen.
    if (areaFire) {
        unit->pursuit_target = nullptr;
    } else {
        unit->pursuit_target = target;
    }
    unit->issueOrders(ORDER_PURSUE, STATE_READY);
    return true;
}

// Without an explored map reserved stays null and isUsable skips the zone test. The reachability
// map is built for each attacker, even with the reach check off, and belongs to this object.
AttackSquareFinder::AttackSquareFinder(UNITINFO* attacker, bool reachCheck)
    : unit(attacker), checkReach(reachCheck ? 1 : 0) {
    if (attacker && attacker->team < kPlayerTeamCount) {
        const ComputerPlayer& planner = gComputerPlayers[attacker->team];
        if (planner.hasExploredMap()) reserved = &planner.exploredMap;
    }
    if (attacker) reachability = new ReachabilityMap(attacker, kBlockAllUnits, 0, -1);
}

AttackSquareFinder::~AttackSquareFinder() { delete reachability; }

bool AttackSquareFinder::isUsable(int x, int y) {
    const UNITINFO* attacker = unit.as<UNITINFO>();
    // Just the upper bounds are tested. The lower ones hold because visitSquare first clips to
    // left and top, which are at least 0.
    if (reserved && x < int(reserved->size()) && y < int((*reserved)[size_t(x)].size()) &&
        ((*reserved)[size_t(x)][size_t(y)] & kSquareZoneReserved)) {
        return false;
    }
    if (GetSquareMoveCost(attacker->unit_type, attacker->team, x, y, kBlockAllUnits) == 0) {
        // The unit's own square is taken by the unit itself.
        if (x != attacker->grid_x || y != attacker->grid_y) return false;
    }
    return !checkReach || reachability->canReach(x, y);
}

void AttackSquareFinder::accept(uint32_t square, int16_t threat, int16_t distance) {
    found = 1;
    bestSquare = square;
    bestThreat = threat;
    bestDistance = distance;
}

bool AttackSquareFinder::find(uint32_t targetSquare, int16_t radius) {
    UNITINFO* attacker = unit.as<UNITINFO>();
    if (!attacker || attacker->team >= kCombatTeamCount) return false;
    const bool heights = (attacker->flags & kDirectFire) && gSettings.getInt(kSettingLineOfSight) != 0;
    // A unit of range 0 still searches the squares next to the target.
    radius = std::max<int16_t>(radius, 1);
    const UnitValues* values = attacker->base_values.as<UnitValues>();
    const int16_t range = values ? values->range : 0;
    int32_t limit = radius;
    // With the reach check the unit may drive and then fire, so speed 4 and range 5 allow a limit
    // of 9 and a maxDistance of 81.
    if (checkReach) limit = attacker->speed + range;
    const uint8_t terrain = attacker->type().terrainMask;
    // A surface unit that crosses both land and water is not held to the reachability map. The
    // limit was worked out before this line, so it still rests on speed and range.
    if ((terrain & kTerrainLand) && (terrain & kTerrainWater) && !(attacker->flags & kMobileAirUnit)) checkReach = 0;
    // The least value of 2 is the squared distance to a diagonal neighbour (1 + 1), so a limit of
    // 1 does not shut out the corners.
    maxDistance = int16_t(std::max<int32_t>(limit * limit, kLeastMaxDistance));

    const int tx = SquareX(targetSquare), ty = SquareY(targetSquare);
    left = std::max(tx - radius, 0);
    top = std::max(ty - radius, 0);
    right = std::min<int>(tx + radius + 1, gMapWidth);
    bottom = std::min<int>(ty + radius + 1, gMapHeight);
    if (left >= right || top >= bottom) return false;
    // Only the squares the scan reaches are rated, one by one.
    threats = std::make_unique<SquareThreatReader>(gCombatMaps[attacker->team], attacker);
    found = 0;
    bestThreat = 32767;
    // The seed is the distance from unit to target with the worst threat, so the first usable
    // square of lower threat replaces it. bestSquare has a meaning for the caller just when found
    // is set.
    bestDistance = SquaredDistance(PackSquare(attacker->grid_x, attacker->grid_y), targetSquare);
    bestSquare = PackSquare(attacker->grid_x, attacker->grid_y);
    const int32_t reach = int32_t(radius) * radius;
    // If the unit can fire from where it stands, its own square enters at distance 0. Another
    // square then has to have a lower threat to win, so the unit does not move for nothing.
    if (reach >= bestDistance && maxDistance >= bestDistance &&
        IsSquareInWeaponRange(attacker, tx, ty, radius)) {
        const int ux = attacker->grid_x, uy = attacker->grid_y;
        const int16_t threat = (ux >= left && ux < right && uy >= top && uy < bottom)
                                   ? threats->at(ux, uy)
                                   : gCombatMaps[attacker->team].getThreat(attacker, int16_t(ux), int16_t(uy));
        accept(PackSquare(ux, uy), threat, 0);
    }
    // The scan calls visitSquare for the squares round the target, and the result is whatever was
    // left in found and the best fields.
    scan(targetSquare, radius, heights);
    return found != 0;
}

void AttackSquareFinder::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    if (slope < highestSlope) return;  // behind higher ground
    const int x = SquareX(square), y = SquareY(square);
    if (x < left || x >= right || y < top || y >= bottom) return;
    const UNITINFO* attacker = unit.as<UNITINFO>();
    const int16_t threat = threats->at(x, y);
    const int16_t distance = SquaredDistance(square, PackSquare(attacker->grid_x, attacker->grid_y));
    bool better;
    if (threat < bestThreat) {
        better = true;
    } else if (threat == bestThreat) {
        better = distance < bestDistance;
    } else {
        // A square of higher threat wins just when the best so far is too far away and this one is
        // not: with maxDistance 81, threat 5 at 49 replaces threat 2 at 100.
        better = bestDistance > maxDistance && distance <= maxDistance;
    }
    // The usability lookups come last, so they run just for squares that would become the best.
    if (!better || !isUsable(x, y)) return;
    accept(square, threat, distance);
}

int32_t GetTransportTypeFor(const UNITINFO* unit, bool allowUnbuilt) {
    // A unit that can also move by air or sea gets -1, since it needs no carrier to cross water.
    if (!unit || !(unit->flags & kMobileLandUnit) || (unit->flags & (kMobileAirUnit | kMobileSeaUnit))) return -1;
    if (unit->team >= kCensusTeamCount) return -1;
    const UnitCensus& census = gUnitCensus[unit->team];
    const bool walker = unit->unit_type == kInfiltrator || unit->unit_type == kInfantry;
    for (int32_t type : {kAlienAirTransport, kAirTransport, kApc, kAlienSeaTransport, kSeaTransport}) {
        if (type == kApc && !walker) continue;
        // Types the team owns go before types it could build: with one Sea Transport and the means
        // to build Air Transports, the Sea Transport is returned.
        if (census.count[type] > 0) return type;
    }
    if (!allowUnbuilt) return -1;
    for (int32_t type : {kAlienAirTransport, kAirTransport, kAlienSeaTransport, kSeaTransport}) {
        if (census.producible[type]) return type;
    }
    return -1;
}
