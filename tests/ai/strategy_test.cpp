// Strategies and counter lists: the fixed lists by difficulty, refused types, the strategy
// multipliers, the weighted draw and the merge, the counter types against an enemy unit, the
// clan choice and the mine share.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "ai/airandom.h"
#include "ai/planner.h"
#include "ai/strategy.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/world/worldkit.h"
#include "world/mapstate.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/worldrandom.h"

namespace {


// Checks how a planner's counter lists are built, weighted, merged and drawn from, and how the
// strategy steers the clan and the share of mines. Tests take green's planner from greenAt(),
// which resets it at a difficulty; the reset builds the lists from that difficulty and from the
// forbidden types of the moment. A test then changes the strategy, census, terrain or known
// enemies and reads weights by type number. The difficulty setting, the forbidden types and the
// planners are global and are restored or reset in TearDown.
class Strategies : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        fOpponent = gSettings.getInt(kSettingOpponent);
        ClearForbiddenUnitTypes();
    }
    void TearDown() override {
        ClearForbiddenUnitTypes();
        ResetComputerPlannerRecords();
        gSettings.setInt(kSettingOpponent, fOpponent);
        WorldKit::TearDown();
    }
    /** Green's planner reset at the difficulty. */
    static ComputerPlayer& greenAt(int32_t difficulty) {
        // The setting has to be written before the reset, which reads it to choose the elements of
        // the lists.
        gSettings.setInt(kSettingOpponent, difficulty);
        gComputerPlayers[kKitGreen].reset(kKitGreen);
        return gComputerPlayers[kKitGreen];
    }
    static std::vector<std::pair<int32_t, int16_t>> elements(const TypeWeightList& list) {
        std::vector<std::pair<int32_t, int16_t>> out;
        // Keeps the order of the list, so comparisons check positions as well as contents.
        for (int i = 0; i < list.count(); ++i) out.emplace_back(int32_t(list.at(i).type), int16_t(list.at(i).weight));
        return out;
    }
    /** A stream whose next draw r satisfies the test. */
    template <class Want>
    static RandomStream streamDrawing(Want want) {
        // Tries seeds from 1 up until the first draw fits. The probe has used up that draw, so a
        // new stream with the same seed is returned. The loop ends only if some seed satisfies the
        // test.
        for (uint32_t seed = 1;; ++seed) {
            RandomStream probe(seed);
            if (want(probe.next())) return RandomStream(seed);
        }
    }
    int32_t fOpponent = 0;
};

TEST_F(Strategies, NamesByNumber) {
    EXPECT_STREQ(gStrategyNames[0], "random");
    EXPECT_STREQ(gStrategyNames[5], "scout horde");
    EXPECT_STREQ(gStrategyNames[9], "espionage");
}

TEST_F(Strategies, ListsHoldTheirElementsByDifficulty) {
    using E = std::vector<std::pair<int32_t, int16_t>>;
    EXPECT_EQ(elements(greenAt(0).counterFighter), (E{{42, 3}, {52, 3}, {59, 1}, {88, 3}, {98, 3}, {104, 3}}));
    // Difficulty 2 puts its two extra elements at the front, so the shared ones move: type 42 goes
    // from index 0 to index 2.
    EXPECT_EQ(elements(greenAt(2).counterFighter),
              (E{{23, 3}, {79, 3}, {42, 3}, {52, 3}, {59, 1}, {88, 3}, {98, 3}, {104, 3}}));
    EXPECT_EQ(elements(greenAt(5).counterSubmarine), (E{{53, 1}, {99, 1}}));
    EXPECT_EQ(greenAt(0).counterScout.count(), 16);
    EXPECT_EQ(greenAt(3).counterScout.count(), 26);
}

