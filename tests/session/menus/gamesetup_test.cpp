// The game set-up menus on the headless game screen with the generated data set, driven by
// scripted codes and clicks: the options menu's clamps, groups per mode, framing, play-mode
// swap and victory rows; the resource levels; the world table; the clan menu's pages, Cancel
// and Done and the set-up room; the team set-up page's Human swap and Done refusals; the world
// page's paging; and the custom and hot-seat sequences from the new-game menu to the game.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "VRK/button.h"
#include "VRK/input.h"
#include "VRK/window.h"
#include "core/clans.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "session/menus/clanmenu.h"
#include "session/menus/gamesetup.h"
#include "session/menus/mainmenu.h"
#include "session/game/savedgame.h"
#include "session/menus/teamsetupmenu.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/menus/menufixture.h"
#include "ui/gamescreen.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

// Drives the game set-up menus by script, either by queuing input codes and running a menu until
// it closes, or by opening a menu object and dispatching codes to its record one at a time, so
// that buttons and pixels can be inspected in between. Choices travel through the settings rows,
// which the pages share and the started game reads; some also land in globals such as the victory
// type and a team's clan. A queued run needs a code, or a change of the set-up room, that ends the
// menu. Menus opened by hand must be taken down by the test.
constexpr int32_t kEnter = 13;
constexpr int32_t kEsc = 27;
constexpr int32_t code(int button) { return kMenuCodeBase + button; }

class SetupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gClanAttributes.load();
        gSoundManager.stopAll();
        gLobbyState = 0;
        gVictoryType = 0;
    }
    // Undoes SetUp in reverse: the clan attributes go before the base fixture that was set up
    // ahead of them.
    void TearDown() override {
        gLobbyState = 0;
        gClanAttributes.free();
        MenuTest::TearDown();
    }
    // The codes wait in the input queue, so they are pushed before the call that runs the menu,
    // which does not return until the menu closes.
    static void push(const std::vector<int32_t>& codes) {
        for (int32_t c : codes) inputPushCode(c);
    }
    static int32_t setting(int row) { return gSettings.getInt(row); }
    static void set(int row, int32_t value) { gSettings.setInt(row, value); }
    // The screen buffer is 640 pixels wide and holds one row after the other.
    static Pixel screenAt(int32_t x, int32_t y) { return windowGetBuffer(GetScreenWindow())[y * 640 + x]; }
    // False for a missing button as well as for one that is up.
    static bool down(const MenuRecord& r, int n) { return r.button(n) && buttonIsDown(r.button(n)->libraryId()) == 1; }
    // A missing button counts as not enabled, so the checks below accept a group that was left out
    // as well as one that was switched off.
    static bool enabled(const MenuRecord& r, int n) { return r.button(n) && r.button(n)->enabled(); }
    /** Clicks the middle of button n and hands the codes to the menu. */
    void clickButton(MenuRecord& r, int n) {
        const Rect b = r.button(n)->getRect();
        for (int32_t c : click((b.left + b.right) / 2, (b.top + b.bottom) / 2)) MenuDispatchCode(r, c);
    }
};

// ---------------------------------------------------------------------------------------
// The options menu.

struct ClampCase {
    // A settings row, the value it holds before the menu opens and the value left after Cancel.
    int16_t row;
    int32_t opened;
    int32_t kept;
};
class OptionsClamps : public SetupTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(OptionsClamps, OpeningClampsAndCancelKeepsTheClampedValue) {
    const ClampCase& c = GetParam();
    set(c.row, c.opened);
    // A choice in another group, then Cancel: the value as clamped comes back, not the old one.
    push({code(0), kEsc});
    // Opening writes the clamped value and Cancel returns to that one. For the opponent row,
    // button 0 changes the row itself, so the 5 shows that the choice was undone.
    EXPECT_FALSE(RunTeamSetupMenu(kOptionsCustom));
    EXPECT_EQ(setting(c.row), c.kept);
}

