// The selected unit's exit squares around its container, in the order they are visited.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/world/worldkit.h"
#include "ui/dirtyrects.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

// The callback receives just the square and has no argument for a caller's container, so the
// visited squares are collected at file scope. Tests clear the list before a new walk.
std::vector<std::pair<int, int>> gVisited;
void record(int16_t x, int16_t y) { gVisited.emplace_back(x, y); }

class ExitSquares : public WorldKit {
protected:
    /** A tank of the local team carried inside a container of the type at (5, 5). */
    UNITINFO* carried(int32_t containerType) {
        UNITINFO* container = place(containerType, kKitRed, 5, 5);
        UNITINFO* tank = place(kTank, kKitRed, 12, 12);
        // The off-map flag together with parent_unit makes the tank count as carried. Its own
        // square (12, 12) plays no part, since the expected squares lie around the container.
        tank->status |= kStatusOffMap;
        tank->parent_unit = container;
        gVisited.clear();
        return tank;
    }
};

TEST_F(ExitSquares, AOneSquareContainerIsWalkedClockwiseFromItsSouthWest) {
    // Terrain is indexed by x + y times the map width, so this is square (4, 4), the north-west
    // corner. The walk starts at (4, 5), skips that corner and goes on round to (4, 6), which
    // leaves seven of eight squares.
    gTerrainMap[4 + 4 * gMapWidth] = kTerrainWater;  // blocked for the tank: skipped
    MarkExitSquares(carried(kPowerPlant), record);
    const std::vector<std::pair<int, int>> expected = {{4, 5}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}};
    EXPECT_EQ(gVisited, expected);
}

// The building covers (5, 5) to (6, 6). The walk starts beside its lower row at (4, 6) and ends in
// the corner below, at (4, 7).
TEST_F(ExitSquares, ATwoByTwoContainerHasTwelve) {
    MarkExitSquares(carried(kKitFactory), record);
    const std::vector<std::pair<int, int>> expected = {{4, 6}, {4, 5}, {4, 4}, {5, 4}, {6, 4}, {7, 4},
                                                       {7, 5}, {7, 6}, {7, 7}, {6, 7}, {5, 7}, {4, 7}};
    EXPECT_EQ(gVisited, expected);
}

TEST_F(ExitSquares, AirTransportsAndOtherTeamsGiveNone) {
    for (int32_t type : {61, 106}) {
        MarkExitSquares(carried(type), record);
        EXPECT_TRUE(gVisited.empty()) << type;
    }
    UNITINFO* tank = carried(kPowerPlant);
    // The same container gives exit squares for a red tank, so the changed team alone empties the
    // result.
    tank->team = kKitGreen;
    MarkExitSquares(tank, record);
    EXPECT_TRUE(gVisited.empty());
}

TEST_F(ExitSquares, AFinishedUnitLeavesItsFactory) {
    UNITINFO* factory = place(kPowerPlant, kKitRed, 5, 5);
    // This tank is not marked as off the map. Being under a build order in the built state is what
    // gives it the eight squares around the factory, and once it is ready the remaining
    // parent_unit no longer does.
    UNITINFO* built = place(kTank, kKitRed, 12, 12, ORDER_BUILD, STATE_BUILT);
    built->parent_unit = factory;
    gVisited.clear();
    MarkExitSquares(built, record);
    EXPECT_EQ(gVisited.size(), 8u);
    built->state = STATE_READY;
    gVisited.clear();
    MarkExitSquares(built, record);
    EXPECT_TRUE(gVisited.empty());
}

}  // namespace
