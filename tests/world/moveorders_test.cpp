/*
 * Exercises the orders that decide what a moving unit does next. The pursuit tests build a pursuer
 * resting in STATE_READY, call CheckPursuitTarget once and read the result from its order, state
 * and target: wait for the reaction check, fire, chase again or give up. Further tests cover the
 * aim square, missile paths, patrol planning and a bridge's raise and lower steps, and two run the
 * loop until a tank or ship comes to rest. Play mode, team kind and the pending engager slots are
 * globals, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include "tests/world/movekit.h"
#include "world/moveorders.h"
#include "world/pathrequest.h"
#include "world/unittype.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

// Keeps a reference to the pursuers it makes, because a pursuer and its target are tied by a
// counted pointer that has to be undone before the kit takes the world down.
class MoveOrdersTest : public MoveKit {
protected:
    void TearDown() override {
        // Must come before MoveKit::TearDown, so that no pursuer still holds its target when the
        // base class cleans up.
        for (SmartPointer& u : fPursuers) u.as<UNITINFO>()->pursuit_target.release();
        fPursuers.clear();
        MoveKit::TearDown();
    }
    /** A red pursuer at (2, 2) after the target, with its weapon range, resting in state 1. */
    UNITINFO* pursuer(UNITINFO* target, int16_t range) {
        UNITINFO* u = mover(kTank, kKitRed, 2, 2);
        // The range goes into a copy of the values, so whatever else refers to the original keeps
        // its own range.
        auto* values = new UnitValues(*u->base_values.as<UnitValues>());
        values->range = range;
        u->base_values = values;
        u->shots = 2;
        u->pursuit_target = target;
        // Without a target the destination is (9, 9). From (2, 2) that is 49 + 49 = 98 squared,
        // far outside a range of 3, so a test that wants it in range must set a nearer square
        // itself.
        u->MoveTo_grid_x = target ? target->grid_x : 9;
        u->MoveTo_grid_y = target ? target->grid_y : 9;
        // The await order lies beneath the pursuit; it is what comes back when the pursuit is
        // given up.
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        u->orders = ORDER_PURSUE;
        u->state = STATE_READY;
        fPursuers.emplace_back(u);
        return u;
    }
    std::vector<SmartPointer> fPursuers;
};

// The target is 2 squares away with a range of 3, so the shot is possible. The pursuer is parked
// in its team's gPendingEngagers slot and keeps its order, and the call still returns true.
TEST_F(MoveOrdersTest, PursuerInRangeWaitsForTheReactionCheckOutsideRealTime) {
    UNITINFO* target = mover(kScout, kKitGreen, 4, 2);
    target->visible_to[kKitRed] = 1;
    UNITINFO* u = pursuer(target, 3);
    EXPECT_TRUE(CheckPursuitTarget(u));
    EXPECT_EQ(gPendingEngagers[kKitRed].get(), u);
    EXPECT_EQ(u->orders, ORDER_PURSUE);
    // The slot is a global holding a reference, so the test empties it itself instead of leaving
    // the pursuer there.
    gPendingEngagers[kKitRed].release();
}

// The same distance as in the test before, but in real time the order changes to ORDER_FIRE within
// the call and the pending slot plays no part in the result.
TEST_F(MoveOrdersTest, PursuerInRangeFiresAtOnceInRealTime) {
    gPlayMode = kPlayRealTime;
    UNITINFO* target = mover(kScout, kKitGreen, 4, 2);
    target->visible_to[kKitRed] = 1;
    UNITINFO* u = pursuer(target, 3);
    EXPECT_TRUE(CheckPursuitTarget(u));
    EXPECT_EQ(u->orders, ORDER_FIRE);
    EXPECT_EQ(u->fire_target.get(), target);
    // pursuer() had already set the destination to the target's square, so this checks that firing
    // leaves it aimed there.
    EXPECT_EQ(std::make_pair(u->MoveTo_grid_x, u->MoveTo_grid_y), std::make_pair(int16_t(4), int16_t(2)));
    // A failed EXPECT does not leave the test, so the mode is restored in that case too.
    gPlayMode = kPlayTurnBased;
}

