// A small base at work on the tick clock: a Constructor puts up a Mining Station beside a
// deposit while the team's stores grow turn by turn, and a factory builds a Scout that
// joins the map.
#include <vector>

#include "tests/world/economykit.h"
#include "world/deposits.h"
#include "world/power.h"
#include "world/unitmovement.h"

namespace {

class EconomyScenario : public EconomyKit {
protected:
    static constexpr int16_t kTicksPerStep = 128;
    static constexpr int kStepsPerTurn = kTicksPerTurn / kTicksPerStep;

    /** Material of red after a turn of steps. */
    static int32_t turn() {
        passes(kStepsPerTurn);
        return complexOf(kKitRed).material.storage;
    }
};

}  // namespace

TEST_F(EconomyScenario, ConstructorMiningAndFactoryBuildAtWork) {
    playRealTime(kTicksPerStep);
    setStores(kKitRed, 30, 100);
    const int16_t first = AddMineralDeposit(kDepositMaterial, 2, 2, 9);
    const int16_t second = AddMineralDeposit(kDepositMaterial, 6, 6, 5);
    ASSERT_EQ(second, 2);

    // The starting base: a Mining Station on the first deposit and a Power Plant.
    UNITINFO* oldStation = place(kMiningStation, kKitRed, 1, 1);
    AttachMinerToDeposits(oldStation);
    oldStation->addToTeamPower();
    complexOf(kKitRed).material.production = 9;
    UNITINFO* plant = place(kPowerPlant, kKitRed, 12, 2);
    plant->addToTeamPower();
    plant->powerUp();
    EXPECT_EQ(gMineralDeposits[first].miner, oldStation);
    EXPECT_EQ(complexOf(kKitRed).usable_power, 6);

    UNITINFO* builder = place(kConstructor, kKitRed, 5, 5);
    addBuild(builder, kMiningStation, 5, 5);
    builder->issueOrders(ORDER_BUILD, STATE_START);

    // While it builds, the team earns 9 a turn, pays 1 of plant upkeep and 5 for the build.
    std::vector<int32_t> stores{complexOf(kKitRed).material.storage};
    for (int t = 0; t < 5; ++t) stores.push_back(turn());
    for (size_t t = 1; t < stores.size(); ++t) EXPECT_GT(stores[t], stores[t - 1]) << "turn " << t;
    auto* station = gMineralDeposits[second].miner;
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->unit_type, kMiningStation);
    EXPECT_EQ(station->grid_x, 5);
    EXPECT_EQ(station->grid_y, 5);
    EXPECT_EQ(complexOf(kKitRed).material.capacity, 120);

    // Once built the station adds its 5 a turn: 9 + 5 - 1.
    const int32_t before = turn();
    const int32_t after = turn();
    EXPECT_EQ(after - before, 13 * ResourceLedger::kStorageUnit);

    // The builder has stepped off the site and is sent on; the movement step that walks it
    // off the building is stood in for by putting it on its destination.
    ASSERT_EQ(builder->orders, ORDER_MOVE);
    EXPECT_TRUE(station->status & kStatusOffMap);
    PlaceUnitAtPixel(builder, int16_t(builder->MoveTo_grid_x * kPixelsPerSquare + 32),
                     int16_t(builder->MoveTo_grid_y * kPixelsPerSquare + 32));
    builder->resetOrders(ORDER_AWAIT, STATE_READY);
    pass();
    EXPECT_FALSE(station->status & kStatusOffMap);
    EXPECT_EQ(station->orders, ORDER_SCALE);
    EXPECT_TRUE(unitsAt(5, 5).empty() == false);
    EXPECT_EQ(FindDepositAt(6, 6)->miner, station);

    // A factory builds a Scout, which joins the map beside it.
    UNITINFO* factory = place(kEcoLightPlant, kKitRed, 10, 8);
    factory->addToTeamPower();
    addBuild(factory, kScout);
    factory->issueOrders(ORDER_BUILD, STATE_START);
    passes(2 * kStepsPerTurn + 1);
    auto* scout = factory->parent_unit.as<UNITINFO>();
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->unit_type, kScout);
    EXPECT_TRUE(scout->status & kStatusOffMap);
    EXPECT_EQ(factory->orders, ORDER_ACTIVATE);
    SmartPointer keep(scout);
    pass();
    EXPECT_FALSE(scout->status & kStatusOffMap);
    EXPECT_EQ(scout->grid_x, 9);
    EXPECT_EQ(scout->grid_y, 7);
    const std::vector<UNITINFO*> there = unitsAt(9, 7);
    EXPECT_EQ(there, std::vector<UNITINFO*>{scout});
    EXPECT_EQ(scout->orders, ORDER_SCALE);
    EXPECT_TRUE(factory->parent_unit.isNull());
    EXPECT_EQ(factory->orders, ORDER_AWAIT);
    EXPECT_EQ(CommittedBuildSpending(complexOf(kKitRed)), 0);
    EXPECT_EQ(complexOf(kKitRed).material.consumption, 0);
    EXPECT_TRUE(IndexesConsistent());
}