TEST_F(Strategies, AForbiddenTypeKeepsItsPlaceAndIsNeverDrawn) {
    // Set before greenAt(), because the lists take account of forbidden types when they are built.
    gForbiddenUnitTypes[38] = 1;  // the Tank
    ComputerPlayer& green = greenAt(0);
    const TypeWeightList& tanks = green.counterTank;
    EXPECT_EQ(int32_t(tanks.at(0).type), kNoUnitType);
    EXPECT_EQ(int16_t(tanks.at(0).weight), 0);
    // The refused Tank still fills its slot, so the count and the positions of the other elements
    // do not change.
    EXPECT_EQ(tanks.count(), 15);
    EXPECT_EQ(WeightOfType(tanks, 38), 0);
    RandomStream random(7);
    for (int i = 0; i < 500; ++i) EXPECT_NE(PickWeightedType(tanks, random), 38);

    TypeWeightList refused;
    refused.append(TypeWeight(38, 5));
    refused.append(TypeWeight(38, 9));
    // Both elements are of the forbidden type, so no weight is left and the answer is no type, not
    // the Tank.
    EXPECT_EQ(PickWeightedType(refused, random), kNoUnitType);
}

TEST_F(Strategies, EachResetBuildsTheListsOfTheForbiddenTypesAndDifficultyOfNow) {
    using E = std::vector<std::pair<int32_t, int16_t>>;
    // A plain copy of the elements, which stays valid while later calls reset the same planner.
    const E open = elements(greenAt(0).counterTank);
    EXPECT_EQ(open.front(), std::make_pair(int32_t(38), int16_t(2)));
    gForbiddenUnitTypes[38] = 1;  // a later game forbids the Tank
    EXPECT_EQ(elements(greenAt(0).counterTank).front(), std::make_pair(kNoUnitType, int16_t(0)));
    ClearForbiddenUnitTypes();
    EXPECT_EQ(elements(greenAt(0).counterTank), open);
    EXPECT_EQ(greenAt(3).counterTank.count(), 22) << "and the difficulty's elements";
    // Each planner's lists are its own: a change to one reaches no other and no later reset.
    gComputerPlayers[kKitRed].reset(kKitRed);
    ComputerPlayer& green = greenAt(0);
    green.counterTank.at(0).weight = 99;
    green.counterTank.append(TypeWeight(kScout, 7));
    EXPECT_FALSE(green.counterTank.sharesWith(gComputerPlayers[kKitRed].counterTank));
    // greenAt() resets the very planner that green refers to, so the weight of 99 and the added
    // Scout must be gone.
    EXPECT_EQ(elements(greenAt(0).counterTank), open);
    gComputerPlayers[kKitRed].reset(kKitRed);
}

TEST_F(Strategies, TheDrawWalksTheWeightsInOrder) {
    TypeWeightList list;
    list.append(TypeWeight(10, 2));
    list.append(TypeWeight(11, 0));
    list.append(TypeWeight(12, 3));
    // r = draw x 5 / 32768 + 1: 1 for the lowest draws, 5 (the sum) for the highest.
    RandomStream first = streamDrawing([](int32_t draw) { return draw * 5 / 32768 == 0; });
    EXPECT_EQ(PickWeightedType(list, first), 10);
    // r = 5: type 10 uses up 2, type 11 nothing, and the remaining 3 reach exactly the end of type
    // 12. A comparison off by one would run past the list here.
    RandomStream last = streamDrawing([](int32_t draw) { return draw * 5 / 32768 == 4; });
    EXPECT_EQ(PickWeightedType(list, last), 12);
    RandomStream third = streamDrawing([](int32_t draw) { return draw * 5 / 32768 == 2; });
    EXPECT_EQ(PickWeightedType(list, third), 12) << "r = 3 passes the empty element";
    // With no weights to sum there is nothing to draw.
    EXPECT_EQ(PickWeightedType(TypeWeightList(), first), kNoUnitType);
}

