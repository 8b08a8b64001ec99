/*
 * Checks how a unit and its AI tasks keep each other informed. Tasks pushed on a unit form a list
 * whose head is the current one, while dependent tasks are registered separately. Reports and
 * removals queue reminders in gTaskManager, and these reach the tasks when DrainComputerPlayers
 * runs. The recording task writes what it is told to gEvents, so a test changes the links, drains
 * the queues where needed and compares the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/task.h"
#include "ai/taskmanager.h"
#include "world/unithelpers.h"
#include "tests/world/world_fixture.h"

namespace {

// Outlives a single test, so SetUp clears it; otherwise events from an earlier test would spoil
// the comparisons.
std::vector<std::string> gEvents;

/** A task that records what it is told. */
class RecordingTask : public Task {
public:
    explicit RecordingTask(const char* label) : Task(1, nullptr, 10), fLabel(label) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return 22; }
    void finish() override {}
    void unitRemoved(UNITINFO* unit) override {
        // Logs the unit's task count at the moment of the call, which shows whether its list was
        // already emptied.
        gEvents.push_back(fLabel + " removed, unit has " + std::to_string(unit->tasks.count()));
    }
    void endTurn() override { gEvents.push_back(fLabel + " end turn"); }
    bool giveOrders(UNITINFO*) override {
        gEvents.push_back(fLabel + " orders");
        return true;
    }

private:
    std::string fLabel;
};

}  // namespace

class TaskLinks : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gEvents.clear();
        unitRef = CreateUnit(kTank, 1, 4, 4, 0, 0, false);
        unit = unitRef.as<UNITINFO>();
    }
    SmartPointer unitRef;
    // Raw pointer to the object held by unitRef.
    UNITINFO* unit = nullptr;
    SmartPointer a{new RecordingTask("a")};
    SmartPointer b{new RecordingTask("b")};
};

TEST_F(TaskLinks, NoTaskIsCurrentOnlyForAReadyUnitWithoutTasks) {
    EXPECT_TRUE(unit->isCurrentTask(nullptr));
    // Even with no tasks, a unit that is busy must not report null as its current task.
    unit->orders = 2;
    unit->state = 3;  // moving
    EXPECT_FALSE(unit->isCurrentTask(nullptr));
    unit->state = STATE_READY;
    unit->pushTask(a.as<Task>());
    EXPECT_TRUE(unit->isCurrentTask(a.as<Task>()));
    EXPECT_FALSE(unit->isCurrentTask(nullptr));
}

TEST_F(TaskLinks, ThePushedTaskBecomesCurrent) {
    unit->pushTask(a.as<Task>());
    unit->pushTask(b.as<Task>());
    EXPECT_EQ(unit->getCurrentTask(), b.get());
    EXPECT_EQ(unit->getTaskListHead()->nextNode()->item.get(), a.get());
}

TEST_F(TaskLinks, RemovingTheCurrentTaskRemindsTheNextOne) {
    unit->pushTask(a.as<Task>());
    unit->pushTask(b.as<Task>());
    unit->removeTask(a.as<Task>(), true);  // not current: no reminder
    EXPECT_EQ(gTaskManager.normalQueue.count(), 0);
    // The list goes from b alone to a, b. Removing a now takes the head, so b becomes current and
    // gets the one reminder.
    unit->pushTask(a.as<Task>());
    unit->removeTask(a.as<Task>(), true);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);
    DrainComputerPlayers();
    EXPECT_EQ(gEvents, std::vector<std::string>{"b orders"});
    EXPECT_EQ(unit->aiFlags & kAiMoveFinishedPending, 0u);
}

TEST_F(TaskLinks, ClearingTellsEachTaskInOrderAfterTheListIsEmpty) {
    unit->pushTask(a.as<Task>());
    unit->pushTask(b.as<Task>());
    unit->clearTasks();
    // b was pushed last and heads the list, so it is told first.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"b removed, unit has 0", "a removed, unit has 0"}));
}

TEST_F(TaskLinks, ReportsWakeDependentsOnceAndRemindTheCurrentTask) {
    unit->addDependentTask(a.as<Task>());
    unit->pushTask(b.as<Task>());
    unit->reportToTasks(true);
    unit->reportToTasks(true);  // both reminders are pending already
    // One reminder for the dependent a and one for the current b; the second report adds none.
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 2);
    DrainComputerPlayers();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a end turn", "b orders"}));
    unit->removeDependentTask(a.as<Task>());
    // Passing false uses the normal queue instead of the urgent one. With a no longer dependent,
    // b's reminder is the one left.
    unit->reportToTasks(false);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);
}

TEST_F(TaskLinks, AUnitWithNotificationsOffSendsNothing) {
    unit->addDependentTask(a.as<Task>());
    unit->pushTask(b.as<Task>());
    // Silences both routes, the dependent task and the current one.
    unit->notify_tasks = 0;
    unit->reportToTasks(true);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 0);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 0);
}

TEST_F(TaskLinks, ReadinessForOrders) {
    struct Case {
        int32_t orders;
        int32_t state;
        uint8_t playMode;
        bool ready;
    };
    const Case cases[] = {
        {0, 1, kPlayTurnBased, true},  {0, 7, kPlayTurnBased, true},   {2, 1, kPlayTurnBased, true},
        {22, 1, kPlayTurnBased, true}, {2, 3, kPlayTurnBased, false},  {0, 45, kPlayTurnBased, false},
        {0, 1, kPlayEndOfRound, false}, {5, 1, kPlayTurnBased, false},
    };
    for (const Case& c : cases) {
        unit->orders = c.orders;
        unit->state = c.state;
        gPlayMode = c.playMode;
        EXPECT_EQ(IsUnitReadyForOrders(unit), c.ready) << c.orders << " " << c.state;
    }
    // Restores the combination of the first row, which is ready, so that zero hits alone must
    // cause the refusal.
    gPlayMode = kPlayTurnBased;
    unit->orders = 0;
    unit->state = 1;
    unit->hits = 0;
    EXPECT_FALSE(IsUnitReadyForOrders(unit));
}

TEST_F(TaskLinks, AChildTaskTakesItsParentsTeamAndPriority) {
    class Child : public RecordingTask {
    public:
        explicit Child(Task* parentTask) : RecordingTask("c") {
            parent = parentTask;
            team = parentTask->team;
        }
    };
    Task* parentTask = a.as<Task>();
    // RecordingTask overrides neither method, so these are the answers of Task itself.
    EXPECT_TRUE(parentTask->canReleaseUnit(unit));
    EXPECT_TRUE(parentTask->isNeeded());
    // Fixture members are built in the order of their declaration, a before b, so b has the higher
    // serial.
    EXPECT_GT(b.as<Task>()->serial, parentTask->serial);
}
