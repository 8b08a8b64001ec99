#include "ai/createtasks.h"

#include "ai/unitrequests.h"

TaskCreate::TaskCreate(int32_t producedType, Task* parentTask, TaskSquare at)
    : Task(parentTask ? parentTask->team : 0, parentTask, -1), unitType(producedType), site(at) {
    if (TaskObtainUnits* request = AsUnitRequest(parentTask)) request->addCreator(this);
}

// Will answer whether the builder works on the production once the production tasks exist.
bool TaskCreate::isStarted() { return false; }

// Will answer whether the site is settled once the production tasks exist.
bool TaskCreate::isCommitted() { return false; }

TaskCreate* AsCreateTask(Task* task) {
    if (!task) return nullptr;
    const int type = task->getType();
    if (type != kTaskCreateUnit && type != kTaskCreateBuilding && type != kTaskCreateSpawn) return nullptr;
    return dynamic_cast<TaskCreate*>(task);
}

// Not part of this build yet: nothing is made.
Task* NewCreateUnitTask(int32_t, Task*, TaskSquare) { return nullptr; }

// Not part of this build yet: nothing is made.
Task* NewCreateSpawnTask(Task*, TaskSquare) { return nullptr; }
