/*
 * Checks how units give way, wait, halt, drift and animate. Many tests run a table of cases: each
 * places a unit, sets the globals that matter, makes one call and looks at the unit's orders, path
 * and map entries, then removes the unit so that the next case finds the square free. Paths are
 * watched through TestPath, which records cancels, and through calls(), which also reports a
 * one-step path the unit was given. Messages to other players are read from the recording net.
 */
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "tests/fakes/gamescreen_fake.h"
#include "multiplayer/gamemessage.h"
#include "world/directions.h"
#include "world/orderstate.h"
#include "world/pathrequest.h"
#include "world/unittype.h"
#include "world/terrain.h"
#include "world/unitmovement.h"
#include "world/unitpath.h"

#include "tests/world/worldkit.h"

namespace {

constexpr int16_t kCentre = 5;

/** Cancels of the unit's path, recorded by TestPath. */
std::vector<std::string> gPathCalls;

/** Stands in for the unit's path object and records its cancel operation. */
struct TestPath : GroundPath {
    // Only records: the path stays with the unit and its orders do not change, so a test sees the
    // cancel alone.
    void cancelMove(UNITINFO* unit) override { gPathCalls.push_back("cancel " + std::to_string(unit->id)); }
};

/** The path calls seen for the unit: the recorded cancels, then the one-step path it was
 *  given, if any ("step <id> <direction>"). */
std::vector<std::string> calls(const UNITINFO* u) {
    std::vector<std::string> seen = gPathCalls;
    auto* given = dynamic_cast<GroundPath*>(u->path.get());
    // TestPath is a GroundPath too, so it is ruled out here; otherwise the path a test gave the
    // unit could pass for one made by the tested code.
    if (given && !dynamic_cast<TestPath*>(given) && given->stepCount() == 1)
        seen.push_back("step " + std::to_string(u->id) + " " +
                       std::to_string(GetStepDirection(given->step(0).dx, given->step(0).dy)));
    return seen;
}

class MovementTest : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        gPathCalls.clear();
        gWindStrength = 0;
        gWindDirection = 0;
        gIdleAnimationAllowance = kIdleAnimationsPerStep;
        gIdleAnimationsLeft = kIdleAnimationsPerStep;
    }
    void TearDown() override {
        gSettings.setInt(kSettingEffects, 0);
        gSettings.setInt(kSettingFollowUnit, 0);
        // The type table outlives the test, so it must not keep pointing at a test's animation
        // bytes.
        gUnitTypes[kGasCloud].animationData = nullptr;
        resetCosts();
        ClearPathRequests();
        WorldKit::TearDown();
    }

    static std::string stepCall(const UNITINFO* u, int direction) {
        return "step " + std::to_string(u->id) + " " + std::to_string(direction);
    }
    static void givePath(UNITINFO* u) { u->path = new TestPath; }
    /** Makes entering the square cost about that much for a tank: 0 water, 2 a road the
     *  red team sees, anything dearer rough ground (6). */
    void setCost(int x, int y, uint16_t cost) {
        uint8_t& kind = gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)];
        if (cost == 0) {
            kind = kTerrainWater;
        } else if (cost == 2) {
            UNITINFO* road = place(kRoad, kKitRed, int16_t(x), int16_t(y));
            road->visible_to[kKitRed] = 1;
            fRoads.push_back(road);
        } else {
            kind = kTerrainKind16;
        }
    }
    /** Land everywhere again, the roads gone. */
    void resetCosts() {
        std::fill(gTerrainMap.begin(), gTerrainMap.end(), kTerrainLand);
        for (UNITINFO* road : fRoads) remove(road);
        fRoads.clear();
    }
    std::vector<UNITINFO*> fRoads;
};

}  // namespace

