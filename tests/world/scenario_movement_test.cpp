/*
 * Plays one fixed set of movement orders twice and demands the same result both times, down to the
 * number of passes. A run places the units, paints the terrain, issues the orders, steps the world
 * until the ordered units are still and records where each ended and in what state. Between the
 * runs the lists, indexes, teams and map are set up afresh, so that nothing from the first can
 * steer the second. The first outcome is also checked against the expected squares.
 */
#include <gtest/gtest.h>

#include "tests/world/movekit.h"
#include "world/movegroups.h"
#include "world/pathrequest.h"
#include "world/unit.h"
#include "world/unitvalues.h"

namespace {

class MovementScenario : public MoveKit {
protected:
    // Squares and orders run parallel, in the sequence the units were listed: lone, boxed, hunter,
    // leader, left, right. The defaulted equality compares every field, so a differing pass count
    // alone makes two runs unequal.
    struct Outcome {
        std::vector<std::pair<int, int>> squares;
        std::vector<std::pair<int32_t, int32_t>> orders;
        int passes = 0;
        int range = 0;
        bool operator==(const Outcome&) const = default;
    };

    /** Two teams on a 16 x 16 map: a lone mover, a mover whose way is walled off by a
     *  parked green tank, a pursuer after a green scout, and a group of three. */
    Outcome run() {
        std::vector<UNITINFO*> units;
        UNITINFO* lone = mover(kTank, kKitRed, 1, 1);
        orderMove(lone, 10, 1);
        units.push_back(lone);

        // A pocket closed by water on three sides and a green tank on the fourth.
        for (int y = 5; y <= 7; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + 3] = kTerrainWater;
        for (int x = 0; x <= 3; ++x) gTerrainMap[size_t(4) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
        for (int x = 0; x <= 3; ++x) gTerrainMap[size_t(8) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
        UNITINFO* plug = mover(kTank, kKitGreen, 3, 6);
        // The loop above flooded this square too. Back on land, it leaves the parked tank as the
        // only thing closing the pocket of columns 0 to 2, rows 5 to 7.
        gTerrainMap[size_t(6) * size_t(gMapWidth) + 3] = kTerrainLand;
        plug->visible_to[kKitRed] = 1;
        UNITINFO* boxed = mover(kTank, kKitRed, 1, 6);
        orderMove(boxed, 8, 6);
        units.push_back(boxed);

        UNITINFO* quarry = mover(kScout, kKitGreen, 12, 12);
        quarry->visible_to[kKitRed] = 1;
        UNITINFO* hunter = mover(kTank, kKitRed, 6, 12);
        hunter->pursuit_target = quarry;
        hunter->MoveTo_grid_x = quarry->grid_x;
        hunter->MoveTo_grid_y = quarry->grid_y;
        hunter->issueOrders(ORDER_PURSUE, STATE_START);
        units.push_back(hunter);

        UNITINFO* leader = mover(kTank, kKitRed, 2, 10);
        UNITINFO* left = mover(kTank, kKitRed, 1, 10);
        UNITINFO* right = mover(kTank, kKitRed, 2, 11);
        // The leader joins its own group first, then the others join it; only the leader is given
        // a move order.
        leader->joinGroup(leader);
        left->joinGroup(leader);
        right->joinGroup(leader);
        orderMove(leader, 8, 9);
        units.insert(units.end(), {leader, left, right});

        Outcome outcome;
        outcome.range = hunter->base_values.as<UnitValues>()->range;
        outcome.passes = runUntilStill(units);
        for (UNITINFO* u : units) {
            outcome.squares.push_back(squareOf(u));
            outcome.orders.push_back({u->orders, u->state});
        }
        EXPECT_TRUE(IndexesConsistent());
        // The members leave before the leader, and the hunter lets go of its quarry, so these
        // links are undone before reset() clears the lists.
        for (UNITINFO* u : {right, left, leader}) u->leaveGroup();
        hunter->pursuit_target.release();
        return outcome;
    }

    void reset() {
        ClearPathRequests();
        for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits}) {
            ClearUnitList(*list);
        }
        gUnitsBySquare.clear();
        gUnitsById.clear();
        ResetTeams();
        gTeams[0].kind = kTeamLocalHuman;
        gTeams[1].kind = kTeamComputer;
        for (int team = 0; team < kTeamSlotCount; ++team) buildPlainCatalogue(team);
        makeMap(kMapSide, kMapSide);
    }
};

TEST_F(MovementScenario, UnitsEndOnTheirSquaresTheSameWayEveryRun) {
    const Outcome first = run();
    EXPECT_LT(first.passes, 5000);
    EXPECT_EQ(first.squares[0], std::make_pair(10, 1));             // the lone mover arrives
    EXPECT_EQ(first.squares[1], std::make_pair(1, 6));              // the boxed-in mover stays
    EXPECT_EQ(first.orders[1], std::make_pair(ORDER_AWAIT, STATE_READY));
    // Offsets from the quarry's square (12, 12), compared squared to avoid a root: ending at (9,
    // 12) would give 9, within a range of 3 or more. Zero would mean standing on the quarry's
    // square.
    const int dx = first.squares[2].first - 12;                     // the pursuer comes within range
    const int dy = first.squares[2].second - 12;
    EXPECT_LE(dx * dx + dy * dy, first.range * first.range);
    EXPECT_GT(dx * dx + dy * dy, 0);
    EXPECT_EQ(first.orders[2], std::make_pair(ORDER_PURSUE, STATE_READY));
    EXPECT_EQ(first.squares[3], std::make_pair(8, 9));              // the leader arrives
    // The members keep their places beside the leader.
    EXPECT_EQ(first.squares[4], std::make_pair(7, 9));
    // The right member started at (2, 11), one row below the leader at (2, 10), and so ends one
    // row below (8, 9).
    EXPECT_EQ(first.squares[5], std::make_pair(8, 10));

    reset();
    const Outcome second = run();
    EXPECT_EQ(second, first);
}

}  // namespace
