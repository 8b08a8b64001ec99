/*
 * Runs the world's order pass on small prepared maps and checks what one call does to units,
 * queues and global marks. A test puts units into a given order and state, sometimes queues
 * network messages or moves the fake clock, calls pass() and compares the result. The pass walks
 * the unit lists, applies waiting messages, advances each unit's order and then runs the queued
 * unit events. In a network game the elapsed time decides how many steps one call makes, so those
 * tests set gFrameStartTick or rely on what earlier calls carried over. Halting, move speed,
 * square rectangles and the frame budget are tested by direct calls.
 */
#include "core/settings.h"
#include "session/rules/objectives.h"
#include "world/computerplayer.h"
#include "platform/systime.h"
#include "tests/fakes/gamescreen_fake.h"
#include "multiplayer/gamemessage.h"
#include "world/carriers.h"
#include "world/loading.h"
#include "world/orderstate.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"

#include "tests/world/worldkit.h"

namespace {

class OrderStateTest : public WorldKit {};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs stackOf(const UNITINFO* u) {
    Pairs pairs;
    for (int i = 0; i < u->prior_orders.count(); ++i) pairs.push_back({u->prior_orders[i].orders, u->prior_orders[i].state});
    return pairs;
}

}  // namespace

// Each row gives the pair and stack before a single pass and those expected after it, with the top
// of the stack last. Stopping discards stacked moves, builds and order 14 until another order
// turns up: from {{6, 0}, {9, 14}, {14, 2}} it drops {14, 2}, takes {9, 14} as the current pair
// and leaves {6, 0}. From {{0, 1}, {4, 8}, {2, 3}} it drops two pairs and ends idle. An empty
// stack also ends idle.
TEST_F(OrderStateTest, OneStepTransitions) {
    const struct {
        const char* what;
        int32_t orders, state;
        Pairs before;
        int32_t expectOrders, expectState;
        Pairs after;
    } cases[] = {
        {"spare order 1 never changes", ORDER_SPARE_1, STATE_MOVING, {}, ORDER_SPARE_1, STATE_MOVING, {}},
        {"spare order 16 never changes", ORDER_SPARE_16, STATE_START, {}, ORDER_SPARE_16, STATE_START, {}},
        {"unknown order never changes", 27, STATE_START, {}, 27, STATE_START, {}},
        {"idle stays idle", ORDER_AWAIT, STATE_READY, {}, ORDER_AWAIT, STATE_READY, {}},
        {"target lost resumes", ORDER_AWAIT, STATE_TARGET_LOST, {{3, 5}}, ORDER_FIRE, STATE_AIMED, {}},
        {"stop unwinds to the first other order", ORDER_AWAIT, STATE_STOP, {{0, 1}, {4, 8}, {2, 3}}, ORDER_AWAIT, STATE_READY, {}},
        {"stop keeps what lies below", ORDER_AWAIT, STATE_STOP, {{6, 0}, {9, 14}, {14, 2}}, ORDER_UNLOAD, STATE_PUTTING_DOWN, {{6, 0}}},
        {"stop with an empty stack", ORDER_AWAIT, STATE_STOP, {}, ORDER_AWAIT, STATE_READY, {}},
        {"power on resumes", ORDER_POWER_ON, STATE_START, {{0, 1}}, ORDER_AWAIT, STATE_READY, {}},
        {"power off resumes", ORDER_POWER_OFF, STATE_START, {{2, 1}}, ORDER_MOVE, STATE_READY, {}},
        {"fire start joins the queue, which releases it", ORDER_FIRE, STATE_START, {{0, 1}}, ORDER_FIRE, STATE_RESUME, {{0, 1}}},
        {"fire queued waits", ORDER_FIRE, STATE_FIRE_QUEUED, {{0, 1}}, ORDER_FIRE, STATE_FIRE_QUEUED, {{0, 1}}},
        {"fire released turns", ORDER_FIRE, STATE_RESUME, {{0, 1}}, ORDER_FIRE, STATE_GO, {{0, 1}}},
        {"move halt resumes", ORDER_MOVE, STATE_HALT, {{0, 1}}, ORDER_AWAIT, STATE_READY, {}},
        {"pursuit halt holds", ORDER_PURSUE, STATE_HALT, {{0, 1}}, ORDER_PURSUE, STATE_READY, {{0, 1}}},
        {"path received without a path resumes", ORDER_MOVE, STATE_PATH_RECEIVED, {{0, 1}}, ORDER_AWAIT, STATE_READY, {}},
        {"arrived move rests", ORDER_MOVE, STATE_READY, {{0, 1}}, ORDER_MOVE, STATE_READY, {{0, 1}}},
        {"a ground unit's landing ends at once", ORDER_LAND, STATE_START, {{0, 1}}, ORDER_AWAIT, STATE_READY, {}},
        {"landing from an empty stack ends idle", ORDER_LAND, STATE_START, {}, ORDER_AWAIT, STATE_READY, {}},
        {"reload only marks busy", ORDER_RELOAD, STATE_START, {}, ORDER_RELOAD, STATE_START, {}},
        {"steal only raises combat", ORDER_STEAL, STATE_START, {}, ORDER_STEAL, STATE_START, {}},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(kTank, kKitGreen, 4, 4, c.orders, c.state);
        for (const auto& [o, s] : c.before) u->prior_orders.append(UnitState{o, s});
        pass();
        EXPECT_EQ(u->orders, c.expectOrders) << c.what;
        EXPECT_EQ(u->state, c.expectState) << c.what;
        EXPECT_EQ(stackOf(u), c.after) << c.what;
        remove(u);
        // Emptied so that no unit of this case can be served ahead of the next case's shooter.
        gFireQueue.clear();
    }
}

