// A computer team's construction of one structure: the builder it gets, the site prepared,
// the build ordered at its rate, the give-ups (manager and parent told once) and the
// builder's list kept to one entry per site.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/basemanager.h"
#include "ai/buildingtask.h"
#include "ai/cleartasks.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

/** A parent that counts the children reported finished. */
class Parent : public ScriptTask {
public:
    // The same class serves as parent and as manager, so a test can tell which of the two was
    // informed by looking at each one's counters.
    explicit Parent(const char* name = "parent") : ScriptTask(name, kKitGreen, 100) {}
    void childFinished(Task*) override { ++told; }
    // Only counts the unit handed over; it takes no ownership and gives no orders.
    void addUnit(UNITINFO*) override { ++added; }
    int told = 0;
    int added = 0;
};

// The fixture drives a single construction through its states by calling the methods that the turn
// loop, the zone clearing or a finished move would call. Parent and manager are counters, so a
// test sees who was told and how often. Some tests set the state by hand to start in the middle of
// the sequence.
class Construction : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fCensus = gUnitCensus[kKitGreen];
        fPlayMode = gPlayMode;
        fVictory = gVictoryType;
        fOpponent = gSettings.getInt(kSettingOpponent);
        gPlayMode = kPlaySimultaneous;
        gVictoryType = 1;  // no turn limit
        // At setting 0 the build rate is 1. Tests that need another setting may change it freely,
        // since TearDown restores the saved value.
        gSettings.setInt(kSettingOpponent, 0);
        fParent = new Parent;
        fManager = new Parent("manager");
    }
    void TearDown() override {
        // Tasks are finished while the parent and the manager are still held, because a
        // construction may report its end to both.
        finishAllTasks();
        ComputerPlayer& planner = gComputerPlayers[kKitGreen];
        // Clearing a large site leaves a zone task in the global planner. If it stayed, a later
        // test's check that one was created would pass without cause.
        planner.landZoneTask = nullptr;
        fParent = nullptr;
        fManager = nullptr;
        dropReminders();
        gUnitCensus[kKitGreen] = fCensus;
        gPlayMode = fPlayMode;
        gVictoryType = fVictory;
        gSettings.setInt(kSettingOpponent, fOpponent);
        TaskKit::TearDown();
    }
    Parent* parent() const { return fParent.as<Parent>(); }
    Parent* manager() const { return fManager.as<Parent>(); }
    /** A construction of the type at the square for the parent, added to the manager. */
    TaskCreateBuilding* construction(int32_t type, int16_t x, int16_t y, bool withManager = false) {
        // Without a manager there is nobody to find another site, so a construction whose site
        // fails is given up. Tests pass withManager when they need to see what the manager is
        // told.
        auto* task = new TaskCreateBuilding(parent(), 2048, type, TaskSquare{x, y}, withManager ? manager() : nullptr);
        gTaskManager.addTask(task);
        return task;
    }
    static bool listed(Task* task) { return gTaskManager.tasks.findNode(task) != nullptr; }
    static int countOfType(int type) {
        int n = 0;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            n += static_cast<Task*>(item)->getType() == type;
            return false;
        });
        return n;
    }
    // The text is copied into the returned string before the local buffer goes out of scope.
    static std::string status(Task* task) {
        char text[160] = {};
        return task->getStatusText(text);
    }

    SmartPointer fParent;
    SmartPointer fManager;
    UnitCensus fCensus;
    uint8_t fPlayMode = 0;
    int16_t fVictory = 0;
    int32_t fOpponent = 0;
};

