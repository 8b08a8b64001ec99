/*
 * Checks how a ground unit walks a GroundPath: what a step costs, when it turns, waits, halts or
 * takes its next leg, and how it meets blocked squares, hidden units, water and carriers.
 * startMoving decides: it returns true once the unit is on its way to the next square, and false
 * when the call ended in a turn, a wait or a change of orders. moveStep then carries the unit
 * across. Walkers have a stacked ORDER_AWAIT, so a halt shows as that order coming back.
 */
#include <gtest/gtest.h>

#include "multiplayer/gamemessage.h"
#include "tests/world/movekit.h"
#include "world/unittype.h"
#include "world/unit.h"
#include "world/unitpath.h"

namespace {

class GroundStepTest : public MoveKit {
protected:
    /** A red tank at (2, 2) facing east with a path of the steps, in state 2 under a move. */
    UNITINFO* walker(std::initializer_list<std::pair<int, int>> steps, uint8_t points) {
        UNITINFO* u = mover(kTank, kKitRed, 2, 2);
        int x = 2;
        int y = 2;
        auto* path = new GroundPath();
        for (auto [dx, dy] : steps) {
            path->addStep(dx, dy);
            x += dx;
            y += dy;
        }
        path->x_end = int16_t(x);
        path->y_end = int16_t(y);
        u->path = path;
        u->setFacing(2);
        u->speed = points;
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        u->orders = ORDER_MOVE;
        u->state = STATE_GO;
        return u;
    }
    UNITINFO* road(int x, int y) {
        UNITINFO* r = place(kRoad, kKitRed, int16_t(x), int16_t(y));
        r->visible_to[kKitRed] = 1;
        return r;
    }
    static void finishSquare(UNITINFO* u) {
        // With points left the unit rolls on into the next square while still in STATE_MOVING, so
        // one call here can finish several steps. The limit keeps a stuck unit from hanging the
        // test.
        for (int n = 0; n < 2000 && u->state == STATE_MOVING; ++n) u->moveStep();
    }
};

TEST_F(GroundStepTest, BankedQuartersCarryIntoTheNextTurn) {
    road(3, 2);
    // A point is worth 4 quarters. Plain land costs 4 and road 2, so the single point pays for the
    // road square and leaves 4 - 2 = 2 in move_fraction.
    UNITINFO* u = walker({{1, 0}, {1, 0}}, 1);
    EXPECT_TRUE(u->startMoving());  // the road costs 2: one point, 2 quarters kept
    EXPECT_EQ(u->speed, 0);
    EXPECT_EQ(u->move_fraction, 2);
    finishSquare(u);
    EXPECT_FALSE(u->startMoving());  // plain land needs 2 more quarters: wait for the next turn
    EXPECT_EQ(u->state, STATE_READY);
    EXPECT_EQ(u->move_fraction, 2);
    EXPECT_EQ(u->grid_x, 3);
    // Plays the start of a new turn by hand. The 2 quarters kept and the 4 of the new point pay
    // the 4 for plain land, which leaves 2 again.
    u->speed = 1;
    u->state = STATE_GO;
    EXPECT_TRUE(u->startMoving());
    EXPECT_EQ(u->speed, 0);
    EXPECT_EQ(u->move_fraction, 2);
}

TEST_F(GroundStepTest, DiagonalStepsCostHalfAgainAsMuch) {
    road(3, 3);
    UNITINFO* u = walker({{1, 1}, {1, 1}}, 1);
    u->setFacing(3);
    EXPECT_TRUE(u->startMoving());  // a diagonal road step costs 3
    EXPECT_EQ(u->move_fraction, 1);
    finishSquare(u);
    // The 1 quarter kept and the 4 of this point make 5, one short of the 6 needed. The point is
    // still turned into quarters, and the 5 stay banked for a later try.
    u->speed = 1;
    EXPECT_FALSE(u->startMoving());  // a diagonal plain step costs 6: 5 more quarters
    EXPECT_EQ(u->move_fraction, 5);
}

TEST_F(GroundStepTest, UnitTurnsBeforeItSteps) {
    // East is 2 and south is 4 of eight directions. Each call turns one step and returns false;
    // the third finds the unit facing its way and starts the move.
    UNITINFO* u = walker({{0, 1}}, 5);  // facing east, the step goes south
    EXPECT_FALSE(u->startMoving());
    EXPECT_EQ(u->angle, 3);
    EXPECT_FALSE(u->startMoving());
    EXPECT_EQ(u->angle, 4);
    EXPECT_TRUE(u->startMoving());
    EXPECT_EQ(u->state, STATE_MOVING);
}

TEST_F(GroundStepTest, PlaceholderStepEndsThePathOrTakesTheNextWaypoint) {
    UNITINFO* u = walker({{1, 0}, {1, 0}}, 5);
    auto* path = u->path.as<GroundPath>();
    path->cancelMove(u);  // in state 2 without waypoints: a halt
    EXPECT_EQ(u->orders, ORDER_AWAIT);

    UNITINFO* w = walker({{1, 0}}, 5);
    auto* first = w->path.as<GroundPath>();
    auto* second = new GroundPath(2, 5);
    for (int i = 0; i < 3; ++i) second->addStep(0, 1);
    w->waypoints.append(first);
    w->waypoints.append(second);
    w->state = STATE_MOVING;
    first->cancelMove(w);  // with waypoints: stop for now, orders kept
    EXPECT_EQ(w->state, STATE_READY);
    // Swaps the leg for a single step of (0, 0), which goes nowhere. startMoving takes it as the
    // end of the leg and goes on with the second waypoint from its first step.
    first->steps = SmartArray(GroundPath::kStepGrow, sizeof(PathStep));
    first->addStep(0, 0);
    first->index = 0;
    w->state = STATE_GO;
    EXPECT_FALSE(w->startMoving());  // the placeholder ends the first leg
    EXPECT_EQ(w->path.get(), second);
    EXPECT_EQ(w->next_waypoint, 1);
    EXPECT_EQ(second->index, 0);
}

TEST_F(GroundStepTest, MovingAlongASharedStepListLeavesTheOtherPathAlone) {
    UNITINFO* u = walker({{1, 0}, {1, 0}}, 5);
    SmartPointer keep = u->path;
    auto* mine = keep.as<GroundPath>();
    SmartPointer other(new GroundPath(4, 2));
    other.as<GroundPath>()->steps = mine->getStepArray();  // shared, as a copied route shares it
    EXPECT_TRUE(u->startMoving());
    finishSquare(u);  // the second square follows on without a stop
    EXPECT_EQ(u->grid_x, 4);
    EXPECT_EQ(u->state, STATE_GO);
    const auto* theirs = other.as<GroundPath>();
    // The walker zeroes the step of the square it has just entered. Had it written into the shared
    // list, step 1 would read 0 here too, so it must write to a copy of its own.
    EXPECT_EQ(theirs->step(0).dx, 1);
    EXPECT_EQ(theirs->step(1).dx, 1);
    EXPECT_EQ(mine->step(0).dx, 1);  // restored when the unit went on
    EXPECT_EQ(mine->step(1).dx, 0);  // the square just entered
}

TEST_F(GroundStepTest, BlockedStepWaitsWithThePathKept) {
    UNITINFO* blocker = mover(kTank, kKitGreen, 3, 2);
    // Red has to see the blocker; an unseen one would be handled as a hidden unit in the way.
    blocker->visible_to[kKitRed] = 1;
    UNITINFO* u = walker({{1, 0}, {1, 0}}, 5);
    EXPECT_FALSE(u->startMoving());
    // Nothing moves on there: the unit asks for a new path.
    EXPECT_EQ(u->state, STATE_WAIT_PATH);
    EXPECT_EQ(std::make_pair(u->grid_x, u->grid_y), std::make_pair(int16_t(2), int16_t(2)));
    (void)blocker;
}

TEST_F(GroundStepTest, HiddenUnitInTheWayStepsAsideOrIsRevealed) {
    UNITINFO* hidden = mover(kApc, kKitGreen, 3, 2);
    hidden->visible_to[kKitRed] = 0;
    hidden->speed = 0;
    hidden->move_fraction = 0;  // a human unit without points cannot step aside
    gTeams[kKitGreen].kind = kTeamLocalHuman;
    EXPECT_TRUE(RevealHiddenUnitAt(3, 2, 2, kKitRed));
    EXPECT_EQ(hidden->visible_to[kKitRed], 1);
    EXPECT_FALSE(RevealHiddenUnitAt(3, 2, 2, kKitRed));  // seen now: nothing to do
    gTeams[kKitGreen].kind = kTeamComputer;
}

}  // namespace

