// Twenty turns of a computer team's base on a small map with a deposit beside its landing
// base, run as the game runs them: each turn the team's builds advance a turn's work, its
// tasks get their turn start, and passes of the game loop run the reminders, the units'
// steps and the path generator. The base manager plans its structures and its builders
// build them on sites that fit; rubble dropped on a chosen site is cleared by the team's
// Bulldozer before the structure stands there. The same seed gives the same world. A
// builder at work on a site that has become dangerous is pulled off.
#include <gtest/gtest.h>

#include <set>

#include "ai/airandom.h"
#include "ai/basemanager.h"
#include "ai/buildingtask.h"
#include "ai/cleartasks.h"
#include "ai/mapgrid.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "tests/ai/movingkit.h"
#include "ai/combatmaps.h"
#include "ai/sitesearch.h"
#include "core/settings.h"
#include "world/pathrequest.h"
#include "world/unitcensus.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/neighbours.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kSide = 32;
constexpr int kTurns = 20;
constexpr int kPassesPerTurn = 160;
constexpr int16_t kTurnTicks = 1280;

class BaseScenario : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        fVictory = gVictoryType;
        gVictoryType = 1;
    }
    void TearDown() override {
        finishAllTasks();
        gVictoryType = fVictory;
        MovingKit::TearDown();
    }

    /** Land with a lake drawn from the seed, a deposit beside green's landing base (a
     *  Power Plant and a Mining Station), and its Constructor, Engineer and Bulldozer. */
    void buildWorld(uint32_t seed) {
        makeMap(kSide, kSide);
        seedStreams(seed);
        SeedComputerRandom(seed);  // the teams' own draws start alike in every run
        RandomStream terrain(seed);
        const int lx = 18 + terrain.below(6), ly = 18 + terrain.below(6);
        water(lx, ly, lx + 3, ly + 2);
        ResetMineralDeposits();
        AddMineralDeposit(kDepositMaterial, 6, 14, 8);
        gSquareTeamBits[6][14] |= uint8_t(1 << kKitGreen);
        place(kMiningStation, kKitGreen, 9, 9);
        place(kPowerPlant, kKitGreen, 12, 9);
        mover(kConstructor, kKitGreen, 9, 13);
        mover(kEngineer, kKitGreen, 10, 13);
        mover(kBulldozer, kKitGreen, 11, 13);
        seesAll(kKitGreen);
        fillStores(kKitGreen);
    }
    /** Green's turn start: a turn's work for its builds, full stores, its tasks' turn. */
    static void startTurn(int turn) {
        gTurnNumber = turn;
        fillStores(kKitGreen);
        std::vector<SmartPointer> units;
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                if (node->item.as<UNITINFO>()->team == kKitGreen) units.emplace_back(node->item.get());
            }
        }
        for (SmartPointer& unit : units) unit.as<UNITINFO>()->processBuildTurn(kTurnTicks);
        ApportionTurnBudget(kKitGreen);
        newTurn(kKitGreen);
    }
    /** A construction of green moving its builder to its site, or null. */
    static TaskCreateBuilding* movingConstruction() {
        TaskCreateBuilding* found = nullptr;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            auto* task = AsBuildingTask(static_cast<Task*>(item));
            if (task && task->team == kKitGreen && task->state == kBuildMoveToSite && task->producerUnit() &&
                !task->producerOnSite()) {
                found = task;
            }
            return found != nullptr;
        });
        return found;
    }

    struct Run {
        std::set<uint16_t> landing;
        std::vector<const UNITINFO*> built;
        bool rubbleDropped = false;
        bool clearingAsked = false;
        TaskSquare rubbleSite;
        int32_t rubbleType = -1;
        bool rubbleGoneBeforeBuild = true;
        uint64_t hash = 0;
    };

    Run play(uint32_t seed) {
        Run run;
        buildWorld(seed);
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
            run.landing.insert(node->item.as<UNITINFO>()->id);
        }
        for (int turn = 1; turn <= kTurns; ++turn) {
            startTurn(turn);
            for (int n = 0; n < kPassesPerTurn; ++n) {
                loopPass();
                if (!run.rubbleDropped) {
                    if (TaskCreateBuilding* task = movingConstruction()) {
                        run.rubbleSite = task->site;
                        run.rubbleType = task->unitType;
                        place(kSmallRubble, kKitRed, task->site.x, task->site.y);
                        run.rubbleDropped = true;
                    }
                }
                if (run.rubbleDropped) {
                    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
                        auto* task = static_cast<Task*>(item);
                        if (task->getType() == kTaskRemoveRubble) run.clearingAsked = true;
                        return false;
                    });
                    // A structure started on the square while the rubble lies there fails.
                    const bool rubble = FindClearableRubbleAt(kKitGreen, run.rubbleSite.x, run.rubbleSite.y) != nullptr;
                    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
                        const UNITINFO* unit = node->item.as<UNITINFO>();
                        if (rubble && unit->team == kKitGreen && unit->grid_x == run.rubbleSite.x &&
                            unit->grid_y == run.rubbleSite.y && unit->unit_type == run.rubbleType) {
                            run.rubbleGoneBeforeBuild = false;
                        }
                    }
                }
            }
            gTaskManager.endTeamTurn(kKitGreen);
            for (int n = 0; n < kPassesPerTurn / 4; ++n) loopPass();
        }
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team != kKitGreen || run.landing.count(unit->id) || (unit->status & kStatusOffMap)) continue;
            if (IsRoadOrSlabType(unit->unit_type)) continue;
            run.built.push_back(unit);
        }
        run.hash = worldHash();
        return run;
    }


    int16_t fVictory = 0;
};

