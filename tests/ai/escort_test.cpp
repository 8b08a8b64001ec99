// The escort task on the moving kit's map: when it asks for its escort (an anti-air one only
// while a hostile team can fly), that it takes one escort and no second, asks again for a lost
// one, ends with the protected unit, and steps its escort towards where the protected unit
// is heading.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "tests/ai/movingkit.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unitpath.h"

namespace {

// Drives an escort task through its life: it is created for a unit, asks for an escort through a
// child request, takes the unit the request finds, moves it after the protected unit and ends when
// that unit is lost. Much of this happens in queued reminders, so the tests call settle() before
// they look at the outcome. The fixture marks the tank and the mobile anti-air unit as producible
// for green and restores the census afterwards. Tests that look at a task after its end hold it
// through a smart pointer.
class EscortTest : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // The census is global, so the whole table is copied here and written back in TearDown()
        // rather than only the two entries changed below.
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        gUnitCensus[kKitGreen].producible[kTank] = 1;
        gUnitCensus[kKitGreen].producible[kMobileAntiAircraft] = 1;
    }
    void TearDown() override {
        // Tasks and reminders are dropped while the units of the kit still exist; the kit's own
        // teardown comes last.
        gTaskManager.clear();
        dropReminders();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        MovingKit::TearDown();
    }

    /** The escort's requests the manager lists. */
    static int requestsOf(const Task* task) {
        int n = 0;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            Task* listed = node->item.as<Task>();
            // Both conditions matter: a request for units may belong to another task, and the
            // escort task can have children of other types, such as its moves.
            n += listed->getType() == kTaskObtainUnits && listed->parent.get() == task;
        }
        return n;
    }
    static TaskEscort* escortFor(UNITINFO* unit, int32_t type) {
        return static_cast<TaskEscort*>(NewEscortTask(unit, type));
    }
    /** Runs the reminders queued so far (and what they queue) without moving anything. */
    static void settle() {
        // One pass may queue further reminders, for instance when a request hands over its unit,
        // so four passes are run to let such chains end.
        for (int n = 0; n < 4; ++n) gTaskManager.runReminders();
    }

    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(EscortTest, AnAntiAirEscortIsAskedOnlyWhileAHostileTeamCanFly) {
    UNITINFO* scanner = mover(kScanner, kKitGreen, 5, 5);
    TaskEscort* tank = escortFor(scanner, kTank);
    TaskEscort* antiAir = escortFor(scanner, kMobileAntiAircraft);
    ASSERT_NE(tank, nullptr);
    settle();
    EXPECT_EQ(requestsOf(tank), 1) << "a ground escort is always asked";
    EXPECT_EQ(tank->requestPending, 1);
    EXPECT_EQ(requestsOf(antiAir), 0) << "nothing hostile flies";
    EXPECT_FALSE(IsHostileAirPresent(kKitGreen));
    // Red has no aircraft here, only the plant that could build them, and that is enough for the
    // air threat to count.
    UNITINFO* plant = place(kAirUnitsPlant, kKitRed, 12, 12);
    EXPECT_TRUE(IsHostileAirPresent(kKitGreen));
    // The anti-air task gave up asking earlier, so it needs a new turn to look at the threat
    // again.
    newTurn(kKitGreen);
    settle();
    EXPECT_EQ(requestsOf(antiAir), 1) << "red can build aircraft now";
    EXPECT_EQ(requestsOf(tank), 1) << "still one request";
    // The plant still stands while the hostile mark is taken away, which shows that both are
    // needed for the threat.
    gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 0;
    EXPECT_FALSE(IsHostileAirPresent(kKitGreen)) << "a team that is not hostile does not count";
    gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 1;
    remove(plant);
    char text[96];
    // Map squares count from 0 but are shown from 1, so the unit at 5,5 reads as [6,6].
    EXPECT_STREQ(tank->getStatusText(text), "Escort Scanner at [6,6]");
}