TEST_F(MovementTest, StepAsideTakesTheBestFreeSquareItCanPay) {
    // Around (5, 5): direction i lies at (5 + dx, 5 + dy). Plain squares cost 4, diagonal
    // steps 6. A mover heading north (0) prefers east and west (across its line).
    const struct {
        const char* what;
        uint8_t team;
        uint8_t direction;
        // A point of speed pays 4 of cost and move_fraction adds its own number: speed 1 with
        // fraction 2 gives 6, just enough for a diagonal, while fraction 2 alone pays a road but
        // not a plain square.
        uint8_t speed;
        uint8_t moveFraction;
        std::vector<std::pair<int16_t, int16_t>> blockers;  // tanks on these squares
        // setCost knows three kinds of ground only, so 8 and 12 both make rough ground of cost 6:
        // too dear for speed 1, no matter for a computer unit.
        std::vector<std::pair<std::pair<int, int>, uint16_t>> costs;
        // The choice goes across the mover's line first, then to a diagonal, then along the line.
        // With east and west taken, speed 2 pays the diagonal 1; speed 1 has only 4 to spend and
        // falls back to 0.
        int expected;  // direction taken, -1 for none
    } cases[] = {
        {"across the mover's line first", kKitRed, 0, 1, 0, {}, {}, 2},
        {"the other side when east is taken", kKitRed, 0, 1, 0, {{6, 5}}, {}, 6},
        {"along the line when both sides are taken", kKitRed, 0, 1, 0, {{6, 5}, {4, 5}}, {}, 0},
        {"a diagonal once it can pay 6", kKitRed, 0, 2, 0, {{6, 5}, {4, 5}}, {}, 1},
        {"move fraction counts", kKitRed, 0, 1, 2, {{6, 5}, {4, 5}}, {}, 1},
        {"a mover heading east sends it north", kKitRed, 2, 1, 0, {}, {}, 0},
        {"too dear squares are passed over", kKitRed, 0, 1, 0, {}, {{{6, 5}, 8}}, 6},
        {"impassable squares are passed over", kKitRed, 0, 1, 0, {}, {{{6, 5}, 0}, {{4, 5}, 0}}, 0},
        {"no affordable square", kKitRed, 0, 1, 0, {{5, 4}, {6, 5}, {5, 6}, {4, 5}}, {}, -1},
        {"boxed in", kKitRed, 0, 9, 0, {{5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}, {4, 4}}, {}, -1},
        {"no movement left", kKitRed, 0, 0, 0, {}, {}, -1},
        {"a fraction left pays a road", kKitRed, 0, 0, 2, {}, {{{6, 5}, 2}}, 2},
        {"a fraction left is short of a plain square", kKitRed, 0, 0, 2, {}, {}, -1},
        {"a computer unit always pays", kKitGreen, 0, 0, 0, {}, {{{6, 5}, 12}}, 2},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(kTank, c.team, kCentre, kCentre);
        u->speed = c.speed;
        u->move_fraction = c.moveFraction;
        std::vector<UNITINFO*> blockers;
        for (const auto& [bx, by] : c.blockers) blockers.push_back(place(kTank, kKitGreen, bx, by));
        for (const auto& [square, cost] : c.costs) setCost(square.first, square.second, cost);
        // The blockers are not seen by the mover's team: they block through the terrain.
        for (const auto& [bx, by] : c.blockers) setCost(bx, by, 0);
        gPathCalls.clear();

        const bool dealt = u->stepAside(kCentre, kCentre, c.direction);
        if (c.expected < 0) {
            EXPECT_FALSE(dealt) << c.what;
            EXPECT_TRUE(calls(u).empty()) << c.what;
            EXPECT_EQ(u->orders, ORDER_AWAIT) << c.what;
        } else {
            EXPECT_TRUE(dealt) << c.what;
            EXPECT_EQ(calls(u), std::vector<std::string>{stepCall(u, c.expected)}) << c.what;
            EXPECT_EQ(u->orders, ORDER_MOVE) << c.what;
            EXPECT_EQ(u->state, STATE_GO) << c.what;
            EXPECT_EQ(u->MoveTo_grid_x, kCentre + gDirectionOffsets[c.expected].dx) << c.what;
            EXPECT_EQ(u->MoveTo_grid_y, kCentre + gDirectionOffsets[c.expected].dy) << c.what;
        }
        EXPECT_TRUE(IndexesConsistent()) << c.what;
        remove(u);
        for (UNITINFO* b : blockers) remove(b);
        resetCosts();
    }
}

