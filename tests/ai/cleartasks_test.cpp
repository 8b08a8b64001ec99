// Clearing a site's square: rubble with a Bulldozer, an own mine with a Minelayer; the parent
// hears when the work is done or impossible, never when it ends the task itself.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/cleartasks.h"
#include "ai/taskmanager.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

/** A parent that counts the children reported finished. */
class Parent : public ScriptTask {
public:
    Parent() : ScriptTask("parent", kKitGreen, 100, kTaskCreateBuilding) {}
    // Ignores the pointer and just counts, so a told of 0 proves that no report came.
    void childFinished(Task*) override { ++told; }
    int told = 0;
};

// Starts each test with an owned parent in simultaneous play. The census, play mode and turn team
// are globals that outlive a test, so SetUp copies them and TearDown puts them back.
class Clearing : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fCensus = gUnitCensus[kKitGreen];
        fPlayMode = gPlayMode;
        fTurnTeam = gTurnTeam;
        gPlayMode = kPlaySimultaneous;
        fParent = new Parent;
    }
    void TearDown() override {
        // liveTasks() returns a copied list, so finish() may take tasks off the manager's list
        // without breaking this loop. The parent is let go afterwards, once the children that name
        // it have finished.
        for (Task* task : liveTasks()) task->finish();
        fParent = nullptr;
        dropReminders();
        gUnitCensus[kKitGreen] = fCensus;
        gPlayMode = fPlayMode;
        gTurnTeam = fTurnTeam;
        TaskKit::TearDown();
    }
    Parent* parent() const { return fParent.as<Parent>(); }
    template <class T>
    T* clearing(int16_t x, int16_t y) {
        auto* task = new T(parent(), PackSquare(x, y), kRemoveRubblePriority);
        gTaskManager.addTask(task);
        return task;
    }
    static std::vector<Task*> liveTasks() {
        std::vector<Task*> found;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            found.push_back(static_cast<Task*>(item));
            return false;
        });
        return found;
    }
    static int requests() {
        int n = 0;
        for (Task* task : liveTasks()) n += task->getType() == kTaskObtainUnits;
        return n;
    }
    static bool listed(Task* task) { return gTaskManager.tasks.findNode(task) != nullptr; }

    SmartPointer fParent;
    UnitCensus fCensus;
    uint8_t fPlayMode = 0;
    uint8_t fTurnTeam = 0;
};

TEST_F(Clearing, ABulldozerOnTheRubbleClearsItAndGoneRubbleCompletes) {
    gUnitCensus[kKitGreen].count[kBulldozer] = 1;
    UNITINFO* rubble = place(kSmallRubble, kKitGreen, 5, 5);
    auto* task = clearing<TaskRemoveRubble>(5, 5);
    EXPECT_EQ(requests(), 1) << "a worker is asked for";
    char text[64];
    // The text counts squares from 1: the square packed from (5, 5) reads [6,6].
    EXPECT_STREQ(task->getStatusText(text), "Remove rubble from [6,6]");
    UNITINFO* dozer = place(kBulldozer, kKitGreen, 5, 5);
    task->addUnit(dozer);
    EXPECT_TRUE(task->giveOrders(dozer));
    EXPECT_EQ(dozer->orders, ORDER_CLEAR);
    ASSERT_EQ(dozer->build_list.count(), 1);
    const BuildListEntry entry = dozer->build_list.at<BuildListEntry>(0);
    EXPECT_EQ(entry.type, kSmallRubble);
    EXPECT_EQ(entry.site, PackSquare(int16_t(5), int16_t(5)));
    // With the rubble gone and the worker idle, the next giveOrders() finds nothing to clear: it
    // returns false, reports to the parent once and takes the task off the list.
    remove(rubble);
    dozer->orders = ORDER_AWAIT;
    dozer->state = STATE_READY;
    EXPECT_FALSE(task->giveOrders(dozer));
    EXPECT_EQ(parent()->told, 1);
    EXPECT_FALSE(listed(task));
    EXPECT_EQ(task->workerUnit(), nullptr);
}

