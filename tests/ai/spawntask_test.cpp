// The alien spawn: its requests for an Incubator and a victim, the injection once the two
// stand side by side, the birth the world hands to the host's task, a Psi-Spawn alike, a
// victim lost while the infection runs, a failed rendezvous, and a team without Incubators.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/spawntask.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "tests/ai/taskkit.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

// Takes one alien-spawn task through its states by hand, with the test playing the part of the
// world. beginTurn() makes the task ask for units or act on those it holds, addUnit() delivers an
// Incubator, a victim or a newborn, and remove() takes a unit away. The usual path is waiting for
// an Incubator, then for a victim, a meeting if the two are apart, the injection, the birth and
// the end. The production figures are global, so they are set for green before each test and put
// back afterwards.
class Spawn : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        // The copy is put back in TearDown so that later tests do not see these figures. Copying
        // bytes requires UnitCensus to stay trivially copyable and fCensus to be as large as the
        // global array.
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        gUnitCensus[kKitGreen].clear();
        // Only these two types can be produced, which is why the victim request wishes for a Shock
        // Tank but not for an alien Scout.
        gUnitCensus[kKitGreen].producible[kIncubator] = 1;
        gUnitCensus[kKitGreen].producible[kShockTank] = 1;
        fSpawn = new TaskCreateSpawn(nullptr, TaskSquare{8, 8});
        fSpawn.as<Task>()->team = kKitGreen;
        gTaskManager.addTask(spawn());
        // Clears what adding the task left behind, so that turns start when a test calls
        // beginTurn().
        dropReminders();
    }
    void TearDown() override {
        // Returning false carries the walk on to the next task. The tasks finish while the test's
        // census is still in force.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        fSpawn = nullptr;
        dropReminders();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        TaskKit::TearDown();
    }
    TaskCreateSpawn* spawn() { return fSpawn.as<TaskCreateSpawn>(); }
    static std::vector<TaskObtainUnits*> requests() {
        std::vector<TaskObtainUnits*> found;
        WalkList(gTaskManager.requests, [&](SmartObject* item) {
            // The cast is unchecked and relies on the request list holding nothing but
            // TaskObtainUnits.
            found.push_back(static_cast<TaskObtainUnits*>(item));
            return false;
        });
        return found;
    }
    std::string text() {
        char buffer[64];
        // The returned string copies the text before the local buffer goes out of scope.
        return spawn()->getStatusText(buffer);
    }
    /** Incubator and victim held, the task in state 2. */
    void pair(int16_t victimX) {
        fIncubator = place(kIncubator, kKitGreen, 5, 5);
        fVictim = place(kShockTank, kKitGreen, victimX, 5);
        spawn()->addUnit(fIncubator);
        spawn()->addUnit(fVictim);
        // With the victim at column 6 it stands beside the Incubator at column 5, and this one
        // turn already injects. At column 9 the same turn only sends the two to meet.
        spawn()->beginTurn();
    }

    // Keeps the task alive after the manager drops it, so a test can still read its state.
    SmartPointer fSpawn;
    UNITINFO* fIncubator = nullptr;
    UNITINFO* fVictim = nullptr;
    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(Spawn, ItAsksForAnIncubatorThenForAVictim) {
    EXPECT_EQ(text(), "Create a spawn: Waiting for incubator");
    spawn()->beginTurn();
    auto asked = requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0]->wishes(kIncubator));
    spawn()->beginTurn();
    EXPECT_EQ(requests().size(), 1u) << "one request while it is out";
    UNITINFO* incubator = place(kIncubator, kKitGreen, 5, 5);
    // The unit is given to the request, not to the spawn task. The request passes it on and
    // finishes, which clears the spawn's pointer to it.
    asked[0]->addUnit(incubator);
    EXPECT_EQ(spawn()->incubator(), incubator);
    EXPECT_EQ(CurrentTaskOf(incubator), spawn());
    EXPECT_TRUE(spawn()->incubatorRequest.isNull()) << "the finished request is forgotten";
    // Receiving the Incubator does not itself ask for a victim; that takes another turn start.
    spawn()->beginTurn();
    EXPECT_EQ(spawn()->state, kSpawnWaitingForVictim);
    EXPECT_EQ(text(), "Create a spawn: Waiting for victim");
    asked = requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0]->wishes(kShockTank));
    EXPECT_FALSE(asked[0]->wishes(kAlienScout)) << "the team has no alien Scout";
    EXPECT_EQ(spawn()->getPriority(), spawn()->priority);
}

TEST_F(Spawn, ATeamWithoutIncubatorsWaitsWithoutAsking) {
    gUnitCensus[kKitGreen].clear();
    spawn()->beginTurn();
    EXPECT_EQ(spawn()->state, kSpawnWaitingForIncubator);
    EXPECT_TRUE(requests().empty());
}

