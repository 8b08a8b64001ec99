// The unit production task: the factory it asks for, the production it orders (only the first
// build-list entry starts a build), the halt of a production that has not begun when nobody
// needs the unit, a factory lost before and while the unit comes out, the status text and the
// escort table.
#include <gtest/gtest.h>

#include <string>

#include "ai/basemanager.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitproduction.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// A parent whose need for the unit can be switched off by a test and which counts the
// childFinished calls in told, so a test can see both whether and how often a production reported
// its end.
class Wanting : public ScriptTask {
public:
    Wanting() : ScriptTask("parent", kKitGreen, 100) {}
    bool isNeeded() override { return needed; }
    void childFinished(Task*) override { ++told; }
    bool needed = true;
    int told = 0;
};

class UnitProduction : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        gTurnTeam = kKitGreen;
        // Saved because the victory type is a global; TearDown puts it back, so the value set here
        // does not carry over into other tests.
        fVictory = gVictoryType;
        gVictoryType = 1;  // no turn limit
    }
    void TearDown() override {
        gVictoryType = fVictory;
        // The manager is emptied while fParent still refers to the parent, so the productions go
        // before the task they report to. The reminders are dropped after both, so that no queued
        // work of these tasks is left when the base fixture tears down.
        gTaskManager.clear();
        fParent = nullptr;
        dropReminders();
        TaskKit::TearDown();
    }
    Wanting* parent() {
        // Made on the first call and then kept, so one test works with one parent however many
        // productions it makes. Its needed and told therefore carry over from one loop round to
        // the next, and the loops below reset them.
        if (fParent.isNull()) fParent = new Wanting;
        return fParent.as<Wanting>();
    }
    /** A Tank production for the parent, in the task manager. */
    TaskCreateUnit* production() {
        // The tests wrap the result in a SmartPointer of their own, because finishing takes the
        // task out of the manager and they still read its state afterwards.
        auto* task = new TaskCreateUnit(kTank, parent(), TaskSquare{8, 8});
        gTaskManager.addTask(task);
        return task;
    }
    // The building type is looked up from the Tank rather than named, so the tests follow whatever
    // BuilderOfType gives.
    static UNITINFO* factory() { return place(BuilderOfType(kTank), kKitGreen, 4, 4); }
    static bool listed(Task* task) { return gTaskManager.tasks.findNode(task) != nullptr; }
    SmartPointer fParent;
    int16_t fVictory = 0;
};

// Walks a production from its first turn end to a running build. The turn end files a request for
// the builder type; addUnit then brings the factory by hand, as the request would, and the task
// puts a Tank into the build list and orders the build.
TEST_F(UnitProduction, ItAsksForAFactoryOfTheTypesBuilderAndOrdersTheBuildThere) {
    UNITINFO* plant = factory();  // the team owns one: the request may ask for the type
    TaskCreateUnit* task = production();
    // Keeps the task alive past finish, which drops it from the manager.
    SmartPointer held(task);
    ASSERT_GE(BuilderOfType(kTank), 0);
    task->endTurn();
    EXPECT_EQ(task->state, kCreateUnitFactoryRequested);
    TaskObtainUnits* request = nullptr;
    // The manager holds other tasks too, so the request is recognised by two things: it is a unit
    // request, and its parent is this production.
    for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode())
        if (TaskObtainUnits* found = AsUnitRequest(node->item.as<Task>()); found && found->parent.get() == task)
            request = found;
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->wishes(BuilderOfType(kTank)));
    task->addUnit(plant);
    EXPECT_EQ(task->state, kCreateUnitProducing);
    EXPECT_EQ(task->factory(), plant);
    EXPECT_EQ(CurrentTaskOf(plant), task);
    ASSERT_EQ(plant->build_list.count(), 1);
    EXPECT_EQ(plant->build_list.at<BuildListEntry>(0).type, kTank);
    EXPECT_EQ(plant->orders, ORDER_BUILD) << "the first entry orders the build";
    EXPECT_TRUE(task->isStarted());
    char text[96];
    EXPECT_EQ(std::string(task->getStatusText(text)), "Create a Tank");
    // The rate is named in the text only when it is above one: the same task read "Create a Tank"
    // just before, and now adds "at x2 rate".
    plant->build_rate = 2;
    EXPECT_EQ(std::string(task->getStatusText(text)), "Create a Tank at x2 rate");
    task->finish();
}

