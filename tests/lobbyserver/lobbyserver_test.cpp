// The test lobby server in the same process as a game's network object, on the virtual
// clock: logons and account creation from its account file, the directory it gives, the
// account lines of a game played on it, and the account file itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/net/netharness.h"
#include "tests/support/scratch.h"
#include "tools/lobbyserver/lobbyserver.h"
#include "tools/lobbyserver/sha256.h"

namespace {

/** The lobby server on the harness's instance 0 with the account file, serviced with the
 *  harness. */
std::unique_ptr<LobbyServer> startLobbyServer(NetHarness& h, LobbyAccounts& accounts, const std::string& file) {
    accounts.load(file, nullptr);
    tNetAddress a = h[0].activeTransport()->mGetLocalAddress();
    uint32_t ip = 0;
    uint16_t port = 0;
    std::memcpy(&ip, a.fArea + 4, 4);
    std::memcpy(&port, a.fArea + 2, 2);
    auto server = std::make_unique<LobbyServer>(h[0], accounts, nullptr, ip, port);
    EXPECT_EQ(server->start(), 0);
    LobbyServer* s = server.get();
    h.extraService = [s] { s->poll(); };
    return server;
}

/** Instance 0 runs the lobby server on the account file "accounts"; instance 1 is a game
 *  whose player is "alice". */
class LobbyServerFixture {
public:
    LobbyServerFixture() : h(2, 1, 1000, false, "IP") {
        server = startLobbyServer(h, accounts, scratch.path() + "/accounts");
        server->clock = [this] { return now; };
        h[1].mSetCallback(&game);
        h[1].mSetPlayerInfo(iString("alice"), iString("secret"));
    }
    int32_t logon(std::vector<iString>* names = nullptr) {
        std::vector<iString> none;
        return h[1].mEnumerateServers(names ? names : &none, iString("10.0.0.1"));
    }
    void createAlice() {
        game.accountChoice = 6100;
        ASSERT_EQ(logon(), 0);
        game.accountChoice = 6101;
    }
    /** Alice's account made, she connects to the server, opens the game "battle" on it and
     *  sends its begin line: the session handle and her player id there. */
    void beginGame(int32_t* handle, int32_t* me) {
        createAlice();
        tNetImp& g = h[1];
        ASSERT_EQ(g.mConnectServer(iString("Root Server"), iString()), 0);
        ASSERT_EQ(g.mCreateSession(iString("battle"), 0, iString(), 4, nullptr, 0), 0);
        g.mGetCurrentSessionId(int32_t(kSessionGame), handle);
        *me = g.mGetMyPlayerId();
        ASSERT_EQ(g.mServerBegin(*handle, *me, 1), 0);
    }

    ScratchDir scratch;
    NetHarness h;
    LobbyAccounts accounts;
    std::unique_ptr<LobbyServer> server;
    EventLog game;
    int64_t now = 1000000;
};

}  // namespace

TEST(LobbyServer, AnAccountIsCreatedThenLogsOnAndListsTheServer) {
    LobbyServerFixture f;
    EXPECT_EQ(f.logon(), 6001);  // unknown, and the player declines
    f.game.accountChoice = 6100;
    std::vector<iString> names;
    ASSERT_EQ(f.logon(&names), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0].text(), "Root Server");
    LobbyAccount* a = f.accounts.find("alice");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "0-0-0-0");
    EXPECT_EQ(a->inUse, 0);  // it left the directory again
    // The file holds a salted digest, never the password.
    std::string file = f.scratch.read("accounts");
    EXPECT_NE(file.find("alice\t"), std::string::npos);
    EXPECT_EQ(file.find("secret"), std::string::npos);

    // The next logon finds the account; a wrong password does not.
    f.game.accountChoice = 6101;
    EXPECT_EQ(f.logon(), 0);
    f.h[1].mSetPlayerInfo(iString("alice"), iString("wrong"));
    EXPECT_EQ(f.logon(), 6002);
}

