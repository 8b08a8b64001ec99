// The network object's life, service loop, keep-alives, time-outs and the game's entry points.
#include <gtest/gtest.h>

#include <thread>

#include "tests/net/netharness.h"

namespace {

// Gives the times at which messages of one type were seen, from a given moment on. The signed
// difference keeps the order right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 0x20,
// not a negative step. Empty messages are passed over because the type is read from their first
// byte.
std::vector<uint32_t> timesOf(const std::vector<Seen>& seen, uint8_t type, uint32_t from = 0) {
    std::vector<uint32_t> t;
    for (auto& s : seen)
        if (!s.bytes.empty() && s.bytes[0] == type && int32_t(s.time - from) >= 0) t.push_back(s.time);
    return t;
}

SysLinkFaults allLost() {
    SysLinkFaults f;
    f.lossPerMille = 1000;
    return f;
}

}  // namespace

// Messages of type 32 are the pings. The bounds allow for how time advances here: a ping falls due
// at a walk made every 250 ms, and the harness moves in steps of 5 ms, so an interval of 5000 may
// stretch to 5255 and one of 1000 to 1255.
TEST(NetObject, APeerThatAnswersIsPingedEvery5000msAndOneThatDoesNotEvery1000msUntilDropped) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    h.run(30000, 5);
    auto answered = timesOf(h.seen[1], 32);
    ASSERT_GE(answered.size(), 5u);
    // Starts at 2, so the first gap, between the first two pings, is not held to the bounds.
    for (size_t i = 2; i < answered.size(); ++i) {
        EXPECT_GE(answered[i] - answered[i - 1], 5000u);
        EXPECT_LE(answered[i] - answered[i - 1], 5255u);
    }
    uint32_t silentFrom = sysTicks();
    // Copied before the link is cut, because the member is gone from the session by the time the
    // silence is measured.
    uint32_t lastHeard = h[0].findMember(h.session(0), 2)->fLastHeard;
    h.setLink(1, 0, allLost());  // the peer hears the pings but its answers are lost
    h.run(20000, 5);
    // A ping answered just before the cut may still be followed by a full interval of up to 5255
    // ms, so the faster rhythm is judged only from 6000 ms on.
    auto unanswered = timesOf(h.seen[1], 32, silentFrom + 6000);
    ASSERT_GE(unanswered.size(), 10u);
    for (size_t i = 1; i < unanswered.size(); ++i) {
        EXPECT_GE(unanswered[i] - unanswered[i - 1], 1000u);
        EXPECT_LE(unanswered[i] - unanswered[i - 1], 1255u);
    }
    EXPECT_EQ(h.log(0).countPlayer(kNetPlayerSilent), 0);
    // The 20 s already spent are too short for a drop. This waits for the very step in which it
    // happens, so that the clock read afterwards measures the silence to within one walk.
    h.runUntil([&] { return h.log(0).countPlayer(kNetPlayerSilent) == 1; }, 40000, 5);
    ASSERT_EQ(h.log(0).countPlayer(kNetPlayerSilent), 1);
    EXPECT_EQ(h.log(0).players.back().value, 2);
    // Given up at the first 250 ms walk after 45 s of silence.
    uint32_t silence = sysTicks() - lastHeard;
    EXPECT_GT(silence, 45000u);
    EXPECT_LE(silence, 45255u);
    EXPECT_EQ(h.session(0)->fMembers.size(), 1u);
    EXPECT_EQ(h[0].findPlayerByUniqueId(h[1].fMachineId), nullptr);  // forgotten, channel freed
}

