// The lobby-server side of the network object: the root server's directory, the logon
// answers, connecting by name and saying goodbye, against a second instance in the same
// process that plays the root server with scripted answers, on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/netserver.h"
#include "tests/net/netharness.h"

namespace {


/** Instance 0 serves the directory session with its player "Root Server" and answers each
 *  line with the next scripted answer ("" stays silent); instance 1 is the game. */
class LobbyFixture {
public:
    // Sets up both ends before any test line is sent. The hook captures this, so a fixture must
    // stay where it was built, and it answers only while instance 0 runs: clearing h.running[0]
    // silences the root server altogether.
    explicit LobbyFixture(const char* transport = "IP") : h(2, 1, 1000, false, transport) {
        tNetImp& root = h[0];
        root.mSetPlayerInfo(iString("Root Server"), iString());
        root.mSetAppInfo(iString("QuorumFinder7"), 0);
        EXPECT_EQ(root.mCreateSession(iString("QuorumFinder7"), 0, iString(), 64, nullptr, 0), 0);
        root.mGetCurrentSessionId(int32_t(kSessionGame), &directory);
        rootId = root.mGetMyPlayerId();
        h[1].mSetCallback(&game);
        h[1].mSetPlayerInfo(iString("alice"), iString("secret"));
        h.extraService = [this] {
            if (h.running[0]) answer();
        };
    }

    // Drains everything waiting at the root server, keeping each line for the tests to compare. A
    // "list" is met with the server record first and the scripted answer second, so the record is
    // on its way before the client reads that the list is complete.
    void answer() {
        uint8_t buffer[600];
        int32_t kind = 0, session = 0, to = 0, from = 0, length = 0;
        while (h[0].mReceive(&kind, &session, &to, &from, buffer, sizeof buffer, &length) == 0 && length > 0) {
            std::string line(reinterpret_cast<char*>(buffer), size_t(length));
            lines.push_back(line);
            if (line == "list" && announce) {
                tNetAddress a = h[0].activeTransport()->mGetLocalAddress();
                tPlayer server;
                server.fName = iString("Root Server");
                // The four address bytes lie at offset 4 of the area and the two port bytes at
                // offset 2. Both are copied as they stand, with no change of byte order.
                std::memcpy(&server.fIpAddress, a.fArea + 4, 4);
                std::memcpy(&server.fPort, a.fArea + 2, 2);
                EXPECT_EQ(h[0].mAnnounceServer(from, rootId, 0, server), 0);
            }
            std::string reply;
            // Every received line uses up one script entry, an empty one included, so "" silences
            // exactly one turn. Once the script runs out, further lines get no answer.
            if (next < script.size()) reply = script[next++];
            if (!reply.empty())
                h[0].mSend(0, 2, session, from, rootId, reinterpret_cast<const uint8_t*>(reply.data()),
                           int32_t(reply.size()));
        }
    }

    int32_t enumerate(std::vector<iString>* names = nullptr) {
        std::vector<iString> none;
        return h[1].mEnumerateServers(names ? names : &none, iString("10.0.0.1"));
    }

    NetHarness h;
    EventLog game;
    int32_t directory = 0, rootId = 0;
    std::vector<std::string> script, lines;
    size_t next = 0;
    bool announce = true;
};

// The counts start at -1, so a call that leaves them unwritten fails the comparison instead of
// passing as zero.
void expectAccount(tNetImp& n, const char* text, int32_t begun, int32_t ended) {
    iString account;
    int32_t b = -1, e = -1;
    n.mGetMyPlayerName(&account, &b, &e);
    EXPECT_STREQ(account.text(), text);
    EXPECT_EQ(b, begun);
    EXPECT_EQ(e, ended);
}

bool hasStatus(const EventLog& log, int32_t code) {
    for (int32_t c : log.statuses)
        if (c == code) return true;
    return false;
}

}  // namespace

