// Two runs of the built peer on this machine's loopback: one hosts, the other finds the
// session by broadcast, joins it and sends a typed line, which the host prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sysnet.h"
#include "platform/systime.h"
#include "tests/support/testpaths.h"

extern char** environ;

namespace {

/** Every step waits at most this long; the whole meeting takes about a second. */
constexpr uint32_t kStepMs = 10000;

/** One run of the peer with its input and output (standard error with it) on pipes. */
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        // Broadcasts stay on this machine; the LAN carrier's ports come from the command line.
        std::vector<std::string> env{"QEL2_NET_BROADCAST=127.255.255.255"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QEL2_NET_BROADCAST=", 19) != 0 && std::strncmp(*e, "QEL2_LAN_", 9) != 0)
                env.emplace_back(*e);
        std::vector<std::string> argv{testPath("QEL2PEER_PROGRAM")};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argp, envp;
        for (std::string& a : argv) argp.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argp.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        if (posix_spawn(&fPid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        fIn = in[1];
        fOut = out[0];
    }
    ~PeerProcess() {
        closeInput();
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        if (fOut >= 0) ::close(fOut);
    }
    bool started() const { return fPid > 0; }
    void type(const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(::write(fIn, text.data(), text.size()), ssize_t(text.size()));
    }
    void closeInput() {
        if (fIn >= 0) ::close(fIn);
        fIn = -1;
    }
    /** Reads the output until a line holds the text: true, or false after ms. */
    bool waitFor(const std::string& text, uint32_t ms) {
        uint32_t start = sysTicks();
        while (fOutput.find(text) == std::string::npos) {
            uint32_t spent = sysTicks() - start;
            if (spent >= ms || !readSome(ms - spent)) return false;
        }
        return true;
    }
    /** The exit status once the program has ended within ms, else -1 (and it is ended). */
    int exitStatus(uint32_t ms) {
        uint32_t start = sysTicks();
        for (;;) {
            readSome(0);
            int status = 0;
            if (::waitpid(fPid, &status, WNOHANG) == fPid) {
                fPid = -1;
                while (readSome(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (uint32_t(sysTicks() - start) >= ms) return -1;
            sysSleep(10);
        }
    }
    const std::string& output() const { return fOutput; }

private:
    bool readSome(uint32_t ms) {
        pollfd p{fOut, POLLIN, 0};
        if (::poll(&p, 1, int(ms)) <= 0) return false;
        char buffer[1024];
        ssize_t n = ::read(fOut, buffer, sizeof buffer);
        if (n <= 0) return false;
        fOutput.append(buffer, size_t(n));
        return true;
    }
    pid_t fPid = -1;
    int fIn = -1, fOut = -1;
    std::string fOutput;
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
