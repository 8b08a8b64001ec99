// The lobby and session operations between instances without a lobby server: enumerating,
// creating, joining, leaving, updating and kicking, on the virtual clock, over the
// in-memory network and over this machine's own UDP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/net/netharness.h"

namespace {

// The zero in the middle shows that a description is plain bytes with a length and does not end at
// a zero as text would.
const uint8_t kDescription[10] = {'s', 'e', 't', 'u', 'p', 0, 1, 2, 3, 4};

template <class T>
void clear(std::vector<T*>& list) {
    // An enumeration fills the list with entries that the caller owns, so each has to be deleted
    // before the list is emptied.
    for (T* entry : list) delete entry;
    list.clear();
}

/** The members instance i lists for its current game session. */
std::vector<tPlayer> membersOf(tNetImp& n) {
    std::vector<tPlayer*> list;
    EXPECT_EQ(n.mEnumeratePlayers(0, 0, &list, 0), kNetOk);
    std::vector<tPlayer> out;
    // The entries are copied by value first, because clear deletes the originals.
    for (tPlayer* p : list) out.push_back(*p);
    clear(list);
    return out;
}

/** Instance 0 hosts "battle"; each given instance finds it by broadcast and joins it. */
void hostAndJoin(NetHarness& h, const std::vector<int>& joiners, uint32_t flags = 0, int32_t maxPlayers = 4) {
    // Names go by instance index, so a harness used with this helper can have at most four
    // instances.
    const char* names[] = {"Ann", "Bob", "Cyd", "Dee"};
    for (size_t i = 0; i < h.nets.size(); ++i) h[int(i)].mSetPlayerInfo(iString(names[i]), iString());
    ASSERT_EQ(h[0].mCreateSession(iString("battle"), int32_t(flags), iString("pw"), maxPlayers, kDescription,
                                  int32_t(sizeof kDescription)),
              kNetOk);
    // The joins run one after another, each finished before the next begins. With joiners {1, 2}
    // instance 1 therefore becomes player 2 and instance 2 player 3.
    for (int j : joiners) {
        std::vector<tSession*> list;
        // The final 1 asks for a fresh search that waits for answers, where 0 only lists what is
        // already known. The handle it yields is this instance's own name for the session.
        ASSERT_EQ(h[j].mEnumerateSessions(0, &list, 1), kNetOk);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_STREQ(list[0]->fName.text(), "battle");
        ASSERT_EQ(list[0]->fDataLength, int16_t(sizeof kDescription));
        EXPECT_EQ(std::memcmp(list[0]->fData, kDescription, sizeof kDescription), 0);
        // Copied out before clear deletes the entry it is read from.
        int32_t handle = list[0]->fHandle;
        clear(list);
        ASSERT_EQ(h[j].mJoinSession(handle, 0, iString("pw")), kNetOk) << j;
    }
    // A join returns once the joiner is in. This run gives the news of it time to reach the other
    // members.
    h.run(1000, 5);
}

void threeMeetOnTheLan(bool loopback, const char* transport = "IPX") {
    NetHarness h(3, 1, 1000, loopback, transport);
    hostAndJoin(h, {1, 2});
    // Everyone holds the same members in ascending id order, with one host.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<tPlayer> m = membersOf(h[i]);
        ASSERT_EQ(m.size(), 3u);
        const char* names[] = {"Ann", "Bob", "Cyd"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m[size_t(k)].fId, k + 1);
            EXPECT_STREQ(m[size_t(k)].fName.text(), names[k]);
            EXPECT_EQ(m[size_t(k)].fIsHost, k == 0 ? 1 : 0);
        }
        EXPECT_EQ(h[i].mGetMyPlayerId(), i + 1);
    }
    // Game data flows from each to the others.
    for (int i = 0; i < 3; ++i) {
        int32_t handle = 0;
        ASSERT_EQ(h[i].mGetCurrentSessionId(int32_t(kSessionGame), &handle), kNetOk);
        uint8_t data[3] = {uint8_t(i), 7, 9};
        // Receiver -1 addresses all the other members. The sender gets no copy of its own, which
        // the comparison with others checks below.
        ASSERT_EQ(h[i].mSend(0, 2, handle, -1, i + 1, data, 3), kNetOk) << i;
    }
    h.run(500, 5);
    for (int i = 0; i < 3; ++i) {
        std::vector<int32_t> from;
        for (;;) {
            int32_t kind = -1, session = 0, to = 0, sender = 0, length = 0;
            uint8_t buffer[500];
            ASSERT_EQ(h[i].mReceive(&kind, &session, &to, &sender, buffer, 500, &length), kNetOk);
            if (length == 0) break;
            // The payload holds the sender's index and the player ids start at 1, so player 3 must
            // have sent a 2.
            EXPECT_EQ(buffer[0], uint8_t(sender - 1));
            from.push_back(sender);
        }
        // Messages from different senders may arrive in either order, so the ids are sorted. The
        // comparison of whole lists still catches a missing or doubled message.
        std::sort(from.begin(), from.end());
        std::vector<int32_t> others;
        for (int k = 1; k <= 3; ++k)
            if (k != i + 1) others.push_back(k);
        EXPECT_EQ(from, others) << i;
    }
    EXPECT_EQ(h.log(0).countSession(kNetSessionCreated), 1);
    // The host counts its own joining as well, hence 3 and not 2.
    EXPECT_EQ(h.log(0).countPlayer(kNetPlayerJoined), 3);
}

}  // namespace