// Stops the host, player 1, and looks at what the two remaining members conclude. Without
// kSessionEndsWithHost player 2 becomes the host and the session lives on; with it, both games
// hear that the session ended and nobody asks for a new host.
TEST(NetObject, ASilentHostIsHandedOver) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool secondAlsoHost;  // the next member already hosts something (its flag is set)
    };
    const Case cases[] = {
        {"next member takes over", kSessionGame, false},
        {"session ends with its host", kSessionGame | kSessionEndsWithHost, false},
        {"ends, told by a member that hosts", kSessionGame | kSessionEndsWithHost, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetHarness h(3);
        h.makeSession(0, {0, 1, 2}, c.flags);
        // Set on instance 1's own player only, before the host falls silent. It decides whether
        // that member sends the end of the session to the other one.
        if (c.secondAlsoHost) h[1].fPlayer->fIsHost = 1;
        h.run(2000, 5);
        h.running[0] = false;
        // Longer than the 45 s after which a silent member is given up, with room for the messages
        // that follow.
        h.run(50000, 5);
        for (int i : {1, 2}) {
            EXPECT_EQ(h.log(i).countPlayer(kNetPlayerSilent), 1);
            EXPECT_EQ(h.log(i).players.back().value, 1);
        }
        if (!(c.flags & kSessionEndsWithHost)) {
            // The member after the host takes over and says so; the other asks it to, and
            // hears of the new host from it.
            EXPECT_EQ(h.log(1).countSession(kNetHostChanged), 1);
            EXPECT_EQ(h.log(2).countSession(kNetHostChanged), 1);
            EXPECT_EQ(h[2].findMember(h.session(2), 2)->fIsHost, 1);
            EXPECT_EQ(h.session(2)->fAddress, h.address(1));
            EXPECT_EQ(h[1].fPlayer->fIsHost, 1);
            EXPECT_EQ(h.session(1)->fServedHere, 1);
            EXPECT_EQ(h.session(1)->fAddress.fKind, kAddressLocal);
            // Type 71 is the request that instance 2 sends to its chosen successor, and type 72
            // the notice that comes back.
            EXPECT_GE(h.count(1, 71), 1);
            ASSERT_GE(h.count(2, 72), 1);
            for (auto& s : h.seen[2])
                if (s.bytes[0] == 72) {
                    // The code follows the type byte as 16 bits, high byte first: the bytes 0x12
                    // 0x34 would read as 0x1234.
                    EXPECT_EQ((s.bytes[1] << 8) | s.bytes[2], kNetHostChanged);
                }
        } else {
            for (int i : {1, 2}) {
                EXPECT_EQ(h.log(i).countSession(kNetSessionEnded), 1);
                EXPECT_EQ(h.log(i).countSession(kNetHostChanged), 0);
            }
            EXPECT_EQ(h.count(1, 71) + h.count(2, 71), 0);
            if (c.secondAlsoHost) {
                ASSERT_GE(h.count(2, 72), 1);
                for (auto& s : h.seen[2])
                    if (s.bytes[0] == 72) {
                        EXPECT_EQ((s.bytes[1] << 8) | s.bytes[2], kNetSessionEnded);
                    }
            } else {
                // No notice was sent, yet both games reported the end: each member reached it from
                // the host's silence alone.
                EXPECT_EQ(h.count(2, 72), 0);
            }
        }
    }
}

// Here an ordinary member stops while the host goes on. The host must pass the news on in a
// message of type 69, and each remaining game must hear of it exactly once, however many such
// messages arrive.
TEST(NetObject, TheServerOfASessionTellsTheOthersThatAMemberFellSilent) {
    NetHarness h(3);
    h.makeSession(0, {0, 1, 2});
    h.run(2000, 5);
    h.running[2] = false;
    h.run(48000, 5);
    ASSERT_GE(h.count(1, 69), 1);
    for (auto& s : h.seen[1])
        if (s.bytes[0] == 69) {
            tNetStream in;
            in.mLoad(s.bytes.data(), int32_t(s.bytes.size()));
            uint8_t type;
            int32_t netId, id;
            int64_t uniqueId;
            // The fields have to be read in the order in which they were written: type, session
            // net id, the 64-bit unique id, then the player id within the session.
            in.mReadInt8(type).mReadInt32(netId).mReadInt64(uniqueId).mReadInt32(id);
            EXPECT_EQ(netId, h.netIds);
            EXPECT_EQ(uniqueId, h[2].fMachineId);
            EXPECT_EQ(id, 3);
        }
    EXPECT_EQ(h.log(0).countPlayer(kNetPlayerSilent), 1);
    EXPECT_EQ(h.log(1).countPlayer(kNetPlayerSilent), 1);
    EXPECT_EQ(h.session(0)->fMembers.size(), 2u);
}

