// Messages sent in another player's name from a third machine: each is refused, counted,
// and changes nothing.
#include <gtest/gtest.h>

#include "tests/net/netharness.h"

namespace {

/** Instance 0 serves a session with instance 1 (id 2); a third machine speaks for it. */
struct Spoofed : ::testing::Test {
    NetHarness h{2};
    RawPeer third{h.network, hostIp(60)};
    tNetPlayer* b = nullptr;
    tSequencedData* channel = nullptr;

    // Leaves instance 0 with one unacknowledged message in its reliable queue and one in the
    // channel's queue, so the tests have real numbers to acknowledge and queues that would visibly
    // shrink.
    void SetUp() override {
        h.makeSession(0, {0, 1});
        const uint8_t data[1] = {1};
        ASSERT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetOk);  // opens the channel
        h.run(100);
        drain();
        // fChannel can be looked up only after the first send and the run have set the channel up.
        b = h[0].findMember(h.session(0), 2);
        channel = h[0].channelAt(b->fChannel);
        // Instance 1 goes quiet, so that messages to it wait for their acknowledgements.
        h.running[1] = false;
        // The second argument picks the path: 1 puts the message on h[0].sendQueue, 2 on the
        // channel's fSendQueue. Both are needed, since the first test calls front() on each queue.
        ASSERT_EQ(h[0].mSend(0, 1, h.handles[0], 2, 1, data, 1), kNetOk);
        ASSERT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetOk);
        h.run(10);
    }
    void drain() {
        // A length of 0 marks an empty queue, so the loop ends at the first receive that delivers
        // nothing.
        int32_t kind, s, to, from, length = 0;
        uint8_t buffer[500];
        do h[0].mReceive(&kind, &s, &to, &from, buffer, 500, &length);
        while (length > 0);
    }
    // A snapshot of what an accepted message could alter: queue sizes, the timing of member 2, the
    // session clock, the channel's state and the member's address. Two unequal snapshots mean that
    // one of these moved.
    struct State {
        size_t received, reliableQueued, channelQueued;
        uint32_t lastHeard, nextPing;
        int32_t roundTrip, clockOffset, channelState;
        uint8_t expected;
        uint16_t peerIndex;
        tNetAddress address;
        bool operator==(const State& o) const {
            return received == o.received && reliableQueued == o.reliableQueued && channelQueued == o.channelQueued &&
                   lastHeard == o.lastHeard && nextPing == o.nextPing && roundTrip == o.roundTrip &&
                   clockOffset == o.clockOffset && channelState == o.channelState && expected == o.expected &&
                   peerIndex == o.peerIndex && address == o.address;
        }
    };
    State state() {
        return {h[0].fReceiveQueue.size(), h[0].sendQueue.size(), channel->fSendQueue.size(), b->fLastHeard,
                b->fNextPing, b->fRoundTrip, h.session(0)->fClockOffset, channel->fState, channel->fExpected,
                channel->fPeerIndex, b->fAddress};
    }
};

}  // namespace

