// The task base class: the priority comparison, the reminder scheduling, the position, the
// shared unit tests and the first three steps of the retreat check.
#include <gtest/gtest.h>

#include "ai/reminders.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/taskkit.h"
#include "world/gamestate.h"
#include "world/unitvalues.h"

namespace {

class TaskBase : public TaskKit {};

TEST_F(TaskBase, ComparePriorityAsksGetPriorityOnlyWithinTheWindow) {
    struct Case {
        int16_t base;
        int16_t value;
        int16_t refined;  ///< what getPriority answers
        int16_t expected;
    };
    // Inside the window the result is getPriority's answer less the value: 90 - 355 = -265, where
    // the raw base would give -255. The refined numbers differ from the base by 10 in those rows,
    // so a result worked from the base would fail. In the last two rows 32700 + 255 = 32955 and
    // -32700 - 255 = -32955 lie outside int16_t.
    const Case cases[] = {
        {100, 400, 90, -1},      // 300 below: -1 without asking getPriority
        {100, 355, 90, -265},    // 255 below: getPriority - value
        {100, 354, 90, -264},    // 254 below
        {400, 100, 410, 1},      // 300 above: +1
        {355, 100, 365, 265},    // 255 above
        {354, 100, 364, 264},    // 254 above
        {200, 200, 200, 0},
        {32700, 32767, 32767, 0},   // near the top: the window does not wrap
        {-32700, -32768, -32768, 0},
    };
    for (const Case& c : cases) {
        ScriptTask* task = makeTask("t", 1, c.base);
        int asked = 0;
        task->priorityOverride = [&asked, &c] {
            ++asked;
            return c.refined;
        };
        EXPECT_EQ(task->comparePriority(c.value), c.expected) << c.base << " against " << c.value;
        // Exactly 1 or -1 marks a far-apart pair here, so a new row inside the window must not
        // expect a refined difference of 1 or -1, or the call count is checked against 0.
        const bool inWindow = c.expected != -1 && c.expected != 1;
        EXPECT_EQ(asked, inWindow ? 1 : 0) << c.base << " against " << c.value;
    }
}

TEST_F(TaskBase, ASecondScheduleQueuesNothingUntilTheFirstRan) {
    ScriptTask* task = makeTask("t", 1, 10);
    task->scheduleTurnEnd(true);
    task->scheduleTurnEnd(true);
    task->scheduleTurnStart(false);
    task->scheduleTurnStart(false);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 1);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);
    EXPECT_EQ(task->turnEndPending, 1);
    EXPECT_EQ(task->turnStartPending, 1);
    DrainComputerPlayers();
    EXPECT_EQ(gTaskLog, (std::vector<std::string>{"t end turn", "t begin turn"}));
    EXPECT_EQ(task->turnEndPending, 0);
    // Queues again because the run took turnEndPending back to 0. The reminder left over here is
    // dropped in TearDown before the live reminders are counted.
    task->scheduleTurnEnd(true);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 1);
}

TEST_F(TaskBase, BaseBehaviourOfATaskWithoutParent) {
    SmartPointer unitRef(place(kTank, kKitGreen, 4, 4));
    // Derives from Task directly, because ScriptTask overrides wantsUnit, offerUnit, poll and
    // begin, and would hide the base answers this test is after.
    struct Plain : public Task {
        Plain() : Task(1, nullptr, 5) {}
        int16_t getMemoryUse() override { return 0; }
        char* getStatusText(char* buffer) override { return buffer; }
        int getType() override { return kTaskMove; }
        void finish() override { gTaskManager.removeTask(this); }
    };
    SmartPointer held(new Plain);
    Task* task = held.as<Task>();
    UNITINFO* unit = unitRef.as<UNITINFO>();
    EXPECT_TRUE(task->canReleaseUnit(unit));
    EXPECT_TRUE(task->isNeeded());
    EXPECT_FALSE(task->wantsUnit(unit));
    EXPECT_FALSE(task->offerUnit(unit));
    EXPECT_FALSE(task->poll());
    EXPECT_EQ(task->getPosition().x, 0);
    EXPECT_EQ(task->getPosition().y, 0);
    // The base begin queues an urgent turn start; the base turn start runs the turn end.
    task->begin();
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 1);
    // A count of 1 makes the queue the reminder's single holder, so emptying the queue is enough
    // to free it.
    EXPECT_EQ(gTaskManager.urgentQueue.headItem()->refCount(), 1);
    dropReminders();
}