// Messages of type 34 are the greetings to the lobby server: 20 s apart while it answers and 2 s
// apart when it does not. The tolerance of 260 ms covers the 250 ms walk and the 5 ms steps.
TEST(NetObject, TheLobbyServerIsGreetedAndReported6010WhenSilent) {
    NetHarness h(2);
    tNetImp& a = h[0];
    tNetPlayer* server = a.registerPlayer(a.newPlayer(0, h[1].fMachineId, iString("_server_"), iString(), 0, 0,
                                                      h.address(1)));
    a.fServerPlayer = server;
    // Fixes the first greeting at about 1 s, so that the others fall near 21, 41 and 61 s and the
    // 70 s run holds the four that are asked for.
    server->fNextPing = sysTicks() + 1000;
    h.run(70000, 5);
    auto greeted = timesOf(h.seen[1], 34);
    ASSERT_GE(greeted.size(), 4u);
    for (size_t i = 1; i < greeted.size(); ++i) EXPECT_NEAR(double(greeted[i] - greeted[i - 1]), 20000.0, 260.0);
    EXPECT_TRUE(h.log(0).statuses.empty());
    uint32_t from = sysTicks();
    h.setLink(1, 0, allLost());
    h.run(50000, 5);
    // Skips the one long interval that may still be running when the answers stop; it can last 20
    // s and a little more.
    auto unanswered = timesOf(h.seen[1], 34, from + 21000);
    ASSERT_GE(unanswered.size(), 5u);
    for (size_t i = 1; i < unanswered.size(); ++i)
        EXPECT_NEAR(double(unanswered[i] - unanswered[i - 1]), 2000.0, 260.0);
    // Compares the whole list, so the loss must be reported once and nothing else along with it.
    EXPECT_EQ(h.log(0).statuses, std::vector<int32_t>{kNetServerSilent});
    EXPECT_EQ(a.fServerPlayer, nullptr);
    EXPECT_EQ(a.findPlayerByUniqueId(h[1].fMachineId), nullptr);
}

// Sets a player of no session beside a session member and the local player, all of them silent.
// Only the first may be forgotten, and its channel has to be released with it.
TEST(NetObject, TheMinuteSweepForgetsSilentPlayersButNotTheLocalOneNorMembers) {
    NetHarness h(1);
    tNetImp& a = h[0];
    h.run(10);
    tNetAddress somewhere = h.address(0);
    // Changes one address byte so that the stray player does not share this instance's own
    // address; the same byte is changed again below to give the member a third one.
    somewhere.fArea[9] ^= 0x55;
    tNetPlayer* stray = a.registerPlayer(a.newPlayer(0, 111, iString("stray"), iString(), 0, 0, somewhere));
    uint16_t channel = a.openSequencedChannel();
    stray->fChannel = channel;
    // Player and channel are tied in both directions, as the sweep is expected to free the channel
    // along with its player.
    a.channelAt(channel)->fPeer = stray;
    auto* known = new tNetSession;
    known->fName = iString("elsewhere");
    known->fFlags = kSessionGame;
    tNetSession* s = a.registerSession(known);
    somewhere.fArea[9] ^= 0x11;
    a.addMember(s, a.newPlayer(7, 222, iString("member"), iString(), 0, 0, somewhere));
    h.run(60000, 50);
    EXPECT_NE(a.findPlayerByUniqueId(111), nullptr);  // silent for less than a minute at the sweep
    h.run(61000, 50);
    // Looked up by unique id, not through the stray pointer, which must not be used once the
    // player has been forgotten.
    EXPECT_EQ(a.findPlayerByUniqueId(111), nullptr);
    EXPECT_EQ(a.channelAt(channel)->fState, kChannelFree);
    EXPECT_NE(a.findPlayerByUniqueId(222), nullptr);
    EXPECT_NE(a.findPlayerByUniqueId(a.fMachineId), nullptr);
}