// Starting to fire copies the MoveTo square into FireOn. A shooter still in the queue raises
// combat and marks its team busy without holding the action, whereas an aimed one holds it. Once
// the unit is idle, the next pass takes the combat and busy marks down again.
TEST_F(OrderStateTest, StepFlagsAndBusyMarks) {
    UNITINFO* shooter = place(kTank, kKitGreen, 4, 4, ORDER_FIRE, STATE_START);
    gFireQueue.append(place(kScout, kKitRed, 1, 1));  // served first, so the shooter stays queued
    shooter->MoveTo_grid_x = 9;
    shooter->MoveTo_grid_y = 2;
    pass();
    EXPECT_EQ(shooter->FireOn_grid_x, 9);
    EXPECT_EQ(shooter->FireOn_grid_y, 2);
    EXPECT_EQ(gFireQueue.headItem(), shooter);
    EXPECT_TRUE(gCombatActive);
    EXPECT_FALSE(gActionHold);
    EXPECT_TRUE(IsComputerTeamBusy(kKitGreen));
    shooter->state = STATE_AIMED;
    pass();
    EXPECT_TRUE(gActionHold);
    EXPECT_EQ(gFakeLastDeferredFlags, 0u);
    shooter->resetOrders(ORDER_AWAIT, STATE_READY);
    pass();
    EXPECT_FALSE(gCombatActive);
    EXPECT_FALSE(IsComputerTeamBusy(kKitGreen));
}

// A step lasts 41 ms. In a network game in play, 100 ms gives 2 steps and carries 100 - 82 = 18
// ms; 40 ms gives no step and carries all 40. A local game, or one still loading or starting its
// units, makes exactly one step whatever the time and carries nothing.
TEST_F(OrderStateTest, StepCountFollowsTheClockInANetworkGame) {
    const struct { int32_t remote, gameState; uint32_t elapsed, steps, carried; } cases[] = {
        {0, kGameStateTurnInPlay, 500, 1, 0},
        {1, kGameStateTurnInPlay, 100, 2, 18},
        {1, kGameStateTurnInPlay, 40, 0, 40},
        {1, kGameStateTurnInPlay, 41, 1, 0},
        {1, kGameStateLoading, 500, 1, 0},
        {1, kGameStateStartingUnits, 100, 1, 0},
    };
    for (const auto& c : cases) {
        gRemotePlay = c.remote;
        gGameState = c.gameState;
        gFrameStartTick = sysTicks();
        sysClockAdvance(c.elapsed);
        const uint32_t before = gStepSerial;
        const int applies = gFakeDeferredApplies;
        net().receives = 0;
        pass();
        EXPECT_EQ(gStepSerial - before, c.steps) << c.remote << " " << c.elapsed;
        EXPECT_EQ(sysTicks() - gFrameStartTick, c.carried) << c.remote << " " << c.elapsed;
        // Deferred work is applied once per call, even when the call makes no step or several.
        EXPECT_EQ(gFakeDeferredApplies, applies + 1);
        // Each step of a network game polls the network once, reading it dry.
        EXPECT_EQ(uint32_t(net().receives), c.remote ? c.steps : 0u);
    }
}