// At 10 squares against a range of 3 no shot is possible. The pursuit goes back to
// STATE_ROUTE_START to plan a new route and keeps its target.
TEST_F(MoveOrdersTest, TargetThatMovedAwayIsChasedAgain) {
    UNITINFO* target = mover(kScout, kKitGreen, 12, 2);
    target->visible_to[kKitRed] = 1;
    UNITINFO* u = pursuer(target, 3);
    EXPECT_TRUE(CheckPursuitTarget(u));
    EXPECT_EQ(std::make_pair(u->orders, u->state), std::make_pair(ORDER_PURSUE, STATE_ROUTE_START));
    EXPECT_EQ(u->pursuit_target.get(), target);
}

// Again 10 squares apart, but the target is itself under way. The pursuer stays in STATE_READY
// with its order untouched, so the same check can be made again later instead of a new route being
// planned for a square the target is about to leave.
TEST_F(MoveOrdersTest, MovingTargetIsNotChasedSquareBySquare) {
    UNITINFO* target = mover(kScout, kKitGreen, 12, 2);
    target->visible_to[kKitRed] = 1;
    target->orders = ORDER_MOVE;
    target->state = STATE_MOVING;
    UNITINFO* u = pursuer(target, 3);
    EXPECT_FALSE(CheckPursuitTarget(u));
    EXPECT_EQ(std::make_pair(u->orders, u->state), std::make_pair(ORDER_PURSUE, STATE_READY));
}

// Four separate reasons to drop a target, each sufficient by itself. The computer team case uses
// the distance of 10 squares at which a human team chases again, and the eliminated team drops a
// target that is visible and within range.
TEST_F(MoveOrdersTest, TargetIsDroppedWhenItCannotBeFollowed) {
    struct Case {
        const char* what;
        bool seen;
        int16_t hits;
        // Kind of the pursuer's team, red, not of the target's.
        uint8_t teamKind;
        int targetX;
    } cases[] = {
        {"destroyed", true, 0, kTeamLocalHuman, 4},
        {"out of sight and able to move", false, 10, kTeamLocalHuman, 4},
        {"computer team out of reach", true, 10, kTeamComputer, 12},
        {"eliminated team", true, 10, kTeamEliminated, 4},
    };
    for (const Case& c : cases) {
        gTeams[kKitRed].kind = c.teamKind;
        UNITINFO* target = mover(kScout, kKitGreen, c.targetX, 2);
        target->visible_to[kKitRed] = c.seen ? 1 : 0;
        target->hits = uint8_t(c.hits);
        UNITINFO* u = pursuer(target, 3);
        EXPECT_FALSE(CheckPursuitTarget(u)) << c.what;
        EXPECT_TRUE(u->pursuit_target.isNull()) << c.what;
        // The target-lost step of the await order resumes what lay below.
        EXPECT_EQ(std::make_pair(u->orders, u->state), std::make_pair(ORDER_AWAIT, STATE_TARGET_LOST)) << c.what;
        // Both units go so that the next case can place its own on the same squares.
        remove(u);
        remove(target);
    }
    gTeams[kKitRed].kind = kTeamLocalHuman;
}

// The counterpart of the "out of sight and able to move" case: with max_speed 0 the target cannot
// have left its square, so losing sight of it does not end the pursuit. It is 2 squares away, in
// range, hence the pending slot to release.
TEST_F(MoveOrdersTest, UnseenTargetThatCannotMoveIsStillPursued) {
    UNITINFO* target = mover(kScout, kKitGreen, 4, 2);
    target->visible_to[kKitRed] = 0;
    target->max_speed = 0;
    UNITINFO* u = pursuer(target, 3);
    EXPECT_TRUE(CheckPursuitTarget(u));
    EXPECT_EQ(u->pursuit_target.get(), target);
    gPendingEngagers[kKitRed].release();
}