// The observer is called in the middle of a pass and asks for another one with a wait of 1000 ms.
// The inner call has to return kNetOk without handling anything or moving the clock, so the 3000
// ms run may overshoot by no more than one step.
TEST(NetObject, AServicePassInsideAPassReturnsAtOnce) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    std::vector<int32_t> nested;
    h[1].setDispatchObserver([&](const tNetAddress&, const uint8_t* d, int32_t) {
        if (d[0] == 32) nested.push_back(h[1].mService(1000));
    });
    uint32_t before = sysTicks();
    h.run(3000, 5);
    ASSERT_FALSE(nested.empty());
    for (int32_t r : nested) EXPECT_EQ(r, kNetOk);
    EXPECT_LE(sysTicks() - before, 3005u);  // none of them waited its second
}

// Walks through the refusals in order. With neither transport nor name, the missing transport is
// reported first; a transport cannot be enabled before a name is set; and clearing the name later
// stops the service even though the transport is open.
TEST(NetObject, RefusesToServeWithoutTransportOrApplicationName) {
    SysMemoryNetwork network;
    tNetOptions o;
    o.net = &network.host(hostIp(0));
    o.inlineTransports = true;
    tNetImp n(o);
    ASSERT_EQ(n.mInitialize(), kNetOk);
    EXPECT_EQ(n.fPlayer->fId, 1);
    EXPECT_EQ(n.mService(0), kNetNotOpen);
    EXPECT_EQ(n.mEnableTransport(iString("IPX")), kNetNotInitialised);
    n.mSetAppInfo(iString("Qel2"), 1);
    std::vector<iString> names;
    n.mEnumerateTransports(names);
    // A serial port of this machine that opens puts "Serial" ahead of the two networks.
    ASSERT_GE(names.size(), 2u);
    ASSERT_LE(names.size(), 3u);
    if (names.size() == 3) {
        EXPECT_TRUE(sameString(names[0], iString("Serial")));
    }
    EXPECT_TRUE(sameString(names[names.size() - 2], iString("IP")));
    EXPECT_TRUE(sameString(names[names.size() - 1], iString("IPX")));
    // Transport names are matched by exact case, so "ipx" is unknown while "IPX" opens.
    EXPECT_EQ(n.mEnableTransport(iString("ipx")), kNetUnknownTransport);
    EXPECT_EQ(n.mEnableTransport(iString("IPX")), kNetOk);
    // Only one transport can be open at a time, so asking for a different one is refused as well.
    EXPECT_EQ(n.mEnableTransport(iString("IP")), kNetAlreadyOpen);
    EXPECT_EQ(n.mService(0), kNetOk);
    n.mSetAppInfo(iString(), 1);
    EXPECT_EQ(n.mService(0), kNetNotInitialised);
    EXPECT_EQ(n.mDisableTransport(), kNetOk);
    EXPECT_EQ(n.mDisableTransport(), kNetNotOpen);
    EXPECT_EQ(n.mSetMode(1), kNetBadArgument);
    EXPECT_EQ(n.mSetMode(0), kNetOk);
}

// An id of 0 asks for the next free one. The local player holds 1 and the registered player 2,
// which leaves 3.
TEST(NetObject, NewPlayerIdsSkipThoseInUse) {
    NetHarness h(1);
    tNetImp& a = h[0];
    EXPECT_EQ(a.fPlayer->fId, 1);
    tNetAddress somewhere = h.address(0);
    somewhere.fArea[9] ^= 1;
    a.registerPlayer(a.newPlayer(2, 50, iString("two"), iString(), 0, 0, somewhere));
    tNetPlayer* fresh = a.registerPlayer(a.newPlayer(0, 51, iString("next"), iString(), 0, 0, somewhere));
    EXPECT_EQ(fresh->fId, 3);
}