TEST_F(TaskBase, AChildAsksItsParent) {
    ScriptTask* parent = makeTask("p", 2, 300);
    // A base priority of -1 makes the child take its parent's 300, and the team argument 1 gives
    // way to the parent's 2. The second child passes 40 and keeps it.
    ScriptTask* child = new ScriptTask("c", 1, -1, kTaskMove, parent);
    fTasks.emplace_back(child);
    EXPECT_EQ(child->team, 2);
    EXPECT_EQ(child->priority, 300);
    ScriptTask* own = new ScriptTask("o", 1, 40, kTaskMove, parent);
    fTasks.emplace_back(own);
    EXPECT_EQ(own->priority, 40);
    EXPECT_GT(own->serial, child->serial);
}

TEST_F(TaskBase, PositionIsTheTopLeftOfTheBounds) {
    ScriptTask* task = makeTask("t", 1, 10);
    task->area = TaskBounds{7, 9, 12, 15};
    EXPECT_EQ(task->getPosition().x, 7);
    EXPECT_EQ(task->getPosition().y, 9);
}

TEST_F(TaskBase, AdjacencyServesBothArgumentOrders) {
    UNITINFO* factory = place(kKitFactory, kKitGreen, 10, 10);
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    struct Case {
        const UNITINFO* unit;
        int x, y;
        bool adjacent;
    };
    // The factory covers 10,10 to 11,11, so x and y from 9 to 12 count as adjacent while 13 and 8
    // do not. The tank on its one square reaches from 3 to 5. Squares under the unit count too, as
    // 11,11 and 4,4 show.
    const Case cases[] = {
        {factory, 9, 9, true},   {factory, 12, 12, true}, {factory, 13, 10, false}, {factory, 10, 8, false},
        {factory, 11, 11, true}, {tank, 3, 3, true},      {tank, 5, 5, true},       {tank, 6, 4, false},
        {tank, 4, 4, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSquareAdjacentToUnit(c.x, c.y, c.unit), c.adjacent) << c.x << "," << c.y;
        EXPECT_EQ(IsSquareAdjacentToUnit(c.unit, c.x, c.y), c.adjacent) << c.x << "," << c.y;
    }
}

TEST_F(TaskBase, TurnsLeftCountOnlyInTheTurnsGame) {
    const int16_t savedVictory = gVictoryType;
    const int16_t savedLimit = gTurnLimit;
    struct Case {
        int16_t victory;
        int16_t limit;
        int32_t turn;
        int16_t left;
    };
    // With victory type 0 the result is the limit less the turn and is not held at zero: 100 - 104
    // = -4. Types 1 and 2 expect a fixed 1000 whatever the limit, even with limit 5 at turn 50.
    const Case cases[] = {{0, 100, 30, 70}, {0, 100, 100, 0}, {0, 100, 104, -4}, {2, 100, 30, 1000}, {1, 5, 50, 1000}};
    for (const Case& c : cases) {
        gVictoryType = c.victory;
        gTurnLimit = c.limit;
        gTurnNumber = c.turn;
        EXPECT_EQ(TurnsLeftInGame(), c.left) << c.victory << " " << c.limit << " " << c.turn;
    }
    gVictoryType = savedVictory;
    gTurnLimit = savedLimit;
    gTurnNumber = 0;
}

TEST_F(TaskBase, HoldingPositionIsBitZero) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    EXPECT_FALSE(IsUnitHoldingPosition(tank));
    // A second bit is set beside the hold bit, so a comparison of the whole flag word would fail
    // here; the next value has that other bit alone and must read as not holding.
    tank->aiFlags = kAiHoldPosition | kAiRetreatPending;
    EXPECT_TRUE(IsUnitHoldingPosition(tank));
    tank->aiFlags = kAiRetreatPending;
    EXPECT_FALSE(IsUnitHoldingPosition(tank));
}

