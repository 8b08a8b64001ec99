// A computer team's reserves and knowledge over the rounds of a 48 x 48 map with a lake, played
// as the game plays a computer team's turns on the virtual clock: green's base on the west
// shore, red's Mining Station across the lake and two red aircraft aloft. Green learns of the
// station and attacks it, its factory is kept producing, its defence reserve sizes its
// anti-air to the aircraft's cost in its coastal and inland shares, and its idle Tanks join
// the attack; after every pass the obstacle grids agree with the world. Same seed, same world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/attacktask.h"
#include "ai/createtasks.h"
#include "ai/obstaclemaps.h"
#include "ai/planner.h"
#include "ai/reservetasks.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "tests/ai/movingkit.h"
#include "tests/ai/obstaclecheck.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kSide = 48;
constexpr int kRounds = 12;
/** Rounds within which green must attack the station and its Tanks join in. */
constexpr int kAttackBound = 6;
constexpr int kPassesPerTurn = 400;

class ReservesScenario : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        gSettings.setInt(kSettingOpponent, 3);  // the computer learns of Mining Stations at once
        fVictory = gVictoryType;
        gVictoryType = 1;  // no turn limit
    }
    void TearDown() override {
        gVictoryType = fVictory;
        clearWorld();
        MovingKit::TearDown();
    }

    struct Run {
        int attackRound = 0;          ///< the first round with an attack on the station
        int joinedRound = 0;          ///< the first round all three Tanks work for it
        std::vector<int> unheld;      ///< rounds whose end found the factory without work
        int32_t landWanted = -1, seaWanted = -1;
        int32_t landExpected = 0, seaExpected = 0;
        int passes = 0;
        int checks = 0;  ///< passes after which the grids were checked
        bool grids = false;
        std::string gridFault;
        uint64_t hash = 0;
    };

    static Complex* complex() { return gTeams[kKitGreen].catalogue->complex(); }

    /** The attack the unit works for, through its current task's parents, or null. */
    static Task* attackOf(const UNITINFO* unit) {
        for (Task* task = CurrentTaskOf(unit); task; task = task->parent.as<Task>()) {
            if (task->getType() == kTaskAttack) return task;
        }
        return nullptr;
    }
    /** Whether a production task holds the factory or it produces. */
    static bool factoryBusy(const UNITINFO* factory) {
        if (factory->orders == ORDER_BUILD) return true;
        return WalkList(gTaskManager.tasks, [factory](SmartObject* item) {
            TaskCreate* create = AsCreateTask(static_cast<Task*>(item));
            return create && create->producerUnit() == factory;
        });
    }
    /** A fingerprint of the obstacle grids and of every structure's type, square, status and
     *  hits. */
    static uint64_t gridsAndStructures() {
        uint64_t hash = gObstacleMaps.exists() ? 1 : 0;
        for (int x = 0; x < gObstacleMaps.columns(); ++x) {
            for (int y = 0; y < gObstacleMaps.rows(); ++y) {
                hash = hash * 1000003 + gObstacleMaps.value(ObstacleMaps::kLandGrid, x, y);
                hash = hash * 1000003 + gObstacleMaps.value(ObstacleMaps::kSeaGrid, x, y);
            }
        }
        for (const SmartList* list : {&gBuildingUnits, &gGroundCoverUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                hash = hash * 31 + uint64_t(unit->unit_type) * 7919 + uint64_t(unit->grid_x) * 131 +
                       uint64_t(unit->grid_y) * 17 + uint64_t(unit->status) * 3 + uint64_t(unit->hits);
            }
        }
        return hash;
    }
    static TaskDefenseReserve* defenseReserve() {
        TaskDefenseReserve* found = nullptr;
        WalkList(gTaskManager.tasks, [&found](SmartObject* item) {
            auto* task = static_cast<Task*>(item);
            if (task->team != kKitGreen || task->getType() != kTaskDefenseReserve) return false;
            found = static_cast<TaskDefenseReserve*>(task);
            return true;
        });
        return found;
    }

    /** Green's turn as the game plays it: full movement and stores, the turn start, then passes
     *  of the frame loop until the turn ends; observe after every pass. */
    template <class Observe>
    static void playRound(int round, Observe&& observe) {
        gTurnNumber = round;
        gTurnTeam = kKitGreen;
        gTeams[kKitGreen].turn_ended = 0;
        gGameState = kGameStateTurnInPlay;
        complex()->material.capacity = 500;
        complex()->material.storage = 200 * ResourceLedger::kStorageUnit;
        BalanceTeamPower(kKitGreen);
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
            std::vector<SmartPointer> units;
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                if (node->item.as<UNITINFO>()->team == kKitGreen) units.emplace_back(node->item.get());
            }
            for (SmartPointer& held : units) {
                UNITINFO* unit = held.as<UNITINFO>();
                unit->processBuildTurn(int16_t(kTicksPerTurn));
                if (unit->flags & kMobileLandUnit) unit->speed = uint8_t(unit->max_speed);
            }
        }
        StartComputerTurn(kKitGreen);
        for (int n = 0; n < kPassesPerTurn && !gTeams[kKitGreen].turn_ended; ++n) {
            loopPass();
            CheckComputerTurnEnd();
            observe();
        }
    }

    Run play(uint32_t seed) {
        Run run;
        seedStreams(seed);
        makeMap(kSide, kSide);
        water(18, 6, 30, 42);
        ResetComputerPlayers();
        seesAll(kKitGreen);
        fillStores(kKitGreen);
        place(kPowerPlant, kKitGreen, 6, 10);
        SmartPointer factory(place(kLightUnitsPlant, kKitGreen, 16, 20));  // its east side on the lake
        std::vector<SmartPointer> tanks;
        for (int i = 0; i < 3; ++i) tanks.emplace_back(mover(kTank, kKitGreen, 8 + i, 28));
        SmartPointer station(place(kMiningStation, kKitRed, 38, 24));
        int64_t air = 0;
        for (int i = 0; i < 2; ++i) {
            UNITINFO* plane = mover(kFighter, kKitRed, int16_t(36 + i), 18);
            RemoveFromLists(plane);  // aloft
            AddUnitToLists(plane, plane->flags | kHovering);
            air += plane->getTotalCost();
        }
        place(kHeavyUnitsPlant, kKitGreen, 6, 14);  // inland
        gPlayMode = kPlayTurnBased;
        uint64_t checked = 0;
        for (int round = 1; round <= kRounds; ++round) {
            bool busy = false;
            playRound(round, [&] {
                ++run.passes;
                busy = busy || factoryBusy(factory.as<UNITINFO>());
                // Checked whenever the grids or the structures changed since the last pass.
                const uint64_t now = gridsAndStructures();
                if (run.gridFault.empty() && now != checked) {
                    checked = now;
                    ++run.checks;
                    const testing::AssertionResult grids = ObstacleGridsMatchTheWorld();
                    if (!grids) run.gridFault = "round " + std::to_string(round) + ": " + grids.message();
                }
            });
            if (!busy) run.unheld.push_back(round);
            const UNITINFO* target = station.as<UNITINFO>();
            if (!run.attackRound && target->combat_footprints[kKitGreen].attackTaskOf()) run.attackRound = round;
            int joined = 0;
            for (SmartPointer& tank : tanks) {
                const Task* attack = attackOf(tank.as<UNITINFO>());
                joined += attack && attack == target->combat_footprints[kKitGreen].attackTaskOf();
            }
            if (!run.joinedRound && joined == 3) run.joinedRound = round;
            // The anti-air shares of green's large buildings: those with water beside them are
            // coastal (the plant by the lake), the others inland.
            int64_t coastal = 0, inland = 0;
            for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != kKitGreen || !(unit->flags & kBuilding)) continue;
                bool wet = false;
                for (int x = unit->grid_x - 1; x <= unit->grid_x + 2; ++x) {
                    for (int y = unit->grid_y - 1; y <= unit->grid_y + 2; ++y) {
                        wet = wet || (IsOnMap(x, y) && gTerrainMap[size_t(y) * kSide + size_t(x)] == kTerrainWater);
                    }
                }
                (wet ? coastal : inland) += unit->getTotalCost();
            }
            run.landExpected = int32_t(air * inland / (inland + coastal));
            run.seaExpected = int32_t(air * coastal / (inland + coastal));
            if (TaskDefenseReserve* reserve = defenseReserve()) {
                run.landWanted = reserve->categories[TaskDefenseReserve::kLandAntiAir].costWanted;
                run.seaWanted = reserve->categories[TaskDefenseReserve::kSeaAntiAir].costWanted;
            }
        }
        run.grids = gObstacleMaps.exists();
        run.hash = worldHash();
        return run;
    }

    int16_t fVictory = 0;
};

