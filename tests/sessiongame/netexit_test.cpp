// The exit of a game whose network was started, as the player meets it: the game's main in
// a child process starts its network library on the local-network transport (its own LAN
// ports), then the main menu's Exit closes the port at the program's depth (the library
// shut down, the transport closed) before the closing pictures, which keys pass, and the
// program ends with status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "multiplayer/remoteplay.h"
#include "net/netimp.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/sysnet.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"

namespace {

constexpr uint8_t kScanE = 0x12;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint32_t kStepMs = 500;
constexpr int kMaxSteps = 2000;

/** At the main menu: the network is started and the local-network transport enabled, then
 *  E leaves the menu; Enter passes the closing pictures. */
void step(void*) {
    static int steps = 0;
    static bool started = false;
    if (++steps > kMaxSteps) _exit(124);
    if (!started && gGameState == kGameStateLeaving && ModalLoopDepth() == 0) {
        RMT_InitNetwork();
        const int32_t enabled = ConnectExt(kConnectIPX);
        auto* net = static_cast<tNetImp*>(theNet);
        std::ofstream("started.txt") << enabled << " " << gNetworkStarted << " " << (net->activeTransport() != nullptr)
                                     << "\n";
        started = true;
        sysInjectKey(kScanE, true);
        sysInjectKey(kScanE, false);
        return;
    }
    if (started) {
        sysInjectKey(kScanEnter, true);
        sysInjectKey(kScanEnter, false);
    }
}

/** The state the exit left, written by the last of the exit handlers (after the port's close). */
void writeExitState() {
    auto* net = static_cast<tNetImp*>(theNet);
    std::ofstream("exit.txt") << gNetworkStarted << " " << int(GetRemotePlay()->transportEnabled) << " "
                              << (net && net->activeTransport() != nullptr) << "\n";
}

std::string line(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(NetworkExit, TheMainMenusExitClosesTheStartedNetworkAtTheProgramsDepth) {
    ScratchDir folder;
    // A free port for the LAN broadcasts, so that no other game on this machine hears them.
    SysNetStatus status;
    auto posix = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    auto probe = posix->openUdp(SysUdpOptions{}, &status);
    ASSERT_NE(probe, nullptr);
    const std::string port = std::to_string(probe->localEndpoint().port);
    probe.reset();
    const int result = RunGameInChild(folder.path(), kStepMs, step, [&] {
        setenv("QEL2_LAN_BROADCAST_PORT", port.c_str(), 1);
        sysAtExit(writeExitState);  // the oldest handler but the clock's: it runs after the close
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(line(folder.path() + "/started.txt"), "0 1 1") << "the network ran before the exit";
    EXPECT_EQ(line(folder.path() + "/exit.txt"), "0 0 0") << "closed at the program's depth";
}

}  // namespace