// Follows one complete read: the first script entry answers the "pass" line and the second the
// "list" line. The name learned that way then serves for a connection by name, which depends on
// the list surviving the disconnect.
TEST(NetLobby, TheDirectoryIsReadThroughTheRootServerAndEndsDisconnected) {
    LobbyFixture f;
    f.script = {"ok 3-1-0-1510 4 4", "ok"};
    std::vector<iString> names;
    ASSERT_EQ(f.enumerate(&names), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0].text(), "Root Server");
    std::vector<int32_t> reports;
    // Keeps only the 6000 to 6099 reports, so that other statuses cannot disturb the comparison of
    // their order.
    for (int32_t c : f.game.statuses)
        if (c >= 6000 && c < 6100) reports.push_back(c);
    EXPECT_EQ(reports, (std::vector<int32_t>{6008, 6000, 6007, 6009}));
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], "pass Qel2 secret 0000000000001001");
    EXPECT_EQ(f.lines[1], "list");
    EXPECT_EQ(f.h[1].connectionMode(), 0);
    EXPECT_EQ(f.h[1].fServerConnected, 0);
    EXPECT_STREQ(f.h[1].fAppName.text(), "Qel2");  // the application is its own again

    expectAccount(f.h[1], "3-1-0-1510", 4, 4);  // as the logon answer told it

    // A listed server is connected to by name: the client of a lobby server.
    EXPECT_EQ(f.h[1].mConnectServer(iString("Nowhere"), iString()), 12);
    EXPECT_EQ(f.h[1].mConnectServer(iString("Root Server"), iString()), 0);
    EXPECT_EQ(f.h[1].connectionMode(), 1);
    ASSERT_NE(f.h[1].fServerPlayer, nullptr);
    EXPECT_EQ(f.h[1].fServerPlayer->fUniqueId, f.h[0].fMachineId);
    // Its goodbye is answered, and the connection mode goes back to none.
    EXPECT_EQ(f.h[1].mDisconnectServer(), 0);
    EXPECT_EQ(f.h[1].fGoodbyeAcked, 1);
    EXPECT_EQ(f.h[1].connectionMode(), 0);
    EXPECT_EQ(f.h[1].fServerPlayer, nullptr);
}