TEST_F(Construction, ASmallStructureIsBuiltOnArrival) {
    auto* task = construction(kGunTurret, 5, 5);
    // Squares count from 0 inside the program but from 1 in the text, so site (5, 5) reads [6,6].
    EXPECT_EQ(status(task), "Create a Gun Turret at [6,6]: initializing");
    // The first turn end takes the construction out of its initial state and creates one task to
    // obtain a builder.
    task->endTurn();
    EXPECT_EQ(task->state, kBuildGetBuilder) << "a builder is asked for";
    EXPECT_EQ(countOfType(kTaskObtainUnits), 1);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    EXPECT_EQ(task->state, kBuildGetMaterials);
    EXPECT_EQ(task->producerUnit(), engineer);
    // The engineer already stands on the site and a turret needs no zone clearing, so this one
    // call goes from kBuildGetMaterials straight to the build order.
    EXPECT_TRUE(task->giveOrders(engineer));
    EXPECT_EQ(task->state, kBuildBuilding);
    EXPECT_EQ(engineer->orders, ORDER_BUILD);
    ASSERT_EQ(engineer->build_list.count(), 1);
    EXPECT_EQ(engineer->build_list.at<BuildListEntry>(0).type, kGunTurret);
    EXPECT_EQ(engineer->build_list.at<BuildListEntry>(0).site, int32_t(PackSquare(int16_t(5), int16_t(5))));
    EXPECT_EQ(engineer->build_rate, 1);
    // Once started, the construction no longer counts as needed.
    EXPECT_TRUE(task->isStarted());
    EXPECT_FALSE(task->isNeeded());
    EXPECT_EQ(status(task), "Create a Gun Turret at [6,6]: building");
}

TEST_F(Construction, ALargeStructureClearsItsSiteFirst) {
    auto* task = construction(kMiningStation, 5, 5);
    UNITINFO* engineer = place(kConstructor, kKitGreen, 5, 5);
    task->addUnit(engineer);
    EXPECT_TRUE(task->giveOrders(engineer));
    EXPECT_TRUE(gComputerPlayers[kKitGreen].landZoneTask.isNotNull()) << "the site went to zone clearing";
    // The zone clearing may answer within giveOrders or leave the construction waiting. In the
    // second case the test plays the positive answer itself, so both ways end in the same checks.
    if (task->state == kBuildClearSite) {
        EXPECT_NE(engineer->orders, ORDER_BUILD) << "no build before the zone is clear";
        task->requestFinished(task->zone.get(), true);
    }
    // The zone cleared (at once here: nothing stands on it): the build starts.
    EXPECT_EQ(task->state, kBuildBuilding);
    EXPECT_EQ(engineer->orders, ORDER_BUILD);
}

TEST_F(Construction, AFailedZoneMovesTheSite) {
    auto* task = construction(kMiningStation, 5, 5);
    UNITINFO* engineer = place(kConstructor, kKitGreen, 5, 5);
    task->addUnit(engineer);
    // The state is set by hand to the point where the construction waits for its zone, so that the
    // refusal below is taken as the answer it expects.
    task->state = kBuildClearSite;
    SmartPointer zone(new Zone(engineer, task, 5, 5, 7, 7));
    task->zone = zone;
    // A refusal makes the construction look for another site. That needs a manager, and as this
    // one has none it ends and tells its parent once.
    task->requestFinished(zone.get(), false);
    EXPECT_FALSE(listed(task)) << "no manager: given up";
    EXPECT_EQ(parent()->told, 1);
}

TEST_F(Construction, ABuilderAwayFromTheSiteIsMovedThere) {
    auto* task = construction(kGunTurret, 10, 10);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 2, 2);
    task->addUnit(engineer);
    // The engineer is eight squares off in both directions, so instead of a build order a single
    // move task is created for it.
    task->giveOrders(engineer);
    EXPECT_EQ(task->state, kBuildMoveToSite);
    EXPECT_EQ(countOfType(kTaskMove), 1);
}

