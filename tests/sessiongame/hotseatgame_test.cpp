// Hot-seat games through the real menus, headless and on the virtual clock, driven only by
// injected keys and clicks: Multiplayer Game, Hot Seat, Hot Seat Game, the team page with
// green made human beside red, the world and options pages, each team's start and a turn of
// each; the game saved as the hot-seat save it is, and a second copy that opens Load Hot Seat
// Game on that save, loads it and plays a turn of each team; and Hot Seat Scenarios: the
// chooser's first scenario, the team page with its second team made human, a turn of each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "multiplayer/multiplayermenu.h"
#include "platform/sysinput.h"
#include "session/game/savedgame.h"
#include "session/mapview/mapframe.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanEnter = 0x1C, kScanEsc = 0x01, kScanM = 0x32, kScanE = 0x12;
constexpr uint32_t kStepMs = 200;
constexpr int kMaxSteps = 4000;
constexpr unsigned kRealSecondsLimit = 250;
constexpr int kSaveSlot = 1;

struct Point {
    int32_t x, y;
};
constexpr Point kHotSeatButton{441 + 90, 209 + 22};
constexpr Point kHotSeatGameButton{184 + 136, 310 + 22};
constexpr Point kLoadHotSeatButton{351 + 133, 374 + 22};
constexpr Point kHotSeatScenariosButton{20 + 133, 374 + 22};
/** The chooser's first entry. */
constexpr Point kFirstScenario{30 + 100, 104 + 14};
/** The team page's Human buttons of red and green. */
constexpr Point kRedHuman{145 + 20, 73 + 10}, kGreenHuman{145 + 20, 136 + 10};
constexpr Point kDone{551 + 37, 451 + 11};
/** The Load Menu's first row. */
constexpr Point kFirstSaveRow{49 + 100, 47 + 30};

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

void note(const std::string& text) { std::ofstream("hotseat.txt", std::ios::app) << text << "\n"; }

bool inGameState() {
    return gGameState == kGameStateSetup || gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded ||
           gGameState == kGameStateStarting || gGameState == kGameStateStartingUnits ||
           gGameState == kGameStateStartChosen || gGameState == kGameStateLoading;
}

/** What a copy starts from the hot-seat page. */
enum class Start { kNewGame, kLoad, kScenario };

struct Script {
    Start start = Start::kNewGame;
    bool loading = false;  ///< Load Hot Seat Game
    int steps = 0;
    ScriptedClick clicking;
    bool pressedM = false, acted = false, played = false, leaving = false, exiting = false;
    int pageClicks = 0;
    int modalSteps = 0;
    int turnsNoted = 0;
    int32_t lastTurn = -1, lastTeam = -1;
    bool startMoved[2] = {false, false};
};
Script gScript;

/** Goes on with a click in progress; true while one is. */
bool clickGoesOn() { return gScript.clicking.goesOn(); }

void click(Point p) { gScript.clicking.start(p.x, p.y); }

void inGame(bool modal) {
    Script& s = gScript;
    if (s.leaving) {
        key(modal ? kScanEnter : kScanEsc);  // Esc, then "OK to quit to Main Menu?"
        return;
    }
    if (modal) {
        // Message boxes take Enter; the purchase menu takes a click on Done.
        if (s.modalSteps++ % 2 == 0) key(kScanEnter);
        else click(kDone);
        return;
    }
    s.modalSteps = 0;
    if (gGameState == kGameStateSetup) {
        const int team = gLocalTeam;
        if (team < 2 && !s.startMoved[team]) {
            Point p{};
            // Red starts left of the view's centre, green right of it.
            if (!StartSquarePoint(&p.x, &p.y, team == 0 ? -120 : 120)) return;
            click(p);
        }
        return;
    }
    if (gGameState != kGameStateTurnInPlay) return;
    if (gTurnNumber != s.lastTurn || gTurnTeam != s.lastTeam) {
        s.lastTurn = gTurnNumber;
        s.lastTeam = gTurnTeam;
        std::ostringstream o;
        o << "turn " << gTurnNumber << " team " << int(gTurnTeam) << " local " << int(gLocalTeam) << " humans "
          << int(gHotSeatPlayers) << " type " << gSettings.getInt(kSettingGameFileType);
        note(o.str());
        ++s.turnsNoted;
        if (s.turnsNoted == 3) {
            // Red's second turn: each team played one. The first copy saves the game as its
            // player's save does, then both leave.
            if (!s.loading) {
                const bool saved = SaveGame(SaveFileName(kSaveSlot, SaveFileType()).c_str(), "hot seat game", true);
                note(std::string("saved ") + (saved ? SaveFileName(kSaveSlot, SaveFileType()) : "nothing"));
            }
            s.leaving = true;
            return;
        }
        key(kScanEnter);  // the turn ends
    }
}