TEST_F(Spoofed, EveryMessageInAnothersNameIsRefused) {
    sysClockAdvance(700);  // so that a refresh would show
    int32_t net = h.netIds;
    // The number the channel expects next, so that the 23 below is refused for its sender and not
    // for being out of order.
    uint8_t next = channel->fExpected;
    // Both pending numbers are real ones: an acknowledgement accepted by mistake would remove the
    // message and change a queue size in State.
    int32_t pendingReliable = h[0].sendQueue.front()->fSequence;
    uint8_t pendingSequenced = uint8_t(channel->fSendQueue.front()->fChannelSequence);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"22 acknowledging a reliable message", Bytes().u8(22).u32(uint32_t(pendingReliable)).v},
        {"23 on the channel", sequenced(channel->fIndex, next, userData(20, net, 1, 2, {5}))},
        {"24 acknowledging on the channel", Bytes().u8(24).u16(channel->fIndex).u8(pendingSequenced).v},
        {"user data in its name", userData(20, net, 1, 2, {5})},
        {"text in its name", userData(26, net, 0, 2, {'h', 'i'})},
        {"32 keep-alive", Bytes().u8(32).u32(uint32_t(net)).u32(2).u32(sysTicks()).v},
        {"33 answer", Bytes().u8(33).u32(uint32_t(net)).u32(2).u32(sysTicks() - 40).u32(123456).v},
        {"16 opening with its unique id", channelOpen(h[1].fMachineId, 3)},
        {"16 wrapped in 21", reliable(77, channelOpen(h[1].fMachineId, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State before = state();
        int32_t refused = h[0].dropCounts().wrongSender;
        // Handed straight to the dispatcher with the third machine's address as the sender; only
        // that address tells the message from a genuine one.
        h[0].DispatchNetMessage(third.address(), c.bytes.data(), int32_t(c.bytes.size()));
        EXPECT_TRUE(state() == before);
        EXPECT_EQ(h[0].dropCounts().wrongSender, refused + 1);
    }
    // Nothing answered the keep-alive for the impostor.
    h.run(5);
    for (auto& d : third.receive()) EXPECT_NE(d[0], 33);
}

// The counterpart of the test above: from instance 1's address such messages take effect, which
// shows that the refusals hang on the sender's address and not on badly built bytes.
TEST_F(Spoofed, TheSameMessagesFromTheMemberItselfAreTaken) {
    sysClockAdvance(700);
    int32_t net = h.netIds;
    State before = state();
    auto keepAlive = Bytes().u8(32).u32(uint32_t(net)).u32(2).u32(sysTicks()).v;
    h[0].DispatchNetMessage(h.address(1), keepAlive.data(), int32_t(keepAlive.size()));
    EXPECT_NE(state().lastHeard, before.lastHeard);
    auto data = userData(20, net, 1, 2, {5});
    h[0].DispatchNetMessage(h.address(1), data.data(), int32_t(data.size()));
    EXPECT_EQ(h[0].fReceiveQueue.size(), before.received + 1);
    int32_t pending = h[0].sendQueue.front()->fSequence;
    auto ack = Bytes().u8(22).u32(uint32_t(pending)).v;
    h[0].DispatchNetMessage(h.address(1), ack.data(), int32_t(ack.size()));
    EXPECT_EQ(h[0].sendQueue.size(), before.reliableQueued - 1);
    EXPECT_EQ(h[0].dropCounts().wrongSender, 0);
}

TEST_F(Spoofed, MessagesCutShortChangeNothing) {
    int32_t net = h.netIds;
    const std::vector<uint8_t> whole[] = {
        Bytes().u8(22).u32(1).v,
        sequenced(channel->fIndex, channel->fExpected, userData(20, net, 1, 2, {5})),
        Bytes().u8(24).u16(channel->fIndex).u8(0).v,
        userData(20, net, 1, 2, {}),
        Bytes().u8(32).u32(uint32_t(net)).u32(2).u32(1).v,
        Bytes().u8(33).u32(uint32_t(net)).u32(2).u32(1).u32(5).v,
        Bytes().u8(34).u64(1).v,
        Bytes().u8(35).u64(1).u64(2).v,
        channelOpen(h[1].fMachineId, 3),
        Bytes().u8(17).u16(0).u16(1).v,
        reliable(3, {}),
    };
    // A 22 has 5 bytes, one for the type and four for the number, so it is tried at 1, 2 and 3;
    // only a 21 is also tried with just its last byte missing.
    for (const auto& message : whole)
        for (size_t cut = 1; cut + 1 < message.size() || (cut < message.size() && message[0] == 21); ++cut) {
            if (message[0] == 20 && cut >= 13) break;  // the data may be empty
            if (message[0] == 23 && cut >= 5) break;   // past its header the wrapper is whole
            SCOPED_TRACE(testing::Message() << "type " << int(message[0]) << " cut at " << cut);
            State before = state();
            int32_t cutShort = h[0].dropCounts().truncated;
            // The sender is the real member, so the drop is put down to length alone. The rest of
            // the message still lies in memory behind the cut, so a read beyond the given length
            // would find plausible bytes.
            h[0].DispatchNetMessage(h.address(1), message.data(), int32_t(cut));
            EXPECT_TRUE(state() == before);
            EXPECT_EQ(h[0].dropCounts().truncated, cutShort + 1);
        }
}
