// The data set's demonstration games as the player meets them: the main menu left idle for
// a minute plays "save1.dmo" with every team played by the computer, the demonstration ends
// by itself after its turns and the menu comes back; the settings file is left as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "VRK/winmain.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/gamemain.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "world/gamestate.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanE = 0x12;
constexpr uint32_t kStepMs = 500;
/** Steps (of kStepMs) before the child gives up: far past a minute's wait and a demonstration. */
constexpr int kMaxSteps = 20000;

int gSteps = 0;
int32_t gFirstDemoTurn = -1;
int32_t gLastDemoTurn = -1;
bool gDemoOver = false;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** Watches the game as the virtual clock moves: the turns of the demonstration while it
 *  plays; once it is over and the menu is back, the findings are written and E leaves. */
void watch(void*) {
    if (++gSteps > kMaxSteps) _exit(124);
    const bool demo = gSettings.getInt(kSettingGameFileType) == 5;
    if (demo && gGameState == kGameStateTurnInPlay) {
        if (gFirstDemoTurn < 0) gFirstDemoTurn = gTurnNumber;
        gLastDemoTurn = gTurnNumber;
        return;
    }
    if (gFirstDemoTurn >= 0 && !demo && gGameState == kGameStateLeaving) gDemoOver = true;
    if (!gDemoOver) return;
    static bool written = false;
    if (!written) {
        std::ofstream("demo.txt") << gFirstDemoTurn << " " << gLastDemoTurn << "\n";
        written = true;
    }
    sysInjectKey(kScanE, true);
    sysInjectKey(kScanE, false);
}

/** Runs the game in a child process in the folder, touching nothing until the
 *  demonstration is over; its exit status. */
int idleInChild(const std::string& folder) {
    return RunGameInChild(folder, kStepMs, watch, [] {
        std::ofstream(kSettingsFileName, std::ios::binary) << DefaultSettingsText();
    });
}

TEST(DemonstrationGame, PlaysAfterAMinuteIdleEndsByItselfAndLeavesTheSettings) {
    ASSERT_TRUE(fs::exists(std::string(QEL2_TEST_GAME_DIR) + "/save1.dmo")) << "the data set has its demonstrations";
    ScratchDir folder;
    ASSERT_EQ(idleInChild(folder.path()), 0);
    std::ifstream in(folder.path() + "/demo.txt");
    int32_t first = -1, last = -1;
    in >> first >> last;
    ASSERT_GT(first, 0) << "the demonstration was played";
    EXPECT_GT(last, first) << "its turns went on";
    EXPECT_EQ(fileText(folder.path() + "/qel2.ini"), DefaultSettingsText());
}

}  // namespace
