// The attack task's leader, spotter and moves: which unit leads, which scouting unit sees for
// the force, and the square searches behind each unit's orders (a step over low-threat
// squares, a hidden staging square, a formation square near the leader, attack squares).
#include <algorithm>
#include <functional>

#include "ai/aifrontend.h"
#include "ai/attacktask.h"
#include "ai/combatmaps.h"
#include "ai/mapgrid.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "ai/unitrequests.h"
#include "world/attackrules.h"
#include "world/firing.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


/** Build turns up to which a unit leads by itself; above which a short-ranged unit needs a
 *  scan of the long range to lead a search; the long range. */
constexpr int16_t kLightBuildTurns = 4, kHeavyBuildTurns = 7, kLongRange = 10;
/** The highest threat of a square a step may end on, and of an attack square worth moving
 *  to. */
constexpr int16_t kStepThreat = 4, kAttackSquareThreat = 8;
/** How far around its goal a formation square's grid reaches. */
constexpr int kFormationMargin = 5;
/** The weight of a formation square's distance to the goal against its distance to the unit. */
constexpr int32_t kFormationGoalWeight = 50;
/** Grid marks of the staging search: usable squares, and those the leader can reach. */
constexpr uint8_t kMarkUsable = 2, kMarkReached = 3;

const UnitValues* valuesOf(const UNITINFO* unit) { return unit ? unit->base_values.as<UnitValues>() : nullptr; }
int16_t scanOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->scan : 0; }
int16_t rangeOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->range : 0; }
int16_t turnsOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->turns : 0; }
int16_t fullSpeedOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->speed : 0; }
uint32_t squareOf(const UNITINFO* unit) { return PackSquare(unit->grid_x, unit->grid_y); }
bool isSubmarine(int32_t type) { return type == kSubmarine || type == kAlienSubmarine; }

/** The team's current values of the type, or null. */
const UnitValues* teamValuesOf(int team, int32_t type) {
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(type)) return nullptr;
    return GetUnitValues(gTeams[team], type);
}

/** Whether the square is reserved by a zone being cleared for the team. */
bool isReserved(int team, int x, int y) {
    if (team < 0 || team >= kPlayerTeamCount) return false;
    const ComputerPlayer& planner = gComputerPlayers[team];
    if (x < 0 || x >= int(planner.exploredMap.size())) return false;
    const std::vector<uint8_t>& column = planner.exploredMap[size_t(x)];
    return y >= 0 && y < int(column.size()) && (column[size_t(y)] & kSquareZoneReserved);
}

/** Whether the unit's type may stand on the square (own square counting as free). */
bool mayStand(const UNITINFO* unit, int x, int y) {
    if (x == unit->grid_x && y == unit->grid_y) return true;
    return GetSquareMoveCost(unit->unit_type, unit->team, x, y, kBlockAllUnits) != 0;
}

/** Visits the squares of ring r (r >= 1) around the centre, side by side, starting with the
 *  side given (0 north, 1 east, 2 south, 3 west); stops when visit returns true. */
template <class Visit>
void walkRing(int cx, int cy, int r, int firstSide, Visit&& visit) {
    for (int s = 0; s < 4; ++s) {
        const int side = (firstSide + s) & 3;
        for (int i = 0; i < 2 * r; ++i) {
            int x, y;
            switch (side) {
                case 0: x = cx - r + i, y = cy - r; break;
                case 1: x = cx + r, y = cy - r + i; break;
                case 2: x = cx + r - i, y = cy + r; break;
                default: x = cx - r, y = cy + r - i; break;
            }
            if (visit(x, y)) return;
        }
    }
}

int16_t stepBetween(int x0, int y0, int x1, int y1) { return StepDistance(x1 - x0, y1 - y0); }

}  // namespace

void AttackMoveDone(Task* parent, UNITINFO* unit, int) {
    // Any end of a move, "arrived" as much as "stopped", asks for the unit's next order.
    if (!parent || !unit || unit->hits == 0) return;
    ScheduleMoveFinished(unit, false);
}

