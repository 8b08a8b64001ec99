#include "ai/task.h"

#include "core/settings.h"
#include "world/unithelpers.h"
#include "world/unit.h"
#include "world/unitvalues.h"

int16_t gTaskSerial = 0;
TaskManager gTaskManager;

namespace {

/** Caution levels. */
constexpr int16_t kCautionModerate = 1;
constexpr int16_t kCautionNormal = 2;
constexpr int16_t kCautionHighest = 3;
/** The `opponent` level from which units that may move after firing are handled so. */
constexpr int32_t kSkilledOpponent = 2;

}  // namespace

Task::Task(int16_t taskTeam, Task* parentTask, int16_t basePriority) : parent(parentTask) {
    serial = ++gTaskSerial;
    team = taskTeam;
    priority = basePriority;
    if (parentTask) {
        team = parentTask->team;
        if (basePriority < 0) priority = parentTask->getPriority();
    }
}

Task::~Task() = default;

bool Task::canReleaseUnit(UNITINFO* unit) {
    return parent.isNotNull() ? parent.as<Task>()->canReleaseUnit(unit) : true;
}
bool Task::wantsUnit(UNITINFO*) { return false; }

int16_t Task::getCautionLevel(UNITINFO* unit) {
    const UnitValues* values = unit->base_values.as<UnitValues>();
    if (values && values->move_and_fire && gSettings.getInt(kSettingOpponent) >= kSkilledOpponent) {
        return unit->shots != 0 ? kCautionModerate : kCautionHighest;
    }
    return unit->attack != 0 ? kCautionNormal : kCautionHighest;
}

int16_t Task::getPriority() { return priority; }
void Task::getBounds(TaskBounds* bounds) { *bounds = TaskBounds(); }
bool Task::isNeeded() { return parent.isNotNull() ? parent.as<Task>()->isNeeded() : true; }
bool Task::isInProgress() { return false; }
void Task::addUnit(UNITINFO*) {}
void Task::begin() { scheduleTurnStart(true); }
void Task::beginTurn() { endTurn(); }
void Task::childFinished(Task*) {}
void Task::endTurn() {}
bool Task::offerUnit(UNITINFO*) { return false; }
bool Task::giveOrders(UNITINFO*) { return false; }
bool Task::poll() { return false; }
void Task::reservedA(void*) {}
void Task::unitRemoved(UNITINFO*) {}
void Task::reservedB(void*) {}
void Task::unitDestroyed(UNITINFO*) {}
void Task::unitLoaded(UNITINFO*, UNITINFO*) {}
void Task::enemySpotted(UNITINFO*) {}
void Task::unitUnloaded(UNITINFO*, UNITINFO*) {}
void Task::requestFinished(SmartObject*, bool) {}

void Task::scheduleTurnStart(bool urgent) {
    if (turnStartPending) return;
    gTaskManager.addReminder(new RemindTurnStart(this), urgent);
}

void Task::scheduleTurnEnd(bool urgent) {
    if (turnEndPending) return;
    gTaskManager.addReminder(new RemindTurnEnd(this), urgent);
}

RemindTurnStart::RemindTurnStart(Task* task) : Reminder(task) { task->turnStartPending = 1; }

void RemindTurnStart::execute() {
    Task* task = target.as<Task>();
    task->turnStartPending = 0;
    task->beginTurn();
}

RemindTurnEnd::RemindTurnEnd(Task* task) : Reminder(task) { task->turnEndPending = 1; }

void RemindTurnEnd::execute() {
    Task* task = target.as<Task>();
    task->turnEndPending = 0;
    task->endTurn();
}

RemindMoveFinished::RemindMoveFinished(UNITINFO* unit) : Reminder(unit) {}

void RemindMoveFinished::execute() {
    UNITINFO* unit = target.as<UNITINFO>();
    if (!unit) return;
    SmartPointer task(unit->getCurrentTask());
    unit->aiFlags &= ~kAiMoveFinishedPending;
    if (Task* current = CurrentTaskOf(unit); current && unit->hits > 0) current->giveOrders(unit);
}

void TaskManager::addReminder(Reminder* reminder, bool urgent) { (urgent ? fUrgent : fNormal).append(reminder); }

void TaskManager::runAllReminders() {
    for (;;) {
        SmartList& queue = fUrgent.count() > 0 ? fUrgent : fNormal;
        if (queue.count() == 0) return;
        SmartPointer reminder(queue.headItem());
        queue.remove(reminder.get());
        reminder.as<Reminder>()->execute();
    }
}

void TaskManager::clear() {
    fUrgent.clear();
    fNormal.clear();
}

void ScheduleMoveFinished(UNITINFO* unit, bool urgent) {
    if (!unit || (unit->aiFlags & kAiMoveFinishedPending)) return;
    unit->aiFlags |= kAiMoveFinishedPending;
    gTaskManager.addReminder(new RemindMoveFinished(unit), urgent);
}

Task* CurrentTaskOf(const UNITINFO* unit) { return static_cast<Task*>(unit->getCurrentTask()); }
