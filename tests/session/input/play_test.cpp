// The game screen as a player works it, headless: mouse and keys injected through the
// platform, the service thread's mouse poll run on the test thread, input steps taken, the
// cursor and the world read back.
#include <gtest/gtest.h>

#include "VRK/mouse.h"
#include "platform/sysinput.h"
#include "session/input/gameinput.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "session/input/unitgroups.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/input/inputkit.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {

// PC keyboard scan codes, not characters. The digit row starts at 0x02 for 1, which puts 4 at
// 0x05.
constexpr uint8_t kScanEsc = 0x01, kScanEnter = 0x1C, kScanShift = 0x2A, kScanCtrl = 0x1D, kScanFour = 0x05;

using GamePlayTest = PlayKit;

TEST_F(GamePlayTest, AClickSelectsAndAClickOnAFreeSquareMovesThere) {
    UNITINFO* unit = tank(2, 2);
    pointAt(2, 2);
    click();
    ASSERT_EQ(gSelectedUnit.get(), unit);
    pointAt(5, 5);
    // The cursor is chosen during an input step, so one must run after the pointer moves before
    // the shape can be checked.
    steps(1);
    EXPECT_EQ(gGameInput.cursorKind, kCursorMove);
    EXPECT_EQ(GetCursorShape(), kCursorMove);
    click();
    // The click only gives the order; the unit travels while runWorld advances the game.
    EXPECT_EQ(unit->orders, ORDER_MOVE);
    runWorld(3000);
    EXPECT_EQ(unit->grid_x, 5);
    EXPECT_EQ(unit->grid_y, 5);
}

TEST_F(GamePlayTest, SixteenPixelsAreAClickAndSeventeenARectangle) {
    struct Row {
        int32_t pixels;
        bool grouped;
    } rows[] = {{16, false}, {17, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pixels);
        UNITINFO* left = tank(1, 1);
        UNITINFO* right = tank(2, 1);
        // Drops the selection left by the previous row, so the check below shows what this row
        // selected.
        gSelectedUnit.release();
        pointAt(1, 1);
        int32_t x0 = 0, y0 = 0;
        mouseGetPosition(&x0, &y0);
        button(0, true);
        sysInjectMouseMotion(row.pixels, 0);
        // Injected motion reaches the mouse position through this poll, so it must run before the
        // input step that measures the drag.
        servicePass();
        steps(1);
        int32_t x1 = 0, y1 = 0;
        mouseGetPosition(&x1, &y1);
        // The limit is one pixel wide, so the pointer must really have travelled the row's
        // distance for the result to mean anything.
        ASSERT_EQ(x1 - x0, row.pixels);
        button(0, false);
        steps(1);
        EXPECT_EQ(gMapDragState, 0);
        // The null check matters: two ungrouped tanks both have a null group and would compare
        // equal.
        EXPECT_EQ(left->group != nullptr && left->group == right->group, row.grouped);
        EXPECT_FALSE(gSelectedUnit.isNull());
        left->leaveGroup();
        right->leaveGroup();
        remove(left);
        remove(right);
    }
}

TEST_F(GamePlayTest, AShiftPlannedPathStartsWhenShiftIsReleased) {
    UNITINFO* unit = tank(2, 2);
    pointAt(2, 2);
    click();
    key(kScanShift, true);
    ASSERT_TRUE(gGameInput.shift);
    pointAt(6, 5);
    steps(1);
    EXPECT_EQ(gGameInput.cursorKind, kCursorPlannedMove);
    click();
    // Advances one step at a time and stops once the path is ready; the limit of 200 ends the loop
    // if that never happens.
    for (int i = 0; i < 200 && unit->state != STATE_ROUTE; ++i) runWorld(1);
    ASSERT_EQ(unit->state, STATE_ROUTE) << "the path is planned and waits";
    steps(2);
    EXPECT_EQ(unit->state, STATE_ROUTE) << "still waiting while Shift is held";
    key(kScanShift, false);
    // Releasing the key is enough: the unit has left STATE_ROUTE with no further steps() call.
    EXPECT_NE(unit->state, STATE_ROUTE);
    runWorld(3000);
    EXPECT_EQ(unit->grid_x, 6);
    EXPECT_EQ(unit->grid_y, 5);
}

