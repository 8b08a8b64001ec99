// The library's message catalogue: hand-made messages of every entity type, handled as
// their rows say, refused from the wrong sender, and ignored (and counted) when cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "tests/net/netharness.h"

namespace {

constexpr int64_t kHostP = 0x7000;   // serves the joined session and is its host
constexpr int64_t kMemberQ = 0x2000; // a member of the session served here
// The number P uses for its session in messages. It is separate from the local fHandle, which
// registerSession gives out.
constexpr int32_t kJoinedNetId = 7;

/** One instance that serves a game session (itself the host, Q a member), has joined a
 *  session that P serves and hosts (P is also its server player), and hears from a third
 *  machine W that none of them is. */
struct World {
    // Must come before n, which refers to the harness's single instance.
    NetHarness h{1};
    tNetImp& n = h[0];
    tNetAddress P, Q, W;
    tNetSession* served = nullptr;
    tNetSession* joined = nullptr;
    int32_t servedNetId = 0;

    // Copies this instance's own address and changes byte 9, the last byte of the IPv4 address in
    // the IPX form. Port and form stay the same, so the senders differ by machine alone.
    tNetAddress at(uint8_t node) {
        tNetAddress a = h.address(0);
        a.fArea[9] = node;
        return a;
    }
    // Builds the served session first and enters the joined one last, which makes the joined one
    // fCurrentSession. Tests that end the joined session or send join requests to the served one
    // depend on this arrangement.
    World() {
        P = at(1);
        Q = at(2);
        W = at(9);
        n.mSetPlayerInfo(iString("me"), iString());
        auto* s = new tNetSession;
        s->fName = iString("game");
        s->fAppName = iString("Qel2");
        s->fAppVersion = 1;
        s->fFlags = kSessionGame;
        s->fMaxPlayers = 4;
        s->fServedHere = 1;
        s->fAddress.fKind = kAddressLocal;
        s->fUniqueId = n.fMachineId;
        // From here on the pointer that registerSession returns is used, not the one passed in.
        served = n.registerSession(s);
        // A served session goes by its own handle on the wire, so the requests in these tests name
        // servedNetId.
        servedNetId = served->fNetId = served->fHandle;
        n.enterSession(served->fHandle);
        n.addMember(served, n.newPlayer(0, n.fMachineId, iString("me"), iString(), 0, 0, NetHarness::kindOf(kAddressLocal)))
            ->fIsHost = 1;
        // Q has the id 2, which is why the join test expects 3 for a newcomer and 2 when Q asks
        // again.
        n.addMember(served, n.newPlayer(2, kMemberQ, iString("q"), iString(), 0, 0, Q));
        auto* j = new tNetSession;
        j->fName = iString("joined");
        j->fAppName = iString("Qel2");
        j->fAppVersion = 1;
        j->fFlags = kSessionGame;
        j->fMaxPlayers = 4;
        j->fAddress = P;
        j->fUniqueId = kHostP;
        j->fNetId = kJoinedNetId;
        joined = n.registerSession(j);
        n.enterSession(joined->fHandle);
        n.addMember(joined, n.newPlayer(10, kHostP, iString("p"), iString(), 0, 0, P))->fIsHost = 1;
        // The lookup works because P's player was made just above; this must stay after it.
        n.fServerPlayer = n.findPlayerByUniqueId(kHostP);
        // Join and leave replies (68 and 70) are taken from the address the request went to. With
        // P here, the same replies from W count as coming from the wrong sender.
        n.fRequestAddress = P;
    }
    /** Connected to a lobby server, which P is: a create request is then the server's. */
    void asLobbyClient() { n.fConnectionMode = 1; }
    // Goes straight to the dispatcher, past the transport and the network, so a test can claim any
    // sender address.
    void send(const tNetAddress& from, const std::vector<uint8_t>& bytes) {
        n.DispatchNetMessage(from, bytes.data(), int32_t(bytes.size()));
    }
    /** What the handlers may change, as text. */
    std::string state() {
        // Two equal texts mean that nothing listed here changed. The send queue and the drop
        // counters are left out, so tests compare those separately; a new field that a handler can
        // change has to be added here, or its changes go unnoticed.
        std::ostringstream o;
        auto addr = [&](const tNetAddress& a) {
            o << int(a.fKind) << '/' << int(a.fLength) << ':';
            for (uint8_t b : a.fArea) o << int(b) << '.';
        };
        for (auto& s : n.fServers) {
            o << "S " << (s->fName.text() ? s->fName.text() : "") << s->fUniqueId << ' ' << s->fLastHeard;
            addr(s->fAddress);
        }
        for (const auto* list : {&n.fSessions, &n.fKnownSessions})
            for (auto& s : *list) {
                o << "\nX " << s->fHandle << (s->fName.text() ? s->fName.text() : "") << s->fFlags << ' '
                  << s->fServedHere << s->fMaxPlayers << s->fPlayerCount << s->fDataLength << s->fMembersComplete
                  << s->fNetId << ' ' << s->fUniqueId;
                addr(s->fAddress);
                for (int i = 0; i < s->fDataLength; ++i) o << int(s->fData[i]);
                for (tNetPlayer* m : s->fMembers) o << " m" << m->fId << '/' << m->fUniqueId << '/' << m->fIsHost;
            }
        for (auto& p : n.fPlayers) {
            o << "\nP " << p->fId << ' ' << p->fUniqueId << (p->fName.text() ? p->fName.text() : "") << p->fIsHost
              << p->fSessionHandle << p->fIsKicked;
            addr(p->fAddress);
        }
        // The current session and lobby, the results that waiting calls look at, and the sizes of
        // the event logs and the receive queue. A handler that merely reports something to the
        // application is noticed through these.
        o << "\nC " << (n.fCurrentSession ? n.fCurrentSession->fHandle : 0) << ' '
          << (n.fCurrentLobby ? n.fCurrentLobby->fHandle : 0) << ' ' << n.fJoinReplied << n.fJoinResult
          << n.fJoinedHandle << n.fLeaveReplied << n.fLeaveResult << n.fGoodbyeAcked << n.fKickedIds.size()
          << (n.fServerPlayer ? n.fServerPlayer->fUniqueId : 0) << ' ' << h.log(0).players.size()
          << h.log(0).sessions.size() << n.fReceiveQueue.size();
        return o.str();
    }
    /** The inner messages of the reliable wrappers queued since `from`, of one type. */
    std::vector<std::vector<uint8_t>> queued(uint8_t type, size_t from = 0) {
        std::vector<std::vector<uint8_t>> out;
        for (size_t i = from; i < n.sendQueue.size(); ++i) {
            const tNetStream* m = n.sendQueue[i];
            // A reliable wrapper starts with type 21 and four more bytes, so the inner type is at
            // index 5. The position must be past 5 before that byte is looked at. The copy starts
            // at the inner type, so index 0 of a result is its type.
            if (m->mPosition() > 5 && m->mData()[0] == 21 && m->mData()[5] == type)
                out.emplace_back(m->mData() + 5, m->mData() + m->mPosition());
        }
        return out;
    }
};

// With id and uid both 0 the record marks the end of the list. All 32 address bytes are written
// whatever length says, so a test can pass 16 to claim another address form without changing the
// size of the message.
std::vector<uint8_t> playerRecord(int64_t owner, int32_t netId, int32_t id, int64_t uid, uint8_t length = 14) {
    Bytes b;
    b.u8(81).u16(0).u64(uint64_t(owner)).u32(uint32_t(netId)).u32(uint32_t(id)).u64(uint64_t(uid)).str("x").str("");
    b.u32(0).u32(0).u8(0).u8(4).u8(length);
    for (int i = 0; i < 32; ++i) b.u8(uint32_t(i == 0 ? 6 : i));
    return b.v;
}

std::vector<uint8_t> joinRequest(int64_t uid, int32_t netId, const char* name, const char* password) {
    return Bytes().u8(67).u64(uint64_t(uid)).str("w").u32(0).str("").u32(0).u32(0).str("Qel2").u32(1).str(name)
        .u32(uint32_t(netId)).str(password).v;
}

std::vector<uint8_t> createRequest(int64_t uid, const char* app, int32_t version, const char* name) {
    return Bytes().u8(66).u64(uint64_t(uid)).str("w").str("").u32(0).u32(0).str(app).u32(uint32_t(version)).str(name)
        .u32(kSessionGame).str("").u16(4).u32(3).u8(1).u8(2).u8(3).v;
}

// Reads the signed 16-bit result after the type byte, high byte first: 04 6D is 4 * 256 + 109 =
// 1133. Types 68 and 81 both keep it there.
int16_t resultOf(const std::vector<uint8_t>& inner) { return int16_t((inner[1] << 8) | inner[2]); }
int32_t playerIdOf68(const std::vector<uint8_t>& inner) {
    // The high byte is widened to unsigned before the shift by 24; as a plain int, a value of 0x80
    // or more would shift into the sign bit.
    return int32_t((uint32_t(inner[3]) << 24) | (uint32_t(inner[4]) << 16) | (uint32_t(inner[5]) << 8) | inner[6]);
}

struct Message {
    const char* name;
    tNetAddress from;
    std::vector<uint8_t> bytes;
};

/** One well-formed message of every type this instance handles, from its right sender. */
std::vector<Message> everyType(World& w) {
    // The machine id and the net id are those of this World, so the messages fit this instance and
    // should not be sent to another.
    int64_t me = w.n.fMachineId;
    int32_t s = w.servedNetId;
    // The sender is part of each entry. W is used where a stranger may speak (16, 64, 67), and the
    // create request comes from a local address because without a lobby server this machine alone
    // may ask.
    return {
        {"1 server record", w.P, Bytes().u8(1).u16(0).str("srv").u64(0x99).u32(0x0A000063).u16(27000).v},
        {"2 goodbye", w.Q, Bytes().u8(2).u64(kMemberQ).v},
        {"3 goodbye acknowledgement", w.P, Bytes().u8(3).u64(uint64_t(me)).v},
        {"16 channel open", w.W, channelOpen(0x4242, 3)},
        {"17 channel accept", w.P, Bytes().u8(17).u16(0).u16(3).v},
        {"22 reliable acknowledgement", w.P, Bytes().u8(22).u32(5).v},
        {"24 sequenced acknowledgement", w.P, Bytes().u8(24).u16(0).u8(0).v},
        {"32 keep-alive", w.Q, Bytes().u8(32).u32(uint32_t(s)).u32(2).u32(5).v},
        {"33 keep-alive answer", w.Q, Bytes().u8(33).u32(uint32_t(s)).u32(2).u32(5).u32(0).v},
        {"34 server greeting", w.Q, Bytes().u8(34).u64(kMemberQ).v},
        {"35 server greeting answer", w.P, Bytes().u8(35).u64(uint64_t(me)).u64(kHostP).v},
        {"64 session query", w.W, Bytes().u8(64).u64(0x5555).str("").u32(0).u32(kSessionGame).v},
        {"65 session description", w.P,
         Bytes().u8(65).u64(uint64_t(me)).str("Qel2").u32(1).str("joined").u64(kHostP).u32(kJoinedNetId)
             .u32(kSessionGame).u16(8).u16(2).u16(3).u8(1).u8(2).u8(3).v},
        {"66 create request", NetHarness::kindOf(kAddressLocal), createRequest(0x6666, "Qel2", 1, "new")},
        {"67 join request", w.W, joinRequest(0x6767, s, "game", "")},
        {"68 join reply", w.P, Bytes().u8(68).u16(0).u32(3).u64(uint64_t(me)).u64(kHostP).u32(kJoinedNetId).v},
        {"69 leave notice", w.Q, Bytes().u8(69).u32(uint32_t(s)).u64(kMemberQ).u32(2).v},
        {"70 leave reply", w.P, Bytes().u8(70).u16(0).u64(uint64_t(me)).v},
        {"71 host request", w.P, Bytes().u8(71).u64(kHostP).u32(kJoinedNetId).u32(10).v},
        {"72 session notice", w.P, Bytes().u8(72).u16(5103).u64(kHostP).u32(kJoinedNetId).u32(10).v},
        {"80 player list request", w.Q, Bytes().u8(80).u64(0).u32(uint32_t(s)).u32(0).v},
        {"81 player record", w.P, playerRecord(kHostP, kJoinedNetId, 11, 0x1111)},
    };
}

}  // namespace

