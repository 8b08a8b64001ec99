// The base planner: what it keeps (structures once, constructors at work adopted), what it
// plans first (power, then factories only with structures and material), the request limit
// of 2n + 1 per builder kind, and the construction tasks it counts.
#include <gtest/gtest.h>

#include "ai/basemanager.h"
#include "ai/buildingtask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// The fixture builds a base planner for the green team by hand and lets each test call one of its
// planning steps directly, then read its lists, often through plannedOf. The planner works on
// program-wide state (censuses, play mode, victory type, strategy and the green team's complex),
// so SetUp saves that state and TearDown puts it back. A test that changes another global must
// restore it itself.
class BaseManager : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        makeMap(24, 24);
        ResetMineralDeposits();
        // Both censuses are saved although only the green one is emptied here, because the mining
        // test also writes the red team's mine count.
        fCensus = gUnitCensus[kKitGreen];
        fRedCensus = gUnitCensus[kKitRed];
        fPlayMode = gPlayMode;
        fVictory = gVictoryType;
        fStrategy = gComputerPlayers[kKitGreen].strategy;
        gPlayMode = kPlaySimultaneous;
        gVictoryType = 1;
        gUnitCensus[kKitGreen] = UnitCensus{};
        // A team without a catalogue or a complex has nothing to save. TearDown makes the same
        // check, so fComplex is written back only if there is a complex to take it.
        if (Complex* complex = complexOf()) {
            fComplex = *complex;
            *complex = Complex{};
        }
        fManager = new TaskManageBuildings(kKitGreen, TaskSquare{10, 10});
    }
    void TearDown() override {
        finishAllTasks();
        // The planner is finished while fManager still holds it; with the pointer cleared first,
        // manager() would have nothing to call.
        manager()->finish();
        fManager = nullptr;
        // The drop follows the finishing calls, so reminders queued by those calls go as well.
        dropReminders();
        if (Complex* complex = complexOf()) *complex = fComplex;
        gUnitCensus[kKitGreen] = fCensus;
        gUnitCensus[kKitRed] = fRedCensus;
        ResetMineralDeposits();
        gPlayMode = fPlayMode;
        gVictoryType = fVictory;
        gComputerPlayers[kKitGreen].strategy = fStrategy;
        TaskKit::TearDown();
    }
    TaskManageBuildings* manager() const { return fManager.as<TaskManageBuildings>(); }
    // Returns null when green has no catalogue, so callers test the result before using it.
    static Complex* complexOf() {
        const UnitCatalogue* catalogue = gTeams[kKitGreen].catalogue;
        return catalogue ? catalogue->complex() : nullptr;
    }
    /** A green structure of the base (the planner's own manager does not take it here). */
    UNITINFO* structure(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitGreen, x, y);
        manager()->addUnit(unit);
        return unit;
    }
    // Counts by walking the planner's own list, not the global task list, so a task that was given
    // up but is still listed elsewhere does not count. Each planned entry has to be a create task
    // for the cast to work.
    int plannedOf(int32_t type) const {
        int n = 0;
        for (ListNode* node = manager()->planned.head(); node; node = node->nextNode()) {
            n += AsCreateTask(node->item.as<Task>())->unitType == type;
        }
        return n;
    }

    SmartPointer fManager;
    UnitCensus fCensus;
    UnitCensus fRedCensus;
    Complex fComplex;
    uint8_t fPlayMode = 0;
    int16_t fVictory = 0;
    int32_t fStrategy = 0;
};

TEST_F(BaseManager, AStructureIsListedOnceAndABuildingConstructorIsAdopted) {
    char text[64];
    EXPECT_STREQ(manager()->getStatusText(text), "Manage buildings.");
    EXPECT_EQ(manager()->getType(), kTaskManageBuildings);
    UNITINFO* plant = structure(kPowerPlant, 4, 4);
    // structure() has already added the plant, so this second call must leave the count at 1.
    manager()->addUnit(plant);
    EXPECT_EQ(manager()->structures.count(), 1);
    // The engineer is already under a build order, and the entry appended below names what it
    // builds. From these the planner makes a task that starts in kBuildBuilding with this engineer
    // as its producer. The second addUnit must not make another task.
    UNITINFO* engineer = place(kEngineer, kKitGreen, 6, 6, ORDER_BUILD, STATE_READY);
    const BuildListEntry entry{kGunTurret, int32_t(PackSquare(int16_t(6), int16_t(6)))};
    engineer->build_list.append(&entry);
    manager()->addUnit(engineer);
    manager()->addUnit(engineer);
    ASSERT_EQ(manager()->planned.count(), 1);
    auto* adopted = AsBuildingTask(manager()->planned.headItem() ? static_cast<Task*>(manager()->planned.headItem()) : nullptr);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->state, kBuildBuilding);
    EXPECT_EQ(adopted->unitType, kGunTurret);
    EXPECT_EQ(adopted->producerUnit(), engineer);
    manager()->unitDestroyed(plant);
    EXPECT_EQ(manager()->structures.count(), 0);
}