TEST_F(MovementTest, StepAsideSnapsToItsSquareAndDropsAReservation) {
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre);
    u->speed = 2;
    // Squares are 64 pixels wide: (360, 340) is inside square (5, 5) but off its centre (352,
    // 352), where the unit must be put back.
    MoveUnitToPixel(u, int16_t(kCentre * 64 + 40), int16_t(kCentre * 64 + 20));
    // A reservation puts the unit in the lists of two squares, which on_map_twice tells; the step
    // has to start from one.
    u->reserveSquare(kCentre, kCentre - 1);
    u->waypoints.append(new TestPath);
    ASSERT_TRUE(IndexesConsistent());

    EXPECT_TRUE(u->stepAside(kCentre, kCentre, 0));
    EXPECT_EQ(u->x, kCentre * 64 + 32);
    EXPECT_EQ(u->y, kCentre * 64 + 32);
    EXPECT_EQ(u->on_map_twice, 0);
    EXPECT_TRUE(unitsAt(kCentre, kCentre - 1).empty());
    EXPECT_EQ(u->waypoints.count(), 0);
    EXPECT_EQ(u->getPriorOrders(), ORDER_AWAIT);
    EXPECT_TRUE(IndexesConsistent());

    // The one-step path then carries it east: it reserves the square, crosses over and
    // comes to rest there.
    ASSERT_EQ(calls(u), std::vector<std::string>{stepCall(u, 2)});
    // The test plays the part of the path here: reserve, cross to the pixel centre (416, 352),
    // then stop. After that only the new square may list the unit.
    u->reserveSquare(kCentre + 1, kCentre);
    EXPECT_TRUE(IndexesConsistent());
    MoveUnitToPixel(u, int16_t((kCentre + 1) * 64 + 32), int16_t(kCentre * 64 + 32));
    u->stopMoving(false);
    EXPECT_EQ(unitsAt(kCentre + 1, kCentre), std::vector<UNITINFO*>{u});
    EXPECT_TRUE(unitsAt(kCentre, kCentre).empty());
    EXPECT_EQ(u->on_map_twice, 0);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(MovementTest, StepAsideLetsAReservedSquareGo) {
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre, ORDER_MOVE, STATE_MOVING);
    // The halt takes the unit back to the orders stacked under its move, so there have to be some.
    stack(u, {{ORDER_AWAIT, STATE_READY}});
    u->speed = 1;
    givePath(u);
    u->reserveSquare(kCentre, kCentre - 1);
    ASSERT_EQ(unitsAt(kCentre, kCentre - 1).size(), 1u);

    // The square asked for is the one it has reserved, not the one it stands on, so giving up the
    // move is enough and no step follows.
    EXPECT_TRUE(u->stepAside(kCentre, kCentre - 1, 4));
    EXPECT_EQ(u->on_map_twice, 0);
    EXPECT_TRUE(unitsAt(kCentre, kCentre - 1).empty());
    EXPECT_EQ(u->orders, ORDER_AWAIT);  // halted: back to its prior orders
    EXPECT_EQ(u->state, STATE_READY);
    EXPECT_TRUE(u->path.isNull());
    EXPECT_TRUE(calls(u).empty());
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(MovementTest, StepAsideWhoMayAndWhoMayNot) {
    const struct {
        const char* what;
        int32_t type;
        uint8_t team;
        int32_t orders, state;
        // The result says the request is met, stepped says that this call made a path: a unit
        // already moving gives true without one.
        bool result;
        bool stepped;
    } cases[] = {
        {"a building never moves", kPowerPlant, kKitRed, ORDER_AWAIT, STATE_READY, false, false},
        {"a firing unit stays", kTank, kKitRed, ORDER_FIRE, STATE_AIMED, false, false},
        {"a moving unit is on its way already", kTank, kKitRed, ORDER_MOVE, STATE_MOVING, true, false},
        {"a unit at the end of its move steps aside", kTank, kKitRed, ORDER_MOVE, STATE_READY, true, true},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(c.type, c.team, kCentre, kCentre, c.orders, c.state);
        // Enough for a step, so a refusal comes from the type or the orders, not from missing
        // points.
        u->speed = 2;
        gPathCalls.clear();
        EXPECT_EQ(u->stepAside(kCentre, kCentre, 0), c.result) << c.what;
        EXPECT_EQ(calls(u).size(), c.stepped ? 1u : 0u) << c.what;
        EXPECT_EQ(u->orders, c.stepped ? ORDER_MOVE : c.orders) << c.what;
        remove(u);
    }
}

TEST_F(MovementTest, StepAsideOfARemoteUnitIsLeftToItsOwner) {
    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    gRemotePlay = 1;
    UNITINFO* u = place(kTank, kKitGreen, kCentre, kCentre);
    u->speed = 1;
    net().sent.clear();
    // True although nothing happens here: the test wants neither a path nor a message, as the
    // unit's owner decides its moves.
    EXPECT_TRUE(u->stepAside(kCentre, kCentre, 0));
    EXPECT_TRUE(calls(u).empty());
    EXPECT_EQ(u->orders, ORDER_AWAIT);
    EXPECT_TRUE(net().sent.empty());
}

