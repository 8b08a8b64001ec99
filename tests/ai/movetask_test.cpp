// The move task on fixture maps with the real path generator: how it plans, which caution it
// plans with, the carriers it chooses, how it steps within a turn's budget, the squares it
// drops a carried unit on, the zones it asks for, and the codes it ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/worldrandom.h"

namespace {


/** A zone task that keeps what it is handed. */
class KeepingZoneTask : public TaskClearZone {
public:
    // Stands in for the team's zone task in the tests on blocked squares. The zone arrives through
    // the normal call, but nobody acts on it, so the test decides when and how the request ends by
    // calling requestFinished itself.
    KeepingZoneTask() : TaskClearZone(kKitGreen, kZoneLandAndSeaUnits, 384) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    void finish() override { gTaskManager.removeTask(this); }
    // Holds a reference, so a zone stays valid for the checks that follow. The size of the list is
    // the number of zones asked for, which is how the tests detect a repeated request.
    void addZone(Zone* zone) override { zones.emplace_back(zone); }
    std::vector<SmartPointer> zones;
};

class MoveTaskTest : public MovingKit {
protected:
    /** A move of the unit to the square for the parent, not yet added. */
    TaskMove* makeMove(UNITINFO* unit, int x, int y, int16_t caution = kCautionNormal) {
        // The destination is narrowed to int16_t, and the end code goes to RecordMoveCode, whose
        // results the tests read from gMoveCodes. The entry in fTasks lets tests go on using the
        // returned raw pointer. Since the move is not added, a test can still set goalDistance,
        // strict or singleStep before planning starts.
        auto* move = new TaskMove(unit, fParent, caution, MoveSquare{int16_t(x), int16_t(y)}, RecordMoveCode);
        fTasks.emplace_back(move);
        return move;
    }
    /** Runs passes while the move lasts, at most 30; the carrier it then plans with, -1 for
     *  none. */
    static int32_t carrierAfterPlanning(const SmartPointer& move) {
        // A move that has ended has no mover, so the loop stops early on failure. The caller must
        // hold a SmartPointer to the move, because transportType is read after the task may have
        // left the manager.
        for (int n = 0; n < 30 && move.as<TaskMove>()->mover(); ++n) loopPass();
        return move.as<TaskMove>()->transportType;
    }
};

TEST_F(MoveTaskTest, AnOpenWayEndsAfterMovingAtTheDestination) {
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 2);
    send(tank, 9, 2);
    EXPECT_LT(runUntilDone(), 400);
    // Exactly one code is expected. A unit that travelled ends with kMoveStopped even when it
    // stands on its destination; kMoveArrived is what a move reports when it had no need to start,
    // as the next test shows.
    ASSERT_EQ(gMoveCodes, std::vector<int>{kMoveStopped});
    EXPECT_TRUE(MoveReachedGoal(gMoveCodes[0]));
    EXPECT_EQ(tank->grid_x, 9);
    EXPECT_EQ(tank->grid_y, 2);
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
    EXPECT_EQ(tank->tasks.count(), 0);
}