TEST_F(Strategies, LongListsSumInThirtyTwoBitsAndMergedWeightsStopAtTheTop) {
    TypeWeightList big;
    for (int i = 0; i < 4; ++i) big.append(TypeWeight(40 + i, 30000));
    RandomStream last = streamDrawing([](int32_t draw) { return draw >= 32760; });
    // The sum is 4 x 30000 = 120000, too large for 16 bits. A draw of 32760 gives r = 32760 x
    // 120000 / 32768 + 1 = 119971, which is past the first 90000 and so falls to the fourth type.
    // The product itself exceeds a signed 32-bit number.
    EXPECT_EQ(PickWeightedType(big, last), 43);

    TypeWeightList into;
    into.append(TypeWeight(40, 30000));
    // Type 40 is in both lists and would reach 60000, so it stops at the largest 16-bit value. The
    // other three are appended, which makes four elements.
    MergeTypeWeights(into, big);
    EXPECT_EQ(WeightOfType(into, 40), 32767);
    EXPECT_EQ(WeightOfType(into, 41), 30000) << "a type into lacks is appended";
    EXPECT_EQ(into.count(), 4);
}

TEST_F(Strategies, ListsAreSharedUnlessCopiedDeep) {
    ComputerPlayer& green = greenAt(1);
    // A plain copy shares its elements with the planner's list, so writing through it would change
    // the planner. The copy made with true below has elements of its own.
    TypeWeightList shared = green.counterListFor(38);
    EXPECT_TRUE(shared.sharesWith(green.counterTank));
    TypeWeightList deep(green.counterTank, true);
    deep.at(0).weight = 99;
    EXPECT_NE(green.counterTank.at(0).weight, 99);
    EXPECT_TRUE(green.counterListFor(kLandMine).sharesWith(green.counterOther)) << "a Land Mine: list 20";
    EXPECT_TRUE(green.counterListFor(5).sharesWith(green.counterOther)) << "any unnamed type";
}

TEST_F(Strategies, TankHordeWeighsItsTanksTwenty) {
    ComputerPlayer& green = greenAt(0);
    green.strategy = kStrategyTankHorde;
    // Changes the planner's own lists in place: the Tank goes from weight 2 to 20 in this list.
    // Applying it twice without a reset would start from the scaled weights.
    green.applyStrategyWeights();
    EXPECT_EQ(WeightOfType(green.counterTank, 38), 20);
    EXPECT_EQ(WeightOfType(green.counterTank, 91), 20);
    EXPECT_EQ(WeightOfType(green.counterWildlife, 38), 1) << "lists 18 and 19 are never scaled";
    EXPECT_EQ(WeightOfType(green.counterEenok, 38), 1);
}

TEST_F(Strategies, ScoutHordeAddsEightScoutsBeforeScaling) {
    ComputerPlayer& green = greenAt(0);
    const int before = green.counterTurret.count();
    green.strategy = kStrategyScoutHorde;
    // The scouts are added first and scaled afterwards. In the other order the new elements would
    // keep their unscaled weights.
    green.applyStrategyWeights();
    EXPECT_EQ(green.counterTurret.count(), before + 2);
    EXPECT_EQ(WeightOfType(green.counterTurret, kScout), 10);
    EXPECT_EQ(WeightOfType(green.counterAssaultGun, kScout), 20);
    EXPECT_EQ(WeightOfType(green.counterAssaultGun, kAlienScout), 20);
    EXPECT_EQ(WeightOfType(green.counterTank, kAlienScout), 10);
    EXPECT_EQ(WeightOfType(green.counterCrawler, kScout), 10);
    EXPECT_EQ(WeightOfType(green.counterScout, kScout), 20) << "an element of the table, scaled";
}