uint32_t FindLowThreatStep(UNITINFO* unit, uint32_t goal, ReachabilityMap& reach,
                           const std::function<bool(int, int)>& rejects) {
    const int gx = SquareX(goal), gy = SquareY(goal);
    const int16_t d = stepBetween(unit->grid_x, unit->grid_y, gx, gy);
    const int h = d / 2;
    const int x0 = std::max(gx - h, 0), y0 = std::max(gy - h, 0);
    const int x1 = std::min<int>(gx + h + 1, gMapWidth), y1 = std::min<int>(gy + h + 1, gMapHeight);
    ShortGrid threats;
    if (x0 < x1 && y0 < y1 && unit->team < kCombatTeamCount) {
        gCombatMaps[unit->team].buildThreatGrid(unit, threats, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    }
    int bestX = unit->grid_x, bestY = unit->grid_y;
    int32_t bestScore = h;
    for (int r = 1; r < bestScore; ++r) {
        walkRing(gx, gy, r, 0, [&](int x, int y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            if (threats.at(x - x0, y - y0) > kStepThreat) return false;
            if (rejects && rejects(x, y)) return false;
            const int32_t score = stepBetween(unit->grid_x, unit->grid_y, x, y) / 4 + stepBetween(x, y, gx, gy) / 2;
            if (score >= bestScore || isReserved(unit->team, x, y) || !reach.canReach(x, y)) return false;
            if (!mayStand(unit, x, y)) return false;
            bestScore = score, bestX = x, bestY = y;
            return false;
        });
    }
    return PackSquare(bestX, bestY);
}

// Leader -------------------------------------------------------------------------------

bool TaskAttack::canLead(UNITINFO* unit) {
    if (!unit || unit->hits == 0) return false;
    const UNITINFO* target = currentTarget();
    if (!target) return true;
    const int32_t type = unit->unit_type;
    if (IsUnitVisibleToTeam(target, team)) {
        if (type == kInfiltrator || type == kSubmarine || type == kPsiSpawn || type == kAlienSubmarine) {
            const int32_t scan = scanOf(unit);
            return scan * scan >= SquaredDistance(squareOf(unit), current()->targetSquare());
        }
        return true;
    }
    if (spotterUnit()) return unit == spotterUnit();
    const int16_t turns = turnsOf(unit);
    if (turns <= kLightBuildTurns) return true;
    const int16_t range = rangeOf(unit);
    int16_t needed = range;
    if (range < kLongRange && !(unit->status & kStatusStealthy) && !isSubmarine(type) && turns > kHeavyBuildTurns) {
        needed = kLongRange;
    }
    return scanOf(unit) >= needed;
}

UNITINFO* TaskAttack::chooseLeader() {
    UNITINFO* old = leaderUnit();
    if (old && canLead(old)) return old;
    SmartPointer heldOld(old);
    leaderArrived = 0;
    const uint32_t goal = current() ? current()->targetSquare() : 0;
    UNITINFO* best = spotterUnit();
    Task* bestTask = best ? this : nullptr;
    int32_t bestDistance = best ? 2 * int32_t(SquaredDistance(squareOf(best), goal)) : 0;
    forEachRecruit([&](UNITINFO* unit, TaskKillUnit* kill) {
        if (!canLead(unit)) return false;
        const int32_t distance = SquaredDistance(squareOf(unit), goal);
        if (!best || distance < bestDistance) best = unit, bestTask = kill, bestDistance = distance;
        return false;
    });
    if (!best) {
        forEachRecruit([&](UNITINFO* unit, TaskKillUnit* kill) {
            const int32_t distance = SquaredDistance(squareOf(unit), goal);
            if (!best || distance < bestDistance) best = unit, bestTask = kill, bestDistance = distance;
            return false;
        });
    }
    if (old && old != best) old->removeDependentTask(this);
    leader = best;
    leaderTask = bestTask;
    if (best && best != old) best->addDependentTask(this);
    return best;
}

uint32_t TaskAttack::getLeaderDestination() {
    const UNITINFO* head = leaderUnit();
    if (!head) return 0;
    if (head->status & kStatusOffMap) return PackSquare(head->AI_destination_x, head->AI_destination_y);
    if (head->speed > 0) {
        if (const UnitPath* path = head->path.as<UnitPath>()) return path->getTurnEndSquare(head);
        if (head->AI_destination_x != 0 || head->AI_destination_y != 0) {
            return PackSquare(head->AI_destination_x, head->AI_destination_y);
        }
    }
    return squareOf(head);
}

void TaskAttack::orderLeader() {
    UNITINFO* head = leaderUnit();
    if (!head || head->speed == 0 || CurrentTaskOf(head) != leaderTask.as<Task>()) return;
    SmartPointer held(head);
    const int16_t caution = phase < ATTACK_ADVANCE ? kCautionHighest : kCautionNormal;
    if (ConsiderRetreat(head, leaderTask.as<Task>(), CurrentTaskOf(head)->getCautionLevel(head))) return;
    if (!currentTarget()) return;
    if (phase == ATTACK_ADVANCE || phase == ATTACK_ADVANCE_TRANSPORT) {
        const bool land = (head->flags & kMobileLandUnit) && !(head->flags & (kMobileSeaUnit | kMobileAirUnit));
        const bool scoutHorde = team < kPlayerTeamCount && gComputerPlayers[team].strategy == kStrategyScoutHorde;
        if (land && GetEffectiveTerrain(head->grid_x, head->grid_y) != kTerrainLand && !scoutHorde) {
            moveLeader(caution);
            return;
        }
        head->AI_destination_x = head->grid_x;
        head->AI_destination_y = head->grid_y;
        if (isReadyToAdvance()) moveLeader(caution);
        return;
    }
    moveLeader(caution);
}

void TaskAttack::moveLeader(int16_t caution) {
    UNITINFO* head = leaderUnit();
    if (!head || !current()) return;
    SmartPointer held(head);
    const UNITINFO* target = currentTarget();
    if (phase > ATTACK_GATHER) caution = kCautionNormal;
    if (head->attack == 0 && target && !IsUnitVisibleToTeam(target, team) && phase < ATTACK_BOLD_SEARCH) {
        caution = kCautionHighest;
    }
    if (phase == ATTACK_WAIT) caution = kCautionHighest;
    if (leaderArrived) return;
    Task* under = leaderTask.as<Task>() ? leaderTask.as<Task>() : this;
    if ((head->flags & kMobileAirUnit) || phase == ATTACK_WAIT || phase > ATTACK_ADVANCE) {
        stepTowards(under, head, current()->targetSquare(), caution);
        return;
    }
    findStagingSquare(head, caution);
    const int sx = head->AI_destination_x, sy = head->AI_destination_y;
    if (sx != head->grid_x || sy != head->grid_y) {
        if (phase < ATTACK_SEARCH) {
            forEachRecruit([](UNITINFO* unit, TaskKillUnit*) {
                unit->AI_destination_x = 0, unit->AI_destination_y = 0;
                return false;
            });
            head->AI_destination_x = int16_t(sx), head->AI_destination_y = int16_t(sy);
        }
        SmartPointer move(new TaskMove(head, this, caution, MoveSquare{int16_t(sx), int16_t(sy)}, AttackMoveDone));
        move.as<TaskMove>()->endAtTurnEnd = 1;
        gTaskManager.addTask(move.as<Task>());
        return;
    }
    leaderArrived = 1;
    updatePhase();
    pickCurrentKillTask();
}

// Spotter ------------------------------------------------------------------------------

NeededScan TaskAttack::getNeededScan() {
    NeededScan needed;
    TaskKillUnit* kill = current();
    if (!kill) return needed;
    const uint32_t at = kill->targetSquare();
    WalkList(activeKillTasks, [&](SmartObject* item) {
        TaskKillUnit* other = static_cast<TaskKillUnit*>(item);
        const UNITINFO* target = other->target();
        if (!target || target->hits == 0 || target->attack <= 0) return false;
        if (other != kill) {
            const int32_t near = GetAttackReach(target) - 3;
            if (near <= 0 || SquaredDistance(other->targetSquare(), at) > near * near) return false;
        }
        const int16_t wanted = int16_t(rangeOf(target) + 1);
        int16_t& value = CanTypeAttackType(target->unit_type, kAwacs) ? needed.air : needed.surface;
        value = std::max(value, wanted);
        return false;
    });
    auto bestScan = [this](std::initializer_list<int32_t> types) {
        int16_t best = 0;
        for (int32_t type : types) {
            if (team >= kCensusTeamCount) break;
            const UnitCensus& census = gUnitCensus[team];
            if (!census.producible[type] && census.count[type] == 0) continue;
            if (const UnitValues* values = teamValuesOf(team, type)) best = std::max(best, values->scan);
        }
        return best;
    };
    const int16_t air = bestScan({kAwacs, kAlienAwacs});
    const int16_t surface = (domainMask & kAttackLand) ? bestScan({kScanner, kAlienScanner})
                                                       : bestScan({kEscort, kAlienEscort});
    const int16_t airGap = int16_t(needed.air - air), surfaceGap = int16_t(needed.surface - surface);
    if (airGap > 0 && surfaceGap > 0) {
        const int16_t drop = std::min(airGap, surfaceGap);
        needed.air = int16_t(needed.air - drop);
        needed.surface = int16_t(needed.surface - drop);
    }
    return needed;
}

void TaskAttack::findSpotter() {
    if (!current()) return;
    const NeededScan needed = getNeededScan();
    if (const UNITINFO* scout = spotterUnit()) {
        if (scanOf(scout) >= (IsAirSpotterType(scout->unit_type) ? needed.air : needed.surface)) return;
    }
    const bool alienLand = team < kCensusTeamCount && gUnitCensus[team].producible[kAlienScout];
    const bool alienSea = team < kCensusTeamCount && gUnitCensus[team].producible[kAlienEscort];
    if (domainMask & kAttackSea) {
        if (takeSpotterOfType(kEscort, needed.surface) || takeSpotterOfType(kAlienEscort, needed.surface) ||
            takeSpotterOfType(kAwacs, needed.air) || takeSpotterOfType(kAlienAwacs, needed.air)) {
            return;
        }
        if (alienSea) {
            requestSpotterType(kAlienEscort, needed.surface);
            requestSpotterType(kAlienAwacs, needed.air);
        } else {
            requestSpotterType(kEscort, needed.surface);
            requestSpotterType(kAwacs, needed.air);
        }
        return;
    }
    if (domainMask & kAttackLand) {
        if (takeSpotterOfType(kScout, needed.surface) || takeSpotterOfType(kAlienScout, needed.surface) ||
            takeSpotterOfType(kScanner, needed.surface) || takeSpotterOfType(kAlienScanner, needed.surface) ||
            takeSpotterOfType(kAwacs, needed.air) || takeSpotterOfType(kAlienAwacs, needed.air)) {
            return;
        }
        if (requestSpotterType(kScout, needed.surface) || requestSpotterType(kAlienScout, needed.surface)) return;
        if (alienLand) {
            requestSpotterType(kAlienScanner, needed.surface);
            requestSpotterType(kAlienAwacs, needed.air);
        } else {
            requestSpotterType(kScanner, needed.surface);
            requestSpotterType(kAwacs, needed.air);
        }
        return;
    }
    if (takeSpotterOfType(kAwacs, needed.air) || takeSpotterOfType(kAlienAwacs, needed.air)) return;
    requestSpotterType(kAlienAwacs, 0);
    requestSpotterType(kAwacs, 0);
}

bool TaskAttack::takeSpotterOfType(int32_t unitType, int16_t neededScan) {
    if (team >= kCensusTeamCount || !IsValidUnitType(unitType)) return false;
    const UnitValues* values = teamValuesOf(team, unitType);
    if (!values || values->scan < neededScan || gUnitCensus[team].count[unitType] == 0) return false;
    const SmartList& units = (gUnitTypes[unitType].flags & kMobileAirUnit) ? gAirEffectUnits : gMobileUnits;
    const int16_t attackPriority = getPriority();
    UNITINFO* chosen = nullptr;
    UNITINFO* firstFound = nullptr;
    for (ListNode* node = units.head(); node && !chosen; node = node->nextNode()) {
        UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->unit_type != unitType || unit->team != team || unit->hits == 0 || scanOf(unit) < neededScan) continue;
        if (unit == spotterUnit()) continue;
        Task* holder = CurrentTaskOf(unit);
        if (holder && holder->comparePriority(attackPriority) < 1) continue;
        // Each priority comparison asks the task's own window: two attacks of one base
        // priority whose kill tasks are far more urgent each find the other less urgent than
        // itself, and would take the spotter from each other without end (each loss starts
        // the loser's turn again). A holder is taken from only when this attack does not
        // find itself the less urgent one in turn.
        if (holder && holder != this && comparePriority(holder->getPriority()) > 0) continue;
        if (!holder) chosen = unit;
        if (!firstFound) firstFound = unit;
    }
    if (!chosen) chosen = firstFound;
    if (!chosen) return false;
    becomeSpotter(chosen, false);
    return true;
}

