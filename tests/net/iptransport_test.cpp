/*
 * Tests the UDP transport in two settings: between two instances over real loopback sockets, and
 * on an in-memory network whose hosts, names and writability the test controls. A transport is
 * given its port, opened directly or through its registry, and then sends and receives while a
 * worker moves the packets. Because arrival is not immediate on real sockets, most tests read
 * through receiveWithin, which waits for a packet. To show that something was dropped, a test
 * sends a good packet after it or finds nothing within a short wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "net/iptransport.h"
#include "tests/net/nettest.h"

namespace {

/** One network instance's share for these tests: its view of the network, its registry
 *  and its UDP transport, on a port of its own. */
struct Instance {
    explicit Instance(SysNet& net) : ip(registry, net) {}
    // Declared ahead of ip, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the registry outlives the transport.
    tTransportRegistry registry;
    tIPTransport ip;
};

struct LoopbackPair : ::testing::Test {
    // Declared before a and b, which hold on to this network, so it is destroyed after them. The
    // broadcast address given here keeps broadcasts on this machine.
    std::unique_ptr<SysNet> net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    Instance a{*net}, b{*net};
    void SetUp() override {
        // Ports are set before the transports are enabled, because enabling opens them on the port
        // they have at that moment.
        a.ip.mSetPort(freeUdpPort(*net));
        b.ip.mSetPort(freeUdpPort(*net));
        ASSERT_EQ(a.registry.mEnableTransport(iString("IP")), kNetOk);
        ASSERT_EQ(b.registry.mEnableTransport(iString("IP")), kNetOk);
        ASSERT_TRUE(a.registry.ipEnabled());
    }
    tNetAddress toB() const { return udpAddress(kSysNetLoopbackIp, b.ip.port()); }
};

}  // namespace

TEST_F(LoopbackPair, FiveHundredBytesArriveWithTheirSender) {
    auto data = pattern(500);
    // 500 bytes is the largest packet mSend takes; the next test tries one more.
    ASSERT_EQ(a.ip.mSend(toB(), data.data(), 500), kNetOk);
    Received r = receiveWithin(b.ip);
    EXPECT_EQ(r.status, kNetOk);
    EXPECT_EQ(r.bytes, data);
    EXPECT_TRUE(r.from == udpAddress(kSysNetLoopbackIp, a.ip.port()));
    EXPECT_EQ(r.from.fArea[0], 2);  // the family word, low byte first
    EXPECT_EQ(r.from.fArea[1], 0);
}

TEST_F(LoopbackPair, NothingOverFiveHundredBytesArrives) {
    auto data = pattern(501);
    EXPECT_EQ(a.ip.mSend(toB(), data.data(), 501), kNetBadArgument);
    // A 501-byte datagram from elsewhere is dropped by the receiving worker.
    SysNetStatus status;
    // A plain socket goes round the length check in mSend, so the oversized datagram really
    // reaches b's worker.
    auto raw = net->openUdp(SysUdpOptions{}, &status);
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->sendTo(data.data(), 501, {kSysNetLoopbackIp, b.ip.port()}));
    // The 3-byte datagram marks the end of the wait. Receiving it first shows that the large one
    // was dropped and that the worker carried on; silence alone could mean that nothing had
    // arrived yet.
    ASSERT_TRUE(raw->sendTo(data.data(), 3, {kSysNetLoopbackIp, b.ip.port()}));
    Received r = receiveWithin(b.ip);
    EXPECT_EQ(r.bytes.size(), 3u);
}