TEST_F(Construction, RubbleOnTheSiteIsClearedFirst) {
    // One Bulldozer is counted in the census, but none is placed on the map. The test needs only
    // the clearing task to be created, not carried out.
    gUnitCensus[kKitGreen].count[kBulldozer] = 1;
    UNITINFO* rubble = place(kSmallRubble, kKitRed, 5, 5);
    auto* task = construction(kGunTurret, 5, 5);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    task->giveOrders(engineer);
    EXPECT_EQ(task->preparation.count(), 1);
    EXPECT_EQ(countOfType(kTaskRemoveRubble), 1);
    EXPECT_NE(engineer->orders, ORDER_BUILD) << "no build while the site is prepared";
    EXPECT_TRUE(task->isCommitted());
    // The clearing ends with the square clear: the construction is woken.
    auto* clearing = dynamic_cast<Task*>(task->preparation.headItem());
    ASSERT_NE(clearing, nullptr);
    // The rubble has to be gone before the clearing reports. The construction looks at the square
    // when told, and wakes itself only if it is clear.
    remove(rubble);
    task->childFinished(clearing);
    EXPECT_EQ(task->preparation.count(), 0);
    EXPECT_TRUE(task->turnEndPending);
}

TEST_F(Construction, AClearingThatLeavesItsRubbleIsNotAskedForAgainThisRound) {
    gUnitCensus[kKitGreen].count[kBulldozer] = 1;
    place(kSmallRubble, kKitRed, 5, 5);
    auto* task = construction(kGunTurret, 5, 5);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    task->giveOrders(engineer);
    auto* clearing = dynamic_cast<Task*>(task->preparation.headItem());
    ASSERT_NE(clearing, nullptr);
    // It ends with the rubble still there (a danger on the square): the construction waits
    // for the next round instead of making the same clearing again within this pass.
    task->turnEndPending = 0;
    task->childFinished(clearing);
    EXPECT_FALSE(task->turnEndPending);
    // The count is remembered instead of expecting 0, as the ended clearing may still be in the
    // task list.
    const int clearings = countOfType(kTaskRemoveRubble);
    task->giveOrders(engineer);
    EXPECT_EQ(task->preparation.count(), 0);
    EXPECT_EQ(countOfType(kTaskRemoveRubble), clearings) << "no new clearing this round";
    // The refusal to ask again is tied to the turn number, so a new turn lifts it. The number is
    // global and the fixture does not save it, hence the decrement at the end.
    ++gTurnNumber;
    task->giveOrders(engineer);
    EXPECT_EQ(task->preparation.count(), 1) << "the next round asks again";
    --gTurnNumber;
}

TEST_F(Construction, ABlockedMoveWaitsATurnThenMovesTheSiteOrGivesUp) {
    auto* task = construction(kGunTurret, 10, 10);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 2, 2);
    task->addUnit(engineer);
    task->state = kBuildMoveToSite;
    // The move's result is delivered directly, as if no way had been found. The construction is
    // then blocked and no longer committed, which leaves it free to change its site at the next
    // turn start.
    TaskCreateBuilding::onMoveResult(task, engineer, kMoveNoWay);
    EXPECT_EQ(task->state, kBuildSiteBlocked);
    EXPECT_FALSE(task->isCommitted());
    // Next turn start: evaluating another site; without a manager it is given up.
    task->beginTurn();
    EXPECT_FALSE(listed(task));
    EXPECT_EQ(parent()->told, 1);
}

TEST_F(Construction, AbandonTellsTheManagerAndTheParentOnce) {
    auto* task = construction(kGunTurret, 5, 5, true);
    task->abandon();
    // The second call must change nothing: each counter stays at 1.
    task->abandon();
    EXPECT_EQ(parent()->told, 1);
    EXPECT_EQ(manager()->told, 1);
    EXPECT_FALSE(listed(task));
}

TEST_F(Construction, APlatformSiteNeverMoves) {
    auto* task = construction(kWaterPlatform, 5, 5, true);
    EXPECT_TRUE(task->isCommitted()) << "a site-bound type";
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    // A manager is present here, yet the site is not exchanged: a platform is wanted on this very
    // square, so the construction ends instead.
    task->chooseNewSite();
    EXPECT_FALSE(listed(task));
    EXPECT_EQ(manager()->told, 1);
}