TEST_F(Spawn, SideBySideTheIncubatorInjectsTheHost) {
    pair(6);
    EXPECT_EQ(spawn()->state, kSpawnWaitingForBirth);
    EXPECT_EQ(fIncubator->orders, ORDER_PURSUE);
    EXPECT_EQ(fIncubator->state, STATE_READY);
    EXPECT_EQ(fIncubator->pursuit_target.get(), fVictim);
    EXPECT_EQ(spawn()->incubator(), nullptr) << "the Incubator goes back to the pool";
    EXPECT_EQ(fIncubator->getCurrentTask(), nullptr);
    EXPECT_EQ(CurrentTaskOf(fVictim), spawn()) << "the host keeps the task until the birth";
    EXPECT_TRUE(spawn()->isStarted());
}

TEST_F(Spawn, ApartTheTwoAreToMeetFirst) {
    pair(9);
    EXPECT_EQ(spawn()->state, kSpawnPreparingToInject);
    EXPECT_EQ(fIncubator->orders, ORDER_AWAIT);
    // A failed meeting ends the task; a meeting asks for a turn start.
    spawn()->turnStartPending = 0;
    // Result 0 counts as having met and only asks for a turn. Result 2 counts as failure, ends the
    // task and frees both units.
    OnChildMoveResult(spawn(), fIncubator, 0);
    EXPECT_EQ(spawn()->turnStartPending, 1);
    OnChildMoveResult(spawn(), fIncubator, 2);
    EXPECT_EQ(spawn()->state, kSpawnDeleted);
    EXPECT_EQ(gTaskManager.tasks.findNode(spawn()), nullptr);
    EXPECT_EQ(fIncubator->getCurrentTask(), nullptr);
    EXPECT_EQ(fVictim->getCurrentTask(), nullptr);
}

TEST_F(Spawn, TheBirthEndsTheTaskForASpawnOrAPsiSpawn) {
    for (int32_t born : {kSpawn, kPsiSpawn}) {
        // Each round needs a fresh task, as the last one has ended. The task from SetUp stays with
        // the manager until TearDown finishes it.
        fSpawn = new TaskCreateSpawn(nullptr, TaskSquare{8, 8});
        fSpawn.as<Task>()->team = kKitGreen;
        gTaskManager.addTask(spawn());
        pair(6);
        ASSERT_EQ(spawn()->state, kSpawnWaitingForBirth);
        // The world hands the newborn to the host's current task as the infection hatches.
        fVictim->infecting_team = kKitGreen;
        fVictim->infection_timer = 1;
        UNITINFO* child = place(born, kKitGreen, 7, 7);
        CurrentTaskOf(fVictim)->addUnit(child);
        EXPECT_EQ(spawn()->state, kSpawnFinished) << born;
        EXPECT_EQ(child->getCurrentTask(), nullptr);
        EXPECT_FALSE(spawn()->isNeeded());
        // The end comes in two steps: the birth only marks the task finished, and the next turn
        // start removes it and frees the host.
        spawn()->beginTurn();
        EXPECT_EQ(spawn()->state, kSpawnDeleted);
        EXPECT_EQ(gTaskManager.tasks.findNode(spawn()), nullptr);
        EXPECT_EQ(fVictim->getCurrentTask(), nullptr);
    }
}

TEST_F(Spawn, AHostLostWhileInfectedStartsOverAndTheIncubatorOnlyBefore) {
    pair(6);
    ASSERT_EQ(spawn()->state, kSpawnWaitingForBirth);
    remove(fVictim);
    EXPECT_EQ(spawn()->state, kSpawnWaitingForIncubator);
    EXPECT_EQ(spawn()->host(), nullptr);
    // Before the injection, losing the Incubator starts over too.
    UNITINFO* incubator = place(kIncubator, kKitGreen, 2, 2);
    spawn()->addUnit(incubator);
    // Set by hand, because after an injection the Incubator is already released and its loss would
    // no longer concern the task.
    spawn()->state = kSpawnPreparingToInject;
    remove(incubator);
    EXPECT_EQ(spawn()->state, kSpawnWaitingForIncubator);
    EXPECT_EQ(spawn()->incubator(), nullptr);
}

TEST_F(Spawn, UnitsOfNoUseAreLetGo) {
    UNITINFO* tank = place(kTank, kKitGreen, 3, 3);
    spawn()->addUnit(tank);
    EXPECT_EQ(tank->getCurrentTask(), nullptr);
    UNITINFO* first = place(kShockTank, kKitGreen, 4, 4);
    UNITINFO* second = place(kShockTank, kKitGreen, 4, 6);
    spawn()->addUnit(first);
    // A victim is already held, so a second one is turned away although its type would do.
    spawn()->addUnit(second);
    EXPECT_EQ(spawn()->host(), first);
    EXPECT_EQ(second->getCurrentTask(), nullptr);
}

}  // namespace
