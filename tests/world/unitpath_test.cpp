/*
 * Pins the movement arithmetic of ground and air paths: where a turn ends, what a route costs,
 * what cancelling leaves behind and when a square ahead clears. Costs are counted in quarters of a
 * movement point, on the ground 4 for a straight square and 6 for a diagonal. The tests place a
 * unit, give it a path where the call reads one, and then call the path or a free function, so the
 * unit's state and the path's index together shape the result.
 */
#include <gtest/gtest.h>

#include "core/objectstream.h"
#include "tests/support/scratch.h"
#include "tests/world/pathkit.h"
#include "world/unittype.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

class UnitPathTest : public PathKit {
protected:
    static SmartPointer eastThenSouth() {
        // The path starts at (0, 0) and visits (1, 0), (2, 0), (3, 1) and (3, 2). The pair (4, 3)
        // is stored apart as x_end and y_end and does not come from the steps.
        auto* path = new GroundPath(4, 3);
        for (auto [dx, dy] : {std::pair{1, 0}, {1, 0}, {1, 1}, {0, 1}}) path->addStep(dx, dy);
        return path;
    }
};

TEST_F(UnitPathTest, StepDirectionsFromSigns) {
    // Directions count clockwise from 0 for north, with dy growing southwards. A step of (0, 0)
    // shares 4 with south.
    const int expected[3][3] = {{7, 6, 5}, {0, 4, 4}, {1, 2, 3}};  // [dx + 1][dy + 1]
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(GetStepDirection(dx, dy), expected[dx + 1][dy + 1]) << dx << dy;
}

TEST_F(UnitPathTest, TurnEndSquareStopsWhenThePointsRunOut) {
    struct Case {
        uint8_t speed;
        int16_t index;
        std::pair<int, int> end;
    } cases[] = {
        {1, 0, {1, 0}},  // one plain square
        {2, 0, {2, 0}},  // two plain squares; the diagonal (6) no longer fits
        {3, 0, {2, 0}},  // 4 + 4 + 6 = 14 exceeds 12 quarters
        {4, 2, {1, 2}},  // from the third step: diagonal 6 + plain 4
    };
    for (const Case& c : cases) {
        UNITINFO* u = place(kTank, kKitRed, 0, 0, ORDER_MOVE, STATE_GO);
        // A speed point buys 4 quarters. Speed 2 gives 8, spent by two straight steps; at speed 3
        // the remaining 12 - 8 = 4 cannot pay for the diagonal, so the turn ends on the same
        // square.
        u->speed = c.speed;
        SmartPointer path = eastThenSouth();
        path.as<GroundPath>()->index = c.index;
        u->path = path;
        // Steps before index count as done, and the sum starts at the unit's own square: from
        // index 2 that is (0, 0) + (1, 1) + (0, 1) = (1, 2), with points left over.
        const uint32_t end = path.as<GroundPath>()->getTurnEndSquare(u);
        EXPECT_EQ(std::make_pair(SquareX(end), SquareY(end)), c.end) << int(c.speed);
        remove(u);
    }
}

TEST_F(UnitPathTest, MoveCostAndContainedPoints) {
    UNITINFO* u = place(kTank, kKitRed, 0, 0);
    SmartPointer path = eastThenSouth();
    auto* ground = path.as<GroundPath>();
    EXPECT_EQ(ground->getMoveCost(u), 4 + 4 + 6 + 4);
    EXPECT_TRUE(ground->containsPoint(0, 0));
    EXPECT_TRUE(ground->containsPoint(3, 1));
    EXPECT_FALSE(ground->containsPoint(1, 1));
    // Adds the steps from index onwards to the given square: (10, 10) + (3, 2). With index 4
    // nothing is left to add.
    EXPECT_EQ(ground->getPointAhead(PackSquare(10, 10)), PackSquare(13, 12));
    ground->index = 4;
    EXPECT_EQ(ground->getPointAhead(PackSquare(10, 10)), PackSquare(10, 10));
}

