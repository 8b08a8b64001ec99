// The send path: reliable delivery, sequenced channels (window, order, repeats, opening) and
// user messages, between instances and against a raw peer that speaks hand-made datagrams.
#include <gtest/gtest.h>

#include "tests/net/netharness.h"

namespace {

// The raw peer goes by this id in its hand-made 16 requests, and SetUp adds member 2 with the same
// id, so the instance can tie a request to that member.
constexpr int64_t kRawId = 999;
constexpr uint16_t kRawChannel = 7;

/** One instance serving a game session whose second member (id 2) is a raw peer. */
struct WithRawPeer : ::testing::Test {
    // The order of these members matters: raw and a are initialised from h, so h has to be
    // declared first.
    NetHarness h{1};
    RawPeer raw{h.network, hostIp(50)};
    tNetImp& a = h[0];
    tNetSession* session = nullptr;
    uint16_t channel = 0;  // a's channel to the raw peer, once open

    // The session starts with instance 0 alone and the raw peer is then added as member 2 by hand,
    // so no join traffic precedes a test.
    void SetUp() override {
        h.makeSession(0, {0});
        session = h.session(0);
        a.addMember(session, a.newPlayer(2, kRawId, iString("raw"), iString(), 0, 0, raw.address()));
    }
    // Filters by the type byte but takes nothing out of arrived. A test that counts datagrams from
    // some point on has to clear arrived there itself.
    std::vector<std::vector<uint8_t>> take(uint8_t type) {
        std::vector<std::vector<uint8_t>> of;
        for (auto& d : arrived)
            if (!d.empty() && d[0] == type) of.push_back(d);
        return of;
    }
    // The raw peer answers nothing by itself. This runs the instance for a while and appends
    // whatever reached the peer to arrived, in order of arrival.
    void pump(uint32_t ms = 5) {
        h.run(ms);
        for (auto& d : raw.receive()) arrived.push_back(d);
    }
    /** The raw peer opens a channel with a reliable 16 and acknowledges the 17. */
    void openFromRaw(int32_t sequence = 5, bool acknowledge = true) {
        raw.send(h.address(0), reliable(sequence, channelOpen(kRawId, kRawChannel)));
        pump();
        auto accepts = take(23);
        // A failed assertion here returns from this helper only, not from the test that called it,
        // and channel then stays 0.
        ASSERT_FALSE(accepts.empty());
        const auto& d = accepts.back();  // 23, channel 7, number 0, then 17, 7, ours
        ASSERT_EQ(d[4], 17);
        // Channel numbers travel high byte first: the last two bytes 0 and 3 would make channel 3.
        // Everything sendRaw sends afterwards goes to this channel.
        channel = uint16_t((d[7] << 8) | d[8]);
        // The 17 was the first message on the channel, so the acknowledgement names number 0.
        // Without it the instance goes on repeating the 17.
        if (acknowledge) raw.send(h.address(0), Bytes().u8(24).u16(channel).u8(0).v);
        // Drops the opening exchange, so that later counts of 23 and 24 start from nothing. What
        // arrives in the pump that follows is kept.
        arrived.clear();
        pump();
    }
    // The sequence number and the payload are separate, so a test can repeat a number with another
    // payload and see which of the two was delivered.
    void sendRaw(uint8_t number, uint8_t payload) {
        raw.send(h.address(0), sequenced(channel, number, userData(20, h.netIds, 1, 2, {payload})));
    }
    // Empties the receive queue, keeping the first byte of each message in order of delivery. A
    // length of 0 marks the empty queue, so a user message without data would end the loop as
    // well.
    std::vector<uint8_t> delivered() {
        std::vector<uint8_t> got;
        for (;;) {
            int32_t kind, s, to, from, length = 0;
            uint8_t buffer[500];
            a.mReceive(&kind, &s, &to, &from, buffer, 500, &length);
            if (length == 0) return got;
            got.push_back(buffer[0]);
        }
    }
    // A 24 holds its type, two bytes of channel and then the number, hence d[3]. The numbers come
    // in the order the acknowledgements arrived, repeats included.
    std::vector<uint8_t> acknowledged() {
        std::vector<uint8_t> numbers;
        for (auto& d : take(24)) numbers.push_back(d[3]);
        return numbers;
    }
    std::vector<std::vector<uint8_t>> arrived;
};

}  // namespace

