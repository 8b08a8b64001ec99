/*
 * Checks how a unit covers its path frame by frame. startMoving opens a step, reserving the next
 * square, and moveStep then advances by velocity times gGameSpeed, where 400 parts make a pixel
 * and 25600 a square of 64 pixels. Reaching a centre leads on to the next step, a stop, or an
 * event such as a mine, a flag or a target in range. The helpers set up a path eastwards, start it
 * and run frames until the unit leaves STATE_MOVING, after which the tests read its order,
 * position and index entries.
 */
#include <gtest/gtest.h>

#include "session/rules/objectives.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/movekit.h"
#include "world/mapstate.h"
#include "world/movestep.h"
#include "world/unittype.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

// Pixel 224: squares are 64 pixels wide and a unit that has arrived stands 32 pixels in.
constexpr int16_t kCentreOf3 = 3 * 64 + 32;

// The helpers build on one another: headEast prepares the path and order, eastbound also starts
// the first step, and framesToArrive runs a step already started. Tests that change something
// before the start use headEast and call startMoving themselves.
class MoveStepTest : public MoveKit {
protected:
    /** A red tank at (2, 2) moving east over `steps` squares, with its first step started. */
    UNITINFO* eastbound(int steps) {
        UNITINFO* u = mover(kTank, kKitRed, 2, 2);
        headEast(u, steps);
        EXPECT_TRUE(u->startMoving());
        return u;
    }
    /** The unit faces east, ready to go `steps` squares east. */
    static void headEast(UNITINFO* u, int steps) {
        // The end is counted from the unit's present square, so the helper also serves for a
        // second trip after the unit has moved.
        auto* path = new GroundPath(int16_t(u->grid_x + steps), u->grid_y);
        for (int i = 0; i < steps; ++i) path->addStep(1, 0);
        u->path = path;
        u->setFacing(2);
        u->orders = ORDER_MOVE;
        u->state = STATE_GO;
        // A second trip may find an await order still stacked; adding another would leave one too
        // many beneath the move.
        if (u->prior_orders.count() == 0) stack(u, {{ORDER_AWAIT, STATE_READY}});
    }
    /** Frames of moveStep until the unit leaves STATE_MOVING (at most 1000). */
    static int framesToArrive(UNITINFO* u) {
        int frames = 0;
        while (u->state == STATE_MOVING && frames < 1000) {
            u->moveStep();
            ++frames;
        }
        return frames;
    }
};

// At game speed 1, a velocity of 400 is one pixel a frame and needs 25600 / 400 = 64 frames; 800
// needs 32. With three steps ahead, braking for the route's end does not disturb the count.
TEST_F(MoveStepTest, VelocityGivesTheFramesOfOneSquare) {
    gGameSpeed = 1;
    for (auto [velocity, frames] : {std::pair{400, 64}, {800, 32}}) {
        UNITINFO* u = eastbound(3);
        u->velocity = int16_t(velocity);
        // Velocity and its limit are equal so that the unit cannot speed up during the
        // measurement.
        u->max_velocity = int16_t(velocity);
        const int16_t startX = u->x;
        u->moveStep();
        EXPECT_EQ(u->x - startX, velocity / 400) << velocity;
        // The one is the frame already run above to measure the advance.
        EXPECT_EQ(framesToArrive(u) + 1, frames) << velocity;
        EXPECT_EQ(u->x, kCentreOf3);
        EXPECT_EQ(u->pixel_fractions_moved, 0);
        // Both speeds divide 25600 evenly, so the centre is hit with nothing left over and the
        // next step has yet to be started.
        EXPECT_EQ(u->state, STATE_GO);
        remove(u);
    }
}

