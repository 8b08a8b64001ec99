// A new game's computer team set-up: the land areas of small fixture maps (their start squares
// and isolation), the strategy weights and choice, the continent a second team gets, a team
// with nowhere to start; the starting purchases by strategy and clan; the upgrade goals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/mapanalysis.h"
#include "ai/mapgrid.h"
#include "ai/planner.h"
#include "core/clans.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/world/worldkit.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr uint8_t kKitBlue = 2;

// The tests write straight into global tables: settings, start squares, planner records and the
// terrain map. This fixture brings them to a known state before each test and puts back the
// settings rows it saved, so one test's clan, gold or start square can't change the outcome of the
// next.
class MapAnalysis : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // Only these integer rows are put back afterwards. A test that sets another row has to add
        // it to this list, or its value stays for the tests that follow.
        for (int row : {int(kSettingOpponent), int(kSettingProximityRange), int(kSettingStartGold), kSettingRedTeamClan + kKitGreen,
                        kSettingRedTeamClan + kKitBlue})
            fSaved.emplace_back(row, gSettings.getInt(row));
        // Green's text is stored first and blue's second. TearDown reads them back by index, so
        // both places must keep this order.
        for (int team : {kKitGreen, kKitBlue}) {
            char text[80] = {};
            gSettings.getText(kSettingRedStrategy + team, text, sizeof text);
            fStrategies.emplace_back(text);
        }
        // The start squares of different teams keep apart by this range plus 4, so the fixture
        // works with a distance of 8. The strategy weights expected further down hold for the
        // opponent setting 3 on the next line.
        gSettings.setInt(kSettingProximityRange, 4);
        gSettings.setInt(kSettingOpponent, 3);
        ClearForbiddenUnitTypes();
        ResetComputerPlannerRecords();
        // A fixed seed makes the draws repeat from run to run. Tests that compare several draws
        // seed again in their own loops.
        SeedComputerRandom(11);
        for (StartLocation& start : gStartLocations) start = StartLocation();
    }
    void TearDown() override {
        for (StartLocation& start : gStartLocations) start = StartLocation();
        ResetComputerPlannerRecords();
        for (const auto& [row, value] : fSaved) gSettings.setInt(row, value);
        gSettings.setText(kSettingRedStrategy + kKitGreen, fStrategies[0].c_str());
        gSettings.setText(kSettingRedStrategy + kKitBlue, fStrategies[1].c_str());
        // The catalogues are built again only after the clan rows are back, because a catalogue
        // follows the clan set at the time it is made.
        for (int team : {kKitGreen, kKitBlue}) InitTeamCatalogue(team);
        WorldKit::TearDown();
    }
    /** A map drawn by rows: '#' land, anything else water. */
    static void draw(const std::vector<std::string>& rows) {
        // The width comes from the first row, so there must be at least one row and no row may be
        // longer than the first: a longer one would run on into the squares of the row below it.
        makeMap(int16_t(rows[0].size()), int16_t(rows.size()));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                gTerrainMap[y * size_t(gMapWidth) + x] = rows[y][x] == '#' ? kTerrainLand : kTerrainWater;
    }
    /** A map of the size, land where the test says. */
    template <class Land>
    static void paint(int16_t width, int16_t height, Land land) {
        // The function is asked once for each square with its column and row, and the terrain is
        // stored row by row: on a map 30 wide, square (2, 4) is element 4 * 30 + 2 = 122.
        makeMap(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                gTerrainMap[size_t(y) * size_t(width) + size_t(x)] = land(x, y) ? kTerrainLand : kTerrainWater;
    }
    static ComputerPlayer& planner(int team) { return gComputerPlayers[team]; }
    static bool blockIsLand(const StartLocation& start) {
        // The start square is the top left corner of the block, so the squares checked lie to its
        // right and below it. One square of another terrain is enough to fail.
        for (int dx = 0; dx < kStartBlockSide; ++dx)
            for (int dy = 0; dy < kStartBlockSide; ++dy)
                if (GetTerrain(start.x + dx, start.y + dy) != kTerrainLand) return false;
        return true;
    }
    std::vector<std::pair<int, int32_t>> fSaved;
    std::vector<std::string> fStrategies;
};

// Land areas ----------------------------------------------------------------------------

