// The retreat check's threat test, the danger test and the outrange test read the team's
// real combat maps.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "ai/retreattasks.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitvalues.h"

namespace {

class RetreatTest : public MovingKit {
protected:
    /** Threat v = d x 8 / c on the square for an unarmoured green surface unit, by the damage
     *  d and the cover c written into green's maps. */
    static void setThreat(int x, int y, int32_t damage, int16_t cover, int team = kKitGreen) {
        CombatMaps& maps = gCombatMaps[team];
        maps.surfaceThreatFromSurface.at(x, y) = PairGrid::Cell{damage, damage > 0 ? 1 : 0};
        maps.antiSurfaceCover.at(x, y) = cover;
    }
};

TEST_F(RetreatTest, TheThreatThatCallsForARetreat) {
    struct Case {
        int16_t caution;
        bool armed;
        bool covered;
        int32_t damage;
        int16_t cover;  // threat = damage x 8 / cover
        bool retreats;
    } const cases[] = {
        // threat 0
        {3, false, false, 0, 1, false},
        // threat 1: enough for the unarmed, the most careful and the covered
        {1, false, false, 1, 8, true},
        {3, true, false, 1, 8, true},
        {2, true, true, 1, 8, true},
        {2, true, false, 1, 8, false},
        {0, false, false, 1, 8, false},
        // threat 15 and 16 for an armed unit in the open
        {2, true, false, 15, 8, false},
        {2, true, false, 2, 1, true},
        {1, true, false, 2, 1, true},
        {0, true, false, 2, 1, false},
        {3, true, false, 15, 8, true},
    };
    seesAll(kKitRed);
    UNITINFO* tank = mover(kTank, kKitGreen, 5, 5);
    tank->armor = 0;
    for (const Case& c : cases) {
        const int16_t threat = int16_t(c.damage * 8 / c.cover);
        tank->attack = c.armed ? 10 : 0;
        setThreat(5, 5, c.damage, c.cover);
        gCombatMaps[kKitGreen].antiSurfaceCount.at(5, 5) = c.covered ? 1 : 0;
        ASSERT_EQ(gCombatMaps[kKitGreen].getThreat(tank, 5, 5), threat);
        EXPECT_EQ(IsRetreatThreatReached(tank, c.caution), c.retreats)
            << "caution " << c.caution << " armed " << c.armed << " covered " << c.covered << " threat " << threat;
        // The retreat check itself: a retreat task for the unit exactly when the threat is reached.
        EXPECT_EQ(ConsiderRetreat(tank, nullptr, c.caution), c.retreats);
        const Task* now = CurrentTaskOf(tank);
        EXPECT_EQ(now != nullptr && const_cast<Task*>(now)->getType() == kTaskRetreat, c.retreats);
        tank->clearTasks();
        gTaskManager.clear();
    }
    // A unit that holds its position, and one that cannot fire now against a low opponent
    // setting, never retreats.
    tank->attack = 10;
    setThreat(5, 5, 2, 1);
    tank->aiFlags |= kAiHoldPosition;
    EXPECT_FALSE(ConsiderRetreat(tank, nullptr, kCautionHighest));
    tank->aiFlags &= ~kAiHoldPosition;
    tank->fire_delay = 2;
    EXPECT_FALSE(ConsiderRetreat(tank, nullptr, kCautionHighest));
    tank->fire_delay = 0;
    EXPECT_TRUE(ConsiderRetreat(tank, nullptr, kCautionHighest));
    tank->clearTasks();
    gTaskManager.clear();
}

TEST_F(RetreatTest, DangerAndOutrangingFollowTheEnemiesOnTheMaps) {
    seesAll(kKitRed);
    UNITINFO* tank = mover(kTank, kKitGreen, 5, 5);
    tank->shots = 1;
    tank->armor = 0;
    UNITINFO* enemy = mover(kTank, kKitRed, 7, 5);
    enemy->visible_to[kKitGreen] = 1;
    enemy->shots = uint8_t(enemy->base_values.as<UnitValues>()->rounds);
    enemy->attack = int16_t(3 * tank->attack);  // far more fire than the tank's own cover
    gComputerPlayers[kKitGreen].knownEnemies.append(enemy);
    EXPECT_FALSE(IsSquareDangerousForUnit(tank, 5, 5, 2)) << "nothing on the maps yet";
    EXPECT_FALSE(CanUnitOutrangeThreats(tank, 5, 5));
    UpdateCombatFootprint(enemy, uint32_t(PackSquare(7, 5)), kKitGreen);
    EXPECT_TRUE(IsSquareDangerousForUnit(tank, 5, 5, 3));
    ASSERT_GE(gCombatMaps[kKitGreen].getThreat(tank, 5, 5), 16);
    EXPECT_TRUE(IsSquareDangerousForUnit(tank, 5, 5, 2));
    EXPECT_TRUE(CanUnitOutrangeThreats(tank, 5, 5)) << "a tank answers a tank";
    EXPECT_FALSE(IsSquareDangerousForUnit(tank, 15, 15, 3)) << "out of the enemy's reach";
    tank->shots = 0;
    EXPECT_FALSE(CanUnitOutrangeThreats(tank, 5, 5)) << "no shot left to answer with";
    gComputerPlayers[kKitGreen].knownEnemies.clear();
}

/** The retreat of a tank at (8, 8) with the threat (damage x 8, no cover) on the squares
 *  around: where it is sent. */
TEST_F(RetreatTest, WhereARetreatGoes) {
    struct Case {
        const char* what;
        int split;                       // columns below it take the west damage
        int32_t westDamage, eastDamage;
        int32_t caution;
        int dx, dy;  // the square it goes to, from its own
        bool holds;
    } const cases[] = {
        {"east is safe", 9, 2, 0, 2, 1, 0, false},
        {"equal threat everywhere, most careful", 9, 1, 1, 3, 0, 0, true},
        {"no better square: a step away from the heavier side", 8, 3, 1, 3, 1, 0, false},
    };
    seesAll(kKitRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* tank = mover(kTank, kKitGreen, 8, 8);
        tank->armor = 0;
        tank->aiFlags = 0;
        for (int x = 0; x < kMapSide; ++x) {
            for (int y = 0; y < kMapSide; ++y) setThreat(x, y, x < c.split ? c.westDamage : c.eastDamage, 1);
        }
        SmartPointer retreat(new TaskRetreat(tank, nullptr, 0, c.caution));
        gTaskManager.addTask(retreat.as<Task>());
        EXPECT_EQ(CurrentTaskOf(tank), retreat.as<Task>());
        retreat.as<Task>()->endTurn();
        const Task* now = CurrentTaskOf(tank);
        if (c.holds) {
            EXPECT_EQ(now, nullptr);
            EXPECT_NE(tank->aiFlags & kAiHoldPosition, 0u);
        } else {
            ASSERT_NE(now, nullptr);
            ASSERT_EQ(const_cast<Task*>(now)->getType(), kTaskFindPath) << "the move plans its way";
            ASSERT_EQ(tank->tasks.count(), 3);  // the path task, the move, the retreat
            auto* move = tank->tasks.head()->nextNode()->item.as<TaskMove>();
            EXPECT_EQ(move->destination, (MoveSquare{int16_t(8 + c.dx), int16_t(8 + c.dy)}));
            EXPECT_EQ(move->caution, 0);
            EXPECT_EQ(move->endAtTurnEnd, 1);
        }
        tank->clearTasks();
        gTaskManager.clear();
        remove(tank);
    }
}

TEST_F(RetreatTest, AUnitRetreatsOnceAndAHumanOneByAPlainOrder) {
    seesAll(kKitRed);
    seesAll(kKitGreen);
    UNITINFO* tank = mover(kTank, kKitGreen, 7, 8);
    UNITINFO* human = mover(kTank, kKitRed, 7, 3);
    human->visible_to[kKitGreen] = 1;
    for (UNITINFO* unit : {tank, human}) unit->armor = 0;
    // Written after the units stand: their own cover is overwritten too.
    for (int x = 0; x < kMapSide; ++x) {
        for (int y = 0; y < kMapSide; ++y) {
            setThreat(x, y, x < 8 ? 2 : 0, 1);
            setThreat(x, y, x < 8 ? 2 : 0, 1, kKitRed);
        }
    }
    ASSERT_TRUE(StartRetreatTask(tank, 2));
    ASSERT_TRUE(StartRetreatTask(tank, 2));
    int retreats = 0;
    for (ListNode* node = tank->tasks.head(); node; node = node->nextNode()) {
        retreats += node->item.as<Task>()->getType() == kTaskRetreat;
    }
    EXPECT_EQ(retreats, 1);
    EXPECT_EQ(gTaskManager.tasks.count(), 1);
    StartRetreatTask(human, 2);
    CurrentTaskOf(human)->endTurn();
    EXPECT_EQ(CurrentTaskOf(human), nullptr) << "no task: a plain order";
    EXPECT_EQ(human->orders, ORDER_MOVE);
    EXPECT_EQ(human->MoveTo_grid_x, 8);
    tank->clearTasks();
}

TEST_F(RetreatTest, AHumanUnitsHoldEndsWhenItsNextMoveOrderMovesIt) {
    UNITINFO* human = mover(kTank, kKitRed, 4, 4);
    ASSERT_FALSE(IsComputerTeam(human->team));
    human->aiFlags |= kAiHoldPosition;
    human->MoveTo_grid_x = 9;
    human->MoveTo_grid_y = 4;
    human->issueOrders(ORDER_MOVE, STATE_START);
    gTurnTeam = kKitRed;
    for (int n = 0; n < 400 && human->grid_x == 4; ++n) loopPass();
    gTurnTeam = kKitGreen;
    ASSERT_NE(human->grid_x, 4) << "the order moved it";
    EXPECT_EQ(human->aiFlags & kAiHoldPosition, 0u) << "so it may retreat again";
}

}  // namespace
