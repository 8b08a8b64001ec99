// The computer teams' carriers: the transport of passenger moves (TaskTransport, task type 42)
// and the search for a square to let a passenger out (TaskDump, task type 15).
#include "ai/transporttasks.h"

#include <algorithm>
#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/movetask.h"
#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/retreattasks.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "ai/zoneclearing.h"
#include "world/gamestate.h"
#include "world/loading.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** How near a carrier must come to load or let out: an air carrier onto the square, others
 *  within this step distance. */
constexpr int16_t kGroundCarrierReach = 3;
/** The caution of an APC's reach, and of the other carriers'. */
constexpr int32_t kApcCaution = 2, kCarrierCaution = 3;
/** The danger caution of a square a passenger is let out on. */
constexpr int32_t kDropDanger = 2;
/** Kinds of the units that hold a drop square. */
constexpr uint32_t kSurfaceKinds = kMobileLandUnit | kMobileSeaUnit;

// Goes by the unit's flags, whereas giveOrders picks its reach by unit type, so a further air
// carrier type has to be covered in both places.
bool isAirCarrier(const UNITINFO* carrier) { return (carrier->flags & kMobileAirUnit) != 0; }

// Left squared because the callers compare these values for order or against a small bound: an
// offset of 3 and 4 gives 25, and no root is needed.
int32_t squaredDistance(int ax, int ay, int bx, int by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

// The cast checks nothing at run time. It holds because the passenger list, the cargo list and the
// current passenger are filled from TaskMove pointers alone.
TaskMove* asMove(SmartObject* item) { return static_cast<TaskMove*>(static_cast<Task*>(item)); }

// Looks at the unit's current task alone: a unit whose move lies beneath some other task counts
// here as having no move.
TaskMove* moveOf(UNITINFO* unit) {
    Task* current = CurrentTaskOf(unit);
    return current && current->getType() == kTaskMove ? static_cast<TaskMove*>(current) : nullptr;
}

/** Whether the carrier reaches the square (an air carrier) or a square of the 3 x 3 block
 *  round it (others). */
bool reachesDrop(UNITINFO* carrier, ReachabilityMap& reach, int x, int y) {
    // An air carrier has to stand on the square itself, so a reachable neighbour does not help it.
    if (isAirCarrier(carrier)) return reach.canReach(x, y);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            // The map check comes first so that a drop square at the map's edge does not query the
            // reachability map outside its range.
            if (IsOnMap(x + dx, y + dy) && reach.canReach(x + dx, y + dy)) return true;
        }
    }
    return false;
}

/** A carried unit's move on code 0 reminds the unit (urgently while it can still move). */
void carrierMoveDone(Task* parent, UNITINFO* unit, int code) {
    if (!parent || !unit || !MoveReachedGoal(code)) return;
    ScheduleMoveFinished(unit, unit->speed > 0);
}

// End of a drive to a drop square. When there was no way, a TaskDump is started to pick another
// square; other results go on to carrierMoveDone, whose reminder brings the carrier back to
// giveOrders.
void dropMoveDone(Task* parent, UNITINFO* unit, int code) {
    auto* transport = static_cast<TaskTransport*>(parent);
    // The call-back may arrive after the transport has changed or lost its carrier; a result for
    // another unit is ignored.
    if (!transport || unit != transport->carrierUnit()) return;
    if (code == kMoveNoWay) {
        TaskMove* move = transport->current();
        // One dump per passenger move and turn: a dump that found nothing leaves the move
        // for the next turn rather than asking again at once.
        if (!move || (transport->dumpedMove.get() == move && transport->dumpedTurn == int32_t(gTurnNumber))) return;
        // Move and turn are noted together, so a different passenger move in the same turn, or the
        // same move in a later turn, may still get its dump.
        transport->dumpedMove = move;
        transport->dumpedTurn = int32_t(gTurnNumber);
        SmartPointer dump(new TaskDump(transport, move, unit));
        gTaskManager.addTask(dump.as<Task>());
        return;
    }
    carrierMoveDone(parent, unit, code);
}

// End of a drive to a waiting passenger. Unlike a failed drop, a failed pick-up costs the
// passenger its place, and the carrier turns to the next choice.
void pickUpMoveDone(Task* parent, UNITINFO* unit, int code) {
    auto* transport = static_cast<TaskTransport*>(parent);
    if (!transport || unit != transport->carrierUnit()) return;
    if (code == kMoveNoWay) {
        // choosePassenger may end the transport and take it out of the manager, so this reference
        // keeps the object alive until the function returns.
        SmartPointer self(transport);
        if (TaskMove* move = transport->current()) transport->givePassengerUp(move);
        // A false result means that the transport has already wound up and let the carrier go, so
        // there is nothing left to remind it of.
        if (transport->choosePassenger()) ScheduleMoveFinished(unit, true);
        return;
    }
    carrierMoveDone(parent, unit, code);
}

}  // namespace