TEST(SequencedData, DistanceCountsUpTo64BehindAsBehind) {
    tStreamPool pool;
    tSequencedData c(pool, 0);
    struct Case {
        uint8_t a, b;
        int32_t d;
    };
    // The distance is b - a, with 256 added once it falls below -64. So 250 to 5 is -245 + 256 =
    // 11, 64 to 0 stays -64, and 65 to 0 becomes 191. From 5 to 250 is 245, not -11.
    for (const Case& k : {Case{250, 5, 11}, Case{5, 250, 245}, Case{10, 0, -10}, Case{100, 30, 186}, Case{0, 0, 0},
                          Case{64, 0, -64}, Case{65, 0, 191}}) {
        EXPECT_EQ(c.distance(k.a, k.b), k.d) << int(k.a) << " to " << int(k.b);
    }
}

TEST(SequencedData, ResetAndReleaseGiveEveryStreamBack) {
    tStreamPool pool;
    {
        tSequencedData c(pool, 3);
        // A channel can hold streams in three places, the early messages, the send queue and the
        // pending one, and each gets one here.
        c.fHeld.push_back(pool.pop());
        c.fSendQueue.push_back(pool.pop());
        c.fPending = pool.pop();
        c.fExpected = 9;
        c.reset();
        EXPECT_EQ(c.fExpected, 0);
        // One stream is still out after the reset. Another is popped below, so the destructor has
        // two to return before the pool is full again.
        EXPECT_EQ(pool.freeCount(), kStreamPoolSize - 1);
        c.fSendQueue.push_back(pool.pop());
    }  // the destructor gives back the rest
    EXPECT_EQ(pool.freeCount(), kStreamPoolSize);
}

TEST(TextData, GainsATerminatingZero) {
    uint8_t area[500] = {};
    int32_t length = 10;
    area[9] = 'x';
    terminateText(area, &length);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(area[10], 0);
    // With all 500 bytes in use there is no room to append. The length stays as it is and the last
    // byte gives way to the zero, while the byte before it is kept.
    std::fill(area, area + 500, uint8_t('y'));
    length = 500;
    terminateText(area, &length);
    EXPECT_EQ(length, 500);
    EXPECT_EQ(area[499], 0);
    EXPECT_EQ(area[498], 'y');
}

TEST(SendPath, UserDataArrivesWhole_TextWithItsZero) {
    struct Case {
        int32_t kind;
        int32_t length;
        int32_t delivered;
    };
    // Only kind 2 gains a zero, and it does so even at the largest allowed length, so a receiver
    // needs room for kMaxUserData + 1 bytes. An empty message of kind 0 is accepted too.
    for (const Case& c : {Case{0, 10, 10}, Case{2, 10, 11}, Case{2, tNetImp::kMaxUserData, tNetImp::kMaxUserData + 1},
                          Case{0, tNetImp::kMaxUserData, tNetImp::kMaxUserData}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " length " << c.length);
        NetHarness h(2);
        h.makeSession(0, {0, 1});
        // The extra byte keeps the data pointer valid when the length is 0, and the filler 'q'
        // means that a zero after the text cannot come from the payload.
        std::vector<uint8_t> data(size_t(c.length) + 1, 'q');
        ASSERT_EQ(h[0].mSend(c.kind, 2, h.handles[0], 2, 1, data.data(), c.length), kNetOk);
        h.run(100);
        // Kind and length start at -1, so that the cases expecting 0 prove mReceive has written
        // them.
        int32_t kind = -1, s, to, from, length = -1;
        uint8_t buffer[500];
        ASSERT_EQ(h[1].mReceive(&kind, &s, &to, &from, buffer, 500, &length), kNetOk);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(length, c.delivered);
        if (c.delivered > c.length) {
            EXPECT_EQ(buffer[c.length], 0);
        }
    }
}