TEST_F(UnitProduction, ASecondBuildListEntryWaitsInTheFactory) {
    UNITINFO* plant = factory();
    const BuildListEntry first{kTank, 0};
    // With an entry already in the list, the Tank of the task becomes entry 1 instead of entry 0.
    // The task still counts as producing, but the plant stays in ORDER_AWAIT because only an entry
    // at the head gives the build order.
    plant->build_list.append(&first);
    TaskCreateUnit* task = production();
    SmartPointer held(task);
    // Set by hand to skip the request stage: in this state addUnit takes the unit it is given as
    // the factory.
    task->state = kCreateUnitFactoryRequested;
    task->addUnit(plant);
    EXPECT_EQ(task->state, kCreateUnitProducing);
    EXPECT_EQ(plant->build_list.count(), 2);
    EXPECT_EQ(plant->orders, ORDER_AWAIT) << "no new build order";
    task->finish();
}

// A producing task whose entry left its factory's build list (a halt for another production
// clears the whole list; the factory stands in its build order with nothing to build) orders
// the production again at its next turn start instead of waiting on it for ever.
TEST_F(UnitProduction, AProductionWhoseEntryLeftTheFactorysListOrdersItAgain) {
    UNITINFO* plant = factory();
    TaskCreateUnit* task = production();
    SmartPointer held(task);
    task->state = kCreateUnitFactoryRequested;
    task->addUnit(plant);
    ASSERT_EQ(task->state, kCreateUnitProducing);
    // The list is emptied behind the task's back while the plant keeps its build order, is ready
    // and has no build time left. The task still says producing, so only a look at the list can
    // show that its entry is gone.
    plant->build_list.data()->clear();
    plant->orders = ORDER_BUILD;
    plant->state = STATE_READY;
    plant->build_time = 0;
    task->beginTurn();
    EXPECT_EQ(task->state, kCreateUnitProducing);
    ASSERT_EQ(plant->build_list.count(), 1);
    EXPECT_EQ(plant->build_list.at<BuildListEntry>(0).type, kTank);
    // An entry still listed is left alone.
    task->beginTurn();
    // One entry and not two: the repeated turn start found the Tank listed and did not append it
    // again.
    EXPECT_EQ(plant->build_list.count(), 1);
    task->finish();
}

TEST_F(UnitProduction, TheFirstUnitOfATypeIsBuiltWhileShortOfMaterialALaterOneWaits) {
    // Green is short of material: its base manager says so and its stores are below capacity.
    const UnitCatalogue* catalogue = gTeams[kKitGreen].catalogue;
    ASSERT_NE(catalogue, nullptr);
    Complex* complex = catalogue->complex();
    ASSERT_NE(complex, nullptr);
    // The complex is reached through a pointer into the team's catalogue, so the changes below
    // alter shared state. Copies of it and of the census are taken first and written back at the
    // end.
    const Complex savedComplex = *complex;
    const UnitCensus savedCensus = gUnitCensus[kKitGreen];
    complex->material.capacity = 100;
    complex->material.storage = 5 * ResourceLedger::kStorageUnit;
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    auto* manager = new TaskManageBuildings(kKitGreen, TaskSquare{10, 10});
    SmartPointer heldManager(manager);
    manager->materialShort = 1;
    planner.baseManagers.append(manager);
    // Checks the set-up itself: without a real shortage the second round would build as well and
    // the test would say nothing about waiting.
    ASSERT_TRUE(planner.isShortOfMaterial());
    for (const int32_t owned : {0, 1}) {
        SCOPED_TRACE(owned);
        // The number of Tanks owned is the one thing that differs between the rounds. With 0 the
        // shortage is overruled and the build starts at rate 1; with 1 the factory is held and its
        // list stays empty.
        gUnitCensus[kKitGreen].count[kTank] = owned;
        UNITINFO* plant = factory();
        TaskCreateUnit* task = production();
        SmartPointer held(task);
        task->state = kCreateUnitFactoryRequested;
        task->addUnit(plant);
        if (owned == 0) {
            EXPECT_EQ(task->state, kCreateUnitProducing) << "the team's first Tank is built";
            EXPECT_EQ(plant->build_list.count(), 1);
            EXPECT_EQ(plant->build_rate, 1) << "no double rate while short";
        } else {
            EXPECT_EQ(task->state, kCreateUnitFactoryHeld) << "a further Tank waits for material";
            EXPECT_EQ(plant->build_list.count(), 0);
        }
        task->finish();
        remove(plant);
    }
    planner.baseManagers.remove(manager);
    manager->finish();
    gUnitCensus[kKitGreen] = savedCensus;
    *complex = savedComplex;
}