TEST_F(MoveOrdersTest, PursuitWithoutATargetAimsAtTheDestination) {
    UNITINFO* u = pursuer(nullptr, 3);
    // Replaces the distant default: (3, 3) is 1 + 1 = 2 squared from the pursuer, within 3 x 3 =
    // 9.
    u->MoveTo_grid_x = 3;
    u->MoveTo_grid_y = 3;
    EXPECT_TRUE(CheckPursuitTarget(u));  // in range: handed to the reaction check
    gPendingEngagers[kKitRed].release();
    // Engaging without a target gives the pursuit up and fires at the square.
    EngagePursuitTarget(u);
    EXPECT_TRUE(u->fire_target.isNull());
    EXPECT_EQ(u->orders, ORDER_FIRE);
    EXPECT_EQ(std::make_pair(u->MoveTo_grid_x, u->MoveTo_grid_y), std::make_pair(int16_t(3), int16_t(3)));
}

TEST_F(MoveOrdersTest, VanishedTargetIsNotReadAfterItIsGone) {
    UNITINFO* target = mover(kScout, kKitGreen, 5, 2);
    target->visible_to[kKitRed] = 1;
    UNITINFO* u = pursuer(target, 3);
    remove(target);
    // The object is off the map but still alive through pursuit_target, so it can be written here.
    // The next call drops that reference, and target must not be used after it.
    target->hits = 0;
    EXPECT_FALSE(CheckPursuitTarget(u));  // the pursuer held the last reference
    EXPECT_TRUE(u->pursuit_target.isNull());
    EXPECT_FALSE(CheckPursuitTarget(u));  // no longer in state 1
}

// The plant covers (4, 4) to (5, 5). A submarine prefers a water square of it even when a land
// square is nearer: from (2, 2), the water at (5, 4) is 9 + 4 = 13 squared away and (4, 4) just 8.
TEST_F(MoveOrdersTest, SubmarineAimsAtTheWaterSideOfACoastalBuilding) {
    UNITINFO* plant = place(kKitFactory, kKitGreen, 4, 4);
    UNITINFO* sub = place(kSubmarine, kKitRed, 2, 2);
    // Returns a reference into the row-major map, so assigning to the call changes the terrain.
    auto terrainAt = [](int x, int y) -> uint8_t& { return gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)]; };
    EXPECT_EQ(GetAimSquare(sub, plant), PackSquare(4, 4));  // all land: the first square
    terrainAt(5, 4) = kTerrainWater;
    EXPECT_EQ(GetAimSquare(sub, plant), PackSquare(5, 4));
    UNITINFO* tank = place(kTank, kKitRed, 9, 9);
    // A tank ignores the water square: from (9, 9), (5, 5) is 32 squared away, (5, 4) is 41 and
    // (4, 4) is 50.
    EXPECT_EQ(GetAimSquare(tank, plant), PackSquare(5, 5));  // the nearest of the four
}

// One square of flight is 25600, that is 64 pixels of 400 parts. The distance counts in whole
// squares: the diagonal (1, 1), about 1.41, gives 1, and (3, 4) gives 5. A missile already on its
// destination gets no path.
TEST_F(MoveOrdersTest, MissileFlightLengths) {
    struct Case {
        int dx, dy;
        int32_t length;
    } cases[] = {{1, 0, 25600}, {1, 1, 25600}, {3, 4, 5 * 25600}, {0, 0, 0}};
    for (const Case& c : cases) {
        UNITINFO* m = place(kTankPlasmaBall, kKitRed, 5, 5);
        m->MoveTo_grid_x = int16_t(5 + c.dx);
        m->MoveTo_grid_y = int16_t(5 + c.dy);
        // The pointer takes hold of the new path, so it is let go at the end of each pass.
        SmartPointer path(CreateMissilePath(m));
        if (c.length == 0) {
            EXPECT_TRUE(path.isNull());
        } else {
            ASSERT_TRUE(path.isNotNull());
            EXPECT_EQ(path.as<AirPath>()->pixel_length, c.length) << c.dx << "," << c.dy;
        }
        remove(m);
    }
}