TEST(NetCatalogue, TypesWithoutARowChangeNothing) {
    World w;
    std::string before = w.state();
    // Taken before sending, to show that a dropped message keeps no stream.
    int32_t free = w.n.freeStreams();
    for (uint8_t type : {0, 4, 15, 40, 73, 200, 255}) w.send(w.P, Bytes().u8(type).u32(1).u32(2).v);
    EXPECT_EQ(w.state(), before);
    EXPECT_EQ(w.n.dropCounts().unknownType, 7);
    EXPECT_EQ(w.n.freeStreams(), free);
}

// A handler must read its message to the end before it acts. If it changed state or queued an
// answer after the first fields, some cut length here would show it.
TEST(NetCatalogue, EveryTypeCutAtEveryLengthChangesNothingAndIsCounted) {
    World w;
    for (const Message& m : everyType(w)) {
        SCOPED_TRACE(m.name);
        // Starts at 1 so that the type byte is there, and stops one byte short of the whole
        // message. No message is thus ever carried out, and one World can serve the entire list.
        for (size_t n = 1; n < m.bytes.size(); ++n) {
            std::string before = w.state();
            size_t queued = w.n.sendQueue.size();
            int32_t truncated = w.n.dropCounts().truncated;
            // The buffer still holds the full message; the length argument alone makes it short.
            w.n.DispatchNetMessage(m.from, m.bytes.data(), int32_t(n));
            EXPECT_EQ(w.state(), before) << n;
            EXPECT_EQ(w.n.sendQueue.size(), queued) << n;
            EXPECT_EQ(w.n.dropCounts().truncated, truncated + 1) << n;
        }
    }
}