bool IsCarrierType(int32_t type) {
    return type == kApc || type == kSeaTransport || type == kAirTransport || type == kAlienSeaTransport ||
           type == kAlienAirTransport;
}

bool CanCarrierPickUp(UNITINFO* carrier, UNITINFO* unit, ReachabilityMap& reach) {
    TaskMove* move = moveOf(unit);
    // A move without a known drop square cannot be served, since neither the reach test below nor
    // the later unloading would have a goal.
    if (!carrier || !move || !move->dropSquare.known()) return false;
    if (carrier->unit_type == kApc && unit->unit_type != kInfantry && unit->unit_type != kInfiltrator) return false;
    if (unit->grid_x == move->dropSquare.x && unit->grid_y == move->dropSquare.y) return false;
    if (!IsUnitReadyForOrders(carrier) || (carrier->status & kStatusOffMap)) return false;
    // The pick-up leg is tested on the unit's exact square even for ground and sea carriers; the 3
    // x 3 block applies to the drop square alone.
    if (!reach.canReach(unit->grid_x, unit->grid_y)) return false;
    return reachesDrop(carrier, reach, move->dropSquare.x, move->dropSquare.y);
}

// TaskTransport ----------------------------------------------------------------------------

TaskTransport::TaskTransport(TaskMove* first, int32_t type)
    : Task(first->team, nullptr, first->getPriority()), carrierType(type), currentPassenger(first) {
    team = first->team;
    passengers.append(first);
    // Registers this task with the passenger's unit. The link has to be undone whenever the move
    // leaves the list, as childFinished, unitLoaded, givePassengerUp, choosePassenger and windUp
    // do.
    if (UNITINFO* unit = first->mover()) unit->addDependentTask(this);
}

TaskMove* TaskTransport::current() const { return asMove(currentPassenger.get()); }

bool TaskTransport::canReleaseUnit(UNITINFO* unit) { return unit != carrierUnit(); }

char* TaskTransport::getStatusText(char* buffer) {
    constexpr size_t kSize = 128;
    const char* carrierName = IsValidUnitType(carrierType) ? gUnitTypes[carrierType].singularName : "";
    const UNITINFO* ride = carrierUnit();
    // Waiting is reported while a request is still open and no carrier has come; after that the
    // text follows the current passenger's state.
    if (!ride && request.isNotNull()) {
        std::snprintf(buffer, kSize, "Transport units: Waiting for %s.", carrierName);
        return buffer;
    }
    const TaskMove* move = current();
    const UNITINFO* unit = move ? move->mover() : nullptr;
    // A unit off the map is taken to be aboard, so the same flag separates the pick-up text from
    // the drop-off text. Squares are shown counted from one: grid 0 prints as 1.
    if (unit && !(unit->status & kStatusOffMap)) {
        std::snprintf(buffer, kSize, "Transport units: pick up %s at [%i,%i]", unit->getDisplayName().c_str(),
                      unit->grid_x + 1, unit->grid_y + 1);
    } else if (unit && ride && ride->storage > 0) {
        std::snprintf(buffer, kSize, "Transport units: drop off %s at [%i,%i]", unit->getDisplayName().c_str(),
                      move->dropSquare.x + 1, move->dropSquare.y + 1);
    } else {
        std::snprintf(buffer, kSize, "Transport units:  doing nothing. ");
    }
    return buffer;
}

void TaskTransport::getBounds(TaskBounds* bounds) {
    if (const UNITINFO* ride = carrierUnit()) {
        *bounds = TaskBounds{ride->grid_x, ride->grid_y, ride->grid_x + 1, ride->grid_y + 1};
    } else if (const TaskMove* move = current()) {
        *bounds = TaskBounds{move->target.x, move->target.y, move->target.x + 1, move->target.y + 1};
    } else {
        Task::getBounds(bounds);
    }
}

void TaskTransport::addUnit(UNITINFO* unit) {
    // A transport has one carrier for its life: further units, and units of another type, are
    // turned away without being given this task.
    if (!unit || carrier.isNotNull() || unit->unit_type != carrierType) return;
    // Needed because choosePassenger winds the transport up when nobody is left to serve, which
    // could otherwise drop the last reference in the middle of this method.
    SmartPointer self(this);
    carrier = unit;
    unit->pushTask(this);
    if (choosePassenger()) ScheduleMoveFinished(unit, true);
}