// Two cautions are told apart: the one the constructor settles on, and the one the first path
// request carries. They differ for the unarmed unit far away: from x 5 to x 12 is 7 squares at
// speed 2, and its caution stays 1 while the request goes out with 3. At speed 10 and 4 squares
// the request keeps 1.
TEST_F(MoveTaskTest, TheCautionAndTheFirstPlan) {
    struct Case {
        const char* what;
        int16_t attack;
        bool holds;
        int speed;
        int destX;
        int16_t goal;
        int16_t caution;
        int16_t moveCaution;   // the move's own caution
        int32_t planCaution;   // the first request's; -1: no search, code 1 at once
    } const cases[] = {
        {"within the goal distance", 0, false, 10, 6, 1, 2, 2, -1},
        {"on the destination", 0, false, 10, 5, 0, 2, 2, -1},
        {"an armed unit", 5, false, 10, 9, 0, 2, 3, 3},
        {"an armed unit at caution 0", 5, false, 10, 9, 0, 0, 0, 0},
        {"an unarmed unit near", 0, false, 10, 9, 0, 1, 1, 1},
        {"an unarmed unit far away", 0, false, 2, 12, 0, 1, 1, 3},
        {"holding its position", 5, true, 10, 9, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gMoveCodes.clear();
        UNITINFO* tank = mover(kTank, kKitGreen, 5, 5, c.speed);
        // The attack value and the hold flag must be set before makeMove, because the constructor
        // already derives the caution from them: an armed unit given 2 gets 3, and one holding its
        // position gets 0.
        tank->attack = c.attack;
        if (c.holds) tank->aiFlags |= kAiHoldPosition;
        TaskMove* move = makeMove(tank, c.destX, 5, c.caution);
        // Must come before addTask, which plans at once. With goal 1, a unit at x 5 bound for x 6
        // is already close enough and no request is queued.
        move->goalDistance = c.goal;
        EXPECT_EQ(move->caution, c.moveCaution);
        gTaskManager.addTask(move);
        if (c.planCaution < 0) {
            EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveArrived});
            EXPECT_EQ(QueuedPathRequestCount(), 0);
        } else {
            ASSERT_NE(pendingRequest(tank), nullptr);
            EXPECT_EQ(pendingRequest(tank)->caution, c.planCaution);
        }
        // Each case starts with a new unit on the same square, so the old move, the unit and any
        // queued request have to go first.
        tank->clearTasks();
        remove(tank);
        ClearPathRequests();
    }
}

// The unit at (3,5) is sent to (12,5) across a strait that it cannot pass alone. The rows separate
// what the team can build from what it owns: a tank takes the Air Transport its team owns over a
// Sea Transport it could merely build. With the APC forbidden, infantry does not fall back on the
// Sea Transport and gives up.
TEST_F(MoveTaskTest, WithoutAWayOfItsOwnTheUnitTakesACarrierOrGivesUp) {
    struct Case {
        const char* what;
        int32_t type;
        std::vector<int32_t> buildable;
        std::vector<int32_t> owned;
        bool seenByRed;
        bool apcForbidden;
        int32_t standIn;  // -1: code 2
    } const cases[] = {
        {"infantry with an unseen APC", kInfantry, {kApc, kSeaTransport}, {}, false, false, kApc},
        {"infantry seen by red", kInfantry, {kApc}, {}, true, false, -1},
        {"infantry with the APC forbidden", kInfantry, {kApc, kSeaTransport}, {}, false, true, -1},
        {"a tank with Sea Transports", kTank, {kSeaTransport}, {}, false, false, kSeaTransport},
        {"a tank of a team owning an Air Transport", kTank, {kSeaTransport}, {kAirTransport}, false, false,
         kAirTransport},
        {"a tank without carriers", kTank, {}, {}, false, false, -1},
        {"a swimmer", kCorvette, {kSeaTransport}, {}, false, false, -1},
    };
    // The end coordinates of water() are exclusive, so this floods columns 7 and 8 over the full
    // height and leaves no way round.
    water(7, 0, 9, kMapSide);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gMoveCodes.clear();
        gUnitCensus[kKitGreen].clear();
        for (int32_t type : c.buildable) gUnitCensus[kKitGreen].producible[type] = 1;
        for (int32_t type : c.owned) gUnitCensus[kKitGreen].count[type] = 1;
        gForbiddenUnitTypes[kApc] = c.apcForbidden ? 1 : 0;
        std::fill(gTeams[kKitRed].sight_counts.begin(), gTeams[kKitRed].sight_counts.end(), uint8_t(c.seenByRed));
        // Radar alone (the map of units in flight) does not give infantry on the ground away.
        std::fill(gTeams[kKitRed].radar_counts.begin(), gTeams[kKitRed].radar_counts.end(), uint8_t(1));
        const bool swims = c.type == kCorvette;
        // A closed pool of columns 2 to 3 and rows 4 to 6 around the start square. The Corvette
        // floats but cannot leave, and a buildable Sea Transport is no help to it. The pool stays
        // on the map, which is harmless while this is the last case.
        if (swims) water(2, 4, 5, 7);
        UNITINFO* unit = mover(c.type, kKitGreen, 3, 5);
        // The SmartPointer keeps the move readable after it has ended with kMoveNoWay and left the
        // task manager.
        SmartPointer move(send(unit, 12, 5));
        EXPECT_EQ(carrierAfterPlanning(move), c.standIn);
        if (c.standIn < 0) EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveNoWay});
        unit->clearTasks();
        remove(unit);
        ClearPathRequests();
        gTaskManager.clear();
    }
    // The forbidden list and the census are globals, not members of the fixture, so they are put
    // back by hand.
    gForbiddenUnitTypes[kApc] = 0;
    gUnitCensus[kKitGreen].clear();
}

