/*
 * Checks the two kinds of lists, groups and packs, that units join and leave. The members of a
 * group share one list, whose head leads; joining can lower the group's speed and fixes the
 * joiner's offset from the leader, and the last one leaving ends the list. The fixture remembers
 * the units made by member() and takes them out of their lists at the end.
 */
#include <gtest/gtest.h>

#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/unitgroups_fake.h"
#include "tests/world/movekit.h"
#include "world/movegroups.h"
#include "world/unit.h"

namespace {

class MoveGroupsTest : public MoveKit {
protected:
    void SetUp() override {
        MoveKit::SetUp();
        gFakeHotkeyClears = 0;  // the fake counts for the whole program
    }
    void TearDown() override {
        // The units leave their shared lists before their references go and the kit takes the
        // world down.
        for (SmartPointer& u : fMembers) {
            u.as<UNITINFO>()->leaveGroup();
            u.as<UNITINFO>()->leavePack();
        }
        fMembers.clear();
        MoveKit::TearDown();
    }
    UNITINFO* member(int x, int y, int16_t maxSpeed) {
        UNITINFO* u = mover(kTank, kKitRed, x, y);
        u->max_speed = maxSpeed;
        fMembers.emplace_back(u);
        return u;
    }
    std::vector<SmartPointer> fMembers;
};

TEST_F(MoveGroupsTest, SlowestMemberSetsTheGroupSpeed) {
    // A speed counts as itself plus one: 10 gives 11, then 6 gives 7. For the third member only
    // the joiner's own speed is cut to four fifths: 10 gives 8 + 1 = 9, so the 7 stays; 5 gives 4
    // + 1 = 5, which becomes the group's speed.
    struct Case {
        int16_t third;
        uint8_t speed;
    } cases[] = {{10, 7}, {5, 5}};
    for (const Case& c : cases) {
        UNITINFO* leader = member(1, 1, 10);
        leader->joinGroup(leader);
        EXPECT_EQ(leader->group_speed, 11);
        member(2, 1, 6)->joinGroup(leader);
        EXPECT_EQ(leader->group_speed, 7);
        member(3, 1, c.third)->joinGroup(leader);  // three members: four fifths of the speed
        EXPECT_EQ(leader->group_speed, c.speed) << c.third;
        EXPECT_EQ(leader->group->count(), 3);
        for (SmartPointer& u : fMembers) u.as<UNITINFO>()->leaveGroup();
        fMembers.clear();
    }
}

TEST_F(MoveGroupsTest, OffsetsAreMeasuredFromTheLeader) {
    UNITINFO* leader = member(5, 5, 10);
    // The group is built by hand to give the leader an offset of its own, which the joiner adds: 8
    // - 5 + 1 = 4 across and 4 - 5 + 2 = 1 down.
    leader->createGroup();
    leader->group_offset_x = 1;
    leader->group_offset_y = 2;
    leader->group->append(leader);
    UNITINFO* u = member(8, 4, 10);
    u->targeting_mode = 3;
    u->cursor = 7;
    u->joinGroup(leader);
    EXPECT_EQ(std::make_pair(u->group_offset_x, u->group_offset_y), std::make_pair(int16_t(4), int16_t(1)));
    EXPECT_EQ(u->targeting_mode, 0);
    EXPECT_EQ(u->cursor, 0);
    EXPECT_EQ(u->group, leader->group);
}

TEST_F(MoveGroupsTest, LastMemberLeavingDeletesTheGroup) {
    UNITINFO* leader = member(1, 1, 10);
    UNITINFO* other = member(2, 1, 10);
    leader->joinGroup(leader);
    other->joinGroup(leader);
    SmartList* group = leader->group;
    ResetFakeGameScreen();
    leader->leaveGroup();
    EXPECT_EQ(leader->group, nullptr);
    EXPECT_EQ(leader->group_speed, 0);
    EXPECT_EQ(other->group, group);
    EXPECT_EQ(group->headItem(), other);  // the next member leads
    EXPECT_EQ(gFakeHotkeyClears, 0);
    // Only now is the list empty: the hotkey is cleared once, and the saved pointer must not be
    // followed any more.
    other->leaveGroup();
    EXPECT_EQ(gFakeHotkeyClears, 1);
    EXPECT_EQ(other->group, nullptr);
}

TEST_F(MoveGroupsTest, LeavingAGroupOneIsNotListedInChangesNothing) {
    UNITINFO* leader = member(1, 1, 10);
    leader->joinGroup(leader);
    UNITINFO* stray = member(4, 4, 10);
    stray->group = leader->group;
    stray->group_speed = 9;
    stray->leaveGroup();
    EXPECT_EQ(stray->group, leader->group);
    EXPECT_EQ(stray->group_speed, 9);
    // Otherwise TearDown would let the leader go first, which deletes the group, and the stray
    // would then follow a dead pointer.
    stray->group = nullptr;
}

TEST_F(MoveGroupsTest, MemberCanBeMadeLeader) {
    UNITINFO* leader = member(1, 1, 10);
    UNITINFO* second = member(2, 1, 10);
    leader->joinGroup(leader);
    second->joinGroup(leader);
    second->makeGroupLeader();
    EXPECT_EQ(leader->group->headItem(), second);
    EXPECT_EQ(leader->group->count(), 2);
}

TEST_F(MoveGroupsTest, PackOfTwoDissolvesWhenOneLeaves) {
    UNITINFO* a = member(1, 1, 10);
    UNITINFO* b = member(2, 1, 10);
    b->joinPack(a);
    ASSERT_NE(a->pack, nullptr);
    EXPECT_EQ(a->pack, b->pack);
    EXPECT_EQ(a->pack->count(), 2);
    EXPECT_EQ(a->pack->headItem(), a);
    b->leavePack();
    EXPECT_EQ(a->pack, nullptr);
    EXPECT_EQ(b->pack, nullptr);
}

TEST_F(MoveGroupsTest, LeaderJoiningItsOwnNewPackIsListedOnce) {
    UNITINFO* a = member(1, 1, 10);
    a->joinPack(a);
    ASSERT_NE(a->pack, nullptr);
    EXPECT_EQ(a->pack->count(), 1);
}

TEST_F(MoveGroupsTest, GroupKeepsItsFormationOnTheMove) {
    UNITINFO* leader = member(3, 3, 10);
    UNITINFO* left = member(2, 3, 10);
    UNITINFO* behind = member(3, 4, 10);
    leader->joinGroup(leader);
    left->joinGroup(leader);
    behind->joinGroup(leader);
    // Only the leader is ordered; the others keep their offsets (-1, 0) and (0, 1), which puts
    // them at (9, 3) and (10, 4).
    orderMove(leader, 10, 3);
    runUntilStill({leader, left, behind});
    EXPECT_EQ(squareOf(leader), std::make_pair(10, 3));
    EXPECT_EQ(squareOf(left), std::make_pair(9, 3));
    EXPECT_EQ(squareOf(behind), std::make_pair(10, 4));
    EXPECT_TRUE(IndexesConsistent());
}

}  // namespace
