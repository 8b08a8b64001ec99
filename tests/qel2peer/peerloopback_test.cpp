// Two runs of the built peer on this machine's loopback: one hosts, the other finds the
// session by broadcast, joins it and sends a typed line, which the host prints.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sysnet.h"
#include "platform/systime.h"
#include "tests/support/childprocess.h"
#include "tests/support/testpaths.h"

namespace {

/** Every step waits at most this long; the whole meeting takes about a second. */
constexpr uint32_t kStepMs = 10000;

/** One run of the peer. Broadcasts stay on this machine; the LAN carrier's ports come from
 *  the command line. */
class PeerProcess : public ChildProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args)
        : ChildProcess(testPath("QEL2PEER_PROGRAM"), args, {"QEL2_NET_BROADCAST=127.255.255.255"},
                       {"QEL2_NET_BROADCAST=", "QEL2_LAN_"}) {}
    void type(const std::string& line) { ASSERT_TRUE(ChildProcess::type(line)); }
};

/** A UDP port that nothing on this machine holds just now. */
uint16_t freePort() {
    std::unique_ptr<SysNet> net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    auto probe = net->openUdp(SysUdpOptions{}, &status);
    return probe ? probe->localEndpoint().port : 0;
}

class PeerLoopback : public testing::TestWithParam<const char*> {};

TEST_P(PeerLoopback, AJoinersLineReachesTheHost) {
    ::signal(SIGPIPE, SIG_IGN);
    uint16_t port = freePort();
    ASSERT_NE(port, 0);
    std::vector<std::string> common{"--transport", GetParam(), "--port", std::to_string(port)};
    auto with = [&](std::vector<std::string> words) {
        words.insert(words.begin(), common.begin(), common.end());
        return words;
    };
    PeerProcess host(with({"host", "battle", "Ann"}));
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitFor("hosting \"battle\"", kStepMs)) << host.output();
    PeerProcess joiner(with({"join", "battle", "Bob"}));
    ASSERT_TRUE(joiner.started());
    ASSERT_TRUE(joiner.waitFor("* members: Ann (host), Bob (you)", kStepMs)) << joiner.output();
    EXPECT_TRUE(host.waitFor("* Bob joined (player 2)", kStepMs)) << host.output();

    joiner.type("hello there");
    EXPECT_TRUE(host.waitFor("Bob: hello there\n", kStepMs)) << host.output();
    host.type("welcome");
    EXPECT_TRUE(joiner.waitFor("Ann: welcome\n", kStepMs)) << joiner.output();

    // The joiner's end of input takes it out of the session; the host's quit line ends it.
    joiner.closeInput();
    EXPECT_EQ(joiner.exitStatus(kStepMs), 0) << joiner.output();
    EXPECT_NE(joiner.output().find("left the session"), std::string::npos) << joiner.output();
    EXPECT_TRUE(host.waitFor("* Bob left (player 2)", kStepMs)) << host.output();
    host.type("/quit");
    EXPECT_EQ(host.exitStatus(kStepMs), 0) << host.output();
    EXPECT_EQ(host.output().find("/quit"), std::string::npos) << host.output();
}

INSTANTIATE_TEST_SUITE_P(Transports, PeerLoopback, testing::Values("IP", "IPX"));

TEST(PeerProgram, ABadCommandLineGivesTheUsageAndStatus2) {
    PeerProcess peer({"--transport", "Modem", "list"});
    ASSERT_TRUE(peer.started());
    EXPECT_EQ(peer.exitStatus(kStepMs), 2);
    EXPECT_NE(peer.output().find("usage: qel2peer"), std::string::npos) << peer.output();
}

}  // namespace