TEST_F(MoveOrdersTest, PatrolPlansItsNextWaypointInOrder) {
    UNITINFO* u = mover(kTank, kKitRed, 2, 2);
    // These paths have no steps; planning needs just their end squares.
    for (auto [x, y] : {std::pair{6, 2}, {6, 6}, {2, 6}}) u->waypoints.append(new GroundPath(int16_t(x), int16_t(y)));
    u->on_patrol = 1;
    // Counts from 0, so 1 selects (6, 6), the second waypoint, as the destination of the next leg.
    u->next_waypoint = 1;
    stack(u, {{ORDER_AWAIT, STATE_READY}});
    u->orders = ORDER_MOVE;
    u->state = STATE_NEXT_WAYPOINT;
    PlanNextWaypoint(u);
    EXPECT_EQ(std::make_pair(u->MoveTo_grid_x, u->MoveTo_grid_y), std::make_pair(int16_t(6), int16_t(6)));
    EXPECT_EQ(u->state, STATE_WAIT_PATH);
    EXPECT_TRUE(HasPathRequest(u));

    UNITINFO* done = mover(kTank, kKitRed, 8, 8);
    stack(done, {{ORDER_AWAIT, STATE_READY}});
    done->orders = ORDER_MOVE;
    done->state = STATE_NEXT_WAYPOINT;
    PlanNextWaypoint(done);  // not on patrol: the move ends
    EXPECT_EQ(done->orders, ORDER_AWAIT);
}

