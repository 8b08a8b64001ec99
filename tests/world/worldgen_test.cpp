/*
 * Checks world generation piece by piece, from the seeded random generator and terrain tests up to
 * deposits, flags, starting bases, trees and creatures, and then pins a whole generated world as
 * text. The tests work on global state (map, minimap colours, deposit list, settings and unit
 * lists), which the Worldgen fixture resets around each test. Results are repeatable because
 * placement draws from one seeded stream: a test can reseed, repeat the first draws itself and
 * predict where things land. The order of the generation steps therefore matters as much as the
 * seed, and the golden text at the end fails if a draw is added, dropped or moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "session/rules/objectives.h"
#include "core/resources.h"
#include "core/settings.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/worldkit.h"
#include "world/neighbours.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/terrain.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/wildlife.h"
#include "world/worldgen.h"
#include "world/worldrandom.h"

namespace {
constexpr int32_t kHarvesterType = 64;

/** RGB565 colours of the fixture's minimap. */
constexpr uint16_t kGrassColour = 0x2C84;  // dark green
constexpr uint16_t kWaterColour = 0x001F;  // blue

// Backing store for the minimap while a test runs, sized for the largest map so that useMap never
// has to reallocate it and gMinimapColors stays valid. Squares are stored row by row with a stride
// of gMapWidth.
std::vector<uint16_t> gColours(size_t(kMaxMapSquares), 0);

// Keeps terrain and colour in step, because tree growth reads the colour and not the terrain.
// Every kind other than plain land gets the water colour, whose fertility is negative, so trees
// stay off shore and rough squares too. There is no bounds check: x and y must lie on the current
// map.
void setTerrain(int x, int y, uint8_t kind) {
    gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kind;
    gColours[size_t(y) * size_t(gMapWidth) + size_t(x)] = kind == kTerrainLand ? kGrassColour : kWaterColour;
}

// The rectangle is half open: right and bottom are not filled, so (8, 8, 14, 14) covers squares 8
// to 13 on both axes.
void fillTerrain(int left, int top, int right, int bottom, uint8_t kind) {
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) setTerrain(x, y, kind);
    }
}

// Copies the pointers in list order, head first, so a caller can go on changing units without
// walking a live list. The units stay owned by the world.
std::vector<UNITINFO*> unitsIn(const SmartList& list) {
    std::vector<UNITINFO*> units;
    for (ListNode* node = list.head(); node; node = node->nextNode()) units.push_back(node->item.as<UNITINFO>());
    return units;
}

// The fixed order of the lists decides the order of the tokens in the golden world text, so
// changing it here changes that text.
std::vector<UNITINFO*> allUnits() {
    std::vector<UNITINFO*> units;
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) {
        for (UNITINFO* unit : unitsIn(*list)) units.push_back(unit);
    }
    return units;
}

// A negative team counts the units of every team, the neutral alien team included.
int countOfType(int32_t type, int team = -1) {
    int count = 0;
    for (UNITINFO* unit : allUnits()) {
        if (unit->unit_type == type && (team < 0 || unit->team == team)) ++count;
    }
    return count;
}

// Common fixture: a 32 x 32 map of plain land with default settings, no deposits, blank start
// locations and seed 1. Tests that need another map call useMap first and paint terrain
// afterwards.
class Worldgen : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        const std::string defaults = DefaultSettingsText();
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        gVictoryType = 0;
        // The old pointer must be saved before it is replaced, since TearDown hands it back and
        // gColours belongs to this file alone.
        gSavedColours = gMinimapColors;
        gMinimapColors = gColours.data();
        for (StartLocation& start : gStartLocations) {
            start = StartLocation();
        }
        // The list starts without even its placeholder entry. Tests that add deposits directly
        // append an empty MineralInfo first, so that real deposits count from 1 and 0 in
        // gSquareDeposit can mean no deposit. PlaceResourceDeposits needs no such help.
        gMineralDeposits.clear();
        gGameSeed = 1;
        useMap(32, 32);
    }
    // Members of a herd share one pack, so each mobile unit leaves its pack while the units still
    // exist, before the base kit takes the world down. Some golden tests call TearDown and SetUp
    // by hand in mid-test, so the pair must work repeatedly.
    void TearDown() override {
        for (UNITINFO* unit : unitsIn(gMobileUnits)) unit->leavePack();
        gMineralDeposits.clear();
        for (StartLocation& start : gStartLocations) start = StartLocation();
        gMinimapColors = gSavedColours;
        WorldKit::TearDown();
    }

    /** An all-land map of the size with matching minimap colours. */
    static void useMap(int16_t width, int16_t height) {
        // The size has to be set first: setTerrain computes its index from gMapWidth. The colours
        // are then wiped whole, so nothing painted with an earlier stride survives.
        makeMap(width, height);
        std::fill(gColours.begin(), gColours.end(), 0);
        fillTerrain(0, 0, width, height, kTerrainLand);
    }

    uint16_t* gSavedColours = nullptr;
};

// ---------------------------------------------------------------------------------------
// The generator and the ring walk.

TEST_F(Worldgen, GeneratorFirstDrawsFromAKnownSeed) {
    SeedWorldRandom(1);
    EXPECT_EQ(WorldRandom(), 41);
    EXPECT_EQ(WorldRandom(), 18467);
    EXPECT_EQ(WorldRandom(), 6334);
    SeedWorldRandom(12345);
    const int expected[] = {7584, 19164, 25795, 22125, 5828};
    for (int draw : expected) EXPECT_EQ(WorldRandom(), draw);
}

// A scaled draw is draw x span / 32768, truncated. A span of 10 therefore gives 0 to 9 and a span
// of -10 gives -9 to 0. Rounding down instead would turn the -5.6 below into -6 and shift flag
// centres on small maps.
TEST_F(Worldgen, ScaledDrawsRoundTowardZeroOnBothSides) {
    SeedWorldRandom(1);
    EXPECT_EQ(ScaledDraw(10), 0);    // 41 x 10 / 32768
    EXPECT_EQ(ScaledDraw(-10), -5);  // 18467 x -10 / 32768 = -5.6
    EXPECT_EQ(ScaledDraw(0), 0);
}