TEST_F(MovementTest, StepAsideInANetworkGameSendsThePath) {
    gRemotePlay = 1;
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre);
    u->speed = 1;
    net().sent.clear();
    ASSERT_TRUE(u->stepAside(kCentre, kCentre, 0));
    EXPECT_EQ(sent(), (Sent{{kMsgUnitPath, u->id}}));
}

TEST_F(MovementTest, ComputerUnitGetsThePointsOfItsStepAside) {
    UNITINFO* u = place(kTank, kKitGreen, kCentre, kCentre);
    u->speed = 0;
    // The east square becomes rough, cost 6. A result of 2 also shows that it was taken: the plain
    // west square would give (4 + 3) / 4 = 1.
    setCost(6, 5, 8);
    ASSERT_TRUE(u->stepAside(kCentre, kCentre, 0));
    EXPECT_EQ(u->speed, 2);  // (6 + 3) / 4: the step costs it nothing
}

// A cancel needs all of these: ORDER_MOVE, STATE_GO or STATE_MOVING, a path, and hits left.
TEST_F(MovementTest, EmergencyStopCancelsOnlyAMoveUnderWay) {
    const struct {
        const char* what;
        int32_t orders, state;
        bool withPath;
        uint8_t hits;
        bool cancelled;
    } cases[] = {
        {"starting to move", ORDER_MOVE, STATE_GO, true, 10, true},
        {"moving", ORDER_MOVE, STATE_MOVING, true, 10, true},
        {"without a path", ORDER_MOVE, STATE_MOVING, false, 10, false},
        {"planning", ORDER_MOVE, STATE_START, true, 10, false},
        {"pursuing", ORDER_PURSUE, STATE_MOVING, true, 10, false},
        {"at rest", ORDER_AWAIT, STATE_READY, true, 10, false},
        {"destroyed", ORDER_MOVE, STATE_MOVING, true, 0, false},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre, c.orders, c.state);
        if (c.withPath) givePath(u);
        u->hits = c.hits;
        gPathCalls.clear();
        UnitEventEmergencyStop(u).execute();
        EXPECT_EQ(calls(u).size(), c.cancelled ? 1u : 0u) << c.what;
        remove(u);
    }
}

TEST_F(MovementTest, QueuedEmergencyStopRunsAtTheEndOfTheStep) {
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre, ORDER_MOVE, STATE_MOVING);
    givePath(u);
    // The pass has to run the queued event and take it off the list, so the count ends at zero.
    gUnitEvents.append(new UnitEventEmergencyStop(u));
    pass();
    EXPECT_EQ(calls(u), std::vector<std::string>{"cancel " + std::to_string(u->id)});
    EXPECT_EQ(gUnitEvents.count(), 0);
}

TEST_F(MovementTest, BlockedStepWaitsAtMost256TicksForAMovingBlocker) {
    const struct {
        int16_t speed;
        // Each call adds the game speed to the timer, and the call that reaches 256 ends the wait.
        // At 64 that is the fourth, after three waits; at 100 the third (300); at 256 the first.
        // Speed 0 counts as 1, or the wait would never end: 255 waits.
        int waits;
    } cases[] = {{64, 3}, {100, 2}, {256, 0}, {0, 255}};
    for (const auto& c : cases) {
        gGameSpeed = c.speed;
        // The unit ahead moves on, away from the waiting one.
        UNITINFO* ahead = place(kTank, kKitRed, kCentre, kCentre - 1, ORDER_MOVE, STATE_MOVING);
        auto* away = new GroundPath();
        away->addStep(0, -1);
        ahead->path = away;
        UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre, ORDER_MOVE, STATE_MOVING);
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        givePath(u);
        int waited = 0;
        // One wait more than expected is allowed, so a wait that lasts too long ends the loop and
        // fails the check instead of hanging the test.
        while (u->path.isNotNull() && waited <= c.waits) {
            u->handleBlockedStep(kCentre, kCentre - 1);
            if (u->path.isNotNull()) ++waited;
        }
        EXPECT_EQ(waited, c.waits) << "game speed " << c.speed;
        EXPECT_EQ(u->blocked_timer, 0) << "game speed " << c.speed;
        remove(u);
        remove(ahead);
    }
}