TEST_F(BaseScenario, ATeamBuildsPlannedStructuresOnFittingSitesAndClearsRubbleFirst) {
    const Run run = play(11);
    ASSERT_GE(run.built.size(), 2u) << "two planned structures stand after " << kTurns << " turns";
    bool factory = false;
    for (const UNITINFO* unit : run.built) {
        SCOPED_TRACE(unit->unit_type);
        factory = factory || unit->unit_type == kLightUnitsPlant || unit->unit_type == kHeavyUnitsPlant ||
                  unit->unit_type == kAirUnitsPlant || unit->unit_type == kShipyard;
        EXPECT_NE(CheckTerrainForType(unit->unit_type, unit->grid_x, unit->grid_y), kTerrainUnfit);
    }
    EXPECT_TRUE(factory) << "a factory among them";
    ASSERT_TRUE(run.rubbleDropped) << "no construction was seen on its way";
    EXPECT_TRUE(run.clearingAsked) << "the rubble on the chosen site got a clearing";
    EXPECT_TRUE(run.rubbleGoneBeforeBuild);
    EXPECT_EQ(FindClearableRubbleAt(kKitGreen, run.rubbleSite.x, run.rubbleSite.y), nullptr) << "the rubble was cleared";
    clearWorld();
    EXPECT_EQ(play(11).hash, run.hash) << "the same seed builds the same base";
}

TEST_F(BaseScenario, ABuilderAtWorkOnADangerousSiteIsPulledOff) {
    makeMap(kSide, kSide);
    seesAll(kKitRed);  // red would see the builder there
    UNITINFO* engineer = mover(kEngineer, kKitGreen, 5, 5);
    engineer->armor = 0;
    SmartPointer task(new TaskCreateBuilding(nullptr, 2048, kGunTurret, TaskSquare{5, 5}, nullptr));
    auto* building = task.as<TaskCreateBuilding>();
    building->team = kKitGreen;
    gTaskManager.addTask(building);
    building->addUnit(engineer);
    building->state = kBuildBuilding;
    engineer->setOrders(ORDER_BUILD, 8);
    building->endTurn();
    EXPECT_EQ(building->state, kBuildBuilding) << "a safe site: the build goes on";
    CombatMaps& maps = gCombatMaps[kKitGreen];
    maps.surfaceThreatFromSurface.at(5, 5) = PairGrid::Cell{100, 1};
    maps.antiSurfaceCover.at(5, 5) = 1;
    ASSERT_TRUE(IsSquareDangerousForUnit(engineer, 5, 5, 2));
    building->endTurn();
    EXPECT_EQ(building->state, kBuildMoveToSite);
    EXPECT_EQ(engineer->orders, ORDER_BUILD);
    EXPECT_EQ(engineer->state, 10) << "the builder stops work";
}

}  // namespace