TEST_F(Clearing, FinishingFromOutsideTellsNoParent) {
    gUnitCensus[kKitGreen].count[kBulldozer] = 1;
    auto* task = clearing<TaskRemoveRubble>(5, 5);
    task->finish();
    EXPECT_EQ(parent()->told, 0);
    EXPECT_FALSE(listed(task));
}

TEST_F(Clearing, NoWorkerPossibleCompletesAtOnce) {
    // An empty census leaves no unit that could do the work, so addTask() inside clearing()
    // already ends the task: the parent is told without any giveOrders(), and no unit request
    // stays behind.
    gUnitCensus[kKitGreen] = UnitCensus{};
    auto* task = clearing<TaskRemoveMines>(5, 5);
    EXPECT_EQ(parent()->told, 1);
    EXPECT_FALSE(listed(task));
    EXPECT_EQ(requests(), 0);
}

TEST_F(Clearing, ALostWorkerIsAskedForAgain) {
    gUnitCensus[kKitGreen].count[kMinelayer] = 1;
    auto* task = clearing<TaskRemoveMines>(5, 5);
    UNITINFO* layer = place(kMinelayer, kKitGreen, 2, 2);
    task->addUnit(layer);
    // Counted after the worker joined, so the difference of one is the request made because of the
    // loss.
    const int before = requests();
    task->unitRemoved(layer);
    EXPECT_EQ(task->workerUnit(), nullptr);
    EXPECT_EQ(requests(), before + 1);
}

TEST_F(Clearing, ALayingMinelayerIsStoppedBeforeItMoves) {
    gUnitCensus[kKitGreen].count[kMinelayer] = 1;
    place(kLandMine, kKitGreen, 5, 5);
    auto* task = clearing<TaskRemoveMines>(5, 5);
    char text[64];
    EXPECT_STREQ(task->getStatusText(text), "Remove mine from [6,6]");
    UNITINFO* layer = place(kMinelayer, kKitGreen, 2, 2);
    // The layer stands at (2, 2), away from the mine, and is still laying. It gets ORDER_LAY_MINES
    // with state 41 before any move, and the task stays open, so the parent hears nothing.
    layer->laying_state = 2;
    task->addUnit(layer);
    EXPECT_TRUE(task->giveOrders(layer));
    EXPECT_EQ(layer->orders, ORDER_LAY_MINES);
    EXPECT_EQ(layer->state, 41);
    EXPECT_EQ(parent()->told, 0);
}

TEST_F(Clearing, AMinelayerOnTheMineLiftsItInItsTeamsTime) {
    struct Case {
        uint8_t mode, turn;
        int32_t orders, state;
    };
    // Simultaneous play ignores the turn, so green lifts the mine although the turn is red's. Turn
    // based, it lifts in its own turn and waits in red's. giveOrders() returns true in all three
    // cases, since waiting does not end the work.
    for (const Case c : {Case{kPlaySimultaneous, kKitRed, ORDER_LAY_MINES, 43}, Case{kPlayTurnBased, kKitGreen, ORDER_LAY_MINES, 43},
                         Case{kPlayTurnBased, kKitRed, ORDER_AWAIT, STATE_READY}}) {
        gPlayMode = c.mode;
        gTurnTeam = c.turn;
        gUnitCensus[kKitGreen].count[kMinelayer] = 1;
        UNITINFO* mine = place(kLandMine, kKitGreen, 5, 5);
        auto* task = clearing<TaskRemoveMines>(5, 5);
        UNITINFO* layer = place(kMinelayer, kKitGreen, 5, 5);
        task->addUnit(layer);
        EXPECT_TRUE(task->giveOrders(layer));
        EXPECT_EQ(layer->orders, c.orders) << int(c.mode) << " turn " << int(c.turn);
        EXPECT_EQ(layer->state, c.state);
        // Finishing the task and removing both units frees square (5, 5) for the next case.
        task->finish();
        remove(layer);
        remove(mine);
    }
}

}  // namespace
