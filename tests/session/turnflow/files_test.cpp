// The Files menu, quick save and load, and leaving the game.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "platform/sysmsgbox.h"
#include "session/turnflow/filesmenu.h"
#include "session/game/savedgame.h"
#include "tests/fakes/saveloadmenu_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnflow/flowkit.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitlists.h"
#include "session/rules/missionrules.h"

namespace {

// Starts each test with a human and a computer team on a small flat map, and with no slot
// remembered for quick save. The tests leave real files in the scratch directory, so they check
// and delete them by name.
class FilesMenu : public FlowKit {
protected:
    void SetUp() override {
        FlowKit::SetUp();
        setKinds({1, 2});
        loadFlatWorld(16, 16);
        AllocateTeamMaps();
        // With -1, quick save has no slot to write to and opens the menu. Once a slot is set it
        // asks with a message box instead.
        gQuickSaveSlot = -1;
    }
    void TearDown() override {
        // Cleared before the base class takes the world down, so that the placement does not keep
        // pointing to a unit of this test.
        gPlacementUnit = nullptr;
        FlowKit::TearDown();
    }
    // Judged by content, so an empty file counts as missing.
    bool exists(const std::string& name) const { return !fScratch->read(name).empty(); }
};

TEST_F(FilesMenu, QuickSaveOpensTheMenuFirstThenAsksForItsSlot) {
    gSettings.setInt(kSettingGameFileType, kFileCampaign);
    place(kTank, kKitRed, 3, 3);
    // The menu saves into slot 3, as the player chose there.
    gFakeSaveLoadMenu = [](bool, bool) {
        SaveGame("save3.dta", "First", true);
        gQuickSaveSlot = 3;
        return 0;
    };
    QuickSaveOrLoad(true);
    EXPECT_EQ(CountFakePartsCalls("saveloadmenu 1 0"), 1);
    ASSERT_TRUE(exists("save3.dta"));
    gFakeSaveLoadMenu = nullptr;
    // Empties the call log, so that the count of 0 below covers the second quick save alone.
    ResetFakeSessionParts();
    // Deleted so that the file can only be there again if the second quick save wrote it.
    std::remove((fScratch->path() + "/save3.dta").c_str());
    // Now the same slot, after the question; a campaign game saves under its own type.
    sysScriptMessageBoxAnswer(1);
    QuickSaveOrLoad(true);
    EXPECT_EQ(CountFakePartsCalls("saveloadmenu"), 0);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().front().rfind("OK to save file?\nsave3.dta\n\"", 0), 0u) << boxes().front();
    EXPECT_TRUE(exists("save3.dta"));
    EXPECT_FALSE(exists("save3.cam")) << "a campaign's shipped missions are never written over";
    // Cancel writes nothing.
    std::remove((fScratch->path() + "/save3.dta").c_str());
    sysScriptMessageBoxAnswer(0);
    QuickSaveOrLoad(true);
    EXPECT_FALSE(exists("save3.dta"));
}

TEST_F(FilesMenu, QuickLoadRestoresTheSavedTurnAndADamagedSlotLeavesTheGame) {
    place(kTank, kKitRed, 3, 3);
    gTurnNumber = 4;
    ASSERT_TRUE(SaveGame("save2.dta", "Turn four", false));
    gQuickSaveSlot = 2;
    // Moves the game on after saving, so that a turn number of 4 can only come from the file.
    gTurnNumber = 9;
    sysScriptMessageBoxAnswer(1);
    QuickSaveOrLoad(false);
    EXPECT_EQ(boxes().front().rfind("OK to load file?\nsave2.dta\n\"Turn four\"", 0), 0u) << boxes().front();
    EXPECT_EQ(gTurnNumber, 4);
    EXPECT_EQ(gGameState, kGameStateLoading) << "the round loop resumes the loaded game";
    // A damaged slot: refused before anything is torn down.
    gGameState = kGameStateTurnInPlay;
    const int units = gMobileUnits.count();
    ASSERT_GT(units, 0);
    // A file that exists but holds 300 equal characters, so the refusal comes from its contents
    // and not from its absence.
    fScratch->write("save5.dta", std::string(300, 'x'));
    gQuickSaveSlot = 5;
    QuickSaveOrLoad(false);
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    EXPECT_EQ(gMobileUnits.count(), units);
    EXPECT_EQ(gTurnNumber, 4);
}

TEST_F(FilesMenu, OpeningTheMenuDuringPlacementLeavesNothingOnTheMap) {
    UNITINFO* plant = place(kPowerPlant, kKitRed, 6, 6);
    // The plant stands on the map and is also the unit being placed. Opening the menu must end the
    // placement and take the plant off its square.
    gPlacementUnit = plant;
    OpenFilesMenu(kFilesMenu);
    EXPECT_EQ(CountFakePartsCalls("saveloadmenu 1 0"), 1);
    EXPECT_TRUE(gPlacementUnit.isNull());
    EXPECT_TRUE(unitsAt(6, 6).empty());
}

TEST_F(FilesMenu, LeavingAsksAndResigningOutsideATurnOnlyClearsTheMission) {
    // Answer 0 declines and 1 accepts. Declining must return false and leave the game's state
    // alone.
    sysScriptMessageBoxAnswer(0);
    EXPECT_FALSE(ConfirmQuitGame(0));
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    sysScriptMessageBoxAnswer(1);
    gMissionNumber = 5;
    EXPECT_TRUE(ConfirmQuitGame(0));
    EXPECT_EQ(boxes().back(), "OK to quit to Main Menu?");
    EXPECT_EQ(gGameState, kGameStateLeaving);
    EXPECT_EQ(gMissionNumber, 0);
    // In a network game while the turn is ending: the mission number alone.
    gRemotePlay = 1;
    // The state set here must survive the resignation. In the local game above, the same call
    // changed the state to leaving.
    gGameState = kGameStateTurnEnded;
    gMissionNumber = 5;
    EXPECT_TRUE(ConfirmQuitGame(0));
    EXPECT_EQ(boxes().back(), "Do you wish to resign this game?");
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
    EXPECT_EQ(gMissionNumber, 0);
}

}  // namespace