TEST_F(ReservesScenario, GreenAttacksTheStationAcrossTheLakeKeepsItsFactoryBusyAndSizesItsAntiAir) {
    const Run first = play(11);
    EXPECT_EQ(first.gridFault, "");
    EXPECT_TRUE(first.grids) << "green made its obstacle grids";
    EXPECT_GE(first.checks, kRounds) << "the grids changed as green's turns went on";
    EXPECT_GT(first.attackRound, 0) << "green attacks red's Mining Station";
    EXPECT_LE(first.attackRound, kAttackBound);
    EXPECT_GT(first.joinedRound, 0) << "the idle Tanks join the attack";
    EXPECT_LE(first.joinedRound, kAttackBound);
    EXPECT_TRUE(first.unheld.empty()) << "the factory went a round without a request, first in round "
                                      << (first.unheld.empty() ? 0 : first.unheld[0]);
    EXPECT_EQ(first.landWanted, first.landExpected) << "the inland share of the aircraft's cost";
    EXPECT_EQ(first.seaWanted, first.seaExpected) << "the coastal share";
    EXPECT_GT(first.seaExpected, 0);
    EXPECT_GT(first.landExpected, 0);
    clearWorld();
    const Run second = play(11);
    EXPECT_EQ(second.hash, first.hash) << "same seed, same world";
    EXPECT_EQ(second.passes, first.passes);
    EXPECT_EQ(second.attackRound, first.attackRound);
}

}  // namespace