// With a single step ahead the unit has to speed up from rest and slow down again inside one
// square. The peak shows that it did both, and the zero remainder that it did not overshoot the
// centre.
TEST_F(MoveStepTest, RouteEndBrakesToStopExactlyOnTheCentre) {
    UNITINFO* u = eastbound(1);
    u->velocity = 0;
    u->max_velocity = 900;
    int peak = 0;
    int frames = 0;
    while (u->state == STATE_MOVING && frames < 1000) {
        u->moveStep();
        peak = std::max<int>(peak, u->velocity);
        ++frames;
    }
    EXPECT_GT(peak, 2 * gGameSpeed);     // it accelerated
    EXPECT_LT(u->velocity, peak);        // and braked before the centre
    EXPECT_EQ(u->x, kCentreOf3);
    EXPECT_EQ(u->y, 2 * 64 + 32);
    EXPECT_EQ(u->pixel_fractions_moved, 0);
    // The next start ends the path where the unit stands.
    EXPECT_FALSE(u->startMoving());
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_EQ(std::make_pair(u->grid_x, u->grid_y), std::make_pair(int16_t(3), int16_t(2)));
    EXPECT_TRUE(IndexesConsistent());
}

// The 26th frame finishes the first square and opens the next step in the same pass, so the unit
// stays in STATE_MOVING. The 400 left over are worth one pixel beyond the centre.
TEST_F(MoveStepTest, PassingThroughCarriesTheExcessIntoTheNextSquare) {
    gGameSpeed = 1;
    UNITINFO* u = eastbound(3);
    u->velocity = 1000;
    u->max_velocity = 1000;
    for (int i = 0; i < 26; ++i) u->moveStep();  // 26 x 1000 = 25,600 + 400
    EXPECT_EQ(u->state, STATE_MOVING);
    EXPECT_EQ(u->pixel_fractions_moved, 400);
    EXPECT_EQ(u->x, kCentreOf3 + 1);
    EXPECT_EQ(u->grid_x, 3);
}

// A fast pass late in a step: what it carries past the centre into the next step reaches
// beyond the next square's edge, and the unit is indexed on the square it stands on, its
// path's step counted from there.
TEST_F(MoveStepTest, ACarryPastTheNextSquaresEdgeMovesTheUnitsIndexEntry) {
    gGameSpeed = 1;
    UNITINFO* u = eastbound(3);
    u->velocity = u->max_velocity = 1000;
    for (int i = 0; i < 25; ++i) u->moveStep();  // 25,000 of the square's 25,600
    u->velocity = u->max_velocity = 20000;      // 600 to the centre of 3, 19,400 (48 pixels) on
    u->moveStep();
    EXPECT_EQ(u->x, kCentreOf3 + 48);
    // A square's edge lies 32 pixels past its centre, so 48 pixels on the unit already stands on
    // square 4.
    ASSERT_EQ(u->grid_x, 4);
    // The lookup may give no list at all for a square, hence the test before the search.
    const auto indexedAt = [u](int16_t x) {
        const SmartList* units = gUnitsBySquare.findUnitsAt(x, 2);
        return units && units->findNode(u) != nullptr;
    };
    EXPECT_TRUE(indexedAt(4));
    EXPECT_FALSE(indexedAt(3));
    auto* path = u->path.as<GroundPath>();
    ASSERT_LT(path->index, path->stepCount());
    // Being on square 4 already accounts for the step's move of one square. A dx of 1 left here
    // would count that square twice.
    EXPECT_EQ(path->step(path->index).dx, 0) << "the step to 4 is under way from 4";
}

