/*
 * Feeds key and button codes straight to DispatchGameCode, with no real keyboard or mouse event,
 * and checks what each one causes. Commands that reach other parts of the session show up as text
 * lines recorded by the fakes; the rest show in shared state such as the selection, the game
 * state, the team record and the scroll bits. The modifiers, play mode and turn team are globals,
 * so a test sets them before it dispatches. The function's result tells whether the code was
 * taken, which is separate from whether anything was recorded.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "VRK/input.h"
#include "platform/sysmsgbox.h"
#include "ui/gamescreen.h"
#include "session/input/gameinput.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/input/inputkit.h"
#include "ui/controlpanel.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/mapview.h"
#include "world/teams.h"

namespace {

// The kit's setup is the common start: a turn-based local game, red's own turn in play. Tests that
// need another mode, turn or state set it themselves.
class GameKeysTest : public InputKit {};

// The recorded text is compared whole, arguments included, so a right command with a wrong
// argument fails too.
struct KeyRow {
    int32_t code;
    bool ctrl;
    uint8_t playMode;
    const char* recorded;  ///< the one call the code makes; "" for none
};

// Codes and their commands, with the modifiers and the state that decide them.
const KeyRow kKeyRows[] = {
    {1, true, kPlayTurnBased, "displaytoggle 1029"},    {3, true, kPlayTurnBased, "displaytoggle 1025"},
    {6, true, kPlayTurnBased, "displaytoggle 1027"},    {7, true, kPlayTurnBased, "displaytoggle 1030"},
    {8, true, kPlayTurnBased, "displaytoggle 1026"},    {8, false, kPlayTurnBased, ""},
    {14, true, kPlayTurnBased, "displaytoggle 1031"},   {18, true, kPlayTurnBased, "displaytoggle 1028"},
    {19, true, kPlayTurnBased, "displaytoggle 1023"},   {20, true, kPlayTurnBased, "displaytoggle 1024"},
    {32, false, kPlayTurnBased, "pause 0"},             {281, false, kPlayTurnBased, "pause 0"},
    {43, false, kPlayTurnBased, "setview 0 17 0"},      {61, false, kPlayTurnBased, "setview 0 17 0"},
    {45, false, kPlayTurnBased, "setview 0 15 0"},      {44, false, kPlayTurnBased, "nextunit 0"},
    {60, false, kPlayTurnBased, "nextunit 0"},          {46, false, kPlayTurnBased, "nextunit 1"},
    {62, false, kPlayTurnBased, "nextunit 1"},
    {287, false, kPlayTurnBased, "files 1"},            {289, false, kPlayTurnBased, "files 0"},
    {294, false, kPlayTurnBased, "files 2"},            {301, false, kPlayTurnBased, "quit 0"},
    {324, false, kPlayTurnBased, "quit 0"},             {329, false, kPlayTurnBased, "setview 0 16 0"},
    {337, false, kPlayTurnBased, "setview 0 16 2"},     {339, false, kPlayTurnBased, "setview 0 16 0"},
    {1004, false, kPlayTurnBased, "pause 0"},           {1005, false, kPlayTurnBased, "files 0"},
    {1006, false, kPlayTurnBased, "preferences"},       {1010, false, kPlayTurnBased, "lockscan"},
    {1011, false, kPlayTurnBased, "nextunit 0"},        {1013, false, kPlayTurnBased, "nextunit 1"},
    {1015, false, kPlayTurnBased, ""},           {1016, false, kPlayTurnBased, "information"},
    {1022, false, kPlayTurnBased, ""},                  {1023, false, kPlayTurnBased, "displaytoggle 1023"},
    {1031, false, kPlayTurnBased, "displaytoggle 1031"}, {1033, false, kPlayTurnBased, "displaytoggle 1033"},
    {1034, false, kPlayTurnBased, "displaytoggle 1034"}, {2000, false, kPlayTurnBased, ""},
    {2021, false, kPlayTurnBased, ""},                  {13, false, kPlayRealTime, ""},
};

TEST_F(GameKeysTest, EachCodeRunsItsCommand) {
    // The view rows count from the kit's zoom of 16: codes 43 and 61 both expect 17 and code 45
    // expects 15, so no row may leave the zoom changed for the next.
    for (const KeyRow& row : kKeyRows) {
        SCOPED_TRACE(row.code);
        ResetFakeSessionParts();
        gPlayMode = row.playMode;
        gGameInput.ctrl = row.ctrl;
        // True is expected even where nothing is recorded: code 8 without Ctrl is still taken,
        // though it toggles nothing.
        EXPECT_TRUE(DispatchGameCode(row.code));
        if (*row.recorded) {
            // The size check guards the index below and also rules out a second call. Being an
            // ASSERT, it ends the whole test, so later rows do not run after a failure.
            ASSERT_EQ(gFakePartsCalls.size(), 1u);
            EXPECT_EQ(gFakePartsCalls[0], row.recorded);
        } else {
            EXPECT_TRUE(gFakePartsCalls.empty());
        }
    }
}

// False sets these codes apart from the table rows with an empty record, which return true
// although no call is made.
TEST_F(GameKeysTest, UnboundCodesGoOnToTheUnitKeys) {
    for (int32_t code : {0x7000, int32_t('5'), int32_t('q'), 1007, 1062}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(DispatchGameCode(code));
    }
}

TEST_F(GameKeysTest, EnterEndsATurnButNotInRealTime) {
    struct Row {
        uint8_t mode;
        uint8_t turnTeam;
        bool ends;
    } rows[] = {{kPlayTurnBased, kKitRed, true}, {kPlaySimultaneous, kKitRed, true},
                {kPlayRealTime, kKitRed, false}, {kPlayTurnBased, kKitGreen, false}};
    for (const Row& row : rows) {
        // The trace names the mode only. The first and last rows are both turn-based and differ in
        // the turn team, so a failure there must be told apart by the expected value.
        SCOPED_TRACE(int(row.mode));
        // A row that ends the turn changes the game state as well as the team's flag, so both are
        // put back before each dispatch.
        gGameState = kGameStateTurnInPlay;
        gTeams[kKitRed].turn_ended = 0;
        gPlayMode = row.mode;
        gTurnTeam = row.turnTeam;
        DispatchGameCode(13);
        EXPECT_EQ(gTeams[kKitRed].turn_ended != 0, row.ends);
    }
}

TEST_F(GameKeysTest, AQueuedEndTurnCodeDoesNotEndAnotherTeamsTurn) {
    // Turn-based: the End Turn button's code arriving after red's turn passed to green
    // (a remote player's turn) leaves green's turn running; in red's own turn it ends it.
    gPlayMode = kPlayTurnBased;
    for (const bool ownTurn : {false, true}) {
        SCOPED_TRACE(ownTurn);
        gGameState = kGameStateTurnInPlay;
        gTeams[kKitRed].turn_ended = 0;
        gTurnTeam = ownTurn ? kKitRed : kKitGreen;
        DispatchGameCode(1003);
        // Comparing with ownTurn checks both passes in one line: the state must be ended in red's
        // turn and must not be in green's.
        EXPECT_EQ(gGameState == kGameStateTurnEnded, ownTurn);
        EXPECT_EQ(gTeams[kKitRed].turn_ended != 0, ownTurn);
    }
}

TEST_F(GameKeysTest, EscDeselectsBeforeItAsksToQuit) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    select(tank);
    DispatchGameCode(kKeyEsc);
    EXPECT_TRUE(gSelectedUnit.isNull());
    // The count goes by prefix, so the bare word rules out a quit call with any argument.
    EXPECT_EQ(CountFakePartsCalls("quit"), 0);
    DispatchGameCode(kKeyEsc);
    EXPECT_EQ(CountFakePartsCalls("quit 0"), 1);
}

// In play with nothing selected Esc asks to quit; during setup the same key only moves the state
// to cancelled.
TEST_F(GameKeysTest, EscEndsTheStartLocationChoiceFirst) {
    gGameState = kGameStateSetup;
    DispatchGameCode(kKeyEsc);
    EXPECT_EQ(gGameState, kGameStateSetupCancelled);
    EXPECT_EQ(CountFakePartsCalls("quit"), 0);
}

TEST_F(GameKeysTest, ViewPositionsAreStoredAndRecalledFromTheTeamBlock) {
    // Bytes of 0xFF stand for an empty store here, so the first recall must not move the view.
    std::memset(gTeams[kKitRed].reserved, 0xFF, sizeof gTeams[kKitRed].reserved);
    DispatchGameCode(320);  // F6 with nothing stored
    EXPECT_EQ(CountFakePartsCalls("setview"), 0);
    gMainView.centreX = 300;
    gMainView.centreY = 200;
    DispatchGameCode(355);  // Ctrl+F6
    ASSERT_FALSE(MessagePopupLines().empty());
    EXPECT_EQ(MessagePopupLines()[0], "Window position has been saved.");
    DispatchGameCode(320);
    // A recalled position is recorded with a leading 1 and the stored centre, while the zoom rows
    // of the key table start with 0.
    EXPECT_EQ(CountFakePartsCalls("setview 1 300 200"), 1);
}

TEST_F(GameKeysTest, LoadingIsRefusedInANetworkGame) {
    // The refusal is modal: without the screen's main window the system box shows it.
    const intptr_t screen = gScreenMainWindow;
    gScreenMainWindow = 0;
    // The counter is not reset here, so the test compares it with its value before the dispatch.
    const int boxes = sysMessageBoxCount();
    gRemotePlay = 1;
    DispatchGameCode(294);
    // Outside a network game the same code records "files 2", as in the key table. These checks
    // are EXPECTs, so the lines that restore the globals run even after a failure.
    EXPECT_EQ(CountFakePartsCalls("files"), 0);
    EXPECT_EQ(sysMessageBoxCount(), boxes + 1);
    gRemotePlay = 0;
    gScreenMainWindow = screen;
}

TEST_F(GameKeysTest, ArrowsSetScrollBits) {
    const std::pair<int32_t, uint16_t> rows[] = {{328, kScrollKeyUp}, {336, kScrollKeyDown}, {331, kScrollKeyLeft},
                                                 {333, kScrollKeyRight}};
    for (const auto& [code, bit] : rows) {
        // Cleared for each code, so the equality below proves that the arrow sets its own bit and
        // no other.
        gGameInput.scrollKeys = 0;
        DispatchGameCode(code);
        EXPECT_EQ(gGameInput.scrollKeys, bit);
    }
}

TEST_F(GameKeysTest, RegionTooltips) {
    EXPECT_STREQ(RegionTooltip(3), "Click to End Current Turn");
    EXPECT_STREQ(RegionTooltip(34), "Toggle Combat Units Only");
    EXPECT_STREQ(RegionTooltip(63), "Spy Cam 1");
    EXPECT_STREQ(RegionTooltip(82), "Displays power and mining warnings");
    EXPECT_STREQ(RegionTooltip(16), "Display Mission Briefing");
    gRemotePlay = 1;
    EXPECT_STREQ(RegionTooltip(16), "Opens the Chat Window");
    gRemotePlay = 0;
    // A region without a tip gives an empty string, not null; EXPECT_STREQ would fail on null.
    EXPECT_STREQ(RegionTooltip(83), "");
    EXPECT_STREQ(RegionTooltip(50), "");
}

}  // namespace

namespace {

TEST_F(GameKeysTest, TheSpyCamCycleButtonsSetTheTeamsFlags) {
    TeamRecord& team = gTeams[kKitRed];
    team.bookmark_flag = 0;
    // A known tick lets the test see that starting the cycle stamps the current time: the stamp
    // must read 5000.
    gGameInput.tick = 5000;
    DispatchGameCode(1073);
    EXPECT_EQ(team.bookmark_flag, 1);
    EXPECT_EQ(gGameInput.spyCamCycleStamp, 5000u);
    DispatchGameCode(1073);
    EXPECT_EQ(team.bookmark_flag, 0);
    team.bookmark_flag = 1;
    DispatchGameCode(1065);  // a slot button ends the cycling
    EXPECT_EQ(team.bookmark_flag, 0);
}

TEST_F(GameKeysTest, DoneContinuesTheSelectedUnitOrStartsPendingMovesWithShift) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    // Each branch gets its own tank, so the skipped bit found on one cannot come from the dispatch
    // made for the other.
    UNITINFO* other = place(kTank, kKitRed, 4, 4);
    select(other);
    gGameInput.shift = true;
    DispatchGameCode(1012);
    EXPECT_EQ(other->status & kStatusSkipped, 0) << "with Shift the pending moves start instead";
    gGameInput.shift = false;
    select(tank);
    DispatchGameCode(1012);
    EXPECT_NE(tank->status & kStatusSkipped, 0) << "done: the next-unit cycle passes it over";
    gSelectedUnit.release();
    DispatchGameCode(1012);
    // The record is not cleared during this test, so a count of exactly one also shows that the
    // two earlier dispatches did not ask for the next unit this way.
    EXPECT_EQ(CountFakePartsCalls("nextunit 1"), 1) << "nothing selected: as Next";
}

}  // namespace