TEST_F(MovementTest, BlockedStepWithoutAMovingBlockerActsAtOnce) {
    const struct {
        const char* what;
        int32_t orders;
        uint8_t teamKind;
        int32_t gameState;
        // An ended turn halts a unit only when the timer has run out as well; with time left it
        // looks for a new way.
        bool timerExpired;
        bool halts;
    } cases[] = {
        {"a builder on its way halts", ORDER_BUILD, kTeamLocalHuman, kGameStateTurnInPlay, false, true},
        {"a unit of an eliminated team halts", ORDER_MOVE, kTeamEliminated, kGameStateTurnInPlay, false, true},
        {"a unit whose turn ran out halts", ORDER_MOVE, kTeamLocalHuman, kGameStateTurnEnded, true, true},
        {"a turn ended with time left re-plans", ORDER_MOVE, kTeamLocalHuman, kGameStateTurnEnded, false, false},
        {"a mover re-plans", ORDER_MOVE, kTeamLocalHuman, kGameStateTurnInPlay, false, false},
    };
    // Needed for the halt message: both outcomes drop the path, and the message is what tells a
    // halt from a new plan.
    gRemotePlay = 1;
    for (const auto& c : cases) {
        gTeams[kKitRed].kind = c.teamKind;
        gGameState = c.gameState;
        gFakeTurnTimerExpired = c.timerExpired;
        UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre, c.orders, STATE_MOVING);
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        givePath(u);
        // The unit's own reservation is the only thing the test puts on the square ahead, so there
        // is no blocker to wait for.
        u->reserveSquare(kCentre, kCentre - 1);
        net().sent.clear();

        u->handleBlockedStep(kCentre, kCentre - 1);
        EXPECT_TRUE(u->path.isNull()) << c.what;
        const std::vector<RecordingNet::Message>& sentNow = net().sent;
        const bool haltSent = !sentNow.empty() && sentNow.front().type() == kMsgUnitHalt &&
                              sentNow.front().id() == u->id && sentNow.front().u8(4) == 1;
        EXPECT_EQ(haltSent, c.halts) << c.what;
        if (c.halts) {
            EXPECT_EQ(u->on_map_twice, 0) << c.what;
            EXPECT_EQ(u->velocity, 0) << c.what;
        }
        EXPECT_TRUE(IndexesConsistent()) << c.what;
        remove(u);
    }
}

TEST_F(MovementTest, GasCloudDriftsWithTheWind) {
    const struct {
        const char* what;
        uint8_t strength, direction;
        int16_t x, y;
        int32_t orders, state;
        bool remote;
        bool drifts;
        int16_t toX, toY;
    } cases[] = {
        {"north", 1, 0, 5, 5, ORDER_AWAIT, STATE_READY, false, true, 5, 4},
        {"south-west in a strong wind", 2, 5, 5, 5, ORDER_AWAIT, STATE_READY, false, true, 4, 6},
        {"calm", 0, 2, 5, 5, ORDER_AWAIT, STATE_READY, false, false, 5, 5},
        {"already moving", 1, 2, 5, 5, ORDER_MOVE, STATE_MOVING, false, false, 5, 5},
        {"off the map's edge", 1, 6, 0, 5, ORDER_AWAIT, STATE_READY, false, false, -1, 5},
        {"a remote team's cloud", 1, 2, 5, 5, ORDER_AWAIT, STATE_READY, true, false, 5, 5},
    };
    for (const auto& c : cases) {
        gTeams[kKitGreen].kind = c.remote ? kTeamRemoteHuman : kTeamComputer;
        gWindStrength = c.strength;
        gWindDirection = c.direction;
        UNITINFO* cloud = place(kGasCloud, kKitGreen, c.x, c.y, c.orders, c.state);
        ASSERT_NE(cloud, nullptr);
        // The target starts as the cloud's own square, so a calm case shows it unchanged.
        cloud->MoveTo_grid_x = c.x;
        cloud->MoveTo_grid_y = c.y;
        const int16_t speedBefore = cloud->max_speed;
        DriftGasCloud(cloud);
        // At the west edge the target is still set, to -1, but orders, state and speed stay as
        // they were.
        EXPECT_EQ(cloud->MoveTo_grid_x, c.toX) << c.what;
        EXPECT_EQ(cloud->MoveTo_grid_y, c.toY) << c.what;
        EXPECT_EQ(cloud->orders, c.drifts ? ORDER_MOVE : c.orders) << c.what;
        EXPECT_EQ(cloud->state, c.drifts ? STATE_START : c.state) << c.what;
        // A drifting cloud moves at the wind's strength: 2 in the south-west case.
        EXPECT_EQ(cloud->max_speed, c.drifts ? int16_t(c.strength) : speedBefore) << c.what;
        remove(cloud);
    }
}

