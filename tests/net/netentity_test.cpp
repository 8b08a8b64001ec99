// The network object's records: members, their order and the host after them, the end of
// a served session, merging descriptions, and ids that wrap around.
#include <gtest/gtest.h>

#include "tests/net/netharness.h"

namespace {

// Copies instance 0's address and changes only byte 9, so different `node` values give different
// addresses while the port word at byte 10 stays the same.
tNetAddress elsewhere(NetHarness& h, uint8_t node) {
    tNetAddress a = h.address(0);
    a.fArea[9] = node;
    return a;
}

/** A game session served by instance 0 with only the local player in it. */
tNetSession* servedSession(NetHarness& h, uint32_t flags = kSessionGame) {
    tNetImp& n = h[0];
    auto* r = new tNetSession;
    r->fName = iString("game");
    r->fAppName = iString("Qel2");
    r->fAppVersion = 1;
    r->fFlags = flags;
    r->fMaxPlayers = 8;
    r->fServedHere = 1;
    r->fAddress.fKind = kAddressLocal;
    r->fUniqueId = n.fMachineId;
    // Carry on with the returned record, not `r`: when the description matches a known session,
    // `registerSession` hands back the existing one, as the merging test checks.
    tNetSession* s = n.registerSession(r);
    // The serving side's own handle doubles as the session's network id, as in
    // `NetHarness::makeSession`.
    s->fNetId = s->fHandle;
    n.enterSession(s->fHandle);
    // Id 0 asks for one to be assigned; the local player ends up with 1, which the tests below
    // count on. The host flag matters too, since `NextHost` goes by it.
    n.addMember(s, n.newPlayer(0, n.fMachineId, iString("me"), iString(), 0, 0, NetHarness::kindOf(kAddressLocal)))->fIsHost =
        1;
    return s;
}

}  // namespace

TEST(NetEntity, MembersKeepAscendingIdsAndAReAddChangesNothing) {
    NetHarness h(1);
    tNetImp& n = h[0];
    tNetSession* s = servedSession(h);
    // Added out of order, with unique ids 105, 102 and 109.
    for (int32_t id : {5, 2, 9}) n.addMember(s, n.newPlayer(id, 100 + id, iString("p"), iString(), 0, 0, elsewhere(h, uint8_t(id))));
    std::vector<int32_t> ids;
    for (tNetPlayer* m : s->fMembers) ids.push_back(m->fId);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 5, 9}));
    size_t events = h.log(0).players.size();
    uint16_t count = s->fPlayerCount;
    // Id 7 is unused, but unique id 105 already belongs to member 5. The match goes by unique id,
    // so the old player comes back and neither the count nor the event log moves.
    tNetPlayer* again = n.addMember(s, n.newPlayer(7, 105, iString("p"), iString(), 0, 0, elsewhere(h, 5)));
    EXPECT_EQ(again->fId, 5);
    EXPECT_EQ(s->fPlayerCount, count);
    EXPECT_EQ(h.log(0).players.size(), events);
    EXPECT_EQ(s->fMembers.size(), 4u);
}

TEST(NetEntity, TheNextHostFollowsTheHost) {
    NetHarness h(1);
    tNetImp& n = h[0];
    tNetSession* s = servedSession(h);
    tNetPlayer* me = s->fMembers[0];
    EXPECT_EQ(NextHost(s), me);  // the only member
    tNetPlayer* b = n.addMember(s, n.newPlayer(2, 200, iString("b"), iString(), 0, 0, elsewhere(h, 2)));
    tNetPlayer* c = n.addMember(s, n.newPlayer(3, 300, iString("c"), iString(), 0, 0, elsewhere(h, 3)));
    struct Case {
        tNetPlayer* host;
        tNetPlayer* next;
    };
    // Hosts pass on in member order and the last wraps to the first. With no member flagged there
    // is no next host, even though the list isn't empty.
    const Case cases[] = {{me, b}, {b, c}, {c, me}, {nullptr, nullptr}};
    for (const Case& k : cases) {
        for (tNetPlayer* m : s->fMembers) m->fIsHost = m == k.host;
        EXPECT_EQ(NextHost(s), k.next);
    }
    s->fMembers.clear();
    EXPECT_EQ(NextHost(s), nullptr);
}

TEST(NetEntity, TheLastMemberLeavingAServedSessionEndsItUnlessItOutlivesThem) {
    for (uint32_t extra : {0u, kSessionOutlivesMembers}) {
        SCOPED_TRACE(extra);
        NetHarness h(1);
        tNetImp& n = h[0];
        tNetSession* s = servedSession(h, kSessionGame | extra);
        int32_t handle = s->fHandle;
        tNetPlayer* b = n.addMember(s, n.newPlayer(2, 200, iString("b"), iString(), 0, 0, elsewhere(h, 2)));
        // The local player is still a member, so the session goes on after this removal.
        EXPECT_EQ(n.removeMember(s, b, kNetPlayerLeft), kNetOk);
        EXPECT_EQ(n.findPlayerByUniqueId(200), nullptr);  // forgotten with its last session
        EXPECT_EQ(n.removeMember(s, b, kNetPlayerLeft), kNetNoSuchPlayer);
        // Now the list is empty, which ends the session unless `kSessionOutlivesMembers` is set.
        EXPECT_EQ(n.removeMember(s, n.fPlayer, kNetPlayerLeft), kNetOk);
        EXPECT_EQ(h.log(0).countSession(kNetSessionEnded), extra ? 0 : 1);
        EXPECT_EQ(n.findSessionByHandle(handle) != nullptr, extra != 0);
        EXPECT_EQ(n.fGameCount, extra ? 1 : 0);
        // Unlike `b`, the local player outlasts its last session.
        EXPECT_NE(n.fPlayer, nullptr);
    }
}