// The messages are well formed, so the sender is what is wrong with them. Several come from Q:
// membership of the session served here gives no rights over the one P serves.
TEST(NetCatalogue, MessagesFromTheWrongSenderAreRefusedAndCounted) {
    World w;
    int64_t me = w.n.fMachineId;
    int32_t s = w.servedNetId;
    const Message cases[] = {
        {"1 not from the server player", w.W, Bytes().u8(1).u16(0).str("srv").u64(0x99).u32(1).u16(2).v},
        {"2 in a member's name", w.W, Bytes().u8(2).u64(kMemberQ).v},
        {"3 not from the server", w.W, Bytes().u8(3).u64(uint64_t(me)).v},
        {"66 from a stranger without a lobby server", w.W, createRequest(0x6666, "Qel2", 1, "new")},
        {"66 from a member of a session served here", w.Q, createRequest(kMemberQ, "Qel2", 1, "new")},
        {"65 for a known session", w.W,
         Bytes().u8(65).u64(uint64_t(me)).str("Qel2").u32(1).str("joined").u64(kHostP).u32(kJoinedNetId)
             .u32(kSessionGame | 0x1000).u16(2).u16(2).u16(0).v},
        {"68 not from where the request went", w.W,
         Bytes().u8(68).u16(0).u32(3).u64(uint64_t(me)).u64(kHostP).u32(kJoinedNetId).v},
        {"69 for a member of the session served here", w.W, Bytes().u8(69).u32(uint32_t(s)).u64(kMemberQ).u32(2).v},
        {"69 for the host of the joined session", w.Q, Bytes().u8(69).u32(kJoinedNetId).u64(kHostP).u32(10).v},
        {"70 not from where the notice went", w.W, Bytes().u8(70).u16(0).u64(uint64_t(me)).v},
        {"71 from outside the session", w.W, Bytes().u8(71).u64(kHostP).u32(kJoinedNetId).u32(10).v},
        {"72 ending the session", w.W, Bytes().u8(72).u16(5101).u64(kHostP).u32(kJoinedNetId).u32(10).v},
        {"72 naming another host", w.Q, Bytes().u8(72).u16(5103).u64(kHostP).u32(kJoinedNetId).u32(10).v},
        {"80 from outside the session", w.W, Bytes().u8(80).u64(0).u32(uint32_t(s)).u32(0).v},
        {"81 not from the serving side", w.W, playerRecord(kHostP, kJoinedNetId, 11, 0x1111)},
        {"81 end of list not from the serving side", w.Q, playerRecord(kHostP, kJoinedNetId, 0, 0)},
    };
    // One World serves all cases because a refused message must leave it as it was. The
    // description from W carries an extra flag, so accepting it would show in the state.
    for (const Message& m : cases) {
        SCOPED_TRACE(m.name);
        std::string before = w.state();
        int32_t wrong = w.n.dropCounts().wrongSender;
        w.send(m.from, m.bytes);
        EXPECT_EQ(w.state(), before);
        EXPECT_EQ(w.n.dropCounts().wrongSender, wrong + 1);
    }
    // 80 from outside is answered all the same: with "no such session".
    auto answers = w.queued(81);
    // The answer to 80 sits in the send queue, which state() does not cover, so the loop above did
    // not see it. Exactly one also shows that the two refused 81 records drew no answer of this
    // type.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(resultOf(answers[0]), 1133);
}

