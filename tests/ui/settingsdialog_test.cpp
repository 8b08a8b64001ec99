// The settings dialogs on a 640 x 480 window standing in for the screen, without their
// pictures (controls keep their rectangles).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/settings.h"
#include "platform/sysmsgbox.h"
#include "multiplayer/remoteplay.h"
#include "tests/fakes/session_fake.h"
#include "tests/ui/uifixture.h"
#include "ui/gamescreen.h"
#include "ui/settingsdialog.h"
#include "ui/window.h"
#include "world/teams.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

namespace {

using Dialog = SettingsDialog;

// Drives SettingsDialog through handleKey, with row codes, typed keys and a mouse position set
// beforehand, and then reads the rows, the global settings and the ini file. Slider positions,
// step sizes and victory texts are checked from tables with no dialog open. The fixture's tests
// share gSettings, gPlayMode, gOurCallback and layout region 0. SetUp therefore saves what it
// replaces and loads a fresh ini file from the scratch directory, and TearDown puts back the
// region, the integer settings and the player name.
class SettingsDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fWindow = windowCreate(0, 0, 640, 480, 0, 0);
        ASSERT_GT(fWindow, 0);
        fSavedRegion = *GetLayoutRegion(0);
        *GetLayoutRegion(0) = LibraryWindowTarget(fWindow);
        // The values are read before loadFile below replaces them; TearDown needs the ones from
        // before the test.
        for (int row = 0; row < kSettingsRowCount; ++row) fSavedValues[row] = gSettings.getInt(row);
        const std::string path = scratch->path() + "/qel2.ini";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before loadFile opens it.
        std::ofstream(path) << DefaultSettingsText();
        ASSERT_TRUE(gSettings.loadFile(path.c_str()));
        fPath = path;
        gPlayMode = kPlayTurnBased;
        fSavedPlayerName = gOurCallback.playerName;
        gOurCallback.playerName = "unset";  // the network's player name, set only on a change
    }
    void TearDown() override {
        gOurCallback.playerName = fSavedPlayerName;
        *GetLayoutRegion(0) = fSavedRegion;
        // Region 0 has its old target back by now, so it does not describe a deleted window.
        windowDelete(fWindow);
        gSettings.loadText("", 0);
        // The saved integers go in after the text load, so the load cannot overwrite them.
        for (int row = 0; row < kSettingsRowCount; ++row) gSettings.setInt(row, fSavedValues[row]);
        UiTest::TearDown();
    }
    // Reads in binary mode, so two snapshots compare byte for byte without newline translation.
    std::string fileText() const {
        std::ifstream in(fPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int32_t fWindow = 0;
    std::string fSavedPlayerName;
    int32_t fSavedValues[kSettingsRowCount] = {};
    DrawTarget fSavedRegion{};
    std::string fPath;
};

// Index of the music slider among the main dialog's rows; added to kCodeFirstRow it gives the key
// code that stands for a click on that row.
constexpr int kMusicRow = 1;

// The scale is not linear. The expected positions fit 86 * ln(speed) / ln(20), rounded: speed 2
// gives 19.9, so 20, and speed 11 gives 68.8, so 69. Speed 0 has no logarithm and shares position
// 0 with speed 1.
TEST(SettingsDialogRules, GameSpeedBothWays) {
    const struct {
        int32_t speed;
        int16_t position;
    } cases[] = {{1, 0}, {11, 69}, {20, 86}, {2, 20}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(Dialog::SpeedPosition(c.speed), c.position) << c.speed;
    // Position 69 has to come back as exactly 11, or opening the dialog and pressing Done would
    // change a speed nobody touched.
    EXPECT_EQ(Dialog::SpeedOfPosition(69), 11);
    EXPECT_EQ(Dialog::SpeedOfPosition(86), 20);
    EXPECT_EQ(Dialog::SpeedOfPosition(0), 1);
}

// The step is the value range divided by the whole knobs along the slider, in integers and at
// least 1. The row from 4 to 64 pins both parts: its range is 60, and 60 / 15 is 4, while counting
// 163 / 10 = 16 knobs would give 3.
TEST(SettingsDialogRules, StepTable) {
    const struct {
        int32_t minimum, maximum, slider, knob, step;
    } cases[] = {
        {0, 100, 163, 10, 6},  // 15 whole knobs along the slider
        {4, 64, 163, 10, 4},
        {0, 86, 163, 10, 5},
        {0, 5, 163, 10, 1},    // 5 / 15 is 0: one step
        {0, 100, 163, 0, 1},   // no knob picture
        {0, 100, 5, 10, 1},    // not one knob fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dialog::StepSize(c.minimum, c.maximum, c.slider, c.knob), c.step) << c.maximum << " " << c.slider;
}

// For type 2 the flag time value selects the wording: 0 is holding, 1 capturing, 2 moving to the
// base, and 7 matches none and leaves the text empty. The play mode turns the holding time from
// turns into minutes.
TEST_F(SettingsDialogTest, VictoryGoals) {
    const struct {
        int type, teams, flagCount, flagTime, playMode;
        const char* text;
    } cases[] = {
        {2, 4, 0, 0, 0, "Hold 3 flags for 10 turns"},
        {2, 4, 0, 0, 2, "Hold 3 flags for 2 minutes"},
        {2, 4, 1, 1, 0, "Capture 4 flags"},
        {2, 5, 0, 2, 0, "Move 3 flags to your base"},
        {2, 4, 0, 7, 0, ""},
        {0, 4, 0, 0, 0, "Destroy All Enemy Mining Stations"},
        {1, 4, 0, 0, 0, "Destroy All Enemy Units"},
        {3, 4, 0, 0, 0, "Kill All Animals"},
        {4, 4, 0, 0, 0, "Custom Victory Conditions"},
    };
    for (const auto& c : cases) {
        gSettings.setInt(kSettingFlagCount, c.flagCount);
        gSettings.setInt(kSettingFlagTime, c.flagTime);
        gPlayMode = uint8_t(c.playMode);
        char text[80];
        FormatVictoryGoal(text, sizeof text, c.teams, c.type);
        EXPECT_STREQ(text, c.text) << c.type << " " << c.flagTime;
    }
    gPlayMode = kPlayTurnBased;
}

TEST_F(SettingsDialogTest, ADragAppliesTheMusicVolumeAtOnceAndCancelRestoresIt) {
    gSettings.setInt(kSettingMusicLevel, 70);
    Dialog dialog(0, Dialog::kMainBackground);
    // A reference into the dialog's own row, so the later checks see each change without fetching
    // the row again.
    const Dialog::SettingsRow& music = dialog.row(kMusicRow);
    EXPECT_EQ(music.current, 70);
    // The mouse is placed first because the row's key code starts the drag and takes the slider
    // value from the current mouse position in the same call.
    mouseSetPosition(music.right + 400, music.top + 2);  // far past the slider's right end
    dialog.handleKey(Dialog::kCodeFirstRow + kMusicRow);
    EXPECT_TRUE(dialog.dragging());
    EXPECT_EQ(music.current, 100) << "past the right end is the maximum";
    EXPECT_EQ(gSettings.getInt(kSettingMusicLevel), 100) << "applied at once";
    dialog.handleKey(-1);  // no button held: the drag ends
    EXPECT_FALSE(dialog.dragging());
    mouseSetPosition(music.left - 50, music.top + 2);
    dialog.handleKey(Dialog::kCodeFirstRow + kMusicRow);
    EXPECT_EQ(music.current, 0);
    // Two drags have changed the setting to 100 and then 0. Cancel has to return to 70, the value
    // when the dialog opened, not to the value before the last drag.
    dialog.handleKey(Dialog::kCodeCancel);
    EXPECT_TRUE(dialog.closed());
    EXPECT_EQ(gSettings.getInt(kSettingMusicLevel), 70);
}

TEST_F(SettingsDialogTest, StepButtonsMoveTheirSlider) {
    gSettings.setInt(kSettingMusicLevel, 50);
    Dialog dialog(0, Dialog::kMainBackground);
    // One setting can own several rows, here a slider and two step buttons, so a row is looked up
    // by setting and kind together.
    const int up = dialog.rowOf(kSettingMusicLevel, Dialog::kStepUp);
    const int down = dialog.rowOf(kSettingMusicLevel, Dialog::kStepDown);
    ASSERT_GT(up, 0);
    dialog.handleKey(Dialog::kCodeFirstRow + up);
    EXPECT_EQ(dialog.row(kMusicRow).current, 51) << "no knob picture: one step";
    dialog.handleKey(Dialog::kCodeFirstRow + down);
    dialog.handleKey(Dialog::kCodeFirstRow + down);
    EXPECT_EQ(dialog.row(kMusicRow).current, 49);
    EXPECT_EQ(gSettings.getInt(kSettingMusicLevel), 49);
}

TEST_F(SettingsDialogTest, TurnTimeFieldsClampAndAnEmptiedFieldIsZero) {
    gTeams[0].kind = kTeamLocalHuman;
    Dialog dialog(0, Dialog::kGameBackground);
    const int turn = dialog.rowOf(kSettingTimer, Dialog::kNumber);
    const int endTurn = dialog.rowOf(kSettingEndturn, Dialog::kNumber);
    ASSERT_GT(turn, 0);
    EXPECT_STREQ(dialog.row(turn).text, "180");
    dialog.handleKey(Dialog::kCodeFirstRow + turn);
    ASSERT_NE(dialog.entry(), nullptr);
    // 40000 is above 32767, the largest signed 16-bit value, so the field ends at that limit; the
    // x adds nothing to the number.
    for (int key : {'4', '0', '0', '0', '0', 'x'}) dialog.handleKey(key);
    // Enter closes the entry but leaves the dialog open, so the next field can be edited.
    dialog.handleKey(13);
    EXPECT_EQ(dialog.entry(), nullptr);
    EXPECT_STREQ(dialog.row(turn).text, "32767");
    dialog.handleKey(Dialog::kCodeFirstRow + endTurn);
    dialog.handleKey(24);  // clears the field
    dialog.handleKey(13);
    EXPECT_STREQ(dialog.row(endTurn).text, "0");
    dialog.handleKey(Dialog::kCodeDone);
    EXPECT_EQ(gSettings.getInt(kSettingTimer), 32767);
    EXPECT_EQ(gSettings.getInt(kSettingEndturn), 0);
}

TEST_F(SettingsDialogTest, EscInAFieldRevertsItAndRealTimePlayHasNoTurnTimes) {
    {
        // The inner block destroys this dialog before the play mode changes and the second one
        // opens.
        Dialog dialog(0, Dialog::kGameBackground);
        const int turn = dialog.rowOf(kSettingTimer, Dialog::kNumber);
        dialog.handleKey(Dialog::kCodeFirstRow + turn);
        dialog.handleKey('9');
        dialog.handleKey(27);
        EXPECT_FALSE(dialog.closed()) << "Esc ends the entry only";
        EXPECT_STREQ(dialog.row(turn).text, "180");
    }
    // The mode must be set before the dialog is constructed. The turn time rows can still be
    // looked up in real-time play, but their built flag is false.
    gPlayMode = kPlayRealTime;
    Dialog realTime(0, Dialog::kGameBackground);
    EXPECT_FALSE(realTime.row(realTime.rowOf(kSettingTimer, Dialog::kNumber)).built);
    EXPECT_FALSE(realTime.row(realTime.rowOf(kSettingEndturn, Dialog::kNumber)).built);
    EXPECT_TRUE(realTime.row(realTime.rowOf(kSettingGameSpeed, Dialog::kSpeedSlider)).built);
}

TEST_F(SettingsDialogTest, TheMemoryWarningComesAt12MbAndNotAt16) {
    const struct {
        uint64_t megabytes;
        int boxes;
    } cases[] = {{12, 1}, {16, 0}};
    for (const auto& c : cases) {
        gFakePhysicalMemory = c.megabytes << 20;
        // Starts each case with the graphics off, so the switch turns them on both times. The
        // setting ends at 1 even after the warning: the box informs and does not refuse.
        gSettings.setInt(kSettingEnhancedGraphics, 0);
        Dialog dialog(0, Dialog::kMainBackground);
        const int row = dialog.rowOf(kSettingEnhancedGraphics, Dialog::kSwitch);
        // handleKey does not flip the button itself, so the test puts it in its new state before
        // sending the row's code.
        dialog.row(row).button->setPressed(true);
        // The message box count runs on across cases, so only the difference belongs to this one.
        const int before = sysMessageBoxCount();
        dialog.handleKey(Dialog::kCodeFirstRow + row);
        EXPECT_EQ(sysMessageBoxCount() - before, c.boxes) << c.megabytes;
        EXPECT_EQ(gSettings.getInt(kSettingEnhancedGraphics), 1);
    }
    // The loop leaves 16 MB in this shared fake.
    gFakePhysicalMemory = uint64_t(64) << 20;
}

TEST_F(SettingsDialogTest, DoneWritesTheFileAndAnUntouchedNameRenamesNothing) {
    gSettings.setInt(kSettingGameSpeed, 11);
    gSettings.setText(kSettingRedTeamName, "Reds");
    gSettings.save();
    {
        Dialog dialog(0, Dialog::kGameBackground);
        const int speed = dialog.rowOf(kSettingGameSpeed, Dialog::kSpeedSlider);
        EXPECT_EQ(dialog.row(speed).current, 69);
        const int name = dialog.rowOf(kSettingPlayerName, Dialog::kText);
        EXPECT_STREQ(dialog.row(name).text, "Reds") << "the game dialog shows the team's name";
        const int autoSave = dialog.rowOf(kSettingAutoSave, Dialog::kSwitch);
        // Sets the switch to the opposite of the stored value, so Done has a real change to write.
        dialog.row(autoSave).button->setPressed(gSettings.getInt(kSettingAutoSave) == 0);
        dialog.handleKey(Dialog::kCodeDone);
    }
    EXPECT_EQ(gOurCallback.playerName, "unset") << "Done on an untouched name row";
    // A separate store reads the file from disk, so the checks do not just see gSettings in
    // memory.
    SettingsStore reread;
    ASSERT_TRUE(reread.loadFile(fPath.c_str()));
    EXPECT_EQ(reread.getInt(kSettingGameSpeed), 11) << "position 69 stores 11";
    EXPECT_EQ(reread.getInt(kSettingAutoSave), gSettings.getInt(kSettingAutoSave));

    Dialog main(0, Dialog::kMainBackground);
    const int name = main.rowOf(kSettingPlayerName, Dialog::kText);
    main.handleKey(Dialog::kCodeFirstRow + name);
    for (int key : {'A', 'n', 'n'}) main.handleKey(key);
    main.handleKey(13);
    main.handleKey(13);  // Enter without an entry is Done
    EXPECT_TRUE(main.closed());
    EXPECT_EQ(gOurCallback.playerName, "Ann");
    SettingsStore named;
    ASSERT_TRUE(named.loadFile(fPath.c_str()));
    char text[32] = {};
    named.getText(kSettingPlayerName, text, sizeof text);
    EXPECT_STREQ(text, "Ann");
}

TEST_F(SettingsDialogTest, CancelLeavesTheFileUnchanged) {
    // Saving first makes the file the store's own output, so a difference in layout from the
    // default text cannot be mistaken for a change by the dialog.
    gSettings.save();
    const std::string before = fileText();
    Dialog dialog(0, Dialog::kGameBackground);
    dialog.handleKey(Dialog::kCodeFirstRow + dialog.rowOf(kSettingTimer, Dialog::kNumber));
    dialog.handleKey('5');
    // Enter accepts the 5 into the row, so the Esc that follows has to discard a finished edit,
    // not an open one.
    dialog.handleKey(13);
    dialog.handleKey(27);  // Esc without an entry is Cancel
    EXPECT_TRUE(dialog.closed());
    EXPECT_EQ(fileText(), before);
}

}  // namespace