// A diagonal step south-west stopped halfway stands on the corner of four squares, whose
// pixel lies in the square south of its start: it is indexed there and on the square it
// reserved, and on reaching that square only there.
TEST_F(MoveStepTest, ADiagonalStepHalfwayIsIndexedWhereItsPixelLiesAndOnItsReservedSquare) {
    gGameSpeed = 1;
    UNITINFO* u = mover(kTank, kKitRed, 3, 2);
    auto* path = new GroundPath(1, 4);
    path->addStep(-1, 1);
    path->addStep(-1, 1);
    u->path = path;
    // South-west in eight directions, on the scale where east is 2.
    u->setFacing(5);
    u->orders = ORDER_MOVE;
    u->state = STATE_GO;
    stack(u, {{ORDER_AWAIT, STATE_READY}});
    ASSERT_TRUE(u->startMoving());
    u->velocity = u->max_velocity = 400;  // a pixel a pass
    const auto indexedAt = [u](int16_t x, int16_t y) {
        const SmartList* units = gUnitsBySquare.findUnitsAt(x, y);
        return units && units->findNode(u) != nullptr;
    };
    for (int i = 0; i < 100 && u->x > 3 * 64; ++i) u->moveStep();
    ASSERT_EQ(u->x, 3 * 64);
    ASSERT_EQ(u->y, 3 * 64);
    EXPECT_EQ(std::make_pair(u->grid_x, u->grid_y), std::make_pair(int16_t(3), int16_t(3)));
    EXPECT_TRUE(indexedAt(3, 3));
    EXPECT_TRUE(indexedAt(2, 3)) << "its reserved square";
    EXPECT_FALSE(indexedAt(3, 2));
    // Two index entries are held at this point, the square under the pixel and the reserved one;
    // on arrival they become one.
    EXPECT_EQ(u->on_map_twice, 1);
    for (int i = 0; i < 100 && u->x > 2 * 64 + 32; ++i) u->moveStep();
    ASSERT_EQ(u->x, 2 * 64 + 32);
    EXPECT_EQ(std::make_pair(u->grid_x, u->grid_y), std::make_pair(int16_t(2), int16_t(3)));
    EXPECT_TRUE(indexedAt(2, 3));
    EXPECT_FALSE(indexedAt(3, 3));
    EXPECT_FALSE(indexedAt(3, 2));
}

// Cut to 16 bits, 100,000 would turn into -31,072 and drive the unit backwards, so the advance is
// held at 32,767.
TEST_F(MoveStepTest, AdvanceBeyondSixteenBitsSaturatesInsteadOfGoingBackwards) {
    gGameSpeed = 100;
    UNITINFO* u = eastbound(3);
    u->velocity = 1000;
    u->max_velocity = 1000;  // 100,000 per frame does not fit 16 bits
    u->moveStep();
    // A whole square and the rest of 32,767 carried on: 7,167 / 400 = 17 pixels.
    EXPECT_EQ(u->x, kCentreOf3 + 17);
}

// Uses headEast because the timer has to be set before the step starts; eastbound would have
// started it already.
TEST_F(MoveStepTest, StartedStepClearsTheBlockedWait) {
    UNITINFO* u = mover(kTank, kKitRed, 2, 2);
    headEast(u, 1);
    u->blocked_timer = 100;
    EXPECT_TRUE(u->startMoving());
    EXPECT_EQ(u->blocked_timer, 0);
    EXPECT_EQ(u->state, STATE_MOVING);
    EXPECT_EQ(u->on_map_twice, 1);  // it holds the square it enters as well
}

// The path has two steps and the mine lies on the first square, so the halt there cannot be the
// route's end. The rest of the path is dropped, the stacked order returns in STATE_MINE_HIT, and
// the mine becomes visible to the team that ran into it.
TEST_F(MoveStepTest, EnemyMineStopsTheUnitAndShowsItself) {
    UNITINFO* mine = place(kLandMine, kKitGreen, 3, 2);
    UNITINFO* u = eastbound(2);
    framesToArrive(u);
    EXPECT_EQ(std::make_pair(u->orders, u->state), std::make_pair(ORDER_AWAIT, STATE_MINE_HIT));
    EXPECT_EQ(u->grid_x, 3);
    EXPECT_EQ(mine->visible_to[kKitRed], 1);
    EXPECT_TRUE(u->path.isNull());
}