TEST(NetCatalogue, AServerRecordAddsOrRenamesAServerButKeepsItsLastHeardTime) {
    World w;
    w.n.fReadingDirectory = true;  // records are taken while the directory is read
    w.send(w.P, Bytes().u8(1).u16(0).str("alpha").u64(0x99).u8(10).u8(0).u8(0).u8(1).u16(27000).v);
    ASSERT_EQ(w.n.fServers.size(), 1u);
    uint32_t heard = w.n.fServers[0]->fLastHeard;
    // The record's address is kept in the 16-byte form, with the IPv4 address in bytes 4 to 7, not
    // in the 14-byte IPX form that the session's peers use here.
    EXPECT_EQ(w.n.fServers[0]->fAddress.fArea[4], 10);
    // Moves the clock so that an updated fLastHeard would differ from the first one; without this,
    // the equality below would prove nothing.
    sysClockAdvance(500);
    // The unique id 0x99 is the same as before, so name and address are replaced and no second
    // server appears.
    w.send(w.P, Bytes().u8(1).u16(0).str("beta").u64(0x99).u8(10).u8(0).u8(0).u8(2).u16(27001).v);
    ASSERT_EQ(w.n.fServers.size(), 1u);
    EXPECT_STREQ(w.n.fServers[0]->fName.text(), "beta");
    EXPECT_EQ(w.n.fServers[0]->fAddress.fArea[7], 2);
    EXPECT_EQ(w.n.fServers[0]->fLastHeard, heard);
    EXPECT_EQ(w.n.fServers[0]->fAddress.fKind, kAddressExplicit);
    EXPECT_EQ(w.n.fServers[0]->fAddress.fLength, 16);
}