TEST(LobbyServer, RevokedAndInUseAccountsAreRefused) {
    LobbyServerFixture f;
    f.createAlice();
    LobbyAccount* a = f.accounts.find("alice");
    a->revokedUntil = f.now + 61;
    EXPECT_EQ(f.logon(), 6004);
    int32_t seconds = 0;
    f.h[1].mGetAccountInfo(&seconds);
    EXPECT_EQ(seconds, 61);
    a->revokedUntil = -1;
    EXPECT_EQ(f.logon(), 6004);
    f.h[1].mGetAccountInfo(&seconds);
    EXPECT_EQ(seconds, 0);  // for good
    a->revokedUntil = f.now - 1;  // over
    a->inUse = 1;
    EXPECT_EQ(f.logon(), 6006);
    a->inUse = 0;
    EXPECT_EQ(f.logon(), 0);
}

TEST(LobbyServer, AGamePlayedOnTheServerCountsInTheAccount) {
    LobbyServerFixture f;
    tNetImp& game = f.h[1];
    int32_t handle = 0, me = 0;
    f.beginGame(&handle, &me);
    EXPECT_EQ(game.mServerRank(handle, me, iString("1-0-0-1516")), 0);
    EXPECT_EQ(game.mServerLog(handle, me, iString("alice won")), 0);
    EXPECT_EQ(game.mServerBegin(handle, me, 0), 0);
    EXPECT_EQ(game.mServerBegin(handle, me, 0), 0);  // the end line is sent; the count stays
    f.h.run(500);
    LobbyAccount* a = f.accounts.find("alice");
    EXPECT_EQ(a->begun, 1);
    EXPECT_EQ(a->ended, 1);
    EXPECT_EQ(a->text, "1-0-0-1516");
    EXPECT_NE(f.scratch.read("accounts").find("1-0-0-1516\t1\t1\t"), std::string::npos);

    // Lines with another password change nothing.
    game.mSetPlayerInfo(iString("alice"), iString("guess"));
    int refused = f.server->linesRefused();
    EXPECT_EQ(game.mServerBegin(handle, me, 1), 0);
    f.h.run(500);
    EXPECT_EQ(a->begun, 1);
    EXPECT_EQ(f.server->linesRefused(), refused + 1);
    EXPECT_EQ(game.mDisconnectServer(), 0);
}

TEST(LobbyServer, LinesAreReadAndShownWithoutTheirPasswords) {
    struct Case {
        const char* text;
        bool read;
        const char* shown;
    };
    const Case cases[] = {
        {"pass Qel2 secret 0000000000001001", true, "pass Qel2 ****** 0000000000001001"},
        {"create Qel2 secret 0000000000001001", true, "create Qel2 ****** 0000000000001001"},
        {"rank Qel2 alice secret 1-0-0-1516", true, "rank Qel2 ******"},
        {"end Qel2 alice secret", true, "end Qel2 ******"},
        {"list", true, "list"},
        {"log alice won", true, "log alice won"},
        {"", false, ""},
        {" pass", false, ""},
        {"pass\nQel2", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LobbyLine line;
        std::string text(c.text);
        ASSERT_EQ(LobbyReadLine(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), &line), c.read);
        if (c.read) EXPECT_EQ(LobbyMaskLine(line), c.shown);
    }
    std::string longLine(461, 'x');
    LobbyLine line;
    EXPECT_FALSE(LobbyReadLine(reinterpret_cast<const uint8_t*>(longLine.data()), 461, &line));
}

TEST(LobbyServer, TheAccountFileKeepsLinesItCannotReadAndStartsWithNobodyLoggedOn) {
    ScratchDir scratch;
    scratch.write("accounts", "# operator's note\nbob\tab$cd\t2-1-0-1500\t3\t3\t0\t1\nbroken line\n");
    LobbyAccounts accounts;
    ASSERT_TRUE(accounts.load(scratch.path() + "/accounts", nullptr));
    ASSERT_EQ(accounts.all().size(), 1u);
    EXPECT_EQ(accounts.all()[0].inUse, 0);
    EXPECT_EQ(accounts.all()[0].begun, 3);
    ASSERT_TRUE(accounts.save(nullptr));
    std::string file = scratch.read("accounts");
    EXPECT_NE(file.find("# operator's note\n"), std::string::npos);
    EXPECT_NE(file.find("broken line\n"), std::string::npos);
    EXPECT_NE(file.find("bob\tab$cd\t2-1-0-1500\t3\t3\t0\t0\n"), std::string::npos);
}

