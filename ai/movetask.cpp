// The move task (TaskMove, task type 22): one computer unit's move to a square for a parent task.
#include "ai/movetask.h"

#include <algorithm>
#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/basemanager.h"
#include "ai/combatmaps.h"
#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "ai/zoneclearing.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** Crossings a Bridge request fits: with a Shipyard, and without one. */
constexpr int32_t kBridgeCrossingWithShipyard = 10, kBridgeCrossingWithoutShipyard = 30;
/** Thresholds of danger: the most careful caution shuns any threat; a flight at any other
 *  caution shuns this much. */
constexpr int16_t kAnyThreat = 1;
constexpr int16_t kFlightThreat = 16;
/** The caution of a drop square's danger test. */
constexpr int32_t kDropCaution = 2;
/** Move costs of a step: a square counts 4 in the budget per point of speed. */
constexpr int32_t kCostPerSpeed = 4;
/** Samples per square of a flight's line test. */
constexpr int32_t kLineSamplesPerSquare = 4;
/** Kinds of the units a path square may hold: air units; land and sea units. */
constexpr uint32_t kAirKinds = kMobileAirUnit;
constexpr uint32_t kSurfaceKinds = kMobileLandUnit | kMobileSeaUnit;
// A unit whose parent is of one of these kinds rides in something that moves, so beginTurn looks
// for a drop square for it; a parent without these flags does not trigger that search.
constexpr uint32_t kMobileCarrierKinds = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

bool isAirUnit(const UNITINFO* unit) { return (unit->flags & kMobileAirUnit) != 0; }

// The bounds are tested before the census is indexed, so a type of -1 or a team beyond the census
// answers false.
bool owns(int team, int32_t type) {
    return team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount &&
           gUnitCensus[team].count[type] > 0;
}

bool canBuildOrOwn(int team, int32_t type) {
    return owns(team, type) || (team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount &&
                                gUnitCensus[team].producible[type] != 0);
}

// The unit's own values win; the team's values for the type stand in when it has none. Null for a
// team beyond the slots, so callers must test the result.
const UnitValues* valuesOf(const UNITINFO* unit) {
    if (const UnitValues* values = unit->base_values.as<UnitValues>()) return values;
    return unit->team < kTeamSlotCount ? GetUnitValues(gTeams[unit->team], unit->unit_type) : nullptr;
}

/** The unit's fire reserve: its full speed divided by its rounds, rounded up (rounds at
 *  least 1). */
int32_t fireReserve(const UNITINFO* unit) {
    const UnitValues* values = valuesOf(unit);
    const int32_t rounds = std::max<int32_t>(values ? values->rounds : 1, 1);
    // Adding rounds - 1 before dividing rounds up: a full speed of 10 with 3 rounds gives (10 + 2)
    // / 3 = 4.
    return (int32_t(unit->max_speed) + rounds - 1) / rounds;
}

// Left squared so that it can be compared with squared radii without a root. Neighbouring squares
// give 1, or 2 on a diagonal, which is why walkWaypoints takes anything above 2 as a gap.
int32_t squaredDistance(int ax, int ay, int bx, int by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

// A cost of 0 means that the unit cannot enter the square under the given flags; the callers test
// for it.
uint16_t moveCost(const UNITINFO* unit, int x, int y, uint32_t flags) {
    return GetSquareMoveCost(unit->unit_type, unit->team, x, y, flags);
}

// x lies in the low 16 bits and y in the high 16: 327683 = 5 * 65536 + 3 gives x 3, y 5. The
// unsigned cast keeps the sign bit from being smeared by the shift, and the int16_t casts bring
// negative coordinates back.
MoveSquare squareOf(int32_t packed) { return MoveSquare{int16_t(packed & 0xFFFF), int16_t(uint32_t(packed) >> 16)}; }

/** Whether a team other than the unit's covers the unit's square in its first coverage map
 *  (sight). */
bool seenByOtherTeam(const UNITINFO* unit) {
    if (!IsOnMap(unit->grid_x, unit->grid_y)) return false;
    const size_t index = size_t(unit->grid_y) * size_t(gMapWidth) + size_t(unit->grid_x);
    for (int t = 0; t < kTeamSlotCount; ++t) {
        if (t == unit->team || gTeams[t].kind == kTeamNone) continue;
        const std::vector<uint8_t>& coverage = gTeams[t].sight_counts;
        // The size test lets a team with an empty or short coverage map count as seeing nothing.
        if (index < coverage.size() && coverage[index] != 0) return true;
    }
    return false;
}

/** The integer square root, rounded to the nearest. */
int32_t roundedRoot(int32_t value) {
    int32_t root = 0;
    while ((root + 1) * (root + 1) <= value) ++root;
    // The half-way point between root and root + 1 squares to root * root + root + 0.25, so a
    // whole number above root * root + root rounds up: 6 gives 2, 7 gives 3.
    return value > root * root + root ? root + 1 : root;
}

/** The squares a path steps onto, from the square, in order. */
template <class Visit>
void forPathSquares(const GroundPath* path, int32_t fromSquare, Visit&& visit) {
    // The starting square itself is not visited, only the squares reached by each step. A visitor
    // that returns false ends the walk early.
    MoveSquare at = squareOf(fromSquare);
    for (int i = 0; i < path->stepCount(); ++i) {
        at.x = int16_t(at.x + path->step(i).dx);
        at.y = int16_t(at.y + path->step(i).dy);
        if (!visit(at)) return;
    }
}

// The cast is unchecked. It holds because the searches here are started with a TaskMove as their
// parent, and the callbacks get that parent back.
TaskMove* asMove(Task* task) { return static_cast<TaskMove*>(task); }

}  // namespace

