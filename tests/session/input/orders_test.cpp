/*
 * Exercises what a player's clicks and orders do to units, calling the input functions directly
 * and reading back unit fields, shared input globals and recorded calls. IssuePlayerOrder and
 * GiveMoveOrder change a unit's live orders and its prior_orders stack, and in a remote game a
 * message goes out too. The click handlers edit groups, select, refuse a building site or take
 * back a drop square. The pause tests drive gSelectionPause through BeginSelectionPause and
 * EndSelectionPause. Much of this state is global, so tests put back modes, groups and menus
 * before they end.
 */
#include <gtest/gtest.h>

#include "ui/transportmenu.h"

#include "core/settings.h"
#include "session/input/gameinput.h"
#include "session/input/unitgroups.h"
#include "session/input/unitorders.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/unitmessages.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/session/input/inputkit.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"

namespace {


class UnitOrdersTest : public InputKit {};

// One case of the stack test. The unit starts with current as its live pair and stack beneath it,
// is given a move, and must then show after as its live pair and top as the last entry of
// prior_orders. In the shooting row the live pair stays as it was and the new move is what waits
// on top.
struct StackRow {
    const char* name;
    UnitState current;
    std::vector<UnitState> stack;  ///< bottom first
    UnitState after;               ///< orders and state after a move (2, 0)
    UnitState top;                 ///< the top of the stack then
};

// A move given while the unit works: what it resumes, and in which order.
const StackRow kStackRows[] = {
    {"idle", {ORDER_AWAIT, STATE_READY}, {}, {ORDER_MOVE, STATE_START}, {ORDER_AWAIT, STATE_READY}},
    {"building", {ORDER_BUILD, STATE_START}, {}, {ORDER_MOVE, STATE_START}, {ORDER_BUILD, STATE_STOP_BUILD}},
    {"unloading", {ORDER_UNLOAD, STATE_START}, {}, {ORDER_MOVE, STATE_START}, {ORDER_UNLOAD, STATE_UNLOAD_CANCEL}},
    {"firing: the shot ends first", {ORDER_FIRE, STATE_SHOOTING}, {}, {ORDER_FIRE, STATE_SHOOTING},
     {ORDER_MOVE, STATE_START}},
    {"a later fire in state 0 forgets the shot", {ORDER_FIRE, STATE_SHOOTING}, {{ORDER_AWAIT, STATE_READY}, {ORDER_FIRE, STATE_START}},
     {ORDER_MOVE, STATE_START}, {ORDER_AWAIT, STATE_READY}},
    {"moving: the step ends first", {ORDER_MOVE, STATE_MOVING}, {{ORDER_AWAIT, STATE_READY}},
     {ORDER_MOVE, STATE_FINISH_STEP}, {ORDER_MOVE, STATE_START}},
    {"a build under a move resumes", {ORDER_MOVE, STATE_START}, {{ORDER_AWAIT, STATE_READY}, {ORDER_BUILD, STATE_START}},
     {ORDER_MOVE, STATE_START}, {ORDER_BUILD, STATE_STOP_BUILD}},
};

// In the last row the unit is already moving under MOVE/START with AWAIT and BUILD/START stacked.
// The new move replaces the old one instead of stacking it, so the top is the build, its state now
// STATE_STOP_BUILD.
TEST_F(UnitOrdersTest, AMoveKeepsTheWorkItInterrupts) {
    for (const StackRow& row : kStackRows) {
        SCOPED_TRACE(row.name);
        UNITINFO* tank = place(kTank, kKitRed, 2, 2, row.current.orders, row.current.state);
        for (const UnitState& pair : row.stack) tank->prior_orders.append(pair);
        // The live pair is written again after the stack is filled, so the order meets exactly the
        // row's values.
        tank->orders = row.current.orders;
        tank->state = row.current.state;
        IssuePlayerOrder(tank, ORDER_MOVE, STATE_START);
        EXPECT_EQ(tank->orders, row.after.orders);
        EXPECT_EQ(tank->state, row.after.state);
        // The next line indexes count() - 1, which would be -1 on an empty stack.
        ASSERT_GT(tank->prior_orders.count(), 0);
        const UnitState top = tank->prior_orders[tank->prior_orders.count() - 1];
        EXPECT_EQ(top.orders, row.top.orders);
        EXPECT_EQ(top.state, row.top.state);
        // The next row places its own tank on the same square.
        remove(tank);
    }
}

TEST_F(UnitOrdersTest, ANetworkGameHearsTheOrder) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2, ORDER_BUILD, STATE_START);
    gRemotePlay = 1;
    IssuePlayerOrder(tank, ORDER_MOVE, STATE_START);
    // Cleared before the checks, so a failed ASSERT below cannot leave later tests in a remote
    // game.
    gRemotePlay = 0;
    // The player's order: the new orders and state, those left after unwinding, and only the
    // build remembered to resume.
    int sent = 0;
    for (const RecordingNet::Message& m : net().sent) {
        // The recorder may hold other traffic, so only this tank's player orders are examined.
        if (m.type() != kMsgPlayerOrder || m.id() != tank->id) continue;
        ++sent;
        // The reads below use fixed offsets, some counted back from the end, and hold only for
        // this exact size.
        ASSERT_EQ(m.payload().size(), kPlayerOrderPayload);
        EXPECT_EQ(m.i32(4), 0);  // after the position: the orders and state left
        EXPECT_EQ(m.i32(8), 1);
        // The payload ends in three single bytes, with two 32-bit values in the eight bytes before
        // them.
        const size_t flags = kPlayerOrderPayload - 3;
        EXPECT_EQ(m.i32(flags - 8), 2);
        EXPECT_EQ(m.i32(flags - 4), 0);
        EXPECT_EQ(std::vector<int>({m.u8(flags), m.u8(flags + 1), m.u8(flags + 2)}), (std::vector<int>{0, 1, 0}));
    }
    // Without this count the test would pass with no message sent, as the loop would check
    // nothing.
    EXPECT_EQ(sent, 1);
}