namespace {

class GroundRouteTest : public GroundStepTest {};

TEST_F(GroundRouteTest, PatrolWrapsToItsFirstLegAndARouteWithoutPatrolHalts) {
    for (uint8_t patrol : {1, 0}) {
        UNITINFO* u = walker({{1, 0}}, 5);
        auto* first = u->path.as<GroundPath>();
        auto* back = new GroundPath(2, 2);
        // The legs lead from (2, 2) to (3, 2) and back, so the unit already stands where the round
        // ends. Index 1 is past the only step of this leg: a patrol starts again at waypoint 0 and
        // keeps its move order, while another route drops its path.
        back->addStep(-1, 0);
        u->waypoints.append(first);
        u->waypoints.append(back);
        u->on_patrol = patrol;
        u->next_waypoint = 1;
        u->path = back;
        back->index = 1;  // the last leg is done
        EXPECT_FALSE(u->startMoving());
        if (patrol) {
            EXPECT_EQ(u->next_waypoint, 0);
            EXPECT_EQ(u->path.get(), first);
            EXPECT_EQ(u->orders, ORDER_MOVE);
        } else {
            EXPECT_TRUE(u->path.isNull());
            EXPECT_EQ(u->orders, ORDER_AWAIT);
        }
        remove(u);
    }
}

TEST_F(GroundRouteTest, ApcOnWaterStaysHiddenUnlessAnotherTeamCoversTheSquare) {
    for (int x = 0; x < gMapWidth; ++x) gTerrainMap[size_t(3) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
    for (bool covered : {false, true}) {
        UNITINFO* apc = mover(kApc, kKitRed, 2, 2);
        apc->image_base = 8;
        auto* path = new GroundPath(2, 3);
        path->addStep(0, 1);
        apc->path = path;
        apc->setFacing(4);
        stack(apc, {{ORDER_AWAIT, STATE_READY}});
        apc->orders = ORDER_MOVE;
        apc->state = STATE_GO;
        gTeams[kKitGreen].sonar_counts.assign(size_t(gMapWidth) * size_t(gMapHeight), 0);
        // Covers only (2, 3), the water square being entered. The image base then stays at 8;
        // without cover it drops to 0.
        if (covered) gTeams[kKitGreen].sonar_counts[size_t(3) * size_t(gMapWidth) + 2] = 1;
        EXPECT_TRUE(apc->startMoving());
        EXPECT_EQ(apc->image_base, covered ? 8 : 0) << covered;
        remove(apc);
    }
    gTeams[kKitGreen].sonar_counts.clear();
}

TEST_F(GroundRouteTest, MoverEntersACarrierWithRoomAndHaltsAtAFullOne) {
    gRemotePlay = 1;
    UNITINFO* depot = place(kDepot, kKitRed, 3, 2);
    for (bool full : {false, true}) {
        depot->storage = full ? 100 : 0;
        UNITINFO* u = walker({{1, 0}}, 5);
        // This order lets the unit head for the depot's own square. With room, the message names
        // the depot at offset 4; with a storage of 100 the unit halts and drops its path.
        u->orders = ORDER_MOVE_TO_ENTER;
        net().sent.clear();
        EXPECT_FALSE(u->startMoving());
        ASSERT_FALSE(net().sent.empty()) << full;
        const RecordingNet::Message& last = net().sent.back();
        EXPECT_EQ(last.id(), u->id);
        if (full) {
            EXPECT_EQ(last.type(), kMsgUnitHalt);
            EXPECT_EQ(last.u8(4), 1);  // after the position
            EXPECT_TRUE(u->path.isNull());
        } else {
            EXPECT_EQ(last.type(), kMsgUnitEntering);
            EXPECT_EQ(last.i16(4), depot->id);
        }
        remove(u);
    }
    gRemotePlay = 0;
}

}  // namespace