TEST(NetLan, ThreeInstancesMeetInASessionInMemory) { threeMeetOnTheLan(false); }

TEST(NetLan, ThreeInstancesMeetInASessionOverLoopback) { threeMeetOnTheLan(true); }

TEST(NetLan, ThreeInstancesMeetInASessionOverUdpInMemory) { threeMeetOnTheLan(false, "IP"); }

TEST(NetSession, AnEnumerationWithoutWaitingPurgesOnlyTheAskedKind) {
    NetHarness h(1);
    tNetImp& n = h[0];
    // Puts a hand-made record straight into the known sessions, without any network traffic. The
    // net id grows with the list, 40, 41, 42, so that no two of these records share one.
    auto known = [&](const char* name, uint32_t flags) {
        auto* r = new tNetSession;
        r->fName = iString(name);
        r->fAppName = iString("Qel2");
        r->fAppVersion = 1;
        r->fFlags = flags;
        r->fAddress = h.address(0);
        r->fNetId = 40 + int32_t(n.fKnownSessions.size());
        return n.registerSession(r)->fHandle;
    };
    int32_t oldGame = known("old game", kSessionGame), oldLobby = known("old lobby", kSessionLobby);
    // This ages the first two records past the limit, while the one registered next is still new.
    sysClockAdvance(4501);
    int32_t freshGame = known("fresh game", kSessionGame);
    std::vector<tSession*> list;
    ASSERT_EQ(n.mEnumerateSessions(0, &list, 0), kNetOk);
    EXPECT_EQ(n.findSessionByHandle(oldGame), nullptr);
    // The lobby is just as old as the purged game, but it stays until lobbies are asked for below.
    EXPECT_NE(n.findSessionByHandle(oldLobby), nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->fHandle, freshGame);
    // A second enumeration into the same list replaces its entries.
    ASSERT_EQ(n.mEnumerateLobbies(0, &list, 0), kNetOk);
    EXPECT_EQ(n.findSessionByHandle(oldLobby), nullptr);
    // The list still held the fresh game from the first call, so an empty list shows that the old
    // entries were taken out.
    EXPECT_TRUE(list.empty());
    clear(list);
}

TEST(NetSession, RefusalsAndOversizedRequestsComeBackWithNothingSent) {
    NetHarness h(2);
    // The session has room for 2 and only its host in it, so the refusals below come from the
    // password and the handle, not from a lack of space.
    hostAndJoin(h, {}, 0, 2);
    std::vector<tSession*> list;
    ASSERT_EQ(h[1].mEnumerateSessions(0, &list, 1), kNetOk);
    ASSERT_EQ(list.size(), 1u);
    int32_t theirs = list[0]->fHandle;
    clear(list);
    EXPECT_EQ(h[1].mJoinSession(theirs, 0, iString("wrong")), 1136);
    // No session is known under this handle, which gives another code than a wrong password does.
    EXPECT_EQ(h[1].mJoinSession(theirs + 100, 0, iString("pw")), 1133);
    EXPECT_EQ(h[1].fCurrentSession, nullptr);

    // 341 bytes of data, or a request that would pass 500 bytes: 17, and nothing goes out.
    uint8_t big[400] = {};
    h.seen[0].clear();
    h.seen[1].clear();
    EXPECT_EQ(h[1].mCreateSession(iString("x"), 0, iString(), 2, big, 341), 17);
    std::string longName(300, 'n');
    // The 200 bytes of data would be allowed by themselves, but with the 300 characters of the
    // name they already make 500 before any other field is counted.
    EXPECT_EQ(h[1].mCreateSession(iString(longName.c_str()), 0, iString(), 2, big, 200), 17);
    EXPECT_EQ(h[1].mCreateSession(iString(""), 0, iString(), 2, nullptr, 0), kNetBadArgument);
    h.run(100);
    // The counts were cleared before the three attempts, so a single 66 reaching either instance
    // would show.
    EXPECT_EQ(h.count(1, 66), 0);
    EXPECT_EQ(h.count(0, 66), 0);
    EXPECT_EQ(h[1].fSessions.size(), 0u);
    EXPECT_EQ(h[1].mReserved8(1, 2), 1);
}