void TaskTransport::begin() {
    SmartPointer self(this);
    // With a carrier already in hand no request is made; the task is just put on the carrier.
    if (UNITINFO* ride = carrierUnit()) {
        ride->pushTask(this);
        return;
    }
    const TaskMove* move = current();
    const TaskSquare site = move ? TaskSquare{move->target.x, move->target.y} : TaskSquare{};
    request = new TaskObtainUnits(this, site);
    request.as<TaskObtainUnits>()->addWish(carrierType);
    gTaskManager.addTask(request.as<Task>());
}

void TaskTransport::childFinished(Task* child) {
    if (!child) return;
    SmartPointer self(this);
    // The finished request is merely forgotten. The carrier itself arrives through addUnit.
    if (child == request.get()) {
        request = nullptr;
        return;
    }
    // A finished task that is not a listed passenger changes nothing here. That includes the move
    // of a unit already aboard, which unitLoaded took off the list.
    if (!passengers.findNode(child)) return;
    passengers.remove(child);
    if (UNITINFO* unit = asMove(child)->mover()) unit->removeDependentTask(this);
    if (child == currentPassenger.get()) {
        if (UNITINFO* ride = carrierUnit()) {
            // The carrier was serving the move that just ended, so its drive is dropped and it is
            // reminded to choose again. If another passenger's move ends, the drive goes on.
            DetachUnitFromMoveTasks(ride);
            ScheduleMoveFinished(ride, true);
        }
        currentPassenger = nullptr;
    }
}

void TaskTransport::endTurn() {
    // While a drive, a dump or another task lies on top of this one, the carrier is busy and is
    // left alone.
    if (UNITINFO* ride = carrierUnit(); ride && CurrentTaskOf(ride) == this) giveOrders(ride);
}

// The order matters: passengers first, then the carrier, then the request, and removal from the
// manager last. The fields are cleared before outside calls so that calls coming back into this
// task find it empty.
void TaskTransport::windUp(bool giveUp) {
    SmartPointer self(this);
    WalkList(passengers, [&](SmartObject* item) {
        TaskMove* move = asMove(item);
        // On giving up, the moves also change or forget their carrier type; on a plain finish they
        // keep it and lose just their link to this task.
        if (giveUp) {
            givePassengerUp(move);
        } else if (UNITINFO* unit = move->mover()) {
            unit->removeDependentTask(this);
        }
        return false;
    });
    passengers.clear();
    currentPassenger = nullptr;
    // The carrier is forgotten before it is let go: the release tells this task that the unit
    // left it, which must find nothing more to do.
    SmartPointer ride(carrier);
    carrier = nullptr;
    if (UNITINFO* unit = ride.as<UNITINFO>()) gTaskManager.releaseUnit(unit, false);
    if (Task* asked = request.as<Task>()) {
        SmartPointer held(asked);
        // Cleared before finish is called, so a childFinished call coming back for the request
        // matches nothing.
        request = nullptr;
        asked->finish();
    }
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskTransport::finish() { windUp(false); }

void TaskTransport::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    if (unit == carrierUnit()) {
        // Forgotten before winding up, so that windUp does not try to release a unit that is
        // already lost.
        carrier = nullptr;
        windUp(true);
        return;
    }
    // A passenger's unit lost (its move ended with it, so the move no longer names it): the
    // move is dropped as an ended one is, and a carrier that waited for it chooses again
    // rather than waiting for the turn's end.
    WalkList(passengers, [&](SmartObject* item) {
        TaskMove* move = asMove(item);
        if (!move->mover() || move->mover() == unit) childFinished(move);
        return false;
    });
}

// Once aboard, the move leaves the waiting list. From then on it is found through the carrier's
// cargo by collectCargoMoves, which is why the transport can go on with an empty passenger list.
void TaskTransport::unitLoaded(UNITINFO* ride, UNITINFO* cargo) {
    if (!ride || ride != carrierUnit() || !cargo) return;
    SmartPointer self(this);
    WalkList(passengers, [&](SmartObject* item) {
        TaskMove* move = asMove(item);
        if (move->mover() != cargo) return false;
        passengers.remove(move);
        cargo->removeDependentTask(this);
        return true;
    });
    ScheduleMoveFinished(ride, true);
}

void TaskTransport::unitUnloaded(UNITINFO* ride, UNITINFO* cargo) {
    if (!cargo) return;
    // The ride is over, so the move no longer names a carrier type. Otherwise choosePassenger,
    // which takes units with a type set as waiting for a ride, could fetch the unit again.
    if (TaskMove* move = moveOf(cargo)) move->transportType = -1;
    ScheduleMoveFinished(cargo, true);
    ScheduleMoveFinished(ride, false);
}

