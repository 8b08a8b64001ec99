// The computer player's map grid, the terrain fit of unit types and the shared-array
// conveniences.
#include <gtest/gtest.h>

#include "ai/mapgrid.h"
#include "tests/ai/taskkit.h"

namespace {

constexpr int32_t kFactory = 15;     // a 2 x 2 land building
constexpr uint8_t kOtherTerrain = 8;

// The tests use the kit's square map of kMapSide columns and change single squares. The terrain
// array is stored row by row, while the grids under test are indexed by column first.
class MapGrid : public TaskKit {
protected:
    static void setTerrain(int x, int y, uint8_t kind) { gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kind; }
};

TEST_F(MapGrid, ANewGridIsZeroAndKeepsItsSize) {
    MapByteGrid grid = NewMapByteGrid();
    ASSERT_EQ(grid.width(), gMapWidth);
    ASSERT_EQ(grid.height(), gMapHeight);
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) EXPECT_EQ(grid[x][y], 0) << x << "," << y;
    }
    grid[3][5] = 7;
    // The map changes under an existing grid. The grid keeps its own size and contents, and only a
    // grid made afterwards takes the new width of 20.
    makeMap(20, 10);
    EXPECT_EQ(grid.width(), kMapSide);
    EXPECT_EQ(grid[3][5], 7);
    EXPECT_EQ(NewMapByteGrid().width(), 20);
}

TEST_F(MapGrid, TerrainFitOfUnitTypes) {
    // The table below rests on these two facts: the Corvette's mask has no shore bit, and the Dock
    // is a building. If the unit data changes, the test stops here and not at a puzzling row.
    ASSERT_EQ(gUnitTypes[kCorvette].terrainMask & kTerrainShore, 0);
    ASSERT_NE(gUnitTypes[kDock].flags & kBuilding, 0u);
    // Water in columns 8-11 with shore in column 7; a Bridge at (9, 4); other terrain at (2, 2).
    for (int y = 0; y < kMapSide; ++y) {
        setTerrain(7, y, kTerrainShore);
        for (int x = 8; x < 12; ++x) setTerrain(x, y, kTerrainWater);
    }
    setTerrain(2, 2, kOtherTerrain);
    place(kBridge, kKitRed, 9, 4);
    struct Case {
        const char* what;
        int32_t type;
        int16_t x, y;
        int fit;
    };
    // A building is judged by all four squares it covers, from its top left corner. At (6, 3) the
    // factory has land in column 6 and shore in column 7, and the one bad column decides the
    // result. At kMapSide - 1 its second column or row would be off the map, while kMapSide - 2
    // still fits. The Bridge makes its water square count as land, which helps the Tank and rules
    // out the Corvette.
    const Case cases[] = {
        {"off the map, left", kTank, -1, 3, kTerrainUnfit},
        {"off the map, below", kTank, 3, kMapSide, kTerrainUnfit},
        {"no such type", -1, 3, 3, kTerrainUnfit},
        {"tank on land", kTank, 3, 3, kTerrainFits},
        {"tank on other terrain", kTank, 2, 2, kTerrainUnfit},
        {"tank on water", kTank, 9, 6, kTerrainNeedsWater},
        {"tank on the Bridge", kTank, 9, 4, kTerrainFits},
        {"2 x 2 at the last column", kFactory, kMapSide - 1, 3, kTerrainUnfit},
        {"2 x 2 at the last row", kFactory, 3, kMapSide - 1, kTerrainUnfit},
        {"2 x 2 just inside", kFactory, kMapSide - 2, kMapSide - 2, kTerrainFits},
        {"2 x 2 land type half on shore", kFactory, 6, 3, kTerrainNeedsWater},
        {"corvette on water", kCorvette, 10, 6, kTerrainFits},
        {"corvette on shore without the bit", kCorvette, 7, 6, kTerrainNeedsWater},
        {"corvette on land", kCorvette, 3, 3, kTerrainUnfit},
        {"corvette on the Bridge (land now)", kCorvette, 9, 4, kTerrainUnfit},
        {"dock on water", kDock, 10, 6, kTerrainFits},
        {"dock on shore and water", kDock, 7, 6, kTerrainNeedsWater},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckTerrainForType(c.type, c.x, c.y), c.fit) << c.what;
}

TEST_F(MapGrid, SharedArraysOf32BitElements) {
    // Six values go into an array created with 5, and each append has to report success and keep
    // the order, the negative value included.
    SmartArray array = NewInt32Array(5);
    for (int32_t value : {38, -1, 7, 7, 140, 3}) EXPECT_TRUE(AppendInt32(array, value));
    ASSERT_EQ(array.count(), 6);
    EXPECT_EQ(array.at<int32_t>(1), -1);
    EXPECT_EQ(array.at<int32_t>(5), 3);
    SmartArray shared(array);
    AppendInt32(shared, 9);
    EXPECT_EQ(array.count(), 7);  // a copy shares the array
}

}  // namespace