bool AsksForCrossingBridges(int team, int32_t crossingLength) {
    // A team that already has a Sea Transport asks for no bridges. Otherwise the limit is
    // exclusive: with a Shipyard a crossing of 9 squares asks and one of 10 does not.
    if (owns(team, kSeaTransport)) return false;
    return crossingLength < (owns(team, kShipyard) ? kBridgeCrossingWithShipyard : kBridgeCrossingWithoutShipyard);
}

// Finds the first stretch of the path that the unit cannot enter itself. For land A, land B, water
// C, water D, land E, a land unit boards at B, drops at E, and the length is 2. The boarding
// square stays unknown if the unit can enter every square, and the drop square if the path ends
// before it can enter again.
TransportCrossing FindTransportCrossing(const UNITINFO* unit, const GroundPath* path, int32_t fromSquare) {
    TransportCrossing crossing;
    if (!unit || !path) return crossing;
    MoveSquare previous = squareOf(fromSquare);
    forPathSquares(path, fromSquare, [&](MoveSquare at) {
        const bool enterable = moveCost(unit, at.x, at.y, kTaskPathStandIn) != 0;
        if (!crossing.boarding.known()) {
            if (!enterable) {
                // The last square the unit could enter becomes the boarding square; if the very
                // first step is closed to it, that is the square the path starts from.
                crossing.boarding = previous;
                ++crossing.length;
            }
            previous = at;
            return true;
        }
        if (enterable) {
            crossing.drop = at;
            // Stopping here leaves later crossings on the same path out of the result.
            return false;
        }
        ++crossing.length;
        return true;
    });
    return crossing;
}

TaskMove::TaskMove(UNITINFO* mover, Task* parentTask, int16_t moveCaution, MoveSquare moveDestination,
                   MoveDoneCallback done)
    : Task(mover->team, parentTask, parentTask ? int16_t(-1) : kMovePriority),
      unit(mover),
      caution(moveCaution),
      stepTarget(moveDestination),
      target(moveDestination),
      destination(moveDestination),
      dropSquare(moveDestination),
      onDone(done) {
    team = mover->team;
    // Caution is settled once, here: a unit holding position ignores danger, and an armed one with
    // any caution at all is raised to the highest. An unarmed unit keeps what the caller gave, and
    // a caution of 0 stays 0.
    if (IsUnitHoldingPosition(mover)) {
        caution = kCautionNone;
    } else if (mover->attack > 0 && caution > 0) {
        caution = kCautionHighest;
    }
}

// For a unit already inside a carrier: there is no parent and no destination yet. beginTurn sets
// the destination from the carrier's place once it finds a drop square.
TaskMove::TaskMove(UNITINFO* carriedUnit, MoveDoneCallback done)
    : Task(carriedUnit->team, nullptr, kCarriedMovePriority), unit(carriedUnit), caution(kCautionHighest), onDone(done) {
    const UNITINFO* carrier = carriedUnit->parent_unit.as<UNITINFO>();
    transportType = carrier ? carrier->unit_type : -1;
}

TaskMove::~TaskMove() = default;

bool TaskMove::isCurrent() const {
    const UNITINFO* moving = mover();
    return moving && moving->isCurrentTask(const_cast<TaskMove*>(this));
}

// Up to 96 bytes are written, so the caller's buffer must hold that many. Squares are counted from
// 0 inside and shown from 1, so square 0,0 reads [1,1].
char* TaskMove::getStatusText(char* buffer) {
    constexpr size_t kSize = 96;
    const char* carrierName =
        IsValidUnitType(transportType) ? gUnitTypes[transportType].singularName : "";
    if (!mover()) {
        std::snprintf(buffer, kSize, "Move: finished.");
    } else if (waypoints.count() > 0) {
        const MoveSquare last = waypoint(waypoints.count() - 1);
        if (transportType < 0) {
            std::snprintf(buffer, kSize, "Move to [%i,%i]", last.x + 1, last.y + 1);
        } else {
            std::snprintf(buffer, kSize, "Move to [%i,%i] via [%i,%i] using %s", dropSquare.x + 1, dropSquare.y + 1,
                          last.x + 1, last.y + 1, carrierName);
        }
    } else if (transportType < 0) {
        std::snprintf(buffer, kSize, "Move: calculating.");
    } else {
        std::snprintf(buffer, kSize, "Move to [%i,%i] using %s", dropSquare.x + 1, dropSquare.y + 1, carrierName);
    }
    return buffer;
}

// Ends the task and reports the code to the parent. The local pointers keep the task, the unit and
// the parent alive while the members are cleared. Because the unit is cleared before the callback
// runs, a second call from within it finds no mover and returns, so the end is reported once at
// most.
void TaskMove::finishWith(int code) {
    SmartPointer self(this);
    SmartPointer moving(unit);
    UNITINFO* u = mover();
    if (!u) return;  // ended already
    u->removeTask(this, false);
    SmartPointer told(parent);
    unit = nullptr;
    zone = nullptr;
    parent = nullptr;
    // Only a parent that still exists is told; a move without one ends silently.
    if (onDone && told.isNotNull()) onDone(told.as<Task>(), u, code);
    gTaskManager.removeTask(this);
}

