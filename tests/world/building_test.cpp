/*
 * Takes builders through their builds in a small world, from the queued type to the new unit held
 * in the builder's parent_unit. A pass carries out order states such as start and stop, while
 * processBuildTurn charges and advances a given number of ticks; with the real-time clock running,
 * passes do both. Three figures are followed side by side: the material in store, the spending
 * committed to builds, and the consumption really being paid. A build waiting for material keeps
 * the commitment but not the consumption, and the tests expect both to be zero after a build has
 * finished, halted or been cancelled.
 */
#include <array>
#include <string>
#include <vector>

#include "session/rules/objectives.h"
#include "core/settings.h"
#include "multiplayer/gamemessage.h"

#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/messagekit.h"
#include "tests/world/economykit.h"
#include "world/deposits.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/power.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"

namespace {

class BuildingTest : public EconomyKit {
protected:
    /** A factory (red unless told) with a scout on its list, ordered to build. */
    UNITINFO* factoryBuildingScout(uint8_t team = kKitRed) {
        UNITINFO* factory = place(kEcoLightPlant, team, 2, 2);
        addBuild(factory, kScout);
        // The order only asks for the build. It stays in STATE_START until a pass or
        // startNextBuild opens it, so the tests do one of these before they charge any turns.
        factory->issueOrders(ORDER_BUILD, STATE_START);
        return factory;
    }
    // Red's spending promised to its builds; it stays up while a build waits for material.
    static int16_t committed() { return CommittedBuildSpending(complexOf(kKitRed)); }
    // What red's builds draw each turn right now; it falls to zero as soon as a build has to wait.
    static int16_t consumption() { return complexOf(kKitRed).material.consumption; }
};

// Stores are counted in fractions of a unit, so that a build can be charged by the tick. A scout
// takes 3 fractions a tick, which adds up to 3 whole units over a turn.
constexpr int32_t kUnit = ResourceLedger::kStorageUnit;
constexpr int32_t kScoutCost = 3;  // per turn, two turns

}  // namespace

TEST_F(BuildingTest, FactoryBuildRunsOnTheTickClock) {
    setStores(kKitRed, 100, 200);
    playRealTime(64);
    UNITINFO* factory = factoryBuildingScout();
    pass();  // the build starts
    ASSERT_EQ(factory->orders, ORDER_BUILD);
    EXPECT_EQ(factory->state, STATE_READY);
    EXPECT_EQ(factory->build_time, 2 * kTicksPerTurn);
    EXPECT_EQ(committed(), kScoutCost);
    EXPECT_EQ(consumption(), kScoutCost);

    // The pass that started the build charged nothing. Two turns are 2560 ticks, so 39 steps use
    // 2496 and leave 64, at a cost of 2496 x 3 = 7488 fractions of a unit.
    passes(39);  // 39 steps of 64 ticks
    EXPECT_EQ(factory->build_time, 64);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 100 * kUnit - 39 * 64 * kScoutCost);
    EXPECT_TRUE(factory->parent_unit.isNull());

    pass();  // the last step finishes the scout inside the factory
    // Builder and finished unit point at each other through parent_unit. A null on the factory's
    // side means that nothing is finished yet, as checked before the last step.
    auto* scout = factory->parent_unit.as<UNITINFO>();
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->unit_type, kScout);
    EXPECT_TRUE(scout->status & kStatusOffMap);
    EXPECT_EQ(scout->parent_unit.get(), factory);
    EXPECT_EQ(factory->storage, 1);
    EXPECT_EQ(factory->build_time, 0);
    EXPECT_EQ(factory->build_list.count(), 0);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 100 * kUnit - 2 * kTicksPerTurn * kScoutCost);
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);
    EXPECT_EQ(gTeams[kKitRed].event_counts[kStatMobileUnitsBuilt], 1);  // counted as built
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(BuildingTest, TurnStartCountsEachFinishedTypeAndRepeatsIt) {
    setStores(kKitRed, 100, 200);
    UNITINFO* factory = factoryBuildingScout();
    factory->repeat_build = 1;
    pass();
    // The array has a slot for each unit type. The scout needs two turns, so the first call leaves
    // its slot at 0 and the second raises it to 1.
    std::array<int16_t, kBuildCountTypes> counts{};
    factory->processBuildTurn(counts.data(), kTicksPerTurn);
    EXPECT_EQ(counts[kScout], 0);
    factory->processBuildTurn(counts.data(), kTicksPerTurn);
    EXPECT_EQ(counts[kScout], 1);
    EXPECT_TRUE(LoggedTexts().empty());  // the caller reports its counts
    ASSERT_EQ(factory->build_list.count(), 1);  // the type went back to the end of the list
    EXPECT_EQ(factory->getCurrentBuildType(), kScout);
    EXPECT_EQ(factory->orders, ORDER_BUILD);
    EXPECT_EQ(factory->state, STATE_BUILT);
}

