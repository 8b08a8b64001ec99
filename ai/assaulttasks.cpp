// The assault tasks: the check of a team's assaults on enemy positions and the assaults it starts.
#include "ai/assaulttasks.h"

#include <cstdio>

#include "ai/movetask.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "core/ticks.h"
#include "world/attackrules.h"
#include "world/gamestate.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// The time counts from the start of the frame, so work done before the sweep in the same frame
// uses up the budget too.
bool budgetSpent() { return int64_t(GetTicks() - gFrameStartTick) >= int64_t(gFrameBudgetMs); }

/** The list a unit of the sweep stands in: the hovering air units' list for one in flight,
 *  gMobileUnits otherwise; null while in neither. */
const SmartList* sweepListOf(const UNITINFO* unit, ListNode*& node) {
    // The node is handed back through the reference so that nextUnit can go on from it without a
    // second search. A unit in both lists is taken at its place in gMobileUnits.
    node = gMobileUnits.findNode(const_cast<UNITINFO*>(unit));
    if (node) return &gMobileUnits;
    node = gAirEffectUnits.findNode(const_cast<UNITINFO*>(unit));
    return node ? &gAirEffectUnits : nullptr;
}

bool isSwept(const UNITINFO* unit, const SmartList* list, int16_t team) {
    if (unit->team != team) return false;
    // In the air units' list the hovering flag is also needed; in gMobileUnits the team alone
    // decides.
    return list == &gMobileUnits || (unit->flags & kHovering);
}

}  // namespace

// The sweep over the team's units -------------------------------------------------------

TaskCheckAssaults::TaskCheckAssaults(int16_t teamSlot) : Task(teamSlot, nullptr, kCheckAssaultsPriority) {}

char* TaskCheckAssaults::getStatusText(char* buffer) {
    std::snprintf(buffer, 40, "Advance to attack nearby enemies.");
    return buffer;
}

UNITINFO* TaskCheckAssaults::nextUnit(const UNITINFO* after) const {
    ListNode* node = nullptr;
    const SmartList* list = &gMobileUnits;
    if (after) {
        list = sweepListOf(after, node);
        // A unit that has left both lists gives no place to go on from, and the sweep ends.
        if (!list) return nullptr;
        node = node->nextNode();
    } else {
        node = gMobileUnits.head();
    }
    // Walks what is left of the current list, then the air units' list from its head. Null means
    // that both are done.
    for (;;) {
        for (; node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit && isSwept(unit, list, team)) return node->item.as<UNITINFO>();
        }
        if (list == &gAirEffectUnits) return nullptr;
        list = &gAirEffectUnits;
        node = gAirEffectUnits.head();
    }
}

void TaskCheckAssaults::checkUnits() {
    SmartPointer self(this);
    if (unitCursor.isNull()) {
        // A null cursor means no sweep is under way. One starts if active is set, and clearing the
        // flag at once makes it a single sweep until something sets it again.
        if (!active) return;
        active = 0;
        unitCursor = nextUnit(nullptr);
    } else if (UNITINFO* unit = cursor(); unit->team != team) {
        unitCursor = nextUnit(unit);  // taken over by another team
    }
    while (UNITINFO* unit = cursor()) {
        if (budgetSpent()) {
            // The cursor still points at a unit that has not been looked at, so the next call
            // resumes with it and none is skipped.
            scheduleTurnEnd(false);
            return;
        }
        SmartPointer held(unit);
        // The next pass goes on after this unit whatever it did, so no unit can hold the
        // sweep on itself and starve the others.
        unitCursor = nextUnit(unit);
        Task* current = CurrentTaskOf(unit);
        SmartPointer heldTask(current);
        const int16_t caution = current ? current->getCautionLevel(unit) : int16_t(kCautionNormal);
        // Units without hits are passed over. When ConsiderRetreat returns true the pass ends
        // here, with the cursor already on the following unit.
        if (unit->hits > 0 && ConsiderRetreat(unit, current, caution)) return;
    }
}

void TaskCheckAssaults::unitDestroyed(UNITINFO* unit) {
    // Must happen while the unit still stands in its list, because nextUnit finds the following
    // one from the unit's own node.
    if (unit && unit == cursor()) unitCursor = nextUnit(unit);
}