// Ends the task without calling the callback, unlike finishWith, so the parent learns nothing
// through it.
void TaskMove::finish() {
    SmartPointer self(this);
    if (UNITINFO* u = mover()) {
        SmartPointer moving(u);
        u->removeTask(this, true);
    }
    unit = nullptr;
    zone = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskMove::unitRemoved(UNITINFO* removed) {
    if (removed && removed == mover()) finishWith(kMoveCancelled);
}

void TaskMove::addUnit(UNITINFO* added) {
    if (added && added == mover() && isCurrent()) ScheduleMoveFinished(added, true);
}

void TaskMove::begin() {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u) return;
    SmartPointer moving(u);
    // Earlier move tasks let go of the unit before this one goes on top of its tasks.
    DetachUnitFromMoveTasks(u);
    u->pushTask(this);
    // A unit that is off the map cannot be planned for yet, so it waits for beginTurn. One on the
    // map plans at once unless a carrier type is already set.
    if (u->status & kStatusOffMap) {
        scheduleTurnStart(true);
    } else if (transportType < 0) {
        plan(true);
    }
}

void TaskMove::beginTurn() {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u) return;
    const UNITINFO* carrier = u->parent_unit.as<UNITINFO>();
    // The unknown drop square marks a carried unit whose place to land has not been looked for.
    // The search starts at the carrier's square, and the reminder goes to the carrier, since that
    // is the unit that has to act. If no square is found the destination stays unknown, and the
    // next turn start ends the task through the branch below.
    if ((u->status & kStatusOffMap) && carrier && (carrier->flags & kMobileCarrierKinds) && !dropSquare.known()) {
        dropSquare = MoveSquare{carrier->grid_x, carrier->grid_y};
        findDropSquare();
        ScheduleMoveFinished(u->parent_unit.as<UNITINFO>(), true);
    } else if (!destination.known()) {
        SmartPointer moving(u);
        u->clearTasks();
        finish();
        return;
    }
    // While a zone request is pending nothing is started; requestFinished resumes the move.
    if (!mover() || zone.isNotNull() || !isCurrent()) return;
    // A move on foot, or one still walking to its boarding square, goes on with its waypoints. A
    // move by carrier with no waypoints left is planned afresh.
    if (transportType < 0 || waypoints.count() > 0) {
        if (u->speed > 0) ScheduleMoveFinished(u, true);
    } else {
        plan(true);
    }
}

void TaskMove::endTurn() {
    UNITINFO* u = mover();
    if (!u || !isCurrent()) return;
    // Only a move marked to end with the turn, on foot and out of speed, stops here. Any speed
    // left is used by a further round of orders, unless a zone is still being cleared.
    if (endAtTurnEnd && u->speed == 0 && transportType < 0) {
        finishWith(kMoveStopped);
    } else if (u->speed > 0 && zone.isNull()) {
        giveOrders(u);
    }
}

// Planning -------------------------------------------------------------------------------

bool TaskMove::isFar() const {
    const UNITINFO* u = mover();
    return StepDistance(destination.x - u->grid_x, destination.y - u->grid_y) / 2 >= u->max_speed;
}

// The caller must hold the new request in a SmartPointer. The goal options make the search accept
// squares around the destination as plan does, through goalDistance.
TaskPathRequest* TaskMove::newPlanRequest(uint32_t blockingFlags, int32_t requestCaution) const {
    auto* request = new TaskPathRequest(mover(), blockingFlags, destination.x, destination.y);
    request->setGoalOptions(goalDistance, goalFlag, 1);
    request->setCaution(requestCaution);
    return request;
}

void TaskMove::plan(bool allowStoredPath) {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u) return;
    // Being within the goal distance counts as arrival. With a distance of 2, an offset of 2,0
    // gives 4 <= 4 and arrives, while 2,1 gives 5 and still has to move.
    if (squaredDistance(u->grid_x, u->grid_y, destination.x, destination.y) <=
        int32_t(goalDistance) * goalDistance) {
        finishWith(kMoveArrived);
        return;
    }
    pathWasStored = 0;
    // A distant move on foot is first searched at the highest caution, whatever its own. planFound
    // sees the differing caution on failure and searches again at the move's own.
    const int32_t requestCaution = (isFar() && transportType < 0) ? int32_t(kCautionHighest) : caution;
    SmartPointer request(newPlanRequest(kTaskPathTerrain, requestCaution));
    if (allowStoredPath) {
        request.as<TaskPathRequest>()->mayUseStoredPath = 1;
        request.as<TaskPathRequest>()->withoutTransport = transportType < 0 ? 1 : 0;
    }
    FindPathForTask(this, request.as<TaskPathRequest>(), planFound, searchCancelled);
}

void TaskMove::planFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored) {
    TaskMove* move = asMove(parent);
    SmartPointer self(move);
    UNITINFO* u = move->mover();
    if (!u) return;
    if (path) {
        move->pathWasStored = stored ? 1 : 0;
        const UNITINFO* standIn = request->proxy_unit.as<UNITINFO>();
        move->transportType = standIn ? standIn->unit_type : -1;
        move->target = move->destination;
        move->dropSquare = move->destination;
        // Only new, distant, most careful paths are stored here, so a short or riskier route is
        // not offered for reuse. The team test guards the index into gComputerPlayers.
        if (!stored && request->caution == kCautionHighest && move->isFar() && u->team < kPlayerTeamCount) {
            SmartArray copy(path->getStepArray(), true);
            gComputerPlayers[u->team].addStoredPath(new StoredPath(u, move->transportType, copy));
        }
        if (move->transportType < 0) {
            move->takePath(path, square);
        } else {
            move->useTransportPath(path, square);
        }
        return;
    }
    // On failure the search falls back in order: the move's own caution, then a carrier, then
    // giving up. The second request carries the move's own caution, so this branch cannot repeat
    // itself.
    if (request->caution != move->caution) {
        SmartPointer again(move->newPlanRequest(kTaskPathTerrain, move->caution));
        FindPathForTask(move, again.as<TaskPathRequest>(), planFound, searchCancelled);
    } else if (move->transportType < 0) {
        move->planTransport();
    } else {
        move->finishWith(kMoveNoWay);
    }
}