// Ring r round (cx, cy) starts at (cx - r, cy + r - 1), goes north, east, south and west, and ends
// on the corner (cx - r, cy + r) after 8r squares. Deposits, flags and herds take the first
// fitting square, so this order decides where they land.
TEST_F(Worldgen, RingWalkStartsAboveTheLowerLeftCornerAndEndsOnIt) {
    std::vector<std::pair<int, int>> walked;
    // Returning false refuses the square and keeps the walk going, so the whole ring is recorded
    // and WalkRing reports that nothing was found.
    auto record = [&](int x, int y) {
        walked.emplace_back(x, y);
        return false;
    };
    int x = 0, y = 0;
    EXPECT_FALSE(WalkRing(10, 10, 1, record, x, y));
    const std::vector<std::pair<int, int>> expected = {{9, 10},  {9, 9},   {10, 9}, {11, 9},
                                                       {11, 10}, {11, 11}, {10, 11}, {9, 11}};
    EXPECT_EQ(walked, expected);
    walked.clear();
    WalkRing(10, 10, 2, record, x, y);
    ASSERT_EQ(walked.size(), 16u);
    EXPECT_EQ(walked.front(), std::make_pair(8, 11));
    EXPECT_EQ(walked.back(), std::make_pair(8, 12));
}

// ---------------------------------------------------------------------------------------
// Terrain tests.

TEST_F(Worldgen, CheckAreaTerrainTable) {
    useMap(16, 16);
    fillTerrain(8, 8, 14, 14, kTerrainWater);
    setTerrain(2, 12, kTerrainKind8);
    setTerrain(12, 12, kTerrainShore);
    struct Case {
        int16_t x, y, wanted, excluded;
        bool expected;
    } cases[] = {
        {1, 1, 1, 0x38, true},     // top-left-most block
        {0, 1, 1, 0x38, false},    // block would leave the map
        {1, 0, 1, 0x38, false},
        {13, 13, 1, 0x38, false},  // x + 3 > W
        {13, 1, 1, 0x38, true},    // x + 3 = W
        {14, 1, 1, 0x38, false},
        {3, 12, 1, 0x38, false},   // kind 8 in the block
        {3, 10, 1, 0x38, false},   // the kind 8 square at (2, 12) is in the block's last row
        {3, 9, 1, 0x38, true},
        {9, 9, 2, 8, true},        // water block
        {11, 11, 2, 8, false},     // shore square in the block
        {7, 9, 2, 8, false},       // land column in the block
        {9, 9, 1, 0x38, false},    // water is not land
    };
    // The cases share one map and the check only reads it, so they can run in any order; the
    // message names the failing square.
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAreaTerrain(c.x, c.y, c.wanted, c.excluded), c.expected)
            << "(" << c.x << ", " << c.y << ") wanted " << c.wanted;
    }
}

// The block is centred on the square, so squares on the map's edge fail whatever their terrain: on
// a map 8 wide, x = 6 passes and x = 7 does not.
TEST_F(Worldgen, LandBlock3x3NeedsPlainLandInsideTheMap) {
    useMap(8, 8);
    setTerrain(5, 5, kTerrainShore);
    EXPECT_TRUE(IsLandBlock3x3(1, 1));
    EXPECT_FALSE(IsLandBlock3x3(0, 1));
    EXPECT_FALSE(IsLandBlock3x3(7, 3));
    EXPECT_TRUE(IsLandBlock3x3(6, 3));
    EXPECT_FALSE(IsLandBlock3x3(4, 4));  // shore at (5, 5)
}

// A site is a 2 x 2 block with the square at its upper left. In the last column or row the block
// slides back by one to stay on the map, so (15, 9) is judged by columns 14 to 15 and rows 9 to
// 10.
TEST_F(Worldgen, DepositSitesAreFreeOnWaterButNotOnRoughTerrainOrNextToDeposits) {
    useMap(16, 16);
    setTerrain(3, 3, kTerrainWater);
    setTerrain(6, 7, kTerrainKind16);
    setTerrain(15, 10, kTerrainKind32);
    EXPECT_TRUE(IsDepositSiteFree(3, 3));
    EXPECT_TRUE(IsDepositSiteFree(2, 2));    // water in the block is fine
    EXPECT_FALSE(IsDepositSiteFree(5, 6));   // kind 16 at (6, 7)
    EXPECT_FALSE(IsDepositSiteFree(15, 9));  // last column: block (14, 9), kind 32 at (15, 10)
    EXPECT_FALSE(IsDepositSiteFree(14, 10));
    // Takes up index 0, so the deposit added next gets index 1 and is not mistaken for an empty
    // square.
    gMineralDeposits.append(MineralInfo{});
    ASSERT_TRUE(AddDeposit(15, 15, kDepositRaw, 5));
    EXPECT_FALSE(IsDepositSiteFree(14, 14));  // the deposit lies in its block
    EXPECT_FALSE(IsDepositSiteFree(15, 14));  // last column and row: block (14, 14)
}

// ---------------------------------------------------------------------------------------
// Deposits.

TEST_F(Worldgen, DepositsAreIndexedFromOneWithTheirMarkers) {
    gMineralDeposits.append(MineralInfo{});
    ASSERT_TRUE(AddDeposit(4, 5, kDepositRaw, 7));
    ASSERT_TRUE(AddDeposit(10, 11, kDepositGold, 3));
    EXPECT_EQ(gSquareDeposit[4][5], 1);
    EXPECT_EQ(gSquareDeposit[10][11], 2);
    EXPECT_EQ(gSquareDeposit[0][0], 0);
    const MineralInfo& gold = gMineralDeposits[2];
    EXPECT_EQ(gold.kind, kDepositGold);
    EXPECT_EQ(gold.placement, 12800);
    EXPECT_EQ(gold.amount, 3);
    EXPECT_EQ(gold.miner, nullptr);
    const auto markers = unitsAt(10, 11);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->unit_type, kGoldDeposit);
    EXPECT_EQ(markers[0]->team, kAlienTeam);
    EXPECT_EQ(markers[0]->angle, 2);
    EXPECT_EQ(unitsAt(4, 5)[0]->unit_type, kMaterialDeposit);
}