TEST(LobbyServer, PasswordDigestsAreSaltedAndCheckedWhole) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    std::string d1 = LobbyDigestPassword("secret"), d2 = LobbyDigestPassword("secret");
    EXPECT_NE(d1, d2);
    EXPECT_TRUE(LobbyPasswordMatches(d1, "secret"));
    EXPECT_FALSE(LobbyPasswordMatches(d1, "secret2"));
    EXPECT_FALSE(LobbyPasswordMatches("nodollar", "secret"));
}

TEST(LobbyServer, ALineSentJustBeforeLeavingTheGameStillCounts) {
    // The network object handles a member's leave as it arrives, while the member's lines
    // before it wait for the server's next poll: the end of a game and the leave after it
    // arrive together.
    LobbyServerFixture f;
    tNetImp& game = f.h[1];
    int32_t handle = 0, me = 0;
    f.beginGame(&handle, &me);
    f.h.run(500);
    LobbyAccount* a = f.accounts.find("alice");
    ASSERT_EQ(a->begun, 1);
    const int refused = f.server->linesRefused();
    f.h.extraService = nullptr;  // the server reads its lines when polled below
    EXPECT_EQ(game.mServerBegin(handle, me, 0), 0);
    EXPECT_EQ(game.mLeaveSession(me), 0);
    f.h.run(500);
    f.server->poll();
    EXPECT_EQ(a->ended, 1);
    EXPECT_EQ(f.server->linesRefused(), refused);
    EXPECT_EQ(game.mDisconnectServer(), 0);
}


/** The lobby server on instance 0 and two of its clients, alice (1) and bob (2), logged on
 *  and connected to it, in a channel "talk" that alice opened and bob joined. */
class TwoClientsInAChannel {
public:
    TwoClientsInAChannel() : h(3, 1, 1000, false, "IP") {
        server = startLobbyServer(h, accounts, scratch.path() + "/accounts");
        for (int i = 1; i <= 2; ++i) {
            h.log(i).accountChoice = 6100;
            h[i].mSetPlayerInfo(iString(kNames[i]), iString("secret"));
            std::vector<iString> servers;
            EXPECT_EQ(h[i].mEnumerateServers(&servers, iString("10.0.0.1")), 0) << kNames[i];
            EXPECT_EQ(h[i].mConnectServer(iString("Root Server"), iString()), 0) << kNames[i];
        }
        EXPECT_EQ(h[1].mCreateLobby(iString("talk"), 0, iString(), 8), 0);
        std::vector<tSession*> lobbies;
        EXPECT_EQ(h[2].mEnumerateLobbies(0, &lobbies, 1), 0);
        EXPECT_EQ(lobbies.size(), 1u);
        if (!lobbies.empty()) EXPECT_EQ(h[2].mJoinLobby(lobbies[0]->fHandle, 0, iString()), 0);
        for (tSession* s : lobbies) delete s;
        h[1].mGetCurrentSessionId(int32_t(kSessionLobby), &channel);
    }
    static constexpr const char* kNames[] = {"", "alice", "bob"};
    ScratchDir scratch;
    NetHarness h;
    LobbyAccounts accounts;
    std::unique_ptr<LobbyServer> server;
    int32_t channel = 0;
};

TEST(LobbyServer, AChannelsChatLineReachesEveryMemberWithItsWriter) {
    TwoClientsInAChannel f;
    NetHarness& h = f.h;
    const char* const* names = TwoClientsInAChannel::kNames;
    const int32_t channel = f.channel;
    const int32_t alice = h[1].mGetMyPlayerId();
    const uint8_t line[] = {'a', 'l', 'i', 'c', 'e', ':', ' ', 'h', 'i', 0, 0x34, 0x12};
    ASSERT_EQ(h[1].mSend(1, 2, channel, 0, alice, line, int32_t(sizeof line)), 0);
    h.run(500);
    EXPECT_EQ(f.server->chatLinesRelayed(), 1);
    for (int i = 1; i <= 2; ++i) {
        uint8_t buffer[tNetImp::kMaxUserData];
        int32_t kind = -1, session = 0, to = 0, from = 0, length = 0;
        bool found = false;
        while (!found && h[i].mReceive(&kind, &session, &to, &from, buffer, int32_t(sizeof buffer), &length) == 0 &&
               length > 0)
            found = kind == 1;
        ASSERT_TRUE(found) << names[i];
        EXPECT_EQ(from, alice) << names[i];
        ASSERT_EQ(length, int32_t(sizeof line) + 1) << "the bytes as sent, and the receiver's zero byte";
        EXPECT_EQ(std::memcmp(buffer, line, sizeof line), 0) << names[i];
    }
}