void TaskMove::searchCancelled(Task* parent, TaskPathRequest*) { asMove(parent)->finishWith(kMoveCancelled); }

void TaskMove::takePath(GroundPath* path, int32_t fromSquare) {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u) return;
    waypoints.data()->clear();
    // On foot the route may end as soon as it is within the goal distance. With a carrier the
    // radius is 0, because the unit must stand on the boarding square itself.
    const int32_t goal = transportType < 0 ? int32_t(goalDistance) * goalDistance : 0;
    forPathSquares(path, fromSquare, [&](MoveSquare at) {
        // The square is added before the test, so the one that reaches the goal is still part of
        // the route and the rest of the path is cut off.
        waypoints.append(&at);
        return squaredDistance(at.x, at.y, target.x, target.y) > goal;
    });
    // A new route counts as not started, which lets a later failure lead to a new plan or to
    // kMoveNoWay instead of kMoveStopped.
    moved = 0;
    if (waypoints.count() > 0) {
        ScheduleMoveFinished(u, true);
    } else if (transportType < 0) {
        finishWith(kMoveNoWay);
    } else {
        ScheduleMoveFinished(u, false);
    }
}

// Picks one carrier type to search with, the first that fits in the order below. Units whose
// terrain includes water get no carrier, and the move ends.
void TaskMove::planTransport() {
    UNITINFO* u = mover();
    if (!u) return;
    const int32_t type = u->unit_type;
    if (IsValidUnitType(type) && (gUnitTypes[type].terrainMask & kTerrainWater)) {
        finishWith(kMoveNoWay);
        return;
    }
    // Infiltrators and infantry prefer an Apc, but only while no other team sees them. If this
    // case applies and the Apc cannot be built, the move ends without trying the other carriers.
    if ((type == kInfiltrator || type == kInfantry) && canBuildOrOwn(team, kApc) && !seenByOtherTeam(u)) {
        if (IsUnitTypeBuildable(kApc)) {
            planVia(kApc);
        } else {
            finishWith(kMoveNoWay);
        }
        return;
    }
    // Air carriers must already be owned here, while sea carriers may also be merely producible.
    // viaFound loosens this for air carriers when another carrier finds no path.
    if (owns(team, kAlienAirTransport)) return planVia(kAlienAirTransport);
    if (owns(team, kAirTransport)) return planVia(kAirTransport);
    if (canBuildOrOwn(team, kAlienSeaTransport)) return planVia(kAlienSeaTransport);
    if (canBuildOrOwn(team, kSeaTransport)) return planVia(kSeaTransport);
    finishWith(kMoveNoWay);
}

// The search is still made for the mover, with the carrier type set as its proxy, and at the
// move's own caution.
void TaskMove::planVia(int32_t carrierType) {
    SmartPointer self(this);
    if (!mover()) return;
    SmartPointer request(newPlanRequest(kTaskPathStandIn, caution));
    request.as<TaskPathRequest>()->setProxyType(carrierType);
    FindPathForTask(this, request.as<TaskPathRequest>(), viaFound, searchCancelled);
}

void TaskMove::viaFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored) {
    TaskMove* move = asMove(parent);
    SmartPointer self(move);
    if (!move->mover()) return;
    const UNITINFO* standIn = request->proxy_unit.as<UNITINFO>();
    const int32_t carrierType = standIn ? standIn->unit_type : -1;
    if (path) {
        move->transportType = carrierType;
        move->pathWasStored = stored ? 1 : 0;
        move->useTransportPath(path, square);
        return;
    }
    // Air carriers are tried only after a carrier of another type has failed. A failed air search
    // ends the move, which keeps the two methods from calling each other without end.
    if (carrierType != kAirTransport && carrierType != kAlienAirTransport) {
        if (canBuildOrOwn(move->team, kAlienAirTransport)) return move->planVia(kAlienAirTransport);
        if (canBuildOrOwn(move->team, kAirTransport)) return move->planVia(kAirTransport);
    }
    move->finishWith(kMoveNoWay);
}

void TaskMove::useTransportPath(GroundPath* path, int32_t fromSquare) {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u) return;
    const TransportCrossing crossing = FindTransportCrossing(u, path, fromSquare);
    const MoveSquare boarding = crossing.boarding, drop = crossing.drop;
    if (!boarding.known()) {
        // The unit can walk all the way: it goes without a carrier.
        transportType = -1;
        takePath(path, fromSquare);
        return;
    }
    // The path ends where the unit cannot be put down. A stored path may be out of date, so a new
    // one is searched; plan clears pathWasStored, so the same result from a new path ends the
    // move.
    if (!drop.known()) {
        if (pathWasStored) {
            plan(false);
        } else {
            finishWith(kMoveNoWay);
        }
        return;
    }
    // From here the walk aims at the boarding square; the destination itself is kept for later
    // plans.
    target = boarding;
    dropSquare = drop;
    if (!pathWasStored && u->team < kPlayerTeamCount) {
        SmartArray copy(path->getStepArray(), true);
        gComputerPlayers[u->team].addStoredPath(new StoredPath(u, transportType, copy));
    }
    if (transportType == kSeaTransport && AsksForCrossingBridges(team, crossing.length) && team < kPlayerTeamCount) {
        const MoveSquare at = squareOf(fromSquare);
        if (TaskManageBuildings* manager = AsBaseManager(gComputerPlayers[team].findBaseManager(at.x, at.y))) {
            forPathSquares(path, fromSquare, [&](MoveSquare square) {
                // A bridge is asked for only on squares that the unit cannot enter and a bridge
                // can, which leaves the rest of the path alone.
                if (moveCost(u, square.x, square.y, kTaskPathStandIn) == 0 &&
                    GetSquareMoveCost(kBridge, team, square.x, square.y, kTaskPathStandIn) != 0) {
                    manager->planBridgeAt(TaskSquare{square.x, square.y}, this);
                }
                return true;
            });
        }
    }
    joinTransport(transportType);
    // Joining a transport may have ended this task, so the unit is checked again before anything
    // is ordered.
    if (!mover()) return;
    // On the boarding square there is nothing to walk, so orders are given at once. Elsewhere
    // takePath cuts the route at the boarding square.
    if (u->grid_x == boarding.x && u->grid_y == boarding.y) {
        giveOrders(u);
    } else {
        takePath(path, fromSquare);
    }
}

