// The planner's square notes and unit events: the mine byte a minelayer report and a sighted
// mine leave (swept squares, the rings' weights, the clamp of an upgraded mine), a newly seen
// deposit replanning the nearest base once, trees ignored and mines kept, the economic units
// found near a spotted armed unit (29 steps in, 30 out), own and enemy units leaving, and
// notes without maps doing nothing.
#include <gtest/gtest.h>

#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Feeds the planner of the green team single events, such as a minelayer report, a sighted mine, a
// seen square or a removed unit, and reads what they leave in its maps, lists and tasks. The mine
// map holds a signed byte per square, where -1 means swept and larger values mean more suspicion.
// Planner, tasks, deposits and unit values are all global, so the fixture builds them up before
// each test and takes them down after it. This constant sizes both the world and the planner's
// maps, which must agree.
constexpr int16_t kSide = 40;

class SquareNotes : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        makeMap(kSide, kSide);
        ResetMineralDeposits();
        planner().reset(kKitGreen);
        planner().exploredMap.assign(kSide, std::vector<uint8_t>(kSide, 0));
        planner().mineMap.assign(kSide, std::vector<int8_t>(kSide, 0));
        planner().gridColumns = kSide;
        // These values belong to red's whole team, not to one unit, so a test that changes the
        // attack would affect others unless TearDown put it back.
        if (UnitValues* mine = GetUnitValues(gTeams[kKitRed], kLandMine)) fMineAttack = mine->attack;
    }
    void TearDown() override {
        if (UnitValues* mine = GetUnitValues(gTeams[kKitRed], kLandMine)) mine->attack = fMineAttack;
        gTaskManager.clear();
        dropReminders();
        planner().reset(kKitGreen);
        planner().freeMaps();
        ResetMineralDeposits();
        TaskKit::TearDown();
    }
    static ComputerPlayer& planner() { return gComputerPlayers[kKitGreen]; }
    // Returns a reference, column first, so that tests can both set and read the byte.
    static int8_t& mineAt(int x, int y) { return planner().mineMap[size_t(x)][size_t(y)]; }
    int16_t fMineAttack = 0;
};

TEST_F(SquareNotes, AMinelayerReportAveragesTheByteWithTheMineAttackInRange) {
    UnitValues* mine = GetUnitValues(gTeams[kKitRed], kLandMine);
    ASSERT_NE(mine, nullptr);
    // The new byte is (before + attack) / 2, halved as integers: (-1 + 40) / 2 = 19. The limit
    // applies to the result, not to the attack: (127 + 200) / 2 = 163 becomes 127, while (-1 +
    // 200) / 2 = 99 shows that 200 went in uncut.
    struct Case {
        int16_t attack;
        int8_t before;
        int8_t after;
    } cases[] = {{40, -1, 19}, {40, 0, 20}, {40, 100, 70}, {200, 127, 127}, {200, -1, 99}};
    UNITINFO* layer = place(kMinelayer, kKitRed, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.attack) + " " + std::to_string(c.before));
        mine->attack = c.attack;
        mineAt(10, 10) = c.before;
        planner().noteMinelayer(layer);
        EXPECT_EQ(mineAt(10, 10), c.after);
        EXPECT_EQ(planner().mineSuspicion(PackSquare(10, 10)), c.after);
    }
}

TEST_F(SquareNotes, ASightedMineRaisesItsFourRingsAndLeavesSweptSquares) {
    UNITINFO* mine = place(kLandMine, kKitRed, 20, 20);
    mine->attack = 100;
    mineAt(21, 20) = -1;  // ring 1, swept
    mineAt(22, 22) = 50;  // ring 2
    // The ring is the larger of the column and row offsets, so (16, 24), four away both ways, is
    // ring 4. Each square moves towards the attack by its ring's share of the difference.
    planner().noteMineSighted(mine);
    EXPECT_EQ(mineAt(19, 19), 70) << "ring 1: 7 tenths";
    EXPECT_EQ(mineAt(21, 20), -1) << "a swept square stays swept";
    EXPECT_EQ(mineAt(22, 22), 75) << "ring 2: 50 + (100 - 50) x 5 / 10";
    EXPECT_EQ(mineAt(23, 20), 20) << "ring 3: 2 tenths";
    EXPECT_EQ(mineAt(16, 24), 10) << "ring 4: 1 tenth";
    EXPECT_EQ(mineAt(20, 20), 0) << "the mine's own square is no ring's";
    EXPECT_EQ(mineAt(25, 20), 0) << "ring 5 untouched";
    // An upgraded attack above 127 is kept in range, never read as swept.
    mine->attack = 500;
    // Ring 1 holds 70 from the first sighting: 70 + (500 - 70) x 7 / 10 = 371, which does not fit
    // a signed byte and has to stop at 127.
    planner().noteMineSighted(mine);
    EXPECT_EQ(mineAt(19, 19), 127);
}

