// The serial transport over a pair of pseudo-terminals joined by a relay that can damage the
// bytes on their way: the probe's port list, connecting, framing and cutting, hanging up, and
// two network instances that keep talking in order over a line that loses frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/netstatus.h"
#include "net/serialtransport.h"
#include "tests/net/netharness.h"
#include "tests/support/seriallink.h"

namespace {

using Bytes8 = std::vector<uint8_t>;

/** COM1 and COM2 on the two ends of a link; no other port exists. */
class SerialLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mapped.link) GTEST_SKIP() << "no pseudo-terminals on this machine";
        link = mapped.link.get();
    }
    void TearDown() override { stopRelay(); }
    /** Opens both transports, a on COM1 and b on COM2, each connected with its settings. */
    static void connectPair(tSerialTransport& a, tSerialTransport& b, const iString& settingsB = settings()) {
        for (tSerialTransport* t : {&a, &b}) {
            ASSERT_EQ(t->mProbe(), kNetOk);
            ASSERT_EQ(t->mOpen(), kNetOk);
        }
        ASSERT_EQ(a.mConnect(iString("COM1"), settings()), kNetOk);
        ASSERT_EQ(b.mConnect(iString("COM2"), settingsB), kNetOk);
    }
    /** Moves bytes across the link on a thread of its own until stopRelay. */
    void startRelay() {
        relayOn = true;
        relay = std::thread([this] {
            while (relayOn.load()) {
                if (link->pump(filter()) == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
    }
    void stopRelay() {
        relayOn = false;
        if (relay.joinable()) relay.join();
    }
    /** Passes every chunk through damage, which may change its bytes in place. */
    SysSerialLink::Filter filter() {
        return [this](bool fromA, const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out) {
            out.assign(bytes, bytes + length);
            if (damage) damage(fromA, out.data(), length);
        };
    }
    /** The next message the transport delivers within two seconds (empty: none came). */
    static Bytes8 receive(tNetTransport& t, int32_t waitMs = 2000) {
        uint8_t buffer[500];
        for (int i = 0; i < waitMs; ++i) {
            int32_t n = 0;
            tNetAddress from;
            EXPECT_EQ(t.mReceive(buffer, 500, &n, &from), kNetOk);
            if (n > 0) {
                EXPECT_EQ(from.fKind, kAddressExplicit);
                EXPECT_EQ(from.fLength, 0);
                return Bytes8(buffer, buffer + n);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }
    static void send(tNetTransport& t, const Bytes8& m) {
        EXPECT_EQ(t.mSend(tCommLineTransport::lineAddress(), m.data(), int32_t(m.size())), kNetOk);
    }
    static iString settings() { return iString("baud=14400 parity=N data=8 stop=1"); }

    MappedSerialLink mapped{true};
    SysSerialLink* link = nullptr;
    std::thread relay;
    std::atomic<bool> relayOn{false};
    std::function<void(bool, uint8_t*, int32_t)> damage;
};

/** Sees the pieces a message was cut into before anything writes them. */
class PieceCounter : public tSerialTransport {
public:
    using tSerialTransport::tSerialTransport;
    /** Connected without a port: sent pieces stay queued. */
    void connectWithoutPort() { fConnected.store(true); }
    std::vector<int32_t> pieces() {
        std::vector<int32_t> lengths;
        tPacketQueue copy = fOutgoing;
        while (tTransportPacket* p = copy.takeOldest()) lengths.push_back(p->fLength);
        return lengths;
    }
    void forget() {
        fConnected.store(false);
        std::lock_guard<std::mutex> lock(fLock);
        while (tTransportPacket* p = fOutgoing.takeOldest()) fPool->push(p);
    }
};

}  // namespace

TEST_F(SerialLine, TheProbeListsThePortsThatOpenAndConnectChecksNameAndSettings) {
    tTransportRegistry registry;
    tSerialTransport t(registry);
    EXPECT_STREQ(t.mGetName().text(), "Serial");
    ASSERT_EQ(t.mProbe(), kNetOk);
    std::vector<iString> names;
    ASSERT_EQ(t.mListen(iString(), 0, names), kNetOk);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].text(), "COM1");
    EXPECT_STREQ(names[1].text(), "COM2");
    EXPECT_EQ(t.mClose(), kNetNotOpen);
    ASSERT_EQ(t.mOpen(), kNetOk);
    EXPECT_EQ(t.mOpen(), kNetAlreadyOpen);
    struct Case {
        const char* port;
        const char* settings;
        int32_t result;
    } cases[] = {
        {"COM7", "baud=9600 parity=N data=8 stop=1", kNetPortNotListed},  // nothing is opened
        {"com1", "baud=9600 parity=N data=8 stop=1", kNetPortNotListed},  // the name must match exactly
        {"COM1", "baud=fast", kNetPortSettingsBad},
        {"COM1", "", kNetPortSettingsBad},
        {"COM1", "9600,x,8,1", kNetPortSettingsBad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.settings);
        EXPECT_EQ(t.mConnect(iString(c.port), iString(c.settings)), c.result);
        EXPECT_FALSE(t.connected());
    }
    // Every rate the connect menu offers is taken.
    for (const char* rate : {"115200", "57600", "38400", "19200", "14400", "9600"}) {
        SCOPED_TRACE(rate);
        ASSERT_EQ(t.mConnect(iString("COM1"), iString((std::string("baud=") + rate + " parity=N data=8 stop=1").c_str())),
                  kNetOk);
        EXPECT_TRUE(t.connected());
        EXPECT_EQ(t.mHangUp(), kNetOk);
    }
    // A port someone else holds cannot be opened.
    auto held = SysSerialPort::open("COM2", nullptr);
    ASSERT_TRUE(held);
    EXPECT_EQ(t.mConnect(iString("COM2"), settings()), kNetPortNotOpened);
    EXPECT_EQ(t.mClose(), kNetOk);
}

TEST_F(SerialLine, NoPortMeansNoTransport) {
    for (int n = 1; n <= 9; ++n) sysSerialMapPort(n, "/nonexistent/qel2-no-port");
    tTransportRegistry registry;
    tSerialTransport t(registry);
    EXPECT_EQ(t.mProbe(), 1);
    std::vector<iString> names{iString("old")};
    EXPECT_EQ(t.mListen(iString(), 0, names), kNetOk);
    EXPECT_TRUE(names.empty());
}

TEST_F(SerialLine, MessagesCrossEachWayAndAHungUpLineConnectsAgain) {
    tTransportRegistry ra, rb;
    tSerialTransport a(ra), b(rb);
    connectPair(a, b, iString("14400,n,8,1"));
    startRelay();
    Bytes8 hello{'h', 'e', 'l', 'l', 'o', 0xFF, 0xFE, 0};
    send(a, hello);
    EXPECT_EQ(receive(b), hello);
    Bytes8 big(500);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    send(b, big);
    EXPECT_EQ(receive(a), big);

    EXPECT_EQ(a.mHangUp(), kNetOk);
    EXPECT_FALSE(a.commThreadRunning());
    EXPECT_FALSE(a.connected());
    // Hung up: a send is dropped and answers 0.
    send(a, hello);
    EXPECT_TRUE(receive(b, 100).empty());
    ASSERT_EQ(a.mConnect(iString("COM1"), settings()), kNetOk);
    send(a, hello);
    EXPECT_EQ(receive(b), hello);
    EXPECT_EQ(a.mClose(), kNetOk);
    EXPECT_FALSE(a.commThreadRunning());
    EXPECT_EQ(b.mClose(), kNetOk);
}

TEST_F(SerialLine, ASendWhileNotConnectedIsDroppedAndAnswersZero) {
    tTransportRegistry registry;
    tSerialTransport t(registry);
    ASSERT_EQ(t.mProbe(), kNetOk);
    ASSERT_EQ(t.mOpen(), kNetOk);
    Bytes8 m{1, 2, 3};
    send(t, m);
    int32_t n = -1;
    uint8_t buffer[500];
    EXPECT_EQ(t.mReceive(buffer, 500, &n, nullptr), kNetOk);
    EXPECT_EQ(n, 0);
}

TEST_F(SerialLine, AMessageOfMarksIsCutIntoPiecesOfFiveHundredBytesAtMost) {
    tTransportRegistry registry;
    PieceCounter t(registry);
    t.setInline(true);
    ASSERT_EQ(t.mOpen(), kNetOk);
    t.connectWithoutPort();
    // Every 0xFF is escaped to two bytes; the check value 0x6C78 needs no escape: 1004 bytes.
    send(t, Bytes8(500, 0xFF));
    EXPECT_EQ(t.pieces(), (std::vector<int32_t>{500, 500, 4}));
    t.forget();
    // Longer than a message may be: nothing is queued.
    t.connectWithoutPort();
    send(t, Bytes8(501, 1));
    EXPECT_TRUE(t.pieces().empty());
    t.forget();
}

TEST_F(SerialLine, AFrameWithAFlippedByteIsDroppedAndTheNextOneArrives) {
    tTransportRegistry ra, rb;
    tSerialTransport a(ra), b(rb);
    connectPair(a, b);
    std::atomic<int> flips{1};
    damage = [&](bool fromA, uint8_t* bytes, int32_t length) {
        if (fromA && length > 3 && flips.fetch_sub(1) > 0) bytes[2] ^= 0x10;
    };
    startRelay();
    send(a, Bytes8{10, 20, 30, 40});
    EXPECT_TRUE(receive(b, 300).empty());
    send(a, Bytes8{50, 60});
    EXPECT_EQ(receive(b), (Bytes8{50, 60}));
}

TEST_F(SerialLine, TwoNetworkInstancesTalkInOrderOverALineThatLosesFrames) {
    NetHarness h(2, 1, 1000, false, "Serial");
    ASSERT_EQ(h[0].activeTransport()->mConnect(iString("COM1"), settings()), kNetOk);
    ASSERT_EQ(h[1].activeTransport()->mConnect(iString("COM2"), settings()), kNetOk);
    int chunk = 0;
    // Every seventh chunk of bytes crossing the line has a byte flipped.
    damage = [&](bool, uint8_t* bytes, int32_t length) {
        if (++chunk % 7 == 0) bytes[length / 2] ^= 0x5A;
    };
    h.extraService = [&] {
        link->pump(filter());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    h.makeSession(0, {0, 1});
    const int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) {
        uint8_t data[4] = {uint8_t(i), 1, 2, 3};
        // A full window answers busy until the far end has acknowledged enough.
        int32_t result = kNetBusy;
        for (int tries = 0; tries < 400 && result == kNetBusy; ++tries) {
            result = h[0].mSend(0, 2, h.handles[0], h.idOf(1), h.idOf(0), data, 4);
            h.run(20, 5);
        }
        ASSERT_EQ(result, kNetOk) << i;
    }
    std::vector<int> order;
    ASSERT_TRUE(h.runUntil(
        [&] {
            for (;;) {
                int32_t kind = -1, session = 0, to = 0, sender = 0, length = 0;
                uint8_t buffer[500];
                EXPECT_EQ(h[1].mReceive(&kind, &session, &to, &sender, buffer, 500, &length), kNetOk);
                if (length == 0) break;
                order.push_back(buffer[0]);
            }
            return order.size() >= size_t(kMessages);
        },
        30000, 5));
    std::vector<int> expected;
    for (int i = 0; i < kMessages; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_GT(chunk, 7);
}
