/*
 * Checks what a pursuing unit does when its path request is answered with no path. Each case puts
 * a tank at (2, 2) into the waiting state by hand, delivers a null path and compares the resulting
 * order with the distance to the target square.
 */
#include <gtest/gtest.h>

#include "tests/world/movekit.h"
#include "world/pathrequest.h"
#include "world/unit.h"
#include "world/unitvalues.h"

namespace {

class PathDeliveryTest : public MoveKit {};

TEST_F(PathDeliveryTest, PursuerWithoutAPathStopsWhenTheSquareIsInRange) {
    struct Case {
        int toX;
        int32_t orders, state;
    } cases[] = {
        {4, ORDER_PURSUE, STATE_READY},  // two squares off, range 3: it stops to fire
        {9, ORDER_AWAIT, STATE_READY},   // out of range: it halts as any mover does
    };
    for (const Case& c : cases) {
        UNITINFO* u = mover(kTank, kKitRed, 2, 2);
        // The values are copied before the range is changed, so the object the unit was given
        // stays as it is.
        auto* values = new UnitValues(*u->base_values.as<UnitValues>());
        values->range = 3;
        u->base_values = values;
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        u->orders = ORDER_PURSUE;
        u->state = STATE_WAIT_PATH;
        u->MoveTo_grid_x = int16_t(c.toX);
        u->MoveTo_grid_y = 2;
        SmartPointer request(new PathRequest(u, 0, int16_t(c.toX), 2));
        request.as<PathRequest>()->deliverPath(nullptr);
        EXPECT_EQ(std::make_pair(u->orders, u->state), std::make_pair(c.orders, c.state)) << c.toX;
        remove(u);
    }
}

}  // namespace