// Runs on a real thread and real time, unlike the tests on the harness. The running flag is read
// directly after each stop, so stopping must wait for the thread to finish; shutting down has to
// stop it in the same way.
TEST(NetObject, TheServiceThreadStartsOnceAndStopsBeforeAnswering) {
    SysMemoryNetwork network;
    tNetOptions o;
    o.net = &network.host(hostIp(0));
    tNetImp n(o);
    n.mInitialize();
    n.mSetAppInfo(iString("Qel2"), 1);
    ASSERT_EQ(n.mEnableTransport(iString("IPX")), kNetOk);
    EXPECT_EQ(n.mSetServiceThread(0), kNetThreadNotRunning);
    EXPECT_EQ(n.mSetServiceThread(1), kNetOk);
    EXPECT_EQ(n.mSetServiceThread(1), kNetThreadRunning);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(n.mSetServiceThread(0), kNetOk);
    EXPECT_EQ(n.fServiceRunning.load(), 0);
    EXPECT_EQ(n.mSetServiceThread(0), kNetThreadNotRunning);
    EXPECT_EQ(n.mSetServiceThread(1), kNetOk);  // and again
    n.mShutdown();
    EXPECT_EQ(n.fServiceRunning.load(), 0);
}

// A buffer that is too small must not cost the message: the second call, with more room, still
// gets all 10 bytes. The last call shows how an empty queue looks, as kNetOk with a length of 0.
TEST(NetObject, AMessageLongerThanTheBufferStaysQueued) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(h[1].mSend(0, 2, h.handles[1], 1, 2, data, 10), kNetOk);
    h.run(200);
    int32_t kind = -1, session = 0, to = 0, from = 0, length = -1;
    uint8_t small[5], big[500];
    EXPECT_EQ(h[0].mReceive(&kind, &session, &to, &from, small, 5, &length), kNetBufferTooSmall);
    EXPECT_EQ(h[0].mReceive(&kind, &session, &to, &from, big, 500, &length), kNetOk);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(session, h.handles[0]);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(std::vector<uint8_t>(big, big + 10), std::vector<uint8_t>(data, data + 10));
    EXPECT_EQ(h[0].mReceive(&kind, &session, &to, &from, big, 500, &length), kNetOk);
    EXPECT_EQ(length, 0);
}

namespace {

/** Every user message each instance has received: (from, to) pairs. */
std::vector<std::vector<std::pair<int32_t, int32_t>>> drain(NetHarness& h) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> all(h.nets.size());
    for (size_t i = 0; i < h.nets.size(); ++i)
        for (;;) {
            // The length is set back to 0 on every round, and the loop relies on that alone to
            // end: the result of the call is not looked at, and the other values are used only
            // after a message was read.
            int32_t kind, session, to, from, length = 0;
            uint8_t buffer[500];
            h[int(i)].mReceive(&kind, &session, &to, &from, buffer, 500, &length);
            if (length == 0) break;
            all[i].emplace_back(from, to);
        }
    return all;
}

}  // namespace

// Tries the three kinds of addressee with every delivery. Player 3 sends: -1 leaves the sender
// out, 0 includes it, and a positive number names one player.
TEST(NetObject, SendReachesTheMembersItNames) {
    struct Case {
        int32_t to;
        std::vector<bool> reached;  // instances 0, 1, 2 (ids 1, 2, 3)
    };
    const Case cases[] = {
        {-1, {true, true, false}},  // every member but the sender, player 3
        {0, {true, true, true}},
        {2, {false, true, false}},
    };
    for (int delivery = 0; delivery <= 2; ++delivery)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "delivery " << delivery << " to " << c.to);
            NetHarness h(3);
            h.makeSession(0, {0, 1, 2});
            const uint8_t data[3] = {'h', 'i', '!'};
            ASSERT_EQ(h[2].mSend(0, delivery, h.handles[2], c.to, 3, data, 3), kNetOk);
            h.run(300);
            auto got = drain(h);
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(got[size_t(i)].size(), c.reached[size_t(i)] ? 1u : 0u) << "instance " << i;
                if (c.reached[size_t(i)]) {
                    // The receiver sees its own id as the addressee, not the number that was sent:
                    // a message to 0 arrives at instance 1 as (3, 2).
                    EXPECT_EQ(got[size_t(i)][0], std::make_pair(3, i + 1));
                }
            }
        }
}