void TaskMove::joinTransport(int32_t carrierType) {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u) return;
    transportType = carrierType;
    SmartPointer best;
    int16_t bestDistance = 0;
    const int32_t from = PackSquare(u->grid_x, u->grid_y);
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        Task* task = static_cast<Task*>(item);
        if (task->team != team || task->getType() != kTaskTransport || TransportCarrierType(task) != carrierType) {
            return false;
        }
        const TaskSquare at = task->getPosition();
        const int16_t distance = StepDistanceBetween(PackSquare(at.x, at.y), from);
        // The distance is compared first, so TransportCanServe is asked only of tasks that would
        // become the best. At equal distance the first one found stays.
        if ((best.isNull() || distance < bestDistance) && TransportCanServe(task, this)) {
            best = task;
            bestDistance = distance;
        }
        return false;
    });
    if (Task* transport = best.as<Task>()) {
        TransportAddPassenger(transport, this);
        u->addDependentTask(transport);
        return;
    }
    // No transport task can take the unit, so one is made for it; if none could be made, nothing
    // is added.
    if (Task* made = NewTransportTask(this, carrierType)) gTaskManager.addTask(made);
}

void TaskMove::findDropSquare() {
    UNITINFO* u = mover();
    if (!u || !dropSquare.known()) return;
    const auto usable = [&](int x, int y, uint32_t flags) {
        return moveCost(u, x, y, flags) != 0 && !IsSquareDangerousForUnit(u, x, y, kDropCaution);
    };
    // The starting square must also be free of blocking units. The squares around it, searched
    // below, are tested for terrain and danger only.
    if (IsOnMap(dropSquare.x, dropSquare.y) && usable(dropSquare.x, dropSquare.y, kTaskPathUnitsBlock)) {
        destination = dropSquare;
        return;
    }
    static constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // north, east, south, west
    for (int r = 1;; ++r) {
        // Each ring starts at its south-west corner and takes 2 * r steps along each side, ending
        // where it began. Ring 1 tests 8 squares, ring 2 tests 16, so a nearer ring always wins.
        int x = dropSquare.x - r, y = dropSquare.y + r;
        bool inside = false;
        for (const auto& side : kSides) {
            for (int step = 0; step < 2 * r; ++step) {
                x += side[0];
                y += side[1];
                if (!IsOnMap(x, y)) continue;
                inside = true;
                if (usable(x, y, kTaskPathTerrain)) {
                    dropSquare = MoveSquare{int16_t(x), int16_t(y)};
                    destination = dropSquare;
                    return;
                }
            }
        }
        // A ring wholly off the map means that larger ones are too. This ends the search, with the
        // destination unchanged.
        if (!inside) return;
    }
}

// Stepping -------------------------------------------------------------------------------

int16_t TaskMove::threatLimit() const {
    const UNITINFO* u = mover();
    // At the highest caution a threat of 1 is too much. Otherwise a threat is refused once it
    // reaches the unit's hits: with 12 hits left, 11 is accepted and 12 is not.
    return caution == kCautionHighest ? kAnyThreat : int16_t(u->hits);
}

int16_t TaskMove::threatAt(MoveSquare square) const {
    const UNITINFO* u = mover();
    if (u->team >= kCombatTeamCount) return kThreatNone;
    return gCombatMaps[u->team].getThreat(u, square.x, square.y);
}