void TaskCheckAssaults::finish() {
    SmartPointer self(this);
    unitCursor = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

Task* NewCheckAssaultsTask(int16_t team) {
    // The local pointer owns the task until the manager has taken it; the plain pointer returned
    // relies on the manager's hold.
    SmartPointer task(new TaskCheckAssaults(team));
    gTaskManager.addTask(task.as<Task>());
    return task.as<Task>();
}

// The wait of a unit that may not attack yet --------------------------------------------

TaskWaitToAttack::TaskWaitToAttack(UNITINFO* unit, Task* parentTask, int16_t basePriority)
    : Task(unit->team, parentTask, basePriority), waitingUnit(unit) {
    team = unit->team;
}

char* TaskWaitToAttack::getStatusText(char* buffer) {
    std::snprintf(buffer, 24, "Waiting to attack.");
    return buffer;
}

void TaskWaitToAttack::end(bool startNext) {
    // Taking the task off the unit and out of the manager may drop the last references to it, so
    // it holds itself until the end.
    SmartPointer self(this);
    if (UNITINFO* unit = waitingUnit.as<UNITINFO>()) {
        SmartPointer held(unit);
        if (unit->tasks.findNode(this)) unit->removeTask(this, startNext);
    }
    waitingUnit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskWaitToAttack::begin() {
    SmartPointer self(this);
    UNITINFO* unit = waitingUnit.as<UNITINFO>();
    if (!unit) {
        end(false);
        return;
    }
    // A unit needs one wait at most. Clearing waitingUnit before end() makes the surplus task
    // leave without touching the unit's task list.
    for (ListNode* node = unit->tasks.head(); node; node = node->nextNode()) {
        if (node->item.as<Task>()->getType() == kTaskWaitToAttack) {
            waitingUnit = nullptr;  // it waits already
            end(false);
            return;
        }
    }
    unit->pushTask(this);
}

bool TaskWaitToAttack::poll() {
    UNITINFO* unit = waitingUnit.as<UNITINFO>();
    if (!unit) return false;
    // The wait lasts while the unit's reaction is delayed, while any shot is left in the fire
    // queue, or while the computer players are held.
    if (unit->delayed_reaction || gFireQueue.count() > 0 || gComputerPlayerState == kComputerPlayersHeld) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    // The result is not used: the wait is over whether or not the unit acted, and end(true) lets
    // its next task start.
    ConsiderRetreat(unit, this, kCautionNormal);
    end(true);
    return false;
}

void TaskWaitToAttack::finish() { end(true); }

void TaskWaitToAttack::unitRemoved(UNITINFO* unit) {
    if (!unit || unit != waitingUnit.get()) return;
    SmartPointer self(this);
    // The unit's task list is left alone here, unlike in end(): the caller deals with it, as
    // DetachUnitFromMoveTasks does before it calls unitRemoved.
    waitingUnit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

// The assault of one unit from a chosen square ------------------------------------------

TaskAssault::TaskAssault(UNITINFO* unit, UNITINFO* target, int16_t squareX, int16_t squareY)
    : Task(unit->team, nullptr, kAssaultPriority),
      assaultUnit(unit),
      assaultTarget(target),
      assaultX(squareX),
      assaultY(squareY) {
    team = unit->team;
}

char* TaskAssault::getStatusText(char* buffer) {
    const UNITINFO* target = assaultTarget.as<UNITINFO>();
    if (!target) {
        std::snprintf(buffer, 32, "Cancelled assault task");
    } else {
        std::snprintf(buffer, 96, "Assault %s at [%i,%i]", target->type().singularName, target->grid_x + 1,
                      target->grid_y + 1);
    }
    return buffer;
}

void TaskAssault::getBounds(TaskBounds* bounds) {
    bounds->left = assaultX;
    bounds->top = assaultY;
    bounds->right = assaultX + 1;
    bounds->bottom = assaultY + 1;
}

void TaskAssault::begin() {
    SmartPointer self(this);
    UNITINFO* unit = assaultUnit.as<UNITINFO>();
    if (!unit) {
        finish();
        return;
    }
    unit->pushTask(this);
    scheduleTurnStart(true);
}

void TaskAssault::endTurn() {
    UNITINFO* unit = assaultUnit.as<UNITINFO>();
    UNITINFO* target = assaultTarget.as<UNITINFO>();
    // The task stays in place and waits when another task is on top or the unit has no speed left;
    // a later call tries again.
    if (!unit || !target || !unit->isCurrentTask(this) || unit->speed == 0) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    SmartPointer heldTarget(target);
    if (target->hits == 0) {
        finish();
        return;
    }
    // On the chosen square the assault makes at most one attack, and just if the target is in
    // range from there. It ends either way, so a target that has moved off is not followed.
    if (unit->grid_x == assaultX && unit->grid_y == assaultY) {
        const UnitValues* values = unit->base_values.as<UnitValues>();
        const int16_t range = values ? values->range : 0;
        if (IsSquareInWeaponRange(unit, target->grid_x, target->grid_y, range)) AttackTarget(unit, target);
        finish();
        return;
    }
    if (unit->grid_x == movedFromX && unit->grid_y == movedFromY) {
        // The last move there ended where it began: asking again would only repeat it.
        finish();
        return;
    }
    // Noted before the move starts, for the comparison above. A unit sent from (10, 4) that still
    // stands on (10, 4) at the next call gives up; one that got to (12, 4) is sent on.
    movedFromX = unit->grid_x;
    movedFromY = unit->grid_y;
    StartMoveTask(unit, this, kCautionNone, assaultX, assaultY, AssaultMoveDone);
    unit->AI_destination_x = assaultX;
    unit->AI_destination_y = assaultY;
}

bool TaskAssault::giveOrders(UNITINFO* unit) {
    if (unit && unit == assaultUnit.get()) endTurn();
    return false;
}

void TaskAssault::finish() {
    SmartPointer self(this);
    if (UNITINFO* unit = assaultUnit.as<UNITINFO>()) {
        SmartPointer held(unit);
        // Cleared before removeTask, so that a call back into unitRemoved or finish finds no unit
        // and does not repeat the removal.
        assaultUnit = nullptr;
        if (unit->tasks.findNode(this)) unit->removeTask(this, true);
    }
    assaultTarget = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskAssault::unitRemoved(UNITINFO* unit) {
    if (unit && unit == assaultUnit.get()) finish();
}

void AssaultMoveDone(Task* assault, UNITINFO*, int code) {
    if (!assault) return;
    // A move that failed ends the assault. After one that succeeded, the next step strikes from
    // the square or, if the unit is not there yet, moves on.
    if (!MoveReachedGoal(code)) {
        assault->finish();
    } else {
        assault->scheduleTurnStart(true);
    }
}