bool TaskAttack::requestSpotterType(int32_t unitType, int16_t neededScan) {
    if (team >= kCensusTeamCount || !IsValidUnitType(unitType)) return false;
    const UnitValues* values = teamValuesOf(team, unitType);
    if (!values || values->scan < neededScan) return false;
    const UnitCensus& census = gUnitCensus[team];
    if (!census.producible[unitType] && census.count[unitType] == 0) return false;
    if (UNITINFO* scout = spotterUnit()) {
        if (scout->unit_type != unitType) releaseSpotter();
    }
    for (int i = 0; i < requestedTypes.count(); ++i) {
        if (requestedTypes.at<int32_t>(i) == unitType) return true;
    }
    SmartPointer request(new TaskObtainUnits(this, getPosition()));
    request.as<TaskObtainUnits>()->addWish(unitType);
    requestedTypes.append(&unitType);
    gTaskManager.addTask(request.as<Task>());
    return true;
}

int16_t TaskAttack::getBestScan() {
    int16_t best = scanOf(spotterUnit());
    forEachRecruit([&](UNITINFO* unit, TaskKillUnit*) {
        best = std::max(best, scanOf(unit));
        return false;
    });
    return best;
}

// Orders and moves ---------------------------------------------------------------------

bool TaskAttack::orderUnit(Task* parentTask, UNITINFO* unit) {
    if (!unit || ended) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    const int16_t caution = phase < ATTACK_ADVANCE ? kCautionHighest : kCautionNormal;
    if (ConsiderRetreat(unit, parentTask, caution)) return true;
    if (phase == ATTACK_ENGAGE && unit->attack > 0) {
        TaskKillUnit* kill = current();
        if (!kill || !kill->target()) return false;
        const uint32_t at = kill->targetSquare();
        const int32_t speed = fullSpeedOf(unit), range = rangeOf(unit);
        int32_t radius = speed + range;
        if (radius * radius >= SquaredDistance(squareOf(unit), at)) radius = range;
        AttackSquareFinder finder(unit, false);
        if (finder.find(at, int16_t(radius))) {
            unit->AI_destination_x = int16_t(SquareX(finder.bestSquare));
            unit->AI_destination_y = int16_t(SquareY(finder.bestSquare));
            if (finder.bestSquare == squareOf(unit)) return true;
            if (finder.bestThreat <= kAttackSquareThreat) {
                StartMoveTask(unit, parentTask, kCautionNormal, unit->AI_destination_x, unit->AI_destination_y,
                              AttackMoveDone);
                return true;
            }
        } else if (parentTask && parentTask->getType() == kTaskKillUnit) {
            // No square to fire from: the recruit goes back to the pool for this turn.
            static_cast<TaskKillUnit*>(parentTask)->refuse(unit);
            return true;
        } else if (unit != spotterUnit()) {
            gTaskManager.releaseUnit(unit, false);
            return true;
        }
        // An armed spotter without a square to fire from keeps spotting and follows the
        // leader: let go, it would be the free unit the attack takes as its spotter again at
        // once, and the two would take turns without end within one turn.
    }
    UNITINFO* head = chooseLeader();
    if (!head) return false;
    SmartPointer heldLeader(head);
    orderLeader();
    if (ended || unit == head) return true;
    if (gPlayMode != kPlayRealTime && !IsUnitReadyForOrders(head)) return true;
    if (IsUnitAtDestination(unit)) return true;
    const uint32_t destination = getLeaderDestination();
    if (fullSpeedOf(unit) * 2 < UnitStepDistance(unit, head)) {
        return stepTowards(parentTask, unit, destination, caution);
    }
    findFormationSquare(unit);
    if (unit->AI_destination_x != unit->grid_x || unit->AI_destination_y != unit->grid_y) {
        SmartPointer move(new TaskMove(unit, parentTask, caution,
                                       MoveSquare{unit->AI_destination_x, unit->AI_destination_y}, AttackMoveDone));
        move.as<TaskMove>()->endAtTurnEnd = 1;
        gTaskManager.addTask(move.as<Task>());
        return true;
    }
    updatePhase();
    return true;
}

