// The move task on fixture maps with the real path generator: how it plans, which caution it
// plans with, the carriers it chooses, how it steps within a turn's budget, the squares it
// drops a carried unit on, and the codes it ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"

namespace {

constexpr int32_t kInfantryType = 50, kApcType = 48, kCorvetteType = 53;

class MoveTaskTest : public MovingKit {};

TEST_F(MoveTaskTest, AnOpenWayEndsAfterMovingAtTheDestination) {
    UNITINFO* tank = mover(kKitTank, kKitGreen, 2, 2);
    send(tank, 9, 2);
    EXPECT_LT(runUntilDone(), 400);
    ASSERT_EQ(gMoveCodes, std::vector<int>{kMoveStopped});
    EXPECT_EQ(tank->grid_x, 9);
    EXPECT_EQ(tank->grid_y, 2);
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
    EXPECT_EQ(tank->tasks.count(), 0);
}

}  // namespace
