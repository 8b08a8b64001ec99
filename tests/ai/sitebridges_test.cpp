// The Bridges of a large site: the eight connector squares along its edges, the bridge line's
// twelve ring squares, deposits never bridged, a site already joined, land on a line, a line
// into the site itself, no Bridge type, a gap of k water squares bridged k times, and the
// mining bridge from a site to its team's Mining Station's land (or else to a structure).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "ai/buildingtask.h"
#include "ai/sitebridges.h"
#include "ai/taskmanager.h"
#include "tests/ai/taskkit.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

using Squares = std::set<std::pair<int, int>>;

class SiteBridges : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        makeMap(24, 24);
        ResetMineralDeposits();
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        gUnitCensus[kKitGreen].clear();
        gUnitCensus[kKitGreen].producible[kBridge] = 1;
        fTask = new TaskCreateBuilding(nullptr, 1000, kLightUnitsPlant, TaskSquare{10, 10}, nullptr);
        fTask.as<Task>()->team = kKitGreen;
    }
    void TearDown() override {
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        fTask.as<TaskCreateBuilding>()->bridges.clear();
        fTask = nullptr;
        dropReminders();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        ResetMineralDeposits();
        TaskKit::TearDown();
    }
    TaskCreateBuilding* site() { return fTask.as<TaskCreateBuilding>(); }
    static void terrain(int x0, int y0, int x1, int y1, uint8_t kind) {
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kind;
        }
    }
    /** The planned Bridges: square to priority. */
    static std::vector<std::pair<std::pair<int, int>, int16_t>> bridgesPlanned() {
        std::vector<std::pair<std::pair<int, int>, int16_t>> found;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            auto* task = AsBuildingTask(static_cast<Task*>(item));
            if (task && IsBridgeType(task->unitType)) found.push_back({{task->site.x, task->site.y}, task->getPriority()});
            return false;
        });
        return found;
    }
    static Squares squaresOf(const std::vector<std::pair<std::pair<int, int>, int16_t>>& planned) {
        Squares squares;
        for (const auto& entry : planned) squares.insert(entry.first);
        return squares;
    }
    /** A grid of water with the site's squares land. */
    static void waterGrid(BridgeGrid& grid) {
        for (int x = 0; x < grid.width(); ++x) {
            for (int y = 0; y < grid.height(); ++y) grid[x][y] = kBridgeWater;
        }
        for (int x = 10; x < 12; ++x) {
            for (int y = 10; y < 12; ++y) grid[x][y] = kBridgeLand;
        }
    }

    SmartPointer fTask;
    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(SiteBridges, ConnectorsGoOnTheEightEdgeSquaresNeverTheCorners) {
    terrain(0, 0, 24, 24, kTerrainWater);
    terrain(10, 10, 12, 12, kTerrainLand);
    gSquareDeposit[11][12] = 1;  // a deposit in the water: never bridged
    site()->planConnectorBridges();
    const auto planned = bridgesPlanned();
    const Squares expected = {{9, 10}, {9, 11}, {10, 9}, {11, 9}, {12, 10}, {12, 11}, {10, 12}};
    EXPECT_EQ(squaresOf(planned), expected);
    for (const auto& entry : planned) EXPECT_EQ(entry.second, 6528);
    EXPECT_EQ(site()->bridges.count(), 0) << "connectors are the manager's only";
    // Planned once: the squares now hold planned Bridges.
    site()->planConnectorBridges();
    EXPECT_EQ(bridgesPlanned().size(), expected.size());
}

TEST_F(SiteBridges, NoBridgeTypeNoBridgesAndTheLineCountsAsJoined) {
    terrain(0, 0, 24, 24, kTerrainWater);
    terrain(10, 10, 12, 12, kTerrainLand);
    gUnitCensus[kKitGreen].clear();
    site()->planConnectorBridges();
    BridgeGrid grid;
    waterGrid(grid);
    EXPECT_TRUE(site()->planBridgeLine(grid, kBridgeMiningArea));
    EXPECT_TRUE(bridgesPlanned().empty());
    // The alien Bridge before the Bridge.
    gUnitCensus[kKitGreen].producible[kBridge] = 1;
    EXPECT_EQ(BridgeTypeOf(kKitGreen), kBridge);
    gUnitCensus[kKitGreen].producible[kAlienBridge] = 1;
    EXPECT_EQ(BridgeTypeOf(kKitGreen), kAlienBridge);
}

