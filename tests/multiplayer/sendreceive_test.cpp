// The send path (destinations, the per-player queues of a busy library, entries refused for
// good) and the receive (chat lines, oversized messages) on the real network library.
#include <gtest/gtest.h>

#include <cstring>

#include "net/netstatus.h"
#include "tests/multiplayer/mpkit.h"

namespace {

/** Types of kind-0 items a peer got. */
std::vector<int> typesOf(const std::vector<Got>& got) {
    std::vector<int> types;
    for (const Got& g : got)
        if (g.kind == 0 && !g.bytes.empty()) types.push_back(g.bytes[0]);
    return types;
}

/** The ids of kind-0 items of one type. */
std::vector<int> idsOf(const std::vector<Got>& got, int type) {
    std::vector<int> ids;
    for (const Got& g : got)
        if (g.kind == 0 && g.bytes.size() >= 5 && g.bytes[0] == type) ids.push_back(g.bytes[1] | (g.bytes[2] << 8));
    return ids;
}

void stage(int type, int id) {
    MessageWriter w = RMT_BeginMessage(type, id);
    w.u8(0);
    RMT_FinishMessage(w);
}

/** Items this machine took out of the library, by type. */
std::vector<int> ownTypes() {
    std::vector<int> types;
    int32_t kind = 0;
    while (RMT_ReceiveMessage(&kind))
        if (kind == 0) types.push_back(gInMessage[0]);
    return types;
}

class SendTest : public MpKit, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        MpKit::SetUp();
        if (GetParam()) {
            SysLinkFaults f;
            f.lossPerMille = 50;
            f.duplicatePerMille = 20;
            h->setAllFaults(f);
        }
    }
};

using DestinationTest = MpKit;

TEST_F(DestinationTest, OthersEveryoneATeamOfNobodyAndTheLobby) {
    stage(kMsgTurnEnded, 0);
    RMT_SendMessage(kToOthers);
    run();
    EXPECT_EQ(typesOf(peerReceive(1)), std::vector<int>{kMsgTurnEnded});
    EXPECT_EQ(typesOf(peerReceive(2)), std::vector<int>{kMsgTurnEnded});
    EXPECT_TRUE(ownTypes().empty()) << "-10 skips this machine";

    stage(kMsgPause, 0);
    RMT_SendMessage(kToEveryone);
    run();
    EXPECT_EQ(typesOf(peerReceive(1)).size(), 1u);
    EXPECT_EQ(typesOf(peerReceive(2)).size(), 1u);
    EXPECT_EQ(ownTypes(), std::vector<int>{kMsgPause}) << "-9 reaches this machine too";

    stage(kMsgResume, 0);
    RMT_SendMessage(int16_t(kToTeamBase + 3));  // team 3 has no player
    run();
    EXPECT_EQ(typesOf(peerReceive(1)).size(), 1u);
    EXPECT_EQ(typesOf(peerReceive(2)).size(), 1u);
    EXPECT_EQ(ownTypes(), std::vector<int>{kMsgResume});

    stage(kMsgVictory, 0);
    RMT_SendMessage(int16_t(kToTeamBase + 2));  // team 2: the player of instance 2
    run();
    EXPECT_TRUE(peerReceive(1).empty());
    EXPECT_EQ(typesOf(peerReceive(2)), std::vector<int>{kMsgVictory});

    // In the lobby (no game session): one call to every other player, which the library
    // expands; the game's own player list is not walked.
    RemotePlayState& rp = gOurCallback;
    rp.lobby = rp.session;
    rp.session = 0;
    rp.players.clear();
    stage(kMsgTurnEnded, 1);
    RMT_SendMessage(kToOthers);
    run();
    EXPECT_EQ(idsOf(peerReceive(1), kMsgTurnEnded), std::vector<int>{1});
    EXPECT_EQ(idsOf(peerReceive(2), kMsgTurnEnded), std::vector<int>{1});
    EXPECT_TRUE(ownTypes().empty());
}

