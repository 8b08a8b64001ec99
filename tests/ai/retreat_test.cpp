// The retreat check's threat test, the danger test and the outrange test read the team's
// real combat maps.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "ai/task.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/neighbours.h"
#include "world/unitvalues.h"

namespace {

class RetreatTest : public MovingKit {
protected:
    /** Threat v = d x 8 / c on the square for an unarmoured green surface unit, by the damage
     *  d and the cover c written into green's maps. */
    static void setThreat(int x, int y, int32_t damage, int16_t cover) {
        CombatMaps& maps = gCombatMaps[kKitGreen];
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
    UNITINFO* tank = mover(kKitTank, kKitGreen, 5, 5);
    tank->armor = 0;
    for (const Case& c : cases) {
        const int16_t threat = int16_t(c.damage * 8 / c.cover);
        tank->attack = c.armed ? 10 : 0;
        setThreat(5, 5, c.damage, c.cover);
        gCombatMaps[kKitGreen].antiSurfaceCount.at(5, 5) = c.covered ? 1 : 0;
        ASSERT_EQ(gCombatMaps[kKitGreen].getThreat(tank, 5, 5), threat);
        EXPECT_EQ(IsRetreatThreatReached(tank, c.caution), c.retreats)
            << "caution " << c.caution << " armed " << c.armed << " covered " << c.covered << " threat " << threat;
    }
}

TEST_F(RetreatTest, DangerAndOutrangingFollowTheEnemiesOnTheMaps) {
    seesAll(kKitRed);
    UNITINFO* tank = mover(kKitTank, kKitGreen, 5, 5);
    tank->shots = 1;
    tank->armor = 0;
    UNITINFO* enemy = mover(kKitTank, kKitRed, 7, 5);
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

}  // namespace