void TaskMove::trimWaypoints() {
    UNITINFO* u = mover();
    const int count = waypoints.count();
    if (count == 0) return;
    if (caution > 0) {
        // The check starts at the second waypoint, so danger on the very next square does not
        // cancel the route. Danger on a later one clears the whole route and the carrier, and
        // giveOrders then decides whether to plan anew or end.
        for (int i = 1; i < count; ++i) {
            if (threatAt(waypoint(i)) >= threatLimit()) {
                waypoints.data()->clear();
                transportType = -1;
                return;
            }
        }
    }
    int nearest = 0;
    int16_t nearestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const int16_t distance = int16_t(StepDistance(waypoint(i).x - u->grid_x, waypoint(i).y - u->grid_y) / 2);
        // Taking the later of two equal distances skips as much of the route as possible.
        // Distances of 3, 2, 2, 3 choose index 2, and the two waypoints before it go.
        if (i == 0 || distance <= nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    // A waypoint the unit already stands on is dropped as well, so the first one left is still
    // ahead of it.
    const int drop = nearestDistance == 0 ? nearest + 1 : nearest;
    for (int i = 0; i < drop; ++i) waypoints.data()->removeAt(0);
}

// Picks the farthest waypoint this turn's speed reaches. A speed of 3 gives a budget of 12: three
// straight steps of cost 4, or two diagonal ones of 4 * 3 / 2 = 6. The budget is tested before
// each step, so the last may overrun it. A single step has a budget of 1, spent by the first
// square that costs anything.
bool TaskMove::chooseStepTarget() {
    UNITINFO* u = mover();
    stepTarget = MoveSquare{u->grid_x, u->grid_y};
    int32_t budget = singleStep ? 1 : kCostPerSpeed * int32_t(u->speed);
    int32_t lastCost = -1;
    for (int i = 0; i < waypoints.count() && budget > 0; ++i) {
        const MoveSquare next = waypoint(i);
        int32_t cost = moveCost(u, next.x, next.y, kTaskPathTerrain);
        if (next.x != stepTarget.x && next.y != stepTarget.y) cost = cost * 3 / 2;
        budget -= cost;
        stepTarget = next;
        lastCost = cost;
    }
    // Still -1 when there was no waypoint or no budget, and 0 when the last square reached cannot
    // be entered; neither is a usable target.
    if (lastCost <= 0) return false;
    if (caution > 0 && threatAt(stepTarget) >= threatLimit()) return false;
    u->MoveTo_grid_x = stepTarget.x;
    u->MoveTo_grid_y = stepTarget.y;
    return true;
}

// Carries the move on by one step. False means only that the unit is not this task's or that the
// task is not current; every other outcome, waiting and ending included, returns true.
bool TaskMove::giveOrders(UNITINFO* ordered) {
    SmartPointer self(this);
    UNITINFO* u = mover();
    if (!u || ordered != u || !isCurrent()) return false;
    SmartPointer moving(u);
    // The unit may have passed to a team that the computer does not play; its tasks are then
    // dropped.
    if (!IsComputerTeam(u->team)) {
        u->clearTasks();
        finish();
        return true;
    }
    if (u->status & kStatusOffMap) return true;  // the carrier puts it down
    if (caution > 0 && ConsiderRetreat(u, nullptr, int16_t(caution))) return true;
    trimWaypoints();
    // An empty route with a carrier means waiting to be picked up. Without one, a move that has
    // already gone some way reports kMoveStopped, a stored path gets one new search, and a new
    // path reports kMoveNoWay.
    if (waypoints.count() == 0) {
        if (transportType >= 0) return true;  // the transport moves the unit
        if (moved) {
            finishWith(kMoveStopped);
        } else if (pathWasStored) {
            transportType = -1;
            target = destination;
            plan(false);
        } else {
            finishWith(kMoveNoWay);
        }
        return true;
    }
    if (u->speed == 0) {
        if (endAtTurnEnd && transportType < 0) finishWith(kMoveStopped);
        return true;
    }
    // With a full speed of 6 and 2 rounds the reserve is 3, so at a speed of 3 or less the unit
    // keeps its movement for firing.
    if (caution > 0 && CanUnitOutrangeThreats(u, u->grid_x, u->grid_y) && int32_t(u->speed) <= fireReserve(u)) {
        return true;  // it stays and fights this turn
    }
    if (!chooseStepTarget()) {
        noStepTarget();
        return true;
    }
    if (isAirUnit(u)) {
        airStep();
        return true;
    }
    // Following the waypoints directly saves a search. Only when they have a gap or are blocked is
    // a path to the step target looked for, limited to what the speed can pay.
    if (walkWaypoints()) return true;
    auto* request = new TaskPathRequest(u, kTaskPathUnitsBlock, stepTarget.x, stepTarget.y);
    SmartPointer held(request);
    request->setMaxCost(int16_t(kCostPerSpeed * u->speed));
    request->setCaution(caution);
    request->setOptionFlag(caution > 0 ? 1 : 0);
    FindPathForTask(this, request, stepPathFound, searchCancelled);
    return true;
}

void TaskMove::noStepTarget() {
    if (moved) {
        finishWith(kMoveStopped);
    } else if (pathWasStored) {
        waypoints.data()->clear();
        transportType = -1;
        target = destination;
        plan(false);
    } else {
        finishWith(kMoveNoWay);
    }
}

void TaskMove::stepPathFound(Task* parent, TaskPathRequest*, int32_t, GroundPath* path, bool) {
    TaskMove* move = asMove(parent);
    SmartPointer self(move);
    UNITINFO* u = move->mover();
    if (!u) return;
    if (path) {
        // Another task may have come to the front while the search ran; then the path is not used.
        if (move->isCurrent()) move->startMove(path);
        return;
    }
    // Blocked by units: a way that walks through them shows whether the own team blocks it.
    auto* detour = new TaskPathRequest(u, kTaskPathTerrain, move->stepTarget.x, move->stepTarget.y);
    SmartPointer held(detour);
    detour->setMaxCost(int16_t(kCostPerSpeed * u->speed));
    detour->setCaution(move->caution);
    FindPathForTask(move, detour, detourFound, searchCancelled);
}

// The way that ignores units was searched. No path here means the terrain or danger stops the
// move. A path with own units standing on it leads to a zone request, and a free one is walked at
// once.
void TaskMove::detourFound(Task* parent, TaskPathRequest*, int32_t square, GroundPath* path, bool) {
    TaskMove* move = asMove(parent);
    SmartPointer self(move);
    UNITINFO* u = move->mover();
    if (!u) return;
    if (!path) {
        move->noStepTarget();
        return;
    }
    SmartPointer zone(new Zone(u, move));
    auto* clear = zone.as<Zone>();
    // The zone takes in the unit's own square as well as each square of the path.
    clear->addSquare(u->grid_x, u->grid_y);
    const uint32_t kinds = isAirUnit(u) ? kAirKinds : kSurfaceKinds;
    bool blocked = false;
    bool onPathItself = false;
    MoveSquare last{u->grid_x, u->grid_y};
    forPathSquares(path, square, [&](MoveSquare at) {
        clear->addSquare(at.x, at.y);
        last = at;
        const UNITINFO* standing = FindTeamUnitOfKindAt(at.x, at.y, u->team, kinds);
        // Finding the unit itself on a square of its own path ends the move with kMoveNoWay.
        if (standing == u) onPathItself = true;
        if (standing && standing != u) blocked = true;
        return true;
    });
    if (onPathItself) {
        move->finishWith(kMoveNoWay);
        return;
    }
    if (blocked) {
        clear->strict = move->strict;
        move->zone = zone;
        // Once the request is taken the move waits with its zone set, and requestFinished goes on
        // from there.
        if (u->team < kPlayerTeamCount && gComputerPlayers[u->team].requestZoneClear(clear) != 0) return;
        // No zone task took it, so nobody clears the way: the move ends as when no step is
        // found, rather than asking again for ever.
        move->zone = nullptr;
        if (move->strict) {
            move->finishWith(kMoveStopped);
        } else {
            move->noStepTarget();
        }
        return;
    }
    move->stepTarget = last;
    if (move->isCurrent()) move->startMove(path);
}

// The zone is released first, since beginTurn and endTurn stay idle while it is set. A strict move
// ends if clearing failed; any other tries again with the way as it is.
void TaskMove::requestFinished(SmartObject* request, bool success) {
    if (request && request == zone.get()) zone = nullptr;
    if (!mover()) return;
    if (success || !strict) {
        ScheduleMoveFinished(mover(), true);
    } else {
        finishWith(kMoveStopped);
    }
}

bool TaskMove::isLineSafe(MoveSquare square) const {
    if (caution == 0) return true;
    const UNITINFO* u = mover();
    const int32_t dx = square.x - u->grid_x, dy = square.y - u->grid_y;
    // Four samples per square of straight distance: an offset of 3,4 is 5 squares long, and the
    // root of 16 * 25 gives 20 samples. An offset of 0,0 gives none, so the division below is
    // never reached with 0.
    const int32_t samples = roundedRoot(kLineSamplesPerSquare * kLineSamplesPerSquare * (dx * dx + dy * dy));
    const int16_t limit = caution == kCautionHighest ? kAnyThreat : kFlightThreat;
    for (int32_t i = 0; i < samples; ++i) {
        // Multiplying before dividing keeps the fraction of a square that whole-number division
        // would lose. The samples start at the unit and stop short of the target square's end
        // point.
        const int32_t px = u->x + kPixelsPerSquare * dx * i / samples;
        const int32_t py = u->y + kPixelsPerSquare * dy * i / samples;
        const MoveSquare under{int16_t(px / kPixelsPerSquare), int16_t(py / kPixelsPerSquare)};
        if (threatAt(under) >= limit) return false;
    }
    return true;
}

void TaskMove::airStep() {
    UNITINFO* u = mover();
    if (!u || !isCurrent()) return;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != u->team) return;
    int last = -1;
    for (int i = 0; i < waypoints.count(); ++i) {
        if (waypoint(i) == stepTarget) {
            last = i;
            break;
        }
    }
    int chosen = -1;
    // Works back from the step target towards the unit, so the farthest waypoint with a safe line
    // and a free square is chosen.
    for (int i = last; i >= 0 && chosen < 0; --i) {
        const MoveSquare at = waypoint(i);
        if (!isLineSafe(at)) continue;
        bool tryNearer = false;
        if (const SmartList* there = gUnitsBySquare.findUnitsAt(at.x, at.y)) {
            for (ListNode* node = there->head(); node && !tryNearer; node = node->nextNode()) {
                UNITINFO* other = node->item.as<UNITINFO>();
                if (other == u || !isAirUnit(other)) continue;
                if (other->orders == ORDER_MOVE && other->state != STATE_READY) {
                    // The other flier moves on only between passes: asking again within
                    // this pass would repeat without end.
                    if (waitedInPass != gFrameStartTick) {
                        // Recording the pass allows one reminder for each pass, however often this
                        // point is reached.
                        waitedInPass = gFrameStartTick;
                        scheduleTurnEnd(false);
                    }
                    return;
                }
                // An own flier standing there with movement to spare is asked to leave, once per
                // airZoneAsked, and this unit waits. If the request is refused, the next call
                // finds the flag set and looks for a nearer waypoint.
                if (other->team == u->team && other->speed > 1 && (zone.isNotNull() || !airZoneAsked)) {
                    if (zone.isNull()) {
                        SmartPointer asked(new Zone(u, this));
                        asked.as<Zone>()->addSquare(at.x, at.y);
                        asked.as<Zone>()->strict = strict;
                        zone = asked;
                        airZoneAsked = 1;
                        if (u->team >= kPlayerTeamCount || gComputerPlayers[u->team].requestZoneClear(asked.as<Zone>()) == 0) {
                            zone = nullptr;
                        }
                    }
                    return;
                }
                // Any other flier on the square, such as another team's or one without enough
                // speed, will not be waited for.
                tryNearer = true;
            }
        }
        if (!tryNearer) {
            // The square may be empty now but already be the goal of an own flier under way; two
            // fliers would then end on the same square.
            for (ListNode* node = gAirEffectUnits.head(); node && !tryNearer; node = node->nextNode()) {
                const UNITINFO* other = node->item.as<UNITINFO>();
                tryNearer = other != u && other->team == u->team && other->orders == ORDER_MOVE &&
                            other->MoveTo_grid_x == at.x && other->MoveTo_grid_y == at.y;
            }
        }
        if (!tryNearer) {
            chosen = i;
        } else if (i == 1) {
            return;  // the second waypoint is taken too: wait
        }
    }
    // With no waypoint chosen the unit goes to the first one.
    const MoveSquare to = waypoint(chosen < 0 ? 0 : chosen);
    u->MoveTo_grid_x = to.x;
    u->MoveTo_grid_y = to.y;
    moved = 1;
    u->aiFlags &= ~kAiHoldPosition;
    u->issueOrders(ORDER_MOVE, STATE_START);
}

