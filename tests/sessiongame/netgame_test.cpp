// A network game as the player meets it, headless: a plain network instance in a process of
// the test's own hosts a game session on this machine's loopback network, and the game's
// main, in a child process with its own LAN ports, is seated in it (as the set-up room will
// seat it) with green as its remote human and blue a computer. In the turn-based round the
// peer pauses and resumes the child's game and its turn end ends green's turn; when it
// leaves, the child drops green once with one box; then the child leaves by the main menu's
// Exit (the port closed at the program's depth) and ends with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "core/settings.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/sysnet.h"
#include "session/rules/objectives.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/worldmap.h"

namespace {

constexpr uint8_t kScanEnter = 0x1C, kScanEsc = 0x01, kScanN = 0x31, kScanU = 0x16, kScanE = 0x12;
constexpr uint32_t kStepMs = 100;
constexpr int kMaxSteps = 20000;
constexpr int kSetupPages = 3;
constexpr int32_t kAppVersion = 284;

struct Point {
    int32_t x, y;
};
constexpr Point kDone{590, 461};

std::unique_ptr<SysNet> gChildNet;
std::unique_ptr<tNetImp> gChildImp;
uint16_t gBroadcastPort = 0;

tNetOptions loopbackOptions(SysNet* net) {
    tNetOptions o;
    o.net = net;
    o.lanPorts = SysLanPorts{0, gBroadcastPort};
    o.inlineTransports = true;
    return o;
}

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

void note(const std::string& text) { std::ofstream("net.txt", std::ios::app) << text << "\n"; }

/** The child, before its game starts: its own network object on the loopback network, the
 *  library started and the local network enabled, seated in the test's game session. */
void seat() {
    gChildNet = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    gChildImp = std::make_unique<tNetImp>(loopbackOptions(gChildNet.get()));
    theNet = gChildImp.get();
    RMT_InitNetwork();
    if (ConnectExt(kConnectIPX) != kNetOk) _exit(120);
    std::vector<tSession*> sessions;
    for (int tries = 0; tries < 10 && sessions.empty(); ++tries) theNet->mEnumerateSessions(0, &sessions, 1);
    if (sessions.empty()) _exit(121);
    const int32_t handle = sessions[0]->fHandle;
    for (tSession* s : sessions) delete s;
    if (theNet->mJoinSession(handle, 0, iString("")) != kNetOk) _exit(122);
    RemotePlayState& rp = gOurCallback;
    rp.myPlayerId = theNet->mGetMyPlayerId();
    theNet->mGetCurrentSessionId(0x20000000, &rp.session);
    RMT_RefreshPlayerList();
    for (const tPlayer& p : rp.players)
        if (p.fIsHost) rp.hostPlayerId = p.fId;
    rp.teamPlayerIds = {rp.myPlayerId, rp.hostPlayerId, kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer};
    gLobbyState = 3;
    // Red here, green the peer's, blue the computer's; turn-based, no turn limit.
    std::string text = DefaultSettingsText();
    auto set = [&](const std::string& k, const std::string& v) {
        const size_t at = text.find("\n" + k + "=");
        const size_t end = text.find("\r\n", at + 1);
        text.replace(at + 1, end - at - 1, k + "=" + v);
    };
    set("green_team_player", "3");
    set("blue_team_player", "2");
    set("play_mode", "0");
    set("timer", "10000");
    set("auto_save", "0");
    std::ofstream(kSettingsFileName, std::ios::binary) << text;
}

bool startSquarePoint(Point* point) { return StartSquarePoint(&point->x, &point->y); }

/** The child's player as the virtual clock moves. */
void play(void*) {
    static int steps = 0, clickPhase = 0, boxes = 0;
    static bool prepared = false, newGameNext = true, paused = false, resumed = false, greenEnded = false,
                dropped = false, boxOpen = false, leaving = false;
    if (++steps > kMaxSteps) _exit(124);
    const bool modal = ModalLoopDepth() > 0;
    if (!prepared) {
        if (gGameState != kGameStateLeaving || modal) return;
        // The teams as the set-up room leaves them: every catalogue made, a network game.
        ResetTeams();
        for (int t = kTeamSlotCount - 1; t >= 0; --t) InitTeamCatalogue(t);
        gRemotePlay = 1;
        prepared = true;
    }
    if (gGameState == kGameStateStarting || gGameState == kGameStateSetup) {
        // No victory condition decides the game: the peer lands nothing, and under the
        // mining stations' condition its team would be out when the objectives are next
        // counted (as soon as a unit is made or lost), before it could leave.
        gVictoryType = kNoVictoryCondition;
        if (modal) {  // the purchase menu
            ClickStep(kDone.x, kDone.y, clickPhase);
            return;
        }
        if (gGameState == kGameStateSetup) {
            static Point start;
            static bool moved = false;
            if (!moved) {
                if (!startSquarePoint(&start)) return;
                int phase = 0;
                ClickStep(start.x, start.y, phase);
                moved = true;
            } else {
                for (int phase = 1; phase != 0;) ClickStep(start.x, start.y, phase);
                moved = false;
            }
        }
        return;
    }
    const bool inGame = gGameState == kGameStateTurnInPlay || gGameState == kGameStateTurnEnded;
    if (inGame) {
        if (gTeams[1].paused && !paused) paused = true, note("paused");
        if (paused && !gTeams[1].paused && !resumed) resumed = true, note("resumed");
        if (resumed && !greenEnded && gTurnTeam != 1 && gTurnNumber > 1) greenEnded = true, note("green ended");
        if (gTeams[1].kind == kTeamEliminated) {
            if (!dropped) dropped = true, note("dropped");
            const bool open = OpenMessageBoxes() > 0;
            if (open && !boxOpen) ++boxes;
            boxOpen = open;
        }
    }
    if (modal) {
        key(kScanEnter);
        return;
    }
    if (gGameState == kGameStateLeaving) {
        if (leaving) {
            // Back from the game (Esc closes its summary), the set-up room is gone (its
            // menus' part), and Exit.
            gLobbyState = 0;
            key(steps % 2 ? kScanEsc : kScanE);
            return;
        }
        if (newGameNext) {
            key(kScanN);
        } else {
            key(kScanU);
            for (int page = 0; page < kSetupPages; ++page) key(kScanEnter);
        }
        newGameNext = !newGameNext;
        return;
    }
    if (!inGame) return;
    if (dropped && steps % 20 == 0 && !leaving) {
        note("boxes " + std::to_string(boxes));
        leaving = true;
    }
    if (leaving) {
        key(kScanEsc);
        return;
    }
    // One Enter ends each of red's turns (one more would end the next team's turn).
    static int32_t endedTurn = -1;
    if (gTurnTeam == gLocalTeam && gGameState == kGameStateTurnInPlay && endedTurn != gTurnNumber) {
        endedTurn = gTurnNumber;
        key(kScanEnter);
    }
}

std::string gExitFile;
void writeExitState() { std::ofstream(gExitFile) << gNetworkStarted << "\n"; }

/** The test's side, in a process of its own (a thread would hold locks across the game's
 *  fork): hosts the session and answers the child's turn ends as green's player until the
 *  stop file appears; the turn ends it heard go into its result file. */
class Host {
public:
    Host(SysNet* net, std::string stopFile) : fNet(loopbackOptions(net)), fStopFile(std::move(stopFile)) {
        fNet.mInitialize();
        fNet.mSetAppInfo(iString("Qel2"), kAppVersion);
        fNet.mSetPlayerInfo(iString("Host"), iString(""));
        fNet.mEnableTransport(iString("IPX"));
        fNet.mCreateSession(iString("room"), 0x20000000, iString(""), 6, nullptr, 0);
        fMe = fNet.mGetMyPlayerId();
        fNet.mGetCurrentSessionId(0x20000000, &fHandle);
    }
    ~Host() { fNet.mShutdown(); }
    int run() {
        while (!stopped() && fTurnEnds < 1) serviceOnce();
        waitMs(1000);
        send(kMsgPause, 1);
        waitMs(3000);
        send(kMsgResume, 1);
        waitMs(3000);
        send(kMsgTurnEnded, 1);
        while (!stopped() && fTurnEnds < 2) serviceOnce();
        waitMs(1000);
        fNet.mLeaveSession(fMe);
        while (!stopped()) serviceOnce();
        return fTurnEnds;
    }

private:
    bool stopped() {
        if (!fStopped && (++fChecks % 64) == 0) fStopped = std::filesystem::exists(fStopFile);
        return fStopped;
    }
    void send(int type, int id, int value = 0) {
        const uint8_t m[6] = {uint8_t(type), uint8_t(id), 0, 1, 0, uint8_t(value)};
        fNet.mSend(0, 2, fHandle, fChild, fMe, m, 6);
    }
    /** Green's start location, 30 squares across from red's square (the map is 112 wide),
     *  landing one Scout. */
    void sendStartFarFrom(const uint8_t* red) {
        const int x = red[8] | (red[9] << 8), y = red[10] | (red[11] << 8);
        const int gx = x < 56 ? x + 30 : x - 30;
        const uint8_t m[5 + 20] = {kMsgStartLocation, 1, 0, 20, 0,
                                   uint8_t(gx), 0, 0, 0, 1, 0, 0, 0,
                                   uint8_t(gx), 0, uint8_t(y), 0, 0, 0, 0, 0,
                                   uint8_t(kScout), 0, 0, 0};
        fNet.mSend(0, 2, fHandle, fChild, fMe, m, sizeof m);
    }
    void waitMs(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stopped() && std::chrono::steady_clock::now() < until) serviceOnce();
    }
    void serviceOnce() {
        fNet.mService(0);
        for (;;) {
            uint8_t b[600];
            int32_t kind = 0, session = 0, to = 0, from = 0, length = 0;
            if (fNet.mReceive(&kind, &session, &to, &from, b, sizeof b, &length) != 0 || length == 0) break;
            fChild = from;
            if (kind == 0 && length >= 6 && b[0] == kMsgTurnEnded && b[1] == 0) ++fTurnEnds;
            // Green meets red at every barrier with the same count.
            if (kind == 0 && length >= 6 && (b[0] == kMsgTurnBarrier || b[0] == kMsgUnitsIdle) && b[1] == 0)
                send(b[0], 1, b[5]);
            // Green chooses its start location once red has chosen, far from red's.
            if (kind == 0 && length >= 5 + 16 && b[0] == kMsgStartLocation && b[1] == 0) sendStartFarFrom(b + 5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    tNetImp fNet;
    std::string fStopFile;
    int32_t fMe = 0, fHandle = 0, fChild = 0;
    int fTurnEnds = 0, fChecks = 0;
    bool fStopped = false;
};

/** Starts the host's process; its id. */
pid_t startHost(const std::string& folder) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    int ends = 0;
    {
        Host host(net.get(), folder + "/stop");
        ends = host.run();
    }
    std::ofstream(folder + "/host.txt") << ends << "\n";
    _exit(0);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NetworkGame, APeerPausesResumesEndsItsTurnAndLeavesOnce) {
    ScratchDir folder;
    auto posix = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    auto probe = posix->openUdp(SysUdpOptions{}, &status);
    ASSERT_NE(probe, nullptr);
    gBroadcastPort = probe->localEndpoint().port;
    probe.reset();
    // The host waits for the game's child in a folder of its own (the game's is made empty).
    ScratchDir hostFolder;
    const pid_t host = startHost(hostFolder.path());
    ASSERT_GT(host, 0);
    // The child runs on the real clock as the host does: on the virtual clock its silence
    // time-outs would run ahead of a host that the machine's load holds back.
    const int child = StartGameInChild(folder.path(), kStepMs, play, [] {
        seat();
        gExitFile = std::filesystem::current_path() / "exit.txt";
        sysAtExit(writeExitState);
    }, true);
    ASSERT_GT(child, 0);
    const int result = WaitGameChild(child);
    std::ofstream(hostFolder.path() + "/stop");
    int hostStatus = -1;
    waitpid(host, &hostStatus, 0);
    EXPECT_EQ(hostStatus, 0);
    EXPECT_GE(std::atoi(fileText(hostFolder.path() + "/host.txt").c_str()), 2) << "red ended its turns";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileText(folder.path() + "/net.txt"), "paused\nresumed\ngreen ended\ndropped\nboxes 1\n");
    EXPECT_EQ(fileText(folder.path() + "/exit.txt"), "0\n") << "closed at the program's depth";
}

}  // namespace