void TaskTransport::requestFinished(SmartObject*, bool success) {
    UNITINFO* ride = carrierUnit();
    // A carrier that is not idle is left to its present orders; one that awaits orders is reminded
    // so that it takes its next step.
    if (success && ride && ride->orders == ORDER_AWAIT) ScheduleMoveFinished(ride, false);
}

// Takes a move on when it does not lie behind work the carrier already has nearer by. Equal
// distances are accepted.
bool TaskTransport::canServe(TaskMove* move) {
    UNITINFO* ride = carrierUnit();
    // Cargo aboard counts against the capacity here, but passengers still waiting do not.
    if (ride && (ride->hits == 0 || ride->storage >= CarrierCapacity(ride))) return false;
    UNITINFO* unit = move ? move->mover() : nullptr;
    if (!unit) return false;
    // With nobody waiting and nobody aboard, distance does not matter and the move is taken.
    if (passengers.count() == 0 && (!ride || ride->storage == 0)) return true;
    // Before a carrier has come there is no position to measure from, so the limit is the number
    // waiting: with a capacity of 5, a fifth move is taken and a sixth is refused.
    if (!ride) return passengers.count() < (IsValidUnitType(carrierType) ? CarrierCapacityOfType(carrierType, team) : 0);
    const int16_t newDistance = UnitStepDistance(ride, unit);
    // A waiting unit nearer to the carrier than the new one refuses it: with the new unit at
    // distance 8, one waiting at 6 refuses and one at 8 does not.
    const bool nearerPassenger = WalkList(passengers, [&](SmartObject* item) {
        const UNITINFO* waiting = asMove(item)->mover();
        return waiting && UnitStepDistance(ride, waiting) < newDistance;
    });
    if (nearerPassenger) return false;
    if (ride->storage == 0) return true;
    SmartList cargo;
    // Collecting may create moves for cargo units that have none, so this question can change
    // state.
    collectCargoMoves(cargo);
    const int32_t at = PackSquare(ride->grid_x, ride->grid_y);
    // The same rule for cargo: a known drop square nearer to the carrier than the new unit means
    // that the carrier should unload first, and the move is refused.
    return !WalkList(cargo, [&](SmartObject* item) {
        const TaskMove* carried = asMove(item);
        return carried->dropSquare.known() &&
               StepDistanceBetween(at, PackSquare(carried->dropSquare.x, carried->dropSquare.y)) < newDistance;
    });
}

void TaskTransport::addPassenger(TaskMove* move) {
    if (!move) return;
    SmartPointer self(this);
    passengers.append(move);
    if (currentPassenger.isNull()) currentPassenger = move;
    if (UNITINFO* ride = carrierUnit()) {
        // The present drive was chosen without the new passenger; dropping it and reminding the
        // carrier leads to a fresh choice by distance.
        DetachUnitFromMoveTasks(ride);
        ScheduleMoveFinished(ride, true);
    }
}

void TaskTransport::collectCargoMoves(SmartList& moves) {
    UNITINFO* ride = carrierUnit();
    if (!ride) return;
    int found = 0;
    WalkList(gMobileUnits, [&](SmartObject* item) {
        // The cargo count bounds the walk, so it stops once that many units have been found
        // instead of going through the rest of the list.
        if (found >= ride->storage) return true;
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        // A unit is aboard when it is off the map and its parent unit is this carrier; either sign
        // alone is not enough.
        if (unit->team != team || !(unit->status & kStatusOffMap) || unit->parent_unit.get() != ride) return false;
        // Counted before its move is looked up, since a cargo unit without a usable move still
        // fills one of the places.
        ++found;
        TaskMove* move = moveOf(unit);
        if (!move) {
            // The pointer holds the new task while the unit's current task is read again. If that
            // is still not a move, the unit is left out of the result.
            SmartPointer made = NewCarriedUnitMoveTask(unit);
            move = moveOf(unit);
        }
        if (move) moves.append(move);
        return false;
    });
}

void TaskTransport::givePassengerUp(TaskMove* move) {
    if (!move) return;
    SmartPointer self(this);
    // The list may hold the last reference to the move, which is still used after its removal.
    SmartPointer held(move);
    passengers.remove(move);
    if (move == current()) currentPassenger = nullptr;
    UNITINFO* unit = move->mover();
    if (!unit) return;
    // A unit aboard keeps its carrier type, because it still has to be brought out.
    if (!(unit->status & kStatusOffMap)) {
        if (move->transportType == kApc && IsUnitTypeBuildable(kAirTransport)) {
            move->planVia(kAirTransport);
        } else {
            move->transportType = -1;
        }
    }
    unit->removeDependentTask(this);
}