// The parent stops needing the unit in both rounds; what decides is whether any build time has
// been used up.
TEST_F(UnitProduction, ProductionThatHasBegunGoesOnWhenNoLongerNeededElseItHalts) {
    for (const bool begun : {true, false}) {
        SCOPED_TRACE(begun);
        UNITINFO* plant = factory();
        TaskCreateUnit* task = production();
        SmartPointer held(task);
        task->state = kCreateUnitFactoryRequested;
        task->addUnit(plant);
        ASSERT_EQ(task->state, kCreateUnitProducing);
        plant->state = STATE_READY;
        const int32_t full = int32_t(GetBuildTurns(kTank, kKitGreen)) * kTicksPerTurn;
        // An untouched build still has its full time. For a type of three build turns, full is 3 *
        // kTicksPerTurn, and the begun case leaves 2 * kTicksPerTurn, one turn of work done.
        plant->build_time = int16_t(begun ? full - kTicksPerTurn : full);
        parent()->needed = false;
        parent()->told = 0;
        // The result says whether the production goes on. When it is false the task has already
        // left the manager and told the parent once, which is why only the begun round has to
        // finish the task itself.
        EXPECT_EQ(task->checkProduction(), begun);
        EXPECT_EQ(listed(task), begun);
        EXPECT_EQ(parent()->told, begun ? 0 : 1);
        if (!begun) EXPECT_EQ(plant->orders, ORDER_HALT_BUILD);
        if (begun) task->finish();
        parent()->needed = true;
        remove(plant);
    }
}

TEST_F(UnitProduction, AFactoryLostBeforeTheUnitComesOutIsAskedForAgainWhileOutItAbandons) {
    for (const int32_t state : {int32_t(kCreateUnitFactoryHeld), int32_t(kCreateUnitProducing),
                                int32_t(kCreateUnitBringingOut)}) {
        SCOPED_TRACE(state);
        UNITINFO* plant = factory();
        TaskCreateUnit* task = production();
        SmartPointer held(task);
        // Producer and state are set directly, so each round starts in the wanted stage without
        // running the ones before it.
        task->producer = plant;
        task->state = state;
        parent()->told = 0;
        task->unitRemoved(plant);
        EXPECT_EQ(task->factory(), nullptr);
        // Once the unit is coming out the task does not start over: it ends and tells its parent.
        // In the two earlier stages it goes back to kCreateUnitNew and stays in the manager, ready
        // to ask for a factory again.
        if (state == kCreateUnitBringingOut) {
            EXPECT_FALSE(listed(task)) << "a production left waiting would block its type";
            EXPECT_EQ(parent()->told, 1);
        } else {
            EXPECT_EQ(task->state, kCreateUnitNew);
            EXPECT_TRUE(listed(task));
            task->finish();
        }
        remove(plant);
    }
}

TEST_F(UnitProduction, TheNewUnitIsHandedOnAndTheTaskEnds) {
    TaskCreateUnit* task = production();
    SmartPointer held(task);
    task->state = kCreateUnitBringingOut;
    UNITINFO* tank = place(kTank, kKitGreen, 6, 6);
    // The tank carries the production as its current task before it is handed over, so the null
    // task at the end shows that addUnit released it.
    tank->pushTask(task);
    task->addUnit(tank);
    EXPECT_EQ(task->state, kCreateUnitFinished);
    EXPECT_FALSE(listed(task));
    EXPECT_EQ(parent()->told, 1);
    EXPECT_EQ(CurrentTaskOf(tank), nullptr) << "given to the task manager";
}

TEST_F(UnitProduction, SomeTypesGetEscorts) {
    struct Row {
        int32_t type;
        int32_t first, second;
    };
    for (const Row& row : {Row{kMissileCrawler, kTank, kMobileAntiAircraft}, Row{kAwacs, kFighter, -1},
                           Row{kAlienAwacs, kAlienFighter, -1}, Row{kBiobombCrawler, kShockTank, kAlienMobileAntiAircraft},
                           Row{kTank, -1, -1}}) {
        SCOPED_TRACE(row.type);
        // Left uninitialised on purpose of the check: the function has to write both slots, with
        // -1 for an escort that is not there, as the Tank row shows for both.
        int32_t escorts[2];
        ProductionEscortTypes(row.type, escorts);
        EXPECT_EQ(escorts[0], row.first);
        EXPECT_EQ(escorts[1], row.second);
    }
}

}  // namespace