TEST(NetSession, AFullSessionRefusesEvenWithTheRightPassword) {
    NetHarness h(3);
    hostAndJoin(h, {1}, 0, 2);
    std::vector<tSession*> list;
    ASSERT_EQ(h[2].mEnumerateSessions(0, &list, 1), kNetOk);
    // A full session is still listed. Only the attempt to join it is refused.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(h[2].mJoinSession(list[0]->fHandle, 0, iString("pw")), 1135);
    clear(list);
}

TEST(NetSession, AHostLeavingHandsOverOrEndsTheSession) {
    struct Case {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {{"the next member hosts", 0}, {"the session ends with its host", kSessionEndsWithHost}};
    // The harness is built anew for each case, so the counts in the logs start from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetHarness h(3);
        hostAndJoin(h, {1, 2}, c.flags);
        ASSERT_EQ(h[0].mLeaveSession(1), kNetOk);
        h.run(3000, 5);
        // The leaving host forgets the session in both cases, whether or not it goes on without
        // it.
        EXPECT_EQ(h[0].fCurrentSession, nullptr);
        EXPECT_TRUE(h[0].fSessions.empty());
        if (!c.flags) {
            // Player 2 has the lowest id of those left and takes over. Its instance also begins to
            // serve the session, which fServedHere shows.
            EXPECT_EQ(h.log(1).countSession(kNetHostChanged), 1);
            EXPECT_EQ(h[1].fPlayer->fIsHost, 1);
            ASSERT_NE(h[1].fCurrentSession, nullptr);
            EXPECT_EQ(h[1].fCurrentSession->fServedHere, 1);
            for (int i : {1, 2}) {
                std::vector<tPlayer> m = membersOf(h[i]);
                ASSERT_EQ(m.size(), 2u) << i;
                EXPECT_EQ(m[0].fId, 2);
                EXPECT_EQ(m[0].fIsHost, 1);
                EXPECT_EQ(m[1].fId, 3);
            }
            EXPECT_EQ(h.log(2).countPlayer(kNetPlayerLeft), 1);
        } else {
            // All three instances, the departing host included, report the end exactly once, and
            // nobody reports a new host.
            for (int i : {0, 1, 2}) {
                EXPECT_EQ(h.log(i).countSession(kNetSessionEnded), 1) << i;
                EXPECT_EQ(h.log(i).countSession(kNetHostChanged), 0) << i;
            }
            EXPECT_EQ(h[1].fCurrentSession, nullptr);
            EXPECT_EQ(h[2].fCurrentSession, nullptr);
        }
    }
}

TEST(NetSession, TheLastMemberLeavingEndsAServedSession) {
    NetHarness h(1);
    ASSERT_EQ(h[0].mCreateSession(iString("solo"), 0, iString(), 4, nullptr, 0), kNetOk);
    // With no other member there is nobody to wait for or hand over to, so the end is reported
    // before mLeaveSession returns and no run is needed.
    ASSERT_EQ(h[0].mLeaveSession(1), kNetOk);
    EXPECT_EQ(h.log(0).countSession(kNetSessionEnded), 1);
    EXPECT_TRUE(h[0].fSessions.empty());
    EXPECT_EQ(h[0].fCurrentSession, nullptr);
}

TEST(NetSession, NoLeaveReplyGives1245AndTheSessionIsGone) {
    NetHarness h(2);
    hostAndJoin(h, {1});
    // The host is stopped and the link towards it loses all 1000 of 1000 datagrams, so the leave
    // request can never be answered. The member gives up with 1245 but still drops the session on
    // its side.
    h.running[0] = false;
    SysLinkFaults lost;
    lost.lossPerMille = 1000;
    h.setLink(1, 0, lost);
    EXPECT_EQ(h[1].mLeaveSession(2), 1245);
    EXPECT_EQ(h[1].fCurrentSession, nullptr);
    EXPECT_TRUE(h[1].fSessions.empty());
}