// Picks the nearest piece of work, measured in a straight line from the carrier: a waiting
// passenger, a stranded unit or a drop square. With the carrier at 10,10, a passenger at 13,14
// measures 25 and a drop square at 10,14 measures 16, so the drop goes first. Ties keep the
// earlier find.
bool TaskTransport::choosePassenger() {
    UNITINFO* ride = carrierUnit();
    if (!ride) return false;
    SmartPointer self(this);
    SmartPointer held(ride);
    // The choice is made afresh on each call, so a nearer goal can replace the one served so far.
    currentPassenger = nullptr;
    int32_t bestMeasure = 0;
    // A full carrier looks at no pick-ups, which also spares building the reachability map.
    if (ride->storage < CarrierCapacity(ride)) {
        ReachabilityMap reach(ride, kTaskPathTerrain, ride->unit_type == kApc ? kApcCaution : kCarrierCaution, -1);
        WalkList(passengers, [&](SmartObject* item) {
            TaskMove* move = asMove(item);
            UNITINFO* unit = move->mover();
            if (!unit) {
                passengers.remove(move);
                return false;
            }
            // Already aboard, or no longer asking for a carrier: the move does not belong among
            // those waiting and is cleaned out here.
            if ((unit->status & kStatusOffMap) || move->transportType < 0) {
                passengers.remove(move);
                unit->removeDependentTask(this);
                return false;
            }
            const int32_t measure = squaredDistance(ride->grid_x, ride->grid_y, unit->grid_x, unit->grid_y);
            // Listed passengers are not tested for reach. One that cannot be reached shows up when
            // the drive fails, and pickUpMoveDone then gives it up.
            if (currentPassenger.isNull() || measure < bestMeasure) {
                currentPassenger = move;
                bestMeasure = measure;
            }
            return false;
        });
        // Stranded land units of the team whose moves could use the ride.
        WalkList(gMobileUnits, [&](SmartObject* item) {
            UNITINFO* unit = static_cast<UNITINFO*>(item);
            if (unit->team != team || !(unit->flags & kMobileLandUnit) || unit == ride) return false;
            TaskMove* move = moveOf(unit);
            // A unit with no speed left counts as stranded whatever its move says; one that can
            // still move counts only if its move already names a carrier type.
            if (!move || !IsUnitReadyForOrders(unit) || (unit->speed != 0 && move->transportType < 0)) return false;
            const int32_t measure = squaredDistance(ride->grid_x, ride->grid_y, unit->grid_x, unit->grid_y);
            // The cheap distance comparison comes before the reach tests, so units that could not
            // win are skipped early.
            if (currentPassenger.isNotNull() && measure >= bestMeasure) return false;
            if (!CanCarrierPickUp(ride, unit, reach)) return false;
            // A stranded unit becomes the current passenger without joining the list. If it is not
            // loaded, a later choice has to find it again.
            currentPassenger = move;
            bestMeasure = measure;
            return false;
        });
    }
    if (ride->storage > 0) {
        SmartList cargo;
        collectCargoMoves(cargo);
        // Drop squares compete with the pick-ups on the same measure, since bestMeasure carries
        // over from the walks above.
        WalkList(cargo, [&](SmartObject* item) {
            TaskMove* move = asMove(item);
            if (!move->mover() || !move->dropSquare.known()) return false;
            const int32_t measure = squaredDistance(ride->grid_x, ride->grid_y, move->dropSquare.x, move->dropSquare.y);
            if (currentPassenger.isNull() || measure < bestMeasure) {
                currentPassenger = move;
                bestMeasure = measure;
            }
            return false;
        });
    }
    if (currentPassenger.isNotNull()) return true;
    // Nothing to serve ends the transport at once. Callers must hold a reference to it and must
    // not go on using the carrier after a false result.
    windUp(false);
    return false;
}

void TaskTransport::driveTo(int16_t x, int16_t y, int16_t reach, void (*done)(Task*, UNITINFO*, int)) {
    UNITINFO* ride = carrierUnit();
    SmartPointer held(ride);
    // When no drive can be started, the call-back is run directly with the no-way code, so a goal
    // without a free side is handled just like a drive that failed on its way.
    if (!StartCarrierDrive(ride, this, kCautionHighest, x, y, reach > 0, done)) done(this, ride, kMoveNoWay);
}