TEST_F(MovementTest, DriftingCloudGivesUpAPursuitAndSendsItsOrders) {
    gRemotePlay = 1;
    gWindStrength = 1;
    gWindDirection = 2;
    UNITINFO* cloud = place(kGasCloud, kKitGreen, 5, 5, ORDER_PURSUE, STATE_READY);
    stack(cloud, {{ORDER_AWAIT, STATE_READY}});
    net().sent.clear();
    DriftGasCloud(cloud);
    EXPECT_EQ(cloud->orders, ORDER_MOVE);
    EXPECT_EQ(cloud->state, STATE_START);
    EXPECT_EQ(cloud->getPriorOrders(), ORDER_AWAIT);
    // The await below the pursuit is not stacked twice: the pursuit goes first, then the move lies
    // on the await alone.
    EXPECT_EQ(cloud->prior_orders.count(), 1);
    EXPECT_EQ(sent(), (Sent{{kMsgUnitOrder, cloud->id}, {kMsgUnitOrder, cloud->id}}));
    ASSERT_EQ(net().sent.size(), 2u);
    // The first message carries the orders the cloud falls back to, the second its new move.
    EXPECT_EQ(net().sent[0].i32(4), 0);  // orders and state, after the position
    EXPECT_EQ(net().sent[0].i32(8), 1);
    EXPECT_EQ(net().sent[1].i32(4), 2);
    EXPECT_EQ(net().sent[1].i32(8), 0);
}

// The view goes to a unit only if it is selected, seen and out of view, with the setting on. In
// real-time play it must be the local team's; in simultaneous play another's counts once the local
// turn has ended; in turn-based play the team does not matter.
TEST_F(MovementTest, ViewFollowsTheSelectedUnit) {
    const struct {
        const char* what;
        bool selected;
        int setting;
        uint8_t playMode;
        uint8_t team;
        bool localTurnEnded;
        bool seen;
        bool inView;
        bool centred;
    } cases[] = {
        {"own unit out of view", true, 1, kPlayRealTime, kKitRed, false, true, false, true},
        {"own unit in view", true, 1, kPlayRealTime, kKitRed, false, true, true, false},
        {"setting off", true, 0, kPlayRealTime, kKitRed, false, true, false, false},
        {"not selected", false, 1, kPlayRealTime, kKitRed, false, true, false, false},
        {"another team's unit", true, 1, kPlayRealTime, kKitGreen, false, true, false, false},
        {"another team's unit after our turn", true, 1, kPlaySimultaneous, kKitGreen, true, true, false, true},
        {"any unit in turn-based play", true, 1, kPlayTurnBased, kKitGreen, false, true, false, true},
        {"unseen", true, 1, kPlayTurnBased, kKitGreen, false, false, false, false},
    };
    for (const auto& c : cases) {
        gSettings.setInt(kSettingFollowUnit, c.setting);
        gPlayMode = c.playMode;
        gTeams[kKitRed].turn_ended = c.localTurnEnded;
        // Both belong to the fake screen: the first answers whether the unit is in view, the
        // second collects the requests to centre on it.
        gFakeUnitInView = c.inView;
        gFakeViewRequests.clear();
        UNITINFO* u = place(kTank, c.team, kCentre, kCentre);
        u->visible_to[kKitRed] = c.seen;
        if (c.selected) gSelectedUnit = u;
        u->shouldFollow();
        EXPECT_EQ(gFakeViewRequests.size(), c.centred ? 1u : 0u) << c.what;
        // Released before the unit is removed, so the selection does not hold on to it or carry
        // into the next case.
        gSelectedUnit.release();
        remove(u);
    }
}

