/*
 * Sends aircraft, a transport and a homing missile on flights and checks where they end and what
 * orders they are left with. Most tests give an order, run the world until the unit is still, then
 * compare its square, orders and path. Others build a path directly and read it or step it by
 * hand; for air paths pixel_length is the distance left, and it reaches 0 at the end. A flight is
 * limited by the unit's speed points, so an order can outlast a single run.
 */
#include <gtest/gtest.h>

#include "tests/fakes/ui_fake.h"
#include "tests/world/movekit.h"
#include "world/moveorders.h"
#include "world/unit.h"
#include "world/unitpath.h"
#include "tests/world/messagekit.h"

namespace {

class AirFlightTest : public MoveKit {
protected:
    /** A red fighter in the air at the square. */
    UNITINFO* fighter(int x, int y) {
        UNITINFO* f = mover(kFighter, kKitRed, x, y);
        // Set by hand because a fighter without this flag counts as landed.
        f->flags |= kHovering;
        return f;
    }
};

TEST_F(AirFlightTest, FighterFliesToItsSquareAndHalts) {
    UNITINFO* f = fighter(2, 2);
    orderMove(f, 6, 2);
    runUntilStill({f}, 3000);
    EXPECT_EQ(squareOf(f), std::make_pair(6, 2));
    // Positions are in pixels with 64 to a square, so the centre of square 6 is 384 + 32 = 416.
    EXPECT_EQ(f->x, 6 * 64 + 32);
    EXPECT_EQ(f->orders, ORDER_AWAIT);
    EXPECT_TRUE(f->path.isNull());
    EXPECT_EQ(f->speed, 6);  // one point per square flown
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(AirFlightTest, FlightBeyondThisTurnsReachStopsShortWithTheRestBuilt) {
    UNITINFO* f = fighter(2, 2);
    // Two points pay for two squares, while the destination is five away: the flight from 2 must
    // stop at 4.
    f->speed = 2;
    f->MoveTo_grid_x = 7;
    f->MoveTo_grid_y = 2;
    // CreateAirPath returns a bare pointer that may be null; the smart pointer takes hold of it so
    // the path is freed with the test.
    SmartPointer partial(CreateAirPath(f));
    ASSERT_TRUE(partial.isNotNull());
    auto* line = partial.as<AirPath>();
    EXPECT_EQ(line->pixel_length, 2 * kFlightUnitsPerSquare);
    EXPECT_EQ(line->x_end, 7);  // the end square is the destination even so
    EXPECT_EQ(line->getTurnEndSquare(f), PackSquare(4, 2));

    orderMove(f, 7, 2);
    runUntilStill({f}, 3000);
    EXPECT_EQ(squareOf(f), std::make_pair(4, 2));
    // The move order stays, with a new path to the same destination, so the flight can go on
    // later.
    EXPECT_EQ(std::make_pair(f->orders, f->state), std::make_pair(ORDER_MOVE, STATE_READY));
    ASSERT_TRUE(f->path.isNotNull());
    EXPECT_EQ(f->path.as<AirPath>()->x_end, 7);
}

TEST_F(AirFlightTest, AirTransportLoadsTheUnitItCameFor) {
    UNITINFO* cargo = mover(kTank, kKitRed, 4, 2);
    UNITINFO* t = mover(kAirTransport, kKitRed, 2, 2);
    t->flags |= kHovering;
    // The transport finds its cargo through parent_unit; arriving over it turns the move into
    // ORDER_LOAD.
    t->parent_unit = cargo;
    orderMove(t, 4, 2);
    runUntilStill({t}, 3000);
    EXPECT_EQ(squareOf(t), std::make_pair(4, 2));
    EXPECT_EQ(t->orders, ORDER_LOAD);
    t->parent_unit.release();
}

// The missile flies east from (2, 2) to (6, 2). A target at (6, 3) pulls the end one square down,
// while one at (2, 9) lies at a right angle to the line and leaves the end unchanged.
TEST_F(AirFlightTest, HomingMissileTurnsOnlyTowardATargetNearItsLine) {
    struct Case {
        int targetX, targetY;
        std::pair<int16_t, int16_t> end;
    } cases[] = {
        {6, 3, {6, 3}},  // a little off the line: it turns
        {2, 9, {6, 2}},  // far off to the south: it flies on
    };
    for (const Case& c : cases) {
        UNITINFO* target = mover(kScout, kKitGreen, c.targetX, c.targetY);
        UNITINFO* m = place(kTankPlasmaBall, kKitRed, 2, 2);
        SmartPointer keepMissile(m);  // the impact at the end of the flight takes it out of the game
        m->hits = 1;
        m->setFacing(4);  // east of sixteen
        m->MoveTo_grid_x = 6;
        m->MoveTo_grid_y = 2;
        m->fire_target = target;
        m->orders = ORDER_MOVE;
        m->state = STATE_GO;
        m->path = CreateMissilePath(m);
        ASSERT_TRUE(m->path.isNotNull());
        m->getMoveSpeed(4);
        // A second hold on the path, so its end and length can still be read after the impact has
        // taken the missile away.
        SmartPointer line = m->path;
        // The limit of 500 steps keeps a path that never ends from hanging the test.
        for (int n = 0; n < 500 && line.as<AirPath>()->pixel_length > 0; ++n) line.as<AirPath>()->moveUnit(m);
        const auto* flown = line.as<AirPath>();
        EXPECT_EQ(std::make_pair(flown->x_end, flown->y_end), c.end) << c.targetX << "," << c.targetY;
        EXPECT_EQ(flown->pixel_length, 0);
        EXPECT_EQ(listedCount(m), 0) << "the missile is gone after its impact";
        EXPECT_TRUE(m->fire_target.isNull());
        remove(target);
    }
}

TEST_F(AirFlightTest, FullHangarTurnsTheAircraftAwayWithAMessage) {
    UNITINFO* hangar = place(kHangar, kKitRed, 5, 2);
    // At 100 the hangar has no room left.
    hangar->storage = 100;
    UNITINFO* f = fighter(2, 2);
    gSelectedUnit = f;
    ClearShownMessages();
    f->MoveTo_grid_x = 5;
    f->MoveTo_grid_y = 2;
    f->issueOrders(ORDER_MOVE_TO_ENTER, STATE_START);
    runUntilStill({f}, 3000);
    // The aircraft still flies to the hangar's square; it is turned away there and gets no landing
    // order.
    EXPECT_EQ(squareOf(f), std::make_pair(5, 2));
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Unable to move unit into holding area."});
    EXPECT_NE(f->orders, ORDER_LAND);
    gSelectedUnit.release();
}

TEST_F(AirFlightTest, NoFlightToTheOwnSquare) {
    UNITINFO* f = fighter(3, 3);
    f->MoveTo_grid_x = 3;
    f->MoveTo_grid_y = 3;
    // Null is a normal answer for a zero-length flight, so callers have to check for it.
    EXPECT_EQ(CreateAirPath(f), nullptr);
}

TEST_F(AirFlightTest, BuilderPathSpinsTheUnitOnTheSpot) {
    UNITINFO* u = mover(kTank, kKitRed, 3, 3);
    BuilderPath spin;
    for (uint8_t expected : {1, 2, 3}) {
        // False on each call: the spin never reports an end, and the unit turns one step at a time
        // without leaving its square.
        EXPECT_FALSE(spin.moveUnit(u));
        EXPECT_EQ(u->angle, expected);
    }
    EXPECT_EQ(squareOf(u), std::make_pair(3, 3));
    EXPECT_EQ(std::make_pair(spin.x, spin.y), std::make_pair(int16_t(0), int16_t(1)));  // it last turned toward facing 4
}

}  // namespace
