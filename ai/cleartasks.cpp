/*
 * Tasks that clear one map square, of rubble or a tree in one case and of a mine in the other,
 * with a single borrowed worker. A task asks for a worker when it begins, and a unit arriving
 * through addUnit is scheduled for orders, which either send it to the square or set it to work
 * there. Orders are given again at turn end and when a move reaches its goal. Once nothing is left
 * to clear, or no worker can be had, complete tells the parent, releases the worker and removes
 * the task. The mine task shares this course but picks its own worker type and orders.
 */
#include "ai/cleartasks.h"

#include <cstdio>

#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unittype.h"

namespace {

/** How careful a clearing worker is: the most. */
constexpr int16_t kClearingCaution = 3;
/** Orders-24 states: stop laying or lifting, and lift the mine on the square. */
constexpr int32_t kStateStopLaying = 41;
constexpr int32_t kStateLiftMine = 43;

}  // namespace

TaskRemoveRubble::TaskRemoveRubble(Task* parentTask, int32_t at, int16_t priorityValue)
    : Task(parentTask ? parentTask->team : 0, parentTask, priorityValue), square(at) {}

int16_t TaskRemoveRubble::squareX() const { return SquareX(square); }
int16_t TaskRemoveRubble::squareY() const { return SquareY(square); }

char* TaskRemoveRubble::getStatusText(char* buffer) {
    // Squares count from 0 inside and from 1 in the text, so square (4,7) reads [5,8].
    std::sprintf(buffer, "Remove rubble from [%i,%i]", squareX() + 1, squareY() + 1);
    return buffer;
}

char* TaskRemoveMines::getStatusText(char* buffer) {
    std::sprintf(buffer, "Remove mine from [%i,%i]", squareX() + 1, squareY() + 1);
    return buffer;
}

void TaskRemoveRubble::getBounds(TaskBounds* bounds) {
    *bounds = TaskBounds{squareX(), squareY(), squareX() + 1, squareY() + 1};
}

void TaskRemoveRubble::addUnit(UNITINFO* unit) {
    if (!unit) return;
    // A worker may arrive after the task has ended, and it is handed straight back.
    if (fDone) {
        gTaskManager.releaseUnit(unit, false);
        return;
    }
    // One worker is enough, so a second unit is left as it came, without this task pushed on it.
    if (worker.isNotNull()) return;
    worker = unit;
    unit->pushTask(this);
    ScheduleMoveFinished(unit, false);
}

void TaskRemoveRubble::begin() {
    if (worker.isNull()) requestWorker();
}

void TaskRemoveRubble::endTurn() {
    if (UNITINFO* unit = workerUnit()) giveOrders(unit);
}

// False means that the team cannot field the type and no request was made; both callers then end
// the task.
bool TaskRemoveRubble::askFor(int32_t type) {
    if (!CanTeamField(team, type)) return false;
    SmartPointer request(new TaskObtainUnits(this, TaskSquare{squareX(), squareY()}));
    request.as<TaskObtainUnits>()->addWish(type);
    gTaskManager.addTask(request.as<Task>());
    return true;
}

void TaskRemoveRubble::requestWorker() {
    const int32_t type = CanTeamField(team, kAlienBulldozer) ? kAlienBulldozer : kBulldozer;
    // No worker can ever come: the parent finds the square still blocked and goes elsewhere.
    if (!askFor(type)) complete();
}

void TaskRemoveMines::requestWorker() {
    const int32_t type = GetEffectiveTerrain(squareX(), squareY()) == kTerrainLand ? kMinelayer : kSeaMinelayer;
    if (!askFor(type)) complete();
}

// Outside turn-based play the team may act at any time.
bool TaskRemoveRubble::teamMayAct() const { return gPlayMode != kPlayTurnBased || gTurnTeam == team; }

void TaskRemoveRubble::onMoveResult(Task*, UNITINFO* unit, int code) {
    // A unit already at its goal reports "arrived": it gets its orders now rather than idle.
    if (MoveReachedGoal(code)) ScheduleMoveFinished(unit, false);
}