TEST(NetSession, ALostEndOfListRecordGives1242NotAHang) {
    NetHarness h(2);
    h[0].mSetPlayerInfo(iString("Ann"), iString());
    ASSERT_EQ(h[0].mCreateSession(iString("battle"), 0, iString(), 4, nullptr, 0), kNetOk);
    std::vector<tSession*> list;
    ASSERT_EQ(h[1].mEnumerateSessions(0, &list, 1), kNetOk);
    ASSERT_EQ(list.size(), 1u);
    int32_t handle = list[0]->fHandle;
    clear(list);
    // From the first member record on, nothing the joiner sends arrives: the host never
    // sees its records acknowledged, so it never sends the end-of-list record.
    SysLinkFaults lost;
    lost.lossPerMille = 1000;
    uint32_t start = sysTicks();
    h[1].setDispatchObserver([&](const tNetAddress&, const uint8_t* d, int32_t n) {
        // Byte 5 is the first byte of the message inside a 21, and n > 5 guards the access to it.
        // Only the direction from joiner to host is cut, so the host's own datagrams still arrive.
        if (n > 5 && d[0] == 21 && d[5] == 81) h.setLink(1, 0, lost);
    });
    int32_t result = h[1].mJoinSession(handle, 0, iString());
    EXPECT_EQ(result, 1242);
    EXPECT_LT(sysTicks() - start, 30000u);
    // A join that fails halfway leaves neither a current session nor the known record, so the
    // joiner would have to search again before another try.
    EXPECT_EQ(h[1].fCurrentSession, nullptr);
    EXPECT_EQ(h[1].findSessionByHandle(handle), nullptr);
}

TEST(NetSession, APasswordOnlyUpdateSendsNothingAndOthersAreTold) {
    NetHarness h(2);
    hostAndJoin(h, {1});
    // Forgets the traffic of the join, so that the count of 65 below covers the updates alone.
    h.seen[1].clear();
    // Only the host may change the session. The member's attempt is refused with 1137.
    EXPECT_EQ(h[1].mUpdateSession(0, iString("new"), 4, kDescription, int32_t(sizeof kDescription)), 1137);
    // Limit and description are the same as before and only the password differs. It takes effect
    // at the host, but the members are sent nothing.
    EXPECT_EQ(h[0].mUpdateSession(0, iString("new"), 4, kDescription, int32_t(sizeof kDescription)), kNetOk);
    h.run(500, 5);
    EXPECT_EQ(h.count(1, 65), 0);
    EXPECT_STREQ(h[0].fCurrentSession->fSessionPassword.text(), "new");
    // A new description reaches the member, which reports the change.
    const uint8_t other[3] = {9, 9, 9};
    EXPECT_EQ(h[0].mUpdateSession(0x1000, iString("new"), 3, other, 3), kNetOk);
    h.run(500, 5);
    EXPECT_GE(h.count(1, 65), 1);
    EXPECT_EQ(h.log(1).countSession(kNetSessionChanged), 1);
    tSession info;
    ASSERT_EQ(h[1].mGetSessionInfo(h[1].fCurrentSession->fHandle, &info), kNetOk);
    EXPECT_EQ(info.fMaxPlayers, 3);
    // The caller passes 0x1000 without the kind of session, and the kind is kept beside it.
    EXPECT_EQ(info.fFlags, kSessionGame | 0x1000u);
    ASSERT_EQ(info.fDataLength, 3);
    EXPECT_EQ(info.fData[0], 9);
    // The array holds only 3 bytes, so this call relies on the length being refused before the
    // data is read.
    EXPECT_EQ(h[0].mUpdateSession(0, iString(), 3, other, 341), 17);
}

TEST(NetSession, AKickedPlayerIsPutOutAndItsRejoinGets5002) {
    NetHarness h(2);
    hostAndJoin(h, {1});
    EXPECT_EQ(h[0].mKickPlayer(iString("nobody")), kNetBadArgument);
    // Kicking finds the name whatever its case, unlike mFindPlayerInSession, which does not find
    // "ann" for Ann.
    ASSERT_EQ(h[0].mKickPlayer(iString("BOB")), kNetOk);
    EXPECT_EQ(h.log(0).countPlayer(kNetPlayerKicked), 1);
    h.run(2000, 5);
    EXPECT_EQ(membersOf(h[0]).size(), 1u);
    EXPECT_EQ(h.log(1).countPlayer(kNetPlayerLeft), 1);
    // Bob leaves what is left of the session and tries again.
    tNetSession* left = h[1].fCurrentSession;
    // The session is removed by hand in case it is still current, so that the new join starts from
    // a clean state.
    if (left) h[1].removeSession(left);
    std::vector<tSession*> list;
    ASSERT_EQ(h[1].mEnumerateSessions(0, &list, 1), kNetOk);
    ASSERT_EQ(list.size(), 1u);
    // The password is right and there is room, so the refusal can come only from the host
    // remembering the kick.
    EXPECT_EQ(h[1].mJoinSession(list[0]->fHandle, 0, iString("pw")), kNetPlayerKicked);
    clear(list);
}