TEST_F(BuildingTest, SuspendedAndResumedBuildKeepsTheSpendingRight) {
    setStores(kKitRed, 2, 100);  // less than a turn's 3 units
    UNITINFO* factory = factoryBuildingScout();
    pass();
    // A factory's turn is paid in full or not at all: 2 units do not cover 3, so neither the store
    // nor the build time moves.
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(factory->orders, ORDER_BUILD_WAITING);
    EXPECT_EQ(factory->state, STATE_READY);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 2 * kUnit);  // nothing paid
    EXPECT_EQ(committed(), kScoutCost);                       // still committed
    EXPECT_EQ(consumption(), 0);                              // but not consumed
    EXPECT_EQ(factory->build_time, 2 * kTicksPerTurn);

    // A waiting build keeps two units back: five units pay one turn of three.
    setStores(kKitRed, 4, 100);
    // With 4 units in store and 2 kept back, only 2 are free for a turn that costs 3, so the build
    // goes on waiting.
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(factory->orders, ORDER_BUILD_WAITING);
    setStores(kKitRed, 5, 100);
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(factory->orders, ORDER_BUILD);
    EXPECT_EQ(factory->state, STATE_READY);
    EXPECT_EQ(consumption(), kScoutCost);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 2 * kUnit);
    EXPECT_EQ(factory->build_time, kTicksPerTurn);

    factory->processBuildTurn(nullptr, kTicksPerTurn);  // two units: short again
    EXPECT_EQ(factory->orders, ORDER_BUILD_WAITING);
    EXPECT_EQ(consumption(), 0);
    EXPECT_EQ(committed(), kScoutCost);

    // The build is waiting again with one turn left. A single call resumes it, pays 3 of the 10
    // units and finishes the scout.
    setStores(kKitRed, 10, 100);
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_TRUE(factory->parent_unit.isNotNull());
    EXPECT_EQ(complexOf(kKitRed).material.storage, 7 * kUnit);
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);
}

TEST_F(BuildingTest, CancellingAWaitingBuildReleasesItsSpendingOnce) {
    setStores(kKitRed, 0, 100);
    UNITINFO* factory = factoryBuildingScout();
    pass();
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    ASSERT_EQ(factory->orders, ORDER_BUILD_WAITING);
    // The wait has already taken the consumption off the books. Taking it off again while
    // cancelling would push it below zero, so the checks after the pass look at both figures.
    factory->replaceOrders(ORDER_BUILD_WAITING, STATE_STOP_BUILD);
    pass();
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);
    EXPECT_EQ(factory->build_list.count(), 0);
    EXPECT_FALSE(factory->status & kStatusBuilding);
}

