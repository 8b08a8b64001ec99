// A computer team's turn: the start with its first-turn set-up, and the staged end of the
// turn with its counter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "ai/assaulttasks.h"
#include "core/objectstream.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/taskkit.h"
#include "tests/fakes/endturn_fake.h"
#include "tests/support/scratch.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

class PlannerTurn : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fOpponent = gSettings.getInt(kSettingOpponent);
        gSettings.setInt(kSettingOpponent, 0);
        ResetComputerPlayers();
        gFakeEndedTurns.clear();
        gPlayMode = kPlayTurnBased;
        gGameState = kGameStateTurnInPlay;
    }
    void TearDown() override {
        gTaskManager.clear();
        ResetComputerPlannerRecords();
        gSettings.setInt(kSettingOpponent, fOpponent);
        TaskKit::TearDown();
    }
    static ComputerPlayer& green() { return gComputerPlayers[kKitGreen]; }
    /** Green past its first turn, idle, with an empty reminder queue. */
    static void settle() {
        // Each line removes one thing that would change the count: a first turn would run the turn
        // start instead, a busy team would set the counter back, and reminders left over would
        // make the queues count as busy.
        green().firstTurn = 0;
        green().busyThisFrame = 0;
        green().endTurnCounter = 0;
        dropReminders();
    }
    /** Keeps a reminder queued so that the queues count as busy. */
    static void keepQueuesBusy() { gTaskManager.addReminder(new RemindAddAttacks(int16_t(kKitGreen)), true); }
    /** Calls tryEndTurn until the counter reaches the value; the results of the calls. */
    static std::vector<bool> countTo(int value) {
        std::vector<bool> results;
        while (green().endTurnCounter < value) results.push_back(green().tryEndTurn());
        return results;
    }
    static int queued(int kind) {
        int n = 0;
        for (const SmartList* queue : {&gTaskManager.normalQueue, &gTaskManager.urgentQueue}) {
            for (ListNode* node = queue->head(); node; node = node->nextNode()) {
                n += node->item.as<Reminder>()->getKind() == kind;
            }
        }
        return n;
    }
    int32_t fOpponent = 0;
};

TEST_F(PlannerTurn, TheFirstCallRunsTheTurnStart) {
    EXPECT_TRUE(green().tryEndTurn());
    EXPECT_EQ(green().firstTurn, 0);
    EXPECT_TRUE(green().hasExploredMap());
    EXPECT_TRUE(green().hasMineMap());
}

TEST_F(PlannerTurn, ABusyTeamKeepsResettingTheCount) {
    settle();
    // One short of the ten at which a turn end would be asked for, so the drop to 0 is a real one.
    green().endTurnCounter = 9;
    green().busyThisFrame = 1;
    EXPECT_FALSE(green().tryEndTurn());
    EXPECT_EQ(green().endTurnCounter, 0);
}

TEST_F(PlannerTurn, TheCountAsksForTheTurnEndAtTenWhenTheQueuesAreEmpty) {
    // Gives the team one task, to which the turn-end reminder counted below is addressed.
    addTask("worker", kKitGreen, 10);
    settle();
    const std::vector<bool> results = countTo(10);
    ASSERT_EQ(results.size(), 10u);
    for (size_t i = 0; i + 1 < results.size(); ++i) EXPECT_FALSE(results[i]) << "call " << i + 1;
    EXPECT_TRUE(results.back());
    EXPECT_EQ(queued(kRemindTurnEnd), 1);
}

TEST_F(PlannerTurn, QueuedRemindersPutTheRequestOffUntilSixty) {
    addTask("worker", kKitGreen, 10);
    settle();
    keepQueuesBusy();
    struct Step {
        int count;
        bool work;
    } const steps[] = {{10, false}, {20, true}, {30, true}, {59, false}, {60, true}, {119, false}};
    // The count goes on from step to step, and results.back() is the call that reached the step's
    // count. With a reminder waiting, ten asks for nothing, 20 and 30 return true without ending
    // the turn, and 60 queues the turn-end reminder.
    for (const Step& step : steps) {
        const std::vector<bool> results = countTo(step.count);
        EXPECT_EQ(results.back(), step.work) << "count " << step.count;
        if (step.count == 10) EXPECT_EQ(queued(kRemindTurnEnd), 0);
        if (step.count == 60) EXPECT_EQ(queued(kRemindTurnEnd), 1);
    }
    EXPECT_TRUE(gFakeEndedTurns.empty());
}

TEST_F(PlannerTurn, TurnBasedPlayEndsTheTurnAfterTheHundredAndTwentiethCall) {
    settle();
    keepQueuesBusy();
    countTo(120);
    EXPECT_TRUE(gFakeEndedTurns.empty());
    // The counter stands at 120 without an ending; it is this next call that ends the turn, and it
    // returns false.
    EXPECT_FALSE(green().tryEndTurn());
    ASSERT_EQ(gFakeEndedTurns.size(), 1u) << "humans play, yet the turn ends";
    EXPECT_EQ(gFakeEndedTurns[0], kKitGreen);
}