TEST(NetSession, TheQueries) {
    NetHarness h(2);
    EXPECT_EQ(h[0].mFindPlayer(iString("Ann")), -2);
    hostAndJoin(h, {1});
    tNetImp& n = h[1];
    int32_t handle = 0;
    // The current session is a game, so asking for a lobby gives 1131. The 7 below is neither kind
    // and counts as a bad argument.
    EXPECT_EQ(n.mGetCurrentSessionId(int32_t(kSessionLobby), &handle), 1131);
    EXPECT_EQ(n.mGetCurrentSessionId(7, &handle), kNetBadArgument);
    ASSERT_EQ(n.mGetCurrentSessionId(int32_t(kSessionGame), &handle), kNetOk);
    EXPECT_EQ(n.mFindPlayerInSession(handle, iString("Ann")), 1);
    // Handle 0 stands for the current session, so Bob is found without naming it.
    EXPECT_EQ(n.mFindPlayerInSession(0, iString("Bob")), 2);
    EXPECT_EQ(n.mFindPlayerInSession(handle, iString("ann")), -2);
    EXPECT_EQ(n.mFindPlayer(iString("Bob")), 2);
    EXPECT_EQ(n.mFindPlayer(iString("Zed")), -2);
    tSession info;
    EXPECT_EQ(n.mGetSessionInfo(handle + 50, &info), kNetBadArgument);
    ASSERT_EQ(n.mGetSessionInfo(handle, &info), kNetOk);
    EXPECT_EQ(info.fPlayerCount, 2);
    EXPECT_EQ(info.fMaxPlayers, 4);
    int32_t ms = -1;
    EXPECT_EQ(n.mGetTimeSinceHeard(0, &ms), kNetOk);
    EXPECT_GE(ms, 0);
    int32_t players = 0, lobbies = -1, games = 0;
    EXPECT_EQ(n.mGetCounts(&players, &lobbies, &games), kNetOk);
    EXPECT_EQ(players, 0);  // Ann and Bob, less 2
    EXPECT_EQ(lobbies, 0);
    EXPECT_EQ(games, 0);    // one joined, less 1
    // An unknown handle gives 1133 here but kNetBadArgument from mGetSessionInfo. With a known
    // handle a null list is accepted.
    EXPECT_EQ(n.mEnumeratePlayers(handle + 50, 0, nullptr, 0), 1133);
    EXPECT_EQ(n.mEnumeratePlayers(handle, 0, nullptr, 0), kNetOk);
}

TEST(NetSession, BeforeInitialisingThereIsNoLocalPlayer) {
    NetHarness h(1);
    // The harness hands over a running instance, so it is shut down to get back to the state
    // without a player.
    h[0].mShutdown();
    EXPECT_EQ(h[0].mGetMyPlayerId(), -2);
}

TEST(NetSession, ALobbyIsCreatedAndJoinedAsTheCurrentLobby) {
    NetHarness h(2);
    h[0].mSetPlayerInfo(iString("Ann"), iString());
    h[1].mSetPlayerInfo(iString("Bob"), iString());
    ASSERT_EQ(h[0].mCreateLobby(iString("chat"), 0, iString(), 8), kNetOk);
    // Lobbies and games have separate current slots, and creating a lobby leaves the game slot
    // empty.
    EXPECT_NE(h[0].fCurrentLobby, nullptr);
    EXPECT_EQ(h[0].fCurrentSession, nullptr);
    std::vector<tSession*> list;
    ASSERT_EQ(h[1].mEnumerateLobbies(0, &list, 1), kNetOk);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(h[1].mJoinLobby(list[0]->fHandle, 0, iString()), kNetOk);
    clear(list);
    ASSERT_NE(h[1].fCurrentLobby, nullptr);
    EXPECT_EQ(h[1].fCurrentLobby->fMembers.size(), 2u);
    EXPECT_EQ(h[1].mLeaveLobby(2), kNetOk);
    EXPECT_EQ(h[1].fCurrentLobby, nullptr);
    // The leaver's slot is empty at once, but the host is given time to handle the departure
    // before its member list is checked.
    h.run(1000, 5);
    EXPECT_EQ(h[0].fCurrentLobby->fMembers.size(), 1u);
}