// One step of the carrier: retreat if needed, choose the work, then either act on the spot or
// start a drive. Drives end in a reminder, so pick-up and drop-off are made up of repeated calls.
bool TaskTransport::giveOrders(UNITINFO* unit) {
    UNITINFO* ride = carrierUnit();
    if (!unit || unit != ride || CurrentTaskOf(ride) != this) return false;
    SmartPointer self(this);
    SmartPointer held(ride);
    // Retreat comes before the choice of a passenger; a carrier sent away keeps this task and
    // chooses again later.
    if (ConsiderRetreat(ride, nullptr, kCautionHighest)) return true;
    if (!choosePassenger()) return false;
    TaskMove* move = current();
    UNITINFO* passenger = move ? move->mover() : nullptr;
    if (!passenger) return false;
    // Zero makes air carriers come exactly onto the square, and it also tells driveTo not to look
    // for a square beside the goal.
    const int16_t reach =
        (ride->unit_type == kAirTransport || ride->unit_type == kAlienAirTransport) ? 0 : kGroundCarrierReach;
    if ((passenger->status & kStatusOffMap) && ride->storage > 0) {
        if (!move->dropSquare.known()) return true;
        const int32_t drop = PackSquare(move->dropSquare.x, move->dropSquare.y);
        if (StepDistanceBetween(PackSquare(ride->grid_x, ride->grid_y), drop) <= reach) {
            unloadAt(passenger);
        } else {
            driveTo(move->dropSquare.x, move->dropSquare.y, reach, dropMoveDone);
        }
        return true;
    }
    // The passenger cannot be loaded at the moment. The carrier keeps it as its goal and waits for
    // a later step.
    if ((passenger->status & kStatusOffMap) || !IsUnitReadyForOrders(passenger)) return true;
    if (UnitStepDistance(ride, passenger) <= reach) {
        loadUnit(passenger);
        return true;
    }
    const bool toUnit = ride->unit_type == kApc || ride->unit_type == kAirTransport ||
                        ride->unit_type == kAlienAirTransport;
    // The APC and the air transports go to where the unit stands now; the sea transports go to the
    // target square of its move, where the two meet.
    const MoveSquare meet = toUnit ? MoveSquare{passenger->grid_x, passenger->grid_y} : move->target;
    // The squared distance is held against the reach. For reach 3 a diagonal neighbour measures 2
    // and the carrier stays, while two squares straight off measure 4 and it drives. For reach 0
    // any other square starts a drive.
    if (squaredDistance(ride->grid_x, ride->grid_y, meet.x, meet.y) > reach) {
        driveTo(meet.x, meet.y, reach, pickUpMoveDone);
    }
    return true;
}

void TaskTransport::loadUnit(UNITINFO* unit) {
    UNITINFO* ride = carrierUnit();
    if (!unit || !ride || CurrentTaskOf(ride) != this) return;
    // In turn-based play units are loaded in the team's own turn alone; at other times the call
    // does nothing and a later step tries again.
    if (gPlayMode == kPlayTurnBased && gTurnTeam != team) return;
    if (!IsUnitReadyForOrders(unit)) return;
    const int16_t distance = UnitStepDistance(unit, ride);
    if (isAirCarrier(ride)) {
        // The air carrier does the loading itself, so the unit needs no speed, but both must be on
        // the same square.
        if (distance == 0) TakeUpIntoAirCarrier(ride, unit);
        return;
    }
    // Here the unit walks in by its own step, so it has to be near and have speed left.
    if (distance > kGroundCarrierReach || unit->speed == 0) return;
    EnterCarrierByOneStep(unit, ride);
}

void TaskTransport::unloadAt(UNITINFO* cargo) {
    UNITINFO* ride = carrierUnit();
    TaskMove* move = cargo ? moveOf(cargo) : nullptr;
    // The cargo may have been let out or moved to another carrier since it was chosen, so its
    // parent unit is checked again before any order is given.
    if (!ride || !move || !move->dropSquare.known() || cargo->parent_unit.get() != ride) return;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != team) return;
    LetCargoOutAt(ride, cargo, move->dropSquare.x, move->dropSquare.y, this);
}

// Loading and letting out ------------------------------------------------------------------

bool StartCarrierDrive(UNITINFO* carrier, Task* parent, int16_t caution, int16_t x, int16_t y, bool beside,
                       MoveDoneCallback done) {
    int16_t goalX = x, goalY = y;
    // The first search treats units as obstacles. If it finds nothing, the second goes by terrain
    // alone, so a goal whose neighbours are all occupied for now still gets a drive.
    if (beside && !isAirCarrier(carrier) &&
        !FindSquareBeside(carrier, x, y, 1, kTaskPathUnitsBlock, -1, goalX, goalY) &&
        !FindSquareBeside(carrier, x, y, 1, kTaskPathTerrain, -1, goalX, goalY)) {
        return false;
    }
    SmartPointer move(new TaskMove(carrier, parent, caution, MoveSquare{goalX, goalY}, done));
    gTaskManager.addTask(move.as<Task>());
    return true;
}