// Returns true when the worker is retreating or has been given a move, and false when it has no
// speed left and must wait for a later call.
bool TaskRemoveRubble::moveWorker(UNITINFO* unit) {
    if (unit->speed == 0) return false;
    if (ConsiderRetreat(unit, this, kClearingCaution)) return true;
    SmartPointer move(new TaskMove(unit, this, kClearingCaution, MoveSquare{squareX(), squareY()}, onMoveResult));
    gTaskManager.addTask(move.as<Task>());
    return true;
}

bool TaskRemoveRubble::giveOrders(UNITINFO* unit) {
    if (!unit || unit != workerUnit() || !unit->isCurrentTask(this)) return false;
    // complete drops the task's links to its parent and worker and removes it from the manager, so
    // both objects are held until this method returns.
    SmartPointer self(this);
    SmartPointer held(unit);
    UNITINFO* target = FindClearableRubbleAt(team, squareX(), squareY());
    if (!target) target = FindTreeAt(squareX(), squareY());
    // A target that is gone and one too dangerous to approach end the task alike, so the parent
    // cannot take its end as proof of a clear square.
    if (!target || IsSquareDangerousForUnit(unit, target->grid_x, target->grid_y, kClearingCaution)) {
        complete();
        return false;
    }
    if (unit->grid_x == target->grid_x && unit->grid_y == target->grid_y) {
        if (teamMayAct()) {
            const BuildListEntry entry{target->unit_type, PackSquare(target->grid_x, target->grid_y)};
            unit->build_list.append(&entry);
            unit->issueOrders(ORDER_CLEAR, 0);
        }
        // The worker counts as busy even when it is not the team's turn; the order then waits for
        // a later call.
        return true;
    }
    return moveWorker(unit);
}

bool TaskRemoveMines::giveOrders(UNITINFO* unit) {
    if (!unit || unit != workerUnit() || !unit->isCurrentTask(this)) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    // A worker laying or lifting is stopped first, so that it lays nothing on its way.
    if (unit->laying_state != 0) {
        unit->issueOrders(ORDER_LAY_MINES, kStateStopLaying);
        return true;
    }
    UNITINFO* mine = nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(squareX(), squareY()); node && !mine; node = node->nextNode()) {
        auto* there = node->item.as<UNITINFO>();
        if (IsMineType(there->unit_type)) mine = there;
    }
    // A mine with no hits left counts as already gone.
    if (!mine || mine->hits == 0) {
        complete();
        return false;
    }
    if (unit->grid_x != squareX() || unit->grid_y != squareY()) return moveWorker(unit);
    if (teamMayAct()) unit->issueOrders(ORDER_LAY_MINES, kStateLiftMine);
    return true;
}

void TaskRemoveRubble::complete() {
    SmartPointer self(this);
    // Set before the parent is told, so that a unit added during the calls below is released
    // instead of taken on.
    fDone = true;
    if (Task* owner = parent.as<Task>()) {
        SmartPointer heldParent(owner);
        // Cleared before the call, so that a nested complete cannot tell the parent twice.
        parent = nullptr;
        owner->childFinished(this);
    }
    parent = nullptr;
    if (UNITINFO* unit = workerUnit()) {
        SmartPointer held(unit);
        // Cleared before the release, so that unitRemoved for this unit finds no match and asks
        // for no replacement.
        worker = nullptr;
        gTaskManager.releaseUnit(unit, false);
    }
    gTaskManager.removeTask(this);
}

void TaskRemoveRubble::finish() {
    // With the parent cleared first, complete skips childFinished and only releases the worker and
    // removes the task.
    parent = nullptr;
    complete();
}

void TaskRemoveRubble::unitRemoved(UNITINFO* unit) {
    if (!unit || unit != workerUnit()) return;
    SmartPointer self(this);
    worker = nullptr;
    // A lost worker is replaced only while a parent still waits for the result. If the type can no
    // longer be fielded, this call ends the task, which is why it is held above.
    if (parent.isNotNull() && !fDone) requestWorker();
}
