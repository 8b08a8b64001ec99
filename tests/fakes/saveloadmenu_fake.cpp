// The save and load menu for the game screen's tests: each call recorded among the session
// parts' calls ("saveloadmenu <saveAllowed> <textMode>"), answered by the test's hook (else
// nothing is chosen).
#include <string>

#include "session/menus/saveloadmenu.h"
#include "tests/fakes/saveloadmenu_fake.h"
#include "tests/fakes/sessionparts_fake.h"

std::function<int(bool, bool)> gFakeSaveLoadMenu;

namespace {

int recordRunSaveLoadMenu(bool saveAllowed, bool textMode) {
    gFakePartsCalls.push_back("saveloadmenu " + std::to_string(saveAllowed) + " " + std::to_string(textMode));
    return gFakeSaveLoadMenu ? gFakeSaveLoadMenu(saveAllowed, textMode) : 0;
}

const bool gHookSet = (gSaveLoadMenuHook = recordRunSaveLoadMenu, true);

}  // namespace