TEST_F(PlannerTurn, SimultaneousPlayWaitsForHumansWhileTheTurnIsInPlay) {
    gPlayMode = kPlaySimultaneous;
    settle();
    keepQueuesBusy();
    // Goes past the 120 at which turn-based play would have ended, to show that the human team
    // holds it back.
    countTo(125);
    EXPECT_TRUE(gFakeEndedTurns.empty()) << "red is a human team and the turn is in play";
    gGameState = kGameStateTurnEnded;
    green().tryEndTurn();
    EXPECT_EQ(gFakeEndedTurns.size(), 1u);

    gFakeEndedTurns.clear();
    gGameState = kGameStateTurnInPlay;
    // The other way out: the turn is in play again, but no human is left to wait for. One further
    // call is enough.
    gTeams[kKitRed].kind = kTeamComputer;
    green().tryEndTurn();
    EXPECT_EQ(gFakeEndedTurns.size(), 1u) << "no human team";
}

TEST_F(PlannerTurn, RealTimeRestartsThePlannerAtOnceWhenTheQueuesRunEmpty) {
    gPlayMode = kPlayRealTime;
    settle();
    // Below ten, so the restart shown is due to the empty queues and not to the count.
    green().endTurnCounter = 7;
    EXPECT_TRUE(green().tryEndTurn());
    EXPECT_EQ(green().endTurnCounter, 0);

    settle();
    keepQueuesBusy();
    // Stops at 119 on purpose: the next call restarts the planner and sets the counter to 0, so
    // counting to 120 would never end.
    countTo(119);
    EXPECT_TRUE(green().tryEndTurn()) << "the 120th count restarts the planner";
    EXPECT_EQ(green().endTurnCounter, 0);
    EXPECT_TRUE(gFakeEndedTurns.empty());
}

TEST_F(PlannerTurn, TheHomeSquareIsTheMeanOfTheBuildingsElseOfTheMobileUnits) {
    EXPECT_EQ(green().homeSquare(), PackSquare(0, 0));
    place(kTank, kKitGreen, 2, 4);
    place(kTank, kKitGreen, 5, 9);
    // The mean is cut to whole squares: (2 + 5) / 2 is 3 and (4 + 9) / 2 is 6.
    EXPECT_EQ(green().homeSquare(), PackSquare(3, 6));
    place(kPowerPlant, kKitGreen, 10, 12);
    place(kPowerPlant, kKitGreen, 13, 12);
    // The buildings alone give (10 + 13) / 2 = 11; with the tanks counted in it would be 30 / 4 =
    // 7.
    EXPECT_EQ(green().homeSquare(), PackSquare(11, 12));
    place(kPowerPlant, kKitRed, 1, 1);
    EXPECT_EQ(green().homeSquare(), PackSquare(11, 12)) << "other teams' buildings do not count";
}

TEST_F(PlannerTurn, AStrategyOfZeroFollowsTheClan) {
    const std::pair<uint8_t, int32_t> cases[] = {{1, 3}, {2, 4}, {3, 8}, {4, 2}, {5, 8}, {6, 7}, {7, 1}, {8, 8}};
    for (const auto& [clan, strategy] : cases) {
        // A reset puts the strategy back to 0; otherwise the choice made for the previous clan
        // would stand.
        ResetComputerPlannerRecords();
        gTeams[kKitGreen].clan = clan;
        green().beginTurn();
        EXPECT_EQ(green().strategy, strategy) << "clan " << int(clan);
        gTaskManager.clear();
    }
}

TEST_F(PlannerTurn, GroupSizesByStrategyOnTheTeamsStream) {
    struct Case {
        int32_t strategy;
        int16_t low, high;
    } const cases[] = {{1, 7, 12}, {3, 7, 12}, {4, 7, 12}, {5, 5, 5}, {6, 5, 5}, {2, 4, 7}, {7, 4, 7}, {9, 4, 7}};
    for (const Case& c : cases) {
        std::set<int16_t> seen;
        // Sixty seeds are drawn so that both ends of the range turn up; the set is sorted, so its
        // first and last elements are the smallest and largest size seen. Strategies 5 and 6 have
        // a single size, 5.
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            ResetComputerPlannerRecords();
            SeedComputerRandom(seed * 0x9E3779B9u);  // seeds far apart: their first draws differ
            green().strategy = c.strategy;
            green().beginTurn();
            seen.insert(green().groupSize);
            gTaskManager.clear();
        }
        EXPECT_EQ(*seen.begin(), c.low) << "strategy " << c.strategy;
        EXPECT_EQ(*seen.rbegin(), c.high) << "strategy " << c.strategy;
    }
    // The same seed gives the same size; a size already chosen stays.
    ResetComputerPlannerRecords();
    SeedComputerRandom(5);
    green().strategy = 1;
    // 3 lies outside the 7 to 12 of strategy 1, so a fresh draw could not produce it by chance.
    green().groupSize = 3;
    green().beginTurn();
    EXPECT_EQ(green().groupSize, 3);
}