bool TaskAttack::stepTowards(Task* parentTask, UNITINFO* unit, uint32_t goal, int16_t caution) {
    if (!unit || unit->team >= kCombatTeamCount) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    int32_t transport = GetTransportTypeFor(unit, true);
    if (unit == leaderUnit() && transport < 0 && IsUnitTypeBuildable(kSeaTransport)) transport = kSeaTransport;
    ReachabilityMap reach(unit, kBlockOtherTeams, caution, transport);
    const UNITINFO* target = currentTarget();
    const bool hidden = phase < ATTACK_ADVANCE && (!isGroupSeen() || (target && !IsUnitVisibleToTeam(target, team)));
    if (activeKillTasks.count() == 0) return false;
    if (ConsiderRetreat(unit, parentTask, caution)) return true;
    TaskKillUnit* first = static_cast<TaskKillUnit*>(activeKillTasks.headItem());
    if (!first->target()) return false;
    const int enemy = first->target()->team;

    const bool landOnly = (domainMask & kAttackLand) != 0;
    const uint32_t best = FindLowThreatStep(unit, goal, reach, [&](int x, int y) {
        return (hidden && IsSquareDetectedBy(enemy, unit, x, y)) ||
               (landOnly && GetEffectiveTerrain(x, y) == kTerrainWater);
    });
    const int bestX = SquareX(best), bestY = SquareY(best);
    unit->AI_destination_x = int16_t(bestX);
    unit->AI_destination_y = int16_t(bestY);
    const bool isLeader = unit == leaderUnit();
    if (bestX == unit->grid_x && bestY == unit->grid_y) {
        if (isLeader) {
            if (phase == ATTACK_SEARCH) {
                phase = ATTACK_BOLD_SEARCH;
                wakeUnits();
            } else {
                leaderArrived = 1;
                updatePhase();
                pickCurrentKillTask();
            }
        }
        return false;
    }
    if (isLeader && phase < ATTACK_SEARCH) {
        forEachRecruit([unit](UNITINFO* other, TaskKillUnit*) {
            if (other != unit) other->AI_destination_x = 0, other->AI_destination_y = 0;
            return false;
        });
    }
    const int16_t moveCaution = unit->attack > 0 ? int16_t(kCautionNormal) : caution;
    SmartPointer move(new TaskMove(unit, parentTask ? parentTask : this, moveCaution,
                                   MoveSquare{int16_t(bestX), int16_t(bestY)}, AttackMoveDone));
    move.as<TaskMove>()->endAtTurnEnd = 1;
    gTaskManager.addTask(move.as<Task>());
    return true;
}