TEST_F(EscortTest, OneEscortIsTakenALostOneIsAskedAgainAndTheTaskEndsWithItsUnit) {
    UNITINFO* scanner = mover(kScanner, kKitGreen, 5, 5);
    UNITINFO* first = mover(kTank, kKitGreen, 7, 5);
    // The smart pointer keeps the task alive after it has ended and left the manager, since its
    // fields and status text are read later.
    SmartPointer held(escortFor(scanner, kTank));
    auto* task = held.as<TaskEscort>();
    settle();
    EXPECT_EQ(task->escort(), first) << "the request found the idle Tank";
    EXPECT_EQ(requestsOf(task), 0);
    EXPECT_EQ(task->requestPending, 0);
    EXPECT_NE(first->tasks.findNode(task), nullptr);
    UNITINFO* second = mover(kTank, kKitGreen, 9, 8);
    UNITINFO* wrongType = mover(kScout, kKitGreen, 9, 9);
    // A scout is offered first, then a tank of the right type; the task must turn down the one for
    // its type and the other because the place is taken.
    task->addUnit(wrongType);
    task->addUnit(second);
    EXPECT_EQ(task->escort(), first);
    EXPECT_NE(CurrentTaskOf(second), task) << "no second escort";
    // The task holds on to its own escort but has no claim on a unit it never took.
    EXPECT_FALSE(task->canReleaseUnit(first));
    EXPECT_TRUE(task->canReleaseUnit(second));
    // Two quiet turns, then the escort is lost in turn 3: it is asked for again.
    for (int turn = 1; turn <= 3; ++turn) {
        newTurn(kKitGreen);
        settle();
        EXPECT_EQ(task->escort(), first);
    }
    // With no hits left the unit counts as destroyed, and clearing its tasks is what makes the
    // escort task forget it.
    first->hits = 0;  // destroyed
    first->clearTasks();
    EXPECT_EQ(task->escort(), nullptr);
    gTaskManager.endTeamTurn(kKitGreen);
    settle();
    EXPECT_EQ(task->escort(), second) << "a lost escort is replaced after the first turn";
    // The first tank is given its hits back because it serves as the guard in the second ending
    // below.
    first->hits = 10;
    // The escort is unset by hand before the tank's tasks are cleared, so that the task can be
    // handed the same tank again from a clean start.
    task->escortUnit = nullptr;
    second->clearTasks();
    // The protected unit changes team, or dies: the task ends and lets go of its escort.
    task->addUnit(second);
    ASSERT_EQ(task->escort(), second);
    first->clearTasks();
    for (int ending = 0; ending < 2; ++ending) {
        // The first ending uses the task from above with the second tank as guard, the other
        // creates a new task and gives it the first tank. Each task can end only once, so they
        // cannot share one.
        SmartPointer again(ending == 0 ? held : SmartPointer(escortFor(scanner, kTank)));
        auto* escort = again.as<TaskEscort>();
        if (ending == 1) escort->addUnit(first);
        UNITINFO* guard = escort->escort();
        ASSERT_NE(guard, nullptr);
        if (ending == 0) {
            scanner->team = kKitRed;
        } else {
            scanner->hits = 0;
        }
        escort->endTurn();
        // Team and hits are put back before the checks, as the second ending needs a living green
        // scanner to create its task for.
        scanner->team = kKitGreen;
        scanner->hits = 10;
        // An ended task must be gone from all sides: no protected unit, not the guard's current
        // task, not among the scanner's dependent tasks and not in the manager's list.
        EXPECT_EQ(escort->escorted(), nullptr);
        EXPECT_NE(CurrentTaskOf(guard), escort);
        EXPECT_EQ(scanner->dependent_tasks.findNode(escort), nullptr);
        EXPECT_EQ(gTaskManager.tasks.findNode(escort), nullptr);
        char text[96];
        EXPECT_STREQ(escort->getStatusText(text), "Completed escort task");
    }
}