// Each row spoils one argument of an otherwise acceptable send, and the last row is accepted as it
// is, with 0 standing for the host. The rows share one instance, so a refusal must leave nothing
// behind that changes the next.
TEST(NetObject, SendRefusals) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    tNetImp& a = h[0];
    int32_t s = h.handles[0];
    const uint8_t data[4] = {};
    std::vector<uint8_t> tooLong(tNetImp::kMaxUserData + 1);
    struct Case {
        const char* name;
        int32_t kind, delivery, session, to, from, length;
        int32_t result;
    };
    const Case cases[] = {
        {"unknown session", 0, 2, 999, 2, 1, 4, kNetNoSession},
        {"unknown kind", 7, 2, s, 2, 1, 4, kNetUnknownKind},
        {"lobby text in a game session", 1, 2, s, 2, 1, 4, kNetBadArgument},
        {"sender not a member", 0, 2, s, 2, 9, 4, kNetNoSuchPlayer},
        {"addressee not a member", 0, 2, s, 9, 1, 4, kNetNoSuchPlayer},
        {"no such player anywhere", 4, 1, 0, 9, 1, 4, kNetNoSuchPlayer},
        {"unknown delivery", 0, 3, s, 2, 1, 4, kNetBadArgument},
        {"too long", 0, 2, s, 2, 1, int32_t(tooLong.size()), kNetBadArgument},
        {"to the host, kind 3", 3, 0, s, 0, 1, 4, kNetOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The small array holds only 4 bytes; a longer case needs a buffer that really has the
        // length it claims.
        const uint8_t* bytes = c.length > 4 ? tooLong.data() : data;
        EXPECT_EQ(a.mSend(c.kind, c.delivery, c.session, c.to, c.from, bytes, c.length), c.result);
    }
    // The reserve: with 299 streams free nothing is sent, kind 4 included.
    std::vector<tNetStream*> taken;
    while (a.freeStreams() > tNetImp::kPoolReserve - 1) taken.push_back(a.popStream());
    size_t queued = a.sendQueue.size();
    EXPECT_EQ(a.mSend(0, 1, s, 2, 1, data, 4), kNetTooFewStreams);
    EXPECT_EQ(a.mSend(4, 1, 0, 2, 1, data, 4), kNetTooFewStreams);
    EXPECT_EQ(a.mSend(4, 1, 0, 0, 1, data, 4), kNetTooFewStreams);
    EXPECT_EQ(a.sendQueue.size(), queued);
    for (tNetStream* t : taken) a.pushStream(t);
    EXPECT_EQ(a.mSend(4, 1, 0, 2, 1, data, 4), kNetOk);
    a.mDisableTransport();
    EXPECT_EQ(a.mSend(0, 2, s, 2, 1, data, 4), kNetNotOpen);
}

// Kind 4 goes to a player directly, so it arrives with session 0, and the receiver also gets 0 as
// the sender although player 1 sent it.
TEST(NetObject, KindFourReachesAPlayerOfNoSession) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    const uint8_t text[2] = {'o', 'k'};
    ASSERT_EQ(h[0].mSend(4, 1, 0, 2, 1, text, 2), kNetOk);
    h.run(200);
    int32_t kind = -1, session = -1, to = 0, from = -1, length = 0;
    uint8_t buffer[500];
    ASSERT_EQ(h[1].mReceive(&kind, &session, &to, &from, buffer, 500, &length), kNetOk);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(session, 0);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    ASSERT_EQ(length, 3);  // text gains its terminating zero
    EXPECT_EQ(buffer[2], 0);
}

