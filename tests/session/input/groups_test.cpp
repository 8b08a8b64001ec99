/*
 * Groups tanks on the kit's small map and checks how squares marked for them become a move of the
 * group. A mark is held twice, in the list in gFormationMarks and as a byte per square in
 * gSquareMarks, so the marking tests read both. The last test leaves marks aside: it binds a
 * selected unit to a number key, finds it again through the key and clears the binding.
 */
#include <gtest/gtest.h>

#include "session/mapview/overlaycells.h"
#include "session/input/unitgroups.h"
#include "tests/session/input/inputkit.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unit.h"
#include "world/unitfinders.h"

namespace {

class UnitGroupsTest : public InputKit {
protected:
    /** A group of tanks at the squares, the first leading and selected. */
    std::vector<UNITINFO*> group(std::initializer_list<std::pair<int16_t, int16_t>> squares) {
        std::vector<UNITINFO*> members;
        for (const auto& [x, y] : squares) members.push_back(place(kTank, kKitRed, x, y));
        // The leader joins itself first, so the other tanks have a group to join. The list must
        // name at least one square.
        members[0]->joinGroup(members[0]);
        for (size_t i = 1; i < members.size(); ++i) members[i]->joinGroup(members[0]);
        ResetGroupOffsets(members[0], false);
        select(members[0]);
        return members;
    }
    void TearDown() override {
        // The fixture keeps no list of its groups, so it walks the map; the units leave while they
        // still stand there, before the kit's teardown.
        for (int16_t y = 0; y < kSide; ++y)
            for (int16_t x = 0; x < kSide; ++x)
                for (UNITINFO* unit : unitsAt(x, y)) unit->leaveGroup();
        InputKit::TearDown();
    }
    static uint8_t markAt(int16_t x, int16_t y) { return gSquareMarks[size_t(y) * kSide + size_t(x)]; }
};

TEST_F(UnitGroupsTest, AGroupOfThreeTakesThreeMarks) {
    group({{1, 1}, {2, 1}, {3, 1}});
    // No button release comes between the toggles, so they count as one drag. The fourth, at (6,
    // 6), finds three marks for three tanks and adds none.
    for (const auto& [x, y] : {std::pair<int16_t, int16_t>{5, 5}, {5, 6}, {5, 7}, {6, 6}}) ToggleFormationMark(x, y);
    EXPECT_EQ(gFormationMarks.marks.size(), 3u);
    EXPECT_EQ(gFormationMarks.active, 1);
    EXPECT_EQ(markAt(5, 7), 1);
    EXPECT_EQ(markAt(6, 6), 0);
}

TEST_F(UnitGroupsTest, ADragBegunOnAMarkErases) {
    group({{1, 1}, {2, 1}, {3, 1}});
    ToggleFormationMark(5, 5);
    ToggleFormationMark(5, 6);
    gFormationMarks.editMode = kMarksNotEditing;  // the right button was released
    // The first toggle after a release picks the mode: (5, 6) is marked, so the drag erases, and
    // it keeps erasing past the empty (4, 4).
    ToggleFormationMark(5, 6);
    ToggleFormationMark(4, 4);  // no mark there: nothing painted while erasing
    ToggleFormationMark(5, 5);
    EXPECT_EQ(gFormationMarks.editMode, kMarksRemoving);
    EXPECT_TRUE(gFormationMarks.marks.empty());
    EXPECT_EQ(gFormationMarks.active, 0);
    EXPECT_EQ(markAt(5, 5), 0);
    EXPECT_EQ(markAt(4, 4), 0);
}

// The list only points at its elements, which live as long as the rows array; a copied row must
// not outlive that array.
struct MarkRow {
    const char* name;
    std::initializer_list<std::pair<int16_t, int16_t>> members;  ///< the leader first
    int16_t leaderOffsetX;  ///< the leader's offset after the assignment
};

TEST_F(UnitGroupsTest, ThreeMarksInARowSendTheLeaderToTheMiddle) {
    const MarkRow rows[] = {{"leader on the left", {{1, 1}, {2, 1}, {3, 1}}, -1},
                            // offsets -2, -1 and 0: their mean rounds to -1, not to 0
                            {"leader on the right", {{3, 1}, {1, 1}, {2, 1}}, 1}};
    for (const MarkRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<UNITINFO*> members = group(row.members);
        for (int16_t x = 4; x <= 6; ++x) ToggleFormationMark(x, 5);
        AssignFormationMarks();
        UNITINFO* leader = members[0];
        EXPECT_EQ(leader->MoveTo_grid_x, 5);
        EXPECT_EQ(leader->MoveTo_grid_y, 5);
        // Offsets are re-centred on their mean. Leader on the left: 0, 1, 2 average 1, and 0 - 1 =
        // -1. Leader on the right: 0, -2, -1 average -1, and 0 + 1 = 1.
        EXPECT_EQ(leader->group_offset_x, row.leaderOffsetX);
        EXPECT_EQ(leader->group_offset_y, 0);
        for (UNITINFO* m : members) EXPECT_EQ(m->group_offset_x, m->grid_x - 2) << "each keeps its place";
        EXPECT_TRUE(gFormationMarks.marks.empty());
        EXPECT_EQ(markAt(4, 5) + markAt(5, 5) + markAt(6, 5), 0);
        // The next row places its tanks on the same squares, so these leave their group and the
        // map first.
        for (UNITINFO* m : members) {
            m->leaveGroup();
            remove(m);
        }
    }
}

TEST_F(UnitGroupsTest, CommittingMarksMovesTheLeader) {
    std::vector<UNITINFO*> members = group({{1, 1}, {2, 1}});
    EXPECT_FALSE(CommitFormationMove());
    ToggleFormationMark(5, 5);
    ToggleFormationMark(6, 5);
    EXPECT_TRUE(CommitFormationMove());
    EXPECT_EQ(members[0]->orders, ORDER_MOVE);
}

TEST_F(UnitGroupsTest, CtrlDigitBindsAndTheDigitRecalls) {
    UNITINFO* scout = place(kScout, kKitRed, 3, 3);
    EXPECT_FALSE(BindNumberKeyGroup(4)) << "nothing selected";
    select(scout);
    EXPECT_TRUE(BindNumberKeyGroup(4));
    ASSERT_NE(scout->group, nullptr) << "a one-unit group is made";
    EXPECT_EQ(gNumberKeyGroups[4], scout->group);
    EXPECT_EQ(NumberKeyGroupLeader(4), scout);
    ClearUnitHotkey(scout->group);
    EXPECT_EQ(gNumberKeyGroups[4], nullptr);
    EXPECT_EQ(NumberKeyGroupLeader(4), nullptr);
}

}  // namespace
