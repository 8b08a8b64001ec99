// The unit's orders and its prior-orders stack: the only operations that change a unit's
// orders, with the rules for what is pushed, what is refused and what is sent to the other
// players of a network game.
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/unit.h"

namespace {

/** Sends the unit's current orders and state in a network game. */
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

}  // namespace

int16_t UNITINFO::restorePriorOrders() {
    // Returns how many prior orders remain, so 0 means either that the last one was taken or that
    // the stack was already empty.
    const int16_t count = prior_orders.count();
    if (count == 0) return 0;
    // Read before the state is overwritten, because afterwards nothing on the unit shows that a
    // path request is still open.
    const bool waitedForPath = state == STATE_WAIT_PATH;
    const UnitState top = prior_orders[count - 1];
    prior_orders.removeAt(count - 1);
    orders = top.orders;
    state = top.state;
    if (waitedForPath) CancelUnitPathRequests(this);
    return prior_orders.count();
}

void UNITINFO::setOrders(int32_t newOrders, int32_t newState) {
    if (orders == ORDER_EXPLODE || state == STATE_EXPLODING) return;
    // Scaling is not interrupted: the new orders go on the stack and become current when the
    // scaling order is popped. With several pushed, the latest is resumed first.
    if (orders == ORDER_SCALE && newOrders != ORDER_EXPLODE) {
        prior_orders.append(UnitState{newOrders, newState});
        return;
    }
    const bool gaveUpPathWait = state == STATE_WAIT_PATH;
    // Pops the wait, so that STATE_WAIT_PATH is not pushed below as something to return to.
    if (gaveUpPathWait) restorePriorOrders();
    // A unit that is firing takes no new orders except to explode; others are dropped, not
    // stacked.
    if (newOrders == ORDER_EXPLODE || orders != ORDER_FIRE) {
        prior_orders.append(UnitState{orders, state});
        orders = newOrders;
        state = newState;
    }
    // Also with an empty stack, where the restore above changed nothing.
    if (gaveUpPathWait) CancelUnitPathRequests(this);
}

void UNITINFO::issueOrders(int32_t newOrders, int32_t newState) {
    // A move given during a move first pops the old one, so repeated moves do not pile up on the
    // stack.
    if (IsMoveOrder(orders) && IsMoveOrder(newOrders) && newState != STATE_FINISH_STEP &&
        state != STATE_NEXT_WAYPOINT) {
        restorePriorOrders();
        sendOrders(this);
    }
    setOrders(newOrders, newState);
    sendOrders(this);
}

void UNITINFO::replaceOrders(int32_t newOrders, int32_t newState) {
    // An empty stack goes through setOrders, which pushes the current orders and leaves something
    // to restore. Otherwise the current orders are overwritten and the depth stays the same.
    if (prior_orders.count() == 0) {
        setOrders(newOrders, newState);
        return;
    }
    orders = newOrders;
    state = newState;
}

void UNITINFO::resetOrders(int32_t newOrders, int32_t newState) {
    prior_orders.clear();
    orders = newOrders;
    state = newState;
}

void UNITINFO::resumePriorOrders() {
    restorePriorOrders();
    sendOrders(this);
}

void UNITINFO::reissueOrders(int32_t newOrders, int32_t newState) {
    resumePriorOrders();
    issueOrders(newOrders, newState);
}

void UNITINFO::orderBuild() {
    setOrders(ORDER_BUILD, STATE_START);
    sendOrders(this);
}

bool UNITINFO::hasOrders(int32_t order) const {
    if (orders == order) return true;
    for (int i = 0; i < prior_orders.count(); ++i) {
        if (prior_orders[i].orders == order) return true;
    }
    return false;
}

int32_t UNITINFO::getPriorOrders() const {
    const int16_t count = prior_orders.count();
    // With nothing stacked the count constant stands for "no orders".
    return count > 0 ? prior_orders[count - 1].orders : kOrderCount;
}

int32_t UNITINFO::getPriorState() const {
    const int16_t count = prior_orders.count();
    return count > 0 ? prior_orders[count - 1].state : kStateCount;
}

void UNITINFO::advanceWaypoint() {
    if (waypoints.count() == 0) return;
    waypoints.unlink(waypoints.head());
    // The last waypoint ends the route: the prior orders return and the path is let go.
    if (waypoints.count() == 0) {
        restorePriorOrders();
        waypoints.clear();
        path.release();
        if (gRemotePlay) RMT_SendUnitPath(this, 0);
    } else if (gRemotePlay) {
        RMT_SendWaypointReached(this);
    }
}