void play(void*) {
    Script& s = gScript;
    if (++s.steps > kMaxSteps) _exit(124);
    if (clickGoesOn()) return;
    const bool modal = ModalLoopDepth() > 0;
    if (MultiplayerMenuState* mm = gMultiplayerMenu) {
        if (inGameState()) {
            if (!s.played) note("in game");
            s.played = true;
            inGame(modal);
            return;
        }
        if (s.played) {
            if (!modal) key(kScanEsc);  // back on the hot-seat page: leave the menu
            return;
        }
        if (mm->kind != kProtocolHotSeat) {
            if (!modal) click(kHotSeatButton);
            return;
        }
        if (!s.acted) {
            s.acted = true;
            click(s.start == Start::kLoad       ? kLoadHotSeatButton
                  : s.start == Start::kScenario ? kHotSeatScenariosButton
                                                : kHotSeatGameButton);
            return;
        }
        if (s.start == Start::kLoad) {
            click(kFirstSaveRow);  // the Load Menu over the hot-seat page
            return;
        }
        // A new game's team page: green made human, red stays so; then Done on it and on the
        // world and options pages. A scenario: its first entry chosen and started by a second
        // click, then on the team page green made human and Done.
        const std::vector<Point> pageClicks = s.start == Start::kScenario
                                                  ? std::vector<Point>{kFirstScenario, kFirstScenario, kGreenHuman}
                                                  : std::vector<Point>{kGreenHuman, kRedHuman};
        if (size_t(s.pageClicks) < pageClicks.size()) click(pageClicks[size_t(s.pageClicks++)]);
        else key(kScanEnter);
        return;
    }
    if (gGameState != kGameStateLeaving || modal) return;
    if (s.played) {
        if (!s.exiting) note("exit");
        s.exiting = true;
        key(kScanE);
    } else if (!s.pressedM) {
        s.pressedM = true;
        key(kScanM);
    }
}

/** The child's settings: green a computer (the team page makes it human), no alien life. */
void prepare(Start start) {
    alarm(kRealSecondsLimit);
    gScript = Script{};
    gScript.start = start;
    gScript.loading = start != Start::kNewGame;
    std::string text = DefaultSettingsText();
    auto set = [&](const std::string& k, const std::string& v) {
        const size_t at = text.find("\n" + k + "=");
        const size_t end = text.find("\r\n", at + 1);
        text.replace(at + 1, end - at - 1, k + "=" + v);
    };
    set("red_team_player", "1");
    set("green_team_player", "2");
    set("auto_save", "0");
    set("exclude_range", "1");
    set("proximity_range", "2");
    std::ofstream(kSettingsFileName, std::ios::binary) << text;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HotSeatGame, PlayedThroughTheMenusASaveOfItLoadsThroughLoadHotSeatGame) {
    ScratchDir first;
    EXPECT_EQ(RunGameInChild(first.path(), kStepMs, play, [] { prepare(Start::kNewGame); }), 0);
    const std::string played = fileText(first.path() + "/hotseat.txt");
    SCOPED_TRACE("first copy:\n" + played);
    // Two humans at one machine, a turn each: red, then green with the game handed over.
    EXPECT_NE(played.find("turn 1 team 0 local 0 humans 2 type 3"), std::string::npos);
    EXPECT_NE(played.find("turn 1 team 1 local 1 humans 2 type 3"), std::string::npos);
    EXPECT_NE(played.find("turn 2 team 0 local 0"), std::string::npos);
    EXPECT_NE(played.find("saved save1.hot"), std::string::npos);
    EXPECT_NE(played.find("exit"), std::string::npos);
    ASSERT_TRUE(fs::exists(first.path() + "/save1.hot"));

    ScratchDir second;
    fs::copy_file(first.path() + "/save1.hot", second.path() + "/save1.hot");
    EXPECT_EQ(RunGameInChild(second.path(), kStepMs, play, [] { prepare(Start::kLoad); }), 0);
    const std::string loaded = fileText(second.path() + "/hotseat.txt");
    SCOPED_TRACE("second copy:\n" + loaded);
    // The loaded game goes on in red's second turn, then green's and red's third.
    EXPECT_NE(loaded.find("turn 2 team 0 local 0 humans 2"), std::string::npos);
    EXPECT_NE(loaded.find("turn 2 team 1 local 1 humans 2"), std::string::npos);
    EXPECT_NE(loaded.find("exit"), std::string::npos);
}

TEST(HotSeatGame, AMultiplayerScenarioFromTheChooserIsPlayedByItsHumans) {
    ScratchDir folder;
    EXPECT_EQ(RunGameInChild(folder.path(), kStepMs, play, [] { prepare(Start::kScenario); }), 0);
    const std::string played = fileText(folder.path() + "/hotseat.txt");
    SCOPED_TRACE(played);
    // The data set's first multiplayer scenario, red and green both human at this machine.
    EXPECT_NE(played.find("turn 1 team 0 local 0 humans 2 type 9"), std::string::npos);
    EXPECT_NE(played.find("turn 1 team 1 local 1 humans 2 type 9"), std::string::npos);
    EXPECT_NE(played.find("exit"), std::string::npos);
}

}  // namespace