int16_t CarrierCapacityOfType(int32_t type, int team) {
    // The team indexes gTeams below, so the range check has to come first.
    if (!IsValidUnitType(type) || team < 0 || team >= kTeamSlotCount) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], type);
    return values ? values->storage : 0;
}

void EnterCarrierByOneStep(UNITINFO* unit, UNITINFO* carrier) {
    SmartPointer held(unit);
    unit->MoveTo_grid_x = carrier->grid_x;
    unit->MoveTo_grid_y = carrier->grid_y;
    SmartPointer path(new GroundPath(carrier->grid_x, carrier->grid_y));
    // The single step carries the whole offset: from 5,5 to a carrier at 6,5 it is 1,0. The unit
    // must therefore stand next to the carrier before this is called.
    path.as<GroundPath>()->addStep(carrier->grid_x - unit->grid_x, carrier->grid_y - unit->grid_y);
    unit->path = path;
    unit->releaseFromSquare();
    unit->setOrders(ORDER_MOVE_TO_ENTER, STATE_GO);
    // In remote play the path is built here and not by an order the other side sees, so it is sent
    // along.
    if (gRemotePlay) RMT_SendUnitPath(unit, 0);
}

void TakeUpIntoAirCarrier(UNITINFO* carrier, UNITINFO* unit) {
    // For the load order the carrier's parent unit names the unit to take up, so it is set before
    // the order is issued.
    carrier->setParentUnit(unit);
    carrier->issueOrders(ORDER_LOAD, STATE_START);
}

void LetCargoOutAt(UNITINFO* carrier, UNITINFO* cargo, int16_t x, int16_t y, Task* requester) {
    // With a unit of the team on the square nothing is let out in this call and neither unit's
    // orders change; the drop has to be tried again once the square is free.
    if (UNITINFO* occupant = FindTeamUnitOfKindAt(x, y, carrier->team, kSurfaceKinds)) {
        // An occupant busy with orders may leave by itself, so clearing is asked for just when it
        // is idle. The team check keeps the index into gComputerPlayers in range.
        if (IsUnitReadyForOrders(occupant) && carrier->team < kPlayerTeamCount) {
            SmartPointer zone(new Zone(cargo, requester));
            zone.as<Zone>()->addSquare(x, y);
            gComputerPlayers[carrier->team].requestZoneClear(zone.as<Zone>());
        }
        return;
    }
    carrier->MoveTo_grid_x = x;
    carrier->MoveTo_grid_y = y;
    cargo->MoveTo_grid_x = x;
    cargo->MoveTo_grid_y = y;
    // Set before the order, for the same reason as in loading: it tells the carrier which of its
    // cargo units is meant.
    carrier->setParentUnit(cargo);
    if (isAirCarrier(carrier)) {
        carrier->issueOrders(ORDER_UNLOAD, STATE_START);
    } else {
        carrier->issueOrders(ORDER_ACTIVATE, STATE_READY);
    }
}

// TaskDump ---------------------------------------------------------------------------------

TaskDump::TaskDump(Task* transport, TaskMove* passengerMove, UNITINFO* carrierUnit)
    : Task(transport->team, transport, -1), move(passengerMove), carrier(carrierUnit) {}

char* TaskDump::getStatusText(char* buffer) {
    constexpr size_t kSize = 96;
    const TaskMove* passenger = asMove(move.get());
    const UNITINFO* unit = passenger ? passenger->mover() : nullptr;
    if (!passenger) {
        std::snprintf(buffer, kSize, "Dump unit task, null move.");
    } else if (!unit) {
        std::snprintf(buffer, kSize, "Dump unit task, null unit.");
    } else {
        std::snprintf(buffer, kSize, "Find a place to unload %s",
                      IsValidUnitType(unit->unit_type) ? gUnitTypes[unit->unit_type].singularName : "");
    }
    return buffer;
}

void TaskDump::begin() {
    SmartPointer self(this);
    UNITINFO* ride = carrier.as<UNITINFO>();
    if (!ride) {
        end();
        return;
    }
    // With the dump on top, the transport is no longer the carrier's current task, so its endTurn
    // and giveOrders leave the carrier alone during the search.
    ride->pushTask(this);
    // The walk starts on the south-west corner of the 3 x 3 ring. From there two steps north, two
    // east, two south and two west visit its 8 squares and end on the starting corner.
    side = 2;
    direction = 0;
    left = side;
    x = int16_t(ride->grid_x - 1);
    y = int16_t(ride->grid_y + 1);
    ringOnMap = 0;
    search();
}