TEST_F(BuildingTest, HaltedFactoryBuildResumesWhereItStopped) {
    setStores(kKitRed, 100, 200);
    UNITINFO* factory = factoryBuildingScout();
    pass();
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    ASSERT_EQ(factory->build_time, kTicksPerTurn);
    // The stop comes after one of two turns. It releases the spending but leaves the remaining
    // 1280 ticks in build_time, from which the later start carries on.
    factory->replaceOrders(ORDER_BUILD, STATE_STOP_BUILD);
    pass();
    EXPECT_EQ(factory->orders, ORDER_HALT_BUILD);
    EXPECT_EQ(factory->build_time, kTicksPerTurn);
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);

    factory->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    EXPECT_EQ(factory->state, STATE_READY);
    EXPECT_EQ(factory->build_time, kTicksPerTurn);  // kept, not restarted
    // The new build has to take the place of the halt order, not lie on top of it.
    EXPECT_NE(factory->getPriorOrders(), ORDER_HALT_BUILD);
    EXPECT_EQ(committed(), kScoutCost);
}

TEST_F(BuildingTest, ShortStepAtDoubleRateIsPaidAtSingleRate) {
    setStores(kKitRed, 5, 100);  // a rate-2 turn costs 24 units, a rate-1 turn 3
    UNITINFO* factory = factoryBuildingScout();
    factory->build_rate = 2;
    pass();
    // Five units cannot pay the double rate but do cover the single one. The factory therefore
    // does not wait: it advances one turn, from 2560 ticks to 1280, and pays 3 units.
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(factory->orders, ORDER_BUILD);
    EXPECT_EQ(factory->build_time, kTicksPerTurn);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 2 * kUnit);
}

TEST_F(BuildingTest, TurnsAndCostOfABuildByRate) {
    UNITINFO* factory = place(kEcoLightPlant, kKitRed, 2, 2);
    const struct {
        int32_t type;
        int16_t rate;
        int16_t turns;
        int32_t cost;
    } cases[] = {
        {kConstructor, 1, 3, 12},  // cost 4 a turn
        {kConstructor, 2, 2, 20},  // 16 + 4
        {kConstructor, 4, 2, 20},  // rate 4 falls to 2, then 1
        {kMiningStation, 1, 4, 20},
        {kMiningStation, 2, 2, 40},
        {kMiningStation, 4, 1, 60},
    };
    // In these rows rate 2 does two turns' work for four times the turn's cost, and rate 4 does
    // four turns' work for twelve times. The mining station at 5 a turn thus comes to 4 x 5 = 20,
    // 2 x 20 = 40 and 1 x 60 = 60. The constructor has three turns of work, so after a double turn
    // at 16 the last one falls back to the single rate at 4.
    for (const auto& c : cases) {
        int16_t turns = 0;
        EXPECT_EQ(factory->getTurnsToBuild(c.type, c.rate, &turns), c.cost) << c.type << " at " << c.rate;
        EXPECT_EQ(turns, c.turns) << c.type << " at " << c.rate;
    }
}

TEST_F(BuildingTest, MiningSiteUsesUpTheLastMaterial) {
    UNITINFO* builder = place(kConstructor, kKitRed, 4, 4);
    addBuild(builder, kMiningStation, 4, 4);
    // One unit is less than the station's 5 a turn, yet this build does not wait as a factory's
    // scout does: it takes what is there and still gains a full turn.
    setStores(kKitRed, 1, 100);
    // The fields are set by hand to a build already under way, which skips laying out the site.
    builder->status |= kStatusBuilding;
    builder->orders = ORDER_BUILD;
    builder->state = STATE_WORKING;
    builder->build_time = 4 * kTicksPerTurn;
    builder->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(builder->orders, ORDER_BUILD);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 0);
    EXPECT_EQ(builder->build_time, 3 * kTicksPerTurn);
}