// The rows sit on both sides of each limit. With a shipyard a crossing of 9 still asks for bridges
// and 10 does not; without one the limit lies between 29 and 30. Owning a Sea Transport rules
// bridges out even for a crossing of 5, shipyard or not.
TEST_F(MoveTaskTest, BridgesAreAskedOnlyWithoutSeaTransportsAndForShortCrossings) {
    struct Case {
        int32_t crossing;
        bool shipyard;
        bool seaTransport;
        bool asks;
    } const cases[] = {
        {9, true, false, true},   {10, true, false, false}, {29, false, false, true},
        {30, false, false, false}, {5, true, true, false},  {5, false, true, false},
    };
    for (const Case& c : cases) {
        gUnitCensus[kKitGreen].clear();
        gUnitCensus[kKitGreen].count[kShipyard] = c.shipyard ? 1 : 0;
        gUnitCensus[kKitGreen].count[kSeaTransport] = c.seaTransport ? 1 : 0;
        EXPECT_EQ(AsksForCrossingBridges(kKitGreen, c.crossing), c.asks)
            << c.crossing << " shipyard " << c.shipyard << " sea transport " << c.seaTransport;
    }
    gUnitCensus[kKitGreen].clear();
}

/** The path a found callback was given, and its start. */
SmartPointer gFoundPath;
// The start is kept as a packed square, because a path stores its end and its relative steps and
// FindTransportCrossing needs to know where to begin adding them.
int32_t gFoundFrom = 0;
void keepPath(Task*, TaskPathRequest*, int32_t square, GroundPath* path, bool) {
    gFoundPath = path;
    gFoundFrom = square;
}
// A failed search leaves the path null, so the waiting loop runs out and the assertion after it
// reports the failure.
void dropPath(Task*, TaskPathRequest*) { gFoundPath = nullptr; }