TEST_P(SendTest, ABusyPlayerGetsHisMessagesInOrderWhileAnIdleOneGetsHisAtOnce) {
    // The channels open first.
    stage(kMsgTurnEnded, 99);
    RMT_SendMessage(kToOthers);
    ASSERT_TRUE(h->runUntil([&] { return RMT_QueuedCount() == 0 && !idsOf(peerReceive(2), kMsgTurnEnded).empty(); }, 30000));
    peerReceive(1);
    // Player 2's acknowledgements are held until his window is full.
    SysLinkFaults mute;
    mute.lossPerMille = 1000;
    h->setLink(1, 0, mute);
    int sent = 0;
    while (RMT_QueuedCount() < 3 && sent < 200) {
        stage(kMsgTurnEnded, sent++);
        RMT_SendMessage(int16_t(id(1)));
        run(1);
    }
    ASSERT_EQ(RMT_QueuedCount(), 3u) << "three messages wait for the busy player";
    stage(kMsgPause, 7);
    RMT_SendMessage(int16_t(id(2)));
    ASSERT_TRUE(h->runUntil([&] { return !idsOf(peerReceive(2), kMsgPause).empty(); }, 30000))
        << "the idle player's message went at once";
    EXPECT_EQ(RMT_QueuedCount(), 3u);
    // A new message to the busy player goes behind the queued ones even once he could take it.
    stage(kMsgTurnEnded, sent++);
    RMT_SendMessage(int16_t(id(1)));
    EXPECT_EQ(RMT_QueuedCount(), 4u);
    h->setLink(1, 0, GetParam() ? SysLinkFaults{50, 20} : SysLinkFaults{});
    std::vector<int> got;
    ASSERT_TRUE(h->runUntil([&] {
        RMT_FlushQueue();
        for (int i : idsOf(peerReceive(1), kMsgTurnEnded)) got.push_back(i);
        return int(got.size()) == sent;
    }, 60000)) << got.size() << " of " << sent;
    for (int i = 0; i < sent; ++i) EXPECT_EQ(got[size_t(i)], i) << "in the order sent";
    EXPECT_EQ(RMT_QueuedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SendTest, testing::Values(false, true));

TEST_F(DestinationTest, AnEntryRefusedForGoodIsDroppedAndCounted) {
    stage(kMsgTurnEnded, 0);
    RMT_QueueMessage(gOurCallback.session, 99, id(0), 2, 0, gOutMessage, 6);  // nobody has id 99
    stage(kMsgTurnEnded, 1);
    RMT_QueueMessage(gOurCallback.session, id(1), id(0), 2, 0, gOutMessage, 6);
    RMT_FlushQueue();
    EXPECT_EQ(RMT_QueuedCount(), 0u);
    EXPECT_EQ(gMessageDrops.sendRefused, 1);
    run();
    EXPECT_EQ(idsOf(peerReceive(1), kMsgTurnEnded), std::vector<int>{1});
}

TEST_F(DestinationTest, AnOversizedMessageIsDroppedAndTheNextOneDelivered) {
    std::vector<uint8_t> big = Msg(kMsgChat, 1).pad(477).v;  // 482 bytes: more than a receiver takes
    ASSERT_EQ(peerSend(1, big), kNetOk);
    ASSERT_EQ(peerSend(1, Msg(kMsgTurnBarrier, 1).u8(5).v), kNetOk);
    run();
    int32_t kind = -1;
    ASSERT_TRUE(RMT_ReceiveMessage(&kind));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(gInMessage[0], kMsgTurnBarrier);
    EXPECT_EQ(gInLength, 6);
    EXPECT_EQ(gOurCallback.lastHeardID, id(1));
    EXPECT_EQ(gMessageDrops.oversized, 1);
}

class LobbyChatTest : public MpKit {
protected:
    void SetUp() override {
        MpKit::SetUp();
        h->makeSession(0, {0, 1, 2}, kSessionLobby);
        RemotePlayState& rp = gOurCallback;
        rp.lobby = h->handles[0];
        rp.session = 0;
        rp.playerName = "Ann";
    }
};

TEST_F(LobbyChatTest, AChatLineGetsItsNulAndColourAndABrokenOneIsDropped) {
    // Without a lobby server the lobby's host is this machine: the line comes back here.
    RMT_SendLobbyChat("hello there", 5);
    int32_t kind = -1;
    ASSERT_TRUE(RMT_ReceiveMessage(&kind));
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(gInMessage), "Ann: hello there");
    EXPECT_EQ(gInMessage[gInLength], 0) << "a NUL after the received bytes";
    EXPECT_EQ(RMT_ChatColourOf(gInMessage, gInLength), 5);

    RMT_SendLobbyChat(std::string(200, 'x').c_str(), 1);
    const uint8_t broken[] = {'n', 'o', ' ', 'c', 'o', 'l', 'o', 'u', 'r'};
    theNet->mSend(1, 2, gOurCallback.lobby, 0, id(0), broken, sizeof broken);
    RemoteStateMachine();  // one chat line per pass
    RemoteStateMachine();
    ASSERT_EQ(gOurCallback.chatHistory.size(), 1u);
    EXPECT_EQ(gOurCallback.chatHistory[0].first, "Ann: " + std::string(113, 'x')) << "cut to 118 characters";
    EXPECT_EQ(gOurCallback.chatHistory[0].second, 1);
    EXPECT_EQ(gMessageDrops.badChat, 1);
}

TEST(MessageBytes, WriterAndReaderAreLittleEndianAndCheckTheirBounds) {
    uint8_t area[6] = {};
    MessageWriter w(area, sizeof area);
    w.u8(0x11);
    w.i16(-2);
    w.i16(0x1234);
    w.i16(7);  // does not fit
    EXPECT_TRUE(w.overflowed());
    EXPECT_EQ(w.position(), 5u);
    EXPECT_EQ(area[1], 0xFE);
    EXPECT_EQ(area[3], 0x34);
    MessageReader r(area, 5);
    EXPECT_EQ(r.u8(), 0x11);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.i32(), 0) << "past the end";
    EXPECT_TRUE(r.failed());
}

}  // namespace
