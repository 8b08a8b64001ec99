// The Files menu, quick save and load, and the question before leaving the game.
#include "session/turnflow/filesmenu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "multiplayer/placeholders.h"
#include "multiplayer/teamdata.h"
#include "session/input/gameinput.h"
#include "session/game/gameover.h"
#include "session/rules/objectives.h"
#include "session/menus/saveloadmenu.h"
#include "session/game/savedgame.h"
#include "session/turnflow/teamview.h"
#include "ui/controlpanel.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "session/rules/missionrules.h"

namespace {

constexpr int kFilesButtonRow = 5;
constexpr int kSavedKind = 1;

/** Ends unit placement mode and every pending interaction, and hides the game screen for a
 *  full-screen menu. */
void dropScreenForMenu() {
    gGameInput.placementMode = false;
    gGameInput.placementModeUnit.release();
    CancelScreenModes();
    TearDownGameScreen();
}

/** The save and load menu over the game, then the screen back (with the chosen load). */
void runMenu(bool saveAllowed) {
    dropScreenForMenu();
    const int slot = RunSaveLoadMenu(saveAllowed, false);
    RestoreGameScreen(slot);
}

}  // namespace

void OpenFilesMenu(int branch) {
    if (branch == kFilesQuickSave || branch == kFilesQuickLoad) {
        QuickSaveOrLoad(branch == kFilesQuickSave);
        return;
    }
    SetPanelButtonPressed(kFilesButtonRow, false);
    runMenu(true);
}

void QuickSaveOrLoad(bool save) {
    const int slot = gQuickSaveSlot;
    if (slot < 1) {
        runMenu(save);
        return;
    }
    // The slot's file is named for the type the running game saves under, so that a quick
    // save never writes over a shipped mission file.
    const std::string name = SaveFileName(slot, SaveFileType());
    uint8_t header[kSaveHeaderSize] = {};
    char description[kSaveDescriptionSize] = {};
    if (ReadSaveHeader(slot, SaveFileType(), header, false))
        std::copy_n(header + kHeaderDescription, kSaveDescriptionSize - 1, description);
    char question[128];
    std::snprintf(question, sizeof question, save ? "OK to save file?\n%s\n\"%s\"" : "OK to load file?\n%s\n\"%s\"",
                  name.c_str(), description);
    if (!AskOkCancel(question, false)) return;
    if (!save) {
        dropScreenForMenu();
        RestoreGameScreen(slot);
        return;
    }
    // The other players are told the slot's plain file name, never a path.
    if (gRemotePlay) RMT_SendSaveRequest(name.c_str(), description);
    if (SaveGame(name.c_str(), description, true)) ShowMessage("Game saved.", kSavedKind, 0, 0, 0);
}

bool ConfirmQuitGame(int kind) {
    const bool overMenu = kind != 0;
    if (gRemotePlay) {
        if (!AskOkCancel("Do you wish to resign this game?", overMenu)) return false;
        if (gGameState == kGameStateTurnInPlay) {
            RMT_LeaveGame(gLocalTeam, 1);
            SetGameLost(false);
            gGameState = kGameStateLeaving;
            CheckGameOver(0, 0, 0);
        }
        gMissionNumber = 0;
        return true;
    }
    if (!AskOkCancel("OK to quit to Main Menu?", overMenu)) return false;
    gGameState = kGameStateLeaving;
    gMissionNumber = 0;
    return true;
}