// Ties the length measured on a real path to the limits of the previous test. For width 9 the
// water covers x 3 to 11, so the unit boards at (2,4), is dropped at x 12 and heads for x 13, and
// the crossing counts 9.
TEST_F(MoveTaskTest, ASeaTransportsPathCrossesTheWaterItWasPlannedOver) {
    struct Case {
        int width;  // of the water
        bool shipyard;
        bool asks;
    } const cases[] = {{9, true, true}, {10, true, false}, {29, false, true}, {30, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // A width of 30 puts the destination at x 34, hence the 40 columns. The team maps and
        // combat maps are set up again after the size changes and before a unit is placed.
        makeMap(40, 9);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        water(3, 0, 3 + c.width, 9);
        UNITINFO* tank = mover(kTank, kKitGreen, 1, 4);
        SmartPointer request(new TaskPathRequest(tank, kTaskPathStandIn, int16_t(3 + c.width + 1), 4));
        // Makes the search plan for a Sea Transport although the unit is a tank. Without it the
        // water, which spans the full height, would leave no path to find.
        request.as<TaskPathRequest>()->setProxyType(kSeaTransport);
        gFoundPath = nullptr;
        FindPathForTask(fParent, request.as<TaskPathRequest>(), keepPath, dropPath);
        for (int n = 0; n < 50 && gFoundPath.isNull(); ++n) RunPathGenerator();
        ASSERT_NE(gFoundPath.as<GroundPath>(), nullptr);
        const TransportCrossing crossing = FindTransportCrossing(tank, gFoundPath.as<GroundPath>(), gFoundFrom);
        EXPECT_EQ(crossing.boarding, (MoveSquare{2, 4})) << "the last square before the water";
        EXPECT_EQ(crossing.drop.x, 3 + c.width) << "the first square past it";
        EXPECT_EQ(crossing.length, c.width);
        gUnitCensus[kKitGreen].clear();
        gUnitCensus[kKitGreen].count[kShipyard] = c.shipyard ? 1 : 0;
        EXPECT_EQ(AsksForCrossingBridges(kKitGreen, crossing.length), c.asks);
        // Added on top of the case's shipyard setting, so the lengths that asked for bridges a
        // moment ago, 9 and 29, must now refuse.
        gUnitCensus[kKitGreen].count[kSeaTransport] = 1;
        EXPECT_FALSE(AsksForCrossingBridges(kKitGreen, crossing.length)) << "a team owning a Sea Transport";
        // A path the unit can walk all the way has no crossing.
        SmartPointer dry(new GroundPath(2, 4));
        // One step east from (1,4) ends at (2,4), still on land. The result is then marked by a
        // boarding square that is not known.
        dry.as<GroundPath>()->addStep(1, 0);
        EXPECT_FALSE(FindTransportCrossing(tank, dry.as<GroundPath>(), PackSquare(1, 4)).boarding.known());
        gFoundPath = nullptr;
        remove(tank);
        gTaskManager.clear();
        ClearPathRequests();
    }
    gUnitCensus[kKitGreen].clear();
}

// The budget is four points per point of speed; a straight step costs 4 and a diagonal 6. From
// (2,2) the waypoints cost 6, 4 and 6. A step is taken while something is left, even if it
// overdraws: speed 1 has 4 points and still reaches (3,3), and speed 2 goes 8, 2, -2 and stops at
// (4,3).
TEST_F(MoveTaskTest, StepTargetsSpendTheBudgetWithDiagonalsAtThreeHalves) {
    struct Case {
        const char* what;
        int speed;
        bool singleStep;
        bool wet;
        bool found;
        MoveSquare step;
    } const cases[] = {
        {"speed 1: the diagonal overdraws", 1, false, false, true, {3, 3}},
        {"speed 2: 8 - 6 - 4", 2, false, false, true, {4, 3}},
        {"speed 3: 12 - 6 - 4 - 6", 3, false, false, true, {5, 4}},
        {"one step at a time", 3, true, false, true, {3, 3}},
        {"the last waypoint taken impassable", 3, false, true, false, {5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeMap(kMapSide, kMapSide);
        // Floods just (5,4), the last waypoint. chooseStepTarget then returns false but leaves
        // stepTarget on that square, so a caller has to check the result before using the target.
        if (c.wet) water(5, 4, 6, 5);
        UNITINFO* tank = mover(kTank, kKitGreen, 2, 2, c.speed);
        TaskMove* move = makeMove(tank, 5, 4, kCautionNone);
        move->singleStep = c.singleStep ? 1 : 0;
        for (const MoveSquare square : {MoveSquare{3, 3}, MoveSquare{4, 3}, MoveSquare{5, 4}}) {
            move->waypoints.append(&square);
        }
        EXPECT_EQ(move->chooseStepTarget(), c.found);
        EXPECT_EQ(move->stepTarget, c.step);
        if (c.found) EXPECT_EQ(tank->MoveTo_grid_x, c.step.x);
        remove(tank);
    }
}

/** The ring position of a square r rings around the centre, counted as the drop-square walk
 *  meets it: up the west side, along the north, down the east, back along the south (the
 *  south-west corner last). */
int ringIndex(int dx, int dy, int r) {
    // For r = 1 the indices run from 1 at the west square through 2 at the north-west corner, 4 at
    // the north-east and 6 at the south-east to 8 at the south-west. The test dy < r keeps the
    // south-west corner out of this branch, where it would get 0 and come first instead of last.
    if (dx == -r && dy < r) return r - dy;
    if (dy == -r) return 2 * r + (dx + r);
    if (dx == r) return 4 * r + (dy + r);
    return 6 * r + (r - dx);
}

// Compares findDropSquare with an exhaustive search of the map that shares none of its walking
// logic. The seed is fixed, so a failing round can be repeated.
TEST_F(MoveTaskTest, TheDropSquareIsTheFirstFreeSquareOfTheRingWalk) {
    RandomStream draws(5);
    for (int round = 0; round < 12; ++round) {
        makeMap(kMapSide, kMapSide);
        // Keeps the centre at least one square away from the west and north edges, while the rings
        // further out may still run off the map, which the walk has to cope with.
        const int cx = 1 + draws.below(14), cy = 1 + draws.below(14);
        // Water everywhere near the centre but for a few squares.
        water(std::max(cx - 4, 0), std::max(cy - 4, 0), std::min(cx + 5, int(kMapSide)), std::min(cy + 5, int(kMapSide)));
        for (int k = 0; k < 3; ++k) {
            const int x = cx - 3 + draws.below(7), y = cy - 3 + draws.below(7);
            // Picks off the map or on the centre are skipped and picks may coincide, so a round
            // can have fewer than three dry squares. With none, the nearest land lies on ring 5 or
            // beyond, outside the flooded block.
            if (IsOnMap(x, y) && (x != cx || y != cy)) gTerrainMap[size_t(y) * kMapSide + size_t(x)] = kTerrainLand;
        }
        MoveSquare expected;
        int bestRing = 0, bestIndex = 0;
        for (int x = 0; x < kMapSide; ++x) {
            for (int y = 0; y < kMapSide; ++y) {
                if (gTerrainMap[size_t(y) * kMapSide + size_t(x)] != kTerrainLand) continue;
                const int r = std::max(std::abs(x - cx), std::abs(y - cy));
                if (r == 0) continue;
                const int index = ringIndex(x - cx, y - cy, r);
                // The nearer ring wins, then the lower index within it. Indices are unique within
                // a ring, so the result does not depend on the order of the scan.
                if (!expected.known() || r < bestRing || (r == bestRing && index < bestIndex)) {
                    expected = MoveSquare{int16_t(x), int16_t(y)};
                    bestRing = r;
                    bestIndex = index;
                }
            }
        }
        UNITINFO* tank = mover(kTank, kKitGreen, 0, 0);
        TaskMove* move = makeMove(tank, -1, -1);
        // The search starts from dropSquare and writes its result to destination, which this move
        // was created without.
        move->dropSquare = MoveSquare{int16_t(cx), int16_t(cy)};
        move->findDropSquare();
        EXPECT_EQ(move->destination, expected) << "round " << round << " around " << cx << "," << cy;
        remove(tank);
    }
}

TEST_F(MoveTaskTest, AStoredPathThatLeadsNowherePlansAgainWithoutIt) {
    // Covers (3,3) to (3,5), so the first step of the stored path already fails and the way has to
    // bend round the water.
    water(3, 3, 4, 6);  // just east of the tank: the stored straight way is shut
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 4, 3);
    SmartArray steps(5, sizeof(PathStep));
    // Eleven steps east lead from x 2 to x 13, exactly the move's destination, which makes the
    // stored path a match for this move.
    for (int i = 0; i < 11; ++i) {
        const PathStep east{1, 0};
        steps.append(&east);
    }
    gComputerPlayers[kKitGreen].addStoredPath(new StoredPath(tank, -1, steps));
    SmartPointer move(send(tank, 13, 4));
    // At speed 3 the budget of 12 points pays for three straight squares, so the trip needs
    // several turns. newTurn is called just while no code has come in, and ten turns bound the
    // loop if the move never ends.
    for (int turn = 0; turn < 10 && gMoveCodes.empty(); ++turn) {
        runUntilDone(60);
        if (gMoveCodes.empty()) newTurn(kKitGreen);
    }
    EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveStopped});
    EXPECT_EQ(tank->grid_x, 13);
    EXPECT_EQ(tank->grid_y, 4);
    gComputerPlayers[kKitGreen].storedPaths.clear();
}