TEST_F(GamePlayTest, APressBegunOnTheMinimapKeepsSteeringOffIt) {
    const DrawTarget* minimap = GetLayoutRegion(32);
    ASSERT_TRUE(minimap && minimap->left != -1);
    pointAtScreen(minimap->left + 3, minimap->top + 3);
    button(0, true);
    // The count so far is the baseline; growth after the pointer leaves the minimap shows that the
    // held button still steers the view.
    const int first = CountFakePartsCalls("setview 1");
    EXPECT_GE(first, 1);
    pointAt(4, 4);  // over the map, the button still held
    steps(1);
    EXPECT_GT(CountFakePartsCalls("setview 1"), first);
    button(0, false);
    // A press begun on the map that leaves it is dropped.
    ResetFakeSessionParts();
    pointAt(4, 4);
    button(0, true);
    // The reverse case: the button went down over the map, so reaching the minimap must not move
    // the view.
    pointAtScreen(minimap->left + 3, minimap->top + 3);
    steps(2);
    EXPECT_EQ(CountFakePartsCalls("setview 1"), 0);
    button(0, false);
}

TEST_F(GamePlayTest, TheTimeOutEndsTheTurnOrFirstClosesThePopup) {
    ShowMessage("A popup.", 0, 0, 0, 0);
    ASSERT_TRUE(gMessagePopupShown);
    // With no time left, the first step spends itself on closing the popup and leaves the turn
    // open. Only the second step, with no popup in the way, ends it.
    gGameTimer.setSeconds(0);
    steps(1);
    EXPECT_FALSE(gMessagePopupShown);
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 0);
    steps(1);
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 1);
}

TEST_F(GamePlayTest, EscDeselectsBeforeItAsksToQuit) {
    UNITINFO* unit = tank(2, 2);
    pointAt(2, 2);
    click();
    ASSERT_EQ(gSelectedUnit.get(), unit);
    // One Esc does one thing: the first clears the selection without a quit call, and the second,
    // with nothing selected, asks to quit.
    tap(kScanEsc);
    EXPECT_TRUE(gSelectedUnit.isNull());
    EXPECT_EQ(CountFakePartsCalls("quit"), 0);
    tap(kScanEsc);
    EXPECT_EQ(CountFakePartsCalls("quit 0"), 1);
}

TEST_F(GamePlayTest, EnterDoesNotEndARealTimeTurn) {
    // Real time is tried first because the turn-based Enter sets turn_ended, which would hide the
    // difference.
    gPlayMode = kPlayRealTime;
    tap(kScanEnter);
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 0);
    gPlayMode = kPlayTurnBased;
    tap(kScanEnter);
    EXPECT_EQ(gTeams[kKitRed].turn_ended, 1);
}

TEST_F(GamePlayTest, CtrlDigitBindsAGroupThatTheDigitRecalls) {
    UNITINFO* unit = tank(3, 3);
    pointAt(3, 3);
    click();
    ASSERT_EQ(gSelectedUnit.get(), unit);
    key(kScanCtrl, true);
    tap(kScanFour);
    // Ctrl must be up before the later tap, since Ctrl with a digit binds and the digit alone
    // recalls.
    key(kScanCtrl, false);
    // Binding gives even a single selected unit a group, and the number key entry points to that
    // same group.
    ASSERT_NE(unit->group, nullptr);
    EXPECT_EQ(gNumberKeyGroups[4], unit->group);
    // The selection is cleared first, so finding the unit selected afterwards can only come from
    // the recall.
    tap(kScanEsc);
    ASSERT_TRUE(gSelectedUnit.isNull());
    tap(kScanFour);
    EXPECT_EQ(gSelectedUnit.get(), unit);
    unit->leaveGroup();
}

}  // namespace