TEST_F(MapAnalysis, AContinentNumbersItsLandAndFindsItsStartSquares) {
    draw({
        "#####....",
        "#####..##",
        "#####..##",
        "#####....",
    });
    MapByteGrid land;
    BuildLandGrid(land);
    {
        // Both continents write their numbers into the one grid, so each needs a number of its
        // own. The inner block ends their lives before the last two checks, which look at what
        // their destructors leave in the grid.
        Continent big(&land, 3, PackSquare(0, 0), true);
        Continent small(&land, 4, PackSquare(7, 1), true);
        EXPECT_EQ(big.size, 20);
        // The right and bottom edges lie one past the last land square: the land fills columns 0
        // to 4 and rows 0 to 3, which gives 5 and 4.
        EXPECT_EQ(big.right, 5);
        EXPECT_EQ(big.bottom, 4);
        EXPECT_EQ(small.size, 4);
        // A start needs a block of four by four squares. From column 1 it covers columns 1 to 4,
        // which are land; from column 2 it would reach column 5, which is water.
        EXPECT_TRUE(big.isStartSite(false, kKitGreen, 1, 0));
        EXPECT_FALSE(big.isStartSite(false, kKitGreen, 2, 0)) << "its block leaves the continent";
        EXPECT_FALSE(small.hasStartSite(false, kKitGreen)) << "two by two only";
        // Another team's start square keeps the site away within proximity_range + 4.
        int32_t constructor = kConstructor;
        gStartLocations[kKitBlue].cargo.append(&constructor);
        gStartLocations[kKitBlue].x = 8;
        gStartLocations[kKitBlue].y = 3;
        // Blue's start at (8, 3) is seven columns and three rows from (1, 0), inside the distance
        // of 4 + 4 = 8. The next check passes because the same start then belongs to the team that
        // asks.
        EXPECT_FALSE(big.isStartSite(true, kKitGreen, 1, 0));
        EXPECT_TRUE(big.isStartSite(true, kKitBlue, 1, 0)) << "its own start does not count";
        EXPECT_EQ(land[7][1], 4);
    }
    EXPECT_EQ(land[0][0], 0) << "cleared on destruction";
    EXPECT_EQ(land[7][1], 0);
}

TEST_F(MapAnalysis, AnotherContinentFiveStraightSquaresAwayIsInReachSixIsNot) {
    for (const int gap : {5, 6}) {
        SCOPED_TRACE(gap);
        // The gap is counted from the last land column of the first block to the first of the
        // second. With 5 the blocks fill columns 2 to 5 and 10 to 13, with four columns of water
        // between them; with 6 the second starts at column 11.
        paint(30, 12, [gap](int x, int y) { return y >= 4 && y < 8 && ((x >= 2 && x < 6) || (x >= 5 + gap && x < 9 + gap)); });
        MapByteGrid land;
        BuildLandGrid(land);
        Continent first(&land, 3, PackSquare(2, 4), false);
        Continent second(&land, 4, PackSquare(5 + gap, 4), false);
        ASSERT_TRUE(first.isSmall());
        first.testIsolation();
        EXPECT_EQ(first.isolated, gap == 6 ? 1 : 0);
    }
    // A large continent is never isolated.
    paint(30, 12, [](int x, int) { return x < 12; });
    MapByteGrid land;
    BuildLandGrid(land);
    Continent large(&land, 3, PackSquare(0, 0), false);
    EXPECT_FALSE(large.isSmall());
    large.testIsolation();
    EXPECT_EQ(large.isolated, 0);
}

// Strategy and start --------------------------------------------------------------------

TEST_F(MapAnalysis, OneLargeContinentAtDifficultyThreeWeighsTheTankHordeSixAndNoScoutHorde) {
    paint(24, 24, [](int, int) { return true; });
    gSettings.setInt(kSettingStartGold, 150);
    ASSERT_TRUE(planner(kKitGreen).analyseMap());
    const int16_t* weights = planner(kKitGreen).strategyWeights;
    EXPECT_EQ(weights[kStrategyTankHorde], 6);
    EXPECT_EQ(weights[kStrategyScoutHorde], 0);
    EXPECT_EQ(weights[kStrategyMissiles], 1);
    EXPECT_EQ(weights[kStrategyCombinedArms], 2);
    EXPECT_EQ(weights[kStrategyAir], 0) << "no small continent";
    EXPECT_EQ(weights[kStrategyEspionage], 0);
    EXPECT_TRUE(blockIsLand(gStartLocations[kKitGreen]));
    // Two units are aboard even when a strategy buys nothing, so only a count above two shows that
    // the purchases ran.
    EXPECT_GT(gStartLocations[kKitGreen].cargo.count(), 2) << "the strategy bought units";
    EXPECT_GE(planner(kKitGreen).minePercent, 0);
    EXPECT_GE(planner(kKitGreen).groupSize, 0);
}