TEST_F(PlannerTurn, TheFirstTurnMarksWhatRadarCoveredAndScalesTheLists) {
    gTeams[kKitGreen].radar_counts.assign(size_t(gMapWidth) * size_t(gMapHeight), 0);
    // Radar counts run row by row, y * width + x, while the explored map is indexed by x and then
    // y: this is the square 5,3, and the swapped 3,5 has to stay unexplored.
    gTeams[kKitGreen].radar_counts[size_t(3) * size_t(gMapWidth) + 5] = 2;
    green().strategy = 6;  // tank horde
    green().beginTurn();
    EXPECT_EQ(green().exploredMap[5][3], kSquareExplored);
    EXPECT_EQ(green().exploredMap[3][5], 0);
    EXPECT_EQ(green().gridColumns, gMapWidth);
    EXPECT_EQ(WeightOfType(green().counterTank, 38), 20);
    EXPECT_EQ(green().minePercent, 0) << "difficulty 0 lays no mines";
}

TEST_F(PlannerTurn, IdleUnitsAreReleasedAndArmedOnesRemindedToAttack) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    UNITINFO* plant = place(kPowerPlant, kKitGreen, 8, 8);
    tank->shots = 1;
    green().beginTurn();
    EXPECT_EQ(queued(kRemindAvailable), 1) << "the tank, not the unarmed plant";
    EXPECT_EQ(queued(kRemindAttack), 1);
    EXPECT_TRUE(green().attackUnits.findNode(tank));
    EXPECT_FALSE(green().attackUnits.findNode(plant));
}

TEST_F(PlannerTurn, TheFirstTurnBringsUnitsOutOfMobileCarriersOnly) {
    UNITINFO* apc = place(kApc, kKitGreen, 6, 6);
    UNITINFO* plant = place(kPowerPlant, kKitGreen, 10, 10);
    UNITINFO* carried = place(kInfantry, kKitGreen, 6, 6);
    UNITINFO* stored = place(kInfantry, kKitGreen, 10, 10);
    // Both units become carried in the same way, off the map and with a parent; just the holder
    // differs, a vehicle for one and a building for the other.
    for (const auto& [unit, holder] : {std::pair{carried, apc}, std::pair{stored, plant}}) {
        unit->status |= kStatusOffMap;
        unit->parent_unit = holder;
    }
    green().beginTurn();
    Task* move = CurrentTaskOf(carried);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getType(), kTaskMove);
    EXPECT_EQ(static_cast<TaskMove*>(move)->transportType, kApc) << "the carried form";
    EXPECT_EQ(move->getPriority(), kCarriedMovePriority);
    EXPECT_EQ(move->getCautionLevel(carried), kCautionHighest);
    const Task* inside = CurrentTaskOf(stored);
    // Any task but a move will do, as will none. The cast is there because getType is not a const
    // method.
    EXPECT_TRUE(inside == nullptr || const_cast<Task*>(inside)->getType() != kTaskMove) << "a building keeps it";
    for (UNITINFO* unit : {carried, stored}) {
        unit->clearTasks();
        unit->parent_unit.release();
    }
}

TEST_F(PlannerTurn, ALoadedGamesFirstTurnStartMakesTheAssaultSweepAgain) {
    // Tasks are not saved: the loaded planner sets its turn up anew, sweep included.
    place(kTank, kKitGreen, 4, 4);
    green().beginTurn();
    ASSERT_TRUE(green().checkAssaultsTask.isNotNull());
    ScratchDir dir;
    const std::string path = dir.path() + "/planners.sav";
    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    SaveComputerPlayers(writer);
    ASSERT_TRUE(writer.close());
    const std::string bytes = dir.read("planners.sav");
    gTaskManager.clear();
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.openMemory(bytes.data(), bytes.size()));
    ResetComputerPlayers();
    LoadComputerPlayers(reader);
    ASSERT_FALSE(reader.hasError());
    reader.close();
    EXPECT_TRUE(green().checkAssaultsTask.isNull());
    EXPECT_EQ(green().firstTurn, 1) << "not saved: the set-up runs again";
    green().beginTurn();
    ASSERT_TRUE(green().checkAssaultsTask.isNotNull());
    EXPECT_EQ(green().checkAssaultsTask.as<Task>()->getType(), kTaskCheckAssaults);
    // Holding the task is not enough; it also has to be in the manager's list to be run.
    EXPECT_TRUE(gTaskManager.tasks.findNode(green().checkAssaultsTask.get())) << "it runs";
}

TEST_F(PlannerTurn, AnotherTeamKindDoesNothingAtTheTurnStart) {
    gTeams[kKitGreen].kind = kTeamLocalHuman;
    place(kTank, kKitGreen, 4, 4);
    green().beginTurn();
    EXPECT_EQ(green().firstTurn, 1);
    EXPECT_EQ(gTaskManager.normalQueue.count() + gTaskManager.urgentQueue.count(), 0);
}

}  // namespace