// Ten calls of 30 ms make 300 ms, which is 7 steps of 41 ms. If the rest were lost after each
// step, only two calls in a row would reach a step, and the count would be 5.
TEST_F(OrderStateTest, RemainderCarriesIntoTheNextCall) {
    gRemotePlay = 1;
    const uint32_t before = gStepSerial;
    for (int i = 0; i < 10; ++i) {
        sysClockAdvance(30);
        pass();
    }
    EXPECT_EQ(gStepSerial - before, 300u / kStepMs);
}

TEST_F(OrderStateTest, WalkSurvivesRemovalOfTheSteppedAndOtherUnits) {
    UNITINFO* a = place(kTank, kKitRed, 1, 1);
    UNITINFO* b = place(kTank, kKitRed, 2, 1);
    UNITINFO* c = place(kTank, kKitRed, 3, 1);
    UNITINFO* d = place(kTank, kKitRed, 4, 1, ORDER_EXPLODE, STATE_REMOVE);
    UNITINFO* e = place(kTank, kKitRed, 5, 1);
    // Walk order is list order: e, d, c, b, a (new units are prepended).
    ASSERT_EQ(gMobileUnits.headItem(), e);
    const uint16_t bId = b->id, cId = c->id;
    // e's message takes c out of the game (a unit further on leaves), b's takes b itself out
    // (gone into a carrier: the unit leaves during its own step); a's and c's mark the units
    // they applied to.
    queueMessage(e, TestMessage(kMsgMineRemoved, e->id).i16(cId));
    queueMessage(b, TestMessage(kMsgTransferDone, bId).i16(b->x).i16(b->y).i16(a->id).i32(kTransferGone));
    queueMessage(c, TestMessage(kMsgUnitExperience, cId).i16(3));
    queueMessage(a, TestMessage(kMsgUnitExperience, a->id).i16(5));
    // Both units leave the game during the pass; these references keep the objects alive so that
    // they can still be inspected afterwards.
    SmartPointer keepB(b), keepC(c);
    pass();
    EXPECT_EQ(a->experience, 5) << "the walk went on past both removals";
    EXPECT_EQ(c->experience, 0) << "the removed unit was not stepped";
    EXPECT_FALSE(IsUnitInList(gMobileUnits, b));
    EXPECT_FALSE(IsUnitInList(gMobileUnits, d));  // exploded and left during its own step
    EXPECT_EQ(gMobileUnits.count(), 2);
    EXPECT_EQ(gUnitsById.findUnit(cId), nullptr);
    EXPECT_TRUE(IndexesConsistent());
}

// If the later walk of the air list stepped the plane again, the second message would be applied
// too and nothing would be left waiting.
TEST_F(OrderStateTest, UnitThatChangesListsIsSteppedOnce) {
    // An aircraft climbing past the hovering height moves into the air list, which is walked
    // later in the same step, with a second message still waiting.
    UNITINFO* plane = place(kFighter, kKitRed, 1, 1, ORDER_TAKE_OFF, STATE_TAKING_OFF);
    plane->plane_height = kHoveringHeight;
    ASSERT_TRUE(IsUnitInList(gMobileUnits, plane));
    queueMessage(plane, TestMessage(kMsgUnitExperience, plane->id).i16(1));
    queueMessage(plane, TestMessage(kMsgUnitExperience, plane->id).i16(2));
    pass();
    ASSERT_TRUE(IsUnitInList(gAirEffectUnits, plane));
    EXPECT_EQ(plane->experience, 1) << "one message applied: stepped once";
    // The size is that of the one message still waiting, not a number of messages.
    EXPECT_EQ(plane->pending_messages.size(), 7u);
}

