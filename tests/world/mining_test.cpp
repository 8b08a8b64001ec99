/*
 * Checks what a turn does to a team's stores and how the wind changes. The economy tests set the
 * stores, attach a station to deposits, then run UpdateTeamMining, which credits income and takes
 * upkeep for the given ticks, and UpdateTeamStores, which clamps the stores and notes them as the
 * last ones. The wind tests step UpdateWind or call SetWind and read the result from the shared
 * wind globals and the world's random state.
 */
#include <utility>
#include <vector>

#include "tests/world/economykit.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/worldrandom.h"

namespace {

class MiningTest : public EconomyKit {
protected:
    /** Red's Power Plants give no power, so the team's power balance changes nothing and the
     *  power production stays what a test sets. */
    void SetUp() override {
        EconomyKit::SetUp();
        if (UnitValues* plant = GetUnitValues(gTeams[kKitRed], kPowerPlant)) plant->power = 0;
    }

    /** A red Mining Station at (2, 2) over a material deposit at (3, 3). */
    UNITINFO* minerOver(uint8_t amount, uint8_t team = kKitRed) {
        AddMineralDeposit(kDepositMaterial, 3, 3, amount);
        UNITINFO* station = place(kMiningStation, team, 2, 2);
        AttachMinerToDeposits(station);
        return station;
    }
};

// Stores count in fractions of a unit: 1280 make one, as the gold test shows with 2600 = 2 * 1280
// + 40.
constexpr int32_t kUnit = ResourceLedger::kStorageUnit;

}  // namespace

TEST_F(MiningTest, IncomeOverSeveralTurnsOnAKnownDeposit) {
    setStores(kKitRed, 0, 100);
    UNITINFO* station = minerOver(7);
    for (int turn = 1; turn <= 3; ++turn) {
        UpdateTeamMining(kKitRed, kTicksPerTurn);
        UpdateTeamStores(kKitRed);
        EXPECT_EQ(complexOf(kKitRed).material.storage, turn * 7 * kUnit) << "turn " << turn;
        EXPECT_EQ(complexOf(kKitRed).material.production, 7);
    }
    EXPECT_EQ(station->raw_mining, 7);
    EXPECT_EQ(complexOf(kKitRed).material.lastStorage, 3 * 7 * kUnit);

    // A turn's worth of real-time steps earns the same.
    for (int step = 0; step < 20; ++step) UpdateTeamMining(kKitRed, 64);
    // Each step adds 7 * 64 = 448, and twenty of them 8960 = 7 * 1280, one more turn's income.
    EXPECT_EQ(complexOf(kKitRed).material.storage, 4 * 7 * kUnit);
}

// 255 + 255 = 510 does not fit a byte, and 510 * 1280 = 652800 not a 16-bit integer, so the sums
// must stay wide all the way to the store.
TEST_F(MiningTest, RichDepositsNeverEarnNegativeIncome) {
    setStores(kKitRed, 0, 30000);
    AddMineralDeposit(kDepositMaterial, 2, 2, 255);
    AddMineralDeposit(kDepositMaterial, 3, 2, 255);
    AddMineralDeposit(kDepositGold, 2, 3, 200);
    UNITINFO* station = place(kMiningStation, kKitRed, 2, 2);
    AttachMinerToDeposits(station);
    UpdateTeamMining(kKitRed, kTicksPerTurn);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 510 * kUnit);
    EXPECT_EQ(complexOf(kKitRed).material.production, 510);
    EXPECT_EQ(complexOf(kKitRed).gold.production, 200);
    EXPECT_EQ(gTeams[kKitRed].catalogue->gold, 200);
    EXPECT_EQ(complexOf(kKitRed).gold.storage, 0);
}

TEST_F(MiningTest, PowerUpkeepPerStartedTenPoints) {
    // Upkeep is the power production divided by ten, rounded up: 10 takes one unit of the five, 11
    // takes two. 60 would take six, and the store stops at zero instead of going negative.
    const std::pair<int16_t, int32_t> cases[] = {{0, 5 * kUnit}, {1, 4 * kUnit}, {10, 4 * kUnit},
                                                 {11, 3 * kUnit}, {60, 0}};
    for (const auto& [production, left] : cases) {
        setStores(kKitRed, 5, 100);
        complexOf(kKitRed).power_production = production;
        UpdateTeamMining(kKitRed, kTicksPerTurn);
        EXPECT_EQ(complexOf(kKitRed).material.storage, left) << "power production " << production;
    }
}

