// The main menu, the new-game menu and the credits on the headless game screen, driven by
// scripted input on the virtual clock: the demonstration rotation after a minute idle, the
// idle wait renewed by the mouse, a held button's sound, the keys that do nothing, Setup, the
// settings file around a demonstration, and the credits' grid.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "VRK/input.h"
#include "VRK/window.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/menus/credits.h"
#include "session/menus/mainmenu.h"
#include "multiplayer/remoteplay.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/menus/menufixture.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/settingsdialog.h"
#include "world/gamestate.h"

namespace {

constexpr int32_t kSoundExit = 3240;

/** One idle period of the main menu: the minute passes, and the next pass acts on it. */
void idleOnce() {
    sysClockAdvance(kMenuIdleDemoMs + 1);
    MainMenuPass();
}

bool mainMenuShown() {
    for (const MenuButtonRow& row : gMainMenuRows)
        if (!row.button) return false;
    return gGameState == kGameStateLeaving;
}

struct RotationCase {
    std::vector<int> files;
    std::vector<int> played;  // over three idle periods
};

class MainMenuRotation : public MenuTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(MainMenuRotation, PlaysTheNextDemonstrationThatExistsAfterAMinuteIdle) {
    writeDemos(GetParam().files);
    SetNextDemoNumber(1);
    MainMenuEnter();
    for (int i = 0; i < 3; ++i) idleOnce();
    EXPECT_EQ(fDemosPlayed, GetParam().played);
    EXPECT_TRUE(mainMenuShown());  // redrawn after each
    EXPECT_EQ(gSettings.getInt(kSettingGameFileType), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, MainMenuRotation,
                         ::testing::Values(RotationCase{{1, 2}, {1, 2, 1}}, RotationCase{{3, 10}, {3, 10, 3}},
                                           RotationCase{{10}, {10, 10, 10}}, RotationCase{{}, {}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MenuTest, MovingTheMouseRestartsTheIdleWait) {
    writeDemos({1});
    SetNextDemoNumber(1);
    MainMenuEnter();
    sysClockAdvance(kMenuIdleDemoMs - 1000);
    moveMouseTo(100, 100);
    MainMenuPass();
    MainMenuPass();
    sysClockAdvance(2000);
    MainMenuPass();
    EXPECT_TRUE(fDemosPlayed.empty());
    idleOnce();
    EXPECT_EQ(fDemosPlayed, std::vector<int>{1});
}

TEST_F(MenuTest, AHeldButtonSoundsOnceAndActsOnRelease) {
    MainMenuEnter();
    gSoundManager.stopAll();  // the menu music's request would take the effect's place
    const Rect exit = gMainMenuRows[6].button->getRect();
    moveMouseTo((exit.left + exit.right) / 2, (exit.top + exit.bottom) / 2);
    MainMenuPass();
    MainMenuPass();
    sysInjectMouseButton(0, true);
    for (int i = 0; i < 5; ++i) MainMenuPass();
    EXPECT_EQ(queuedSounds(kSoundExit), 1);
    gSoundManager.stopAll();  // empties the queue: a second sound would show
    for (int i = 0; i < 20; ++i) MainMenuPass();
    EXPECT_EQ(queuedSounds(kSoundExit), 0);
    EXPECT_TRUE(mainMenuShown());
    sysInjectMouseButton(0, false);
    try {
        for (int i = 0; i < 5; ++i) MainMenuPass();
        ADD_FAILURE() << "Exit did not end the program";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);  // the normal end
    }
}

class MainMenuIdleKeys : public MenuTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(MainMenuIdleKeys, DoNothing) {
    MainMenuEnter();
    inputPushCode(GetParam());
    MainMenuPass();
    EXPECT_TRUE(mainMenuShown());
    EXPECT_TRUE(gFakePartsCalls.empty());
}

// The scenario editor's row, which is not offered.
INSTANTIATE_TEST_SUITE_P(Keys, MainMenuIdleKeys, ::testing::Values('D', 'd'),
                         [](const auto& info) { return std::string(1, char(info.param)) + std::to_string(info.index); });

TEST_F(MenuTest, MultiplayerGameIsOfferedAndOpensTheMultiplayerMenu) {
    MainMenuEnter();
    ASSERT_TRUE(gMainMenuRows[2].button);
    EXPECT_TRUE(gMainMenuRows[2].button->enabled());
    for (int32_t key : {int32_t('M'), int32_t('m')}) {
        net().receives = 0;
        inputPushCode(key);
        inputPushCode(27);  // the multiplayer menu's Esc: back to the main menu
        MainMenuPass();
        // The multiplayer menu ran: it started the network and polled it once a pass.
        EXPECT_EQ(gOurCallback.networkStarted, 1) << char(key);
        EXPECT_GE(net().receives, 1) << char(key);
        EXPECT_TRUE(mainMenuShown()) << "the main menu is drawn again when it returns";
    }
}

TEST_F(MenuTest, SetupOpensTheSettingsDialogAndItsDoneSavesTheFile) {
    MainMenuEnter();
    ASSERT_TRUE(gMainMenuRows[3].button);
    EXPECT_TRUE(gMainMenuRows[3].button->enabled());
    int nameRow = -1;
    for (int i = 0; i < int(std::size(kMainSettingsRows)) && nameRow < 0; ++i)
        if (kMainSettingsRows[i].setting == kSettingPlayerName && kMainSettingsRows[i].kind == SettingsDialog::kText)
            nameRow = i;
    ASSERT_GE(nameRow, 0);
    // The row's field takes a name, Enter commits it and a second Enter is Done.
    for (int32_t code : {int32_t('s'), SettingsDialog::kCodeFirstRow + nameRow, int32_t('A'), int32_t('n'),
                         int32_t('n'), int32_t(13), int32_t(13)})
        inputPushCode(code);
    MainMenuPass();
    EXPECT_EQ(gOurCallback.playerName, "Ann") << "the network's player name";
    EXPECT_NE(scratch->read("qel2.ini").find("Ann"), std::string::npos) << "Done saved the file";
    EXPECT_TRUE(mainMenuShown()) << "the menu is drawn again";
}

TEST_F(MenuTest, ADemonstrationLeavesTheSettingsFileAsItWas) {
    ASSERT_TRUE(gSettings.setInt(kSettingTimer, 90) >= 0);
    gSettings.save();
    const std::string before = scratch->read("qel2.ini");
    writeDemos({4});
    gFakeStartGame = [](int) {
        // What loading a saved game writes: both settings sections, names, clans, players.
        gSettings.setInt(kSettingTimer, 5);
        gSettings.setInt(kSettingPlayMode, 2);
        gSettings.setInt(kSettingAllVisible, 1);
        gSettings.setInt(kSettingRedTeamPlayer, 2);
        gSettings.setInt(kSettingGreenTeamClan, 3);
        gSettings.setText(kSettingRedTeamName, "Demo Red");
        gSettings.setText(kSettingPlayerName, "A player name of thirty-one chars");
        gGameState = kGameStateLeaving;
    };
    EXPECT_TRUE(PlayDemoGames(4));
    EXPECT_FALSE(PlayDemoGames(5));  // no such file
    EXPECT_EQ(CountFakePartsCalls("startgame 11"), 1);
    gSettings.save();
    EXPECT_EQ(scratch->read("qel2.ini"), before);
}

struct NewGameCase {
    std::vector<int32_t> codes;
    bool played;
    int customGames;
};

class NewGameMenu : public MenuTest, public ::testing::WithParamInterface<NewGameCase> {};

TEST_P(NewGameMenu, ClosesOnCancelOrAfterTheCustomGame) {
    for (int32_t code : GetParam().codes) inputPushCode(code);
    EXPECT_EQ(RunNewGameMenu(), GetParam().played);
    EXPECT_EQ(CountFakePartsCalls("startgame 6"), GetParam().customGames);
    for (const MenuButtonRow& row : gNewGameMenuRows) EXPECT_FALSE(row.button);
}

INSTANTIATE_TEST_SUITE_P(Codes, NewGameMenu,
                         // Custom Game passes its three set-up pages with Enter; cancelled on
                         // the team set-up page it comes back to this menu
                         ::testing::Values(NewGameCase{{'u', 13, 13, 13}, true, 1},
                                           NewGameCase{{'u', kKeyEsc, 'c'}, false, 0}, NewGameCase{{'C'}, false, 0},
                                           NewGameCase{{kKeyEsc}, false, 0},
                                           // the rows without an action
                                           NewGameCase{{'s', 'm', 'c'}, false, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MenuTest, CreditsSwapTwoCellsAndEndAtAnyInput) {
    inputPushCode('x');
    const uint32_t start = sysTicks();
    ShowCredits();
    EXPECT_EQ(sysTicks() - start, kCreditsFrameMs);  // one frame
    // Cell 3 (top right) shows picture 3440 and cell 6 picture 3437; each compared in a
    // corner block that the text area does not cover.
    const Pixel* screen = windowGetBuffer(GetScreenWindow());
    constexpr int kBlock = 40;
    const struct {
        int cell;
        int32_t picture;
        int bx, by;  // the block's corner inside the cell
    } cases[] = {{3, 3440, 120, 0}, {6, 3437, 0, 200}, {0, 3434, 0, 0}, {5, 3439, 0, 200}};
    for (const auto& c : cases) {
        std::vector<Pixel> expected(size_t(kCreditsCellWidth) * kCreditsCellHeight);
        DrawTarget target = BufferTarget(expected.data(), kCreditsCellWidth, kCreditsCellHeight);
        ASSERT_TRUE(DrawImageResource(c.picture, &target, kCreditsCellWidth, false, 0, 0));
        const int x0 = (c.cell % 4) * kCreditsCellWidth + c.bx, y0 = (c.cell / 4) * kCreditsCellHeight + c.by;
        int same = 0;
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x)
                same += screen[(y0 + y) * 640 + x0 + x] == expected[size_t(c.by + y) * kCreditsCellWidth + c.bx + x];
        EXPECT_EQ(same, kBlock * kBlock) << "cell " << c.cell;
    }
}

}  // namespace

TEST_F(MenuTest, TheClosingPicturesEachWaitForAKey) {
    // Each picture is drawn and stays until a key: two keys, both taken.
    inputPushCode(' ');
    inputPushCode(' ');
    inputPushCode('x');
    ShowExitPictures();
    EXPECT_EQ(inputPoll(), 'x') << "the third key is left";
}