TEST(NetCatalogue, AQueryIsAnsweredByTheServedSessionsThatMatch) {
    World w;
    // Adds a served session next to the World's own "game". The joined session matches several
    // queries too, but it is served by P and so must not be answered for.
    auto serve = [&](const char* name, const char* app, int32_t version, uint32_t flags) {
        auto* s = new tNetSession;
        s->fName = iString(name);
        s->fAppName = iString(app);
        s->fAppVersion = version;
        s->fFlags = flags;
        s->fServedHere = 1;
        s->fAddress.fKind = kAddressLocal;
        tNetSession* t = w.n.registerSession(s);
        t->fNetId = t->fHandle;
        w.n.enterSession(t->fHandle);
    };
    serve("hidden", "Qel2", 1, kSessionGame | kSessionHidden);
    serve("lobby", "Qel2", 1, kSessionLobby);
    serve("tagged", "Qel2", 1, kSessionGame | 0x0100);
    serve("other", "Else", 2, kSessionGame);
    struct Case {
        const char* app;
        int32_t version;
        uint32_t flags;
        size_t answers;
    };
    // An empty application name and version 0 match anything. The last case finds game, tagged and
    // lobby: asking for both kinds accepts either, whereas the extra flag 0x0100 in the case
    // before it must be present. The hidden session turns up in no count.
    const Case cases[] = {
        {"", 0, kSessionGame, 3},            // game, tagged, other
        {"Qel2", 0, kSessionGame, 2},        // game, tagged
        {"Qel2", 5, kSessionGame, 0},        // the version must match for game sessions
        {"Qel2", 5, kSessionLobby, 1},       // but not for lobbies
        {"", 0, kSessionGame | 0x0100, 1},   // the filter part
        {"Qel2", 1, kSessionGame | kSessionLobby, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " " + std::to_string(c.flags));
        // The queue keeps the answers of earlier cases, so counting starts at its present end.
        size_t from = w.n.sendQueue.size();
        w.send(w.W, Bytes().u8(64).u64(0x5555).str(c.app).u32(uint32_t(c.version)).u32(c.flags).v);
        EXPECT_EQ(w.queued(65, from).size(), c.answers);
    }
}

