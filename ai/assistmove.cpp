// The team's pool of carriers (TaskAssistMove, task type 1): it orders APCs and air transports
// for the army and drives its carriers to pick up land units whose moves are stuck or wait
// for a ride, and to let them out where their moves want to go.
#include <cstdio>

#include "ai/createtasks.h"
#include "ai/movetask.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "world/attackrules.h"
#include "world/gamestate.h"
#include "world/loading.h"
#include "world/mapstate.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

/** Land units per air transport ordered (rounded: (L + 10) / 20), and Infantry per APC ((I +
 *  8) / 10). */
constexpr int32_t kLandUnitsPerAirTransport = 20, kLandUnitsRounding = 10;
constexpr int32_t kInfantryPerApc = 10, kInfantryRounding = 8;
/** Squared distances within which a carrier loads or lets out: an air carrier on the square,
 *  others next to it. */
constexpr int32_t kAirReach = 0, kGroundReach = 3;
/** The caution of an APC's drives and reach, and of the other carriers'. */
constexpr int16_t kApcCaution = kCautionNormal, kCarrierCaution = kCautionHighest;

bool isAir(const UNITINFO* unit) { return (unit->flags & kMobileAirUnit) != 0; }

bool producible(int team, int32_t type) {
    return team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount &&
           gUnitCensus[team].producible[type] != 0;
}

int16_t censusCount(int team, int32_t type) {
    return team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount ? gUnitCensus[team].count[type]
                                                                                        : int16_t(0);
}

TaskMove* moveOf(UNITINFO* unit) {
    Task* current = CurrentTaskOf(unit);
    return current && current->getType() == kTaskMove ? static_cast<TaskMove*>(current) : nullptr;
}

/** The team's unit productions of the type. */
int32_t productionsOf(int team, int32_t type) {
    int32_t n = 0;
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        Task* task = static_cast<Task*>(item);
        if (task->team != team || task->getType() != kTaskCreateUnit) return false;
        const TaskCreate* creator = AsCreateTask(task);
        n += creator && creator->unitType == type;
        return false;
    });
    return n;
}

/** The team's units in the mobile list that the test accepts. */
template <class Test>
int32_t countMobile(int team, Test&& test) {
    int32_t n = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        n += unit->team == team && test(unit);
    }
    return n;
}

void orderCarrier(Task* pool, int32_t type) {
    const TaskSquare centre{int16_t(gMapWidth / 2), int16_t(gMapHeight / 2)};
    if (Task* made = NewCreateUnitTask(type, pool, centre)) gTaskManager.addTask(made);
}

void poolMoveDone(Task* parent, UNITINFO* unit, int code) {
    if (!parent || !unit || !MoveReachedGoal(code)) return;
    ScheduleMoveFinished(unit, unit->speed > 0);
}

}  // namespace

TaskAssistMove::TaskAssistMove(int16_t forTeam) : Task(forTeam, nullptr, kAssistMovePriority) {}

bool TaskAssistMove::canReleaseUnit(UNITINFO* unit) { return !unit || unit->storage == 0; }

bool TaskAssistMove::wantsUnit(UNITINFO* unit) { return unit && IsCarrierType(unit->unit_type); }

char* TaskAssistMove::getStatusText(char* buffer) {
    std::snprintf(buffer, 40, "Use transports to speed movement");
    return buffer;
}

void TaskAssistMove::addUnit(UNITINFO* unit) {
    if (!wantsUnit(unit)) return;
    carriers.append(unit);
    unit->pushTask(this);
    ScheduleMoveFinished(unit, false);
}

void TaskAssistMove::beginTurn() {
    SmartPointer self(this);
    const auto emptyOfType = [this](int32_t a, int32_t b) {
        return WalkList(carriers, [&](SmartObject* item) {
            const UNITINFO* carrier = static_cast<UNITINFO*>(item);
            return (carrier->unit_type == a || carrier->unit_type == b) && carrier->storage == 0;
        });
    };
    if ((producible(team, kAirTransport) || producible(team, kAlienAirTransport)) &&
        !emptyOfType(kAirTransport, kAlienAirTransport)) {
        const int32_t land = countMobile(team, [](const UNITINFO* unit) { return (unit->flags & kMobileLandUnit) != 0; });
        const int32_t air = censusCount(team, kAirTransport) + censusCount(team, kAlienAirTransport) +
                            productionsOf(team, kAirTransport) + productionsOf(team, kAlienAirTransport);
        if (air - (land + kLandUnitsRounding) / kLandUnitsPerAirTransport < 0) {
            if (producible(team, kAirTransport)) orderCarrier(this, kAirTransport);
            if (producible(team, kAlienAirTransport)) orderCarrier(this, kAlienAirTransport);
        }
    }
    if (IsUnitTypeBuildable(kApc) && !emptyOfType(kApc, kApc)) {
        const int32_t apcs =
            countMobile(team, [](const UNITINFO* unit) { return unit->unit_type == kApc; }) + productionsOf(team, kApc);
        const int32_t infantry = countMobile(team, [](const UNITINFO* unit) {
            return unit->unit_type == kInfantry || unit->unit_type == kInfiltrator;
        });
        if (apcs - (infantry + kInfantryRounding) / kInfantryPerApc < 0) orderCarrier(this, kApc);
    }
}