TEST(SendPath, TheFirstSequencedSendOpensTheChannelAndWaitsForTheAnswer) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    uint32_t before = sysTicks();
    const uint8_t data[2] = {4, 2};
    ASSERT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 2), kNetOk);
    EXPECT_LT(sysTicks() - before, 50u);
    tNetPlayer* b = h[0].findMember(h.session(0), 2);
    tNetPlayer* a = h[1].findMember(h.session(1), 1);
    // The checks come before any h.run, so the whole 16 and 17 exchange has to happen inside
    // mSend.
    ASSERT_NE(b->fChannel, kNoChannel);
    ASSERT_NE(a->fChannel, kNoChannel);
    tSequencedData* ours = h[0].channelAt(b->fChannel);
    tSequencedData* theirs = h[1].channelAt(a->fChannel);
    EXPECT_EQ(ours->fState, kChannelOpen);
    EXPECT_EQ(theirs->fState, kChannelOpen);
    // Each end numbers its own channels and keeps the other's number beside its own, so the two
    // pairs have to match crosswise.
    EXPECT_EQ(ours->fPeerIndex, theirs->fIndex);
    EXPECT_EQ(theirs->fPeerIndex, ours->fIndex);
    EXPECT_EQ(h.count(1, 16), 1);
    EXPECT_EQ(h.count(0, 17), 1);
    h.run(50);
    int32_t kind, s, to, from, length = 0;
    uint8_t buffer[500];
    h[1].mReceive(&kind, &s, &to, &from, buffer, 500, &length);
    EXPECT_EQ(length, 2);
}

TEST(SendPath, ASilentPeerLeavesTheOpeningUnansweredFor5000ms) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    // Instance 1 is no longer served, so the 16 gets no answer and mSend waits out its full limit
    // on the virtual clock.
    h.running[1] = false;
    uint32_t before = sysTicks();
    const uint8_t data[1] = {1};
    EXPECT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetNotAccepted);
    EXPECT_GE(sysTicks() - before, 5000u);
    EXPECT_LT(sysTicks() - before, 5010u);
    EXPECT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetBusy);  // still opening
}

TEST(SendPath, AtMost31MessagesWaitForTheirAcknowledgement) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    const uint8_t data[1] = {0};
    // This first message opens the channel and is acknowledged while the peer still runs, so the
    // 31 below start with an empty send queue.
    ASSERT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetOk);
    h.run(50);
    h.running[1] = false;
    for (int i = 0; i < 31; ++i) ASSERT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetOk) << i;
    EXPECT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetBusy);
    // Once the peer is served again its acknowledgements take messages off the queue, and a single
    // free place is enough for the next send.
    h.running[1] = true;
    tSequencedData* c = h[0].channelAt(h[0].findMember(h.session(0), 2)->fChannel);
    ASSERT_TRUE(h.runUntil([&] { return c->fSendQueue.size() < 31; }, 3000));
    EXPECT_EQ(h[0].mSend(0, 2, h.handles[0], 2, 1, data, 1), kNetOk);
}

TEST_F(WithRawPeer, OpeningFromThePeerAnswers17AsTheFirstSequencedMessage) {
    raw.send(h.address(0), reliable(5, channelOpen(kRawId, kRawChannel)));
    pump();
    auto acks = take(22);
    ASSERT_EQ(acks.size(), 1u);
    // The 22 repeats the four-byte number of the 21 it answers, here 5.
    EXPECT_EQ(acks[0], Bytes().u8(22).u32(5).v);
    auto accepts = take(23);
    ASSERT_EQ(accepts.size(), 1u);
    tNetPlayer* p = a.findMember(session, 2);
    tSequencedData* c = a.channelAt(p->fChannel);
    // The outer channel is the receiver's own, 7, as in every 23. The 17 inside then names the
    // peer's channel and ours, which is how the peer learns where to send.
    EXPECT_EQ(accepts[0], Bytes().u8(23).u16(kRawChannel).u8(0).u8(17).u16(kRawChannel).u16(c->fIndex).v);
    EXPECT_EQ(c->fState, kChannelOpen);
    EXPECT_EQ(c->fPeerIndex, kRawChannel);
}