// Builds this turn's path straight from the waypoints up to the step target. It returns false,
// with nothing ordered, if two squares are not neighbours, a unit or the terrain blocks one, or
// the target is not among them; giveOrders then searches.
bool TaskMove::walkWaypoints() {
    UNITINFO* u = mover();
    if (waypoints.count() == 0) return false;
    const MoveSquare first = waypoint(0);
    if (squaredDistance(first.x, first.y, u->grid_x, u->grid_y) > 2) return false;
    SmartPointer path(new GroundPath());
    auto* steps = path.as<GroundPath>();
    MoveSquare at{u->grid_x, u->grid_y};
    bool reached = false;
    for (int i = 0; i < waypoints.count() && !reached; ++i) {
        const MoveSquare next = waypoint(i);
        if (squaredDistance(next.x, next.y, at.x, at.y) > 2) return false;
        if (moveCost(u, next.x, next.y, kTaskPathUnitsBlock) == 0) return false;
        steps->addStep(next.x - at.x, next.y - at.y);
        at = next;
        reached = next == stepTarget;
    }
    if (!reached) return false;
    steps->x_end = at.x;
    steps->y_end = at.y;
    // A move that waits for a carrier keeps the drop square its crossing found.
    if (transportType < 0) dropSquare = destination;
    startMove(steps);
    return true;
}