TEST_F(UnitOrdersTest, AnAttackOnAnEmptySquareNeedsShots) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    tank->shots = 0;
    // With zero shots the pursuit is turned down and the tank still waits.
    GiveMoveOrder(ORDER_PURSUE, STATE_START, tank, 5, 5);
    EXPECT_EQ(tank->orders, ORDER_AWAIT);
    GiveMoveOrder(ORDER_MOVE, STATE_START, tank, 5, 5);  // a move needs none
    EXPECT_EQ(tank->orders, ORDER_MOVE);
    EXPECT_EQ(tank->MoveTo_grid_x, 5);
    EXPECT_EQ(tank->MoveTo_grid_y, 5);
}

TEST_F(UnitOrdersTest, ShiftClicksJoinAndLeaveTheGroupUpToEight) {
    UNITINFO* leader = place(kTank, kKitRed, 0, 0);
    select(leader);
    gGameInput.shift = true;
    std::vector<UNITINFO*> others;
    // Scouts 1 to 7 stand on (1,1) to (7,1) and scout 8 wraps to (0,2), so no two share a square.
    for (int16_t i = 1; i <= 8; ++i) others.push_back(place(kScout, kKitRed, int16_t(i % 8), int16_t(1 + i / 8)));
    for (UNITINFO* other : others) EXPECT_FALSE(HandleUnitClick(leader, other, other->grid_x, other->grid_y));
    ASSERT_NE(leader->group, nullptr);
    // The limit counts the leader: seven scouts join it, and the eighth scout would be the ninth
    // member.
    EXPECT_EQ(leader->group->count(), 8);
    EXPECT_EQ(others.back()->group, nullptr) << "the ninth stays out";
    EXPECT_EQ(gSelectedUnit.get(), leader) << "group editing selects nothing";
    // A second Shift click on a member takes it out again, so 8 becomes 7.
    HandleUnitClick(leader, others[0], others[0]->grid_x, others[0]->grid_y);
    EXPECT_EQ(others[0]->group, nullptr);
    EXPECT_EQ(leader->group->count(), 7);
    gGameInput.shift = false;
    // Also called for the first and last scouts, whose group is already null.
    for (UNITINFO* unit : others) unit->leaveGroup();
    leader->leaveGroup();
}

