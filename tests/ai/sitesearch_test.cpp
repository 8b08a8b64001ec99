// The building-site search: the cluster fill, the site codes laid round a base and the
// choice of the best valid square.
#include <gtest/gtest.h>

#include "tests/ai/sitekit.h"
#include "world/terrain.h"
#include "world/unittype.h"

namespace {

// Exercises the site search one stage at a time, mostly on small hand-drawn grids of site codes. A
// test makes a BuildingSiteSearch from base(), writes codes into its grid with draw() or
// FillSiteRect, runs a stage such as numberClusters or reserveExits, and reads the codes back.
// Other tests place real units, deposits or terrain and let the search lay the codes itself.
// Deposits are global, so the kit resets them before and after each test, and a search made later
// in the same test still sees those added earlier.
class SiteSearch : public SiteKit {
protected:
    /** A deposit the green team has seen. */
    static void deposit(int32_t kind, int16_t x, int16_t y, uint8_t amount = 5) {
        AddMineralDeposit(kind, x, y, amount);
        // The team number is a bit position, and OR-ing it in keeps what other teams have on the
        // square.
        gSquareTeamBits[x][y] |= uint8_t(1 << kKitGreen);
    }
    /** Fills a grid from rows of characters: '.' 4, '#' 9, digits their code. */
    static void draw(SiteGrid& grid, std::initializer_list<const char*> rows) {
        int y = 0;
        for (const char* row : rows) {
            // A row ends at its terminating zero, and squares beyond the drawn rows keep their
            // code, so a second draw() on the same grid replaces only what it covers. A digit can
            // give only codes 0 to 9; cluster codes, from 11 up, come from the numbering.
            for (int x = 0; row[x]; ++x) grid.at(x, y) = row[x] == '.' ? 4 : row[x] == '#' ? 9 : row[x] - '0';
            ++y;
        }
    }
};

TEST_F(SiteSearch, RectanglesAreClampedToTheMap) {
    SiteGrid grid;
    ASSERT_EQ(grid.width(), gMapWidth);
    EXPECT_EQ(grid.at(0, 0), kSiteFree);
    // Right and bottom are exclusive. Cut to the map, this rectangle is columns 0 and 1 of row 0,
    // which is why (2, 0) and (0, 1) stay free.
    FillSiteRect(grid, -3, -2, 2, 1, 6);
    // Begins at row 15, so (14, 14) lies just above it and keeps its code.
    FillSiteRect(grid, 14, 15, 40, 40, 7);
    EXPECT_EQ(grid.at(0, 0), 6);
    EXPECT_EQ(grid.at(1, 0), 6);
    EXPECT_EQ(grid.at(2, 0), kSiteFree);
    EXPECT_EQ(grid.at(0, 1), kSiteFree);
    EXPECT_EQ(grid.at(15, 15), 7);
    EXPECT_EQ(grid.at(14, 14), kSiteFree);
}

TEST_F(SiteSearch, CornerTouchingAreasAreTwoClustersWithExclusiveBoxes) {
    BuildingSiteSearch search(base());
    draw(search.grid, {"##....",
                       "##....",
                       "..#...",
                       "......",
                       ".....#"});
    SiteMarker marker(search.grid, 11);
    // The fill returns how many squares it took. The box maxima are one past the last square, so
    // the 2 x 2 block at (0, 0) reads 0 to 2.
    EXPECT_EQ(marker.fill(PackSquare(0, 0)), 4);
    EXPECT_EQ(marker.minX, 0);
    EXPECT_EQ(marker.maxX, 2);
    EXPECT_EQ(marker.maxY, 2);
    EXPECT_EQ(search.grid.at(2, 2), kSiteOccupied) << "a corner does not join";

    SiteMarker single(search.grid, 12);
    EXPECT_EQ(single.fill(PackSquare(5, 4)), 1);
    EXPECT_EQ(single.minX, 5);
    EXPECT_EQ(single.minY, 4);
    EXPECT_EQ(single.maxX, 6);
    EXPECT_EQ(single.maxY, 5);

    BuildingSiteSearch numbered(base());
    draw(numbered.grid, {"##....", "##....", "..#...", "......", ".....#"});
    // Each cluster takes the next code from 11 on. The square at (2, 2) meets the block only at a
    // corner, so it gets 12 instead of joining 11.
    numbered.numberClusters(1);
    EXPECT_EQ(numbered.grid.at(1, 1), 11);
    EXPECT_EQ(numbered.grid.at(2, 2), 12);
    EXPECT_EQ(numbered.grid.at(5, 4), 13);
}

TEST_F(SiteSearch, TheValidityRulesOfASite) {
    struct Case {
        const char* what;
        // The list does not own its strings' array. The array lives as long as the cases because
        // they are brace-initialised; a constructor taking the list would leave it dangling.
        std::initializer_list<const char*> rows;
        int x, y;
        bool valid;
    };
    // The second and third cases differ in one square. In both, the cluster lies left and right of
    // (2, 1), but in the second (2, 2) is open, so the site would touch the cluster in two
    // separate runs and close off that square. In the third (2, 2) is occupied, and left, bottom
    // and right form one run.
    const Case cases[] = {
        {"beside one cluster", {"......", ".#....", ".#0...", "......", "......"}, 2, 2, true},
        {"a cluster on two separated sides", {"......", ".#0#..", ".#.#..", ".###..", "......"}, 2, 1, false},
        {"a cluster wrapping round one side", {"......", ".#0#..", ".###..", "......", "......"}, 2, 1, true},
        {"the ring leaves the map", {"0#....", ".#....", "......", "......", "......"}, 0, 0, false},
        {"the footprint covers a blocked square", {"......", ".#....", ".#6...", "......", "......"}, 2, 2, false},
        {"every edge threatened", {"......", "..7...", ".707..", "..7...", "......"}, 2, 2, false},
    };
    for (const Case& c : cases) {
        BuildingSiteSearch search(base());
        draw(search.grid, c.rows);
        search.numberClusters(1);
        EXPECT_EQ(search.isValidSite(c.x, c.y, kStorageUnit), c.valid) << c.what;
    }
}

TEST_F(SiteSearch, AClusterIsKeptWithinSixSquares) {
    BuildingSiteSearch search(base());
    draw(search.grid, {"........",
                       ".######0",
                       "........"});
    search.numberClusters(1);
    // Six occupied squares, columns 1 to 6, plus this candidate would make a row of seven, so the
    // candidate is withdrawn. The grid below has five and the candidate makes six.
    EXPECT_EQ(search.grid.at(7, 1), kSiteReserved);
    EXPECT_EQ(search.grid.at(0, 1), kSiteFree);
    BuildingSiteSearch shorter(base());
    draw(shorter.grid, {"........",
                        ".#####0.",
                        "........"});
    shorter.numberClusters(1);
    EXPECT_EQ(shorter.grid.at(6, 1), kSiteTouching) << "six squares are allowed";
}

TEST_F(SiteSearch, AFactorysLastFreeEdgeIsReserved) {
    BuildingSiteSearch search(base());
    // A 2 x 2 factory at (2, 2) walled in but for (4, 3).
    draw(search.grid, {"........",
                       "..##....",
                       ".8##8...",
                       ".8##4...",
                       "..88....",
                       "........"});
    FillSiteRect(search.grid, 2, 2, 4, 4, kSiteOccupied);
    // The rectangle is the factory with exclusive right and bottom, so its exits lie in the ring
    // round columns 2 and 3, rows 2 and 3. The last argument is the size of the structure to be
    // placed.
    search.reserveExits(2, 2, 4, 4, 1);
    EXPECT_EQ(search.grid.at(4, 3), kSiteReserved);
    // Two free squares in one column are both reserved only for a large structure.
    draw(search.grid, {"........", "..##....", ".8##4...", ".8##4...", "..88...."});
    // The redraw has put (4, 3) back to 4, so the earlier reservation does not count. A structure
    // of size 1 can take only one of the two free squares, and the other remains as an exit.
    search.reserveExits(2, 2, 4, 4, 1);
    EXPECT_EQ(search.grid.at(4, 2), kSiteFree);
    // A structure two squares wide could cover (4, 2) and (4, 3) together, so both must be kept.
    search.reserveExits(2, 2, 4, 4, 2);
    EXPECT_EQ(search.grid.at(4, 2), kSiteReserved);
    EXPECT_EQ(search.grid.at(4, 3), kSiteReserved);
}

TEST_F(SiteSearch, ADepositThatCouldStillBeMinedBlocksTheSite) {
    BuildingSiteSearch search(base());
    deposit(kDepositMaterial, 6, 6);
    EXPECT_TRUE(search.blocksDeposit(5, 5, 8, 8));
    FillSiteRect(search.grid, 4, 4, 9, 9, kSiteOccupied);
    // Frees only the deposit's own square in a 5 x 5 occupied area. Any 2 x 2 block holding it
    // also takes in an occupied neighbour, so no mine could stand there and there is nothing left
    // to protect.
    search.grid.at(6, 6) = kSiteFree;
    EXPECT_FALSE(search.blocksDeposit(5, 5, 8, 8)) << "no free 2 x 2 block holds it";
    BuildingSiteSearch edge(base());
    deposit(kDepositMaterial, 0, 0);
    EXPECT_FALSE(edge.blocksDeposit(0, 0, 2, 2)) << "the map's first row and column are not searched";
}

TEST_F(SiteSearch, MiningSitesByDepositKind) {
    makeMap(40, 40);
    UNITINFO* plant = build(kPowerPlant, 2, 2);
    UnitRect rect;
    plant->getSquareRect(&rect);
    deposit(kDepositGold, 30, 30);
    deposit(kDepositMaterial, 30, 10);
    deposit(kDepositMaterial, int16_t(rect.right + 1), int16_t(rect.bottom + 1));
    BuildingSiteSearch gold(base());
    gold.markMiningSites(kGoldMiningStation);
    EXPECT_EQ(gold.grid.at(29, 29), kSiteFree) << "gold away from the base keeps no preference";
    // The rectangle's right edge is the first column outside the plant, so the tenth column out is
    // still blocked for gold and the eleventh is free.
    EXPECT_EQ(gold.grid.at(rect.right + 9, rect.top), kSiteBlocked);
    EXPECT_EQ(gold.grid.at(rect.right + 10, rect.top), kSiteFree);
    BuildingSiteSearch raw(base());
    raw.markMiningSites(kMiningStation);
    // The marks fit a 2 x 2 mine placed by its lowest column and row: from (29, 9) or (30, 10) it
    // still covers the deposit at (30, 10), from (31, 10) it no longer does.
    EXPECT_EQ(raw.grid.at(29, 9), kSiteInLine);
    EXPECT_EQ(raw.grid.at(30, 10), kSiteInLine);
    EXPECT_EQ(raw.grid.at(31, 10), kSiteFree);
    EXPECT_EQ(raw.grid.at(rect.right, rect.bottom), kSiteTouching) << "a deposit near the base";
}

TEST_F(SiteSearch, ASiteTouchesTheBaseWithoutAGap) {
    ASSERT_EQ(StructureSize(kStorageUnit), 1);
    UNITINFO* factory = build(kLightUnitsPlant, 6, 6);
    UnitRect rect;
    factory->getSquareRect(&rect);
    BuildingSiteSearch search(base(rect.left, rect.top));
    int32_t site = -1;
    ASSERT_TRUE(search.findSite(kStorageUnit, nullptr, &site, 0));
    const int x = SquareX(uint32_t(site)), y = SquareY(uint32_t(site));
    // A corner square passes neither test, since each also needs the other coordinate to lie
    // within the factory's span.
    const bool touchesSide = (x == rect.left - 1 || x == rect.right) && y >= rect.top && y < rect.bottom;
    const bool touchesEnd = (y == rect.top - 1 || y == rect.bottom) && x >= rect.left && x < rect.right;
    EXPECT_TRUE(touchesSide || touchesEnd) << x << "," << y;
    // One square away is never a candidate.
    EXPECT_EQ(search.grid.at(rect.left - 2, rect.top), kSiteFree);
}

TEST_F(SiteSearch, TiesKeepTheFirstSquareFound) {
    BuildingSiteSearch search(base(8, 8));
    // Two squares equally far from the centre; the lower column is scanned first.
    search.grid.at(6, 8) = kSiteTouching;
    search.grid.at(10, 8) = kSiteTouching;
    int32_t site = -1;
    // Both candidates are two columns from the centre, so a later square must be strictly better
    // to replace the one already held.
    ASSERT_TRUE(search.chooseSite(kStorageUnit, &site));
    EXPECT_EQ(SquareX(uint32_t(site)), 6);
    EXPECT_EQ(SquareY(uint32_t(site)), 8);
}

TEST_F(SiteSearch, NoCandidateNoSite) {
    BuildingSiteSearch search(base());
    int32_t site = -1;
    EXPECT_FALSE(search.chooseSite(kStorageUnit, &site));
    // On failure the output is left as the caller set it.
    EXPECT_EQ(site, -1);
}

TEST_F(SiteSearch, ASiteThatWouldShutInADepositIsRefused) {
    deposit(kDepositMaterial, 7, 5);
    BuildingSiteSearch search(base());
    search.grid.at(6, 5) = kSiteTouching;
    EXPECT_FALSE(search.isValidSite(6, 5, kStorageUnit));
    EXPECT_TRUE(search.isValidSite(6, 5, kMiningStation)) << "a mine is what the deposit waits for";
    BuildingSiteSearch far(base());
    far.grid.at(2, 9) = kSiteTouching;
    EXPECT_TRUE(far.isValidSite(2, 9, kStorageUnit));
}

TEST_F(SiteSearch, TerrainTurnsCodesForTheType) {
    // Column 3 water, column 4 shore, column 5 other terrain; the rest land.
    auto setTerrain = [](int x, uint8_t kind) {
        // The terrain map is one flat array stored row by row, unlike gSquareTeamBits, which is
        // indexed column first.
        for (int y = 0; y < gMapHeight; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kind;
    };
    setTerrain(3, kTerrainWater);
    setTerrain(4, kTerrainShore);
    setTerrain(5, kTerrainKind8);
    struct Case {
        int32_t type;
        int16_t priority;
        int16_t before;
        int16_t water, shore, other, land;
    };
    // The two factory rows bracket the priority at which free water is closed to it: 3840 leaves
    // the square free, 4000 makes it occupied. The platform reverses the usual rule, and land
    // becomes unfit.
    const Case cases[] = {
        {kStorageUnit, 0, kSiteTouching, kSiteWaterTouching, kSiteWaterInLine, kSiteUnfit, kSiteTouching},
        {kStorageUnit, 0, kSiteInLine, kSiteWaterInLine, kSiteWaterInLine, kSiteUnfit, kSiteInLine},
        {kStorageUnit, 0, kSiteFree, kSiteFree, kSiteFree, kSiteUnfit, kSiteFree},
        {kLightUnitsPlant, 4000, kSiteFree, kSiteOccupied, kSiteFree, kSiteUnfit, kSiteFree},
        {kLightUnitsPlant, 3840, kSiteFree, kSiteFree, kSiteFree, kSiteUnfit, kSiteFree},
        {kWaterPlatform, 0, kSiteTouching, kSiteWaterTouching, kSiteUnfit, kSiteUnfit, kSiteUnfit},
    };
    for (const Case& c : cases) {
        BuildingSiteSearch search(base());
        // The same starting code everywhere means that any difference between the four columns
        // comes from their terrain.
        FillSiteRect(search.grid, 0, 0, gMapWidth, gMapHeight, c.before);
        search.markPlannedSites(nullptr, c.type, c.priority);
        EXPECT_EQ(search.grid.at(3, 8), c.water) << c.type << " from " << c.before;
        EXPECT_EQ(search.grid.at(4, 8), c.shore) << c.type << " from " << c.before;
        EXPECT_EQ(search.grid.at(5, 8), c.other) << c.type << " from " << c.before;
        EXPECT_EQ(search.grid.at(8, 8), c.land) << c.type << " from " << c.before;
    }
}

}  // namespace