TEST_F(EscortTest, TheEscortStepsTowardsWhereItsUnitIsHeading) {
    UNITINFO* scanner = mover(kScanner, kKitGreen, 12, 12);
    SmartPointer held(escortFor(scanner, kTank));
    auto* task = held.as<TaskEscort>();
    UNITINFO* guard = mover(kTank, kKitGreen, 1, 1);
    task->addUnit(guard);
    EXPECT_TRUE(task->followEscorted(guard));
    const int16_t toUnit = StepDistance(guard->AI_destination_x - 12, guard->AI_destination_y - 12);
    // The goal need not be beside the scanner yet; it only has to be nearer to 12,12 than the
    // start at 1,1.
    EXPECT_LT(toUnit, StepDistance(1 - 12, 1 - 12));
    bool moving = false;
    for (ListNode* node = guard->tasks.head(); node; node = node->nextNode()) {
        const Task* listed = node->item.as<Task>();
        // The move has to be a child of the escort task, since a move from elsewhere on the tank
        // would prove nothing. The cast is needed because getType() is not a const method.
        moving = moving || (const_cast<Task*>(listed)->getType() == kTaskMove && listed->parent.get() == task);
    }
    EXPECT_TRUE(moving) << "a move of the escort task takes it there";
    // Clearing removes the move along with the escort task itself, so the tank is added again
    // before the next step is asked for.
    guard->clearTasks();
    task->addUnit(guard);
    // The scanner moving away: the goal is its path's end.
    SmartPointer path(new GroundPath(int16_t(12), int16_t(2)));
    scanner->path = path;
    scanner->orders = ORDER_MOVE;
    scanner->state = STATE_GO;
    EXPECT_TRUE(task->followEscorted(guard));
    // The scanner still stands at 12,12 while its path ends at 12,2. The goal must lie nearer to
    // the end, which shows that the task follows the heading and not the present square.
    EXPECT_LT(StepDistance(guard->AI_destination_x - 12, guard->AI_destination_y - 2),
              StepDistance(guard->AI_destination_x - 12, guard->AI_destination_y - 12));
    scanner->orders = ORDER_AWAIT;
    scanner->state = STATE_READY;
    scanner->path = nullptr;
    // Standing beside it already: no move.
    guard->clearTasks();
    task->addUnit(guard);
    UNITINFO* near = mover(kTank, kKitGreen, 11, 12);
    // The tank next to the scanner is put in as escort directly and the task pushed on it by hand,
    // without waiting for a request.
    task->escortUnit = near;
    near->pushTask(task);
    EXPECT_FALSE(task->followEscorted(near));
}

TEST_F(EscortTest, EscortAndEscortedLostInOnePassLeaveNoTaskBehind) {
    // The inner block ends before the count is compared, so that the smart pointer declared there
    // has released its task by then.
    const int32_t before = Task::liveCount();
    {
        UNITINFO* scanner = mover(kScanner, kKitGreen, 12, 12);
        UNITINFO* guard = mover(kTank, kKitGreen, 3, 3);
        SmartPointer held(escortFor(scanner, kTank));
        auto* task = held.as<TaskEscort>();
        settle();
        ASSERT_EQ(task->escort(), guard);
        ASSERT_TRUE(task->followEscorted(guard)) << "the escort has a move of its own under way";
        settle();
        // Both are lost in the same pass, the escorted unit first, then its escort.
        scanner->hits = 0;
        guard->hits = 0;
        // The order is the point of the test: the protected unit lets go first, while its escort
        // still has the escort task and a move under it.
        scanner->clearTasks();
        guard->clearTasks();
        task->endTurn();
        settle();
        EXPECT_EQ(task->escorted(), nullptr);
        EXPECT_EQ(task->escort(), nullptr);
        EXPECT_EQ(gTaskManager.tasks.findNode(task), nullptr);
        EXPECT_EQ(scanner->dependent_tasks.count(), 0);
        EXPECT_EQ(guard->tasks.count(), 0);
        scanner->hits = 10;
        guard->hits = 10;
        // The manager and the reminder queue can hold references to tasks, so both are emptied
        // before the live count is read.
        gTaskManager.clear();
        dropReminders();
    }
    EXPECT_EQ(Task::liveCount(), before) << "no task outlives the two units";
}

}  // namespace