TEST_F(Construction, TheRateFollowsTheOpponentSetting) {
    struct Case {
        int32_t opponent;
        int32_t type;
        int16_t rate;
    };
    // The mining station goes to rate 2 from setting 2 on, while the power plant at the same
    // setting stays at 1. So both the setting and the type decide.
    const Case cases[] = {
        {0, kMiningStation, 1}, {1, kMiningStation, 1}, {2, kMiningStation, 2}, {2, kPowerPlant, 1}, {5, kMiningStation, 2},
    };
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.opponent);
        auto* task = construction(c.type, 5, 5);
        UNITINFO* constructor = place(BuilderOfType(c.type), kKitGreen, 5, 5);
        task->addUnit(constructor);
        // Starting from this state and calling startBuilding directly leaves out the zone
        // clearing, so the rows test only the rate.
        task->state = kBuildClearSite;
        task->startBuilding();
        EXPECT_EQ(constructor->build_rate, c.rate) << "opponent " << c.opponent << " type " << c.type;
        if (c.rate > 1) EXPECT_NE(status(task).find(" at x2 rate"), std::string::npos);
        // Each row ends its task and removes its builder, because the next row uses the same
        // square again.
        task->finish();
        remove(constructor);
    }
}

TEST_F(Construction, AnEngineerOutOfMovementLaysARoad) {
    struct Case {
        int32_t opponent;
        int16_t storage;
        bool road;
    };
    // The material needed before a road is laid depends on the setting: at 0 a storage of 30 is
    // enough and 20 is not, at 4 even 5 is enough but 1 is not.
    const Case cases[] = {{0, 30, true}, {0, 20, false}, {4, 5, true}, {4, 1, false}};
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.opponent);
        auto* task = construction(kGunTurret, 12, 12);
        UNITINFO* engineer = place(kEngineer, kKitGreen, 3, 3);
        task->addUnit(engineer);
        // With no speed left the engineer cannot go on this turn, which is the condition for
        // laying a road where it stands.
        engineer->speed = 0;
        engineer->storage = c.storage;
        EXPECT_EQ(task->layRoadOnTheWay(), c.road) << "opponent " << c.opponent << " storage " << c.storage;
        if (c.road) {
            ASSERT_EQ(engineer->build_list.count(), 1);
            EXPECT_EQ(engineer->build_list.at<BuildListEntry>(0).type, kRoad);
            EXPECT_EQ(engineer->orders, ORDER_BUILD);
        }
        task->finish();
        remove(engineer);
    }
}

TEST_F(Construction, BuildingAgainAddsNoSecondEntry) {
    auto* task = construction(kGunTurret, 5, 5);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    // The leftover entry is for another type and another square. It must disappear, or the builder
    // would have two entries after the order.
    const BuildListEntry stale{kRoad, int32_t(PackSquare(int16_t(1), int16_t(1)))};
    engineer->build_list.append(&stale);
    task->addUnit(engineer);
    task->giveOrders(engineer);
    ASSERT_EQ(engineer->build_list.count(), 1) << "an idle builder's list is emptied first";
    // 9 -> 7 -> 9: the builder went idle and is ordered again.
    engineer->resetOrders(ORDER_AWAIT, STATE_READY);
    task->state = kBuildMoveToSite;
    task->giveOrders(engineer);
    // The builder is made ready again so that startBuilding can order the same build a second
    // time. The entry for this site is already in the list and must not be doubled.
    engineer->state = STATE_READY;
    task->startBuilding();
    EXPECT_EQ(engineer->build_list.count(), 1);
}

TEST_F(Construction, ABuilderLostAtWorkGivesTheSiteUp) {
    auto* task = construction(kGunTurret, 5, 5, true);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    task->state = kBuildMoveToSite;  // a planned site goes back to its manager from state 4
    task->giveOrders(engineer);
    ASSERT_EQ(task->state, kBuildBuilding);
    // Losing the builder does not end the construction by itself here; the turn end that follows
    // finds it missing during the build and gives the site up.
    task->unitRemoved(engineer);
    task->endTurn();
    EXPECT_FALSE(listed(task));
    EXPECT_EQ(manager()->told, 1);
}

