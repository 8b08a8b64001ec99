// The links between a unit and its computer-player tasks.
#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "world/unit.h"

// Keeps a unit's tasks in a list whose head is the current one, and a second list of tasks that
// wait on the unit. A pushed task goes to the front and becomes current; removing the head can
// schedule the next. Clearing and waking walk a copy, so the walk holds whatever the called tasks
// do to the original list.
UnitTask* UNITINFO::getCurrentTask() const { return static_cast<UnitTask*>(tasks.headItem()); }

bool UNITINFO::isCurrentTask(UnitTask* task) const {
    if (!IsUnitReadyForOrders(this)) return false;
    // Without tasks, a null argument counts as current, but only for a unit ready for orders.
    if (tasks.count() == 0) return task == nullptr;
    return getCurrentTask() == task;
}

void UNITINFO::pushTask(UnitTask* task) { tasks.prepend(task); }

void UNITINFO::removeTask(UnitTask* task, bool startNext) {
    if (tasks.count() == 0) return;
    UnitTask* before = getCurrentTask();
    tasks.remove(task);
    // Removing a task behind the head leaves the current one running, so nothing is scheduled.
    if (getCurrentTask() != before && tasks.count() > 0 && startNext && IsUnitReadyForOrders(this)) {
        ScheduleMoveFinished(this, false);
    }
}

void UNITINFO::clearTasks() {
    SmartList former(tasks);
    // Emptied before the callbacks, so each unitRemoved finds the unit already without tasks.
    tasks.clear();
    for (SmartPointer node(former.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
        node.as<ListNode>()->item.as<UnitTask>()->unitRemoved(this);
    }
}

void UNITINFO::addDependentTask(UnitTask* task) { dependent_tasks.append(task); }

void UNITINFO::removeDependentTask(UnitTask* task) { dependent_tasks.remove(task); }

void UNITINFO::wakeDependentTasks() {
    SmartList waiting(dependent_tasks);
    for (SmartPointer node(waiting.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
        node.as<ListNode>()->item.as<UnitTask>()->wake();
    }
}

void UNITINFO::reportToTasks(bool urgent) {
    if (!notify_tasks) return;
    wakeDependentTasks();
    if (getCurrentTask()) ScheduleMoveFinished(this, urgent);
}