// Both runs block the same corridor and differ in the strict flag and in the answer the zone gets:
// a strict move is told that clearing failed and must end, the other is told it succeeded and must
// go on through.
TEST_F(MoveTaskTest, OwnUnitsInTheWayAreAskedToStepAside) {
    // A corridor through water at row 4, held by an idle tank of the team.
    water(5, 0, 9, kMapSide);
    // Reopens row 4 from x 5 to 8. The blocker on (6,4) therefore closes the sole way across, and
    // a detour cannot hide a missing zone request.
    for (int x = 5; x < 9; ++x) gTerrainMap[size_t(4) * kMapSide + size_t(x)] = kTerrainLand;
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        gMoveCodes.clear();
        SmartPointer zones(new KeepingZoneTask);
        gComputerPlayers[kKitGreen].landZoneTask = zones;
        UNITINFO* blocker = mover(kTank, kKitGreen, 6, 4);
        UNITINFO* tank = mover(kTank, kKitGreen, 3, 4);
        TaskMove* move = makeMove(tank, 11, 4);
        // Set before the move is added, because the zone copies the flag when it is made.
        move->strict = strict ? 1 : 0;
        gTaskManager.addTask(move);
        for (int n = 0; n < 60 && zones.as<KeepingZoneTask>()->zones.empty(); ++n) loopPass();
        ASSERT_EQ(zones.as<KeepingZoneTask>()->zones.size(), 1u);
        Zone* zone = zones.as<KeepingZoneTask>()->zones[0].as<Zone>();
        // The move remembers the zone it is waiting for; requestFinished lets go of it, as the
        // other branch checks.
        EXPECT_EQ(move->zone.get(), zone);
        EXPECT_TRUE(zone->strict == move->strict);
        EXPECT_EQ(zone->squareAt(0), PackSquare(tank->grid_x, tank->grid_y)) << "the unit's own square first";
        bool holdsBlocker = false;
        for (int i = 0; i < zone->squareCount(); ++i) holdsBlocker |= zone->squareAt(i) == PackSquare(6, 4);
        EXPECT_TRUE(holdsBlocker);
        if (strict) {
            move->requestFinished(zone, false);
            EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveStopped}) << "a strict move ends";
        } else {
            // The keeping zone task moves nothing, so the blocker is taken out by hand before
            // success is reported. Otherwise the retry would meet the same tank again.
            PlaceUnitAt(blocker, 2, 8);  // the zone task moved it out
            move->requestFinished(zone, true);
            EXPECT_EQ(move->zone.get(), nullptr);
            for (int turn = 0; turn < 4 && gMoveCodes.empty(); ++turn) {
                runUntilDone(80);
                if (gMoveCodes.empty()) newTurn(kKitGreen);
            }
            EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveStopped});
            EXPECT_EQ(tank->grid_x, 11);
            EXPECT_EQ(zones.as<KeepingZoneTask>()->zones.size(), 1u) << "one zone, then the retry went through";
        }
        tank->clearTasks();
        remove(tank);
        remove(blocker);
        gTaskManager.clear();
        // Drops the team's reference to the keeping task, so the next run installs a fresh one
        // with an empty list.
        gComputerPlayers[kKitGreen].landZoneTask = nullptr;
    }
}

