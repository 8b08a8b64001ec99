/*
 * Checks how group members keep formation with their leader. Once the leader has a path, the
 * others get its steps shifted by the difference between their offsets, and only a few steps ahead
 * of it. A formation square that is taken is swapped for a near open one. Path requests outlive a
 * single test, so they are cleared both before and after each one.
 */
#include <gtest/gtest.h>

#include "tests/world/pathkit.h"
#include "world/groupfollow.h"
#include "world/pathrequest.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {

class GroupFollowTest : public PathKit {
protected:
    void SetUp() override {
        PathKit::SetUp();
        ClearPathRequests();
    }
    void TearDown() override {
        for (UNITINFO* u : fMembers) u->leaveGroup();
        ClearPathRequests();
        PathKit::TearDown();
    }
    /** A red tank joining the group with its formation offset. */
    UNITINFO* member(int x, int y) {
        UNITINFO* u = place(kTank, kKitRed, int16_t(x), int16_t(y));
        u->hits = 10;
        u->speed = 4;
        if (!fGroup) fGroup = new SmartList;
        fGroup->append(u);
        u->group = fGroup;
        // The offset is the starting square itself, so only the difference between members counts:
        // (2, 1) and (2, 3) stay two rows apart.
        u->group_offset_x = int16_t(x);
        u->group_offset_y = int16_t(y);
        fMembers.push_back(u);
        return u;
    }
    SmartList* fGroup = nullptr;
    std::vector<UNITINFO*> fMembers;
};

TEST_F(GroupFollowTest, AheadInLine) {
    // a and b give the line and its direction; c counts only if it lies on that line and beyond b.
    struct Case {
        int ax, ay, bx, by, cx, cy;
        bool ahead;
    } cases[] = {
        {0, 0, 1, 0, 3, 0, true},    // along a row
        {0, 0, 1, 1, 3, 3, true},    // on the diagonal line
        {0, 0, 1, 1, 3, 2, false},   // off the line through b and c
        {0, 0, 2, 0, 1, 0, false},   // between a and b
        {0, 0, 1, 0, 1, 0, false},   // c equals b
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAheadInLine(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), c.ahead) << c.cx << "," << c.cy;
}

TEST_F(GroupFollowTest, OccupiedFormationSquareGivesTheNearestOpenOne) {
    UNITINFO* u = place(kTank, kKitRed, 1, 1);
    UNITINFO* other = place(kTank, kKitRed, 5, 5);
    other->visible_to[kKitRed] = 1;
    int16_t x = 5, y = 5;
    NearestOpenSquare(u, x, y);
    // Ring 1 starts at (4, 6) and goes north first: (4, 5) is the first open square.
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    x = 3;
    y = 3;
    NearestOpenSquare(u, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t(3), int16_t(3)));
}

TEST_F(GroupFollowTest, WalledInFormationSquareKeepsTheMemberWhereItIs) {
    draw({"~~~~~~~~~",
          "~~~~~~~~~",
          "~~~~~~~~~",
          "~~~~~~~~~",
          "~~~~S~~~~"});
    UNITINFO* u = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    // Neither this square nor the rings around it are open, so the search runs out and gives back
    // the unit's own square.
    int16_t x = 4, y = 1;
    NearestOpenSquare(u, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(u->grid_x, u->grid_y));
}

TEST_F(GroupFollowTest, MembersFollowTheLeadersPathKeepingTheirOffset) {
    draw({"..............",
          "..............",
          "..............",
          "..............",
          ".............."});
    UNITINFO* leader = member(2, 1);
    UNITINFO* wing = member(2, 3);
    leader->orders = ORDER_MOVE;
    leader->state = STATE_WAIT_PATH;
    leader->MoveTo_grid_x = 12;
    leader->MoveTo_grid_y = 1;
    stack(leader, {{ORDER_AWAIT, STATE_READY}});
    ASSERT_TRUE(RequestUnitPath(leader, 0, false));
    RunPathGenerator();
    ASSERT_TRUE(leader->path);
    EXPECT_EQ(leader->state, STATE_GO);
    // The member drives the leader's steps shifted by its offset, up to five ahead.
    ASSERT_TRUE(wing->path);
    auto* follow = wing->path.as<GroundPath>();
    // The leader has ten steps to go, from x = 2 to 12, but the wing gets five, from (2, 3) east
    // to (7, 3).
    EXPECT_EQ(directions(follow), "22222");
    EXPECT_EQ(follow->x_end, 7);
    EXPECT_EQ(follow->y_end, 3);
    EXPECT_EQ(wing->orders, ORDER_MOVE);
    EXPECT_EQ(wing->state, STATE_GO);
}

TEST_F(GroupFollowTest, ReloadingMembersAreSkipped) {
    UNITINFO* leader = member(2, 1);
    UNITINFO* wing = member(2, 3);
    // A running fire delay keeps the member out. It gets no path, and its failure count stays at
    // 2, since being skipped is not a failed try.
    wing->fire_delay = 5;
    wing->path_failures = 2;
    auto* path = new GroundPath(8, 1);
    for (int i = 0; i < 6; ++i) path->addStep(1, 0);
    leader->path = path;
    OrderGroupToFollow(leader);
    EXPECT_FALSE(wing->path);
    EXPECT_EQ(wing->path_failures, 2);
}

TEST_F(GroupFollowTest, MemberJoiningBehindTheLeaderKeepsItsOwnSpeed) {
    UNITINFO* leader = member(5, 1);
    UNITINFO* wing = member(1, 3);
    leader->group_speed = 2;
    wing->speed = 4;
    // The leader has taken three of six steps east; the member stands at the shifted start.
    auto* path = new GroundPath(8, 1);
    for (int i = 0; i < 6; ++i) path->addStep(1, 0);
    path->index = 3;
    leader->path = path;
    leader->grid_x = 5;
    // At the leader's index 3 the wing's place is (1 + 3, 3). Three steps back is (1, 3), where it
    // stands, so it joins at index 0 with a pace of 4 + 1 = 5, not the leader's 2. Five steps past
    // index 3 would be 8, so its path is cut at the leader's sixth and last step.
    ASSERT_TRUE(TryFollowLeaderPath(wing, 1 + 3, 3, path));
    EXPECT_EQ(wing->group_speed, wing->speed + 1) << "joined at index 0, behind the leader";
    EXPECT_EQ(wing->path.as<GroundPath>()->stepCount(), 6) << "up to five steps beyond the leader's index, path end";
}

}  // namespace
