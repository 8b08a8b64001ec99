// The team turn: turn limits, the shortened limit of simultaneous play, the autosave's
// gating and name, ending a turn, and the hot-seat hand-over.
#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "core/ticks.h"
#include "session/rules/objectives.h"
#include "session/game/gametick.h"
#include "session/mapview/mapframe.h"
#include "session/game/gametimer.h"
#include "session/game/roundloop.h"
#include "session/game/teamturn.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/gameinput_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "platform/sysmsgbox.h"
#include "tests/session/turnkit.h"
#include "world/gamestate.h"
#include "ui/controlpanel.h"

namespace {

using TeamTurnTest = TurnKit;

// A timer of 0 becomes 10000 and values below 15 are raised to 15, so 1 and 14 give the same limit
// as 15, while 180 passes unchanged. The computer's limit has a higher floor: an endturn of 10
// becomes 45.
TEST(TurnLimits, FollowTheTimerAndEndturnSettings) {
    const struct {
        int32_t timer;
        int16_t limit;
    } timers[] = {{0, 10000}, {1, 15}, {14, 15}, {15, 15}, {180, 180}};
    for (const auto& c : timers) EXPECT_EQ(TurnLimitFromSetting(c.timer), c.limit) << "timer " << c.timer;
    const struct {
        int32_t endturn;
        int16_t limit;
    } computer[] = {{10, 45}, {45, 45}, {9999, 9999}, {10000, 45}};
    // The computer's limit falls back to 45 at 10000, although 9999 still passes through.
    for (const auto& c : computer) EXPECT_EQ(ComputerTurnLimit(c.endturn), c.limit) << "endturn " << c.endturn;
}

struct ShortenCase {
    int playMode;
    int32_t endturn;
    bool computerBusy;
    int16_t secondsLeft;
    int16_t after;
};

class ShortenTurnTimersCases : public TurnKit, public testing::WithParamInterface<ShortenCase> {};

TEST_P(ShortenTurnTimersCases, CutTheOthersTime) {
    const ShortenCase& c = GetParam();
    setKinds({1, 2});
    // Team 1 has kind 2, the computer, so a cleared flag here means that a computer team is still
    // playing when the timer is cut.
    gTeams[1].turn_ended = c.computerBusy ? 0 : 1;
    gPlayMode = uint8_t(c.playMode);
    gSettings.setInt(kSettingEndturn, c.endturn);
    gGameTimer.setSeconds(c.secondsLeft);
    ShortenTurnTimers();
    EXPECT_EQ(gGameTimer.seconds(), c.after);
}

// The first two rows differ just in the busy flag: with 5 seconds left and an endturn of 10, the
// clock goes up to 15 for a busy computer and stays at 5 otherwise. The last two rows repeat the
// 30-second case in other play modes, where nothing is cut.
INSTANTIATE_TEST_SUITE_P(Cases, ShortenTurnTimersCases,
                         testing::Values(ShortenCase{kPlaySimultaneous, 10, true, 5, 15},    // raised for the computer
                                         ShortenCase{kPlaySimultaneous, 10, false, 5, 5},    // never raised
                                         ShortenCase{kPlaySimultaneous, 10, false, 30, 10},  // cut to endturn
                                         ShortenCase{kPlaySimultaneous, 45, true, 100, 45},
                                         ShortenCase{kPlaySimultaneous, 10, true, 0, 0},     // nothing left
                                         ShortenCase{kPlayTurnBased, 10, false, 30, 30},
                                         ShortenCase{kPlayRealTime, 10, false, 30, 30}));

struct AutosaveCase {
    int fileType;
    int autoSave;
    int playMode;
    const char* expected;  ///< the description of the autosave, or "" for none
};

class AutosaveGating : public TurnKit, public testing::WithParamInterface<AutosaveCase> {};

TEST_P(AutosaveGating, SavesSlotTenUnlessADemoOrSwitchedOff) {
    const AutosaveCase& c = GetParam();
    gSettings.setInt(kSettingGameFileType, c.fileType);
    gSettings.setInt(kSettingAutoSave, c.autoSave);
    gPlayMode = uint8_t(c.playMode);
    gTurnNumber = 7;
    // The stamp is read before the clock moves by 5, so a save that renews it can be told from one
    // that was skipped.
    const uint32_t before = gLastAutosaveTick;
    advance(5);
    AutoSaveGame();
    EXPECT_EQ(autosaveDescription(), c.expected);
    // An empty description makes *c.expected the terminating zero, so such a row demands an
    // untouched stamp and the others demand the current tick.
    EXPECT_EQ(gLastAutosaveTick, *c.expected ? GetTicks() : before);
}

// Real-time play is saved under a fixed text without the turn number. The last two rows each
// change one setting of the first row, and either change alone stops the save.
INSTANTIATE_TEST_SUITE_P(Cases, AutosaveGating,
                         testing::Values(AutosaveCase{0, 1, kPlayTurnBased, "Auto-Saved turn 7"},
                                         AutosaveCase{0, 1, kPlaySimultaneous, "Auto-Saved turn 7"},
                                         AutosaveCase{0, 1, kPlayRealTime, "Last Save"},
                                         AutosaveCase{5, 1, kPlayTurnBased, ""},
                                         AutosaveCase{0, 0, kPlayTurnBased, ""}));

TEST_F(TeamTurnTest, EndingATurnSetsTheFlagAndInTurnBasedPlayEndsTheTurn) {
    setKinds({1, 1});
    gTurnTeam = 1;
    gLocalTeam = 1;
    // The End Turn button (not on any screen here) takes the toggle's state.
    gPanelButtons[kRowEndTurn].button = std::make_unique<Button>(int16_t(0), int16_t(0), int16_t(8), int16_t(8));
    EXPECT_EQ(EndTurn(1), 1);
    EXPECT_EQ(gTeams[1].turn_ended, 1);
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
    EXPECT_TRUE(gPanelButtons[kRowEndTurn].button->pressed()) << "the End Turn toggle shown pressed";
    gPanelButtons[kRowEndTurn].button.reset();
    gLocalTeam = 0;
}

TEST_F(TeamTurnTest, InSimultaneousPlayAnotherTeamsEndOnlySetsItsFlag) {
    setKinds({1, 2});
    gPlayMode = kPlaySimultaneous;
    gGameTimer.setSeconds(100);
    gSettings.setInt(kSettingEndturn, 45);
    EndTurn(1);
    EXPECT_EQ(gTeams[1].turn_ended, 1);
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    // Team 1's end cuts the clock from 100 to the endturn of 45, which shortens the time of the
    // team still playing.
    EXPECT_EQ(gGameTimer.seconds(), 45);
    EndTurn(0);
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
}

TEST_F(TeamTurnTest, AnEliminatedTeamsTurnIsOverAtOnce) {
    setKinds({1, 4});
    // This test installs no hook that would end the turn, so PlayTeamTurn has to mark it ended by
    // itself.
    PlayTeamTurn(1, kPlayGameNew, false);
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
}

TEST_F(TeamTurnTest, AComputerTeamPlaysToItsOwnLimit) {
    setKinds({1, 2});
    gSettings.setInt(kSettingEndturn, 60);
    static int32_t firstSeconds = -1;
    // The initialiser of a static runs once per process, so the value is set again for repeated
    // runs. Being static, it can be used by the lambda below without a capture.
    firstSeconds = -1;
    gFakeComputerTurnEnd = [] {
        // Just the first call records the clock; later calls would see a value that has already
        // run down.
        if (firstSeconds < 0) firstSeconds = gGameTimer.seconds();
        if (gGameState == kGameStateTurnInPlay) EndTurn(1);
    };
    // Each input poll moves the clock by 41 ticks, so time passes while PlayTeamTurn is running.
    gFakeGameInput = [] { advance(41); };
    PlayTeamTurn(1, kPlayGameNew, false);
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
    EXPECT_EQ(CountFakePartsCalls("computerturn 1"), 1);
    EXPECT_EQ(firstSeconds, 60) << "the computer's turn runs on its own limit";
}

TEST_F(TeamTurnTest, TheHotSeatKeepsEachTeamsTogglesAndSelection) {
    setKinds({1, 1});
    gHotSeatPlayers = 2;
    UNITINFO* red = place(kTank, kKitRed, 2, 2);
    UNITINFO* green = place(kTank, kKitGreen, 8, 8);
    // Every toggle gets a different value, so one that is lost or swapped in the hand-over shows
    // up.
    for (int i = 0; i < kDisplayToggleCount; ++i) gTeams[0].display_toggles[i] = uint8_t(i + 1);
    gTeams[1].saved_selection = green;
    gTeams[1].view_setting = 3;
    gLocalTeam = 0;
    gSelectedUnit = red;
    // Without a screen the modal message goes to the platform's box.
    static std::vector<std::string> boxes;
    boxes.clear();
    // The hook has no capture and reaches the list because it is static. It is taken out again
    // after the hand-over, so later messages do not land there.
    sysSetMessageBoxHook([](const char*, const char* text) { boxes.emplace_back(text); });
    HandOverHotSeat(1);
    sysSetMessageBoxHook(nullptr);
    for (int i = 0; i < kDisplayToggleCount; ++i) EXPECT_EQ(gTeams[0].display_toggles[i], i + 1);
    EXPECT_EQ(gTeams[0].saved_selection.get(), red);
    EXPECT_EQ(gLocalTeam, 1);
    EXPECT_EQ(gSelectedUnit.get(), green);
    // The incoming team's settings are applied to the screen: one call for each display toggle,
    // and layout 3 from team 1's view_setting.
    EXPECT_EQ(CountFakePartsCalls("toggle "), kDisplayToggleCount);
    EXPECT_EQ(CountFakePartsCalls("layout 3"), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Green Team:\nBegin turn.");
    // A saved selection that left the game is cleared.
    remove(red);
    // The first hand-over stored red as team 0's selection, so coming back to team 0 meets a saved
    // unit that has since been removed.
    HandOverHotSeat(0);
    EXPECT_EQ(gSelectedUnit.get(), nullptr);
    EXPECT_EQ(gTeams[0].saved_selection.get(), nullptr);
}

}  // namespace