TEST_F(Construction, TheFinishedStructureGoesToTheManager) {
    auto* task = construction(kGunTurret, 5, 5, true);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    task->state = kBuildMoveToSite;  // a planned site goes back to its manager from state 4
    task->giveOrders(engineer);
    UNITINFO* turret = place(kGunTurret, kKitGreen, 5, 5);
    // The finished turret arrives through the same addUnit that took the builder. The construction
    // passes it on to the manager, reports to manager and parent once each, and leaves the task
    // list.
    task->addUnit(turret);
    EXPECT_EQ(manager()->added, 1);
    EXPECT_EQ(manager()->told, 1);
    EXPECT_EQ(parent()->told, 1);
    EXPECT_FALSE(listed(task));
}

TEST_F(Construction, AProducerAlreadyWantedIsRedundant) {
    UNITINFO* own = place(kConstructor, kKitGreen, 2, 2);
    // What makes a second producer redundant is this entry in the list of another green builder.
    // No factory needs to stand or be under construction, and the site of 0 plays no part.
    const BuildListEntry entry{kLightUnitsPlant, 0};
    own->build_list.append(&entry);
    EXPECT_TRUE(IsProducerRedundant(kLightUnitsPlant, kConstructor, kKitGreen));
    EXPECT_FALSE(IsProducerRedundant(kLightUnitsPlant, kConstructor, kKitGreen, own)) << "the asker's own builder";
    EXPECT_FALSE(IsProducerRedundant(kGunTurret, kEngineer, kKitGreen)) << "not a producer type";
    own->build_list.data()->clear();
    EXPECT_FALSE(IsProducerRedundant(kLightUnitsPlant, kConstructor, kKitGreen));
}

TEST_F(Construction, AWaterSiteWithoutPlatformsIsGivenUpWithoutAManager) {
    auto* task = construction(kGunTurret, 5, 5);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    // With neither platform type producible, the water square made below cannot be built on. The
    // terrain changes after the engineer has been added, so giveOrders is what discovers it.
    gUnitCensus[kKitGreen].producible[kPlatform] = 0;
    gUnitCensus[kKitGreen].producible[kWaterPlatform] = 0;
    gTerrainMap[size_t(5) * size_t(gMapWidth) + 5] = kTerrainWater;
    task->giveOrders(engineer);
    EXPECT_FALSE(listed(task)) << task->state;
}

TEST_F(Construction, AWaterSiteAsksForPlatformsAndLetsTheBuilderGo) {
    auto* task = construction(kGunTurret, 5, 5);
    UNITINFO* engineer = place(kEngineer, kKitGreen, 5, 5);
    task->addUnit(engineer);
    gUnitCensus[kKitGreen].producible[kPlatform] = 0;
    // Only the water platform is producible, so that is the type the preparation must ask for.
    gUnitCensus[kKitGreen].producible[kWaterPlatform] = 1;
    gTerrainMap[size_t(5) * size_t(gMapWidth) + 5] = kTerrainWater;
    task->giveOrders(engineer);
    EXPECT_EQ(task->state, kBuildWaitingForPlatform);
    // Waiting for a platform can take long, so the engineer is released meanwhile and the
    // construction needs a builder again afterwards.
    EXPECT_EQ(task->producerUnit(), nullptr) << "the builder goes back to the pool";
    EXPECT_NE(engineer->getCurrentTask(), task);
    EXPECT_TRUE(task->platformRequested);
    ASSERT_EQ(task->preparation.count(), 1);
    auto* platform = AsBuildingTask(static_cast<Task*>(task->preparation.headItem()));
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->unitType, kWaterPlatform);
    // A smaller number is more urgent, so the platform ranks ahead of the turret at 2048 that
    // depends on it.
    EXPECT_EQ(platform->getPriority(), 2048 - kPlatformPriorityStep);
    EXPECT_EQ(platform->site.x, 5);
    EXPECT_TRUE(task->isCommitted());
}

}  // namespace