TEST_F(UnitPathTest, CancelLeavesAPlaceholderStepWhileMoving) {
    UNITINFO* u = place(kTank, kKitRed, 0, 0, ORDER_MOVE, STATE_MOVING);
    SmartPointer path = eastThenSouth();
    u->path = path;
    CancelUnitPathMove(u);
    auto* ground = path.as<GroundPath>();
    // A unit already between two squares keeps its path object, cut down to a single step that
    // goes nowhere, with index back at the start.
    ASSERT_EQ(ground->stepCount(), 1);
    EXPECT_EQ(ground->step(0).dx, 0);
    EXPECT_EQ(ground->step(0).dy, 0);
    EXPECT_EQ(ground->index, 0);
}

TEST_F(UnitPathTest, CancelAsTheMoveStartsHalts) {
    UNITINFO* u = place(kTank, kKitRed, 0, 0, ORDER_MOVE, STATE_GO);
    // Gives the halted unit an order to fall back on; in STATE_GO the cancel drops the path
    // entirely and returns to it.
    stack(u, {{ORDER_AWAIT, STATE_READY}});
    u->path = eastThenSouth();
    CancelUnitPathMove(u);
    EXPECT_TRUE(u->path.isNull());
    EXPECT_EQ(u->orders, ORDER_AWAIT);
}

TEST_F(UnitPathTest, SavedPathContinuesTheSameWay) {
    ScratchDir dir;
    const std::string file = dir.path() + "/path.bin";
    UNITINFO* u = place(kTank, kKitRed, 0, 0, ORDER_MOVE, STATE_GO);
    u->speed = 2;
    SmartPointer path = eastThenSouth();
    path.as<GroundPath>()->index = 1;
    path.as<GroundPath>()->last_x_step = 1;
    u->path = path;
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open(file.c_str()));
        writer.writeObject(path.get());
        ASSERT_TRUE(writer.close());
    }
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open(file.c_str()));
    SmartPointer loaded = reader.readObject();
    ASSERT_FALSE(reader.hasError());
    auto* again = dynamic_cast<GroundPath*>(loaded.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(directions(again), directions(path.as<GroundPath>()));
    EXPECT_EQ(again->index, 1);
    EXPECT_EQ(again->last_x_step, 1);
    EXPECT_EQ(again->x_end, 4);
    EXPECT_EQ(again->y_end, 3);
    // Speed 2 gives 8 quarters: from index 1 one straight step fits and the diagonal does not. An
    // index lost in the file would give (2, 0) instead of (1, 0).
    const uint32_t before = path.as<GroundPath>()->getTurnEndSquare(u);
    u->path = loaded;
    EXPECT_EQ(again->getTurnEndSquare(u), before);
    reader.close();
}

TEST_F(UnitPathTest, NextSquareClearsOnlyForAUnitMovingAway) {
    UNITINFO* ahead = place(kTank, kKitRed, 5, 4, ORDER_MOVE, STATE_MOVING);
    SmartPointer away = new GroundPath();
    away.as<GroundPath>()->addStep(0, -1);
    ahead->path = away;
    // The unit at (5, 4) leaves for (5, 3). The step back tried next would lead it to (5, 5),
    // where the other unit waits.
    EXPECT_TRUE(IsNextSquareClearing(5, 5, 5, 4, true));
    SmartPointer back = new GroundPath();
    back.as<GroundPath>()->addStep(0, 1);
    ahead->path = back;
    EXPECT_FALSE(IsNextSquareClearing(5, 5, 5, 4, true)) << "it comes through the waiting unit's square";
    // A path alone is not enough: in STATE_READY the unit is not under way, so its square counts
    // as taken.
    ahead->state = STATE_READY;
    ahead->path = away;
    EXPECT_FALSE(IsNextSquareClearing(5, 5, 5, 4, true));
}