TEST_F(WithRawPeer, EarlyMessagesWaitForTheGap) {
    openFromRaw();
    // Nothing can be delivered before number 0 arrives, but each message is acknowledged on
    // arrival. The acknowledgements therefore read 2, 1, 0 and the deliveries 0, 1, 2.
    for (uint8_t n : {2, 1, 0}) {
        sendRaw(n, n);
        pump();
    }
    EXPECT_EQ(delivered(), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(acknowledged(), (std::vector<uint8_t>{2, 1, 0}));
}

TEST_F(WithRawPeer, ThirtyOneAheadIsHeldAndThirtyTwoAheadIgnored) {
    openFromRaw();
    // Number 0 is expected next, so 31 is the last one inside the window. Number 32 gets no
    // acknowledgement, which leaves it to its sender to repeat it later.
    sendRaw(31, 31);
    sendRaw(32, 32);
    pump();
    EXPECT_EQ(acknowledged(), std::vector<uint8_t>{31});
    EXPECT_TRUE(delivered().empty());
    // Filling in 0 to 30 also releases the held 31, which makes 32 messages. The ignored 32 must
    // not appear among them.
    for (uint8_t n = 0; n < 31; ++n) sendRaw(n, n);
    pump();
    std::vector<uint8_t> all(32);
    for (uint8_t i = 0; i < 32; ++i) all[i] = i;
    EXPECT_EQ(delivered(), all);
}

TEST_F(WithRawPeer, ARepeatIsAcknowledgedAgainButDeliveredOnce) {
    openFromRaw();
    sendRaw(0, 10);
    sendRaw(0, 10);  // already delivered
    sendRaw(2, 12);
    sendRaw(2, 12);  // already held
    pump();
    // Number 1 closes the gap and releases the one held copy of number 2, so five datagrams give
    // five acknowledgements but only three deliveries.
    sendRaw(1, 11);
    pump();
    EXPECT_EQ(delivered(), (std::vector<uint8_t>{10, 11, 12}));
    EXPECT_EQ(acknowledged(), (std::vector<uint8_t>{0, 0, 2, 2, 1}));
    EXPECT_GE(a.dropCounts().duplicate, 2);
}

TEST_F(WithRawPeer, AMessageNeverAcknowledgedIsSentTenTimesThenItsPeerIsLost) {
    struct Case {
        const char* name;
        bool sequenced;
    };
    for (const Case& c : {Case{"reliable", false}, Case{"sequenced", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        arrived.clear();
        if (c.sequenced) {
            openFromRaw(5, false);  // the 17 is never acknowledged
        } else {
            const uint8_t data[1] = {1};
            ASSERT_EQ(a.mSend(0, 1, session->fHandle, 2, 1, data, 1), kNetOk);
        }
        uint32_t start = sysTicks();
        uint8_t wrapper = c.sequenced ? 23 : 21;
        while (h.log(0).countPlayer(kNetPlayerSilent) == 0 && sysTicks() - start < 30000) pump(5);
        // The extra time would bring out an eleventh sending or a second report of the loss, if
        // there were one.
        pump(3000);
        // In the sequenced case openFromRaw has already cleared the first 17 from arrived, so 9
        // counted here and that one make 10.
        EXPECT_EQ(take(wrapper).size() + (c.sequenced ? 1u : 0u), 10u);
        EXPECT_EQ(h.log(0).countPlayer(kNetPlayerSilent), 1);
        EXPECT_LT(sysTicks() - start, 22000u);  // well before 45 s of silence
        EXPECT_EQ(a.findPlayerByUniqueId(kRawId), nullptr);
        EXPECT_GE(a.dropCounts().outOfTries, 1);
        // Put the raw peer back for the next case.
        h.log(0).players.clear();
        session = h.session(0);
        a.addMember(session, a.newPlayer(2, kRawId, iString("raw"), iString(), 0, 0, raw.address()));
    }
}

TEST_F(WithRawPeer, ABroadcastGoesOutOnce) {
    tNetStream* s = a.popStream();
    s->mWriteInt8(64).mWriteInt32(12345);
    s->fAddress.fKind = kAddressBroadcast;
    EXPECT_EQ(a.sendMessage(0, s), kNetOk);
    pump(3000);
    EXPECT_EQ(take(64).size(), 1u);
    // A broadcast has no single peer to acknowledge it, so it must not stay queued for repeating.
    EXPECT_TRUE(a.sendQueue.empty());
    EXPECT_EQ(a.dropCounts().outOfTries, 0);
}

TEST_F(WithRawPeer, ARepeated16OrAReplayed21ChangesNothing) {
    openFromRaw(5);
    // Two messages move fExpected to 2. A reset would set it back to 0, which makes an unwanted
    // one visible in the state compared below.
    sendRaw(0, 1);
    sendRaw(1, 2);
    pump();
    ASSERT_EQ(delivered(), (std::vector<uint8_t>{1, 2}));
    tSequencedData* c = a.channelAt(channel);
    auto state = [&] { return std::make_tuple(c->fState, c->fExpected, c->fNextSend, c->fPeerIndex); };
    auto before = state();
    raw.send(h.address(0), reliable(5, channelOpen(kRawId, kRawChannel)));  // the same request again
    pump();
    EXPECT_EQ(state(), before);
    pump(25000);  // longer than any repeat is remembered
    arrived.clear();
    raw.send(h.address(0), reliable(5, channelOpen(kRawId, kRawChannel)));
    pump();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(take(22).size(), 1u);  // acknowledged all the same
    // A user message wrapped in 21 and sent twice is handled once and acknowledged twice.
    auto once = reliable(6, userData(20, h.netIds, 1, 2, {77}));
    // Both copies are sent before the instance runs again. Clearing arrived afterwards loses
    // nothing, because their replies are collected only by the next pump.
    raw.send(h.address(0), once);
    raw.send(h.address(0), once);
    arrived.clear();
    pump();
    EXPECT_EQ(delivered(), std::vector<uint8_t>{77});
    EXPECT_EQ(take(22).size(), 2u);
    // A fresh request (the peer gave its side up and opens again) resets the channel.
    raw.send(h.address(0), reliable(40, channelOpen(kRawId, kRawChannel)));
    pump();
    EXPECT_EQ(c->fExpected, 0);
    ASSERT_EQ(take(23).size(), 1u);
}

TEST_F(WithRawPeer, ThePeersOwnOpenCrossingOursDoesNotResetTheChannel) {
    // This machine opens; the raw peer accepts (its 17 arrives first) and then its own 16,
    // sent before it saw ours, comes in.
    h.extraService = [&] {
        for (auto& d : raw.receive()) {
            arrived.push_back(d);
            // A 21 carries a four-byte number after its type, so the wrapped message begins at
            // byte 5. The last two bytes of a 16 are the sender's channel.
            if (d[0] == 21 && d[5] == 16) {
                uint16_t ours = uint16_t((d[d.size() - 2] << 8) | d.back());
                raw.send(h.address(0), Bytes().u8(22).u32((d[1] << 24) | (d[2] << 16) | (d[3] << 8) | d[4]).v);
                raw.send(h.address(0), sequenced(ours, 0, Bytes().u8(17).u16(ours).u16(kRawChannel).v));
            }
        }
    };
    const uint8_t data[1] = {9};
    ASSERT_EQ(a.mSend(0, 2, session->fHandle, 2, 1, data, 1), kNetOk);
    // From here on the datagrams are left for pump to collect, and the raw peer answers no more.
    h.extraService = nullptr;
    tSequencedData* c = a.channelAt(a.findMember(session, 2)->fChannel);
    ASSERT_EQ(c->fState, kChannelOpen);
    EXPECT_EQ(c->fNextSend, 1);
    raw.send(h.address(0), reliable(3, channelOpen(kRawId, kRawChannel)));
    pump();
    // The data message took number 0. A reset would drop it from the queue and start the numbers
    // afresh, so both are checked after the late 16.
    EXPECT_EQ(c->fNextSend, 1);
    EXPECT_EQ(c->fSendQueue.size(), 1u);  // our first message still waits for its answer
    EXPECT_EQ(c->fPeerIndex, kRawChannel);
}

TEST(SendPath, CrossingOpensDeliverBothFirstMessages) {
    NetHarness h(2);
    h.makeSession(0, {0, 1});
    // Each side sends its first message from inside a service pass as soon as it hears the
    // other's first keep-alive, so both openings are under way at once.
    bool sent[2] = {false, false};
    for (int i : {0, 1}) {
        h[i].setDispatchObserver([&, i](const tNetAddress&, const uint8_t* d, int32_t) {
            if (d[0] != 32 || sent[i]) return;
            // Set before the send, so that a dispatch during mSend could not start a second one.
            sent[i] = true;
            const uint8_t data[1] = {uint8_t(i + 1)};
            EXPECT_EQ(h[i].mSend(0, 2, h.handles[size_t(i)], 2 - i, i + 1, data, 1), kNetOk);
        });
    }
    h.run(500);
    ASSERT_TRUE(sent[0] && sent[1]);
    for (int i : {0, 1}) {
        int32_t kind, s, to, from, length = 0;
        uint8_t buffer[500];
        h[i].mReceive(&kind, &s, &to, &from, buffer, 500, &length);
        ASSERT_EQ(length, 1) << i;
        EXPECT_EQ(buffer[0], 2 - i);
        h[i].mReceive(&kind, &s, &to, &from, buffer, 500, &length);
        EXPECT_EQ(length, 0);
    }
    tSequencedData* c0 = h[0].channelAt(h[0].findMember(h.session(0), 2)->fChannel);
    tSequencedData* c1 = h[1].channelAt(h[1].findMember(h.session(1), 1)->fChannel);
    EXPECT_EQ(c0->fPeerIndex, c1->fIndex);
    EXPECT_EQ(c1->fPeerIndex, c0->fIndex);
    EXPECT_TRUE(c0->fSendQueue.empty());
    EXPECT_TRUE(c1->fSendQueue.empty());
}

TEST_F(WithRawPeer, NumbersKeepTheirOrderAcrossTheWrap) {
    openFromRaw();
    for (int n = 0; n < 245; ++n) {
        sendRaw(uint8_t(n), uint8_t(n));
        if (n % 16 == 15) pump();
    }
    pump();
    ASSERT_EQ(delivered().size(), 245u);
    // Early ones from both sides of the wrap, the later one first.
    sendRaw(3, 3);
    sendRaw(250, 250);
    pump();
    for (int n = 245; n < 259; ++n)
        if (n != 250) sendRaw(uint8_t(n), uint8_t(n));
    pump();
    std::vector<uint8_t> expected;
    for (int n = 245; n < 260; ++n) expected.push_back(uint8_t(n));
    EXPECT_EQ(delivered(), expected);
    // A repeat of a message from just before the wrap (its acknowledgement was lost) is
    // behind, not far ahead: it is acknowledged again and not delivered again.
    arrived.clear();
    // Number 4 is expected next, so 254 lies 6 behind it. The payload 99 would show up if the
    // message were delivered again.
    sendRaw(254, 99);
    pump();
    EXPECT_EQ(acknowledged(), std::vector<uint8_t>{254});
    EXPECT_TRUE(delivered().empty());
}