TEST_F(BuildingTest, ConstructorPutsUpALargeBuildingOnItsSite) {
    ASSERT_EQ(AddMineralDeposit(kDepositMaterial, 5, 5, 3), 1);
    setStores(kKitRed, 40, 100);
    givePower(kKitRed);
    UNITINFO* builder = place(kConstructor, kKitRed, 4, 4);
    addBuild(builder, kMiningStation, 4, 4);
    builder->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    EXPECT_EQ(builder->orders, ORDER_POSITION_TAPE);
    ASSERT_NE(FindConstructionSiteAt(kKitRed, 4, 4), nullptr);
    passes(5);  // half a square into the site, 8 pixels a step
    EXPECT_EQ(builder->orders, ORDER_BUILD);
    EXPECT_EQ(builder->state, STATE_WORKING);
    // This is the corner shared by the four squares from (4, 4) to (5, 5), the middle of the
    // station's site.
    EXPECT_EQ(builder->x, 5 * kPixelsPerSquare);
    EXPECT_EQ(builder->y, 5 * kPixelsPerSquare);

    for (int turn = 0; turn < 4; ++turn) builder->processBuildTurn(nullptr, kTicksPerTurn);
    // The finished station stays off the map and marked as being built while its builder still
    // stands on the site. The team's capacity and the mining count it already.
    auto* station = builder->parent_unit.as<UNITINFO>();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->unit_type, kMiningStation);
    EXPECT_EQ(station->grid_x, 4);
    EXPECT_EQ(station->grid_y, 4);
    EXPECT_TRUE(station->status & kStatusOffMap);
    EXPECT_TRUE(station->status & kStatusBeingBuilt);
    EXPECT_EQ(station->parent_unit.get(), builder);
    EXPECT_EQ(complexOf(kKitRed).material.capacity, 120);
    // Index 1 is the one AddMineralDeposit returned above. The deposit at (5, 5) lies under the
    // station, which covers two squares each way from (4, 4), so its 3 become the station's raw
    // mining.
    EXPECT_EQ(gMineralDeposits[1].miner, station);
    EXPECT_EQ(station->raw_mining, 3);
    EXPECT_EQ(builder->orders, ORDER_BUILD);
    EXPECT_EQ(builder->state, STATE_BUILT);
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(BuildingTest, RoadEndsUnderItsConstructor) {
    setStores(kKitRed, 10, 100);
    UNITINFO* builder = place(kConstructor, kKitRed, 3, 3);
    addBuild(builder, 13, 3, 3);
    builder->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    ASSERT_EQ(builder->orders, ORDER_BUILD);
    ASSERT_EQ(builder->state, STATE_WORKING);
    builder->processBuildTurn(nullptr, kTicksPerTurn);
    // One turn is enough here, and the result goes straight onto the map beneath the constructor.
    // Nothing is left to be released, which is why parent_unit is null at the end, unlike after a
    // large building.
    const std::vector<UNITINFO*> units = unitsAt(3, 3);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], builder);
    EXPECT_EQ(units[1]->unit_type, 13);
    EXPECT_EQ(FindConstructionSiteAt(kKitRed, 3, 3), nullptr);  // tape and cones are gone
    EXPECT_TRUE(builder->parent_unit.isNull());
}

TEST_F(BuildingTest, SiteHeldByOwnUnitWaitsAndBlockedSiteIsDropped) {
    setStores(kKitRed, 40, 100);
    givePower(kKitRed);
    UNITINFO* builder = place(kConstructor, kKitRed, 4, 4);
    // The tank stands on a corner of the site, which reaches from (4, 4) to (5, 5). As it is red's
    // own and may move away, the build is kept and only flagged.
    place(kTank, kKitRed, 5, 5);
    addBuild(builder, kMiningStation, 4, 4);
    builder->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    EXPECT_TRUE(builder->type_flags2 & kSiteOccupiedFlag);
    EXPECT_EQ(builder->build_list.count(), 1);

    // The green tank is made visible to red, so red can know that the site at (8, 8) is taken.
    // That entry is dropped, and the builder, with nothing left to do, goes back to waiting for
    // orders.
    place(kTank, kKitGreen, 8, 8)->visible_to[kKitRed] = 1;
    UNITINFO* second = place(kConstructor, kKitRed, 8, 7);
    addBuild(second, 13, 8, 8);
    second->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    EXPECT_EQ(second->build_list.count(), 0);
    EXPECT_EQ(second->orders, ORDER_AWAIT);
}