TEST_F(SquareNotes, ANewlySeenDepositReplansTheNearestBaseOnce) {
    AddMineralDeposit(kDepositMaterial, 12, 12, 8);
    ASSERT_NE(gSquareDeposit[12][12], 0);
    planner().noteSquareSeen(PackSquare(5, 5));
    EXPECT_EQ(planner().baseManagers.count(), 0) << "no deposit, no plan";
    planner().noteSquareSeen(PackSquare(12, 12));
    ASSERT_EQ(planner().baseManagers.count(), 1) << "made with the reserves when the team has none";
    EXPECT_TRUE(planner().defenseReserveTask.isNotNull());
    EXPECT_TRUE(planner().attackReserveTask.isNotNull());
    Task* manager = planner().baseManagers.head()->item.as<Task>();
    EXPECT_TRUE(manager->turnStartPending);
    // Reminder and flag are wiped together, so the flag can be set again only by a second
    // replanning.
    dropReminders();
    manager->turnStartPending = 0;
    planner().noteSquareSeen(PackSquare(12, 12));
    EXPECT_FALSE(manager->turnStartPending) << "seen before: nothing";
    // Tests the bit alone, as the byte may carry other marks.
    EXPECT_TRUE(planner().exploredMap[12][12] & kSquareExplored);
}

TEST_F(SquareNotes, ATreeIsIgnoredAMineIsKnown) {
    UNITINFO* tree = place(kTree, kAlienTeam, 6, 6);
    planner().enemySpotted(tree);
    EXPECT_FALSE(planner().knownEnemies.contains(tree));
    UNITINFO* mine = place(kLandMine, kKitRed, 8, 8);
    planner().enemySpotted(mine);
    EXPECT_TRUE(planner().knownEnemies.contains(mine));
    EXPECT_GT(mineAt(9, 9), 0) << "its rings are suspected";
}

TEST_F(SquareNotes, AnArmedUnitSpottedBringsTheEconomicUnitsNearItUnderAttack) {
    for (const int dx : {14, 15}) {  // 2 x 14 + 1 = 29 steps, 2 x 15 = 30
        SCOPED_TRACE(dx);
        planner().targetTeam = kKitRed;
        UNITINFO* tank = place(kTank, kKitRed, 5, 5);
        // The station stands one row lower for the nearer case, which adds the odd step that makes
        // 29; in line with the tank the distance would be 28.
        UNITINFO* station = place(kMiningStation, kKitRed, int16_t(5 + dx), int16_t(dx == 14 ? 6 : 5));
        ASSERT_EQ(UnitStepDistance(station, tank), dx == 14 ? 29 : 30);
        planner().enemySpotted(tank);
        EXPECT_TRUE(planner().knownEnemies.contains(tank));
        EXPECT_EQ(planner().knownEnemies.contains(station), dx == 14);
        EXPECT_EQ(planner().attackSlots[0].isNotNull(), dx == 14) << "an attack on the station";
        // Clears tasks, attack slots, known enemies and units, so that the second round cannot
        // pass or fail on what the first one left.
        gTaskManager.clear();
        for (SmartPointer& slot : planner().attackSlots) slot = nullptr;
        planner().knownEnemies.clear();
        remove(station);
        remove(tank);
    }
}

TEST_F(SquareNotes, OwnUnitsLeaveTheAttackUnitsEnemiesTheKnownList) {
    UNITINFO* own = place(kTank, kKitGreen, 3, 3);
    UNITINFO* enemy = place(kTank, kKitRed, 30, 30);
    // Placing a unit may already have told the planner about it. A second entry would survive one
    // removal and spoil the count of 0 below.
    if (!planner().attackUnits.findNode(own)) planner().attackUnits.append(own);
    if (!planner().knownEnemies.contains(enemy)) planner().knownEnemies.append(enemy);
    planner().unitRemoved(enemy);
    planner().unitRemoved(own);
    EXPECT_EQ(planner().attackUnits.count(), 0);
    EXPECT_FALSE(planner().knownEnemies.contains(enemy));
}

TEST_F(SquareNotes, WithoutMapsTheNotesDoNothing) {
    // Undoes the maps built in SetUp. Each note below must then return without touching a map, and
    // the suspicion of any square reads 0.
    planner().freeMaps();
    UNITINFO* layer = place(kMinelayer, kKitRed, 10, 10);
    UNITINFO* mine = place(kLandMine, kKitRed, 12, 12);
    planner().noteMinelayer(layer);
    planner().noteMineSighted(mine);
    planner().noteSquareSeen(PackSquare(10, 10));
    planner().noteSquareSwept(PackSquare(10, 10));
    EXPECT_EQ(planner().mineSuspicion(PackSquare(10, 10)), 0);
    EXPECT_FALSE(planner().hasMineMap());
    EXPECT_EQ(planner().baseManagers.count(), 0);
}

}  // namespace
