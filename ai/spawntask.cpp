// The alien spawn: an Incubator injects a host of its own team, and the host gives birth.
#include "ai/spawntask.h"

#include <cstdio>

#include "ai/planner.h"
#include "ai/retreattasks.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "world/orders.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unittype.h"

namespace {

// Carries one spawn's creation from finding an incubator and a victim to the birth. Arriving units
// fill the producer and victim slots in addUnit, lost ones empty them in unitRemoved, and both
// schedule a turn start so that beginTurn can move the state on. The requests and the rendezvous
// are child tasks that report back through childFinished and OnChildMoveResult. The texts below
// are indexed by the state, so their order must follow SpawnState.
const char* const kSpawnStateTexts[] = {
    "Waiting for incubator", "Waiting for victim", "Preparing to inject", "Waiting for birth", "finished", "deleted",
};

bool isVictimType(int32_t type) { return type == kAlienScout || type == kShockTank; }

}  // namespace

TaskCreateSpawn::TaskCreateSpawn(Task* parentTask, TaskSquare at) : TaskCreate(kSpawn, parentTask, at) {}

int16_t TaskCreateSpawn::getPriority() {
    if (Task* owner = parent.as<Task>()) return int16_t(owner->getPriority() - 1);
    return priority;
}

char* TaskCreateSpawn::getStatusText(char* buffer) {
    const char* text = state >= 0 && state <= kSpawnDeleted ? kSpawnStateTexts[state] : "";
    std::sprintf(buffer, "Create a spawn: %s", text);
    return buffer;
}

// Sorts an arriving unit by type and state: a victim for the empty slot, an incubator until the
// injection is ordered, or the newborn. A unit that fits none of these is released at once, so the
// task does not hold on to units it has no use for.
void TaskCreateSpawn::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    const int32_t type = unit->unit_type;
    if (isVictimType(type) && victim.isNull() && state < kSpawnFinished) {
        victim = unit;
        unit->pushTask(this);
        scheduleTurnStart(false);
        return;
    }
    if (type == kIncubator && producer.isNull() && state <= kSpawnPreparingToInject) {
        producer = unit;
        unit->pushTask(this);
        scheduleTurnStart(false);
        return;
    }
    // The newborn is the signal that the birth has happened. It is released rather than kept, and
    // the scheduled turn then sees kSpawnFinished and abandons the task.
    if ((type == kPsiSpawn || type == kSpawn) && state <= kSpawnFinished) {
        gTaskManager.releaseUnit(unit, false);
        state = kSpawnFinished;
        scheduleTurnStart(false);
        return;
    }
    gTaskManager.releaseUnit(unit, false);
}

void TaskCreateSpawn::begin() { scheduleTurnStart(false); }

void TaskCreateSpawn::beginTurn() {
    SmartPointer self(this);
    // The state checks follow one another without else, so one turn can pass through several
    // states. With both slots already filled, a task in state 0 reaches kSpawnPreparingToInject in
    // the same call.
    if (state == kSpawnWaitingForIncubator) {
        if (producer.isNotNull()) {
            state = kSpawnWaitingForVictim;
        } else if (incubatorRequest.isNull() && CanTeamField(team, kIncubator)) {
            SmartPointer request(new TaskObtainUnits(this, site));
            request.as<TaskObtainUnits>()->addWish(kIncubator);
            incubatorRequest = request;
            gTaskManager.addTask(request.as<Task>());
        }
    }
    if (state == kSpawnWaitingForVictim) {
        if (victim.isNotNull()) {
            state = kSpawnPreparingToInject;
        } else if (victimRequest.isNull() && (CanTeamField(team, kShockTank) || CanTeamField(team, kAlienScout))) {
            SmartPointer request(new TaskObtainUnits(this, site));
            request.as<TaskObtainUnits>()->addWish(kShockTank);
            request.as<TaskObtainUnits>()->addWish(kAlienScout);
            victimRequest = request;
            gTaskManager.addTask(request.as<Task>());
        }
    }
    UNITINFO* injector = incubator();
    UNITINFO* target = host();
    // Both units must have this task as their current one; while either is busy with another task,
    // no order is given and the state stays as it is.
    if (state == kSpawnPreparingToInject && injector && target && CurrentTaskOf(injector) == this &&
        CurrentTaskOf(target) == this) {
        SmartPointer heldInjector(injector), heldTarget(target);
        if (IsSquareAdjacentToUnit(injector, target->grid_x, target->grid_y)) {
            if (IsUnitReadyForOrders(injector)) {
                injector->MoveTo_grid_x = target->grid_x;
                injector->MoveTo_grid_y = target->grid_y;
                injector->pursuit_target = target;
                injector->issueOrders(ORDER_PURSUE, STATE_READY);
                state = kSpawnWaitingForBirth;
                // The slot is emptied before the release, as the incubator's part ends with the
                // order. From here only the host is held until the birth.
                producer = nullptr;
                gTaskManager.releaseUnit(injector, false);
            }
        } else {
            NewRendezvousTask(this, target, injector, OnChildMoveResult);
        }
    }
    if (state == kSpawnFinished) abandon();
}

// Clearing the finished request lets beginTurn make a new one if its slot is still empty; while
// the pointer is set, no second request is made.
void TaskCreateSpawn::childFinished(Task* child) {
    if (!child) return;
    if (child == incubatorRequest.get()) incubatorRequest = nullptr;
    if (child == victimRequest.get()) victimRequest = nullptr;
}

bool TaskCreateSpawn::giveOrders(UNITINFO* unit) {
    if (unit && CurrentTaskOf(unit) == this && (unit == incubator() || unit == host())) scheduleTurnStart(false);
    return false;
}

void OnChildMoveResult(Task* task, UNITINFO*, int result) {
    if (!task) return;
    SmartPointer held(task);
    // Result 2 ends the whole creation and 0 leads to another try at the injection; other results
    // change nothing.
    if (result == 2) {
        task->finish();
    } else if (result == 0) {
        task->scheduleTurnStart(false);
    }
}

void TaskCreateSpawn::finish() {
    SmartPointer self(this);
    for (SmartPointer* held : {&victim, &producer}) {
        if (UNITINFO* unit = held->as<UNITINFO>()) {
            // The unit is held here because its slot is cleared before the release.
            SmartPointer keep(unit);
            *held = nullptr;
            gTaskManager.releaseUnit(unit, false);
        }
    }
    state = kSpawnDeleted;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskCreateSpawn::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    if (unit == incubator()) {
        producer = nullptr;
        if (state < kSpawnWaitingForBirth) {
            state = kSpawnWaitingForIncubator;
            scheduleTurnStart(false);
        }
    }
    if (unit == host()) {
        victim = nullptr;
        // Losing the host before the birth restarts from state 0 even if the incubator is still
        // held; the next turn then passes straight on to waiting for a victim.
        if (state < kSpawnFinished) {
            state = kSpawnWaitingForIncubator;
            scheduleTurnStart(false);
        }
    }
}

Task* NewCreateSpawnTask(Task* request, TaskSquare site) { return new TaskCreateSpawn(request, site); }
