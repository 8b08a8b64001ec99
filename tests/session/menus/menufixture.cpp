/*
 * Gives the menu tests a running game screen and puts it away again. SetUp copies the generated
 * resource file into the scratch directory before InitResources, starts the screen, then quiets
 * the sound service and swaps in a recorded game start. TearDown empties the sound queue and drops
 * the exit catcher before the base class cleans up.
 */
#include "tests/session/menus/menufixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "core/resources.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "platform/sysinput.h"
#include "session/game/roundloop.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/support/testpaths.h"
#include "ui/gamescreen.h"
#include "world/gamestate.h"

void MenuTest::SetUp() {
    ScreenUiTest::SetUp();
    std::ifstream in(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    scratch->write("qel2.res", bytes.str());
    ASSERT_EQ(InitResources(), kResourceOk);
    startScreen();
    StopServiceThread();
    inputRemoveBackgroundProcess(SoundService);
    gSettings.load();
    ResetFakeSessionParts();
    // Every mode moves the game to the leaving state; a resume first notes the file number the
    // settings hold at that moment.
    gFakeStartGame = [this](int mode) {
        if (mode == kPlayGameResume) fDemosPlayed.push_back(gSettings.getInt(kSettingGameFileNumber));
        gGameState = kGameStateLeaving;
    };
    fExits = std::make_unique<ExitCatcher>();
}

void MenuTest::TearDown() {
    gSoundManager.stopAll();
    fExits.reset();
    ScreenUiTest::TearDown();
}

void MenuTest::writeDemos(const std::vector<int>& numbers) const {
    for (int n : numbers) scratch->write("save" + std::to_string(n) + ".dmo", "");
}

void MenuTest::moveMouseTo(int32_t x, int32_t y) {
    int32_t cx = 0, cy = 0;
    mouseGetPosition(&cx, &cy);
    // Injected motion is relative: from x 100 to 130 it sends 30.
    sysInjectMouseMotion(x - cx, y - cy);
}

int MenuTest::queuedSounds(int32_t soundId) {
    int n = 0;
    for (const SoundRequest& r : gSoundManager.queue()) n += r.soundId == soundId ? 1 : 0;
    return n;
}
