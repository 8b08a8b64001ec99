/*
 * Checks how a unit's current order and its stack of earlier orders change when orders are set,
 * issued, replaced, reset or resumed. The tests place a unit through the WorldKit fixture, call
 * order methods on it and compare the current order and state with the stack, whose entries are
 * {order, state} pairs with the newest last. setOrders touches the unit alone, while issueOrders
 * and resumePriorOrders also send messages in a network game, which the tests read back from the
 * recording network.
 */
#include "multiplayer/gamemessage.h"
#include "tests/world/worldkit.h"

namespace {

class OrdersTest : public WorldKit {
protected:
    // Placed on first use and then shared, so repeated calls within one test return the same tank.
    UNITINFO* unit() {
        if (!fUnit) fUnit = place(kTank, kKitRed, 3, 3);
        return fUnit;
    }
    // Copies the stack from the bottom up, so a newly pushed pair appears at the end of the
    // result.
    std::vector<std::pair<int32_t, int32_t>> stackOf(const UNITINFO* u) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int i = 0; i < u->prior_orders.count(); ++i) pairs.push_back({u->prior_orders[i].orders, u->prior_orders[i].state});
        return pairs;
    }
    UNITINFO* fUnit = nullptr;
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

}  // namespace

// A refused order leaves both the current pair and the stack as they were. A move waiting for its
// path is dropped rather than stacked: with {0, 1} below it, that pair is restored and then pushed
// again by the repair order, so the stack still reads {{0, 1}}. With nothing below, the wait
// itself is pushed as {2, 39}. With {3, 5} below, the restored fire order refuses the new move, so
// the unit ends up firing with an empty stack.
TEST_F(OrdersTest, SetOrdersPushesOrRefuses) {
    const struct {
        const char* what;
        int32_t orders, state;
        Pairs before;
        int32_t newOrders, newState;
        int32_t expectOrders, expectState;
        Pairs after;
    } cases[] = {
        {"idle unit pushes", ORDER_AWAIT, STATE_READY, {}, ORDER_MOVE, STATE_START, ORDER_MOVE, STATE_START, {{0, 1}}},
        {"exploding refuses", ORDER_EXPLODE, STATE_START, {}, ORDER_EXPLODE, STATE_DETONATE, ORDER_EXPLODE, STATE_START, {}},
        {"state 11 refuses", ORDER_AWAIT, STATE_EXPLODING, {}, ORDER_MOVE, STATE_START, ORDER_AWAIT, STATE_EXPLODING, {}},
        {"scaling stacks the new order", ORDER_SCALE, STATE_GROW, {{0, 1}}, ORDER_MOVE, STATE_START, ORDER_SCALE, STATE_GROW, {{0, 1}, {2, 0}}},
        {"scaling explodes", ORDER_SCALE, STATE_GROW, {}, ORDER_EXPLODE, STATE_START, ORDER_EXPLODE, STATE_START, {{18, 29}}},
        {"firing keeps its order", ORDER_FIRE, STATE_AIMED, {}, ORDER_MOVE, STATE_START, ORDER_FIRE, STATE_AIMED, {}},
        {"firing explodes", ORDER_FIRE, STATE_AIMED, {}, ORDER_EXPLODE, STATE_START, ORDER_EXPLODE, STATE_START, {{3, 5}}},
        {"path wait gives way", ORDER_MOVE, STATE_WAIT_PATH, {{0, 1}}, ORDER_REPAIR, STATE_START, ORDER_REPAIR, STATE_START, {{0, 1}}},
        {"path wait with an empty stack", ORDER_MOVE, STATE_WAIT_PATH, {}, ORDER_REPAIR, STATE_START, ORDER_REPAIR, STATE_START, {{2, 39}}},
        {"path wait restores a fire order", ORDER_MOVE, STATE_WAIT_PATH, {{3, 5}}, ORDER_MOVE, STATE_START, ORDER_FIRE, STATE_AIMED, {}},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(kTank, kKitRed, 2, 2, c.orders, c.state);
        for (const auto& [o, s] : c.before) u->prior_orders.append(UnitState{o, s});
        u->setOrders(c.newOrders, c.newState);
        EXPECT_EQ(u->orders, c.expectOrders) << c.what;
        EXPECT_EQ(u->state, c.expectState) << c.what;
        EXPECT_EQ(stackOf(u), c.after) << c.what;
    }
    EXPECT_TRUE(net().sent.empty());  // setOrders sends nothing
}