TEST(NetCatalogue, JoinRequestsAreAdmittedOrRefusedAsTheSessionSays) {
    struct Case {
        const char* name;
        std::function<void(World&)> setUp;
        int64_t joiner;
        int32_t netId;  // 0: the served session's
        const char* password;
        int16_t result;
        int32_t playerId;
    };
    // The full session is given the right password to show that room is checked before the
    // password. In the last case Q's id asks again, from W's address: it succeeds with the old id
    // 2 and adds no member.
    const Case cases[] = {
        {"admitted", [](World&) {}, 0x6767, 0, "", 0, 3},
        {"no such session", [](World&) {}, 0x6767, 99, "", 1133, 0},
        {"closed to joiners", [](World& w) { w.served->fFlags |= kSessionClosed; }, 0x6767, 0, "", 1134, 0},
        {"full, even with the right password",
         [](World& w) {
             w.served->fMaxPlayers = 2;
             w.served->fSessionPassword = iString("pw");
         },
         0x6767, 0, "pw", 1135, 0},
        {"wrong password", [](World& w) { w.served->fSessionPassword = iString("pw"); }, 0x6767, 0, "nope", 1136, 0},
        {"kicked before", [](World& w) { w.n.fKickedIds.insert(0x6767); }, 0x6767, 0, "", 5002, 0},
        {"already a member", [](World&) {}, kMemberQ, 0, "", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World for each case, since an admission or a changed flag would alter the counts
        // of the next.
        World w;
        c.setUp(w);
        size_t members = w.served->fMembers.size();
        w.send(w.W, joinRequest(c.joiner, c.netId ? c.netId : w.servedNetId, "game", c.password));
        auto replies = w.queued(68);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(resultOf(replies[0]), c.result);
        EXPECT_EQ(playerIdOf68(replies[0]), c.playerId);
        // With two members before, a newcomer causes 2 + 1 + 1 = 4 records: three members for the
        // joiner and the joiner for Q. A repeated join by Q causes just the two member records,
        // and a refusal none.
        bool added = c.result == 0 && c.joiner != kMemberQ;
        EXPECT_EQ(w.served->fMembers.size(), members + (added ? 1 : 0));
        // Admitted: the member records (the end of the list waits for their
        // acknowledgements), the other member hears of the joiner, and the description.
        EXPECT_EQ(w.queued(81).size(), c.result == 0 ? size_t(members + (added ? 1 : 0) + (added ? 1 : 0)) : 0u);
        EXPECT_EQ(w.queued(65).size(), c.result == 0 ? 1u : 0u);
    }
}

TEST(NetCatalogue, AnOlderCreatorGetsItsSessionClosedAndTheUpgradeNotice) {
    struct Case {
        const char* app;
        int32_t current, requester;
        uint8_t noticeType;
        size_t payload;
    };
    // The notice is a 13-byte head and the payload. The text has 47 characters: for type 28 it
    // fills the 48 bytes with its terminator, while for type 20 it starts after a 6-byte header
    // within 127 bytes.
    const Case cases[] = {{"Qel2", 174, 173, 20, 127}, {"Other", 9, 3, 28, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        World w;
        w.asLobbyClient();
        // Tells this instance the application's current version, which the version in the create
        // request is then measured against.
        w.n.mRegisterName(iString(c.app), c.current);
        w.send(w.P, createRequest(0x6666, c.app, c.requester, "new"));
        tNetSession* t = w.n.findSession(iString(c.app), c.requester, iString("new"), 0, 0, nullptr);
        ASSERT_NE(t, nullptr);
        // The session is still created and the reply still reports success; these flags and the
        // notice are what set it apart from the one made for a current requester.
        EXPECT_EQ(t->fFlags & 0x7000u, 0x7000u);
        EXPECT_EQ(t->fServedHere, 1);
        ASSERT_EQ(w.queued(68).size(), 1u);
        EXPECT_EQ(resultOf(w.queued(68)[0]), 0);
        auto notices = w.queued(c.noticeType);
        ASSERT_EQ(notices.size(), 1u);
        const std::vector<uint8_t>& m = notices[0];
        // Asserted before the payload is read, so a short notice stops the test instead of leading
        // to reads past its end.
        ASSERT_EQ(m.size(), 13 + c.payload);
        const uint8_t* payload = m.data() + 13;
        const char* text = reinterpret_cast<const char*>(c.noticeType == 20 ? payload + 6 : payload);
        if (c.noticeType == 20) {
            const uint8_t header[6] = {33, 0, 0, 122, 0, 248};
            EXPECT_EQ(std::memcmp(payload, header, 6), 0);
            EXPECT_EQ(payload[126], 0);
        }
        EXPECT_EQ(std::strncmp(text, "Please upgrade at ", 18), 0);
        EXPECT_EQ(std::strlen(text), 47u);
        // A requester of the current version gets neither.
        World fresh;
        fresh.asLobbyClient();
        fresh.n.mRegisterName(iString(c.app), c.current);
        fresh.send(fresh.P, createRequest(0x6666, c.app, c.current, "new"));
        tNetSession* u = fresh.n.findSession(iString(c.app), c.current, iString("new"), 0, 0, nullptr);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->fFlags & 0x7000u, 0u);
        EXPECT_TRUE(fresh.queued(c.noticeType).empty());
    }
}

TEST(NetCatalogue, CreateRequestsAreRefusedForKickedRequestersAndEmptyNames) {
    struct Case {
        const char* name;
        bool kicked;
        int16_t result;
    };
    // Both requests come from P in lobby mode, so they pass the sender check and reach the checks
    // for a kick and for the name. They are answered with a 68 carrying the reason, unlike a wrong
    // sender's, which gets no answer.
    for (const Case& c : {Case{"kicked", true, 5002}, Case{"", false, 22}}) {
        World w;
        w.asLobbyClient();
        if (c.kicked) w.n.fKickedIds.insert(0x6666);
        size_t sessions = w.n.fSessions.size();
        w.send(w.P, createRequest(0x6666, "Qel2", 1, c.kicked ? "new" : ""));
        ASSERT_EQ(w.queued(68).size(), 1u);
        EXPECT_EQ(resultOf(w.queued(68)[0]), c.result);
        EXPECT_EQ(w.n.fSessions.size(), sessions);
    }
}

TEST(NetCatalogue, WhoMayAskForANewSession) {
    // Without a lobby server only this machine's own requests create sessions; with one,
    // only the lobby server's. Everyone else is dropped unanswered and counted.
    struct Case {
        const char* name;
        int32_t mode;
        char from;  // 'h' this machine, 'P' the server player, 'W' a stranger, 'Q' a member
        bool served;
    };
    const Case cases[] = {
        {"mode 0, this machine", 0, 'h', true},  {"mode 0, a stranger", 0, 'W', false},
        {"mode 0, a member", 0, 'Q', false},
        {"mode 1, the lobby server", 1, 'P', true}, {"mode 1, a stranger", 1, 'W', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection mode is set on a fresh World, because a session created in one case would
        // be found by the lookup in the next.
        World w;
        w.n.fConnectionMode = c.mode;
        if (c.from == 'h') w.n.fRequestAddress = NetHarness::kindOf(kAddressHost);  // as a create sends it
        // An address of kind local stands for this machine itself; the others are explicit
        // addresses.
        tNetAddress from = c.from == 'h' ? NetHarness::kindOf(kAddressLocal) : c.from == 'P' ? w.P : c.from == 'Q' ? w.Q : w.W;
        std::string before = w.state();
        size_t queued = w.n.sendQueue.size();
        int32_t wrong = w.n.dropCounts().wrongSender;
        w.send(from, createRequest(0x6666, "Qel2", 1, "new"));
        tNetSession* t = w.n.findSession(iString("Qel2"), 1, iString("new"), 0, 0, nullptr);
        EXPECT_EQ(t != nullptr, c.served);
        if (!c.served) {
            EXPECT_EQ(w.state(), before);
            EXPECT_EQ(w.n.sendQueue.size(), queued);  // not answered
            EXPECT_EQ(w.n.dropCounts().wrongSender, wrong + 1);
        } else {
            EXPECT_EQ(t->fServedHere, 1);
            EXPECT_EQ(w.n.dropCounts().wrongSender, wrong);
        }
    }
}

// Members arrive one record at a time and fMembersComplete stays 0 until the record with id 0 and
// unique id 0. That record adds no member. The later record has the right sender but an address
// length of 16 instead of 14, so it counts as refused and not as a wrong sender.
TEST(NetCatalogue, TheEndOfListRecordCompletesTheMembers) {
    World w;
    w.send(w.P, playerRecord(kHostP, kJoinedNetId, 11, 0x1111));
    EXPECT_EQ(w.joined->fMembers.size(), 2u);
    EXPECT_EQ(w.joined->fMembersComplete, 0);
    w.send(w.P, playerRecord(kHostP, kJoinedNetId, 0, 0));
    EXPECT_EQ(w.joined->fMembers.size(), 2u);
    EXPECT_EQ(w.joined->fMembersComplete, 1);
    // A record whose address is not of the open transport's form is refused.
    w.send(w.P, playerRecord(kHostP, kJoinedNetId, 12, 0x1212, 16));
    EXPECT_EQ(w.joined->fMembers.size(), 2u);
    EXPECT_EQ(w.n.dropCounts().refused, 1);
}

TEST(NetCatalogue, ASessionEndNoticeClearsTheCurrentSessionFirst) {
    World w;
    // Kept because the session is gone after the notice: joined must not be followed then, so the
    // lookup goes by handle.
    int32_t handle = w.joined->fHandle;
    ASSERT_EQ(w.n.fCurrentSession, w.joined);
    // 5101 is the code that ends the session, and it is accepted here because it comes from P. The
    // same bytes from W are refused in the wrong-sender test.
    w.send(w.P, Bytes().u8(72).u16(5101).u64(kHostP).u32(kJoinedNetId).u32(10).v);
    EXPECT_EQ(w.n.fCurrentSession, nullptr);
    EXPECT_EQ(w.n.findSessionByHandle(handle), nullptr);
    EXPECT_EQ(w.h.log(0).countSession(kNetSessionEnded), 1);
}

TEST(NetCatalogue, WellFormedMessagesOfEveryTypeLeaveEveryStreamInThePool) {
    World w;
    for (const Message& m : everyType(w)) w.send(m.from, m.bytes);
    // Gives the instance time to work through what the messages queued before it shuts down; the
    // streams still missing after that must number 0.
    w.h.run(30000, 50);
    w.n.mShutdown();
    EXPECT_EQ(w.n.streamsLostAtShutdown(), 0);
}

TEST(NetCatalogue, AFloodOfQueriesNeverDrainsThePoolAndAnHonestJoinSucceeds) {
    NetHarness h(2);
    RawPeer spoofer(h.network, hostIp(70));
    h[0].mSetPlayerInfo(iString("Ann"), iString());
    h[1].mSetPlayerInfo(iString("Bob"), iString());
    // Three sessions make each flood query match three times, so one batch of 50 queries asks for
    // up to 150 descriptions.
    for (const char* name : {"one", "two", "three"})
        ASSERT_EQ(h[0].mCreateSession(iString(name), 0, iString(), 4, nullptr, 0), kNetOk);
    std::vector<tSession*> list;
    ASSERT_EQ(h[1].mEnumerateSessions(0, &list, 1), kNetOk);
    ASSERT_EQ(list.size(), 3u);
    // The handle is copied out first because the listed objects belong to this test and are
    // deleted on the next line.
    int32_t handle = list[0]->fHandle;
    for (tSession* s : list) delete s;
    int sent = 0;
    int32_t lowest = h[0].freeStreams();
    auto query = Bytes().u8(64).u64(0x5151).str("").u32(0).u32(kSessionGame).v;
    // The harness calls this while it runs, including during the join below, so the join has to
    // succeed in the middle of the flood. The pool is measured after each batch, and the total
    // stops at 10000.
    h.extraService = [&] {
        for (int i = 0; i < 50 && sent < 10000; ++i, ++sent) spoofer.send(h.address(0), query);
        lowest = std::min(lowest, h[0].freeStreams());
    };
    EXPECT_EQ(h[1].mJoinSession(handle, 0, iString()), kNetOk);
    while (sent < 10000) h.run(5);
    h.run(1000);
    EXPECT_GE(lowest, tNetImp::kPoolReserve);
    // Shows that the pool really did run low; otherwise the reserve check above could pass without
    // having been put to the test.
    EXPECT_GT(h[0].dropCounts().poolLow, 0);
    EXPECT_EQ(h[1].fCurrentSession->fMembers.size(), 2u);
}