TEST_F(OrderStateTest, QueuedUnitEventsRunAtTheEndOfTheStep) {
    struct CountingEvent : UnitEvent {
        explicit CountingEvent(UNITINFO* u, int* n) : UnitEvent(u), count(n) {}
        void execute() override { ++*count; }
        int* count;
    };
    int runs = 0;
    UNITINFO* u = place(kTank, kKitRed, 1, 1);
    gUnitEvents.append(new CountingEvent(u, &runs));
    gUnitEvents.append(new CountingEvent(u, &runs));
    pass();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(gUnitEvents.count(), 0);
    EXPECT_EQ(gIdleAnimationsLeft, kIdleAnimationsPerStep);
}

// The clock reads 100 saved seconds plus 30 elapsed, and 130 / 43 is 3 in whole numbers, so the
// turn number, which counts from 1, is 4.
TEST_F(OrderStateTest, RealTimeTurnNumberFollowsTheGameClock) {
    gPlayMode = kPlayRealTime;
    gGameSpeed = 31;  // a turn of 1333 / 31 = 43 seconds
    gGameClock.startTick = sysTicks();
    gGameClock.savedSeconds = 100;
    gVictoryType = kNoVictoryCondition;
    sysClockAdvance(30000);
    gObjectivesChanged = 1;
    pass();
    EXPECT_EQ(gTurnNumber, 130 / 43 + 1);
    EXPECT_EQ(gObjectivesChanged, 0);  // the game-over test evaluated the outcome
    gObjectivesChanged = 1;
    gInKeepAlive = 1;
    pass();
    gInKeepAlive = 0;
    EXPECT_EQ(gObjectivesChanged, 1);  // not during a keep-alive
}

// The figures fit one rule: take the smaller of the newest pass and the median, add 33, and keep
// the result between the median and twice the median. So 10 ms gives 43, and 0 ms gives 33, raised
// to the median of 36. The calls build on one history, so their order matters.
TEST_F(OrderStateTest, FrameBudgetFollowsTheMedianPass) {
    // The history is filled once per program: each test case runs as its own process, so
    // this first call sees the initial history of twenty 36 ms passes.
    gFrameStartTick = sysTicks();
    sysClockAdvance(10);
    UpdateFrameRateMeter();
    EXPECT_EQ(gFrameBudgetMs, 43);
    gFrameStartTick = sysTicks();
    UpdateFrameRateMeter();  // 0 ms
    EXPECT_EQ(gFrameBudgetMs, 36);
    gFrameStartTick = sysTicks();
    sysClockAdvance(2000);  // counts as 1000 ms: median 36 + 33, cut to neither
    UpdateFrameRateMeter();
    EXPECT_EQ(gFrameTimes[2], 1000u);
    EXPECT_EQ(gFrameBudgetMs, 36 + 33);
    // Twenty equal passes of 50 ms: 50 + 33, below 2 x 50.
    for (int i = 0; i < kFrameHistorySize; ++i) {
        gFrameStartTick = sysTicks();
        sysClockAdvance(50);
        UpdateFrameRateMeter();
    }
    EXPECT_EQ(gFrameBudgetMs, 83);
    // gFrameTimeOrder lists the slots of gFrameTimes from shortest to longest pass, with ties
    // allowed.
    for (int i = 1; i < kFrameHistorySize; ++i) {
        EXPECT_LE(gFrameTimes[gFrameTimeOrder[i - 1]], gFrameTimes[gFrameTimeOrder[i]]);
    }
}