TEST_F(Strategies, NoEnemyMergesTheAirSubmarineAndKnownEnemyLists) {
    ComputerPlayer& green = greenAt(3);
    const TypeWeightList merged = green.counterListFor(kNoUnitType);
    // The merge has to go into a list of its own; adding into shared elements would alter the
    // planner's anti-air list on each call.
    EXPECT_FALSE(merged.sharesWith(green.counterAntiAir));
    // 97 appears in list 6 (x4) and list 16 (x4).
    EXPECT_EQ(WeightOfType(merged, 97), 8);
    EXPECT_EQ(WeightOfType(merged, 53), 1) << "from the submarine list";
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    // A known enemy adds the counter list for its type to the merge, here another 4 for type 97: 8
    // + 4 = 12.
    green.knownEnemies.append(tank);
    EXPECT_EQ(WeightOfType(green.counterListFor(kNoUnitType), 97), 12) << "and the tank's list";
}

TEST_F(Strategies, FilteredListsClearStructuresAndWhatTheTeamCannotProduce) {
    ComputerPlayer& green = greenAt(2);
    gUnitCensus[kKitGreen].clear();
    gUnitCensus[kKitGreen].producible[39] = 1;
    // The filter clears weights in a copy, so the next caller still finds the full list.
    const TypeWeightList noStructures = green.filteredCounterList(38, kCounterNoStructures);
    EXPECT_EQ(WeightOfType(noStructures, 22), 0) << "a Gun Turret";
    EXPECT_EQ(WeightOfType(noStructures, 39), 1);
    EXPECT_EQ(WeightOfType(green.counterTank, 22), 1) << "the list itself stays";
    // The census was cleared and then allows type 39 alone, so type 40 loses its weight although
    // it is no structure.
    const TypeWeightList producible = green.filteredCounterList(38, kCounterProducibleOnly);
    EXPECT_EQ(WeightOfType(producible, 39), 1);
    EXPECT_EQ(WeightOfType(producible, 40), 0);
}

TEST_F(Strategies, ADisabledAlienUnitIsCapturedByAnInfiltrator) {
    ComputerPlayer& green = greenAt(3);
    UNITINFO* alien = place(91, kAlienTeam, 5, 5);
    ASSERT_TRUE(alien);
    alien->status |= kStatusDisabled;
    gUnitCensus[kKitGreen].clear();
    gUnitCensus[kKitGreen].producible[kInfiltrator] = 1;
    using E = std::vector<std::pair<int32_t, int16_t>>;
    EXPECT_EQ(elements(green.chooseCounterTypes(alien, 0)), (E{{kInfiltrator, 1}}));
    gUnitCensus[kKitGreen].producible[kInfiltrator] = 0;
    // With no Infiltrator to be had, capture is given up and the ordinary list for such a unit is
    // returned.
    const TypeWeightList other = green.chooseCounterTypes(alien, 0);
    EXPECT_EQ(other.count(), green.counterOther.count()) << "without Infiltrators: list 20";
    // Only the setting changes here, without a reset, so the choice reads the difficulty when it
    // is called while the lists remain those of difficulty 3.
    gSettings.setInt(kSettingOpponent, 2);
    // One Infiltrator in hand makes capture possible again, so only the difficulty can be what
    // prevents it.
    gUnitCensus[kKitGreen].count[kInfiltrator] = 1;
    EXPECT_GT(green.chooseCounterTypes(alien, 0).count(), 1) << "difficulty 2 does not capture";
}