TEST_F(MovementTest, IdleTurretSwaysBackAndForth) {
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre);
    u->turret_angle = 4;
    std::vector<uint8_t> angles;
    // The sway moves on every 32 calls and has eight steps, so 256 calls make one whole cycle,
    // whatever step the unit starts at.
    for (int call = 0; call < 8 * 32; ++call) {
        if (u->idleTurretStep()) angles.push_back(u->turret_angle);
    }
    // Six of the eight sway steps move it; over a whole cycle it comes back.
    EXPECT_EQ(angles.size(), 6u);
    EXPECT_EQ(u->turret_angle, 4);
    for (uint8_t angle : angles) EXPECT_LE(std::abs(angle - 4), 3);
}

TEST_F(MovementTest, TheSwaysPhaseIsTheUnitsOwnAndGoesOnFromItsSavedCount) {
    UNITINFO* a = place(kTank, kKitRed, kCentre, kCentre);
    // The phase is unit_id plus spare_flag, as a byte. With ids 10 and 11 and a count of 0 in a, b
    // gets 0 + 100 + 10 - 11 = 99, and 11 + 99 = 110 is a's phase after 100 calls.
    UNITINFO* b = place(kTank, kKitRed, kCentre + 2, kCentre);
    // b stands where a would be after 100 calls, as a loaded copy of a would: same id part
    // of the phase, same count; other units' calls in between change nothing.
    b->spare_flag = uint8_t(a->spare_flag + 100 + a->unit_id - b->unit_id);
    for (int call = 0; call < 100; ++call) a->idleTurretStep();
    // The phase decides only when and which way the turret turns, so the angle has to be set alike
    // too.
    b->turret_angle = a->turret_angle;
    // 300 calls go past a whole cycle of 256, so the byte count also wraps in both.
    for (int call = 0; call < 300; ++call) {
        EXPECT_EQ(a->idleTurretStep(), b->idleTurretStep()) << call;
        EXPECT_EQ(a->turret_angle, b->turret_angle) << call;
    }
}

TEST_F(MovementTest, IdleAnimationsStopWhenTheAllowanceIsUsedUpButTheTurretSways) {
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre);
    gIdleAnimationAllowance = 0;
    int sways = 0;
    for (int call = 0; call < 64; ++call) {
        sways += u->idleTurretStep() ? 1 : 0;
        EXPECT_FALSE(u->bobbingStep());
        EXPECT_FALSE(u->hoverStep());
    }
    EXPECT_EQ(u->bobbing_state, 0);
    EXPECT_GT(sways, 0) << "the facing is game state, not an effect of the view";
}

TEST_F(MovementTest, BobbingRaisesAndLowersTheImage) {
    UNITINFO* u = place(kTank, kKitRed, kCentre, kCentre);
    // A cycle is one raise and one lowering, so two cycles make four changes. Bobbing needs 32
    // calls for them and hovering 64, half the pace.
    int changes = 0;
    for (int call = 0; call < 32; ++call) changes += u->bobbingStep() ? 1 : 0;
    EXPECT_EQ(changes, 4);  // two floating cycles
    changes = 0;
    for (int call = 0; call < 64; ++call) changes += u->hoverStep() ? 1 : 0;
    EXPECT_EQ(changes, 4);
}

TEST_F(MovementTest, StepAnimatesTheFramesOfAnimatedTypes) {
    // Three images per facing, a delay of one step between them.
    static const uint8_t kAnimation[kAnimDataSize] = {3, 0, 0, 1};
    gUnitTypes[kGasCloud].animationData = kAnimation;
    gSettings.setInt(kSettingEffects, 1);
    UNITINFO* cloud = place(kGasCloud, kKitGreen, kCentre, kCentre);
    ASSERT_TRUE(cloud->type_flags2 & kAnimatedEveryStep);
    // Facing 1 with three images per facing owns images 3 to 5. The first pass shows 4, the delay
    // holds it for another, and after 5 it goes back to 3, not on to 6.
    cloud->angle = 1;
    cloud->image_index = 3;
    std::vector<int16_t> images;
    for (int step = 0; step < 6; ++step) {
        pass();
        images.push_back(cloud->image_index);
    }
    EXPECT_EQ(images, (std::vector<int16_t>{4, 4, 5, 5, 3, 3}));

    // By the delay the next pass would show 4, so staying at 3 for two passes shows that the
    // setting stops the animation.
    gSettings.setInt(kSettingEffects, 0);
    pass();
    pass();
    EXPECT_EQ(cloud->image_index, 3);
}