// The path leads on to (5, 2), yet the unit stops at (3, 2), where 3 x 3 = 9 just meets the range
// of 3; at its start the 16 was too far. The order stays a pursuit in STATE_READY, ready for the
// next check of its target.
TEST_F(MoveStepTest, PursuerStopsOnceTheTargetIsInRange) {
    UNITINFO* target = mover(kScout, kKitGreen, 6, 2);
    UNITINFO* u = eastbound(3);
    // Set after eastbound, which gives the unit a plain move order.
    u->orders = ORDER_PURSUE;
    u->pursuit_target = target;
    auto* values = new UnitValues(*u->base_values.as<UnitValues>());
    values->range = 3;
    u->base_values = values;
    framesToArrive(u);  // at (3, 2): 9 squared from the target
    EXPECT_EQ(std::make_pair(u->orders, u->state), std::make_pair(ORDER_PURSUE, STATE_READY));
    EXPECT_TRUE(u->path.isNull());
    EXPECT_EQ(u->grid_x, 3);
    // Lets go of the target so that the two units are not tied together when the kit is taken
    // down.
    u->pursuit_target.release();
}

// A carried flag is off the map with the tank as its parent. The drop happens as the tank leaves
// the base's square, so the base can be placed under a tank that is already standing there.
TEST_F(MoveStepTest, FlagIsPickedUpAndDeliveredAtTheFlagBase) {
    UNITINFO* flag = place(kMobileFlag, kKitRed, 3, 2);
    UNITINFO* u = eastbound(1);
    framesToArrive(u);
    EXPECT_EQ(u->flags_carried, 1);
    EXPECT_EQ(flag->parent_unit.get(), u);
    EXPECT_TRUE(flag->status & kStatusOffMap);
    EXPECT_TRUE(unitsAt(3, 2) == std::vector<UNITINFO*>{u});

    // Leaving its team's Flag Base puts the flag down there and counts it.
    UNITINFO* base = place(kFlagBase, kKitRed, 3, 2);
    // Sampled while the flag is still carried: it has to stay in gBuildingUnits for the delivery
    // checks below to mean anything.
    const bool flagListed = IsUnitInList(gBuildingUnits, flag);
    // The count is compared with its value before the trip, so it need not begin at 0.
    const int16_t atBase = gObjectives.flagsAtBase[kKitRed];
    headEast(u, 1);
    EXPECT_TRUE(u->startMoving());
    framesToArrive(u);
    EXPECT_EQ(u->grid_x, 4);
    EXPECT_EQ(u->flags_carried, 0);
    ASSERT_TRUE(flagListed);
    EXPECT_EQ(std::make_pair(flag->grid_x, flag->grid_y), std::make_pair(int16_t(3), int16_t(2)));
    EXPECT_TRUE(flag->parent_unit.isNull());
    EXPECT_FALSE(flag->status & kStatusOffMap);
    EXPECT_EQ(gObjectives.flagsAtBase[kKitRed], atBase + 1);
    (void)base;
    // Already empty if the checks above held; after a failed one, this drops the flag's hold on
    // the tank.
    flag->parent_unit.release();
}

// Without material the start is refused and laying_state goes from 2 to 3. It stays at 3 through
// further refusals, so the start can be tried again until supplies arrive, and then goes back to 2
// as the unit sets off.
TEST_F(MoveStepTest, MinelayerWaitsForSuppliesAndResumes) {
    UNITINFO* u = mover(kMinelayer, kKitRed, 2, 2);
    headEast(u, 1);
    u->laying_state = 2;
    Complex* complex = gUnitCatalogues[kKitRed].complex();
    ASSERT_NE(complex, nullptr);
    complex->material.storage = 0;
    EXPECT_FALSE(u->startMoving());
    EXPECT_EQ(u->laying_state, 3);
    EXPECT_FALSE(u->startMoving());
    EXPECT_EQ(u->laying_state, 3);
    complex->material.storage = 5 * 1280;
    complex->usable_power = 100;
    EXPECT_TRUE(u->startMoving());
    EXPECT_EQ(u->laying_state, 2);
}