// Each case gets a fresh fixture and one scripted conversation. The rows show that the answer word
// is matched without regard to case, that an "ok" lacking one of its three fields or holding a
// non-number gives 26, and that silence gives the same result.
TEST(NetLobby, LogonAnswersGiveTheirResults) {
    struct Case {
        std::vector<std::string> script;
        // Handed to the game's log as its accountChoice. It matters once the answer is "unknown":
        // 6100 leads to a "create" line, 6101 ends with 6001 and 0 ends with 22.
        int32_t choice;
        int32_t result;
        // The number after "badacct", as in 300 for "badacct 300". A missing or unreadable number
        // counts as 0, and so does every other answer.
        int32_t revoked;
        std::vector<std::string> sent;  // the words the lines begin with
    };
    const Case cases[] = {
        {{"badpw"}, 6101, 6002, 0, {"pass"}},
        {{"BADPW"}, 6101, 6002, 0, {"pass"}},
        {{"badacct 300"}, 6101, 6004, 300, {"pass"}},
        {{"badacct"}, 6101, 6004, 0, {"pass"}},
        {{"badacct soon"}, 6101, 6004, 0, {"pass"}},
        {{"mult"}, 6101, 6006, 0, {"pass"}},
        {{"Unknown"}, 6101, 6001, 0, {"pass"}},
        {{"unknown"}, 0, 22, 0, {"pass"}},
        {{"unknown", "badguid"}, 6100, 6005, 0, {"pass", "create"}},
        {{"unknown", "taken"}, 6100, 6003, 0, {"pass", "create"}},
        {{"unknown", ""}, 6100, 26, 0, {"pass", "create"}},
        {{"unknown", "ok 0-0-0-1500 0 0", "ok"}, 6100, 0, 0, {"pass", "create", "list"}},
        {{"ok"}, 6101, 26, 0, {"pass"}},
        {{"ok acct 12"}, 6101, 26, 0, {"pass"}},
        {{"ok acct 12 x"}, 6101, 26, 0, {"pass"}},
        {{"hello"}, 6101, 26, 0, {"pass"}},
        {{""}, 6101, 26, 0, {"pass"}},
        {{"ok acct 12 10", "no"}, 6101, 26, 0, {"pass", "list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.front());
        LobbyFixture f;
        f.script = c.script;
        f.game.accountChoice = c.choice;
        EXPECT_EQ(f.enumerate(), c.result);
        int32_t seconds = -1;
        f.h[1].mGetAccountInfo(&seconds);
        EXPECT_EQ(seconds, c.revoked);
        // Must stop the test on a mismatch, because the loop below and the look at the second line
        // index into lines by what was expected.
        ASSERT_EQ(f.lines.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_EQ(f.lines[i].substr(0, c.sent[i].size()), c.sent[i]);
        if (c.choice == 6100) {
            EXPECT_TRUE(hasStatus(f.game, 6100));
            EXPECT_EQ(f.lines[1], "create Qel2 secret 0000000000001001");
        }
        // Every failure leaves the directory and the root server again.
        EXPECT_EQ(f.h[1].connectionMode(), 0);
        EXPECT_EQ(f.h[1].fServerConnected, 0);
    }
}

// Uses two different counts, 12 and 10, so that an exchange of the two would show; the directory
// test above has 4 for both.
TEST(NetLobby, TheOkAnswerSetsTheAccountAndItsCounts) {
    LobbyFixture f;
    f.script = {"OK acct 12 10", "ok"};
    EXPECT_EQ(f.enumerate(), 0);
    expectAccount(f.h[1], "acct", 12, 10);
}

// Finds the limit from both sides. With 72 characters the line is 10 + 72 + 17 = 99 characters
// long and goes out whole; one more makes it 100, and the read ends with 17 before status 6000 is
// reported.
TEST(NetLobby, APasswordTooLongForTheLogonLineIsRefusedBeforeAnythingIsSent) {
    for (size_t length : {72u, 73u}) {
        LobbyFixture f;
        f.script = {"ok a 0 0", "ok"};
        const std::string password(length, 'p');
        f.h[1].mSetPlayerInfo(iString("alice"), iString(password.c_str()));
        int32_t r = f.enumerate();
        if (length == 72) {
            EXPECT_EQ(r, 0);
            ASSERT_FALSE(f.lines.empty());
            EXPECT_EQ(f.lines[0], "pass Qel2 " + password + " 0000000000001001");
        } else {
            EXPECT_EQ(r, 17);
            EXPECT_TRUE(f.lines.empty());
            EXPECT_FALSE(hasStatus(f.game, 6000));
        }
    }
}

// The name "fPlayer" counts as no name, so it is refused even with a password set. The second half
// has a proper name and an empty password. Neither gets as far as status 6008.
TEST(NetLobby, NoNameOrNoPasswordRefusesTheDirectory) {
    LobbyFixture f;
    f.h[1].mSetPlayerInfo(iString("fPlayer"), iString("secret"));
    EXPECT_EQ(f.enumerate(), 27);
    f.h[1].mSetPlayerInfo(iString("alice"), iString());
    EXPECT_EQ(f.enumerate(), 27);
    EXPECT_FALSE(hasStatus(f.game, 6008));
    EXPECT_TRUE(f.lines.empty());
}

// With instance 0 not running, neither its service nor the scripted answers take place, and the
// client has to give up by itself and leave no connection mode behind.
TEST(NetLobby, AnUnreachableRootServerGives13) {
    LobbyFixture f;
    f.h.running[0] = false;
    EXPECT_EQ(f.enumerate(), 13);
    EXPECT_EQ(f.h[1].connectionMode(), 0);
}

// The result is 0, not an error, so the caller's list has to be emptied: the "stale" entry would
// otherwise pass for a server that was found.
TEST(NetLobby, WithoutIpTheDirectoryIsEmptyAndNoRootServerIsContacted) {
    LobbyFixture f("IPX");
    std::vector<iString> names{iString("stale")};
    EXPECT_EQ(f.enumerate(&names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(hasStatus(f.game, 6008));
    EXPECT_TRUE(f.lines.empty());
}

TEST(NetLobby, ServerRecordsAreTakenOnlyWhileTheDirectoryIsRead) {
    LobbyFixture f;
    f.script = {"ok a 0 0", "ok"};
    // The first read completes without any record, so fServers starts empty and only the hand-made
    // record below could fill it.
    f.announce = false;
    ASSERT_EQ(f.enumerate(), 0);
    // Connected to the root server outside a directory read, its records are refused.
    ASSERT_EQ(f.h[1].mConnectServer(iString("DIRECTIP"), iString("10.0.0.1")), 0);
    // Makes the root server the client's known server player, so that the refusal below turns on
    // the directory not being read rather than on a stranger having sent the record.
    f.h[1].setServerPlayer(f.h[0].fMachineId, f.h[0].activeTransport()->mGetLocalAddress());
    int refusedBefore = f.h[1].dropCounts().refused;
    tNetStream* s = f.h[0].popStream();
    ASSERT_NE(s, nullptr);
    uint8_t address[6] = {10, 0, 0, 1, 0x69, 0x78};
    s->mWriteInt8(kNetServerRecord).mWriteInt16(0).mWriteString(iString("Fake")).mWriteInt64(99);
    s->mWriteBytes(address, 6);
    s->fAddress = f.h[1].activeTransport()->mGetLocalAddress();
    f.h[0].sendMessage(1, s);
    f.h.run(200);
    EXPECT_TRUE(f.h[1].fServers.empty());
    // An empty list alone would also result from a record that got lost. The higher count shows
    // that it arrived and was turned away.
    EXPECT_GT(f.h[1].dropCounts().refused, refusedBefore);
    f.h[1].mDisconnectServer();
}

TEST(NetLobby, AnAnswerIsTakenOnlyFromTheServerPlayerAndOnlyWhenItFits) {
    NetHarness h(1, 1, 1000, false, "IP");
    tNetImp& n = h[0];
    // Puts an answer straight into the receive queue as if it had come in session 5, so the checks
    // need neither a peer nor a logon.
    auto queue = [&](int32_t from, const std::string& text) {
        tNetStream* s = n.popStream();
        ASSERT_NE(s, nullptr);
        s->mWriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
        s->fSession = 5;
        s->fFrom = from;
        n.fReceiveQueue.push_back(s);
    };
    char answer[100];
    queue(3, "ok from someone else");
    EXPECT_EQ(n.waitForReply(1000, 5, 2, answer, 100), 20);
    EXPECT_EQ(n.fReceiveQueue.size(), 1u);  // it stays for the game

    // One byte more than the buffer holds: the answer is counted and thrown away, not cut short,
    // and the wait goes on until it times out with 20. The queue still holds just the message from
    // player 3.
    queue(2, std::string(101, 'x'));
    EXPECT_EQ(n.waitForReply(1000, 5, 2, answer, 100), 20);
    EXPECT_EQ(n.fOversizeAnswers, 1);
    EXPECT_EQ(n.fReceiveQueue.size(), 1u);

    // Exactly 100 bytes are accepted, but the last one gives way to the terminating zero, which
    // leaves 99 characters of text.
    queue(2, std::string(100, 'y'));
    EXPECT_EQ(n.waitForReply(1000, 5, 2, answer, 100), 0);
    EXPECT_EQ(std::string(answer), std::string(99, 'y'));

    // The shorter answer must be terminated after its own 8 characters, or the rest of the
    // previous one would show behind it.
    queue(2, "ok a 1 2");
    EXPECT_EQ(n.waitForReply(1000, 5, 2, answer, 100), 0);
    EXPECT_STREQ(answer, "ok a 1 2");
    EXPECT_EQ(n.fReceiveQueue.size(), 1u);
}

// Goes through the game's own entry points, which replace the caller's list and connect by
// position in it. With one server listed, index 0 connects and index 1 is already out of range.
TEST(NetLobby, TheGamesServerListReadsTheDirectoryAndConnectsByItsIndex) {
    LobbyFixture f;
    f.script = {"ok a 0 0", "ok"};
    std::vector<std::string> servers{"stale"};
    ASSERT_EQ(NetEnumerateServers(&f.h[1], &servers, "10.0.0.1"), 0);
    EXPECT_EQ(servers, (std::vector<std::string>{"Root Server"}));
    EXPECT_EQ(NetConnectServer(&f.h[1], 1, ""), kNetNoSuchServer);
    ASSERT_EQ(NetConnectServer(&f.h[1], 0, ""), 0);
    EXPECT_EQ(f.h[1].connectionMode(), 1);
    EXPECT_EQ(NetDisconnectServer(&f.h[1]), 0);
    EXPECT_EQ(f.h[1].connectionMode(), 0);
    EXPECT_EQ(f.h[1].fServerConnected, 0);
}