TEST_F(BuildingTest, BuildListIsSharedWithWhoeverAsksForIt) {
    UNITINFO* factory = place(kEcoLightPlant, kKitRed, 2, 2);
    // The returned array is a handle on the factory's own list, not a copy, so appending through
    // it changes what the factory builds.
    SmartArray shared = factory->getBuildList();
    const BuildListEntry entry{kScout, 0};
    shared.append(&entry);
    EXPECT_EQ(factory->build_list.count(), 1);
    EXPECT_EQ(factory->getCurrentBuildType(), kScout);
    int16_t index = -1;
    int16_t size = 0;
    // The scout is entry 0, so the station is found at index 1. Its two squares each way from (6,
    // 6) include (7, 7) but end before x = 8.
    addBuild(factory, kMiningStation, 6, 6);
    EXPECT_TRUE(factory->findBuildSiteAt(7, 7, &index, &size));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(size, 2);
    EXPECT_FALSE(factory->findBuildSiteAt(8, 7, &index, &size));
}

TEST_F(BuildingTest, BuildSpendingGoesToTheOtherPlayers) {
    setStores(kKitRed, 0, 100);
    UNITINFO* factory = factoryBuildingScout();
    gRemotePlay = 1;  // a network game steps by the clock: the test drives the steps itself
    // The build is opened directly, without a pass, so that only the calls below move it on.
    factory->startNextBuild();
    factory->processBuildTurn(nullptr, kTicksPerTurn);  // short: waits
    setStores(kKitRed, 20, 100);
    factory->processBuildTurn(nullptr, kTicksPerTurn);  // resumes
    factory->processBuildTurn(nullptr, kTicksPerTurn);  // finishes
    gRemotePlay = 0;
    const auto* scout = factory->parent_unit.as<UNITINFO>();
    ASSERT_NE(scout, nullptr);
    // The queue's head with the first id (0: the builder's team numbers it), the wait for
    // material, the opening and the finish with the new unit's id.
    std::vector<std::string> builds;
    // The builder's id is checked on every message sent, but only the four kinds named below go
    // into the list, in the order of sending.
    for (const RecordingNet::Message& m : net().sent) {
        EXPECT_EQ(m.id(), factory->id);
        if (m.type() == kMsgBuildQueue) builds.push_back("queue " + std::to_string(m.i16(12)));
        else if (m.type() == kMsgBuildWaits) builds.push_back("waits");
        else if (m.type() == kMsgUnitOpened) builds.push_back("opened");
        else if (m.type() == kMsgBuildFinished) builds.push_back("built " + std::to_string(m.i16(4)));
    }
    const std::vector<std::string> expected = {"queue 0", "waits", "opened", "built " + std::to_string(scout->id)};
    EXPECT_EQ(builds, expected);
}

TEST_F(BuildingTest, RemoteTeamsBuildOnlyThroughTheirMessages) {
    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    setStores(kKitGreen, 20, 100);
    UNITINFO* factory = factoryBuildingScout(kKitGreen);
    pass();
    EXPECT_EQ(factory->state, STATE_START);
    // The factory is forced into a running build with one turn left and 20 units in store.
    // Everything needed to finish is there, so only the team's remote kind keeps build_time from
    // moving.
    factory->orders = ORDER_BUILD;
    factory->state = STATE_READY;
    factory->build_time = kTicksPerTurn;
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(factory->build_time, kTicksPerTurn);
}