TEST_F(LoopbackPair, TheConnectedPeerIsKindTwo) {
    const uint8_t hi[2] = {'h', 'i'};
    // This address kind carries no address of its own: it stands for the peer set by mConnect, so
    // it is refused before connecting and again after hanging up.
    EXPECT_EQ(a.ip.mSend(kindOnly(kAddressHost), hi, 2), kNetBadAddressKind);
    std::string text = "127.0.0.1:" + std::to_string(b.ip.port());
    ASSERT_EQ(a.ip.mConnect(iString(text.c_str()), iString()), kNetOk);
    ASSERT_EQ(a.ip.mSend(kindOnly(kAddressHost), hi, 2), kNetOk);
    EXPECT_EQ(receiveWithin(b.ip).bytes, (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(a.ip.mHangUp(), kNetOk);
    EXPECT_EQ(a.ip.mSend(kindOnly(kAddressHost), hi, 2), kNetBadAddressKind);
}

TEST_F(LoopbackPair, OtherAddressKindsAreRefused) {
    const uint8_t hi[1] = {1};
    for (uint8_t kind : {kAddressNone, kAddressLocal, uint8_t(5), uint8_t(255)})
        EXPECT_EQ(a.ip.mSend(kindOnly(kind), hi, 1), kNetBadAddressKind) << int(kind);
    tNetAddress wrongFamily = toB();
    // Address and port stay valid here; a family word of 6 in place of 2 is enough for a refusal.
    wrongFamily.fArea[0] = 6;
    EXPECT_EQ(a.ip.mSend(wrongFamily, hi, 1), kNetBadAddressKind);
}

TEST_F(LoopbackPair, ABroadcastReachesThePortOnThisMachine) {
    // Both transports broadcast on their own port; b listens on it.
    ASSERT_EQ(a.ip.mSetPort(b.ip.port()), kNetOk);  // taken by b: a falls back to a free port
    const uint8_t hi[2] = {'b', 'c'};
    // The broadcast goes to a's configured port, which is b's, and not to the free port a is
    // actually bound to.
    ASSERT_EQ(a.ip.mSend(kindOnly(kAddressBroadcast), hi, 2), kNetOk);
    EXPECT_EQ(receiveWithin(b.ip).bytes, (std::vector<uint8_t>{'b', 'c'}));
}

TEST_F(LoopbackPair, ASmallBufferLosesThePacket) {
    auto data = pattern(40);
    ASSERT_EQ(a.ip.mSend(toB(), data.data(), 40), kNetOk);
    // The buffer is one byte short of the packet. The packet is taken off the queue all the same,
    // so the second read finds nothing, and no part of it is handed over.
    Received r = receiveWithin(b.ip, 2000, 39);
    EXPECT_EQ(r.status, kNetBufferTooSmall);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_TRUE(receiveWithin(b.ip, 50).bytes.empty());
}

TEST(IPTransport, FallsBackToAFreePortWhenItsOwnIsTaken) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    auto holder = net->openUdp(SysUdpOptions{}, &status);
    ASSERT_TRUE(holder);
    // The system chose this port for the holder, so it is certain to be in use when the transport
    // tries it.
    uint16_t taken = holder->localEndpoint().port;
    tTransportRegistry registry;
    tIPTransport ip(registry, *net);
    ip.mSetPort(taken);
    ASSERT_EQ(ip.mOpen(), kNetOk);
    tNetAddress local = ip.mGetLocalAddress();
    // The address area holds the family in bytes 0 and 1, the port from byte 2 and the IP from
    // byte 4.
    uint16_t bound = getNetWord(local.fArea, 2);
    EXPECT_NE(bound, 0);
    EXPECT_NE(bound, taken);
    EXPECT_EQ(getNetLong(local.fArea, 4), net->localIPv4());
    EXPECT_EQ(local.fKind, kAddressExplicit);
    EXPECT_EQ(local.fLength, 16);
    // The local address is where datagrams reach it.
    const uint8_t hi[2] = {'o', 'k'};
    ASSERT_TRUE(holder->sendTo(hi, 2, {kSysNetLoopbackIp, bound}));
    EXPECT_EQ(receiveWithin(ip).bytes, (std::vector<uint8_t>{'o', 'k'}));
    // Connections still default to the configured port, where peers listen.
    ASSERT_EQ(ip.mConnect(iString("127.0.0.1"), iString()), kNetOk);
    EXPECT_EQ(ip.connectedPeer().port, taken);
}

TEST(IPTransport, OpensOnItsPortAndCloses) {
    SysMemoryNetwork network;
    SysNet& net = network.host(0x0A000001);
    tTransportRegistry registry;
    tIPTransport ip(registry, net);
    std::vector<iString> list;
    // Listening is unsupported whether or not the transport is open; here it has not been opened
    // yet.
    EXPECT_EQ(ip.mListen(iString("qel2"), 1, list), kNetUnsupported);
    ASSERT_EQ(registry.mEnableTransport(iString("IP")), kNetOk);
    EXPECT_EQ(ip.port(), tIPTransport::kDefaultPort);
    EXPECT_EQ(getNetWord(ip.mGetLocalAddress().fArea, 2), tIPTransport::kDefaultPort);
    EXPECT_EQ(getNetLong(ip.mGetLocalAddress().fArea, 4), 0x0A000001u);
    // Enabling twice is answered with an error and leaves the transport open, so the disable that
    // follows still has something to close.
    EXPECT_EQ(registry.mEnableTransport(iString("IP")), kNetAlreadyOpen);
    EXPECT_EQ(registry.mDisableTransport(), kNetOk);
    EXPECT_FALSE(ip.isOpen());
}

TEST(IPTransport, ConnectReadsAddressesAndNames) {
    SysMemoryNetwork network;
    network.addName("server.example", 0x05060708);
    SysNet& net = network.host(0x0A000001);
    tTransportRegistry registry;
    tIPTransport ip(registry, net);
    // 8 characters and 72 zeros make 80, which is refused as too long. Without its first character
    // the text has 79, passes the length check and fails as a malformed address, so the limit lies
    // between the two.
    std::string eighty = "1.2.3.4:" + std::string(72, '0');
    struct Case {
        std::string text;
        int32_t result;
        uint32_t ip;
        uint16_t port;
        int lookups;  // name-table lookups the case makes
    };
    // Text that starts with a digit is read as an address and never looked up, so "9host" is a bad
    // argument and not an unknown name. "localhost" and the .invalid name are also settled without
    // a lookup; only the two .example names cost one.
    const Case cases[] = {
        {"1.2.3.4:5000", kNetOk, 0x01020304, 5000, 0},
        {"1.2.3.4", kNetOk, 0x01020304, 27000, 0},
        {"1.2.3.4:x", kNetBadArgument, 0, 0, 0},
        {"1.2.3.4:", kNetBadArgument, 0, 0, 0},
        {"1.2.3.4:70000", kNetBadArgument, 0, 0, 0},
        {"1.2.3:5000", kNetBadArgument, 0, 0, 0},
        {eighty, kNetAddressTooLong, 0, 0, 0},
        {eighty.substr(1), kNetBadArgument, 0, 0, 0},
        {"", kNetBadArgument, 0, 0, 0},
        {"9host", kNetBadArgument, 0, 0, 0},
        {"localhost", kNetOk, kSysNetLoopbackIp, 27000, 0},
        {"nohost.invalid", kNetHostNotResolved, 0, 0, 0},
        {"server.example", kNetOk, 0x05060708, 27000, 1},
        {"unknown.example", kNetHostNotResolved, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // Without this, a connection left by the previous case would make connected() true for a
        // case that should fail.
        ip.mHangUp();
        // The network's count only grows, so each case is judged by the difference.
        int before = network.lookupCount();
        EXPECT_EQ(ip.mConnect(iString(c.text.c_str()), iString()), c.result) << c.text;
        EXPECT_EQ(network.lookupCount() - before, c.lookups) << c.text;
        EXPECT_EQ(ip.connected(), c.result == kNetOk) << c.text;
        if (c.result == kNetOk) {
            EXPECT_EQ(ip.connectedPeer().ip, c.ip) << c.text;
            EXPECT_EQ(ip.connectedPeer().port, c.port) << c.text;
        }
    }
}

TEST(IPTransport, AFullPoolDropsTheSendButAnswersZero) {
    constexpr uint32_t kA = 0x0A000001, kB = 0x0A000002;
    SysMemoryNetwork network;
    tTransportRegistry ra, rb;
    tIPTransport a(ra, network.host(kA)), b(rb, network.host(kB));
    ASSERT_EQ(a.mOpen(), kNetOk);
    ASSERT_EQ(b.mOpen(), kNetOk);
    network.setWritable(kA, false);  // the worker cannot send: every packet stays queued
    tNetAddress toB = udpAddress(kB, 27000);
    for (int i = 0; i < 100; ++i) {
        uint8_t n = uint8_t(i);
        ASSERT_EQ(a.mSend(toB, &n, 1), kNetOk) << i;
    }
    uint8_t extra = 200;
    // The pool holds 100 packets. The 101st still returns kNetOk, and only the dropped count tells
    // that it was lost.
    EXPECT_EQ(a.mSend(toB, &extra, 1), kNetOk);
    EXPECT_EQ(a.droppedPackets(), 1);
    network.setWritable(kA, true);
    // Once the worker can send, the queued packets arrive in the order they were given, numbered 0
    // to 99. The byte 200 must not follow them, which the short wait at the end checks.
    for (int i = 0; i < 100; ++i) {
        Received r = receiveWithin(b);
        ASSERT_EQ(r.bytes, std::vector<uint8_t>{uint8_t(i)}) << i;
        EXPECT_TRUE(r.from == udpAddress(kA, 27000));
    }
    EXPECT_TRUE(receiveWithin(b, 50).bytes.empty());
}

TEST(IPTransport, SettingThePortReopensAnOpenTransport) {
    SysMemoryNetwork network;
    tTransportRegistry registry;
    tIPTransport ip(registry, network.host(0x0A000001));
    ASSERT_EQ(ip.mOpen(), kNetOk);
    // No call to mOpen follows: changing the port of an open transport closes and reopens it, and
    // the local address then reports the new port.
    ASSERT_EQ(ip.mSetPort(31000), kNetOk);
    EXPECT_TRUE(ip.isOpen());
    EXPECT_EQ(getNetWord(ip.mGetLocalAddress().fArea, 2), 31000);
}

// The worker thread: a burst arrives whole and in order, sent as soon as it is queued, and
// an idle worker sleeps in its wait.
TEST_F(LoopbackPair, ABurstOfAThousandThroughTheWorkerArrivesWholeAndInOrder) {
    // The test is about the worker thread, so it means nothing if the transport does its work
    // inside the caller's own calls.
    ASSERT_FALSE(a.ip.isInline());
    constexpr int kCount = 1000, kBurst = 50;
    int sent = 0, received = 0;
    // A lost packet would keep the loop waiting for ever; the deadline turns that into a failed
    // count.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received < kCount && std::chrono::steady_clock::now() < giveUp) {
        // The next burst starts only when the previous one has fully arrived, so at most 50
        // packets are under way, half of what the pool holds.
        if (sent == received) {
            for (int i = 0; i < kBurst && sent < kCount; ++i, ++sent) {
                // The first two bytes number the message, high byte first: 300 is sent as 1, 44
                // and read back as 256 + 44.
                uint8_t message[200] = {uint8_t(sent >> 8), uint8_t(sent)};
                ASSERT_EQ(a.ip.mSend(toB(), message, sizeof message), kNetOk);
            }
        }
        uint8_t in[500];
        int32_t length = 0;
        tNetAddress from;
        // An empty queue is no error: mReceive returns kNetOk with length 0, and the loop yields
        // to let the workers run.
        ASSERT_EQ(b.ip.mReceive(in, sizeof in, &length, &from), kNetOk);
        if (length == 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(length, 200);
        ASSERT_EQ((in[0] << 8) | in[1], received) << "out of order";
        ++received;
    }
    EXPECT_EQ(received, kCount);
    EXPECT_EQ(a.ip.droppedPackets() + b.ip.droppedPackets(), 0);
}

TEST_F(LoopbackPair, AnIdleWorkerSleepsInItsWait) {
    const uint32_t before = a.ip.workerPasses();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Unsigned subtraction gives the right difference even if the counter wraps in between.
    const uint32_t passes = a.ip.workerPasses() - before;
    // A 5 ms wait gives about 40 passes; a worker that spun would run thousands.
    EXPECT_LE(passes, 80u);
    // At least one pass shows that the worker is alive; a stopped one would pass the upper limit
    // too.
    EXPECT_GE(passes, 1u);
}