// The values lie beyond the limits on either side: a turn limit of 500 becomes 360 and -5 becomes
// 0, a play mode of 7 becomes 2.
INSTANTIATE_TEST_SUITE_P(Settings, OptionsClamps,
                         ::testing::Values(ClampCase{kSettingTimer, 500, 360}, ClampCase{kSettingTimer, -5, 0},
                                           ClampCase{kSettingEndturn, 91, 90},
                                           ClampCase{kSettingPauseMaxTime, 20000, 10000},
                                           ClampCase{kSettingStartGold, 251, 250}, ClampCase{kSettingOpponent, 9, 5},
                                           ClampCase{kSettingPlayMode, 7, 2}, ClampCase{kSettingAlienLife, -1, 0},
                                           ClampCase{kSettingRawResource, 3, 2}, ClampCase{kSettingLineOfSight, 2, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SetupTest, ATurnLimitChangedAndCancelledLeavesTheClampedLimit) {
    set(kSettingTimer, 500);
    push({code(6), kEsc});  // "No Limit", then Cancel
    EXPECT_FALSE(RunTeamSetupMenu(kOptionsCustom));
    EXPECT_EQ(setting(kSettingTimer), 360);
    push({code(6), kEnter});
    EXPECT_TRUE(RunTeamSetupMenu(kOptionsCustom));
    EXPECT_EQ(setting(kSettingTimer), 0);
}

struct GroupCase {
    int mode;
    int button;
    int16_t row;
    bool offered;
};
class OptionsGroups : public SetupTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(OptionsGroups, ExistPerMode) {
    const GroupCase& c = GetParam();
    set(kSettingOpponent, 3);
    set(kSettingAlienLife, 1);
    set(kSettingStartGold, 150);
    set(kSettingRawResource, 1);
    set(kSettingLineOfSight, 1);
    // Read after the presets, which lie within their limits and differ from the value of the
    // tested button; otherwise a kept setting could not be told from a chosen one.
    const int32_t before = setting(c.row);
    // Where the group does not exist the button's code has no effect, and Enter still accepts the
    // menu: in mode 2, button 26 leaves the starting gold at 150.
    push({code(c.button), kEnter});
    EXPECT_TRUE(RunTeamSetupMenu(c.mode));
    EXPECT_EQ(setting(c.row), c.offered ? OptionValue(c.button) : before);
    EXPECT_NE(OptionValue(c.button), before);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OptionsGroups,
    ::testing::Values(GroupCase{1, 0, kSettingOpponent, true}, GroupCase{1, 37, kSettingAlienLife, true},
                      GroupCase{1, 26, kSettingStartGold, true}, GroupCase{1, 31, kSettingRawResource, true},
                      GroupCase{2, 0, kSettingOpponent, true}, GroupCase{2, 37, kSettingAlienLife, false},
                      GroupCase{2, 26, kSettingStartGold, false}, GroupCase{2, 31, kSettingRawResource, false},
                      GroupCase{2, 24, kSettingLineOfSight, true}, GroupCase{3, 0, kSettingOpponent, true},
                      GroupCase{3, 37, kSettingAlienLife, true}, GroupCase{3, 26, kSettingStartGold, true},
                      GroupCase{4, 0, kSettingOpponent, false}, GroupCase{4, 37, kSettingAlienLife, false},
                      GroupCase{4, 26, kSettingStartGold, true}, GroupCase{4, 31, kSettingRawResource, true},
                      GroupCase{5, 0, kSettingOpponent, false}, GroupCase{5, 37, kSettingAlienLife, true},
                      GroupCase{5, 26, kSettingStartGold, false}, GroupCase{5, 24, kSettingLineOfSight, true}),
    [](const auto& info) { return "Mode" + std::to_string(info.param.mode) + "Button" + std::to_string(info.param.button); });

struct FrameCase {
    int first, count;
    int32_t value;
    // Number of the framed button, or -1 for none.
    int framed;
};
class OptionsFraming : public SetupTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(OptionsFraming, FramesTheOptionOfTheGroupsRule) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(FramedOption(c.first, c.count, c.value), c.framed);
}

// Three rules are at work. Turn limit, end turn and starting credit frame the last option not
// above the value, so 180 gives 120. The pause time frames the first option not below it, or the
// last one when the value is beyond them all, as 10001 is. The remaining groups need an equal
// value, and 7 in buttons 40 to 44 has none.
INSTANTIATE_TEST_SUITE_P(Rules, OptionsFraming,
                         ::testing::Values(FrameCase{6, 5, 180, 8},     // the turn limit reached: "120"
                                           FrameCase{6, 5, 0, 6}, FrameCase{6, 5, 360, 10},
                                           FrameCase{11, 5, 20, 12},    // end turn: "15 seconds"
                                           FrameCase{16, 5, 45, 18},    // pause: the first at least 45, "60"
                                           FrameCase{16, 5, 0, 16}, FrameCase{16, 5, 10001, 20},
                                           FrameCase{26, 5, 100, 27},   // starting credit: "Low" (50)
                                           FrameCase{0, 6, 3, 3},       // the equal value
                                           FrameCase{21, 3, 1, 22}, FrameCase{40, 5, 7, -1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SetupTest, TheDefaultTurnLimitFramesOneHundredTwentyOnThePage) {
    // The test needs a default that falls between two options; with another default the pixel
    // checks would mean nothing, so it stops here.
    ASSERT_EQ(setting(kSettingTimer), 180);
    // Opened without running, so the page stays up while its pixels are read.
    OptionsMenu menu;
    menu.open(kOptionsCustom);
    // "120" is the third turn-limit row (x 240-317, y 109-121); its frame's corners in the
    // interface text colour, "60 seconds" above it unframed.
    EXPECT_EQ(screenAt(240, 109), gColorText);
    EXPECT_EQ(screenAt(317, 121), gColorText);
    // 13 pixels higher is the top of the row above.
    EXPECT_NE(screenAt(240, 96), gColorText);
    menu.destroy();
}

TEST_F(SetupTest, RealTimeSwapsTheTurnTimersForThePauseTime) {
    set(kSettingPlayMode, 0);
    OptionsMenu menu;
    menu.open(kOptionsCustom);
    // Buttons 6 to 10 are the turn limit and 11 to 15 the end turn time, both used with turns; 16
    // to 20 are the pause time.
    for (int n = 6; n <= 15; ++n) EXPECT_TRUE(enabled(menu.record, n)) << n;
    for (int n = 16; n <= 20; ++n) EXPECT_FALSE(enabled(menu.record, n)) << n;
    // Kept to tell, after switching back, that the hidden group's title has been drawn again.
    const Pixel turnTimersTitle = screenAt(300, 60);
    MenuDispatchCode(menu.record, code(23));  // "Real Time"
    EXPECT_EQ(setting(kSettingPlayMode), 2);
    for (int n = 6; n <= 15; ++n) EXPECT_FALSE(enabled(menu.record, n)) << n;
    for (int n = 16; n <= 20; ++n) EXPECT_TRUE(enabled(menu.record, n)) << n;
    MenuDispatchCode(menu.record, code(16));  // pause "None"
    EXPECT_EQ(setting(kSettingPauseMaxTime), 0);
    MenuDispatchCode(menu.record, code(21));  // back to "Turn Based"
    EXPECT_TRUE(enabled(menu.record, 6));
    EXPECT_FALSE(enabled(menu.record, 16));
    EXPECT_EQ(screenAt(300, 60), turnTimersTitle);  // the "Turn Timers" group drawn again
    menu.destroy();
}

TEST_F(SetupTest, AHotSeatGameIsTurnBasedOnly) {
    set(kSettingGameFileType, kFileHotSeat);
    set(kSettingPlayMode, 1);
    OptionsMenu menu;
    menu.open(kOptionsHotSeat);
    // Opening itself forces the mode from 1 to 0, before any choice is made.
    EXPECT_EQ(setting(kSettingPlayMode), 0);
    EXPECT_TRUE(enabled(menu.record, 21));
    EXPECT_FALSE(enabled(menu.record, 22));
    EXPECT_FALSE(enabled(menu.record, 23));
    // The code of a disabled button changes nothing, even when it is sent without a click.
    MenuDispatchCode(menu.record, code(23));
    EXPECT_EQ(setting(kSettingPlayMode), 0);
    menu.destroy();
}

struct VictoryCase {
    int mode;
    int32_t opened;
    int32_t shown;
};
class OptionsVictory : public SetupTest, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(OptionsVictory, RowsPerModeAndDoneSetsTheVictoryType) {
    const VictoryCase& c = GetParam();
    set(kSettingVictoryType, c.opened);
    // 3 is not among the types shown in the cases, so an untouched global can be told from one
    // that Done has set.
    gVictoryType = 3;
    push({kEnter});
    EXPECT_TRUE(RunTeamSetupMenu(c.mode));
    // A victory type that the mode does not offer falls back to 0: mode 1 turns 2 into 0, mode 3
    // keeps 2 but turns 4 into 0, and mode 4 keeps 4.
    EXPECT_EQ(setting(kSettingVictoryType), c.shown);
    // A network game continued from a save keeps its victory type.
    EXPECT_EQ(gVictoryType, c.mode == kOptionsNetworkSaved ? 3 : c.shown);
}

INSTANTIATE_TEST_SUITE_P(Modes, OptionsVictory,
                         ::testing::Values(VictoryCase{1, 1, 1}, VictoryCase{1, 2, 0}, VictoryCase{3, 2, 2},
                                           VictoryCase{3, 4, 0}, VictoryCase{4, 4, 4}, VictoryCase{5, 1, 1},
                                           VictoryCase{2, 1, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SetupTest, TheFlagOptionsApplyOnlyToCaptureTheFlag) {
    set(kSettingVictoryType, 0);
    OptionsMenu menu;
    menu.open(kOptionsHotSeat);
    EXPECT_TRUE(enabled(menu.record, 42));   // "Capture The Flag"
    EXPECT_FALSE(enabled(menu.record, 43));  // "Kill All Animals": network games only
    // The flag choice can be made while another victory type is set, and it is stored at once.
    MenuDispatchCode(menu.record, code(46));  // "Stationary"
    EXPECT_EQ(setting(kSettingFlagType), 1);
    MenuDispatchCode(menu.record, code(42));
    EXPECT_EQ(setting(kSettingVictoryType), 2);
    // The framed flag choice shows in the interface text colour round "Stationary".
    EXPECT_EQ(screenAt(212, 373), gColorText);
    menu.destroy();
    OptionsMenu custom;
    custom.open(kOptionsCustom);
    EXPECT_FALSE(enabled(custom.record, 42));
    EXPECT_FALSE(enabled(custom.record, 46));
    custom.destroy();
}

TEST_F(SetupTest, TheSetUpRoomClosingEndsTheOptionsMenu) {
    gLobbyState = 1;
    // No codes are queued, so the room's closing is what ends the menu.
    net().onReceive = [] { gLobbyState = 2; };  // the room closes while the menu polls it
    EXPECT_FALSE(RunTeamSetupMenu(kOptionsNetworkNew));
    EXPECT_EQ(net().receives, 1) << "one poll";
}

struct ResourceCase {
    int raw, gold;
    // Values of six consecutive settings rows, counted from kSettingRawNormalLow and, for gold,
    // from kSettingGoldNormalLow.
    std::array<int32_t, 6> rawValues;
    std::array<int32_t, 6> goldValues;
    int32_t mixed, minimum, maximum;
};
class ResourceLevels : public SetupTest, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(ResourceLevels, BecomeTheGeneratorsSettings) {
    const ResourceCase& c = GetParam();
    set(kSettingRawResource, c.raw);
    set(kSettingGoldResource, c.gold);
    set(kSettingAlienUnitValue, 5);
    // The alien unit value was preset to 5 so that its reset to 0 is visible below.
    ApplyResourceLevels();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(setting(kSettingRawNormalLow + i), c.rawValues[size_t(i)]) << i;
        EXPECT_EQ(setting(kSettingGoldNormalLow + i), c.goldValues[size_t(i)]) << i;
    }
    EXPECT_EQ(setting(kSettingMixedResourceSeperation), c.mixed);
    EXPECT_EQ(setting(kSettingMinResources), c.minimum);
    EXPECT_EQ(setting(kSettingMaxResources), c.maximum);
    EXPECT_EQ(setting(kSettingAlienUnitValue), 0);
}

constexpr std::array<int32_t, 6> kRawPoor{0, 3, 4, 9, 28, 6}, kRawMedium{0, 5, 6, 12, 23, 5},
    kRawRich{1, 5, 9, 16, 19, 4};
constexpr std::array<int32_t, 6> kGoldPoor{0, 0, 1, 3, 39, 6}, kGoldMedium{0, 0, 2, 5, 32, 5},
    kGoldRich{0, 1, 3, 7, 26, 4};
// The raw rows follow from the raw level alone and the gold rows from the gold level alone. The
// mixed value also depends on raw only, 49, 44 or 40, while both levels move the limits: the
// maximum is 16 + raw + gold, so 16 for (0, 0) and 20 for (2, 2).
INSTANTIATE_TEST_SUITE_P(Pairs, ResourceLevels,
                         ::testing::Values(ResourceCase{0, 0, kRawPoor, kGoldPoor, 49, 4, 16},
                                           ResourceCase{0, 1, kRawPoor, kGoldMedium, 49, 4, 17},
                                           ResourceCase{0, 2, kRawPoor, kGoldRich, 49, 5, 18},
                                           ResourceCase{1, 0, kRawMedium, kGoldPoor, 44, 6, 17},
                                           ResourceCase{1, 1, kRawMedium, kGoldMedium, 44, 6, 18},
                                           ResourceCase{1, 2, kRawMedium, kGoldRich, 44, 7, 19},
                                           ResourceCase{2, 0, kRawRich, kGoldPoor, 40, 7, 18},
                                           ResourceCase{2, 1, kRawRich, kGoldMedium, 40, 7, 19},
                                           ResourceCase{2, 2, kRawRich, kGoldRich, 40, 8, 20}),
                         [](const auto& info) {
                             return "Raw" + std::to_string(info.param.raw) + "Gold" + std::to_string(info.param.gold);
                         });

TEST_F(SetupTest, TheSetUpMenusPicturesAndSoundsAreInTheDataSet) {
    struct Range {
        int32_t first, last;
    };
    // Backgrounds, buttons and toggles, tabs, arrows, emblems, logos, portraits, the world's
    // pictures, and the sounds of the four pages.
    const Range ranges[] = {{3415, 3419}, {3433, 3441}, {3446, 3446}, {3478, 3478}, {823, 826},
                            {857, 870},   {879, 902},   {911, 918},   {1744, 1753}, {3233, 3236},
                            {3238, 3238}, {3240, 3252}, {3255, 3260}, {3265, 3265}};
    // Both ends are included; a single resource has the same first and last number.
    for (const Range& r : ranges)
        for (int32_t id = r.first; id <= r.last; ++id) EXPECT_TRUE(ResourcePresent(id)) << id;
}

TEST(WorldTable, HoldsLupusThreeAsWorldZero) {
    EXPECT_STREQ(GetWorldName(0), "Lupus III");
    EXPECT_EQ(GetWorldName(1), nullptr);
    EXPECT_EQ(GetWorldName(-1), nullptr);
    ASSERT_EQ(gWorldCount, 1);
    EXPECT_EQ(gWorldTable[0].fileResource, 3635);
    // The numbers of both pictures also appear in the ranges that the data set check covers.
    EXPECT_EQ(gWorldTable[0].picture, 3446);
    EXPECT_EQ(gWorldTable[0].secondPicture, 3478);
}

// ---------------------------------------------------------------------------------------
// The clan menu.

struct ClanCase {
    int32_t opened;
    std::vector<int32_t> codes;
    int16_t chosen;
};
class ClanMenuRuns : public SetupTest, public ::testing::WithParamInterface<ClanCase> {};

TEST_P(ClanMenuRuns, CancelKeepsAndDoneWritesTheShownClan) {
    const ClanCase& c = GetParam();
    set(kSettingGreenTeamClan, c.opened);
    // Cleared so that the result shows the menu writing the team's clan, which it does on Cancel
    // too: the case opened with 3 and left by Esc ends with 3 here.
    gTeams[1].clan = 0;
    push(c.codes);
    EXPECT_EQ(RunClanSelectMenu(1), c.chosen);
    EXPECT_EQ(setting(kSettingGreenTeamClan), c.chosen);
    EXPECT_EQ(gTeams[1].clan, c.chosen);
    EXPECT_EQ(setting(kSettingRedTeamClan), 0);  // only the team's own row
}

// Button n stands for clan n + 1, so code 2 gives clan 3. Button 8 goes to the alien page, which
// selects 9, and button 13 returns to the clan shown before it, or to 7 when the menu was opened
// with 9.
INSTANTIATE_TEST_SUITE_P(Codes, ClanMenuRuns,
                         ::testing::Values(ClanCase{0, {kEnter}, 0}, ClanCase{0, {code(2), kEnter}, 3},
                                           ClanCase{3, {code(5), kEsc}, 3},  // Cancel keeps
                                           ClanCase{3, {code(5), kEnter}, 6},
                                           ClanCase{9, {kEnter}, 9},
                                           ClanCase{9, {code(13), kEnter}, 7},  // back to clan 7
                                           ClanCase{3, {code(8), kEnter}, 9},   // the alien page
                                           ClanCase{3, {code(8), code(13), kEnter}, 3},
                                           ClanCase{42, {kEnter}, 0}),  // an unknown clan opens as none
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SetupTest, TheClanPageOpenedWithNoClanHasNothingPressed) {
    set(kSettingRedTeamClan, 0);
    ClanMenu menu;
    menu.open(0);
    for (int n = 0; n < 8; ++n) EXPECT_FALSE(down(menu.record, n)) << n;
    EXPECT_TRUE(down(menu.record, 9));   // the clans' tab
    EXPECT_FALSE(down(menu.record, 8));
    for (int n = 12; n <= 15; ++n) EXPECT_FALSE(enabled(menu.record, n)) << n;
    // A click on clan 4 presses it alone and selects it.
    clickButton(menu.record, 3);
    EXPECT_EQ(menu.selection, 4);
    clickButton(menu.record, 5);
    EXPECT_EQ(menu.selection, 6);
    EXPECT_TRUE(down(menu.record, 5));
    EXPECT_FALSE(down(menu.record, 3));
    // The menu was opened by hand, so its buttons and pixels are released here.
    menu.record.deleteButtons();
    menu.textArea.freePixels();
}

TEST_F(SetupTest, TheAlienPageHidesTheClanButtons) {
    set(kSettingRedTeamClan, 9);
    ClanMenu menu;
    menu.open(0);
    EXPECT_EQ(menu.selection, 9);
    // No clan was shown before the alien page, so the way back leads to 7.
    EXPECT_EQ(menu.remembered, 7);
    for (int n = 0; n <= 10; ++n) EXPECT_FALSE(enabled(menu.record, n)) << n;
    for (int n = 11; n <= 15; ++n) EXPECT_TRUE(enabled(menu.record, n)) << n;
    EXPECT_TRUE(down(menu.record, 12));
    clickButton(menu.record, 13);  // "Zuverod"
    EXPECT_EQ(menu.selection, 7);
    EXPECT_TRUE(down(menu.record, 6));
    EXPECT_TRUE(enabled(menu.record, 0));
    menu.record.deleteButtons();
    menu.textArea.freePixels();
}

struct LobbyCase {
    int32_t state;
    int32_t afterPoll;
    int polls;
};
class ClanMenuLobby : public SetupTest, public ::testing::WithParamInterface<LobbyCase> {};

TEST_P(ClanMenuLobby, LeavesWhenTheRoomClosesOrTheGameStarts) {
    set(kSettingRedTeamClan, 4);
    gLobbyState = GetParam().state;
    const int32_t after = GetParam().afterPoll;
    net().onReceive = [after] { gLobbyState = after; };
    push({code(1)});  // clan 2 shown, never accepted
    // The shown clan 2 was not accepted, so the team keeps the clan it opened with.
    EXPECT_EQ(RunClanSelectMenu(0), 4);
    EXPECT_EQ(net().receives, GetParam().polls);
}

// A room that is already closed ends the menu before the first poll; otherwise one poll brings the
// change to 3 or 2 and the menu leaves.
INSTANTIATE_TEST_SUITE_P(States, ClanMenuLobby,
                         ::testing::Values(LobbyCase{2, 2, 0}, LobbyCase{1, 3, 1}, LobbyCase{1, 2, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------
// The team set-up and world pages.

TEST_F(SetupTest, HumanForTheSecondTeamHandsItsKindToTheHumanTeam) {
    set(kSettingRedTeamPlayer, kPlayerHuman);
    set(kSettingGreenTeamPlayer, kPlayerComputer);
    TeamSetupMenu menu;
    menu.open();
    // Buttons come in pairs, red first and green second: 0 and 1 are Human, 2 and 3 Computer, 6
    // and 7 the clan.
    EXPECT_TRUE(down(menu.record, 0));  // red: Human
    EXPECT_TRUE(down(menu.record, 3));  // green: Computer
    EXPECT_TRUE(enabled(menu.record, 6));
    EXPECT_FALSE(enabled(menu.record, 7));  // no clan for a computer team
    // Here the two teams do not both stay human: red takes over the Computer that green gives up,
    // and the clan button moves with the human.
    clickButton(menu.record, 1);  // green: Human
    EXPECT_EQ(setting(kSettingGreenTeamPlayer), kPlayerHuman);
    EXPECT_EQ(setting(kSettingRedTeamPlayer), kPlayerComputer);
    EXPECT_TRUE(down(menu.record, 2));  // red: Computer now
    EXPECT_FALSE(down(menu.record, 0));
    EXPECT_TRUE(down(menu.record, 1));
    EXPECT_FALSE(enabled(menu.record, 6));
    EXPECT_TRUE(enabled(menu.record, 7));
    menu.record.deleteButtons();
}

TEST_F(SetupTest, HotSeatHumansDoNotSwap) {
    set(kSettingRedTeamPlayer, kPlayerHuman);
    set(kSettingGreenTeamPlayer, kPlayerComputer);
    TeamSetupMenu menu;
    // Set before the page opens. With the flag at 0 both teams may be human, so choosing Human for
    // green leaves red as it is.
    menu.teamSetupFlag = 0;
    menu.open();
    MenuDispatchCode(menu.record, code(1));
    EXPECT_EQ(setting(kSettingRedTeamPlayer), kPlayerHuman);
    EXPECT_EQ(setting(kSettingGreenTeamPlayer), kPlayerHuman);
    EXPECT_TRUE(enabled(menu.record, 6));  // a human team's clan button
    EXPECT_TRUE(enabled(menu.record, 7));
    menu.record.deleteButtons();
}

struct RefusalCase {
    // One player kind for each team, written to six consecutive settings rows; 1 is a human, 2 a
    // computer and 0 none.
    std::array<int32_t, 6> players;
    bool custom;
    const char* refusal;
};
class TeamSetupDone : public SetupTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TeamSetupDone, IsRefusedWithTooFewPlayers) {
    const RefusalCase& c = GetParam();
    for (int t = 0; t < 6; ++t) set(kSettingRedTeamPlayer + t, c.players[size_t(t)]);
    // A custom game needs two players of whatever kind, a hot-seat game two humans: one human and
    // one computer pass the first and fail the second.
    const char* refusal = TeamSetupRefusal(c.custom);
    if (c.refusal) EXPECT_STREQ(refusal, c.refusal);
    else EXPECT_EQ(refusal, nullptr);
    // On the page: a refused Done opens the message (the next Enter closes it) and the page
    // stays until Esc; an accepted one ends it.
    push({kEnter, kEnter, kEsc, kEsc});
    EXPECT_EQ(RunTeamSetupPage(c.custom), c.refusal == nullptr);
    // An accepted Done uses only the first code, so the remaining ones are dropped here and cannot
    // reach a later test.
    inputFlush();
}

INSTANTIATE_TEST_SUITE_P(
    Players, TeamSetupDone,
    ::testing::Values(RefusalCase{{1, 2, 0, 0, 0, 0}, true, nullptr},
                      RefusalCase{{1, 0, 0, 0, 0, 0}, true, kTooFewPlayersText},
                      RefusalCase{{0, 2, 0, 0, 0, 2}, true, nullptr},
                      RefusalCase{{1, 2, 0, 0, 0, 0}, false, kTooFewHumansText},
                      RefusalCase{{1, 1, 0, 0, 0, 0}, false, nullptr},
                      RefusalCase{{0, 1, 0, 2, 0, 0}, false, kTooFewHumansText}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SetupTest, AMultiplayerScenarioOffersOnlyItsTeamSlots) {
    // The scenario's header: red a computer team, green none, blue a human team, gray kind 4.
    std::string header(kSaveHeaderSize, '\0');
    // The version takes two bytes, the low one first.
    header[kHeaderVersion] = char(kSaveVersion & 0xFF);
    header[kHeaderVersion + 1] = char(kSaveVersion >> 8);
    header[kHeaderType] = char(kFileMultiplayerScenario);
    const char kinds[6] = {2, 0, 1, 4, 0, 0};
    for (int t = 0; t < 6; ++t) header[kHeaderTeamKinds + size_t(t)] = kinds[t];
    // The file must be in place before the page opens, as opening takes the team kinds from it.
    scratch->write(SaveFileName(7, kFileMultiplayerScenario), header);
    set(kSettingGameFileType, kFileMultiplayerScenario);
    set(kSettingGameFileNumber, 7);
    set(kSettingTimer, 240);
    TeamSetupMenu menu;
    menu.open();
    // The first playing slot is the human's, the later ones the computer's.
    EXPECT_EQ(std::vector<uint8_t>(gScenarioTeamSlots, gScenarioTeamSlots + 6),
              (std::vector<uint8_t>{1, 0, 2, 0, 0, 0}));
    // The order of the slots decides, not the saved kind: red is saved as a computer team and
    // becomes human, blue is saved as human and becomes a computer. Green and gray, with kinds 0
    // and 4, do not play.
    EXPECT_EQ(setting(kSettingRedTeamPlayer), kPlayerHuman);
    EXPECT_EQ(setting(kSettingGreenTeamPlayer), kPlayerNone);
    EXPECT_EQ(setting(kSettingBlueTeamPlayer), kPlayerComputer);
    EXPECT_EQ(setting(kSettingTimer), 240);  // the kept options
    EXPECT_TRUE(enabled(menu.record, 0));
    EXPECT_FALSE(enabled(menu.record, 1));  // green's slot is not available
    EXPECT_FALSE(enabled(menu.record, 5));
    EXPECT_FALSE(enabled(menu.record, 6));  // no clans in a scenario
    EXPECT_TRUE(enabled(menu.record, 8));
    EXPECT_TRUE(enabled(menu.record, 9));
    EXPECT_TRUE(down(menu.record, 0));
    EXPECT_FALSE(down(menu.record, 5));  // None is left unpressed
    menu.record.deleteButtons();
}

TEST_F(SetupTest, TheClanButtonOpensTheClanMenuAndShowsItsChoice) {
    set(kSettingRedTeamPlayer, kPlayerHuman);
    set(kSettingRedTeamClan, 0);
    // Consumed by the clan menu that the dispatch of button 6 runs inside the page, so they are
    // queued beforehand.
    push({code(4), kEnter});  // clan 5 in the clan menu, Done
    TeamSetupMenu menu;
    menu.open();
    // The position and the pixel are noted before the clan menu takes the place of the page.
    const Rect r = menu.record.button(6)->getRect();
    const Pixel before = screenAt(r.left + 40, r.top + 20);
    MenuDispatchCode(menu.record, code(6));
    EXPECT_EQ(setting(kSettingRedTeamClan), 5);
    ASSERT_TRUE(menu.record.button(6));  // the page is back
    EXPECT_NE(screenAt(r.left + 40, r.top + 20), before);  // the clan's emblem on the button
    menu.record.deleteButtons();
}

TEST_F(SetupTest, AOneWorldPageStaysOnItsFirstPage) {
    set(kSettingWorld, 0);
    WorldMenu menu;
    menu.open();
    EXPECT_EQ(menu.world, 0);
    // Places are 132 pixels apart, and code 2 picks place 0, code 3 place 1.
    const Pixel empty = screenAt(468 + 60, 55 + 50);  // place 1 has no world
    EXPECT_NE(screenAt(336 + 60, 55 + 50), empty);     // place 0 shows Lupus III
    MenuDispatchCode(menu.record, code(9));  // next page
    // With one world there is neither a next nor a previous page, so both arrows leave the first
    // world at 0.
    EXPECT_EQ(menu.firstWorld, 0);
    MenuDispatchCode(menu.record, code(8));  // previous page
    EXPECT_EQ(menu.firstWorld, 0);
    EXPECT_EQ(screenAt(336, 55), gColorWhite);  // the selection frame
    MenuDispatchCode(menu.record, code(3));  // the empty place: nothing
    EXPECT_FALSE(menu.record.accepted);
    // Place 0 is already selected, so picking it again counts as Done.
    MenuDispatchCode(menu.record, code(2));  // the selected world again: accepted
    EXPECT_TRUE(menu.record.accepted);
    menu.record.deleteButtons();
    menu.underFrame.freePixels();
    menu.thumbnails.freePixels();
}

TEST_F(SetupTest, CancelGoesBackAPageAndLeavesFromTheFirst) {
    // Step by step: Enter to the worlds, Esc back to the teams, Enter twice to the options, then
    // Esc three times through the worlds and the teams and out.
    push({kEnter, kEsc, kEnter, kEnter, kEsc, kEsc, kEsc});
    EXPECT_FALSE(RunGameSetupPages(true));
    EXPECT_EQ(CountFakePartsCalls("startgame"), 0);
}

TEST_F(SetupTest, CustomGameFromTheMainMenuPlaysRedHumanAgainstGreenComputerOnWorldZero) {
    set(kSettingGreenTeamPlayer, kPlayerNone);
    // These start at -1, which differs from all the expected values, so a game that does not start
    // is noticed.
    int32_t fileType = -1, red = -1, green = -1, world = -1;
    gFakeStartGame = [&](int) {
        fileType = setting(kSettingGameFileType);
        red = setting(kSettingRedTeamPlayer);
        green = setting(kSettingGreenTeamPlayer);
        world = setting(kSettingWorld);
        // The settings have been copied at the moment the game starts; the leaving state stands
        // for a game that is over at once.
        gGameState = kGameStateLeaving;
    };
    MainMenuEnter();
    // N, U; green Computer, Done; the world at place 0 (world 0, already selected: a click
    // accepts it); the options' Done.
    push({'n', 'u', code(3), kEnter, code(2), kEnter});
    // One pass works through the whole queue, from the main menu to the end of the game.
    MainMenuPass();
    EXPECT_EQ(CountFakePartsCalls("startgame 6"), 1);
    EXPECT_EQ(fileType, kFileCustom);
    EXPECT_EQ(red, kPlayerHuman);
    EXPECT_EQ(green, kPlayerComputer);
    EXPECT_EQ(world, 0);
}

TEST_F(SetupTest, TheHotSeatSequenceStartsATurnBasedHotSeatGame) {
    set(kSettingGreenTeamPlayer, kPlayerHuman);
    set(kSettingPlayMode, 1);
    int32_t fileType = -1, playMode = -1;
    gFakeStartGame = [&](int) {
        fileType = setting(kSettingGameFileType);
        playMode = setting(kSettingPlayMode);
        gGameState = kGameStateLeaving;
    };
    // One Enter for each page: teams, worlds and options, the last of which turns play mode 1 into
    // 0.
    push({kEnter, kEnter, kEnter});
    EXPECT_TRUE(RunHotSeatGame());
    EXPECT_EQ(fileType, kFileHotSeat);
    EXPECT_EQ(playMode, 0);
    // Cancelled, the hot-seat type is not left behind.
    set(kSettingGameFileType, kFileCustom);
    push({kEsc});
    EXPECT_FALSE(RunHotSeatGame());
    EXPECT_EQ(setting(kSettingGameFileType), kFileCustom);
}

}  // namespace