TEST_F(UnitOrdersTest, AClickOnAnOwnUnitWithNothingSelectedSelectsIt) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    // A true result is followed here by HandleOpenUnitClick, after which the tank is selected; the
    // Shift clicks on group members expect false.
    EXPECT_TRUE(HandleUnitClick(nullptr, tank, 2, 2));
    HandleOpenUnitClick(nullptr, tank, 2, 2);
    EXPECT_EQ(gSelectedUnit.get(), tank);
}

TEST_F(UnitOrdersTest, MinesNeedRawMaterialOrGold) {
    struct Row {
        int32_t type;
        const char* refusal;
    } rows[] = {{kMiningStation, "Notice:"}, {kGoldMiningStation, "This site has no gold available."}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        UNITINFO* builder = place(kTank, kKitRed, 1, 1);
        // The building to be placed is held in gPlacementUnit, and its type decides which resource
        // the site must have.
        gPlacementUnit = place(row.type, kKitRed, 4, 4);
        EXPECT_EQ(HandleBuildSiteClick(builder, 4, 4, 0), 0);
        EXPECT_EQ(builder->orders, ORDER_AWAIT) << "the builder keeps its orders";
        ASSERT_FALSE(MessagePopupLines().empty());
        EXPECT_EQ(MessagePopupLines()[0], row.refusal);
        HideMessagePopup();
        // The unit is removed while gPlacementUnit still points to it; after release() there would
        // be nothing to pass.
        remove(gPlacementUnit.as<UNITINFO>());
        gPlacementUnit.release();
        remove(builder);
    }
}

TEST_F(UnitOrdersTest, ADropSquareClickedAgainIsTakenBack) {
    UNITINFO* apc = place(kApc, kKitRed, 1, 1);
    UNITINFO* cargo = place(kInfantry, kKitRed, 1, 1);
    // The cargo's move target is its chosen drop square, and the click at (3,2) must match it.
    cargo->MoveTo_grid_x = 3;
    cargo->MoveTo_grid_y = 2;
    cargo->status |= kStatusOffMap;  // aboard the carrier
    cargo->parent_unit = apc;
    apc->activation_list = new SmartList;
    apc->activation_list->append(cargo);
    EXPECT_FALSE(IsTransportActivateMenuOpen());
    EXPECT_EQ(HandleBuildSiteClick(apc, 3, 2, 0), 1);
    // The carrier gives up its list with the only drop cancelled, so the test keeps no pointer to
    // it.
    EXPECT_EQ(apc->activation_list, nullptr);
    EXPECT_TRUE(IsTransportActivateMenuOpen()) << "the transport menu opens again";
    CloseBuildMenus();
}

TEST_F(UnitOrdersTest, TheSelectionPauseOnlyInALocalGameThatRuns) {
    gSettings.setInt(kSettingPauseOnSelect, 1);
    struct Row {
        int32_t remote;
        uint8_t paused;
        // Only the first row, a local game not yet paused, expects a pause. Either a remote game
        // or an existing pause prevents it.
        int pauses;
    } rows[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const Row& row : rows) {
        // Clears the recorded calls, so each count belongs to its own row.
        ResetFakeSessionParts();
        gSelectionPause = 0;
        gRemotePlay = row.remote;
        gGamePaused = row.paused;
        BeginSelectionPause();
        EXPECT_EQ(CountFakePartsCalls("pause 0"), row.pauses);
        EXPECT_EQ(gSelectionPause, row.pauses);
    }
    gRemotePlay = 0;
    // The remaining values repeat the first row, which did pause, so the setting alone accounts
    // for the different result.
    gSettings.setInt(kSettingPauseOnSelect, 0);
    gSelectionPause = 0;
    gGamePaused = 0;
    BeginSelectionPause();
    EXPECT_EQ(gSelectionPause, 0) << "off in the preferences";
}

TEST_F(UnitOrdersTest, OnlyASelectionPauseEndsWithAnOrder) {
    gGamePaused = 1;
    // The game is paused but not by a selection, so giving an order must leave that pause alone.
    gSelectionPause = 0;
    EndSelectionPause();
    EXPECT_EQ(CountFakePartsCalls("resume"), 0);
    gSelectionPause = 1;
    EndSelectionPause();
    EXPECT_EQ(CountFakePartsCalls("resume 0"), 1);
    gGamePaused = 0;
}

}  // namespace
