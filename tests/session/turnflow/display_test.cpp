// The display options' setters and keys, the doubled minimap's window, the team views and
// the game information.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "session/turnflow/displaytoggles.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "ui/maparea.h"
#include "world/neighbours.h"
#include "session/turnflow/gameinformation.h"
#include "session/turnflow/teamview.h"
#include "session/screen/viewcontrol.h"
#include "tests/session/turnflow/flowkit.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "world/gamestate.h"
#include "world/mapview.h"
#include "world/teams.h"
#include "world/unit.h"
#include "session/rules/missionrules.h"

namespace {

using DisplayTest = FlowKit;

TEST_F(DisplayTest, EachSetterWritesItsFlagTheTeamsByteAndItsButton) {
    // The row selects the panel button and the index selects the byte in the team's record. The
    // two orders are unrelated: row 11 goes with byte 9 and row 16 with byte 0. Row 20 is not in
    // the table.
    const struct {
        int row;
        uint8_t* flag;
        int index;
    } cases[] = {
        {11, &gShowSurvey, 9},       {12, &gShowStatus, 3},     {13, &gShowTeamColors, 4},
        {14, &gShowHits, 5},         {15, &gShowOverlay, 1},    {16, &gShowRangeCircles, 0},
        {17, &gShowScanCircles, 2},  {18, &gShowGrid, 8},       {19, &gShowNames, 10},
        {21, &gDoubledMinimap, 6},   {22, &gCombatOnlyMinimap, 7},
    };
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            // Every byte first gets the opposite of the value to be set. With row 11 switched on,
            // all bytes start at 0 and only byte 9 may become 1, so both a missing write and a
            // write to a neighbour are caught.
            for (uint8_t& b : gTeams[0].display_toggles) b = on ? 0 : 1;
            SetDisplayToggle(c.row, on);
            EXPECT_EQ(*c.flag, on ? 1 : 0) << c.row;
            EXPECT_EQ(gTeams[0].display_toggles[c.index], on ? 1 : 0) << c.row;
            EXPECT_EQ(gPanelButtons[c.row].pressed != 0, on) << c.row;
            for (int i = 0; i < kDisplayToggleCount; ++i)
                if (i != c.index) EXPECT_EQ(gTeams[0].display_toggles[i], on ? 0 : 1) << c.row << " byte " << i;
        }
    }
    // The button or key inverts the option.
    gShowNames = 0;
    PressDisplayToggle(1031);  // the Names button's code
    EXPECT_EQ(gShowNames, 1);
    PressDisplayToggle(1031);  // the Names button's code
    EXPECT_EQ(gShowNames, 0);
}

TEST_F(DisplayTest, TheDoubledMinimapWindowStaysWithinTheMap) {
    // The window spans 56 of the map's 112 squares, so its origin lies between 0 and 56. Without
    // follow it is the centre less 28, clamped: 55 gives 27, and 111 gives 83, cut to 56. With
    // follow it moves by 4 only when the centre reaches the window's edge: from origin 8, square
    // 62 leaves it alone, 63 moves it to 12 and 8 moves it to 4. From origin 2 a step back stops
    // at 0.
    const struct {
        int follow;
        int16_t origin;
        int centre;  ///< the view centre's square
        int16_t after;
    } cases[] = {
        {0, 0, 0, 0},   {0, 0, 27, 0},  {0, 0, 28, 0},  {0, 0, 55, 27}, {0, 0, 56, 28}, {0, 0, 111, 56},
        {1, 8, 0, 4},   {1, 8, 8, 4},   {1, 8, 27, 8},  {1, 8, 62, 8},  {1, 8, 63, 12}, {1, 56, 111, 56},
        {1, 2, 0, 0},
    };
    for (const auto& c : cases) {
        // Both axes get the same numbers, so each row of the table checks X and Y alike.
        gMinimapWindowX = gMinimapWindowY = c.origin;
        // A square is 64 units wide and 32 more is its middle: square 55 becomes 3552.
        gMainView.centreX = int16_t(c.centre * 64 + 32);
        gMainView.centreY = int16_t(c.centre * 64 + 32);
        CenterMinimapWindow(c.follow);
        EXPECT_EQ(gMinimapWindowX, c.after) << c.follow << " " << c.origin << " " << c.centre;
        EXPECT_EQ(gMinimapWindowY, c.after) << c.follow << " " << c.origin << " " << c.centre;
    }
}