TEST_F(SiteBridges, ARingSquareAlreadyInTheAreaJoinsTheSiteCornersIncluded) {
    for (const auto& corner : {std::pair<int, int>{9, 9}, {12, 12}, {9, 12}, {12, 9}}) {
        BridgeGrid grid;
        waterGrid(grid);
        grid[corner.first][corner.second] = kBridgeMiningArea;
        EXPECT_TRUE(site()->planBridgeLine(grid, kBridgeMiningArea)) << corner.first << "," << corner.second;
        EXPECT_TRUE(bridgesPlanned().empty());
    }
}

TEST_F(SiteBridges, AGapOfKWaterSquaresGetsKBridgesWithFallingPriorities) {
    for (int k = 1; k <= 5; ++k) {
        BridgeGrid grid;
        waterGrid(grid);
        for (int y = 0; y < 24; ++y) grid[12 + k][y] = kBridgeMiningArea;
        ASSERT_TRUE(site()->planBridgeLine(grid, kBridgeMiningArea)) << k;
        auto planned = bridgesPlanned();
        ASSERT_EQ(planned.size(), size_t(k)) << k;
        std::sort(planned.begin(), planned.end());
        for (int i = 0; i < k; ++i) {
            // The first ring square with a line east, (12, 9), outward; a factory's line is
            // 200 more urgent than its construction.
            EXPECT_EQ(planned[size_t(i)].first, std::make_pair(12 + i, 9)) << k;
            EXPECT_EQ(planned[size_t(i)].second, 1000 - 200 + k - i) << k;
        }
        EXPECT_EQ(site()->bridges.count(), k);
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        site()->bridges.clear();
    }
}

TEST_F(SiteBridges, ALineKeepsItsDirectionOverLandAndBridgesOnlyWater) {
    BridgeGrid grid;
    waterGrid(grid);
    for (int y = 0; y < 24; ++y) {
        grid[13][y] = kBridgeBlocked;
        grid[16][y] = kBridgeMiningArea;
    }
    grid[13][9] = kBridgeLand;  // the one way across the blocked column
    ASSERT_TRUE(site()->planBridgeLine(grid, kBridgeMiningArea));
    auto planned = bridgesPlanned();
    std::sort(planned.begin(), planned.end());
    ASSERT_EQ(planned.size(), 3u);
    EXPECT_EQ(planned[0].first, std::make_pair(12, 9));
    EXPECT_EQ(planned[1].first, std::make_pair(14, 9));
    EXPECT_EQ(planned[2].first, std::make_pair(15, 9));
    EXPECT_GT(planned[0].second, planned[1].second);
    EXPECT_GT(planned[1].second, planned[2].second);
}

TEST_F(SiteBridges, ADepositBlocksALineAndWithValueFourTheSiteItselfEndsOne) {
    BridgeGrid grid;
    waterGrid(grid);
    for (int y = 0; y < 24; ++y) grid[14][y] = kBridgeMiningArea;
    // Deposits under every water square between: marking blocks them, so no line is left.
    for (int x = 12; x < 14; ++x) {
        for (int y = 0; y < 24; ++y) gSquareDeposit[x][y] = 1;
    }
    site()->markBridges(grid);
    EXPECT_EQ(grid[12][9], kBridgeBlocked);
    EXPECT_FALSE(site()->planBridgeLine(grid, kBridgeMiningArea));
    EXPECT_TRUE(bridgesPlanned().empty());
    // The site's own squares hold 4: a line to value 4 ends at the site itself, after the
    // first ring square's one Bridge beside it.
    BridgeGrid own;
    waterGrid(own);
    for (int x = 10; x < 12; ++x) {
        for (int y = 10; y < 12; ++y) own[x][y] = kBridgeStructure;
    }
    EXPECT_TRUE(site()->planBridgeLine(own, kBridgeStructure));
    const auto planned = bridgesPlanned();
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(planned[0].first, std::make_pair(9, 11));
}