TEST_F(BuildingTest, StrongComputerOpponentsGetQuickBuildsFree) {
    gSettings.setInt(kSettingOpponent, 4);
    // At this setting a one-turn build stays at one turn, (4 x 1 + 2) / 5 = 1. The store is empty,
    // so without the free build the factory would have to wait instead of finishing in a single
    // call.
    GetUnitValues(gTeams[kKitGreen], kScout)->turns = 1;
    setStores(kKitGreen, 0, 100);
    UNITINFO* factory = factoryBuildingScout(kKitGreen);
    pass();
    ASSERT_EQ(factory->state, STATE_READY);
    factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_TRUE(factory->parent_unit.isNotNull());
    EXPECT_EQ(complexOf(kKitGreen).material.storage, 0);
}

TEST_F(BuildingTest, ShortageMovesAMiningStationToTheHead) {
    setStores(kKitRed, 0, 100);
    UNITINFO* builder = place(kConstructor, kKitRed, 3, 3);
    addBuild(builder, kPowerPlant, 3, 3);
    addBuild(builder, kScout, 8, 3);
    addBuild(builder, kMiningStation, 6, 6);
    builder->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    // The station moves from the last place to the first, and the other two slide down by one
    // without changing their order.
    EXPECT_EQ(builder->getCurrentBuildType(), kMiningStation);
    EXPECT_EQ(builder->build_list.at<BuildListEntry>(1).type, kPowerPlant);
    EXPECT_EQ(builder->build_list.at<BuildListEntry>(2).type, kScout);
}

TEST_F(BuildingTest, StoppedBuildNeitherPaysNorFinishesByItself) {
    setStores(kKitRed, 100, 200);
    UNITINFO* factory = factoryBuildingScout();
    pass();
    // This state parks the build as waiting, whereas STATE_STOP_BUILD halts a factory or empties
    // the list.
    factory->replaceOrders(ORDER_BUILD, STATE_CANCEL_BUILD);
    pass();
    ASSERT_EQ(factory->orders, ORDER_BUILD_WAITING);
    // Stopping recounts the team's income from its buildings; from then on nothing is paid.
    const int32_t storedAfterStop = complexOf(kKitRed).material.storage;
    // A build short of material would resume by itself with this much in store. This one has given
    // up its commitment too, so it must stay as it is through all three turns.
    for (int turn = 0; turn < 3; ++turn) factory->processBuildTurn(nullptr, kTicksPerTurn);
    EXPECT_EQ(factory->orders, ORDER_BUILD_WAITING);
    EXPECT_EQ(factory->build_time, 2 * kTicksPerTurn);
    EXPECT_EQ(complexOf(kKitRed).material.storage, storedAfterStop);
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);
}

TEST_F(BuildingTest, PlannedSiteMarkersGoWhenTheBuildStartsOrIsCancelled) {
    setStores(kKitRed, 40, 100);
    givePower(kKitRed);
    const auto marker = [](int16_t x, int16_t y) {
        SmartPointer made(new UNITINFO(kLargeTape, kKitRed, kNoUnitId, 0));
        auto* unit = made.as<UNITINFO>();
        unit->grid_x = x;
        unit->grid_y = y;
        gBuildMarkers.append(unit);
    };
    // There is one marker for each site listed below, on the same square. The count goes from 2 to
    // 1 when the first site is opened and to 0 when the list is cancelled.
    marker(3, 3);
    marker(9, 9);
    UNITINFO* builder = place(kConstructor, kKitRed, 3, 3);
    addBuild(builder, kPowerPlant, 3, 3);
    addBuild(builder, kPowerPlant, 9, 9);
    builder->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    ASSERT_EQ(builder->state, STATE_WORKING);
    EXPECT_EQ(gBuildMarkers.count(), 1);  // the site being built
    builder->replaceOrders(ORDER_BUILD, STATE_STOP_BUILD);
    pass();
    EXPECT_EQ(gBuildMarkers.count(), 0);  // cancelling all drops the planned ones
    EXPECT_EQ(builder->build_list.count(), 0);
    EXPECT_EQ(FindConstructionSiteAt(kKitRed, 3, 3), nullptr);
    EXPECT_EQ(committed(), 0);
    EXPECT_EQ(consumption(), 0);
}