void TaskAttack::findStagingSquare(UNITINFO* head, int16_t caution) {
    if (!head || !current()) return;
    const TaskSquare at = current()->getPosition();
    const int px = at.x, py = at.y;
    const UNITINFO* target = currentTarget();
    const bool hidden = phase < ATTACK_ADVANCE && (!isGroupSeen() || (target && !IsUnitVisibleToTeam(target, team)));
    const int enemy = target ? target->team : -1;
    const bool landLeader = (head->flags & kMobileLandUnit) != 0;
    const bool seaLeader = (head->flags & kMobileSeaUnit) != 0;
    MapByteGrid grid = NewMapByteGrid();
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            const uint8_t terrain = GetTerrain(x, y);
            const bool usable = landLeader ? (terrain == kTerrainLand || (seaLeader && terrain == kTerrainWater))
                                           : terrain == kTerrainWater;
            if (!usable || (hidden && IsSquareDetectedBy(enemy, head, x, y))) continue;
            grid[x][y] = kMarkUsable;
        }
    }
    MaskThreatenedSquares(grid, head, caution, 0, 0, gMapWidth, gMapHeight);
    if (grid.contains(head->grid_x, head->grid_y)) grid[head->grid_x][head->grid_y] = kMarkUsable;
    const GridArea area = FillGridValue(grid, head->grid_x, head->grid_y, kMarkUsable, kMarkReached);
    const int e = StepDistanceBetween(int32_t(PackSquare(px, py)), int32_t(squareOf(head))) / 2;
    int bestX = head->grid_x, bestY = head->grid_y;
    int32_t bestScore = e;
    for (int r = 1; r < e && r < bestScore; ++r) {
        walkRing(px, py, r, 0, [&](int x, int y) {
            if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return false;
            if (!grid.contains(x, y) || grid[x][y] != kMarkReached) return false;
            const int32_t score = stepBetween(x, y, head->grid_x, head->grid_y) / 6 + stepBetween(x, y, px, py) / 2;
            if (score >= bestScore) return false;
            if ((domainMask & kAttackLand) && GetEffectiveTerrain(x, y) == kTerrainWater) return false;
            if (!mayStand(head, x, y)) return false;
            bestScore = score, bestX = x, bestY = y;
            return false;
        });
    }
    head->AI_destination_x = int16_t(bestX);
    head->AI_destination_y = int16_t(bestY);
}