TEST_F(TaskBase, CautionLevelFollowsFireAndMovement) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    ScriptTask* task = makeTask("t", 1, 10);
    UnitValues* values = tank->base_values.as<UnitValues>();
    ASSERT_NE(values, nullptr);
    struct Case {
        uint8_t moveAndFire;
        int32_t opponent;
        uint8_t shots;
        int16_t attack;
        int16_t caution;
    };
    // No shots or no attack gives the highest caution whatever the other columns say. An armed
    // unit gets the moderate level when move_and_fire is set and the opponent setting is 2; with
    // opponent 1, or without move_and_fire even at opponent 4, it stays at normal.
    const Case cases[] = {
        {1, 2, 1, 10, kCautionModerate}, {1, 2, 0, 10, kCautionHighest}, {1, 1, 1, 10, kCautionNormal},
        {0, 4, 1, 10, kCautionNormal},   {0, 4, 1, 0, kCautionHighest},  {1, 1, 0, 0, kCautionHighest},
    };
    // move_and_fire belongs to the object base_values points to, not to the tank itself, so the
    // test puts it back by hand after the last row.
    const uint8_t savedMoveAndFire = values->move_and_fire;
    for (const Case& c : cases) {
        values->move_and_fire = c.moveAndFire;
        gSettings.setInt(kSettingOpponent, c.opponent);
        tank->shots = c.shots;
        tank->attack = c.attack;
        EXPECT_EQ(task->getCautionLevel(tank), c.caution)
            << int(c.moveAndFire) << " " << c.opponent << " " << int(c.shots) << " " << c.attack;
    }
    values->move_and_fire = savedMoveAndFire;
}

// Steps 1 to 3 of the retreat check: who never considers a retreat. (With no combat maps in
// this build no threat reaches the threshold either, so no unit retreats at all.)
TEST_F(TaskBase, RetreatCheckFirstSteps) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    UnitValues* values = tank->base_values.as<UnitValues>();
    ASSERT_NE(values, nullptr);
    const uint8_t savedMoveAndFire = values->move_and_fire;
    struct Case {
        const char* what;
        uint8_t speed;
        int32_t orders;
        int32_t state;
        int16_t attack;
        int16_t fireDelay;
        uint8_t moveAndFire;
        int32_t opponent;
        uint32_t aiFlags;
        int16_t caution;
    };
    // Outside the columns a row is about, the tank is kept able to take orders: speed 5, awaiting,
    // ready and fire_delay 0. A fire_delay of 3 is what makes it unable to fire in the three rows
    // named so.
    const Case cases[] = {
        {"no movement left", 0, ORDER_AWAIT, STATE_READY, 10, 0, 0, 2, 0, 3},
        {"not ready for orders", 5, ORDER_MOVE, STATE_MOVING, 10, 0, 0, 2, 0, 3},
        {"cannot fire, fires only standing", 5, ORDER_AWAIT, STATE_READY, 10, 3, 0, 4, 0, 3},
        {"cannot fire, opponent below 2", 5, ORDER_AWAIT, STATE_READY, 10, 3, 1, 1, 0, 3},
        {"cannot fire, moves and fires", 5, ORDER_AWAIT, STATE_READY, 10, 3, 1, 2, 0, 3},
        {"holds its position", 5, ORDER_AWAIT, STATE_READY, 10, 0, 0, 2, kAiHoldPosition, 3},
        {"caution 0", 5, ORDER_AWAIT, STATE_READY, 0, 0, 0, 2, 0, 0},
        {"unarmed, careful", 5, ORDER_AWAIT, STATE_READY, 0, 0, 0, 2, 0, 3},
    };
    for (const Case& c : cases) {
        tank->speed = c.speed;
        tank->orders = c.orders;
        tank->state = c.state;
        tank->attack = c.attack;
        tank->fire_delay = c.fireDelay;
        values->move_and_fire = c.moveAndFire;
        gSettings.setInt(kSettingOpponent, c.opponent);
        tank->aiFlags = c.aiFlags;
        EXPECT_FALSE(ConsiderRetreat(tank, nullptr, c.caution)) << c.what;
        // A refusal must also leave no trace: a task in the manager or changed orders would mean
        // that a retreat had begun although the call answered false.
        EXPECT_EQ(gTaskManager.tasks.count(), 0) << c.what;
        EXPECT_EQ(tank->orders, c.orders) << c.what;
    }
    values->move_and_fire = savedMoveAndFire;
}

TEST_F(TaskBase, MoveFinishedIsScheduledOncePerUnit) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    ScheduleMoveFinished(nullptr, true);
    ScheduleMoveFinished(tank, false);
    // The flag from the call before turns this one away, and the waiting reminder stays in the
    // normal queue although urgent is asked for now. The null unit above adds nothing to either
    // queue.
    ScheduleMoveFinished(tank, true);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);
    EXPECT_EQ(gTaskManager.urgentQueue.count(), 0);
    EXPECT_NE(tank->aiFlags & kAiMoveFinishedPending, 0u);
    DrainComputerPlayers();
    EXPECT_EQ(tank->aiFlags & kAiMoveFinishedPending, 0u);
}

}  // namespace