// Turns a path into the actual move order. Where the unit can outrange the threats at its target,
// the path is first shortened so that the speed needed for firing is left over.
void TaskMove::startMove(GroundPath* path) {
    SmartPointer self(this);
    SmartPointer held(path);
    UNITINFO* u = mover();
    if (!u || !path || !isCurrent()) return;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != u->team) return;
    SmartPointer given(path);
    if (caution > 0 && CanUnitOutrangeThreats(u, stepTarget.x, stepTarget.y)) {
        const int32_t reserve = fireReserve(u);
        // With a speed of 6 and a reserve of 2 the budget is 4 * (6 - 2) = 16, enough for four
        // straight steps of cost 4.
        int32_t budget = kCostPerSpeed * (int32_t(u->speed) - reserve);
        MoveSquare at{u->grid_x, u->grid_y};
        int fitting = 0;
        bool firstImpassable = false;
        for (int i = 0; i < path->stepCount(); ++i) {
            const PathStep step = path->step(i);
            const MoveSquare next{int16_t(at.x + step.dx), int16_t(at.y + step.dy)};
            const int32_t cost = StepCost(moveCost(u, next.x, next.y, kTaskPathUnitsBlock), step.dx, step.dy);
            if (cost == 0) {
                firstImpassable = i == 0;
                break;
            }
            budget -= cost;
            if (budget < 0) break;
            at = next;
            ++fitting;
        }
        if (fitting > 0) {
            stepTarget = at;
            if (!isAirUnit(u) && path->stepCount() > fitting) {
                // A new path is built instead of cutting the given one, which may be held
                // elsewhere. Fliers need none, as they are sent to the target square directly.
                auto* shorter = new GroundPath(at.x, at.y);
                for (int i = 0; i < fitting; ++i) shorter->addStep(path->step(i).dx, path->step(i).dy);
                given = shorter;
            }
        } else if (!firstImpassable) {
            // Not even one step fits beside the reserve. The speed is set to the reserve, clamped
            // to what the 8-bit field can hold, and no move is ordered.
            u->speed = uint8_t(std::clamp<int32_t>(reserve, 0, 255));
            return;  // it keeps its movement to fire
        }
    }
    u->MoveTo_grid_x = stepTarget.x;
    u->MoveTo_grid_y = stepTarget.y;
    moved = 1;
    u->aiFlags &= ~kAiHoldPosition;
    if (isAirUnit(u)) {
        u->issueOrders(ORDER_MOVE, STATE_START);
        return;
    }
    // Path and target must be set before the orders, since the walk follows them. The dependent
    // tasks are woken last, when the unit is already under way.
    u->path = given;
    u->setOrders(ORDER_MOVE, STATE_GO);
    u->wakeDependentTasks();
}

// The task has no callback and no parent, so its end is reported to nobody. A null unit gives a
// null pointer.
SmartPointer NewCarriedUnitMoveTask(UNITINFO* carried) {
    if (!carried) return SmartPointer();
    SmartPointer task(new TaskMove(carried, nullptr));
    gTaskManager.addTask(task.as<Task>());
    return task;
}

// The task is handed to the task manager as well as returned, so the caller may keep the pointer
// to follow the move. A null mover creates nothing.
SmartPointer StartMoveTask(UNITINFO* mover, Task* parentTask, int16_t moveCaution, int16_t x, int16_t y,
                           MoveDoneCallback done) {
    if (!mover) return SmartPointer();
    SmartPointer task(new TaskMove(mover, parentTask, moveCaution, MoveSquare{x, y}, done));
    gTaskManager.addTask(task.as<Task>());
    return task;
}