// The clamped square is tried first, then rings 1 up to the radius, and the first free 2 x 2 block
// wins. With (10, 10) taken, ring 1 offers (9, 10), (9, 9) and (10, 9), whose blocks all contain
// (10, 10). The next one, (11, 9), covers columns 11 to 12 and is free.
TEST_F(Worldgen, PlaceNearClampsIntoTheMapAndSearchesItsRings) {
    gMineralDeposits.append(MineralInfo{});
    const DepositRules raw = DepositRules::rawMaterial();
    EXPECT_EQ(raw.radius, 4);
    raw.placeNear(40, -3, 9);  // clamped to (31, 0), tested with the block (30, 0)
    ASSERT_EQ(gMineralDeposits.count(), 2);
    EXPECT_EQ(gMineralDeposits[1].x, 31);
    EXPECT_EQ(gMineralDeposits[1].y, 0);
    raw.placeNear(10, 10, 4);
    raw.placeNear(10, 10, 5);  // taken: ring 1's first square whose block misses (10, 10)
    ASSERT_EQ(gMineralDeposits.count(), 4);
    EXPECT_EQ(gMineralDeposits[3].x, 11);
    EXPECT_EQ(gMineralDeposits[3].y, 9);
    DepositRules tight = raw;
    // Radius 0 leaves only the square itself, which is taken, so the call adds nothing and reports
    // nothing.
    tight.radius = 0;
    tight.placeNear(10, 10, 6);  // no rings to search: dropped
    EXPECT_EQ(gMineralDeposits.count(), 4);
}

/** The staggered grids of the three scatters with the default settings. */
struct GridCase {
    // The steps are the distances between grid columns and between rows, stagger is how far odd
    // columns start further down (half the row step, rounded down), and shift is the greatest
    // distance on either axis that a deposit may end up from its grid point.
    const char* name;
    int columnStep, rowStep, stagger, shift;
};

class WorldgenGrid : public Worldgen, public testing::WithParamInterface<GridCase> {};

// Rebuilds the grid from the same first two draws and walks it beside the deposit list. If both
// offsets were 0, the raw grid would have seven columns at x = 0, 18 to 108, with rows from 0 in
// even columns and from 11 in odd ones.
TEST_P(WorldgenGrid, ScatterFollowsTheStaggeredGrid) {
    const GridCase& grid = GetParam();
    useMap(112, 112);
    gMineralDeposits.clear();
    gMineralDeposits.append(MineralInfo{});
    const std::string name = grid.name;
    SeedWorldRandom(77);
    // These repeat the scatter's own first two draws: the column offset from 0 to columnStep, then
    // the row offset from 0 to stagger. Seeding again afterwards rewinds the stream for the real
    // call.
    const int x0 = ScaledDraw(grid.columnStep + 1);
    const int y0 = ScaledDraw(grid.stagger + 1);
    SeedWorldRandom(77);
    if (name == "mixed") {
        ScatterMixedDeposits(DepositRules::rawMaterial());
    } else if (name == "raw") {
        DepositRules::rawMaterial().scatterClusters();
    } else {
        DepositRules::gold().scatterClusters();
    }
    int index = 1, column = 0;
    for (int x = x0; x < 112; x += grid.columnStep, ++column) {
        // The index moves on with every grid point, so this also demands that deposits are added
        // column by column, top to bottom, and that no point is skipped.
        for (int y = y0 + (column % 2 ? grid.stagger : 0); y < 112; y += grid.rowStep, ++index) {
            ASSERT_LT(index, gMineralDeposits.count());
            const MineralInfo& deposit = gMineralDeposits[index];
            EXPECT_LE(std::abs(deposit.x - std::min(x, 111)), grid.shift) << "deposit " << index;
            EXPECT_LE(std::abs(deposit.y - std::min(y, 111)), grid.shift) << "deposit " << index;
            EXPECT_EQ(gSquareDeposit[deposit.x][deposit.y], index);
        }
    }
    // Nothing may follow the last grid point; the count includes the placeholder at index 0.
    EXPECT_EQ(gMineralDeposits.count(), index);
}

