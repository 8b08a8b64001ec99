/*
 * Checks the cost GetSquareMoveCost gives a unit type of one team for entering a square, where 0
 * means it cannot enter. The answer combines the terrain in gTerrainMap, the units standing there,
 * what the asking team has seen of them, and the caller's flags.
 */
#include <gtest/gtest.h>

#include "tests/world/worldkit.h"
#include "world/unittype.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {

class TerrainCost : public WorldKit {};

TEST_F(TerrainCost, TerrainKindsForATank) {
    gTerrainMap[1] = kTerrainWater;
    gTerrainMap[2] = kTerrainKind16;
    gTerrainMap[3] = kTerrainKind32;
    struct Case {
        int x;
        uint16_t cost;
    } cases[] = {{0, kMoveCostNormal}, {1, 0}, {2, kMoveCostRough}, {3, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, c.x, 0, 0), c.cost) << c.x;
}

// The flag lifts the terrain rule but not the map's edge: x = -1 and x = kMapSide, one past the
// last column, still give 0.
TEST_F(TerrainCost, IgnoreTerrainCostsFourOnTheMapOnly) {
    gTerrainMap[0] = kTerrainWater;
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 0, 0, kIgnoreTerrain), kMoveCostNormal);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, -1, 0, kIgnoreTerrain), 0);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, kMapSide, 0, kIgnoreTerrain), 0);
}

TEST_F(TerrainCost, SeenEnemyUnitsBlockByTheFlags) {
    UNITINFO* enemy = place(kTank, kKitGreen, 3, 3);
    UNITINFO* friendUnit = place(kTank, kKitRed, 4, 4);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 3, 3, kBlockOtherTeams), kMoveCostNormal) << "unseen";
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 3, 3, kBlockOtherTeams | kCountUnseenUnits), 0);
    enemy->visible_to[kKitRed] = 1;
    // The friendly tank is made visible too, so that its normal cost below follows from its team
    // and not from being unseen.
    friendUnit->visible_to[kKitRed] = 1;
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 3, 3, kBlockOtherTeams), 0);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 4, 4, kBlockOtherTeams), kMoveCostNormal);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 4, 4, kBlockAllUnits), 0);
}

// A mine nobody has spotted costs the same as open ground, so the cost does not reveal it.
TEST_F(TerrainCost, MinesBlockOnceSpottedAndNeverTheirOwnTeam) {
    UNITINFO* mine = place(kLandMine, kKitGreen, 2, 2);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 2, 2, 0), kMoveCostNormal);
    mine->spotted_by[kKitRed] = 1;
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 2, 2, 0), 0);
    // Visible to its owner, the mine still leaves the square open to that team.
    mine->visible_to[kKitGreen] = 1;
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitGreen, 2, 2, 0), kMoveCostNormal);
}

TEST_F(TerrainCost, RoadIsCheapAndBuildingsBlock) {
    UNITINFO* road = place(kRoad, kKitRed, 5, 5);
    UNITINFO* plant = place(kPowerPlant, kKitRed, 6, 6);
    road->visible_to[kKitRed] = 1;
    plant->visible_to[kKitRed] = 1;
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 5, 5, 0), kMoveCostRoad);
    EXPECT_EQ(GetSquareMoveCost(kTank, kKitRed, 6, 6, 0), 0);
}

}  // namespace