// Halting a move drops its waypoints, returns the unit to the centre of its square at 3 * 64 + 32
// = 224, gives up the second square it had reserved and resumes the stacked order. It also enters
// the unit among its team's reaction movers.
TEST_F(OrderStateTest, HaltingAndStopping) {
    UNITINFO* mover = place(kTank, kKitRed, 3, 3, ORDER_MOVE, STATE_MOVING);
    stack(mover, {{0, 1}});
    mover->moveBy(20, -9);  // off the square centre
    mover->reserveSquare(4, 3);
    SmartPointer leg = place(kScout, kKitRed, 9, 9);
    mover->waypoints.append(leg);
    mover->haltMovement(true, 20);
    EXPECT_EQ(mover->orders, ORDER_AWAIT);
    EXPECT_EQ(mover->waypoints.count(), 0);
    EXPECT_EQ(mover->x, 3 * 64 + 32);
    EXPECT_EQ(mover->y, 3 * 64 + 32);
    EXPECT_EQ(mover->on_map_twice, 0);
    EXPECT_EQ(mover->delayed_reaction, 1);
    EXPECT_TRUE(IsUnitInList(gReactionMovers[kKitRed], mover));
    EXPECT_EQ(gMinimapDirty, 1);
    EXPECT_TRUE(IndexesConsistent());

    // A halted pursuit stays the current order and only becomes ready; in real time the second
    // argument ends up as the fire delay.
    gPlayMode = kPlayRealTime;
    UNITINFO* pursuer = place(kTank, kKitRed, 6, 6, ORDER_PURSUE, STATE_MOVING);
    pursuer->haltMovement(false, 30);
    EXPECT_EQ(pursuer->orders, ORDER_PURSUE);
    EXPECT_EQ(pursuer->state, STATE_READY);
    EXPECT_EQ(pursuer->fire_delay, 30);
}

// In turn-based play the speed is a fixed amount divided by the square's cost: 640 / 4 = 160 and
// 640 / 12 = 53 for a walker. A cost of 0 must still give a usable speed. In real time at cost 4,
// each point of speed is worth 20. A group speed is stored one too high, with 0 for none: 7 limits
// a unit of speed 10 to 6, giving 120, while 9 leaves a unit of speed 5 at 100.
TEST_F(OrderStateTest, MoveSpeedPerStepCost) {
    const struct { uint8_t mode; uint32_t flags; int16_t maxSpeed; uint8_t groupSpeed; int16_t cost, expect; } cases[] = {
        {kPlayTurnBased, kWalkingUnit, 0, 0, 4, 160},
        {kPlayTurnBased, kWalkingUnit, 0, 0, 12, 53},
        {kPlayTurnBased, kMissileUnit, 0, 0, 4, 960},
        {kPlayTurnBased, kMobileLandUnit, 0, 0, 0, 1280},
        {kPlayRealTime, kMobileLandUnit, 10, 0, 4, 200},
        {kPlayRealTime, kMobileLandUnit, 10, 7, 4, 120},
        {kPlayRealTime, kMobileLandUnit, 5, 9, 4, 100},
    };
    UNITINFO* u = place(kTank, kKitRed, 1, 1);
    for (const auto& c : cases) {
        gPlayMode = c.mode;
        u->flags = c.flags;
        u->max_speed = c.maxSpeed;
        u->group_speed = c.groupSpeed;
        u->velocity = 0;
        u->getMoveSpeed(c.cost);
        EXPECT_EQ(u->max_velocity, c.expect) << c.flags << " " << c.cost;
        // Walkers and missiles take their full speed at once; for the others the velocity is left
        // as it was.
        EXPECT_EQ(u->velocity, (c.flags & (kWalkingUnit | kMissileUnit)) ? c.expect : 0);
    }
    u->flags = kMobileLandUnit;
}

// Positions are in pixels, 64 to a square, and right and bottom lie just outside the unit. The
// factory at (130, 70) starts in square (2, 1) and covers two squares each way, up to (4, 3).
TEST_F(OrderStateTest, SquareRectOfSmallAndLargeUnits) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 2, 1);
    factory->moveBy(int16_t(130 - factory->x), int16_t(70 - factory->y));
    UnitRect rect;
    factory->getSquareRect(&rect);
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.top, 1);
    EXPECT_EQ(rect.right, 4);
    EXPECT_EQ(rect.bottom, 3);
    UNITINFO* tank = place(kTank, kKitRed, 7, 5);
    tank->getSquareRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 1);
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.top, 5);
}