TEST_F(SiteBridges, ALineCountsItsStartAndStopsAtTheMapsEdge) {
    BridgeGrid grid;
    waterGrid(grid);
    int16_t direction = 0, count = 32000;
    // Water up to the edge: no line.
    EXPECT_FALSE(FindBridgeLine(grid, 20, 5, direction, count, kBridgeMiningArea));
    grid[23][5] = kBridgeMiningArea;
    ASSERT_TRUE(FindBridgeLine(grid, 20, 5, direction, count, kBridgeMiningArea));
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(count, 3) << "20, 21 and 22";
    // Only a shorter line replaces it.
    EXPECT_FALSE(FindBridgeLine(grid, 19, 5, direction, count, kBridgeMiningArea));
    EXPECT_EQ(count, 3);
}

// The mining bridge: a factory's site on an island of its own, the team's Mining Station on
// another four water squares east. The line runs from the site's first ring square with the
// fewest water squares to the station's land, Bridges from the site outward.
TEST_F(SiteBridges, TheMiningBridgeJoinsTheSiteToTheMiningStationsLand) {
    terrain(0, 0, 24, 24, kTerrainWater);
    terrain(10, 10, 12, 12, kTerrainLand);
    terrain(16, 6, 21, 15, kTerrainLand);
    // Without a mining structure of the team nothing is planned (a red one does not count).
    place(kMiningStation, kKitRed, 18, 12);
    site()->planMiningBridge();
    EXPECT_TRUE(bridgesPlanned().empty());
    place(kMiningStation, kKitGreen, 17, 9);
    site()->planMiningBridge();
    auto planned = bridgesPlanned();
    std::sort(planned.begin(), planned.end());
    ASSERT_EQ(planned.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(planned[size_t(i)].first, std::make_pair(12 + i, 9));
        EXPECT_EQ(planned[size_t(i)].second, 1000 - 200 + 4 - i) << "falling from the site outward";
    }
    EXPECT_EQ(site()->bridges.count(), 4);
}

// The Mining Station's ring holds no land: nothing is planned. Its land can be reached only
// over deposits: the line goes to the nearest structure instead (value 4), here a Power
// Plant three water squares north.
TEST_F(SiteBridges, TheMiningBridgeNeedsLandByTheStationAndElseGoesToAStructure) {
    terrain(0, 0, 24, 24, kTerrainWater);
    terrain(10, 10, 12, 12, kTerrainLand);
    terrain(17, 9, 19, 11, kTerrainLand);  // the station's own squares only
    place(kMiningStation, kKitGreen, 17, 9);
    site()->planMiningBridge();
    EXPECT_TRUE(bridgesPlanned().empty()) << "no land square on the station's ring";
    terrain(16, 6, 21, 15, kTerrainLand);
    for (int x = 12; x < 16; ++x) {
        for (int y = 0; y < 24; ++y) gSquareDeposit[x][y] = 1;
    }
    terrain(4, 2, 15, 7, kTerrainLand);  // apart from the station's island
    place(kPowerPlant, kKitRed, 8, 4);
    site()->planMiningBridge();
    const auto planned = bridgesPlanned();
    ASSERT_EQ(planned.size(), 3u) << "rows 7 to 9 between the site and the Power Plant's island";
    for (const auto& entry : planned) {
        EXPECT_GE(entry.first.second, 7);
        EXPECT_LE(entry.first.second, 9);
        EXPECT_LT(entry.first.first, 12) << "no Bridge on a deposit";
    }
}

TEST_F(SiteBridges, TheGridFromTerrainStructuresAndPlannedSites) {
    terrain(0, 0, 24, 24, kTerrainLand);
    terrain(0, 0, 5, 24, kTerrainWater);
    terrain(5, 0, 6, 24, kTerrainShore);
    place(kPowerPlant, kKitRed, 20, 20);
    gTaskManager.addTask(site());
    BridgeGrid grid;
    site()->fillBridgeGrid(grid, 0, 0, 24, 24);
    EXPECT_EQ(grid[2][2], kBridgeWater);
    EXPECT_EQ(grid[5][2], kBridgeWater) << "shore";
    EXPECT_EQ(grid[8][2], kBridgeLand);
    EXPECT_EQ(grid[20][20], kBridgeStructure);
    EXPECT_EQ(grid[10][10], kBridgeStructure) << "its own site";
    EXPECT_EQ(grid[12][12], kBridgeLand);
}

}  // namespace
