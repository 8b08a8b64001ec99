/*
 * Checks the searches that start from a square: for one a unit can enter, one holding a target,
 * one to build on, a unit blocking another, and a neighbour of the same team. Each test places
 * units on a small board and compares the square or unit found. FindFreeSquareAround takes its
 * start in x and y and overwrites them with the square it finds, so both are set before a call.
 */
#include <gtest/gtest.h>

#include "world/floodfill.h"
#include "tests/world/worldkit.h"
#include "world/terrain.h"

namespace {

class SquareSearch : public WorldKit {};

TEST_F(SquareSearch, FreeSquareIsTheFirstOnTheRingWalk) {
    UNITINFO* tank = place(kTank, kKitRed, 5, 5);
    // The first ring starts at (4, 4) and walks east first.
    place(kTank, kKitRed, 4, 4);
    int x = 5;
    int y = 5;
    ASSERT_TRUE(FindFreeSquareAround(kTank, tank, x, y, 2, 0, kFindEnterableSquare));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 4);
}

TEST_F(SquareSearch, FreeSquareSearchSkipsTheMapEdgeAndFailsWhenAllIsBlocked) {
    makeMap(3, 3);
    UNITINFO* tank = place(kTank, kKitRed, 1, 1);
    // Fills the eight squares around the tank. Anything farther out is off this 3 by 3 map, so no
    // candidate remains.
    for (int16_t y = 0; y < 3; ++y) {
        for (int16_t x = 0; x < 3; ++x) {
            if (x != 1 || y != 1) place(kPowerPlant, kKitRed, x, y);
        }
    }
    int x = 1;
    int y = 1;
    EXPECT_FALSE(FindFreeSquareAround(kTank, tank, x, y, 3, 0, kFindEnterableSquare));
}

TEST_F(SquareSearch, TargetSearchFindsAnEnemyInRange) {
    UNITINFO* tank = place(kTank, kKitRed, 5, 5);
    UNITINFO* enemy = place(kTank, kKitGreen, 7, 6);
    enemy->visible_to[kKitRed] = 1;
    int x = 5;
    int y = 5;
    // In this mode the answer is the enemy's own, occupied square, two columns and one row away.
    ASSERT_TRUE(FindFreeSquareAround(kTank, tank, x, y, 5, 0, kFindTargetSquare));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 6);
}

TEST_F(SquareSearch, PlacementTriesTheSquareFirstAndKeepsLargeBuildingsOffTheLastRowAndColumn) {
    EXPECT_EQ(FindPlacementSquare(kPowerPlant, kKitRed, PackSquare(3, 3), 1), PackSquare(3, 3));
    place(kPowerPlant, kKitRed, 3, 3);
    // Radius 1 tries the square only.
    EXPECT_EQ(FindPlacementSquare(kPowerPlant, kKitRed, PackSquare(3, 3), 1), PackSquare(3, 3));
    // Radius 1 handed back the occupied square, so getting the requested square does not prove it
    // is free.
    const uint32_t moved = FindPlacementSquare(kPowerPlant, kKitRed, PackSquare(3, 3), 3);
    EXPECT_NE(moved, PackSquare(3, 3));
    EXPECT_LE(std::abs(SquareX(moved) - 3), 1);
    EXPECT_LE(std::abs(SquareY(moved) - 3), 1);
    const int last = kMapSide - 1;
    const uint32_t corner = FindPlacementSquare(kKitFactory, kKitRed, PackSquare(last, last), 3);
    EXPECT_LT(SquareX(corner), last);
    EXPECT_LT(SquareY(corner), last);
}

TEST_F(SquareSearch, ReindexPutsTheUnitBehindAndFindsTheBlocker) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    // A unit alone on its square gets itself back, not null.
    EXPECT_EQ(ReindexUnitAndFindBlocker(tank, 4, 4), tank);
    UNITINFO* other = place(kScout, kKitRed, 4, 4);
    ASSERT_EQ(unitsAt(4, 4).front(), other);
    place(kScout, kKitRed, 5, 4);
    // The newer unit was in front; moving it behind leaves the tank at the head, and the tank is
    // returned.
    EXPECT_EQ(ReindexUnitAndFindBlocker(other, 4, 4), tank);
    EXPECT_EQ(unitsAt(4, 4).back(), other);
    EXPECT_EQ(ReindexUnitAndFindBlocker(tank, -1, 4), nullptr);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(SquareSearch, AdjacentTeamUnitIsFoundAtTheMapEdgeAndTheSearcherIsLeftAlone) {
    struct Case {
        int16_t x, y, otherX, otherY;
    } cases[] = {{1, 1, 0, 0}, {0, 3, 0, 4}, {3, 0, 4, 0}, {5, 5, 6, 6}};
    for (const Case& c : cases) {
        UNITINFO* unit = place(kTank, kKitRed, c.x, c.y);
        // Set so that the check after the search can show that this bit survives and the off-map
        // bit is not left behind.
        unit->status |= kStatusBeingBuilt;
        UNITINFO* other = place(kScout, kKitRed, c.otherX, c.otherY);
        EXPECT_EQ(FindAdjacentTeamMobileUnit(unit), other) << c.otherX << "," << c.otherY;
        EXPECT_EQ(unit->status & (kStatusBeingBuilt | kStatusOffMap), kStatusBeingBuilt);
        other->status |= kStatusDisabled;
        EXPECT_EQ(FindAdjacentTeamMobileUnit(unit), nullptr);
        remove(unit);
        remove(other);
    }
}

}  // namespace
