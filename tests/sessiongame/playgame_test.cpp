// The game as a player meets it, headless and on the virtual clock: the game's main in an
// empty folder holding only the generated data writes qel2.ini, starts up at the main menu,
// starts the custom game from the new-game menu, plays rounds of red against the computer's
// green (scripted Enter keys end red's turns), leaves the game on Esc, leaves the main menu
// by Exit and ends through its exit handler with status 0. Two runs give the same world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "VRK/winmain.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "session/gamemain.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "ui/modalloop.h"
#include "VRK/mouse.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanE = 0x12;
constexpr int32_t kRoundsPlayed = 3;
constexpr uint32_t kKeyPeriodMs = 500;

bool gHashWritten = false;
bool gLandingWritten = false;
int gKeyTimer = -1;

/** Screen points of the purchase menu's buttons (its window covers the screen). */
struct Point {
    int32_t x, y;
};
constexpr Point kBuy{596, 415};
constexpr Point kDone{590, 461};
/** The clicks made in the purchase menu, the last one repeated (Done by default). */
std::vector<Point> gMenuClicks{kDone};
size_t gMenuClick = 0;
int gClickPhase = 0;

/** A modal window before the first turn: the purchase menu. */
bool purchaseMenuOpen() {
    return ModalLoopDepth() > 0 && (gGameState == kGameStateStarting || gGameState == kGameStateSetup);
}

/** One step of the next click: the pointer moved to it, the button pressed, released. */
void clickStep() {
    const Point p = gMenuClicks[std::min(gMenuClick, gMenuClicks.size() - 1)];
    if (gClickPhase == 0) {
        int32_t x = 0, y = 0;
        mouseGetPosition(&x, &y);
        sysInjectMouseMotion(p.x - x, p.y - y);
    } else {
        sysInjectMouseButton(0, gClickPhase == 1);
        if (gClickPhase == 2) ++gMenuClick;
    }
    gClickPhase = (gClickPhase + 1) % 3;
}

/** Red's landing cargo and the credit it kept (its start record), once the game runs. */
void writeLanding() {
    std::ofstream out("landing.txt");
    const StartLocation& start = gStartLocations[0];
    for (int i = 0; i < start.cargo.count(); ++i) out << start.cargo.at<int32_t>(i) << " ";
    out << "gold " << start.gold << "\n";
    gLandingWritten = true;
}

/** Runs on the main thread as the virtual clock moves: in the menus N (the new-game menu)
 *  and U (its custom game) take turns; in the game Enter ends red's turn; once the rounds
 *  are played the world's hash is written and Esc leaves the game; E then leaves the main
 *  menu and passes the closing pictures. */
void scriptedKeys(void*) {
    static bool newGameNext = true;
    if (purchaseMenuOpen()) {
        clickStep();
        return;
    }
    // Once the menu was left the landing is there (before, the start-up may read as a turn).
    if (!gLandingWritten && gMenuClick > 0 && gGameState == kGameStateTurnInPlay) writeLanding();
    uint8_t key = kScanEnter;
    if (gHashWritten) {
        key = kScanE;
    } else if (gGameState == kGameStateLeaving) {
        key = newGameNext ? kScanN : kScanU;
        newGameNext = !newGameNext;
    } else if (gTurnNumber > kRoundsPlayed) {
        const uint64_t hash = WorldStateHash("world.bin");
        std::ofstream("hash.txt") << hash << "\n";
        gHashWritten = true;
        key = kScanEsc;
    }
    sysInjectKey(key, true);
    sysInjectKey(key, false);
}

/** Plays one game in a child process in the folder, clicking the purchase menu's buttons
 *  (the last one repeated); its exit status. */
int playInChild(const std::string& folder, std::vector<Point> menuClicks = {kDone}) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        gMenuClicks = std::move(menuClicks);
        for (const fs::directory_entry& e : fs::directory_iterator(QEL2_TEST_GAME_DIR))
            if (e.path().filename() != "qel2.ini") fs::create_symlink(e.path(), fs::path(folder) / e.path().filename());
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // its own single-instance locks
        sysClockSetVirtual(true, 1000);
        gKeyTimer = sysTimerStart(kKeyPeriodMs, scriptedKeys, nullptr);
        sysAtExit([] { sysTimerStop(gKeyTimer); });  // the oldest handler: it runs last
        char name[] = "qel2";
        char* argv[] = {name, nullptr};
        vrkMain(1, argv, GameMain);  // as the program's main does
        _exit(125);  // the game never returns
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(GameSession, PlaysRoundsAgainstTheComputerAndEndsNormally) {
    ScratchDir first, second;
    ASSERT_EQ(playInChild(first.path()), 0);
    EXPECT_TRUE(fs::exists(first.path() + "/qel2.ini"));  // written from the defaults
    const std::string hash = readFile(first.path() + "/hash.txt");
    EXPECT_FALSE(hash.empty()) << "the rounds were not played";
    ASSERT_EQ(playInChild(second.path()), 0);
    EXPECT_EQ(readFile(second.path() + "/hash.txt"), hash);  // the same world both times
}

TEST(GameSession, TheUnitsBoughtInThePurchaseMenuBecomeTheLandingCargo) {
    ScratchDir folder;
    ASSERT_EQ(playInChild(folder.path(), {kBuy, kBuy, kDone}), 0);
    std::ifstream in(folder.path() + "/landing.txt");
    std::string landing;
    std::getline(in, landing);
    // The two free units, two Constructors at 12 gold each, and the 126 gold left of 150.
    EXPECT_EQ(landing, "36 45 36 36 gold 126");
}

}  // namespace