TEST_F(Strategies, TypesThatCannotReachTheEnemysTerrainAreCleared) {
    ComputerPlayer& green = greenAt(0);
    UNITINFO* tank = place(kTank, kKitRed, 8, 8);
    // All land: the ships of the list cannot get near.
    const TypeWeightList onLand = green.chooseCounterTypes(tank, 0);
    EXPECT_EQ(WeightOfType(onLand, 54), 0) << "a Gunboat";
    EXPECT_EQ(WeightOfType(onLand, 38), 2);
    for (int x = 0; x < gMapWidth; ++x) {
        // Floods the whole map, so no neighbouring land is left from which a land unit could get
        // near the target.
        for (int y = 0; y < gMapHeight; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
    }
    const TypeWeightList atSea = green.chooseCounterTypes(tank, 0);
    EXPECT_EQ(WeightOfType(atSea, 54), 2);
    EXPECT_EQ(WeightOfType(atSea, 38), 2) << "a Tank's terrain is not land alone";
    // Narrows the Tank to land. On the same flooded map its weight now drops to 0, which shows
    // that the type's terrain mask decides and not its number.
    gUnitTypes[38].terrainMask = kTerrainLand;
    EXPECT_EQ(WeightOfType(green.chooseCounterTypes(tank, 0), 38), 0) << "a type for land alone";
}

TEST_F(Strategies, AStructureOnWaterCallsForACorvetteAndASubmarine) {
    ComputerPlayer& green = greenAt(2);
    UNITINFO* plant = place(kPowerPlant, kKitRed, 8, 8);
    // Turns just the square at (8, 8) to water, the one the plant was placed on; the rest of the
    // map is unchanged.
    gTerrainMap[size_t(8) * size_t(gMapWidth) + 8] = kTerrainWater;
    const TypeWeightList list = green.chooseCounterTypes(plant, 0);
    // The two types are appended after the ordinary elements, so they are looked for at the end of
    // the list in this order.
    EXPECT_EQ(int32_t(list.at(list.count() - 2).type), 53);
    EXPECT_EQ(int32_t(list.at(list.count() - 1).type), 55);
}

TEST_F(Strategies, MineSharesByDifficultyAndStrategy) {
    struct Case {
        int32_t difficulty, strategy;
        int16_t low, high;
        bool sometimesNone;  // a share of 0 comes up often (the draw against a field)
    } const cases[] = {
        {1, 1, 0, 0, true},    {2, 0, 0, 0, true},     {2, 1, 0, 144, false}, {3, 5, 0, 0, true},
        {3, 6, 0, 0, true},    {4, 3, 0, 48, true},    {4, 8, 0, 48, true},
    };
    for (const Case& c : cases) {
        ComputerPlayer& green = greenAt(c.difficulty);
        std::set<int16_t> seen;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            // The product wraps at 32 bits. Because the multiplier is odd, different counters
            // still give different seeds, spread over the whole range.
            SeedComputerRandom(seed * 0x9E3779B9u);
            green.strategy = c.strategy;
            const int16_t share = green.chooseMinePercent();
            EXPECT_GE(share, c.low);
            EXPECT_LE(share, c.high);
            seen.insert(share);
        }
        if (c.sometimesNone) EXPECT_GT(seen.count(0), 0u) << c.difficulty << "/" << c.strategy;
        // The set is ordered, so its last element is the largest share seen. Where the upper bound
        // is above 0, at least one seed must have chosen some mines.
        if (c.high > 0) EXPECT_GT(*seen.rbegin(), 0);
    }
}

TEST_F(Strategies, TheClanFollowsTheStrategyAndGoesIntoTheSettings) {
    ComputerPlayer& green = greenAt(0);
    green.strategy = kStrategyScoutHorde;
    green.chooseClan();
    EXPECT_EQ(green.clan, 6);
    // The clan is kept in two places, the planner and the team's setting, and the two must agree.
    EXPECT_EQ(gSettings.getInt(kSettingGreenTeamClan), 6);
    std::set<int16_t> combined;
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        SeedComputerRandom(seed * 0x9E3779B9u);
        green.strategy = kStrategyCombinedArms;
        green.chooseClan();
        combined.insert(green.clan);
    }
    // Comparing whole sets checks both ways: no other clan came up, and each of the four was drawn
    // at least once in 80 seeds.
    EXPECT_EQ(combined, (std::set<int16_t>{3, 4, 5, 8}));
    green.clan = 2;
    green.strategy = 0;
    green.chooseClan();
    EXPECT_EQ(green.clan, 2) << "strategy 0 keeps the clan";
}

}  // namespace