TEST_F(MoveOrdersTest, UnitWalksItsWaypointsInOrder) {
    UNITINFO* u = mover(kTank, kKitRed, 2, 2);
    std::vector<std::pair<int, int>> visited;
    // Builds a leg of n equal steps; the caller must pass the end square that those steps lead to.
    auto leg = [](int dx, int dy, int n, int ex, int ey) {
        auto* p = new GroundPath(int16_t(ex), int16_t(ey));
        for (int i = 0; i < n; ++i) p->addStep(dx, dy);
        return p;
    };
    u->waypoints.append(leg(1, 0, 2, 4, 2));
    u->waypoints.append(leg(0, 1, 2, 4, 4));
    u->waypoints.append(leg(-1, 0, 2, 2, 4));
    // The path under way and next_waypoint both have to mean the first leg, or the walk would not
    // follow the list in order.
    u->path = u->waypoints.headItem();
    u->next_waypoint = 0;
    stack(u, {{ORDER_AWAIT, STATE_READY}});
    u->orders = ORDER_MOVE;
    u->state = STATE_GO;
    // The limit on passes ends the test with a failure, not a hang, if the order never finishes.
    for (int n = 0; n < 3000 && u->orders == ORDER_MOVE; ++n) {
        loopPass();
        // A unit spends many passes on one square, so a square is noted when it differs from the
        // last one: the start and six steps make seven entries.
        if (visited.empty() || visited.back() != squareOf(u)) visited.push_back(squareOf(u));
    }
    const std::vector<std::pair<int, int>> expected{{2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_TRUE(IndexesConsistent());
}

// Each step moves the picture by one between 0 and 3, and one further call at the end of the range
// finishes the order. The bridge changes lists on the way, since that decides whether it is drawn
// above or below ships.
TEST_F(MoveOrdersTest, BridgeRaisesForAShipAndLowersWhenItHasPassed) {
    UNITINFO* bridge = place(kBridge, kKitRed, 5, 5);
    bridge->image_base = 0;
    bridge->image_index = 0;
    bridge->image_index_max = 3;
    stack(bridge, {{ORDER_AWAIT, STATE_READY}});
    bridge->orders = ORDER_MOVE;
    bridge->state = STATE_BRIDGE_RAISE;
    RunBridgeStep(bridge);
    EXPECT_EQ(bridge->image_index, 1);
    EXPECT_TRUE(IsUnitInList(gBuildingUnits, bridge));  // drawn above the ships now
    EXPECT_FALSE(IsUnitInList(gGroundCoverUnits, bridge));
    RunBridgeStep(bridge);
    RunBridgeStep(bridge);
    EXPECT_EQ(bridge->image_index, 3);
    RunBridgeStep(bridge);
    EXPECT_EQ(bridge->orders, ORDER_AWAIT);  // up: the prior orders return

    // A ship under it turns every lowering step back into raising.
    gTerrainMap[size_t(5) * size_t(gMapWidth) + 5] = kTerrainWater;
    UNITINFO* ship = place(kCorvette, kKitRed, 5, 5);
    // The finished raise has used up the stacked await order, so the lowering needs a new one to
    // return to.
    stack(bridge, {{ORDER_AWAIT, STATE_READY}});
    bridge->orders = ORDER_MOVE;
    bridge->state = STATE_BRIDGE_LOWER;
    // This call just turns the state round; the picture stays at 3 because the bridge is already
    // fully up.
    RunBridgeStep(bridge);
    EXPECT_EQ(bridge->state, STATE_BRIDGE_RAISE);
    EXPECT_EQ(bridge->image_index, 3);
    remove(ship);
    bridge->state = STATE_BRIDGE_LOWER;
    for (int i = 0; i < 3; ++i) RunBridgeStep(bridge);
    EXPECT_EQ(bridge->image_index, 0);
    RunBridgeStep(bridge);
    EXPECT_EQ(bridge->orders, ORDER_AWAIT);
    EXPECT_TRUE(IsUnitInList(gGroundCoverUnits, bridge));
    EXPECT_FALSE(IsUnitInList(gBuildingUnits, bridge));
}

TEST_F(MoveOrdersTest, ShipCrossesUnderABridge) {
    for (int x = 0; x < gMapWidth; ++x) gTerrainMap[size_t(5) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
    UNITINFO* bridge = place(kBridge, kKitRed, 5, 5);
    bridge->image_base = 0;
    bridge->image_index = 0;
    bridge->image_index_max = 3;
    UNITINFO* ship = mover(kCorvette, kKitRed, 2, 5);
    orderMove(ship, 8, 5);
    bool raised = false;
    // The order may not have taken hold before the first pass, so a resting ship ends the loop
    // from the second check on.
    for (int n = 0; n < 4000 && !(rests(ship) && n > 0); ++n) {
        loopPass();
        // Latched during the run, because the bridge may be down again by the time the ship
        // arrives.
        raised = raised || bridge->isBridgeRaised();
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(squareOf(ship), std::make_pair(8, 5));
    EXPECT_TRUE(IndexesConsistent());
}

// PlanMove returns false while a queued path request is pending and true when the unit can go at
// once. The missile gets its path and heading inside the call and skips the wait.
TEST_F(MoveOrdersTest, PlanningQueuesARequestAndAMissileFliesAtOnce) {
    UNITINFO* u = mover(kTank, kKitRed, 2, 2);
    orderMove(u, 6, 2);
    EXPECT_FALSE(PlanMove(u));
    EXPECT_EQ(u->state, STATE_WAIT_PATH);
    EXPECT_TRUE(HasPathRequest(u));

    UNITINFO* m = place(kTankPlasmaBall, kKitRed, 2, 8);
    m->MoveTo_grid_x = 6;
    m->MoveTo_grid_y = 8;
    m->orders = ORDER_MOVE;
    m->state = STATE_START;
    EXPECT_TRUE(PlanMove(m));
    EXPECT_EQ(m->state, STATE_GO);
    EXPECT_EQ(m->angle, 4);  // east in sixteen directions
    ASSERT_TRUE(m->path.isNotNull());
}

}  // namespace