void TaskAssistMove::endTurn() {
    SmartPointer self(this);
    WalkList(carriers, [this](SmartObject* item) { return giveOrders(static_cast<UNITINFO*>(item)); });
}

bool TaskAssistMove::giveOrders(UNITINFO* carrier) {
    if (!carrier || CurrentTaskOf(carrier) != this) return false;
    SmartPointer self(this);
    SmartPointer held(carrier);
    const bool air = isAir(carrier);
    const int32_t reachSquared = air ? kAirReach : kGroundReach;
    SmartPointer chosenUnit;
    int16_t chosenX = 0, chosenY = 0;
    int32_t chosenDistance = 0;
    // Pick-up: the nearest stuck or waiting land unit the carrier can take.
    if (carrier->storage < CarrierCapacity(carrier) && carrier->speed > 0) {
        ReachabilityMap reach(carrier, kBlockOtherTeams, carrier->unit_type == kApc ? kApcCaution : kCarrierCaution, -1);
        WalkList(gMobileUnits, [&](SmartObject* item) {
            UNITINFO* unit = static_cast<UNITINFO*>(item);
            if (unit->team != team || !(unit->flags & kMobileLandUnit) || unit == carrier) return false;
            TaskMove* move = moveOf(unit);
            if (!move || !IsUnitReadyForOrders(unit)) return false;
            const bool waiting = move->transportType >= 0 && unit->grid_x == move->target.x && unit->grid_y == move->target.y;
            if (!waiting && unit->speed != 0) return false;
            const int32_t distance = SquaredDistanceBetweenUnits(carrier, unit);
            if (chosenUnit.isNotNull() && distance >= chosenDistance) return false;
            if (!CanCarrierPickUp(carrier, unit, reach)) return false;
            chosenUnit = unit;
            chosenX = unit->grid_x, chosenY = unit->grid_y;
            chosenDistance = distance;
            return false;
        });
        if (UNITINFO* winner = chosenUnit.as<UNITINFO>(); winner && chosenDistance <= reachSquared) {
            loadUnit(carrier, winner);
            return true;
        }
    }
    // Drop-off: a cargo unit whose drop square is nearer than the pick-up.
    SmartPointer dropUnit;
    if (carrier->storage > 0) {
        WalkList(gMobileUnits, [&](SmartObject* item) {
            UNITINFO* unit = static_cast<UNITINFO*>(item);
            if (unit->team != team || !(unit->status & kStatusOffMap) || unit->parent_unit.get() != carrier) return false;
            TaskMove* move = moveOf(unit);
            if (!move) {
                SmartPointer made = NewCarriedUnitMoveTask(unit);
                move = moveOf(unit);
            }
            if (!move || !move->dropSquare.known()) return false;
            const int32_t dx = move->dropSquare.x - carrier->grid_x, dy = move->dropSquare.y - carrier->grid_y;
            const int32_t distance = dx * dx + dy * dy;
            if (chosenUnit.isNotNull() && distance >= chosenDistance) return false;
            chosenUnit = unit;
            dropUnit = unit;
            chosenX = move->dropSquare.x, chosenY = move->dropSquare.y;
            chosenDistance = distance;
            return false;
        });
    }
    if (chosenUnit.isNull()) return false;
    if (chosenDistance > reachSquared) {
        StartCarrierDrive(carrier, this, carrier->unit_type == kApc ? kApcCaution : kCarrierCaution, chosenX, chosenY,
                          !air, poolMoveDone);
    } else if (UNITINFO* cargo = dropUnit.as<UNITINFO>()) {
        unloadAt(carrier, cargo, chosenX, chosenY);
    }
    return true;
}

void TaskAssistMove::loadUnit(UNITINFO* carrier, UNITINFO* unit) {
    if (!carrier || !unit) return;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != team) return;
    if (isAir(carrier)) {
        TakeUpIntoAirCarrier(carrier, unit);
        return;
    }
    if (unit->speed < 2) unit->speed = 2;
    EnterCarrierByOneStep(unit, carrier);
}

void TaskAssistMove::unloadAt(UNITINFO* carrier, UNITINFO* cargo, int16_t x, int16_t y) {
    if (!carrier || !cargo) return;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != team) return;
    LetCargoOutAt(carrier, cargo, x, y, this);
}

void TaskAssistMove::finish() {
    SmartPointer self(this);
    WalkList(carriers, [this](SmartObject* item) {
        UNITINFO* carrier = static_cast<UNITINFO*>(item);
        SmartPointer held(carrier);
        carrier->removeTask(this, true);
        return false;
    });
    carriers.clear();
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskAssistMove::unitRemoved(UNITINFO* unit) { carriers.remove(unit); }

void TaskAssistMove::unitLoaded(UNITINFO* carrier, UNITINFO*) { ScheduleMoveFinished(carrier, false); }

void TaskAssistMove::unitUnloaded(UNITINFO* carrier, UNITINFO* cargo) {
    if (cargo) {
        if (TaskMove* move = moveOf(cargo)) move->transportType = -1;
    }
    ScheduleMoveFinished(carrier, false);
    if (cargo) cargo->reportToTasks(true);
}

Task* NewAssistMoveTask(int16_t team) {
    SmartPointer task(new TaskAssistMove(team));
    gTaskManager.addTask(task.as<Task>());
    return task.as<Task>();
}