// Clearing the unit's tasks in the middle of a move must report kMoveCancelled at once. The passes
// afterwards show that the code is not sent a second time and that no task is left behind.
TEST_F(MoveTaskTest, TheUnitLeavingTheMoveEndsItWithThree) {
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 2);
    send(tank, 12, 12);
    loopPass();
    tank->clearTasks();
    EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveCancelled});
    runUntilDone(5);
    EXPECT_EQ(gMoveCodes.size(), 1u);
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
}

// Under threat the unit walks on what its speed leaves after the reserve for firing: 20 - 10 gives
// ten steps, 9 - 8 gives one, and 8 - 8 gives none, so it waits with its orders unchanged to a
// move. Without a threat it walks the full twelve.
TEST_F(MoveTaskTest, AUnitThatOutrangesTheThreatsKeepsItsFireReserve) {
    struct Case {
        const char* what;
        bool enemy;
        int speed, fullSpeed;
        int16_t steps;   // of the path it is given; -1: it does not move
        int16_t speedAfter;
    } const cases[] = {
        {"no threat: the whole path", false, 20, 10, 12, 20},
        {"reserve 10 of 20: ten steps", true, 20, 10, 10, 20},
        {"reserve 8 of 9: one step", true, 9, 8, 1, 9},
        {"reserve 8 of 8: it stays to fire", true, 8, 8, -1, 8},
    };
    seesAll(kKitRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* tank = mover(kTank, kKitGreen, 2, 8, c.fullSpeed);
        // Current speed is set apart from the full speed given to mover(), since the reserve is
        // taken from what is left this turn. The first rows use 20 against 10 to leave room for a
        // long path.
        tank->speed = uint8_t(c.speed);
        tank->shots = 1;
        tank->armor = 0;
        UNITINFO* enemy = nullptr;
        if (c.enemy) {
            enemy = mover(kTank, kKitRed, 14, 10);  // by the step target
            enemy->visible_to[kKitGreen] = 1;
            enemy->shots = 1;
            enemy->attack = int16_t(3 * tank->attack);
            gComputerPlayers[kKitGreen].knownEnemies.append(enemy);
            // Writes the enemy into the green team's combat map. It has to follow the attack
            // value, which is raised to three times the tank's so that the threat counts against
            // an unarmoured unit.
            UpdateCombatFootprint(enemy, uint32_t(PackSquare(14, 10)), kKitGreen);
        }
        TaskMove* move = makeMove(tank, 14, 8, kCautionHighest);
        tank->pushTask(move);
        move->stepTarget = MoveSquare{14, 8};
        SmartPointer path(new GroundPath(14, 8));
        // Twelve steps from x 2 to x 14. startMove shortens this path itself, so both the step
        // count and the MoveTo square are checked: with ten steps the goal becomes x 12.
        for (int i = 0; i < 12; ++i) path.as<GroundPath>()->addStep(1, 0);
        move->startMove(path.as<GroundPath>());
        if (c.steps < 0) {
            EXPECT_EQ(tank->orders, ORDER_AWAIT);
            EXPECT_EQ(move->moved, 0);
        } else {
            EXPECT_EQ(tank->orders, ORDER_MOVE);
            ASSERT_NE(tank->path.as<GroundPath>(), nullptr);
            EXPECT_EQ(tank->path.as<GroundPath>()->stepCount(), c.steps);
            EXPECT_EQ(tank->MoveTo_grid_x, 2 + c.steps);
        }
        // Starting a move does not spend speed; the reserve shows in the length of the path alone.
        EXPECT_EQ(tank->speed, c.speedAfter);
        tank->clearTasks();
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        remove(tank);
        if (enemy) remove(enemy);
        ResetCombatMaps(kKitGreen);
    }
}