TEST_F(MiningTest, WholeGoldUnitsGoToTheReserve) {
    // 2600 is two whole units and 40 over: the reserve goes from 5 to 7, and the 40 stay in the
    // store.
    complexOf(kKitRed).gold.storage = 2600;
    gTeams[kKitRed].catalogue->gold = 5;
    UpdateTeamMining(kKitRed, kTicksPerTurn);
    EXPECT_EQ(complexOf(kKitRed).gold.storage, 40);
    EXPECT_EQ(gTeams[kKitRed].catalogue->gold, 7);
}

TEST_F(MiningTest, OnlyTheTeamsActiveMinersEarn) {
    setStores(kKitRed, 0, 100);
    UNITINFO* foreign = minerOver(4, kKitGreen);
    UpdateTeamMining(kKitRed, kTicksPerTurn);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 0);
    remove(foreign);
    DetachMinerFromDeposits(foreign);

    UNITINFO* own = place(kMiningStation, kKitRed, 2, 2);
    AttachMinerToDeposits(own);
    // Set by hand after attaching, so that the 9 found at the end proves the update passed the
    // disabled station by.
    own->raw_mining = 9;
    own->status |= kStatusDisabled;
    UpdateTeamMining(kKitRed, kTicksPerTurn);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 0);
    EXPECT_EQ(own->raw_mining, 9);  // keeps its last credited value
}

TEST_F(MiningTest, StoresClampToCapacityAndFollowTheLastStep) {
    setStores(kKitRed, 0, 3);
    // The capacity of 3 lets in anything short of a fourth unit: 4 * 1280 - 1 = 5119, so 6000 is
    // cut to that.
    complexOf(kKitRed).material.storage = 6000;
    UpdateTeamStores(kKitRed);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 5119);
    EXPECT_EQ(complexOf(kKitRed).material.lastStorage, 5119);
    EXPECT_TRUE(gDeferredUiUpdate.flags & kDeferRefreshEconomy);
}

TEST_F(MiningTest, ZeroTicksEarnNothingAndDivideByNothing) {
    setStores(kKitRed, 2, 100);
    minerOver(5);
    UpdateTeamMining(kKitRed, 0);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 2 * kUnit);
}

TEST_F(MiningTest, WindFromAKnownSeed) {
    SeedWorldRandom(20261217);
    gWindStrength = 0;
    gWindDirection = 5;
    std::vector<std::pair<int, int>> winds;
    // The timer runs down from 1280 by 640 a step, so every second step brings one chance: 32
    // steps give the 16 pairs below. They depend on the seed and on the order of the random draws.
    for (int step = 0; step < 32; ++step) {
        UpdateWind(640);
        EXPECT_EQ(gWindTimer, step % 2 == 0 ? 640 : kWindTimerPeriod);
        if (step % 2 == 1) winds.emplace_back(gWindStrength, gWindDirection);
    }
    // Calm changes at every chance; once there is wind it holds nine times in ten.
    const std::vector<std::pair<int, int>> expected = {
        {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 3}, {0, 2}, {1, 2}, {1, 2},
        {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}};
    EXPECT_EQ(winds, expected);
}

TEST_F(MiningTest, WindTimerAloneDrawsNothing) {
    SeedWorldRandom(7);
    // One tick short of the period, 1280 - 1279 = 1, so the random state must still be the seed.
    UpdateWind(1279);
    EXPECT_EQ(WorldRandomState(), 7u);
    EXPECT_EQ(gWindTimer, 1);
}

TEST_F(MiningTest, NetworkGamesKeepTheirWind) {
    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    SeedWorldRandom(7);
    for (int step = 0; step < 50; ++step) UpdateWind(kTicksPerTurn);
    EXPECT_EQ(gWindStrength, 0);
    EXPECT_EQ(gWindDirection, 0);
    EXPECT_EQ(gWindTimer, kWindTimerPeriod);
    EXPECT_EQ(WorldRandomState(), 7u);
}

TEST_F(MiningTest, WindDriftsTheGasClouds) {
    UNITINFO* cloud = place(126, kKitRed, 5, 5);
    // SetWind is not handed the cloud, so the test first makes sure it is listed among the air
    // effects.
    ASSERT_TRUE(IsUnitInList(gAirEffectUnits, cloud));
    SetWind(0, 2);
    EXPECT_EQ(cloud->orders, ORDER_AWAIT);  // calm moves nothing
    SetWind(2, 2);
    EXPECT_EQ(gWindStrength, 2);
    EXPECT_EQ(gWindDirection, 2);
    EXPECT_EQ(cloud->orders, ORDER_MOVE);  // on its way one square east
    EXPECT_EQ(cloud->MoveTo_grid_x, 6);
    EXPECT_EQ(cloud->MoveTo_grid_y, 5);
}