TEST(LobbyServer, ClientsGoOnWithTheServerAfterLeavingAChannelItsHostLeftFirst) {
    // The channel's host (alice) leaves first, so bob holds the role when he leaves; then
    // alice, no longer in any session here, opens a game on the same connection.
    TwoClientsInAChannel f;
    EXPECT_EQ(f.h[1].mLeaveLobby(f.h[1].mGetMyPlayerId()), 0);
    EXPECT_EQ(f.h[2].mLeaveLobby(f.h[2].mGetMyPlayerId()), 0) << "the server still serves the channel";
    f.h.run(2000, 10);
    EXPECT_EQ(f.h[1].mCreateSession(iString("battle"), 0, iString(), 6, nullptr, 0), 0)
        << "the server kept alice and her channel to it";
    std::vector<tSession*> games;
    EXPECT_EQ(f.h[2].mEnumerateSessions(0, &games, 1), 0);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(f.h[2].mJoinSession(games[0]->fHandle, 0, iString()), 0);
    for (tSession* s : games) delete s;
    for (int i = 1; i <= 2; ++i)
        for (int32_t code : f.h.log(i).statuses) EXPECT_NE(code, 6010) << TwoClientsInAChannel::kNames[i];
}

TEST(LobbyServer, AGameMessageLostJustBeforeItsSenderLeavesStillArrives) {
    // The leave goes to the server, the message to the other player: the message, lost on
    // its first way, is sent again before the sender leaves.
    TwoClientsInAChannel f;
    NetHarness& h = f.h;
    EXPECT_EQ(h[1].mLeaveLobby(h[1].mGetMyPlayerId()), 0);
    EXPECT_EQ(h[2].mLeaveLobby(h[2].mGetMyPlayerId()), 0);
    ASSERT_EQ(h[1].mCreateSession(iString("battle"), 0, iString(), 6, nullptr, 0), 0);
    std::vector<tSession*> games;
    ASSERT_EQ(h[2].mEnumerateSessions(0, &games, 1), 0);
    ASSERT_EQ(games.size(), 1u);
    ASSERT_EQ(h[2].mJoinSession(games[0]->fHandle, 0, iString()), 0);
    for (tSession* s : games) delete s;
    h.run(1000, 5);
    int32_t handle = 0;
    h[2].mGetCurrentSessionId(int32_t(kSessionGame), &handle);
    const int32_t alice = h[2].mFindPlayerInSession(handle, iString("alice"));
    const int32_t bob = h[2].mGetMyPlayerId();
    SysLinkFaults lost;
    lost.lossPerMille = 1000;
    // The link from bob to alice, by their "IP" addresses.
    auto ipEndpoint = [&h](int i) { return SysNetEndpoint{hostIp(i), getNetWord(h.address(i).fArea, 2)}; };
    auto setLink = [&](const SysLinkFaults& faults) {
        h.network.host(hostIp(2)).faults().setLink(ipEndpoint(2), ipEndpoint(1), faults);
    };
    const uint8_t hi[] = {'h', 'i'}, bye[] = {'b', 'y', 'e'};
    ASSERT_EQ(h[2].mSend(0, 2, handle, alice, bob, hi, int32_t(sizeof hi)), 0);  // opens the channel
    h.run(500, 5);
    setLink(lost);
    h.seen[1].clear();
    ASSERT_EQ(h[2].mSend(0, 2, handle, alice, bob, bye, int32_t(sizeof bye)), 0);
    h.run(20, 5);
    ASSERT_EQ(h.count(1, 23), 0) << "the first sending is lost";
    setLink(SysLinkFaults{});
    EXPECT_EQ(h[2].mLeaveSession(bob), 0);
    h.running[2] = false;  // the player quits the program
    h.run(3000, 5);
    uint8_t buffer[tNetImp::kMaxUserData];
    int32_t kind = -1, session = 0, to = 0, from = 0, length = 0;
    bool got = false;
    while (!got && h[1].mReceive(&kind, &session, &to, &from, buffer, int32_t(sizeof buffer), &length) == 0 &&
           length > 0)
        got = kind == 0 && length == int32_t(sizeof bye) && std::memcmp(buffer, bye, sizeof bye) == 0;
    EXPECT_TRUE(got);
}