// The limit is 2n + 1 for n builders of the kind needed, and a smaller priority number is more
// urgent. A new request is weighed against the waiting ones that are at least as urgent, so the
// one at 1024 is accepted although the one at 2048 already fills the limit of 1.
TEST_F(BaseManager, ARequestNeedsABuilderKindAndStaysWithinTwoPerBuilderAndOne) {
    structure(kPowerPlant, 8, 8);
    EXPECT_FALSE(manager()->planBuilding(kLargeRubble, manager(), 2048)) << "no builder builds it";
    // No Engineer: one request may wait, a second is refused.
    EXPECT_TRUE(manager()->planBuilding(kStorageUnit, manager(), 2048));
    EXPECT_FALSE(manager()->planBuilding(kPowerPlant, manager(), 2048));
    // A more urgent request does not count the waiting one beyond its window.
    EXPECT_TRUE(manager()->planBuilding(kPowerPlant, manager(), 1024));
    // Seen from 2048, both waiting requests count, and 2 is already over the limit of 1.
    EXPECT_FALSE(manager()->planBuilding(kPowerPlant, manager(), 2048));
    // One Engineer raises the limit to 2 x 1 + 1 = 3. With two requests waiting there is room for
    // exactly one more.
    place(kEngineer, kKitGreen, 1, 1);
    EXPECT_TRUE(manager()->planBuilding(kPowerPlant, manager(), 2048)) << "n = 1: three may wait";
    EXPECT_EQ(manager()->planned.count(), 3);
    EXPECT_EQ(manager()->countPlanned(kStorageUnit, 2048), 1);
    EXPECT_EQ(manager()->countPlanned(kStorageUnit, 1024), 0) << "not started, less urgent";
}

TEST_F(BaseManager, PowerComesFirstAndFactoriesNeedStructuresAndMaterial) {
    place(kEngineer, kKitGreen, 1, 1);
    place(kConstructor, kKitGreen, 1, 2);
    // The census is emptied after the builders are placed, which leaves the two types set below as
    // the only producible ones.
    gUnitCensus[kKitGreen] = UnitCensus{};
    gUnitCensus[kKitGreen].producible[kPowerPlant] = 1;
    gUnitCensus[kKitGreen].producible[kLightUnitsPlant] = 1;
    EXPECT_FALSE(manager()->planFactories()) << "no structures yet";
    structure(kStorageUnit, 8, 8);
    manager()->materialShort = 1;
    EXPECT_FALSE(manager()->planFactories()) << "short of material";
    manager()->materialShort = 0;
    // This step stops at the power plant. Only once that is planned does the next step get as far
    // as the factory.
    manager()->planStep();
    EXPECT_EQ(plannedOf(kPowerPlant), 1) << "no power capacity: a Power Plant first";
    EXPECT_EQ(plannedOf(kLightUnitsPlant), 0);
    manager()->planStep();
    EXPECT_EQ(plannedOf(kPowerPlant), 1) << "one planned is enough";
    EXPECT_EQ(plannedOf(kLightUnitsPlant), 1);
    // A construction given up leaves the planned list.
    auto* plant = AsBuildingTask(static_cast<Task*>(manager()->planned.headItem()));
    ASSERT_NE(plant, nullptr);
    // The head of the list is the power plant, the first one planned. Giving it up must also take
    // it off the planner's list.
    plant->abandon();
    EXPECT_EQ(plannedOf(kPowerPlant), 0);
}

