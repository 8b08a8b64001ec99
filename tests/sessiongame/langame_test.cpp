// Two copies of the game on this machine's loopback network, each in a child process of its
// own folder, lock folder and LAN port with one shared broadcast port, on the real clock,
// driven only by injected keys and clicks: both open Multiplayer Game and the local network;
// one hosts (takes the first slot, which announces the game, and starts it once the other is
// in), the other joins (picks the game in the list and Join). Both reach the game with the
// same game number and settings, each chooses its start apart from the other and plays its
// turns until the joiner quits; after the game both leave through the set-up and
// multiplayer menus and the main menu's Exit.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/settings.h"
#include "multiplayer/multiplayermenu.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setupmenu.h"
#include "net/netimp.h"
#include "platform/sysinput.h"
#include "platform/sysnet.h"
#include "platform/sysserial.h"
#include "platform/systime.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "ui/messagebox.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "tools/qel2line/framefilter.h"

namespace {

constexpr uint8_t kScanEnter = 0x1C, kScanEsc = 0x01, kScanM = 0x32, kScanE = 0x12, kScanH = 0x23, kScanJ = 0x24;
constexpr uint32_t kStepMs = 100;
constexpr int kMaxSteps = 2500;
/** How far right of the map view's centre (left for the host) a team's start is sought. */
constexpr int32_t kStartShift = 120;
constexpr int kTurnsBeforeQuit = 2;

struct Point {
    int32_t x, y;
};
constexpr Point kLanButton{18 + 95, 209 + 22};
constexpr Point kSerialButton{124 + 95, 262 + 22};
constexpr Point kHostButton{184 + 136, 310 + 22};
constexpr Point kJoinButton{184 + 136, 370 + 22};
constexpr Point kFirstSlot{56, 217};
constexpr Point kStartOrJoin{13 + 52, 408 + 15};
constexpr Point kFirstGameRow{500, 24};
constexpr Point kDone{590, 461};

uint16_t gBroadcastPort = 0;
bool gHost = false;
/** The protocol the copies play over: the local network, or a serial cable between their
 *  COM1 ports (the device in gSerialPort). */
int gProtocol = kProtocolLan;
std::string gSerialPort;
std::unique_ptr<SysNet> gChildNet;
std::unique_ptr<tNetImp> gChildImp;

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

void note(const std::string& text) { std::ofstream("lan.txt", std::ios::app) << text << "\n"; }

/** The child's network object: the loopback network, its own port, the shared broadcast
 *  port (what QEL2_LAN_PORT and QEL2_LAN_BROADCAST_PORT give a copy started by hand). */
void prepare(bool host) {
    gHost = host;
    note(std::string("prepared ") + (host ? "host" : "joiner") + " port " + gSerialPort);
    if (gProtocol == kProtocolSerial) {
        sysSerialMapPort(1, gSerialPort.c_str());
        for (int n = 2; n <= 9; ++n) sysSerialMapPort(n, "/nonexistent/qel2-no-port");
    }
    gChildNet = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    tNetOptions o;
    o.net = gChildNet.get();
    o.lanPorts = SysLanPorts{0, gBroadcastPort};
    o.inlineTransports = true;
    gChildImp = std::make_unique<tNetImp>(o);
    theNet = gChildImp.get();
    std::string text = DefaultSettingsText();
    auto set = [&](const std::string& k, const std::string& v) {
        const size_t at = text.find("\n" + k + "=");
        const size_t end = text.find("\r\n", at + 1);
        text.replace(at + 1, end - at - 1, k + "=" + v);
    };
    set("player_name", host ? "Ann" : "Bob");
    set("play_mode", "0");
    set("timer", "10000");
    set("auto_save", "0");
    // Zones small enough for the two starts the script chooses.
    set("exclude_range", "1");
    set("proximity_range", "2");
    std::ofstream(kSettingsFileName, std::ios::binary) << text;
}

struct Script {
    int steps = 0;
    int clickPhase = 0;
    Point clicking{-1, -1};
    bool pressedM = false, played = false, noted = false, quitting = false, exiting = false, ended = false;
    int32_t endedTurn = -1;
    int turnsPlayed = 0;
    bool startMoved = false;
    bool connectAsked = false;  ///< Host or Join clicked on the serial page: the connect menu is next
    Point start{};
};
Script gScript;

/** Goes on with a click in progress; true while one is. */
bool clickGoesOn() {
    if (gScript.clicking.x < 0) return false;
    // The pointer moves in one step, the button goes down and up in the next: a game loop
    // does not wait on the clock while a button is held.
    if (gScript.clickPhase == 0) {
        ClickStep(gScript.clicking.x, gScript.clicking.y, gScript.clickPhase);
        return true;
    }
    while (!ClickStep(gScript.clicking.x, gScript.clicking.y, gScript.clickPhase)) {}
    gScript.clicking = {-1, -1};
    return true;
}

void click(Point p) {
    gScript.clicking = p;
    gScript.clickPhase = 0;
    clickGoesOn();
}

void inSetupMenu(NetSetupMenu& m) {
    if (gScript.played) {
        key(kScanEsc);  // back from the game: leave the room
        return;
    }
    if (m.isHost) {
        if (!m.announced) click(kFirstSlot);
        else if (SetupCanStart(m)) click(kStartOrJoin);
        return;
    }
    if (m.joinState == 0 && !gOurCallback.sessions.empty()) click(kFirstGameRow);
    else if (m.joinState == 1) click(kStartOrJoin);
}

void inGame(bool modal) {
    Script& s = gScript;
    if (!s.noted && (gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded)) {
        s.noted = true;
        std::ostringstream o;
        o << "game " << gGameNumber << " mode " << int(gPlayMode) << " timer " << gSettings.getInt(kSettingTimer)
          << " world " << gSettings.getInt(kSettingWorld) << " local " << int(gLocalTeam) << " remote "
          << gRemoteTeamCount;
        note(o.str());
    }
    if (gGameState == kGameStateStarting || gGameState == kGameStateSetup) {
        if (modal) {  // the purchase menu
            click(kDone);
            return;
        }
        if (gGameState == kGameStateSetup) {
            if (!s.startMoved) {
                // The two teams start apart, clear of each other's zones.
                if (!StartSquarePoint(&s.start.x, &s.start.y, gHost ? -kStartShift : kStartShift)) return;
                click(s.start);
            }
        }
        return;
    }
    if (gGameEnded && !s.ended) {
        s.ended = true;
        note("ended");
    }
    if (modal || gGameEnded) {
        key(kScanEnter);  // boxes, and the game-over summary
        return;
    }
    if (gGameState != kGameStateTurnInPlay) return;
    if (!gHost && s.turnsPlayed >= kTurnsBeforeQuit && gTurnTeam == gLocalTeam) {
        if (!s.quitting) note("quitting");
        s.quitting = true;
        key(kScanEsc);
        return;
    }
    if (gTurnTeam == gLocalTeam && s.endedTurn != gTurnNumber) {
        s.endedTurn = gTurnNumber;
        ++s.turnsPlayed;
        note("turn " + std::to_string(gTurnNumber));
        key(kScanEnter);
    }
}

void play(void*) {
    Script& s = gScript;
    if (++s.steps > (getenv("QEL2_TEST_MAXSTEPS") ? atoi(getenv("QEL2_TEST_MAXSTEPS")) : kMaxSteps)) _exit(124);
    if (clickGoesOn()) return;
    const bool modal = ModalLoopDepth() > 0;
    if (s.steps % 100 == 0) {
        std::ostringstream o;
        o << "step " << s.steps << " state " << gGameState << " modal " << modal << " mp "
          << (gMultiplayerMenu ? gMultiplayerMenu->kind : -9) << " turn " << gTurnNumber << " team " << int(gTurnTeam)
          << " ended " << int(gTeams[0].turn_ended) << int(gTeams[1].turn_ended) << " kinds " << int(gTeams[0].kind)
          << int(gTeams[1].kind) << int(gTeams[6].kind);
        if (gSetupMenu)
            o << " setup host " << int(gSetupMenu->isHost) << " announced " << int(gSetupMenu->announced)
              << " join " << int(gSetupMenu->joinState) << " players " << gSetupMenu->playerCount << " slot "
              << int(gSetupMenu->mySlot) << " sessions " << gOurCallback.sessions.size() << " lobby " << gLobbyState;
        note(o.str());
    }
    if (gSetupMenu) {
        if (modal) key(kScanEnter);
        else inSetupMenu(*static_cast<NetSetupMenu*>(gSetupMenu));
        return;
    }
    if (MultiplayerMenuState* mm = gMultiplayerMenu) {
        if (gProtocol == kProtocolSerial && s.connectAsked && !s.played) {
            key(gHost ? kScanH : kScanJ);  // the connect menu: Host, or Join over the cable
            if (s.steps % 50 == 0) note("connect key, link " + std::to_string(int(gOurCallback.linkUp)));
            return;
        }
        const bool inGameNow = gGameState == kGameStateSetup || gGameState == kGameStateTurnInPlay ||
                               gGameState == kGameStateTurnEnded || gGameState == kGameStateStarting ||
                               gGameState == kGameStateStartingUnits || gGameState == kGameStateStartChosen;
        if (inGameNow) {
            if (!s.played) note("in game");
            s.played = true;
            inGame(modal);
            return;
        }
        if (modal) {
            key(kScanEnter);
            return;
        }
        if (s.played) {
            key(kScanEsc);
        } else if (mm->kind == kProtocolNone) {
            click(gProtocol == kProtocolSerial ? kSerialButton : kLanButton);
        } else if (mm->kind == gProtocol) {
            click(gHost ? kHostButton : kJoinButton);
            s.connectAsked = gProtocol == kProtocolSerial;
        }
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

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lineStarting(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

/** A UDP port free on loopback just now (0 when none could be opened). */
uint16_t freeLoopbackPort() {
    const auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    const auto probe = net->openUdp(SysUdpOptions{}, &status);
    return probe ? probe->localEndpoint().port : 0;
}

/** Runs the two copies and checks what they noted. */
void PlayTwoCopies(const std::string& hostPort = {}, const std::string& joinPort = {}) {
    ASSERT_NE(gBroadcastPort, 0);
    ScratchDir hostFolder, joinFolder;
    gSerialPort = hostPort;
    const int host = StartGameInChild(hostFolder.path(), kStepMs, play, [] { prepare(true); }, true);
    ASSERT_GT(host, 0);
    gSerialPort = joinPort;
    const int joiner = StartGameInChild(joinFolder.path(), kStepMs, play, [] { prepare(false); }, true);
    ASSERT_GT(joiner, 0);
    const int hostStatus = WaitGameChild(host);
    const int joinStatus = WaitGameChild(joiner);
    const std::string hostNotes = fileText(hostFolder.path() + "/lan.txt");
    const std::string joinNotes = fileText(joinFolder.path() + "/lan.txt");
    SCOPED_TRACE("host:\n" + hostNotes + "joiner:\n" + joinNotes);
    EXPECT_EQ(hostStatus, 0);
    EXPECT_EQ(joinStatus, 0);
    const std::string hostGame = lineStarting(hostNotes, "game "), joinGame = lineStarting(joinNotes, "game ");
    ASSERT_FALSE(hostGame.empty());
    ASSERT_FALSE(joinGame.empty());
    // The same game number and settings; red here, green there, one remote team each.
    EXPECT_EQ(hostGame.substr(0, hostGame.find(" local")), joinGame.substr(0, joinGame.find(" local")));
    EXPECT_NE(hostGame.find("local 0 remote 1"), std::string::npos);
    EXPECT_NE(joinGame.find("local 1 remote 1"), std::string::npos);
    EXPECT_EQ(hostGame.find("game 0 "), std::string::npos) << "the host set a game number";
    // The starts are exchanged and each machine plays its turns of two rounds; in its third
    // turn the joiner quits, which ends the game for the host (the one team left).
    EXPECT_NE(hostNotes.find("turn 2"), std::string::npos);
    EXPECT_NE(joinNotes.find("turn 2"), std::string::npos);
    EXPECT_NE(joinNotes.find("quitting"), std::string::npos);
    EXPECT_NE(hostNotes.find("ended"), std::string::npos);
    EXPECT_NE(hostNotes.find("exit"), std::string::npos);
    EXPECT_NE(joinNotes.find("exit"), std::string::npos);
}

TEST(LanGame, TwoCopiesHostAndJoinThroughTheMenusAndPlay) {
    gProtocol = kProtocolLan;
    gBroadcastPort = freeLoopbackPort();
    ASSERT_NE(gBroadcastPort, 0);
    PlayTwoCopies();
}

// (Disabled while its join over the cable is being finished.)
// The same over a serial cable: each copy's COM1 is one end of a pseudo-terminal pair, the
// test carries the bytes between them and drops 5% and repeats 2% of the frames (seeded),
// which the reliable delivery makes good.
TEST(SerialGame, DISABLED_TwoCopiesConnectOverACableThroughTheMenusAndPlay) {
    auto link = SysSerialLink::create();
    if (!link) GTEST_SKIP() << "no pseudo-terminals on this machine";
    gProtocol = kProtocolSerial;
    gBroadcastPort = freeLoopbackPort();
    FrameFilter fromHost(7, getenv("QEL2_TEST_DROP") ? atoi(getenv("QEL2_TEST_DROP")) : 5, 2), fromJoiner(8, getenv("QEL2_TEST_DROP") ? atoi(getenv("QEL2_TEST_DROP")) : 5, 2);
    std::atomic<bool> done{false};
    std::thread pump([&] {
        const SysSerialLink::Filter filter = [&](bool fromA, const uint8_t* bytes, int32_t length,
                                                 std::vector<uint8_t>& out) {
            (fromA ? fromHost : fromJoiner).feed(bytes, length, out);
        };
        while (!done) {
            if (link->pump(filter) == 0) usleep(1000);
        }
    });
    struct Stop {
        std::atomic<bool>& done;
        std::thread& pump;
        ~Stop() {
            done = true;
            pump.join();
        }
    } stop{done, pump};
    PlayTwoCopies(link->endA(), link->endB());
    EXPECT_GT(fromHost.frames() + fromJoiner.frames(), 0);
    EXPECT_GT(fromHost.dropped() + fromJoiner.dropped(), 0) << "the faults were tried";
}

}  // namespace