TEST_F(MapAnalysis, AStrategySettingTheMapDoesNotSuitEndsInADrawThatNeverGivesEspionage) {
    paint(24, 24, [](int, int) { return true; });
    // The first two name strategies whose weight is 0 on a map of one large continent, and the
    // third asks for a draw outright. All three have to end in the same weighted draw, and the
    // changing case shows that the text is compared without regard to it.
    for (const char* setting : {"Air", "ESPIONAGE", "random"}) {
        SCOPED_TRACE(setting);
        gSettings.setText(kSettingRedStrategy + kKitGreen, setting);
        std::set<int32_t> drawn;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            // analyseMap leaves its results in the planner record and in the start squares. Both
            // are cleared for each round, so that the seed is the only thing that differs between
            // two draws.
            ResetComputerPlannerRecords();
            for (StartLocation& start : gStartLocations) start = StartLocation();
            // The multiplication spreads the small neighbouring seeds 1 to 12 over the 32-bit
            // range. The product may overflow, which simply wraps for an unsigned type.
            SeedComputerRandom(seed * 0x9E3779B9u);
            ASSERT_TRUE(planner(kKitGreen).analyseMap());
            drawn.insert(planner(kKitGreen).strategy);
        }
        EXPECT_FALSE(drawn.count(kStrategyAir));
        EXPECT_FALSE(drawn.count(kStrategyEspionage));
        EXPECT_FALSE(drawn.count(kStrategyRandom));
        // The set keeps one copy of equal results, so a size above one means that at least two
        // seeds gave different strategies.
        EXPECT_GT(drawn.size(), 1u) << "a draw, not one fixed answer";
    }
    // A setting the map suits is taken, whatever its case.
    gSettings.setText(kSettingRedStrategy + kKitGreen, "Tank Horde");
    ResetComputerPlannerRecords();
    for (StartLocation& start : gStartLocations) start = StartLocation();
    ASSERT_TRUE(planner(kKitGreen).analyseMap());
    EXPECT_EQ(planner(kKitGreen).strategy, kStrategyTankHorde);
}

TEST_F(MapAnalysis, ASecondComputerTeamStartsOnTheOtherContinent) {
    // Land fills columns 0 to 14 and 25 to 39, two continents of the same size with ten columns of
    // water between them. Neither side is better by its area.
    paint(40, 20, [](int x, int) { return x < 15 || x >= 25; });
    gTeams[kKitBlue].kind = kTeamComputer;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        ResetComputerPlannerRecords();
        for (StartLocation& start : gStartLocations) start = StartLocation();
        SeedComputerRandom(seed * 0x9E3779B9u);
        ASSERT_TRUE(planner(kKitGreen).analyseMap());
        // Blue has to come second: it can only keep away from a start that green has already
        // written to gStartLocations.
        ASSERT_TRUE(planner(kKitBlue).analyseMap());
        const StartLocation& green = gStartLocations[kKitGreen];
        const StartLocation& blue = gStartLocations[kKitBlue];
        EXPECT_TRUE(blockIsLand(green));
        EXPECT_TRUE(blockIsLand(blue));
        // Each side is true for a start on the left continent, so the check asks for one team on
        // each and doesn't care which of them went left.
        EXPECT_NE(green.x < 15, blue.x < 15) << "green at " << green.x << ", blue at " << blue.x;
    }
    // This fixture's TearDown restores settings and not team kinds, so the test puts the kind back
    // itself.
    gTeams[kKitBlue].kind = kTeamNone;
}