// The carrier stands on (6,6), so the walk begins at the west square (5,6) and goes on to the
// north-west corner (5,5), the same order that ringIndex counts.
TEST_F(MoveTaskTest, ACarriedUnitIsBroughtOutToTheFirstSafeSquareAroundItsCarrier) {
    struct Case {
        const char* what;
        bool dangerWest;  // a threat of 16 on the ring's first square
        MoveSquare drop;
    } const cases[] = {
        {"the ring's first square", false, {5, 6}},
        {"past a dangerous square", true, {5, 5}},
    };
    seesAll(kKitRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* apc = mover(kApc, kKitGreen, 6, 6);
        UNITINFO* infantry = mover(kInfantry, kKitGreen, 6, 6);
        // Off the map with a parent unit is what makes the infantry count as carried; it shares
        // the carrier's square.
        infantry->status |= kStatusOffMap;
        infantry->parent_unit = apc;
        infantry->armor = 0;
        infantry->visible_to[kKitRed] = 0;
        if (c.dangerWest) {
            gCombatMaps[kKitGreen].surfaceThreatFromSurface.at(5, 6) = PairGrid::Cell{2, 1};
            gCombatMaps[kKitGreen].antiSurfaceCover.at(5, 6) = 0;
            // Guards the setup: if the cell above did not amount to a threat of at least 16, the
            // case would pass or fail for the wrong reason.
            ASSERT_GE(gCombatMaps[kKitGreen].getThreat(infantry, 5, 6), 16);
        }
        SmartPointer move(NewCarriedUnitMoveTask(infantry));
        auto* out = move.as<TaskMove>();
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(out->destination.known()) << "found at the turn start";
        EXPECT_EQ(CurrentTaskOf(infantry), out);
        for (int n = 0; n < 4; ++n) loopPass();
        EXPECT_EQ(out->dropSquare, c.drop);
        EXPECT_EQ(out->destination, c.drop);
        EXPECT_EQ(out->mover(), infantry) << "it waits for its carrier to let it out";
        EXPECT_TRUE(gMoveCodes.empty());
        infantry->clearTasks();
        // The infantry holds a reference to its carrier, which is released before either unit is
        // removed.
        infantry->parent_unit.release();
        gTaskManager.clear();
        ClearPathRequests();
        remove(infantry);
        remove(apc);
        ResetCombatMaps(kKitGreen);
    }
}