void TaskDump::search() {
    SmartPointer self(this);
    UNITINFO* ride = carrier.as<UNITINFO>();
    TaskMove* passenger = asMove(move.get());
    UNITINFO* unit = passenger ? passenger->mover() : nullptr;
    if (!ride || !unit) {
        end();
        return;
    }
    SmartPointer heldRide(ride), heldUnit(unit);
    // A carrier already in danger searches with no caution and accepts dangerous drop squares too,
    // since staying put is no better. Otherwise both the way and the square must pass the danger
    // tests.
    const bool underFire = IsSquareDangerousForUnit(ride, ride->grid_x, ride->grid_y, kCautionHighest);
    ReachabilityMap reach(ride, kTaskPathTerrain, underFire ? kCautionNone : kCautionHighest, -1);
    const auto qualifies = [&](int sx, int sy) {
        // A move cost of zero means that the passenger's type cannot enter the square. Units are
        // counted as blocking, so occupied squares drop out as well.
        if (GetSquareMoveCost(unit->unit_type, unit->team, sx, sy, kTaskPathUnitsBlock) == 0) return false;
        if (!underFire && IsSquareDangerousForUnit(unit, sx, sy, kDropDanger)) return false;
        return reachesDrop(ride, reach, sx, sy);
    };
    static constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // north, east, south, west
    // Rings are walked from the inside out and the first fitting square wins, so a square in a
    // nearer ring goes before one further out.
    for (;;) {
        // One step along the current side; the ring's corner comes last.
        x = int16_t(x + kSides[direction / 2][0]);
        y = int16_t(y + kSides[direction / 2][1]);
        --left;
        if (IsOnMap(x, y)) {
            ringOnMap = 1;
            if (qualifies(x, y)) {
                passenger->dropSquare = MoveSquare{x, y};
                // The move's destination is changed too, so it is aimed at the square where the
                // unit is let out and not at its former goal.
                passenger->destination = passenger->dropSquare;
                break;
            }
        }
        if (left > 0) continue;
        // The direction runs 0, 2, 4, 6 and is halved to index kSides; reaching 8 means that the
        // four sides are done.
        direction = int16_t(direction + 2);
        left = side;
        if (direction < 8) continue;
        // The ring is done: the next one, unless none of this one lay on the map.
        if (!ringOnMap) break;
        ringOnMap = 0;
        // Two longer per side and one square further out to the south-west: the second ring starts
        // at offset -2,+2 with sides of 4 and visits 16 squares.
        side = int16_t(side + 2);
        left = side;
        direction = 0;
        x = int16_t(x - 1);
        y = int16_t(y + 1);
    }
    end();
}

void TaskDump::end() {
    SmartPointer self(this);
    if (UNITINFO* ride = carrier.as<UNITINFO>()) {
        SmartPointer held(ride);
        // Uncovers the tasks beneath the dump on the carrier. The local reference keeps the unit
        // alive through the call.
        ride->removeTask(this, true);
    }
    move = nullptr;
    carrier = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskDump::finish() {
    SmartPointer self(this);
    SmartPointer ride(carrier);
    // Forgotten before the release, so that unitRemoved does not match the carrier and end does
    // not take the task off it a second time.
    carrier = nullptr;
    if (UNITINFO* unit = ride.as<UNITINFO>()) gTaskManager.releaseUnit(unit, false);
    end();
}

void TaskDump::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    const TaskMove* passenger = asMove(move.get());
    // Without the carrier or the passenger's unit the search has no purpose, so losing either one
    // ends it.
    if (unit == carrier.get() || (passenger && unit == passenger->mover())) end();
}

// Creation points and the move task's calls ------------------------------------------------

int32_t TransportCarrierType(Task* transport) {
    // The type check is what makes the downcast valid; the functions below test both tasks in the
    // same way before casting.
    if (!transport || transport->getType() != kTaskTransport) return -1;
    return static_cast<TaskTransport*>(transport)->carrierType;
}

bool TransportCanServe(Task* transport, Task* move) {
    if (!transport || !move || transport->getType() != kTaskTransport || move->getType() != kTaskMove) return false;
    return static_cast<TaskTransport*>(transport)->canServe(static_cast<TaskMove*>(move));
}

void TransportAddPassenger(Task* transport, Task* move) {
    if (!transport || !move || transport->getType() != kTaskTransport || move->getType() != kTaskMove) return;
    static_cast<TaskTransport*>(transport)->addPassenger(static_cast<TaskMove*>(move));
}

Task* NewTransportTask(Task* move, int32_t carrierType) {
    // A move without a unit gets no transport, as there would be nobody to pick up.
    if (!move || move->getType() != kTaskMove || !static_cast<TaskMove*>(move)->mover()) return nullptr;
    return new TaskTransport(static_cast<TaskMove*>(move), carrierType);
}