TEST_F(MapAnalysis, ATeamWithoutAFourByFourBlockOfLandLeavesTheGame) {
    paint(24, 24, [](int x, int) { return x % 4 != 3; });  // strips three squares wide
    // No run of land is wider than three columns, so no block of four fits anywhere. The analysis
    // reports this by returning false, and it also takes the team out of the game and leaves its
    // cargo empty.
    EXPECT_FALSE(planner(kKitGreen).analyseMap());
    EXPECT_EQ(gTeams[kKitGreen].kind, kTeamNone);
    EXPECT_EQ(gStartLocations[kKitGreen].cargo.count(), 0);
    gTeams[kKitGreen].kind = kTeamComputer;
}

// Starting purchases --------------------------------------------------------------------

class StartingPurchases : public MapAnalysis {
protected:
    /** Green's purchases by the strategy for the clan with the credit. */
    static std::vector<int32_t> buy(int32_t strategy, int16_t clan, int32_t credit) {
        // The clan row comes first because InitTeamCatalogue builds the costs from it, and the
        // purchases are paid at those costs.
        gSettings.setInt(kSettingRedTeamClan + kKitGreen, clan);
        InitTeamCatalogue(kKitGreen);
        // The clan's own gold is added to the start gold when the credit is worked out, so it is
        // taken off here. For a credit of 200 and a clan with 50, the setting becomes 150 and the
        // sum is 200 again.
        gSettings.setInt(kSettingStartGold, credit - gClanAttributes.gold(clan));
        ComputerPlayer& green = planner(kKitGreen);
        green.strategy = strategy;
        green.clan = clan;
        // The strategy and clan are set by hand, so no map analysis is needed. The purchases
        // replace the cargo of an earlier call, which lets a test call buy several times and
        // compare each result by itself.
        green.buyStartingUnits();
        std::vector<int32_t> cargo;
        const SmartArray& list = gStartLocations[kKitGreen].cargo;
        for (int i = 0; i < list.count(); ++i) cargo.push_back(list.at<int32_t>(i));
        return cargo;
    }
    static int16_t cost(int32_t type) { return GetUnitTypeCost(type, kKitGreen); }
};

TEST_F(StartingPurchases, AScriptBuysInOrderRepeatsAndEndsWhereAStopStepFails) {
    // The clan is set here as well as in buy, because cost() reads the catalogue and is called
    // before buy makes it.
    gSettings.setInt(kSettingRedTeamClan + kKitGreen, 6);
    InitTeamCatalogue(kKitGreen);
    const int32_t credit = cost(kEngineer) + cost(kBulldozer) + 3 * cost(kScout);
    // The credit pays for one Engineer, one Bulldozer and three Scouts, and what is added is one
    // short of a fourth Scout. The script therefore repeats its Scout step three times and stops
    // there. The Constructor and the first Engineer in the list cost nothing.
    const std::vector<int32_t> cargo = buy(kStrategyScoutHorde, 6, credit + cost(kScout) - 1);
    EXPECT_EQ(cargo, (std::vector<int32_t>{kConstructor, kEngineer, kEngineer, kBulldozer, kScout, kScout, kScout}));
    EXPECT_EQ(gStartLocations[kKitGreen].gold, cost(kScout) - 1) << "the credit left is the start gold";
}

TEST_F(StartingPurchases, ClanEightSkipsTheMarkedBuysAndGetsItsFreePurchases) {
    const std::vector<int32_t> usual = buy(kStrategyScoutHorde, 6, cost(kEngineer) + cost(kBulldozer) + cost(kScout));
    EXPECT_EQ(usual, (std::vector<int32_t>{kConstructor, kEngineer, kEngineer, kBulldozer, kScout}));
    gSettings.setInt(kSettingRedTeamClan + kKitGreen, 8);
    InitTeamCatalogue(kKitGreen);
    const int32_t credit = cost(kBulldozer) + cost(kScout);
    gSettings.setInt(kSettingStartGold, credit - gClanAttributes.gold(8));
    SmartArray scratch(10, 4);
    // The free purchases are made once into a scratch array only to learn their number. They stand
    // between the two units each team starts with and the bought ones, so the first purchase of
    // the script is at index 2 + free.
    const int free = AddStartingPurchases(kKitGreen, scratch);
    const std::vector<int32_t> eight = buy(kStrategyScoutHorde, 8, credit);
    // This has to be an ASSERT: the lines below index the vector, and a short one must end the
    // test before they run.
    ASSERT_EQ(int(eight.size()), 2 + free + 2);
    EXPECT_EQ(eight[size_t(2 + free)], kBulldozer) << "the Engineer marked ? is not bought";
    EXPECT_EQ(eight[size_t(3 + free)], kScout);
}