TEST_F(UnitPathTest, IdleBridgeIsOrderedToLowerOrRaise) {
    UNITINFO* bridge = place(kBridge, kKitRed, 7, 7);
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(IsNextSquareClearing(6, 7, 7, 7, true));
    EXPECT_EQ(bridge->orders, ORDER_MOVE);
    EXPECT_EQ(bridge->state, STATE_BRIDGE_LOWER);
    EXPECT_TRUE(IsNextSquareClearing(6, 7, 7, 7, false)) << "a bridge already busy still clears";
    EXPECT_EQ(bridge->state, STATE_BRIDGE_LOWER);
}

}  // namespace

namespace {

class AirPathTest : public PathKit {};

TEST_F(AirPathTest, ClassIdsOfThePathKinds) {
    // Streams name an object's class by this number, so a changed id would make stored paths load
    // as another kind.
    EXPECT_EQ(gAirPathClassId, 1);
    EXPECT_EQ(gBuilderPathClassId, 2);
    EXPECT_EQ(gGroundPathClassId, 4);
}

TEST_F(AirPathTest, LineEndsAtItsSquareAndCosts4PerSquare) {
    UNITINFO* fighter = place(kFighter, kKitRed, 2, 2);
    ASSERT_NE(fighter, nullptr);
    AirPath path(fighter, 3, 0, 3, int16_t(2 * 64 + 32), int16_t(2 * 64 + 32), 5, 2);
    EXPECT_EQ(path.angle, 2);
    EXPECT_EQ(path.getMoveCost(fighter), 12);
    EXPECT_EQ(path.getTurnEndSquare(fighter), PackSquare(5, 2));
    EXPECT_FALSE(path.isFinished());
    path.pixel_length = kFlightUnitsPerSquare - 1;
    EXPECT_TRUE(path.isFinished());
}

TEST_F(AirPathTest, CancelAtASquareCentreLeavesNothingToFly) {
    UNITINFO* fighter = place(kFighter, kKitRed, 2, 2);
    AirPath path(fighter, 3, 0, 3, fighter->x, fighter->y, 5, 2);
    fighter->angle = path.angle;
    path.delta_x = 0;  // hovering over the centre: the square it flies into is its own
    path.delta_y = 0;
    path.cancelMove(fighter);
    EXPECT_EQ(path.pixel_length, 0);
    EXPECT_EQ(path.x_end, fighter->grid_x);
}

TEST_F(AirPathTest, CancelReaimsAtTheSquareBeingEntered) {
    UNITINFO* fighter = place(kFighter, kKitRed, 2, 2);
    AirPath path(fighter, 3, 0, 3, fighter->x, fighter->y, 5, 2);
    fighter->angle = path.angle;
    fighter->x = int16_t(fighter->x + 10);  // 10 pixels on, flying east
    path.cancelMove(fighter);
    EXPECT_EQ(path.x_end, 3);
    // The centre of square 3 is at 3 * 64 + 32 = 224 and the fighter at 160 + 10 = 170, so 54
    // pixels remain.
    EXPECT_EQ(path.pixel_length, (64 - 10) * kFlightUnitsPerPixel);
    EXPECT_EQ(path.delta_x, 65536);
}

}  // namespace

namespace {

class SpendMovePointsTest : public PathKit {};

TEST_F(SpendMovePointsTest, ShotsFollowTheMovementLeft) {
    UNITINFO* tank = place(kTank, kKitRed, 1, 1);
    auto* values = tank->base_values.as<UnitValues>();
    ASSERT_NE(values, nullptr);
    values->move_and_fire = 0;
    values->speed = 4;
    values->rounds = 2;
    tank->speed = 4;
    tank->shots = 2;
    tank->group_speed = 2;
    SpendMovePoints(tank, 2);
    EXPECT_EQ(tank->speed, 2);
    EXPECT_EQ(tank->group_speed, 1);
    // Shots shrink with movement when move_and_fire is 0: 2 rounds * 2 remaining / 4 full speed =
    // 1.
    EXPECT_EQ(tank->shots, 1);
    values->speed = 0;  // no speed value: no division, shots stay
    SpendMovePoints(tank, 1);
    EXPECT_EQ(tank->shots, 1);
}

}  // namespace