// The start is refused and the move gives way to a take-off order. That is decided before the path
// counts, as this one has no steps.
TEST_F(MoveStepTest, GroundedAircraftTakesOffFirst) {
    UNITINFO* plane = mover(kFighter, kKitRed, 2, 2);
    plane->flags &= ~kHovering;
    plane->path = new GroundPath(3, 2);
    plane->orders = ORDER_MOVE;
    plane->state = STATE_GO;
    EXPECT_FALSE(plane->startMoving());
    EXPECT_EQ(std::make_pair(plane->orders, plane->state), std::make_pair(ORDER_TAKE_OFF, STATE_START));
}

TEST_F(MoveStepTest, BrakingForAStopKeepsAtLeastOneStep) {
    UNITINFO* u = mover(kFighter, kKitRed, 2, 2);
    gGameSpeed = 2;
    u->velocity = 1000;
    u->max_velocity = 1000;
    // The speed falls by 8 at a time until it fits: at 56, 56 x 56 / 4 + 2 x 56 = 896 is still
    // over 800, while 48 gives 672. The limit comes down with it, so the unit cannot speed up
    // again, and a second call finds nothing to slow.
    EXPECT_TRUE(u->brakeForStop(400, 4));
    EXPECT_EQ(u->velocity, 48);  // 48 x 48 / 4 + 2 x 48 no longer exceeds 2 x 400
    EXPECT_EQ(u->max_velocity, 48);
    EXPECT_FALSE(u->brakeForStop(400, 4));
    u->velocity = 0;
    u->max_velocity = 20;
    // Each call adds 4 x the game speed of 2, that is 8. Three calls would make 24, but
    // max_velocity holds the speed at 20.
    u->accelerate(4);
    EXPECT_EQ(u->velocity, 8);
    u->accelerate(4);
    u->accelerate(4);
    EXPECT_EQ(u->velocity, 20);
}

// Decides whether a unit has to brake for a stop. The end is reached on the last step of the path,
// provided that no later waypoint follows and the unit is not on patrol, since a patrol goes on to
// another leg.
TEST_F(MoveStepTest, RouteEndNeedsTheLastStepAndNoWaypointAfter) {
    UNITINFO* u = mover(kTank, kKitRed, 2, 2);
    auto* path = new GroundPath(4, 2);
    path->addStep(1, 0);
    path->addStep(1, 0);
    u->path = path;
    EXPECT_FALSE(u->isAtRouteEnd());
    path->index = 1;
    EXPECT_TRUE(u->isAtRouteEnd());
    // The path under way is itself the first waypoint, so the one appended after it is still to
    // come until next_waypoint points at that last entry.
    u->waypoints.append(path);
    u->waypoints.append(new GroundPath(5, 5));
    EXPECT_FALSE(u->isAtRouteEnd());
    u->next_waypoint = 1;
    EXPECT_TRUE(u->isAtRouteEnd());
    u->on_patrol = 1;
    EXPECT_FALSE(u->isAtRouteEnd());
}

// When the planned building cannot stand on the unit's square, the build order is abandoned as a
// whole: path and build list are emptied and the stacked await order returns, so nothing is left
// to try again.
TEST_F(MoveStepTest, BuilderThatCannotStandThereGivesUp) {
    UNITINFO* u = mover(kTank, kKitRed, 2, 2);
    u->path = new GroundPath(3, 2);
    u->orders = ORDER_BUILD;
    u->state = STATE_GO;
    stack(u, {{ORDER_AWAIT, STATE_READY}});
    const int32_t entry[2] = {kPowerPlant, 0};
    // The element size is that of the whole two-number record, so one append adds one entry.
    u->build_list = SmartArray(1, sizeof(entry));
    u->build_list.append(entry);
    // Changed after the tank was placed, so the tank already stands on the square that now rules
    // out the plant.
    gTerrainMap[size_t(u->grid_y) * size_t(gMapWidth) + size_t(u->grid_x)] = kTerrainWater;  // no plant here
    u->stopToBuildHere();
    EXPECT_TRUE(u->path.isNull());
    EXPECT_EQ(u->build_list.count(), 0);
    EXPECT_EQ(u->orders, ORDER_AWAIT);
}

}  // namespace
