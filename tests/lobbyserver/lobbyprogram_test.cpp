// The qel2lobby program itself, started as a player would start it: on a scratch account
// file and a free loopback port, with a game's network object talking to it over this
// machine's own UDP; an account is created, logs on, lists and connects the server, plays a
// game's begin and end lines; the program stops on its signal and leaves the account file
// with the new counts and no password.
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "net/netimp.h"
#include "net/netstatus.h"
#include "platform/sysnet.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"

namespace {

/** The lobby program running as a child, its standard output read line by line. */
class LobbyProgram {
public:
    explicit LobbyProgram(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        const std::string program = testPath("QEL2_LOBBY_PROGRAM");
        fPid = fork();
        if (fPid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        fOut = out[0];
    }
    ~LobbyProgram() {
        if (fPid > 0 && !fWaited) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        if (fOut >= 0) close(fOut);
    }
    /** The next line it printed; empty at its end or when none comes within 10 s. */
    std::string line() {
        std::string text;
        for (;;) {
            pollfd p{fOut, POLLIN, 0};
            char c = 0;
            if (fOut < 0 || poll(&p, 1, kLineWaitMs) <= 0 || read(fOut, &c, 1) != 1) return text;
            fPrinted += c;
            if (c == '\n') return text;
            text += c;
        }
    }
    /** Stops it with the signal a terminal or service manager sends: its exit status. */
    int stop() {
        kill(fPid, SIGTERM);
        return wait();
    }
    /** Waits for its end (at most 10 s, then it is killed): its exit status. */
    int wait() {
        int status = 0;
        for (int waited = 0; waitpid(fPid, &status, WNOHANG) == 0; waited += 10) {
            if (waited >= kLineWaitMs) {
                kill(fPid, SIGKILL);
                waitpid(fPid, &status, 0);
                break;
            }
            usleep(10000);
        }
        fWaited = true;
        while (!line().empty()) {}
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    }
    const std::string& printed() const { return fPrinted; }
    bool started() const { return fPid > 0 && fOut >= 0; }

private:
    static constexpr int kLineWaitMs = 10000;
    pid_t fPid = -1;
    int fOut = -1;
    bool fWaited = false;
    std::string fPrinted;
};

struct Client : tNetCallback {
    void mOnPlayerEvent(int32_t, tPlayer*) override {}
    void mOnSessionEvent(int32_t, iString, int32_t, int32_t) override {}
    void mOnConnectionStatus(int32_t) override {}
    int32_t mOnUnknownAccount() override { return create ? 6100 : 6101; }
    bool create = false;
};

TEST(LobbyProgram, ServesAnAccountFromItsFileOverLoopbackAndStopsOnItsSignal) {
    ScratchDir scratch;
    const std::string accounts = scratch.path() + "/accounts";
    LobbyProgram lobby({accounts, "--port", "0", "--address", "127.0.0.1"});
    ASSERT_TRUE(lobby.started());
    EXPECT_EQ(lobby.line(), "serving QuorumFinder7 as Root Server");
    const std::string listening = lobby.line();
    int port = 0;
    ASSERT_EQ(std::sscanf(listening.c_str(), "listening on UDP port %d", &port), 1) << listening;
    ASSERT_GT(port, 0);

    auto loopback = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    tNetOptions o;
    o.net = loopback.get();
    o.ipPort = 0;  // any free port of this machine
    tNetImp game(o);
    Client callback;
    ASSERT_EQ(game.mInitialize(), kNetOk);
    game.mSetAppInfo(iString("Qel2"), 284);
    game.mSetCallback(&callback);
    ASSERT_EQ(game.mEnableTransport(iString("IP")), kNetOk);
    game.mSetPlayerInfo(iString("zed"), iString("hunter2"));
    const std::string root = "127.0.0.1:" + std::to_string(port);
    std::vector<iString> servers;
    EXPECT_EQ(game.mEnumerateServers(&servers, iString(root.c_str())), 6001) << "no such account, declined";
    callback.create = true;
    ASSERT_EQ(game.mEnumerateServers(&servers, iString(root.c_str())), kNetOk);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_STREQ(servers[0].text(), "Root Server");
    ASSERT_EQ(game.mConnectServer(servers[0], iString()), kNetOk);
    ASSERT_EQ(game.mCreateSession(iString("battle"), 0, iString(), 4, nullptr, 0), kNetOk);
    int32_t session = 0;
    game.mGetCurrentSessionId(int32_t(kSessionGame), &session);
    const int32_t me = game.mGetMyPlayerId();
    EXPECT_EQ(game.mServerBegin(session, me, 1), kNetOk);
    EXPECT_EQ(game.mServerRank(session, me, iString("1-0-0-1016")), kNetOk);
    EXPECT_EQ(game.mServerBegin(session, me, 0), kNetOk);
    game.mService(500);
    EXPECT_EQ(game.mLeaveSession(me), kNetOk);
    EXPECT_EQ(game.mDisconnectServer(), kNetOk);
    game.mShutdown();

    EXPECT_EQ(lobby.stop(), 0);
    const std::string out = lobby.printed();
    EXPECT_NE(out.find("zed: create Qel2 ******"), std::string::npos) << out;
    EXPECT_NE(out.find("zed: end Qel2 ******"), std::string::npos) << out;
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << "shown only as asterisks";
    const std::string file = scratch.read("accounts");
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << "kept only as a digest";
    EXPECT_NE(file.find("zed\t"), std::string::npos);
    EXPECT_NE(file.find("\t1-0-0-1016\t1\t1\t"), std::string::npos) << file;
}

TEST(LobbyProgram, RefusesToStartWithoutAnAccountFileOrOnAPortInUse) {
    ScratchDir scratch;
    {
        LobbyProgram none({"--port", "0"});
        ASSERT_TRUE(none.started());
        EXPECT_EQ(none.wait(), 2);
    }
    auto loopback = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysUdpOptions options;
    SysNetStatus status;
    auto held = loopback->openUdp(options, &status);
    ASSERT_TRUE(held);
    LobbyProgram busy({scratch.path() + "/accounts", "--port", std::to_string(held->localEndpoint().port)});
    ASSERT_TRUE(busy.started());
    EXPECT_EQ(busy.wait(), 1);
    EXPECT_EQ(busy.printed(), "") << "it did not start serving";
}

}  // namespace