// Squares are shown counted from one, so (8,2) reads [9,3]. While waypoints exist the text names
// the last of them rather than the destination; with a carrier the drop square becomes the goal
// and the waypoint moves behind "via". A move without a unit counts as finished, whatever else it
// still holds.
TEST_F(MoveTaskTest, StatusTexts) {
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 2);
    TaskMove* move = makeMove(tank, 9, 2);
    char text[96];
    EXPECT_STREQ(move->getStatusText(text), "Move: calculating.");
    const MoveSquare last{8, 2};
    move->waypoints.append(&last);
    EXPECT_STREQ(move->getStatusText(text), "Move to [9,3]");
    move->transportType = kSeaTransport;
    move->dropSquare = MoveSquare{10, 4};
    EXPECT_STREQ(move->getStatusText(text), "Move to [11,5] via [9,3] using Sea Transport");
    move->waypoints.data()->clear();
    EXPECT_STREQ(move->getStatusText(text), "Move to [11,5] using Sea Transport");
    move->unit = nullptr;
    EXPECT_STREQ(move->getStatusText(text), "Move: finished.");
}

// Follows one air step through three calls: the first asks for a zone, the second waits because
// that zone is pending, and the third, after a success that changed nothing, settles for (5,2),
// the waypoint before the occupied one.
TEST_F(MoveTaskTest, AFlierIdleOnTheAirStepsSquareIsAskedAwayOnceThenPassedOver) {
    SmartPointer zones(new KeepingZoneTask);
    gComputerPlayers[kKitGreen].airZoneTask = zones;
    UNITINFO* plane = mover(kAirTransport, kKitGreen, 2, 2);
    mover(kFighter, kKitGreen, 8, 2);  // idle, with movement left
    TaskMove* move = makeMove(plane, 8, 2);
    plane->pushTask(move);
    for (const MoveSquare at : {MoveSquare{3, 2}, MoveSquare{5, 2}, MoveSquare{8, 2}}) move->waypoints.append(&at);
    move->stepTarget = MoveSquare{8, 2};
    move->airStep();
    ASSERT_EQ(zones.as<KeepingZoneTask>()->zones.size(), 1u) << "the Fighter is asked to make room";
    Zone* zone = zones.as<KeepingZoneTask>()->zones[0].as<Zone>();
    // The zone starts with the occupied square, unlike the ground move's zone, which starts with
    // the unit's own.
    EXPECT_EQ(zone->squareAt(0), PackSquare(8, 2));
    EXPECT_NE(plane->orders, ORDER_MOVE) << "the step waits for the zone";
    move->airStep();
    EXPECT_EQ(zones.as<KeepingZoneTask>()->zones.size(), 1u) << "no second zone while one is pending";
    // The zone is reported cleared with the Fighter still there: asking again would repeat
    // without end, so the step takes the nearer waypoint.
    move->requestFinished(zone, true);
    move->airStep();
    EXPECT_EQ(zones.as<KeepingZoneTask>()->zones.size(), 1u) << "asked once";
    EXPECT_EQ(plane->orders, ORDER_MOVE);
    EXPECT_EQ(plane->MoveTo_grid_x, 5);
    EXPECT_EQ(plane->MoveTo_grid_y, 2);
    plane->removeTask(move, false);
    gComputerPlayers[kKitGreen].airZoneTask = nullptr;
    dropReminders();
}

}  // namespace