TEST_F(BaseManager, AShipyardWaitsForAnAirFactoryUnlessTheStrategyIsSea) {
    // Columns 14 to 23 become water in every row, which gives the map a coast for the shipyard.
    // The terrain is one flat array, indexed by y times the width plus x.
    for (int x = 14; x < 24; ++x) {
        for (int y = 0; y < gMapHeight; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
    }
    place(kConstructor, kKitGreen, 1, 2);
    gUnitCensus[kKitGreen] = UnitCensus{};
    // The shipyard is the only producible type and the census counts no air factory, so the result
    // of planFactories depends on the strategy alone.
    gUnitCensus[kKitGreen].producible[kShipyard] = 1;
    structure(kStorageUnit, 12, 8);
    gComputerPlayers[kKitGreen].strategy = kStrategyDefensive;
    EXPECT_FALSE(manager()->planFactories());
    gComputerPlayers[kKitGreen].strategy = kStrategySea;
    EXPECT_TRUE(manager()->planFactories());
    EXPECT_EQ(plannedOf(kShipyard), 1);
}

TEST_F(BaseManager, StorageIsPlannedWhenTheStoresFillUp) {
    place(kEngineer, kKitGreen, 1, 1);
    gUnitCensus[kKitGreen] = UnitCensus{};
    gUnitCensus[kKitGreen].producible[kStorageUnit] = 1;
    UNITINFO* mine = structure(kMiningStation, 8, 8);
    mine->raw_mining = 0;
    EXPECT_FALSE(manager()->planStorage()) << "nothing produced";
    mine->raw_mining = 3;
    mine->storage = 0;
    // The station is filled to its capacity only if its type stores material itself. Otherwise its
    // storage stays 0, and a storage plan is expected all the same.
    const bool full = mine->unit_type == kMiningStation && gUnitTypes[kMiningStation].storageKind == kStorageMaterial;
    if (full) {
        const UnitValues* values = GetUnitValues(gTeams[kKitGreen], kMiningStation);
        mine->storage = values ? values->storage : 0;
    }
    EXPECT_TRUE(manager()->planStorage());
    EXPECT_EQ(plannedOf(kStorageUnit), 1);
}

// A mine is planned only while green has fewer than the target: 2 of 3 plans one, 4 of 4 does not.
// The red team stands for the humans, and the target is worked out from its mine count.
TEST_F(BaseManager, MiningFollowsTheHumansMinesByTheOpponentSetting) {
    struct Case {
        int32_t opponent;
        int16_t humanMines;
        int16_t ownMines;
        bool plans;
    } const cases[] = {
        {0, 2, 1, false},  // target (2 + 1) / 2 = 1
        {1, 2, 2, true},   // target 3
        {2, 2, 4, false},  // target 4
        {3, 2, 4, true},   // target 5
        {4, 1, 3, true},   // target 4
        {4, 0, 0, false},  // target 0
        {5, 0, 40, true},  // target 2000: always short of mines
    };
    // The fixture does not save this setting, so the test puts it back at its end. The loop uses
    // EXPECT, which does not leave the function, so a failing row still reaches that line.
    const int32_t opponent = gSettings.getInt(kSettingOpponent);
    AddMineralDeposit(kDepositMaterial, 4, 4, 8);
    gSquareTeamBits[4][4] |= uint8_t(1 << kKitGreen);
    place(kConstructor, kKitGreen, 1, 2);
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.opponent);
        gUnitCensus[kKitGreen] = UnitCensus{};
        gUnitCensus[kKitGreen].producible[kMiningStation] = 1;
        gUnitCensus[kKitGreen].count[kMiningStation] = c.ownMines;
        gUnitCensus[kKitRed].count[kMiningStation] = c.humanMines;
        EXPECT_EQ(manager()->planMining(), c.plans) << "opponent " << c.opponent;
        EXPECT_EQ(plannedOf(kMiningStation), c.plans ? 1 : 0);
        // Without this clean-up, a mine planned for one row would still be counted by plannedOf in
        // the next.
        finishAllTasks();
        manager()->planned.clear();
    }
    gSettings.setInt(kSettingOpponent, opponent);
}

TEST_F(BaseManager, TheMaterialStateFollowsTheBuildersAndTheComplex) {
    place(kConstructor, kKitGreen, 1, 2);  // an idle builder wants 3 a turn
    const UnitValues* plant = GetUnitValues(gTeams[kKitGreen], kPowerPlant);
    // Used to place the last row just past the limit: consumption / 10 plus this share comes to
    // 11, one more than the production of 10. With a share of 2, for instance, the consumption is
    // (10 - 2) x 10 + 10 = 90.
    const int32_t plantShare = plant ? plant->power / 5 : 0;
    struct Case {
        int16_t production;
        int16_t consumption;
        int16_t capacity;
        bool shortOf;
        int16_t threshold;
    } const cases[] = {
        {0, 0, 50, true, 45},                                   // wants 3, makes nothing: 5 + 20 x 2 kept back
        {10, 0, 50, false, 5},                                  // makes more than it wants
        {10, 0, 3, false, 3},                                   // the threshold never exceeds the capacity
        {10, int16_t((10 - plantShare) * 10 + 10), 50, true, 5},  // the power consumption outgrows the mining
    };
    Complex* complex = complexOf();
    ASSERT_NE(complex, nullptr);
    for (const Case& c : cases) {
        complex->material.production = c.production;
        complex->material.capacity = c.capacity;
        // Stock and power production are 0 in each row, so only the columns of the table make the
        // results differ.
        complex->material.storage = 0;
        complex->power_consumption = c.consumption;
        complex->power_production = 0;
        manager()->updateMaterialState();
        EXPECT_EQ(manager()->materialShort != 0, c.shortOf) << c.production << " " << c.consumption;
        EXPECT_EQ(manager()->materialThreshold, c.threshold) << c.production << " " << c.consumption;
    }
}

TEST_F(BaseManager, MaterialRecoveredStartsTheTeamsTurnOnce) {
    Complex* complex = complexOf();
    ASSERT_NE(complex, nullptr);
    manager()->materialThreshold = 5;
    // The stock is kept in multiples of kStorageUnit while the threshold is in whole units: 4 is
    // below 5 and sets materialLow, 6 is above it and clears the flag again.
    complex->material.storage = 4 * ResourceLedger::kStorageUnit;
    manager()->checkMaterialRecovered();
    EXPECT_EQ(manager()->materialLow, 1);
    ScriptTask* other = addTask("other", kKitGreen, 100);
    // Reminders left from adding the task are dropped first, so that the turn start found pending
    // below comes from the recovery.
    dropReminders();
    complex->material.storage = 6 * ResourceLedger::kStorageUnit;
    manager()->checkMaterialRecovered();
    EXPECT_EQ(manager()->materialLow, 0);
    EXPECT_TRUE(other->turnStartPending);
}

}  // namespace
