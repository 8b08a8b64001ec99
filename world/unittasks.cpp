// The links between a unit and its computer-player tasks.
#include "ai/task.h"
#include "world/unit.h"

Task* UNITINFO::getCurrentTask() const { return static_cast<Task*>(tasks.headItem()); }

bool UNITINFO::isCurrentTask(Task* task) const {
    if (!IsUnitReadyForOrders(this)) return false;
    if (tasks.count() == 0) return task == nullptr;
    return getCurrentTask() == task;
}

void UNITINFO::pushTask(Task* task) { tasks.prepend(task); }

void UNITINFO::removeTask(Task* task, bool startNext) {
    if (tasks.count() == 0) return;
    Task* before = getCurrentTask();
    tasks.remove(task);
    if (getCurrentTask() != before && tasks.count() > 0 && startNext && IsUnitReadyForOrders(this)) {
        ScheduleMoveFinished(this, false);
    }
}

void UNITINFO::clearTasks() {
    SmartList former(tasks);
    tasks.clear();
    for (SmartPointer node(former.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
        node.as<ListNode>()->item.as<Task>()->unitRemoved(this);
    }
}

void UNITINFO::addDependentTask(Task* task) { dependent_tasks.append(task); }

void UNITINFO::removeDependentTask(Task* task) { dependent_tasks.remove(task); }

void UNITINFO::wakeDependentTasks() {
    SmartList waiting(dependent_tasks);
    for (SmartPointer node(waiting.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
        node.as<ListNode>()->item.as<Task>()->scheduleTurnEnd(true);
    }
}

void UNITINFO::reportToTasks(bool urgent) {
    if (!notify_tasks) return;
    wakeDependentTasks();
    if (getCurrentTask()) ScheduleMoveFinished(this, urgent);
}