void TaskAttack::findFormationSquare(UNITINFO* unit) {
    if (!unit) return;
    const uint32_t goal = getLeaderDestination();
    const int gx = SquareX(goal), gy = SquareY(goal);
    const int left = std::max(std::min<int>(unit->grid_x, gx - kFormationMargin), 0);
    const int top = std::max(std::min<int>(unit->grid_y, gy - kFormationMargin), 0);
    const int right = std::min(std::max<int>(unit->grid_x + 1, gx + kFormationMargin + 1), int(gMapWidth));
    const int bottom = std::min(std::max<int>(unit->grid_y + 1, gy + kFormationMargin + 1), int(gMapHeight));
    MapByteGrid grid = NewMapByteGrid();
    BuildPassabilityGrid(unit, grid, kBlockAllUnits, unit->attack > 0 ? kCautionNormal : kCautionHighest, left, top,
                         right, bottom);
    auto clearDestination = [&](const UNITINFO* other) {
        if (!other || other == unit) return;
        const int x = other->AI_destination_x, y = other->AI_destination_y;
        if (grid.contains(x, y) && x >= left && x < right && y >= top && y < bottom) grid[x][y] = 0;
    };
    forEachRecruit([&](UNITINFO* other, TaskKillUnit*) {
        clearDestination(other);
        return false;
    });
    clearDestination(spotterUnit());
    // Squares outside the grid's window count as not passable: the rings reach beyond it.
    auto passable = [&](int x, int y) {
        return x >= left && x < right && y >= top && y < bottom && grid.contains(x, y) && grid[x][y] != 0;
    };
    const int32_t D = stepBetween(gx, gy, unit->grid_x, unit->grid_y);
    int32_t bestScore = kFormationGoalWeight * D;
    int bestX = unit->grid_x, bestY = unit->grid_y;
    // The first side walked is the one across the unit's way to the goal.
    const int direction = GetDirection(int16_t(gx - unit->grid_x), int16_t(gy - unit->grid_y));
    const int firstSide = ((direction / 2) + 1) & 3;
    for (int r = 1; r < bestScore / 100; ++r) {
        walkRing(gx, gy, r, firstSide, [&](int x, int y) {
            if (!passable(x, y) || isReserved(team, x, y)) return false;
            const int32_t score =
                stepBetween(x, y, unit->grid_x, unit->grid_y) + kFormationGoalWeight * stepBetween(x, y, gx, gy);
            if (score < bestScore) bestScore = score, bestX = x, bestY = y;
            return false;
        });
    }
    unit->AI_destination_x = int16_t(bestX);
    unit->AI_destination_y = int16_t(bestY);
}

bool TaskAttack::wakeUnits() {
    if (UNITINFO* head = chooseLeader()) ScheduleMoveFinished(head, true);
    forEachRecruit([](UNITINFO* unit, TaskKillUnit* kill) {
        if (unit->speed > 0 && unit->isCurrentTask(kill)) ScheduleMoveFinished(unit, false);
        return false;
    });
    auto* support = static_cast<TaskSupportAttack*>(supportTask.as<Task>());
    return support && support->wakeUnits();
}