INSTANTIATE_TEST_SUITE_P(DefaultSettings, WorldgenGrid,
                         testing::Values(GridCase{"raw", 18, 23, 11, 4}, GridCase{"gold", 25, 32, 16, 6},
                                         GridCase{"mixed", 32, 40, 20, 8}),
                         [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// With the default settings a gold cluster holds 2 to 5, both ends allowed. Entry 0 is the
// placeholder, so the loop starts at 1.
TEST_F(Worldgen, ClusterAmountsStayBetweenLowAndHigh) {
    useMap(112, 112);
    gMineralDeposits.append(MineralInfo{});
    SeedWorldRandom(5);
    DepositRules::gold().scatterClusters();
    ASSERT_GT(gMineralDeposits.count(), 1);
    for (int i = 1; i < gMineralDeposits.count(); ++i) {
        EXPECT_GE(gMineralDeposits[i].amount, 2);
        EXPECT_LE(gMineralDeposits[i].amount, 5);
        EXPECT_EQ(gMineralDeposits[i].kind, kDepositGold);
    }
}

// A raw separation of 2 gives far more grid points than deposits allowed on a 112 x 112 map, so
// the limit is what stops placement. The count is 256 because it includes entry 0.
TEST_F(Worldgen, PlacementStopsAt255Deposits) {
    useMap(112, 112);
    gSettings.setInt(kSettingRawConcentrateSeperation, 2);
    gSettings.setInt(kSettingMixedResourceSeperation, 0);  // no separation: the walk still ends
    PlaceResourceDeposits();
    ASSERT_EQ(gMineralDeposits.count(), 256);
    for (int i = 1; i < 256; ++i) {
        const MineralInfo& deposit = gMineralDeposits[i];
        // Each square still names its own deposit, which also proves that no two deposits share a
        // square: the later one would have overwritten the earlier index.
        EXPECT_EQ(gSquareDeposit[deposit.x][deposit.y], i);
    }
    EXPECT_EQ(countOfType(kMaterialDeposit) + countOfType(kGoldDeposit), 255);
}

TEST_F(Worldgen, StartDepositsGoToTheFirstLandBlockOfTheRingWalk) {
    useMap(32, 32);
    fillTerrain(0, 0, 32, 12, kTerrainWater);
    gStartLocations[0].x = 10;
    gStartLocations[0].y = 5;  // in the water; land blocks start at row 13
    gTeams[1].kind = kTeamNone;
    // Separations far wider than the map keep the scatters sparse. The start deposit is still
    // entry 1, because start deposits go in before the scattered ones.
    gSettings.setInt(kSettingMixedResourceSeperation, 200);
    gSettings.setInt(kSettingRawConcentrateSeperation, 200);
    gSettings.setInt(kSettingGoldConcentrateSeperation, 200);
    PlaceResourceDeposits();
    ASSERT_GE(gMineralDeposits.count(), 2);
    const MineralInfo& start = gMineralDeposits[1];
    EXPECT_EQ(start.amount, 16);
    EXPECT_EQ(start.kind, kDepositRaw);
    // Ring 8 is the first to reach row 13, the first row with a land block round it; its
    // walk goes north from (2, 13), east along row -3 and meets row 13 going south at x 18.
    EXPECT_EQ(start.x, 18);
    EXPECT_EQ(start.y, 13);
}

// When no ring holds a 3 x 3 land block, the search has to stop and fall back to the start square,
// even on water. Flags behave differently: without a land block they are left out.
TEST_F(Worldgen, AMapWithoutALandBlockStillEndsTheStartDepositSearch) {
    useMap(16, 16);
    fillTerrain(0, 0, 16, 16, kTerrainWater);
    gStartLocations[0].x = 8;
    gStartLocations[0].y = 8;
    gTeams[1].kind = kTeamNone;
    PlaceResourceDeposits();
    ASSERT_GE(gMineralDeposits.count(), 2);
    EXPECT_EQ(gMineralDeposits[1].x, 8);  // the start square itself, on water
    EXPECT_EQ(gMineralDeposits[1].y, 8);
    EXPECT_EQ(gMineralDeposits[1].amount, 16);
}

// PlaceResourceDeposits seeds the generator from gGameSeed and draws the wind before anything
// else. Here the direction is 60672 / 32768 = 1 out of 0 to 7, and the strength 57492 / 32768 = 1
// out of 0 to 2.
TEST_F(Worldgen, WindComesFromTheFirstTwoDraws) {
    gGameSeed = 12345;
    gWindTimer = 0;
    PlaceResourceDeposits();
    EXPECT_EQ(gWindDirection, 7584 * 8 / 32768);
    EXPECT_EQ(gWindStrength, 19164 * 3 / 32768);
    EXPECT_EQ(gWindTimer, 1280);
}

// ---------------------------------------------------------------------------------------
// Flags.

TEST_F(Worldgen, FlagRingTableMatchesTheSineOfWholeDegrees) {
    for (int d = 0; d < 360; ++d) {
        const double radians = d * 3.1415926535 * 2 / 360;
        EXPECT_EQ(FlagRingSin(d), int(std::trunc(35 * std::sin(radians)))) << d;
        EXPECT_EQ(FlagRingCos(d), int(std::trunc(35 * std::cos(radians)))) << d;
    }
    EXPECT_EQ(FlagRingSin(30), 17);
    EXPECT_EQ(FlagRingSin(90), 35);
    EXPECT_EQ(FlagRingCos(60), 17);
    EXPECT_EQ(FlagRingSin(270), -35);
    EXPECT_EQ(FlagRingSin(360), 0);
    EXPECT_EQ(FlagRingSin(420), 30);
}

TEST_F(Worldgen, SixNeutralFlagsStandSixtyDegreesApart) {
    useMap(112, 112);
    for (int team = 0; team < 6; ++team) gTeams[team].kind = kTeamComputer;
    gSettings.setInt(kSettingVictoryType, 2);
    gSettings.setInt(kSettingFlagStart, 1);
    SeedWorldRandom(99);
    // Repeats the draws of PlaceFlags in their order: centre x, centre y, first angle. The span of
    // 28 puts the centre between 42 and 69, so a flag 35 squares out with 6 of jitter stays within
    // 1 to 110 and keeps a border for its land block.
    const int cx = ScaledDraw(112 - 84) + 42;
    const int cy = ScaledDraw(112 - 84) + 42;
    const int first = ScaledDraw(61);
    SeedWorldRandom(99);
    PlaceFlags();
    const auto flags = unitsIn(gBuildingUnits);
    ASSERT_EQ(flags.size(), 6u);
    for (const UNITINFO* flag : flags) {
        EXPECT_EQ(flag->unit_type, kMobileFlag);
        EXPECT_EQ(flag->team, kAlienTeam);
    }
    // Each of the six directions 60 degrees apart has its flag within the jitter (6 squares
    // and the truncation) of 35 squares from the centre.
    for (int i = 0; i < 6; ++i) {
        const double radians = (first + 60.0 * i) * 3.1415926535 / 180;
        const double ex = cx + 35 * std::sin(radians), ey = cy + 35 * std::cos(radians);
        // Looks for a flag near each direction instead of pairing by index, so the order of the
        // unit list does not matter.
        const bool found = std::any_of(flags.begin(), flags.end(), [&](const UNITINFO* flag) {
            return std::abs(flag->grid_x - ex) <= 7.0 && std::abs(flag->grid_y - ey) <= 7.0;
        });
        EXPECT_TRUE(found) << "direction " << i;
    }
}

// Neutral flags need both settings at once, victory type 2 and flag start 1. Each call here breaks
// one of the two conditions, and no unit may appear after both.
TEST_F(Worldgen, NoNeutralFlagsOutsideTheFlagGameOrWithFlagsAtBases) {
    gSettings.setInt(kSettingVictoryType, 2);
    gSettings.setInt(kSettingFlagStart, 0);
    PlaceFlags();
    gSettings.setInt(kSettingVictoryType, 0);
    gSettings.setInt(kSettingFlagStart, 1);
    PlaceFlags();
    EXPECT_TRUE(allUnits().empty());
}

TEST_F(Worldgen, FlagsOnASmallMapFindLandInsideIt) {
    // Below 84 squares the centre's draw is scaled by a negative span and may fall off the
    // map; the ring walk brings each flag back onto a land block.
    gSettings.setInt(kSettingVictoryType, 2);
    gSettings.setInt(kSettingFlagStart, 1);
    gSettings.setInt(kSettingFlagType, 1);
    // On the 32 x 32 map the span is 32 - 84 = -52, so the centre lies between 42 - 51 = -9 and
    // 42, possibly off either side. The fixture has two teams, hence two flags.
    SeedWorldRandom(3);
    PlaceFlags();
    const auto flags = unitsIn(gBuildingUnits);
    ASSERT_EQ(flags.size(), 2u);
    for (const UNITINFO* flag : flags) {
        EXPECT_EQ(flag->unit_type, 133);
        EXPECT_TRUE(IsLandBlock3x3(flag->grid_x, flag->grid_y));
    }
}

// Shore is not plain land, so no square has a 3 x 3 land block and the ring search comes back
// empty for each flag.
TEST_F(Worldgen, AFlagWithoutALandBlockIsLeftOut) {
    useMap(16, 16);
    fillTerrain(0, 0, 16, 16, kTerrainShore);
    gSettings.setInt(kSettingVictoryType, 2);
    gSettings.setInt(kSettingFlagStart, 1);
    PlaceFlags();
    EXPECT_TRUE(allUnits().empty());
}

// ---------------------------------------------------------------------------------------
// Starting bases.

class WorldgenBase : public Worldgen {
protected:
    void SetUp() override {
        Worldgen::SetUp();
        gMineralDeposits.append(MineralInfo{});
        gStartLocations[0].x = 10;
        gStartLocations[0].y = 10;
        gStartLocations[0].gold = 150;
    }
    static void addCargo(int team, std::initializer_list<int32_t> types) {
        for (int32_t type : types) gStartLocations[team].cargo.append(&type);
    }
};

// The station covers 2 x 2 squares from its upper left. No ring 1 block round (10, 10) reaches
// column 13. Ring 2 comes down its east side through (12, 8), (12, 9) and (12, 10) before (12,
// 11), whose block of columns 12 to 13 and rows 11 to 12 holds the deposit at (13, 12).
TEST_F(WorldgenBase, ABaseStandsOnTheFirstSiteWithSixteenRawMaterial) {
    AddDeposit(13, 12, kDepositRaw, 16);
    addCargo(0, {kTank, kScout});
    CreateStartingUnits(0);
    EXPECT_EQ(gGameState, kGameStateSetup);
    EXPECT_EQ(gTeams[0].catalogue->gold, 150);
    // The lookup uses (12, 12), a square the station covers but does not start on, so it also
    // checks that the whole footprint is indexed.
    UNITINFO* station = FindUnitOfTypeAt(kMiningStation, 12, 12);
    ASSERT_NE(station, nullptr);  // ring 2's first square with the deposit under its block
    EXPECT_EQ(station->grid_x, 12);
    EXPECT_EQ(station->grid_y, 11);
    EXPECT_EQ(station->raw_mining, 16);
    EXPECT_EQ(station->storage, 0);
    EXPECT_EQ(countOfType(kPowerPlant, 0), 2);
    EXPECT_EQ(countOfType(kTank, 0), 1);
    EXPECT_EQ(countOfType(kScout, 0), 1);
    // The statistics count the starting units as built: tank and scout as mobile, the station and
    // two power plants as buildings.
    EXPECT_EQ(gTeams[0].event_counts[kStatMobileUnitsBuilt], 2);
    EXPECT_EQ(gTeams[0].event_counts[kStatBuildingsBuilt], 3);
    EXPECT_EQ(gTeams[0].event_counts[kStatMiningStationsBuilt], 1);
    EXPECT_TRUE(IndexesConsistent());
}

// This clan gets a mobile start: the harvester and pods replace the mining station and power
// plants of the other case.
TEST_F(WorldgenBase, ClanNineStartsWithAHarvesterAndTwoPowerPods) {
    gTeams[0].clan = 9;
    CreateStartingUnits(0);
    EXPECT_EQ(countOfType(kHarvesterType, 0), 1);
    EXPECT_EQ(countOfType(kPowerPod, 0), 2);
    EXPECT_EQ(countOfType(kMiningStation, 0), 0);
}

TEST_F(WorldgenBase, CargoIsPlacedInOrderOutwardFromTheSite) {
    // With no deposit in reach the station stays on the start square. This ring runs from the
    // upper left corner, unlike WalkRing: after the plants on (9, 9) and (10, 9) the first tank
    // gets (11, 9), the next three squares lie under the station, and (9, 11) and (9, 10) remain
    // for the scout and the second tank.
    addCargo(0, {kTank, kScout, kTank});
    CreateStartingUnits(0);
    const auto mobiles = unitsIn(gMobileUnits);
    ASSERT_EQ(mobiles.size(), 3u);
    // Ring 1 from (9, 9) east, south, west and north; the station covers (10..11, 10..11)
    // and the plants took (9, 9) and (10, 9).
    struct Expected {
        int32_t type;
        int16_t x, y;
    } expected[] = {{kPowerPlant, 9, 9}, {kPowerPlant, 10, 9}, {kTank, 11, 9},
                    {kScout, 9, 11}, {kTank, 9, 10}};
    for (const Expected& e : expected) {
        const UNITINFO* unit = FindUnitOfTypeAt(e.type, e.x, e.y);
        ASSERT_NE(unit, nullptr) << e.type << " at (" << e.x << ", " << e.y << ")";
        EXPECT_EQ(unit->team, 0);
    }
}

// The tree stands on the station's far corner, not on its own square, so clearing has to cover the
// whole 2 x 2 footprint.
TEST_F(WorldgenBase, TreesOnTheSiteAreCleared) {
    CreateUnit(kTree, kAlienTeam, 11, 11, 0, 0, true);
    CreateStartingUnits(0);
    EXPECT_EQ(FindTreeAt(11, 11), nullptr);
    EXPECT_NE(FindUnitOfTypeAt(kMiningStation, 11, 11), nullptr);
}

TEST_F(WorldgenBase, AStartWithoutRoomGetsFewerUnitsNeverMisplacedOnes) {
    useMap(8, 8);
    fillTerrain(0, 0, 8, 8, kTerrainKind32);
    // Only 16 squares are land. The station takes four and the two plants one each, which leaves
    // ten for sixteen tanks: at most 13 units, against 19 with enough room.
    fillTerrain(2, 2, 6, 6, kTerrainLand);
    gStartLocations[0].x = 3;
    gStartLocations[0].y = 3;
    addCargo(0, {kTank, kTank, kTank, kTank, kTank, kTank, kTank, kTank, kTank,
                 kTank, kTank, kTank, kTank, kTank, kTank, kTank});
    CreateStartingUnits(0);
    const auto units = allUnits();
    EXPECT_LT(units.size(), 19u);
    std::vector<std::pair<int, int>> taken;
    for (const UNITINFO* unit : units) {
        EXPECT_TRUE(IsOnMap(unit->grid_x, unit->grid_y));
        EXPECT_EQ(GetTerrain(unit->grid_x, unit->grid_y), kTerrainLand) << unit->unit_type;
        // Compares only the squares the units are placed on; the terrain and index checks round it
        // complete the picture.
        EXPECT_EQ(std::count(taken.begin(), taken.end(), std::make_pair(int(unit->grid_x), int(unit->grid_y))), 0);
        taken.emplace_back(unit->grid_x, unit->grid_y);
    }
    EXPECT_NE(FindUnitOfTypeAt(kMiningStation, 3, 3), nullptr);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(WorldgenBase, TheFlagGameGivesFlagBasesAndAMobileFlagOnItsSquare) {
    gVictoryType = 2;
    gSettings.setInt(kSettingFlagTime, 2);
    gSettings.setInt(kSettingFlagStart, 0);
    gSettings.setInt(kSettingFlagType, 0);
    addCargo(0, {kTank});
    CreateStartingUnits(0);
    EXPECT_EQ(countOfType(135, 0), 1);  // two teams: one base
    EXPECT_EQ(countOfType(133, 0), 0);
    ASSERT_EQ(countOfType(kMobileFlag, 0), 1);
    // Both searches start from the station's square: the 2 x 2 base needs ring 2's first
    // clear block, (8, 11); the flag takes ring 1's first square, (9, 10), off the base.
    const UNITINFO* base = FindUnitOfTypeAt(135, 8, 11);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->team, 0);
    EXPECT_NE(FindUnitOfTypeAt(kMobileFlag, 9, 10), nullptr);
    // The mobile flag at (9, 10) stands just above the base and not on it, so the team starts with
    // no flag counted as home.
    EXPECT_EQ(gObjectives.flagsAtBase[0], 0);
}

// ---------------------------------------------------------------------------------------
// Trees.

TEST_F(Worldgen, FertilityReadsTheRgb565Colour) {
    gColours[0] = 0x07E0;  // pure green: G 252 -> 504 - 126 + 73
    gColours[1] = 0x001F;  // pure blue: B 248 -> -297 - 124 + 73
    gColours[2] = 0;       // black
    gColours[3] = 0x2C84;
    EXPECT_EQ(TreeFertility(0, 0), 100);
    EXPECT_EQ(TreeFertility(1, 0), -348);
    EXPECT_EQ(TreeFertility(2, 0), 73);
    gColours[4] = 0x8410;  // grey: R 128, G 128, B 128 -> 256 - 153 - 89 - 64 + 73
    EXPECT_EQ(TreeFertility(3, 0), 100);  // R 40, G 144, B 32: 223, capped
    EXPECT_EQ(TreeFertility(4, 0), 23);
}

TEST_F(Worldgen, StrokeChanceIsCappedAt8500) {
    // Fertility 100 and factor 150 give 15000, capped at 8500: a draw of 100 + 8400 marks,
    // one of 100 + 8401 does not. Factor 1 on fertility 97 stays below the least draw.
    gColours[size_t(5) * 32 + 5] = 0x07E0;
    // The index is written for the fixture's width of 32. The sum is 32 - 8 + 73 = 97, and times
    // factor 1 that stays under the smallest possible draw of 100.
    gColours[size_t(6) * 32 + 6] = 0x0080;  // G 16: fertility 97
    ASSERT_EQ(TreeFertility(5, 5), 100);
    ASSERT_EQ(TreeFertility(6, 6), 97);
    struct Case {
        uint32_t seed;
        int x, y;
        int16_t factor;
        uint8_t marked;
    } cases[] = {{98811, 5, 5, 150, 1}, {8503, 5, 5, 150, 0}, {1, 6, 6, 1, 0}};
    for (const Case& c : cases) {
        // A new grid for each case, so that a mark from the case before cannot be taken for this
        // one's.
        MapByteGrid grid(gMapWidth, gMapHeight);
        SeedWorldRandom(c.seed);
        MarkTreeSquare(grid, c.x, c.y, c.factor);
        EXPECT_EQ(grid[c.x][c.y], c.marked) << "seed " << c.seed;
    }
}

// Marking depends on chance, so one unmarked try would prove little. A negative fertility gives a
// chance below the least draw, and fifty tries must all fail.
TEST_F(Worldgen, BarrenSquaresNeverGetTrees) {
    std::fill(gColours.begin(), gColours.end(), kWaterColour);  // fertility below 0 everywhere
    MapByteGrid grid(gMapWidth, gMapHeight);
    for (int i = 0; i < 50; ++i) MarkTreeSquare(grid, 3, 3, 150);
    EXPECT_EQ(grid[3][3], 0);
    PlantTrees();
    EXPECT_EQ(countOfType(136), 0);
}

TEST_F(Worldgen, NoTreeGrowsUnderASelectableUnit) {
    place(kTank, kKitRed, 3, 3);
    MapByteGrid grid(gMapWidth, gMapHeight);
    for (int i = 0; i < 50; ++i) MarkTreeSquare(grid, 3, 3, 150);
    EXPECT_EQ(grid[3][3], 0);
    // The control: the free neighbour has the same grass colour and soon gets a mark, so it is the
    // tank that keeps (3, 3) bare. The loop stops at the first mark.
    for (int i = 0; i < 50 && !grid[4][4]; ++i) MarkTreeSquare(grid, 4, 4, 150);
    EXPECT_EQ(grid[4][4], 1);
    MarkTreeSquare(grid, -1, 4, 150);  // off the map: nothing
}

TEST_F(Worldgen, TreesCoverFertileLandOnlyWithTheirMarkersUnselected) {
    gMineralDeposits.append(MineralInfo{});
    useMap(48, 48);
    // The water rows are also painted blue, which makes them infertile; this is why no tree may
    // stand above row 10.
    fillTerrain(0, 0, 48, 10, kTerrainWater);
    PlantTrees();
    const int trees = countOfType(136);
    EXPECT_GT(trees, 0);
    for (UNITINFO* unit : allUnits()) {
        EXPECT_EQ(unit->unit_type, 136);
        EXPECT_GE(unit->grid_y, 10);
        EXPECT_EQ(unit->team, kAlienTeam);
    }
}

// ---------------------------------------------------------------------------------------
// Creatures.

struct HerdCase {
    // The group size passed in, and how it should divide; adults and babies add up to the size.
    int size, adults, babies;
};

class WorldgenHerd : public Worldgen, public testing::WithParamInterface<HerdCase> {};

// The members fill rings round the given square, whose own square stays empty. Ring 1 starts at (5
// - 1, 5 + 1 - 1) = (4, 5), so the first adult stands there, becomes entry 0 of the pack, and has
// its own square as its movement target.
TEST_P(WorldgenHerd, HerdsSplitIntoAdultsAndBabiesInTheLeadersPack) {
    const HerdCase& herd = GetParam();
    PlaceCreatureGroup(5, 5, 137, herd.size);
    EXPECT_EQ(countOfType(137), herd.adults);
    EXPECT_EQ(countOfType(138), herd.babies);
    // The group's square (5, 5) passes; ring 1's first member is (4, 5): the leader.
    const auto atLeader = unitsAt(4, 5);
    ASSERT_EQ(atLeader.size(), 1u);
    UNITINFO* leader = atLeader[0];
    EXPECT_EQ(leader->unit_type, 137);
    EXPECT_EQ(leader->MoveTo_grid_x, 4);
    EXPECT_EQ(leader->MoveTo_grid_y, 5);
    ASSERT_NE(leader->pack, nullptr);
    EXPECT_EQ(leader->pack->count(), herd.size);
    EXPECT_EQ(leader->pack->itemAt(0), leader);
    // Comparing pointers proves there is one shared pack, not several with equal contents.
    for (UNITINFO* unit : unitsIn(gMobileUnits)) EXPECT_EQ(unit->pack, leader->pack);
    EXPECT_TRUE(unitsAt(5, 5).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorldgenHerd,
                         testing::Values(HerdCase{2, 1, 1}, HerdCase{4, 2, 2}, HerdCase{10, 4, 6}),
                         [](const testing::TestParamInfo<HerdCase>& info) {
                             return "Size" + std::to_string(info.param.size);
                         });

// Unlike herds, the brood does not spread out: the group's own square holds all of them, one more
// than the size asked for.
TEST_F(Worldgen, AKnibBroodOfThreeIsFourKnibsOnOneSquare) {
    PlaceCreatureGroup(7, 8, 139, 3);
    EXPECT_EQ(countOfType(139), 4);
    EXPECT_EQ(unitsAt(7, 8).size(), 4u);
}

// For a size above 1 the seal needs the 4 x 4 water block of CheckAreaTerrain. A pond 3 wide
// cannot hold one, and in the lake from column 20 the first square with a block round it is 21,
// since the block begins one square before it.
TEST_F(Worldgen, SealsOnlyWhereAFourByFourWaterBlockIs) {
    fillTerrain(2, 2, 5, 5, kTerrainWater);      // 3 x 3: too small
    fillTerrain(20, 20, 26, 26, kTerrainWater);  // 6 x 6 lake
    PlaceCreatureGroup(0, 0, 140, 3);
    ASSERT_EQ(countOfType(140), 1);  // one seal, whatever the size
    const UNITINFO* seal = unitsIn(gMobileUnits)[0];
    EXPECT_EQ(seal->grid_x, 21);
    EXPECT_EQ(seal->grid_y, 21);
    EXPECT_TRUE(CheckAreaTerrain(seal->grid_x, seal->grid_y, 2, 8));
}

// Size 1 takes the weaker test, so the pond that was refused for size 2 now serves, at its first
// square (2, 2).
TEST_F(Worldgen, NoSealWithoutAFourByFourWaterBlock) {
    fillTerrain(2, 2, 5, 5, kTerrainWater);
    PlaceCreatureGroup(0, 0, 140, 2);
    EXPECT_EQ(countOfType(140), 0);
    PlaceCreatureGroup(0, 0, 140, 1);  // a single seal needs one water square only
    ASSERT_EQ(countOfType(140), 1);
    EXPECT_EQ(unitsIn(gMobileUnits)[0]->grid_x, 2);
    EXPECT_EQ(unitsIn(gMobileUnits)[0]->grid_y, 2);
}

// The only land lies at (3, 0), behind the start (31, 5) on both axes, so the search has to wrap
// past the last column and also go back over the earlier rows.
TEST_F(Worldgen, TheGroupSearchWrapsFromTheLastColumnToTheFirst) {
    fillTerrain(0, 0, 32, 32, kTerrainWater);
    setTerrain(3, 0, kTerrainLand);
    PlaceCreatureGroup(31, 5, 141, 1);
    ASSERT_EQ(countOfType(141), 1);
    EXPECT_EQ(unitsIn(gMobileUnits)[0]->grid_x, 3);
}

// The counts build up over the calls: the first adds creatures but no snow devil, the second adds
// exactly one once the world setting is 6, and the third, with an unknown level, must leave that
// one alone.
TEST_F(Worldgen, SnowDevilsOnlyOnSnowWorlds) {
    useMap(64, 64);
    PlaceAlienCreatures(1);
    EXPECT_EQ(countOfType(141), 0);
    EXPECT_GT(countOfType(139), 0);
    gSettings.setInt(kSettingWorld, 6);
    PlaceAlienCreatures(1);
    EXPECT_EQ(countOfType(141), 1);
    PlaceAlienCreatures(3);  // not a level: nothing more
    EXPECT_EQ(countOfType(141), 1);
}

// ---------------------------------------------------------------------------------------
// Golden worlds.

/** The fixture world: 32 x 32 with a lake, a rough strip and a shore, red and green
 *  present, one cargo tank for red, trees of four images; the whole new-world sequence
 *  of the game start with alien life at level 2. */
std::string generateFixtureWorld(uint32_t seed) {
    // Static because the unit type table keeps the pointer after this function returns. The value
    // 4 gives trees the images 0 to 3, shown after the slash in the text.
    static const uint8_t kTreeAnimation[kAnimDataSize] = {4};  // four tree images
    gUnitTypes[136].animationData = kTreeAnimation;
    // Paints on the land map that SetUp left, so the function needs a fresh fixture each time; a
    // second call without a reset would build on the first world.
    fillTerrain(18, 4, 28, 12, kTerrainWater);
    fillTerrain(17, 4, 18, 12, kTerrainShore);
    fillTerrain(4, 22, 12, 24, kTerrainKind16);
    gStartLocations[0].x = 6;
    gStartLocations[0].y = 6;
    gStartLocations[1].x = 24;
    gStartLocations[1].y = 24;
    int32_t tank = kTank;
    gStartLocations[0].cargo.append(&tank);
    // Must come before PlaceResourceDeposits, which seeds the generator from it. The steps after
    // that draw on from the same stream, so their order, with the teams from 5 down to 0, is part
    // of the expected result.
    gGameSeed = seed;
    PlaceResourceDeposits();
    PlaceFlags();
    for (int team = 5; team >= 0; --team) {
        if (gTeams[team].kind != kTeamNone) CreateStartingUnits(team);
    }
    PlantTrees();
    PlaceAlienCreatures(2);

    // One line for the wind, one per deposit, then the units of each list as tokens of
    // type@x,y (and /angle for trees), ten to a line.
    std::ostringstream out;
    out << "wind " << int(gWindDirection) << " " << int(gWindStrength) << "\n";
    for (int i = 1; i < gMineralDeposits.count(); ++i) {
        const MineralInfo& d = gMineralDeposits[i];
        out << "deposit " << i << " kind " << d.kind << " at " << d.x << "," << d.y << " amount " << int(d.amount)
            << "\n";
    }
    int tokens = 0;
    for (UNITINFO* unit : allUnits()) {
        // The markers are skipped because the deposit lines above already describe them.
        if (unit->unit_type == kMaterialDeposit || unit->unit_type == kGoldDeposit) continue;
        out << unit->unit_type << "t" << int(unit->team) << "@" << unit->grid_x << "," << unit->grid_y;
        if (unit->unit_type == kTree) out << "/" << int(unit->angle);
        // Every tenth token ends its line. When the total is a multiple of ten, the newline
        // written after the loop makes an empty line, which is why the expected text ends with
        // one.
        out << (++tokens % 10 == 0 ? "\n" : " ");
    }
    out << "\n";
    return out.str();
}

TEST_F(Worldgen, GoldenWorldOfSeedOne) {
    const std::string world = generateFixtureWorld(1);
    // The wind line can be checked by hand from the draws of seed 1: 41 x 8 / 32768 = 0 and 18467
    // x 3 / 32768 = 1. Deposits 1 and 2 are the start deposits of the two teams. Within a list,
    // units created later come first, so the trees precede the bases.
    const char* expected = R"(wind 0 1
deposit 1 kind 1 at 6,6 amount 16
deposit 2 kind 1 at 24,24 amount 16
deposit 3 kind 1 at 7,16 amount 3
deposit 4 kind 1 at 19,6 amount 11
deposit 5 kind 2 at 7,0 amount 3
138t6@8,16 138t6@8,15 138t6@7,15 137t6@6,15 137t6@6,16 138t6@4,19 138t6@4,18 138t6@3,18 138t6@2,18 138t6@1,18
138t6@3,19 137t6@2,19 137t6@1,19 137t6@1,22 137t6@1,20 140t6@19,5 140t6@19,5 139t6@8,4 139t6@8,4 139t6@8,4
139t6@8,4 139t6@8,4 139t6@1,23 139t6@1,23 139t6@1,23 139t6@1,23 139t6@1,23 139t6@1,23 139t6@1,23 139t6@14,9
139t6@14,9 139t6@14,9 139t6@14,9 139t6@14,9 139t6@14,9 139t6@14,9 139t6@14,9 139t6@14,9 139t6@12,17 139t6@12,17
139t6@12,17 139t6@12,17 139t6@12,17 139t6@12,17 139t6@12,17 139t6@12,17 38t0@7,5 136t6@29,18/3 136t6@27,26/3 136t6@24,20/0
136t6@22,31/3 136t6@20,23/3 136t6@18,15/2 136t6@18,14/0 136t6@18,13/0 136t6@18,12/3 136t6@17,15/3 136t6@17,14/3 136t6@17,13/2 136t6@17,12/2
136t6@16,15/1 136t6@16,14/2 136t6@16,13/0 136t6@15,16/3 136t6@15,15/0 136t6@15,14/0 136t6@15,13/0 136t6@15,12/3 136t6@15,11/0 136t6@15,7/3
136t6@14,15/1 136t6@14,14/2 136t6@14,13/0 136t6@14,12/0 136t6@14,11/2 136t6@13,19/0 136t6@13,16/1 136t6@13,11/0 136t6@12,16/1 136t6@12,11/2
136t6@12,0/1 136t6@11,19/0 136t6@11,18/0 136t6@11,16/0 136t6@11,15/1 136t6@11,14/0 136t6@11,13/3 136t6@11,12/3 136t6@11,11/3 136t6@10,19/1
136t6@10,18/2 136t6@10,17/3 136t6@10,16/3 136t6@10,15/3 136t6@10,14/0 136t6@10,13/0 136t6@10,12/0 136t6@9,19/3 136t6@9,18/1 136t6@9,17/0
136t6@9,16/0 136t6@8,21/0 136t6@8,20/1 136t6@8,19/3 136t6@8,18/0 136t6@8,17/2 136t6@8,16/3 136t6@7,21/1 136t6@7,20/3 136t6@7,18/1
136t6@7,17/3 136t6@7,16/2 136t6@7,15/3 136t6@6,18/3 136t6@6,17/3 136t6@6,16/2 136t6@6,15/3 136t6@5,18/1 136t6@5,17/1 136t6@5,16/1
136t6@5,15/2 136t6@5,14/3 136t6@5,13/1 136t6@4,31/1 136t6@4,17/2 136t6@4,16/1 136t6@4,15/1 136t6@4,14/0 136t6@3,16/0 136t6@3,15/3
136t6@2,16/1 136t6@2,15/0 136t6@1,11/0 136t6@0,4/0 21t0@6,5 21t0@5,5 28t0@6,6 21t1@24,23 21t1@23,23 28t1@24,24

)";
    EXPECT_EQ(world, expected);
}

TEST_F(Worldgen, AnotherSeedGivesAnotherWorld) {
    const std::string first = generateFixtureWorld(1);
    // Resets the world by hand between the two runs; the test framework still runs its own
    // TearDown at the end.
    TearDown();
    SetUp();
    const std::string second = generateFixtureWorld(2);
    EXPECT_NE(first, second);
}

TEST_F(Worldgen, TheSameSeedTwiceGivesTheSameWorld) {
    const std::string first = generateFixtureWorld(4242);
    // The generator's state is compared as well as the text, because an extra draw at the end of
    // generation would leave the world unchanged and still shift what is drawn afterwards.
    const uint32_t state = WorldRandomState();
    TearDown();
    SetUp();
    const std::string second = generateFixtureWorld(4242);
    EXPECT_EQ(first, second);
    EXPECT_EQ(WorldRandomState(), state);
}

}  // namespace