// The volume serial fills the low 32 bits of the id, so the difference has to come from the high
// half. Both instances are given the same seed, which means that the seed alone must not decide
// it.
TEST(NetObject, TwoInstancesNeverShareAMachineId) {
    SysMemoryNetwork network;
    tNetOptions o;
    o.net = &network.host(hostIp(0));
    o.volumeSerial = 0xABCD1234u;
    o.randomSeed = 5;
    tNetImp a(o), b(o);
    EXPECT_NE(a.fMachineId, b.fMachineId);
    EXPECT_EQ(uint32_t(a.fMachineId), 0xABCD1234u);
    EXPECT_EQ(uint32_t(b.fMachineId), 0xABCD1234u);
    o.volumeSerial = 0;  // the serial could not be read: the id still names one instance
    tNetImp c(o), d(o);
    EXPECT_NE(c.fMachineId, 0);
    EXPECT_NE(c.fMachineId, d.fMachineId);
}

// Follows the generator with the seed 3. Its low bit is set, so it is shifted to 1 and combined
// with 0x48000000, giving 0x48000001, the high half of the machine id. That is odd again, and the
// next step gives 0x24000000 ^ 0x48000000 = 0x6C000000.
TEST(NetObject, TheGeneratorStepsAsDescribed) {
    SysMemoryNetwork network;
    tNetOptions o;
    o.net = &network.host(hostIp(0));
    o.randomSeed = 3;
    tNetImp n(o);
    // The constructor took one step (3 -> 1 ^ 0x48000000); the next shifts that right.
    EXPECT_EQ(uint32_t(n.fMachineId >> 32), 0x48000001u);
    EXPECT_EQ(n.randomStep(), int32_t(0x24000000u ^ 0x48000000u));
}

TEST(NetObject, ShutdownGivesEveryStreamBack) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    const uint8_t data[8] = {};
    for (int i = 0; i < 20; ++i) h[0].mSend(0, 2, h.handles[0], 2, 1, data, 8);
    // From here on nothing is answered, so the shutdown comes while messages to this peer are
    // still unacknowledged; their streams must return to the pool too.
    h.running[1] = false;
    for (int i = 0; i < 5; ++i) h[0].mSend(0, 1, h.handles[0], 2, 1, data, 8);
    h.run(100);
    h[0].mShutdown();
    EXPECT_EQ(h[0].streamsLostAtShutdown(), 0);
    EXPECT_EQ(h[0].activeTransport(), nullptr);
    EXPECT_EQ(h[0].mInitialize(), kNetOk);  // and it starts again
}

TEST(NetObject, APassThatReceivedSomethingAnswers28) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    h.run(300);
    EXPECT_EQ(h[0].mService(0), kNetOk);  // nothing waits
    const uint8_t data[1] = {1};
    ASSERT_EQ(h[1].mSend(0, 0, h.handles[1], 1, 2, data, 1), kNetOk);
    // Only instance 0 is serviced after the send, so this one pass must both take the message in
    // and say so. The run at the start cleared away the session's own traffic, which would have
    // given the same answer.
    EXPECT_EQ(h[0].mService(0), kNetReceived);
}

TEST(NetObject, TheSettersKeepWhatTheyAreGiven) {
    NetHarness h(1);
    tNetImp& a = h[0];
    a.mSetPlayerInfo(iString("Ann"), iString("secret"));
    EXPECT_TRUE(sameString(a.fPlayer->fName, iString("Ann")));
    EXPECT_TRUE(sameString(a.fPassword, iString("secret")));
    a.mRegisterName(iString("Qel2"), 174);
    // The second registration is ignored and the first version, 174, stays. "qel2" counts as a
    // different name, which makes two entries in all.
    a.mRegisterName(iString("Qel2"), 175);  // a name is registered once
    a.mRegisterName(iString("qel2"), 3);
    ASSERT_EQ(a.fRegisteredNames.size(), 2u);
    EXPECT_EQ(a.fRegisteredNames[0].second, 174);
    a.mSetAppInfo(iString("Other"), 9);
    EXPECT_TRUE(sameString(a.fAppName, iString("Other")));
    EXPECT_EQ(a.fAppVersion, 9);
    EventLog other;
    a.mSetCallback(&other);
    EXPECT_EQ(a.fCallback, &other);
    // The log is destroyed before the harness, so the instance must let go of it first or it would
    // keep a pointer to a dead object.
    a.mSetCallback(nullptr);
}
