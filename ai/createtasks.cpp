// The production tasks (unit production, structure construction and the alien spawn).
#include "ai/createtasks.h"

#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "world/orders.h"
#include "world/unit.h"

TaskCreate::TaskCreate(int32_t producedType, Task* parentTask, TaskSquare at)
    : Task(parentTask ? parentTask->team : 0, parentTask, -1), unitType(producedType), site(at) {
    if (TaskObtainUnits* request = AsUnitRequest(parentTask)) request->addCreator(this);
}

namespace {

/** What a producing unit makes: inside the structure it builds, the structure's type. */
int32_t ProducedTypeOf(const UNITINFO* unit) {
    if (!unit) return -1;
    if (unit->state == STATE_BUILT) {
        const UNITINFO* structure = unit->parent_unit.as<UNITINFO>();
        return structure ? structure->unit_type : -1;
    }
    return unit->getCurrentBuildType();
}

}  // namespace

TaskCreate::TaskCreate(Task* parentTask, UNITINFO* producing)
    : Task(producing ? producing->team : 0, parentTask, parentTask ? parentTask->getPriority() : -1),
      unitType(ProducedTypeOf(producing)),
      producer(producing) {}

void TaskCreate::finish() {
    SmartPointer self(this);
    if (UNITINFO* unit = producerUnit()) {
        SmartPointer held(unit);
        producer = nullptr;
        gTaskManager.releaseUnit(unit, false);
    }
    producer = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskCreate::abandon() {
    SmartPointer self(this);
    if (Task* owner = parent.as<Task>()) {
        SmartPointer held(owner);
        owner->childFinished(this);
    }
    finish();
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