TEST_F(OrdersTest, IssuedMoveReplacesAMoveUnlessFinishingOrAtAWaypoint) {
    // A move under way as {2, 3} is dropped for one that starts afresh, so only {4, 7} stays. When
    // the new move is to finish the step, or the old one stands at a waypoint, the old move is
    // stacked instead.
    const struct { int32_t state, newState; Pairs after; } cases[] = {
        {STATE_MOVING, STATE_START, {{4, 7}}},
        {STATE_MOVING, STATE_FINISH_STEP, {{4, 7}, {2, 3}}},
        {STATE_NEXT_WAYPOINT, STATE_START, {{4, 7}, {2, 48}}},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(kTank, kKitRed, 2, 2, ORDER_MOVE, c.state);
        stack(u, {{4, 7}});
        u->issueOrders(ORDER_MOVE, c.newState);
        EXPECT_EQ(u->orders, ORDER_MOVE);
        EXPECT_EQ(u->state, c.newState);
        EXPECT_EQ(stackOf(u), c.after) << c.state << " " << c.newState;
    }
    UNITINFO* u = place(kTank, kKitRed, 2, 2, ORDER_MOVE, STATE_MOVING);
    u->issueOrders(ORDER_REPAIR, STATE_START);  // other orders stack on the move
    EXPECT_EQ(stackOf(u), (Pairs{{2, 3}}));
}

TEST_F(OrdersTest, NetworkGameSendsIssuedAndResumedOrders) {
    gRemotePlay = 1;
    UNITINFO* u = unit();
    u->setOrders(ORDER_MOVE, STATE_START);  // the raw setter stays silent
    u->issueOrders(ORDER_MOVE, STATE_START);
    u->resumePriorOrders();
    u->orderBuild();
    // Four messages come from three calls: issuing a move over a move first goes back to {0, 1}
    // and sends that, then sends {2, 0}. Resuming sends the second {0, 1}, and orderBuild sends
    // {4, 0}.
    Pairs sentOrders;
    for (const RecordingNet::Message& m : net().sent) {
        EXPECT_EQ(m.type(), kMsgUnitOrder);
        EXPECT_EQ(m.id(), u->id);
        sentOrders.push_back({m.i32(4), m.i32(8)});  // after the position
    }
    EXPECT_EQ(sentOrders, (Pairs{{0, 1}, {2, 0}, {0, 1}, {4, 0}}));
    net().sent.clear();
    gRemotePlay = 0;
    u->issueOrders(ORDER_MOVE, STATE_START);
    EXPECT_TRUE(net().sent.empty());
}

TEST_F(OrdersTest, ReplaceResetAndRestore) {
    UNITINFO* u = unit();
    u->replaceOrders(ORDER_MOVE, STATE_START);  // empty stack: as setOrders
    EXPECT_EQ(stackOf(u), (Pairs{{0, 1}}));
    u->replaceOrders(ORDER_MOVE, STATE_WAIT_PATH);  // never pushes
    EXPECT_EQ(stackOf(u), (Pairs{{0, 1}}));
    EXPECT_EQ(u->state, STATE_WAIT_PATH);
    EXPECT_EQ(u->getPriorOrders(), ORDER_AWAIT);
    EXPECT_EQ(u->restorePriorOrders(), 0);
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_EQ(u->state, STATE_READY);
    // Restoring from an empty stack changes nothing.
    EXPECT_EQ(u->restorePriorOrders(), 0);
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    // An empty stack has no top pair, so the two count constants are returned to mean none.
    EXPECT_EQ(u->getPriorOrders(), kOrderCount);
    EXPECT_EQ(u->getPriorState(), kStateCount);
    stack(u, {{2, 3}, {4, 8}});
    u->resetOrders(ORDER_EXPLODE, STATE_REMOVE);
    EXPECT_TRUE(stackOf(u).empty());
    EXPECT_EQ(u->orders, ORDER_EXPLODE);
}

TEST_F(OrdersTest, HasOrdersSearchesCurrentAndStack) {
    UNITINFO* u = unit();
    EXPECT_TRUE(u->hasOrders(ORDER_AWAIT));
    EXPECT_FALSE(u->hasOrders(ORDER_BUILD));
    stack(u, {{ORDER_BUILD, 8}});
    EXPECT_TRUE(u->hasOrders(ORDER_BUILD));
}

TEST_F(OrdersTest, LastWaypointEndsTheMove) {
    gRemotePlay = 1;
    UNITINFO* u = place(kTank, kKitRed, 2, 2, ORDER_MOVE, STATE_ROUTE);
    stack(u, {{0, 1}});
    SmartPointer leg1 = place(kScout, kKitRed, 5, 5), leg2 = place(kScout, kKitRed, 6, 5);
    u->waypoints.append(leg1);
    u->waypoints.append(leg2);
    u->advanceWaypoint();
    EXPECT_EQ(u->waypoints.count(), 1);
    EXPECT_EQ(u->orders, ORDER_MOVE);
    // Dropping the last leg ends the move, and the stacked {0, 1} becomes the current order.
    u->advanceWaypoint();
    EXPECT_EQ(u->waypoints.count(), 0);
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_EQ(sent(), (Sent{{kMsgWaypointReached, u->id}, {kMsgUnitPath, u->id}}));
    EXPECT_EQ(net().sent.back().u8(20), 0) << "not added to the waypoints";
    u->advanceWaypoint();  // none left: nothing
    EXPECT_EQ(net().sent.size(), 2u);
}
