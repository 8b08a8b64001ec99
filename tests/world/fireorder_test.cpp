/*
 * Checks how shooters take turns through gFireQueue, how a unit turns toward the square it is to
 * fire at, and what chance an infiltrator gets. Shooters carry a fire order above a stacked
 * ORDER_AWAIT, so the return of that order shows that the firing is over or was given up. Turn
 * play lets one shooter go and holds the next, while real time looks past a head that is still
 * waiting. Two tests fill the queue by hand and call ServeFireQueue; the first uses pass(), so
 * joining, firing and release are checked together.
 */
#include "world/gamestate.h"
#include "world/fireorder.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"

#include "tests/world/worldkit.h"

namespace {

class FireQueue : public WorldKit {
protected:
    /** A red tank ordered to fire at the square, with its prior orders (0, 1). */
    UNITINFO* shooter(int16_t x, int16_t y, int16_t targetX, int16_t targetY) {
        UNITINFO* u = place(kTank, kKitRed, x, y, ORDER_FIRE, STATE_START);
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        // The turning code takes the target square from MoveTo, so both fields must be set before
        // the first pass.
        u->MoveTo_grid_x = targetX;
        u->MoveTo_grid_y = targetY;
        return u;
    }
};

}  // namespace

TEST_F(FireQueue, TurnPlayReleasesTheNextShooterOnlyAfterTheFirstHasFired) {
    place(kTank, kKitGreen, 8, 3);
    UNITINFO* first = shooter(2, 3, 8, 3);
    UNITINFO* second = shooter(2, 5, 8, 3);
    first->turret_angle = 6;  // facing away: it must turn four times
    pass();
    // Both joined in list order (newest first), the head was released.
    ASSERT_EQ(second->state, STATE_RESUME);
    EXPECT_EQ(first->state, STATE_FIRE_QUEUED);
    // The limit of 40 makes the test fail rather than hang if the head never fires. The other
    // shooter must stay queued on each pass, not just at the end.
    int steps = 0;
    while (second->orders == ORDER_FIRE && steps < 40) {
        pass();
        ++steps;
        EXPECT_EQ(first->state, STATE_FIRE_QUEUED) << steps;
    }
    // The stacked order is back and the shot is spent, so the head really fired and was not just
    // dropped.
    EXPECT_EQ(second->orders, ORDER_AWAIT);
    EXPECT_EQ(second->shots, 0);
    // Once the shot's hit explosion is over and nothing holds the action, the next goes.
    for (int i = 0; i < 10 && first->state == STATE_FIRE_QUEUED; ++i) pass();
    EXPECT_EQ(first->state, STATE_RESUME);
}

TEST_F(FireQueue, RealTimeReleasesEveryShooterWhoseDelayIsOver) {
    gPlayMode = kPlayRealTime;
    UNITINFO* waiting = place(kTank, kKitRed, 1, 1, ORDER_FIRE, STATE_FIRE_QUEUED);
    UNITINFO* ready1 = place(kTank, kKitRed, 2, 1, ORDER_FIRE, STATE_FIRE_QUEUED);
    UNITINFO* ready2 = place(kTank, kKitRed, 3, 1, ORDER_FIRE, STATE_FIRE_QUEUED);
    // Only the head has a delay left. It keeps its place without holding up the two behind it, so
    // one call takes the count from 3 to 1.
    waiting->fire_delay = 10;
    for (UNITINFO* u : {waiting, ready1, ready2}) {
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        gFireQueue.append(u);
    }
    ServeFireQueue();
    EXPECT_EQ(gFireQueue.count(), 1);
    EXPECT_EQ(gFireQueue.headItem(), waiting);
    EXPECT_EQ(ready1->state, STATE_RESUME);
    EXPECT_EQ(ready2->state, STATE_RESUME);
    EXPECT_EQ(waiting->state, STATE_FIRE_QUEUED);
}

TEST_F(FireQueue, TurnPlayHeadLeavesTheQueueInEveryCase) {
    // Each case serves a queue of one. A unit with another order loses its place but keeps its
    // orders and state, while a fire order with 0 shots falls back to the stacked ORDER_AWAIT.
    const struct { const char* what; int32_t orders; uint8_t shots; int32_t expectOrders, expectState; } cases[] = {
        {"shots and still firing: released", ORDER_FIRE, 1, ORDER_FIRE, STATE_RESUME},
        {"other orders meanwhile: dropped", ORDER_MOVE, 1, ORDER_MOVE, STATE_FIRE_QUEUED},
        {"no shots left: resumes", ORDER_FIRE, 0, ORDER_AWAIT, STATE_READY},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(kTank, kKitRed, 1, 1, c.orders, STATE_FIRE_QUEUED);
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        u->shots = c.shots;
        gFireQueue.append(u);
        ServeFireQueue();
        EXPECT_EQ(gFireQueue.count(), 0) << c.what;
        EXPECT_EQ(u->orders, c.expectOrders) << c.what;
        EXPECT_EQ(u->state, c.expectState) << c.what;
        // The next case uses the same square, so this unit has to go first.
        remove(u);
    }
}

TEST_F(FireQueue, TurningTakesTheShorterWay) {
    // From angle 0 each call turns one step of eight. Direction 5 is five steps clockwise but
    // three the other way, so the angle wraps from 0 to 7. Direction 4 is four steps either way,
    // and the tie goes clockwise to 1.
    const struct { int16_t dx, dy; uint8_t expect; } cases[] = {
        {0, 3, 1},    // direction 4: clockwise
        {-3, 3, 7},   // direction 5: counter-clockwise
        {3, -3, 1},   // direction 1
        {-3, 0, 7},   // direction 6
    };
    for (const auto& c : cases) {
        UNITINFO* scout = place(kScout, kKitRed, 6, 6, ORDER_FIRE, STATE_GO);
        scout->angle = 0;
        scout->MoveTo_grid_x = int16_t(6 + c.dx);
        scout->MoveTo_grid_y = int16_t(6 + c.dy);
        EXPECT_FALSE(TurnTowardTarget(scout));
        EXPECT_EQ(scout->angle, c.expect) << c.dx << "," << c.dy;
        remove(scout);
    }
    UNITINFO* tank = place(kTank, kKitRed, 6, 6, ORDER_FIRE, STATE_GO);
    stack(tank, {{ORDER_AWAIT, STATE_READY}});
    // The tank aims with its turret, not its body as the scout does. (6, 9) lies in direction 4,
    // so no turn is left and the call itself sets STATE_AIMED.
    tank->turret_angle = 4;
    tank->MoveTo_grid_x = 6;
    tank->MoveTo_grid_y = 9;
    EXPECT_TRUE(TurnTowardTarget(tank));  // the turret already faces it
    EXPECT_EQ(tank->state, STATE_AIMED);
}

TEST_F(FireQueue, InfiltrationChance) {
    UNITINFO* infiltrator = place(49, kKitRed, 1, 1);
    UNITINFO* plant = place(kPowerPlant, kKitGreen, 4, 4);
    EXPECT_EQ(GetInfiltrationChance(infiltrator, plant, ORDER_DISABLE), 90);
    EXPECT_EQ(GetInfiltrationChance(infiltrator, plant, ORDER_STEAL), 40);
    UnitValues* values = GetUnitValues(gTeams[kKitGreen], kPowerPlant);
    // The values are looked up by team and type, not by plant, so the old number is kept and put
    // back.
    const int16_t turns = values->turns;
    values->turns = 0;  // never a division by 0
    EXPECT_EQ(GetInfiltrationChance(infiltrator, plant, ORDER_DISABLE), 90);
    values->turns = turns;
}
