/*
 * Scripted tasks write the operations they are told to one shared log and then run the hook a test
 * gave them; without a hook they answer false, do nothing more or fall back on the base task. The
 * kit starts each test with empty queues and idle computer players, and holds tasks outside the
 * manager in fTasks. Its teardown finishes base managers, drops reminders, cuts parent links and
 * counts what is still alive last, so a leaked task or reminder fails the test that made it.
 */
#include "tests/ai/taskkit.h"

#include "ai/obstaclemaps.h"

#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "world/unit.h"

std::vector<std::string> gTaskLog;

ScriptTask::ScriptTask(const std::string& name, int16_t taskTeam, int16_t basePriority, int type, Task* parentTask)
    : Task(taskTeam, parentTask, basePriority), label(name), fType(type) {}

ScriptTask::~ScriptTask() = default;

void ScriptTask::log(const std::string& text) const { gTaskLog.push_back(label + " " + text); }

// Logs nothing, unlike offerUnit, so a test that compares the whole log cannot tell from it that a
// task was asked.
bool ScriptTask::wantsUnit(UNITINFO* unit) { return onWants ? onWants(unit) : false; }

bool ScriptTask::offerUnit(UNITINFO* unit) {
    log("offered");
    return onOffer ? onOffer(unit) : false;
}

void ScriptTask::addUnit(UNITINFO* unit) {
    log("takes " + std::to_string(unit->id));
    units.append(unit);
    unit->pushTask(this);
}

void ScriptTask::begin() {
    log("begin");
    Task::begin();
}

void ScriptTask::beginTurn() {
    log("begin turn");
    if (onBeginTurn) onBeginTurn();
}

void ScriptTask::endTurn() {
    log("end turn");
    if (onEndTurn) onEndTurn();
}

bool ScriptTask::giveOrders(UNITINFO* unit) {
    log("orders");
    if (onGiveOrders) onGiveOrders(unit);
    return true;
}

int16_t ScriptTask::getCautionLevel(UNITINFO* unit) {
    log("caution");
    return Task::getCautionLevel(unit);
}

void ScriptTask::finish() {
    // The manager may hold the last other reference, so this one keeps the task alive until
    // removeTask has returned.
    SmartPointer self(this);
    ++finishCount;
    log("finish");
    if (onFinish) onFinish();
    // releaseUnit reaches unitRemoved, which edits units. The walk therefore runs over a copy, and
    // units is already empty when the first unit is let go.
    SmartList taken(units);
    units.clear();
    for (ListNode* node = taken.head(); node; node = node->nextNode()) {
        gTaskManager.releaseUnit(node->item.as<UNITINFO>(), false);
    }
    if (parent.isNotNull()) parent.as<Task>()->childFinished(this);
    parent.release();
    gTaskManager.removeTask(this);
}

bool ScriptTask::poll() {
    log("poll");
    return onPoll ? onPoll() : false;
}

void ScriptTask::unitRemoved(UNITINFO* unit) {
    log("lets go " + std::to_string(unit->id));
    units.remove(unit);
    if (onUnitRemoved) onUnitRemoved(unit);
}

void ScriptTask::enemySpotted(UNITINFO* unit) {
    log("spotted");
    if (onEnemySpotted) onEnemySpotted(unit);
}

void TaskKit::SetUp() {
    WorldKit::SetUp();
    gTaskLog.clear();
    gTaskManager.clear();
    // runReminders carries this count from slice to slice; a leftover 2 would let a normal
    // reminder run first in the next test.
    gTaskManager.urgentRun = 0;
    gComputerPlayerState = kComputerPlayersIdle;
    gFrameBudgetMs = 36;
    gObstacleMaps.free();
}

void TaskKit::TearDown() {
    // A computer team's first structure makes its base manager: it ends with the test.
    for (ComputerPlayer& player : gComputerPlayers) {
        WalkList(player.baseManagers, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        player.baseManagers.clear();
    }
    dropReminders();
    // A child keeps its parent alive through this link, so the links are cut before fTasks lets
    // its tasks go.
    for (SmartPointer& task : fTasks) {
        if (task.isNotNull()) task.as<Task>()->parent.release();
    }
    fTasks.clear();
    gObstacleMaps.free();
    WorldKit::TearDown();
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
    EXPECT_EQ(Task::liveCount(), 0) << "tasks left alive";
    EXPECT_EQ(Reminder::liveCount(), 0) << "reminders left alive";
}

ScriptTask* TaskKit::addTask(const std::string& label, int16_t team, int16_t priority, int type) {
    auto* task = new ScriptTask(label, team, priority, type);
    gTaskManager.addTask(task);
    return task;  // the manager holds it
}

ScriptTask* TaskKit::makeTask(const std::string& label, int16_t team, int16_t priority, int type) {
    auto* task = new ScriptTask(label, team, priority, type);
    fTasks.emplace_back(task);
    return task;
}

void TaskKit::finishAllTasks() {
    std::vector<SmartPointer> live;
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        // A finish changes the manager's list and may end other tasks, so references are gathered
        // first and each task is looked up again before its turn.
        live.emplace_back(item);
        return false;
    });
    for (SmartPointer& task : live) {
        if (gTaskManager.tasks.findNode(task.as<Task>())) task.as<Task>()->finish();
    }
}

void TaskKit::dropReminders() {
    gTaskManager.urgentQueue.clear();
    gTaskManager.normalQueue.clear();
}

void TaskKit::slice() {
    gFrameStartTick = GetTicks();
    ComputerPlayersTick();
}

std::vector<Task*> TaskKit::tasksOfType(int type) {
    std::vector<Task*> found;
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        if (static_cast<Task*>(item)->getType() == type) found.push_back(static_cast<Task*>(item));
        return false;
    });
    return found;
}