TEST_F(StartingPurchases, ClanNineBuysAlienFormsAtTheHumanCostAndSkipsTypesWithoutOne) {
    gSettings.setInt(kSettingRedTeamClan + kKitGreen, 9);
    InitTeamCatalogue(kKitGreen);
    // The credit is the exact sum of the seven units the script pays for. It leaves nothing for a
    // Minelayer, so a script that paid for one would run short of the last units or end with other
    // gold than 0.
    int32_t credit = 0;
    for (int32_t type : {kEngineer, kScanner, kMissileCrawler, kBulldozer, kEngineer, kTank, kConstructor})
        credit += cost(type);
    const std::vector<int32_t> cargo = buy(kStrategyDefensive, 9, credit);
    EXPECT_EQ(cargo, (std::vector<int32_t>{kAlienConstructor, kAlienEngineer, kAlienEngineer, kAlienScanner,
                                           kBiobombCrawler, kAlienBulldozer, kAlienEngineer, kShockTank,
                                           kAlienConstructor}))
        << "no Minelayer: it has no alien form";
    EXPECT_EQ(gStartLocations[kKitGreen].gold, 0) << "each paid at the human type's cost";
    EXPECT_EQ(AlienTypeFor(kMinelayer), -1);
    EXPECT_EQ(AlienTypeFor(kRepairUnit), -1);
    EXPECT_EQ(AlienTypeFor(kAwacs), kAlienAwacs);
}

TEST_F(StartingPurchases, NoScriptBuysMoreThanTwentyUnits) {
    for (int32_t strategy = 1; strategy < kStrategyCount; ++strategy) {
        SCOPED_TRACE(strategy);
        // The credit is large enough for the limit to end the purchases and not the money. The
        // twenty include the two units a team gets without buying, which are the two left over for
        // strategy 0 below.
        EXPECT_EQ(buy(strategy, 3, 30000).size(), 20u);
    }
    EXPECT_EQ(buy(kStrategyRandom, 3, 30000).size(), 2u) << "strategy 0 buys nothing";
}

// Upgrade goals -------------------------------------------------------------------------

TEST_F(StartingPurchases, WithNothingInProductionEveryProducibleTypeAimsAtTwiceItsBase) {
    UnitCensus& census = gUnitCensus[kKitGreen];
    // The census is copied whole and put back at the end, because the test empties it and then
    // makes the Tank the only type green can produce.
    const UnitCensus saved = census;
    census.clear();
    census.producible[kTank] = 1;
    ComputerPlayer& green = planner(kKitGreen);
    green.strategy = kStrategyTankHorde;
    green.targetTeam = kKitRed;
    UnitCatalogue& catalogue = *gTeams[kKitGreen].catalogue;
    const UnitValues* base = catalogue.baseValues(kTank);
    ASSERT_TRUE(gUnitTypes[kTank].flags & kUpgradeable);
    // The Tank's armor is upgraded to twice its base already.
    auto* upgraded = new UnitValues(*base);
    upgraded->armor = int16_t(2 * base->armor);
    catalogue.setCurrentValues(kTank, upgraded);
    green.chooseUpgradeGoals();
    const TeamRecord& record = gTeams[kKitGreen];
    // A goal is twice the base value, so a base attack of 16 would give 32. It is set only while
    // the current value is below it, which is why the armor, already doubled, keeps 0.
    EXPECT_EQ(record.upgrade_targets[kTank][kAttributeAttack], 2 * base->attack);
    EXPECT_EQ(record.upgrade_targets[kTank][kAttributeArmor], 0) << "already at twice its base";
    for (int type = 0; type < kUnitTypeCount; ++type)
        for (int attribute = 0; attribute < kUpgradeAttributeCount; ++attribute) {
            if (type == kTank) {
                // This is an upper bound and not an equality, since an attribute that has reached
                // its goal keeps 0, as the armor does here.
                EXPECT_LE(record.upgrade_targets[type][attribute], 2 * base->attribute(attribute));
            } else {
                EXPECT_EQ(record.upgrade_targets[type][attribute], 0) << type;
            }
        }
    catalogue.setCurrentValues(kTank, catalogue.baseValues(kTank));
    census = saved;
}

}  // namespace