TEST_F(DisplayTest, TwoHotSeatTeamsKeepTheirTogglesAndViewsApart) {
    setKinds({1, 1});
    loadFlatWorld(32, 32);
    UNITINFO* red = place(kTank, kKitRed, 4, 4);
    UNITINFO* green = place(kTank, kKitGreen, 20, 20);
    gLocalTeam = 0;
    gSelectedUnit = red;
    SetMapView(kViewZoomAndTilt, 12, 10, true);
    SetDisplayToggle(19, true);  // Names
    SetDisplayToggle(18, true);  // Grid
    // Must come before the local team changes, because the view being saved is the one now in the
    // globals.
    SaveTeamView(0);
    // A copy, not a pointer, since the record itself may be changed by green's turn and is
    // compared with this afterwards.
    const std::vector<uint8_t> redBytes(gTeams[0].display_toggles, gTeams[0].display_toggles + kDisplayToggleCount);
    // Green's turn: its own choices.
    gLocalTeam = 1;
    // Green has had no turn yet, so its record is filled by hand as an earlier save would have
    // left it. The first element of saved_view is the zoom, checked as 20 below.
    gTeams[1].saved_selection = green;
    gTeams[1].saved_view[0] = 20;
    // Names and Grid are off for green while they are on in the globals, so the restore must clear
    // flags as well as set them.
    for (uint8_t& b : gTeams[1].display_toggles) b = 0;
    gTeams[1].display_toggles[kToggleHits] = 1;
    RestoreTeamView(1);
    EXPECT_EQ(gShowNames, 0);
    EXPECT_EQ(gShowGrid, 0);
    EXPECT_EQ(gShowHits, 1);
    EXPECT_EQ(gMainView.zoom, 20);
    EXPECT_EQ(gSelectedUnit.get(), green);
    // Changed after green's restore, this must end up in green's record alone. Red's bytes are
    // compared with the copy, and gShowTeamColors must be 0 again once red is back.
    SetDisplayToggle(13, true);  // Colors, green's alone
    SaveTeamView(1);
    // Red again: exactly as it left.
    gLocalTeam = 0;
    RestoreTeamView(0);
    EXPECT_EQ(std::vector<uint8_t>(gTeams[0].display_toggles, gTeams[0].display_toggles + kDisplayToggleCount), redBytes);
    EXPECT_EQ(gShowNames, 1);
    EXPECT_EQ(gShowGrid, 1);
    EXPECT_EQ(gShowHits, 0);
    EXPECT_EQ(gShowTeamColors, 0);
    EXPECT_EQ(gMainView.zoom, 12);
    EXPECT_EQ(gSelectedUnit.get(), red);
    EXPECT_EQ(gTeams[1].display_toggles[kToggleColors], 1);
}

TEST_F(DisplayTest, ANewLayoutIsStoredAndTheLocalSelectedUnitsPanelIsAskedFor) {
    setKinds({1, 1});
    loadFlatWorld(32, 32);
    UNITINFO* red = place(kTank, kKitRed, 4, 4);
    gLocalTeam = 0;
    gTeams[0].saved_selection = red;
    // Any value other than the 0 passed below would do; it makes the write visible.
    gTeams[0].view_setting = 5;
    // Emptied first, so that the bit tested below can only come from ApplyScreenLayout.
    gDeferredUiUpdate.flags = 0;
    ApplyScreenLayout(0);
    EXPECT_EQ(gTeams[0].view_setting, 0);
    EXPECT_EQ(gSelectedUnit.get(), red);
    EXPECT_NE(gDeferredUiUpdate.flags & kDeferRefreshSelectedPanel, 0u);
    // The selection is global, so it is dropped here and does not carry over into another test.
    gSelectedUnit.release();
}

class GameInformation : public FlowKit {
protected:
    void SetUp() override {
        FlowKit::SetUp();
        // Five slots of which three count as active: the human and the two computer teams. Kind 4
        // is the eliminated team and kind 0 the absent one, which gives the "Active Teams: 3"
        // expected below.
        setKinds({1, 2, 4, 0, 2});
        gSettings.setInt(kSettingWorld, 0);
    }
};

TEST_F(GameInformation, TheBriefingStopsAtItsFirstSectionAndLosesItsCarriageReturns) {
    gMissionNumber = 3;
    gSettings.setInt(kSettingGameFileType, 2);
    // The mission number and the file type together name the file: mission 3 of type 2 reads
    // descr3.cam. The text holds a section line and carriage returns, so that both the cut and the
    // clean-up have something to act on.
    fScratch->write("descr3.cam", "Take the hill.\r\nHold it.\r\n[WIN]\r\nYou won.\r\n");
    const std::string text = GameInformationText();
    EXPECT_NE(text.find("Take the hill.\nHold it.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("WIN"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The planet line belongs to the general description, which must not be added when a briefing
    // was found.
    EXPECT_EQ(text.find("Planet"), std::string::npos);
    gMissionNumber = 0;
}

TEST_F(GameInformation, WithoutABriefingTheGameIsDescribed) {
    // Two ways to have no briefing: no mission at all with file type 0, and a campaign mission
    // whose file does not exist. Both must give the same description.
    for (int mission : {0, 4}) {
        gMissionNumber = int16_t(mission);  // mission 4 has no description file
        gSettings.setInt(kSettingGameFileType, mission ? 2 : 0);
        const std::string text = GameInformationText();
        EXPECT_NE(text.find("Planet: Lupus III\n\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Active Teams: 3\n"), std::string::npos) << "eliminated and absent teams do not count";
        EXPECT_NE(text.find("\nVictory Condition: "), std::string::npos);
    }
    gMissionNumber = 0;
}

}  // namespace