TEST(NetEntity, AChangedDescriptionIsMergedReportedAndSentToTheMembers) {
    NetHarness h(1);
    tNetImp& n = h[0];
    tNetSession* s = servedSession(h);
    n.addMember(s, n.newPlayer(2, 200, iString("b"), iString(), 0, 0, elsewhere(h, 2)));
    n.addMember(s, n.newPlayer(3, 300, iString("c"), iString(), 0, 0, elsewhere(h, 3)));
    // Leaves out the unique id, address, serving flag and data, so the match has to succeed
    // without them.
    auto copy = [&] {
        auto* r = new tNetSession;
        r->fName = s->fName;
        r->fAppName = s->fAppName;
        r->fAppVersion = s->fAppVersion;
        r->fNetId = s->fNetId;
        r->fFlags = s->fFlags;
        r->fMaxPlayers = s->fMaxPlayers;
        return r;
    };
    // Taken after the members joined, so messages queued by their joining aren't counted below.
    size_t queued = n.sendQueue.size();
    uint32_t heard = s->fLastHeard;
    // The virtual clock stands still by itself; without this step `fLastHeard` could not grow.
    sysClockAdvance(10);
    EXPECT_EQ(n.registerSession(copy()), s);  // the same: no report
    EXPECT_EQ(h.log(0).countSession(kNetSessionChanged), 0);
    EXPECT_GT(s->fLastHeard, heard);
    tNetSession* changed = copy();
    changed->fMaxPlayers = 5;
    changed->fData[0] = 42;
    changed->fDataLength = 1;
    EXPECT_EQ(n.registerSession(changed), s);
    EXPECT_EQ(h.log(0).countSession(kNetSessionChanged), 1);
    EXPECT_EQ(s->fMaxPlayers, 5);
    EXPECT_EQ(s->fDataLength, 1);
    EXPECT_EQ(s->fData[0], 42);
    // A 65 to each member without the host flag (both others; the host is this machine).
    int descriptions = 0;
    // Byte 5 is the inner message's type: a reliable message starts with its own type byte and a
    // four-byte sequence number, as `reliable()` builds it.
    for (size_t i = queued; i < n.sendQueue.size(); ++i) descriptions += n.sendQueue[i]->mData()[5] == 65;
    EXPECT_EQ(descriptions, 2);
}

TEST(NetEntity, IdsAndHandlesWrapAroundAndSkipThoseInUse) {
    NetHarness h(1);
    tNetImp& n = h[0];
    // The counter holds the last id given out and is stepped before use, so this yields
    // `kMaxEntityId` first.
    n.fNextPlayerId = kMaxEntityId - 1;
    tNetPlayer* last = n.registerPlayer(n.newPlayer(0, 500, iString("x"), iString(), 0, 0, elsewhere(h, 5)));
    EXPECT_EQ(last->fId, kMaxEntityId);
    // 1 is the local player's: the next is 2.
    tNetPlayer* wrapped = n.registerPlayer(n.newPlayer(0, 501, iString("y"), iString(), 0, 0, elsewhere(h, 6)));
    EXPECT_EQ(wrapped->fId, 2);
    // Stepping past the maximum wraps to 1, not 0, and no session holds that handle yet.
    n.fNextSessionHandle = kMaxEntityId;
    tNetSession* s = servedSession(h);
    EXPECT_EQ(s->fHandle, 1);
}

TEST(NetEntity, TheServerPlayerIsGreetedOnce) {
    NetHarness h(2);
    tNetImp& n = h[1];
    n.setServerPlayer(h[0].fMachineId, h.address(0));
    ASSERT_NE(n.fServerPlayer, nullptr);
    EXPECT_STREQ(n.fServerPlayer->fName.text(), "_server_");
    // Services both instances for 200 virtual milliseconds, so the greeting can reach instance 0.
    h.run(200);
    EXPECT_EQ(h.count(0, 34), 1);
    tNetPlayer* first = n.fServerPlayer;
    n.setServerPlayer(h[0].fMachineId, h.address(0));
    EXPECT_EQ(n.fServerPlayer, first);
    h.run(200);
    // The count covers the whole run, so 1 still means that no second greeting arrived.
    EXPECT_EQ(h.count(0, 34), 1);
}

TEST(NetEntity, APlayerKeepsItsAddressUnlessItsOwnOrTheServingSideSaysOtherwise) {
    NetHarness h(1);
    tNetImp& n = h[0];
    tNetPlayer* p = n.registerPlayer(n.newPlayer(0, 600, iString("p"), iString(), 0, 0, elsewhere(h, 1)));
    // Same unique id, new address: without the last argument the known player keeps the old one.
    n.registerPlayer(n.newPlayer(0, 600, iString("p"), iString(), 0, 0, elsewhere(h, 2)));
    EXPECT_EQ(p->fAddress, elsewhere(h, 1));
    // Passing true lets the new address replace the stored one.
    n.registerPlayer(n.newPlayer(0, 600, iString("p"), iString(), 0, 0, elsewhere(h, 2)), true);
    EXPECT_EQ(p->fAddress, elsewhere(h, 2));
}

TEST(NetEntity, ASessionDescriptionKeepsAtMost340Bytes) {
    uint8_t data[341] = {7};
    tSession fits(iString("a"), 1, kSessionGame, 4, 1, data, 340);
    EXPECT_EQ(fits.fDataLength, 340);
    EXPECT_EQ(fits.fData[0], 7);
    // One byte too many drops the data altogether instead of cutting it to 340: the length is 0
    // and the leading 7 isn't copied.
    tSession over(iString("a"), 1, kSessionGame, 4, 1, data, 341);
    EXPECT_EQ(over.fDataLength, 0);
    EXPECT_EQ(over.fData[0], 0);
}
