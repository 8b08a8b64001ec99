/*
 * Checks how an IPX-addressed transport carried over UDP delivers broadcasts and answers, and how
 * its opening succeeds or fails. Each LanInstance pairs a registry with one transport, which must
 * get its ports before it is opened, through the registry or by mOpen directly. The fixture puts
 * three instances on the loopback network with one broadcast port and separate unicast ports; the
 * sender's address in a received packet is what a reply goes to. The remaining tests hold ports
 * open, set environment variables or use an in-memory network.
 */
#include <gtest/gtest.h>

#include "net/ipxtransport.h"
#include "tests/net/nettest.h"

namespace {

struct LanInstance {
    LanInstance(SysNet& net, const SysLanPorts& ports) : ipx(registry, net) { ipx.mSetLanPorts(ports); }
    // Must stay declared before ipx, whose constructor takes the registry; members are built in
    // this order and destroyed in reverse.
    tTransportRegistry registry;
    tIPXTransport ipx;
};

/** Three instances on this machine, each on its own port, all on one broadcast port. */
struct ThreeOnOneMachine : ::testing::Test {
    std::unique_ptr<SysNet> net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    // Unicast port 0 lets each instance get a port of its own, while the broadcast port is picked
    // once here because all three must listen on the same one.
    SysLanPorts ports{0, freeUdpPort(*net)};
    LanInstance a{*net, ports}, b{*net, ports}, c{*net, ports};
    void SetUp() override {
        for (auto* i : {&a, &b, &c}) ASSERT_EQ(i->registry.mEnableTransport(iString("IPX")), kNetOk);
    }
    static uint16_t portOf(tIPXTransport& t) { return getNetWord(t.mGetLocalAddress().fArea, 10); }
};

// The 14 bytes are family (2), network (4, left alone here), node (6) and socket (2). The node is
// the IPv4 address at byte 6 and the UDP port at byte 10, so the socket stays 27000 whatever port
// is really bound.
tNetAddress ipxAddress(uint32_t ip, uint16_t port) {
    tNetAddress a;
    a.fKind = kAddressExplicit;
    a.fLength = 14;
    putFamily(a.fArea, 6);
    putNetLong(a.fArea, 6, ip);
    putNetWord(a.fArea, 10, port);
    putNetWord(a.fArea, 12, 27000);
    return a;
}

}  // namespace

TEST_F(ThreeOnOneMachine, ABroadcastReachesEveryInstance) {
    const uint8_t hello[3] = {'h', 'e', 'y'};
    ASSERT_EQ(a.ipx.mSend(kindOnly(kAddressBroadcast), hello, 3), kNetOk);
    for (auto* i : {&b, &c}) {
        Received r = receiveWithin(i->ipx);
        EXPECT_EQ(r.bytes, (std::vector<uint8_t>{'h', 'e', 'y'}));
        // The sender's address in the IPX form: network 0, node = its IPv4 address and port.
        EXPECT_TRUE(r.from == ipxAddress(kSysNetLoopbackIp, portOf(a.ipx)));
    }
    // Like a UDP broadcast, it also comes back to the sender.
    EXPECT_EQ(receiveWithin(a.ipx).bytes.size(), 3u);
}

TEST_F(ThreeOnOneMachine, AReplyToAReceivedAddressReachesOnlyItsSender) {
    const uint8_t ask[1] = {'?'};
    ASSERT_EQ(a.ipx.mSend(kindOnly(kAddressBroadcast), ask, 1), kNetOk);
    Received heard = receiveWithin(b.ipx);
    ASSERT_EQ(heard.bytes.size(), 1u);
    // a and c must each take the '?' first. Otherwise the next receive on a would return it
    // instead of the answer, and the final check on c would find a packet.
    receiveWithin(a.ipx);  // a's own broadcast
    receiveWithin(c.ipx);
    const uint8_t answer[1] = {'!'};
    ASSERT_EQ(b.ipx.mSend(heard.from, answer, 1), kNetOk);
    Received r = receiveWithin(a.ipx);
    EXPECT_EQ(r.bytes, std::vector<uint8_t>{'!'});
    EXPECT_TRUE(r.from == ipxAddress(kSysNetLoopbackIp, portOf(b.ipx)));
    EXPECT_TRUE(receiveWithin(c.ipx, 100).bytes.empty());
}

TEST_F(ThreeOnOneMachine, TheBroadcastNodeIsEveryone) {
    tNetAddress everyone = ipxAddress(0, 0);
    // Bytes 2 to 11 are the network and the node. Family and socket keep their values, and the
    // kind stays explicit, so it is the node that makes this a broadcast.
    for (int i = 2; i < 12; ++i) everyone.fArea[i] = 0xFF;
    const uint8_t hi[1] = {7};
    ASSERT_EQ(c.ipx.mSend(everyone, hi, 1), kNetOk);
    EXPECT_EQ(receiveWithin(a.ipx).bytes, std::vector<uint8_t>{7});
    EXPECT_EQ(receiveWithin(b.ipx).bytes, std::vector<uint8_t>{7});
}

TEST_F(ThreeOnOneMachine, HasNoConnectedPeerAndNoList) {
    const uint8_t hi[1] = {1};
    EXPECT_EQ(a.ipx.mSend(kindOnly(kAddressHost), hi, 1), kNetBadAddressKind);
    EXPECT_EQ(a.ipx.mSend(kindOnly(kAddressLocal), hi, 1), kNetBadAddressKind);
    // The port is really b's, but the address has the UDP form, which this transport refuses.
    EXPECT_EQ(a.ipx.mSend(udpAddress(kSysNetLoopbackIp, portOf(b.ipx)), hi, 1), kNetBadAddressKind);
    // Connecting reports success yet sets no host: the same send to kAddressHost is refused
    // afterwards too.
    EXPECT_EQ(a.ipx.mConnect(iString("1.2.3.4"), iString()), kNetOk);
    EXPECT_EQ(a.ipx.mSend(kindOnly(kAddressHost), hi, 1), kNetBadAddressKind);
    EXPECT_EQ(a.ipx.mHangUp(), kNetOk);
    // Starts with an entry so that the empty list below shows mListen cleared it.
    std::vector<iString> list{iString("x")};
    EXPECT_EQ(a.ipx.mListen(iString("qel2"), 1, list), kNetOk);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(a.ipx.mProbe(), 0);
}

TEST_F(ThreeOnOneMachine, TheLocalAddressNamesThisInstance) {
    tNetAddress local = a.ipx.mGetLocalAddress();
    EXPECT_TRUE(local == ipxAddress(net->localIPv4(), portOf(a.ipx)));
    EXPECT_NE(portOf(a.ipx), portOf(b.ipx));
    EXPECT_NE(portOf(a.ipx), 0);
    EXPECT_EQ(local.fArea[0], 6);
    EXPECT_EQ(local.fArea[1], 0);
}

TEST(IPXTransport, ATakenUnicastPortFallsBackToAFreeOne) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    // The holder keeps its port bound until the test ends, so the open below has to fall back.
    auto holder = net->openUdp(SysUdpOptions{}, &status);
    ASSERT_TRUE(holder);
    SysLanPorts ports{holder->localEndpoint().port, freeUdpPort(*net)};
    LanInstance lan(*net, ports);
    ASSERT_EQ(lan.ipx.mOpen(), kNetOk);
    uint16_t bound = getNetWord(lan.ipx.mGetLocalAddress().fArea, 10);
    EXPECT_NE(bound, ports.unicastPort);
    EXPECT_NE(bound, 0);
}

// Unlike the unicast port, the broadcast port has no substitute. The unicast port is 0, so the
// held port is what fails, and the registry is left without an active transport.
TEST(IPXTransport, ABroadcastPortHeldWithoutSharingFailsTheOpen) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysNetStatus status;
    auto holder = net->openUdp(SysUdpOptions{}, &status);  // not shared
    ASSERT_TRUE(holder);
    LanInstance lan(*net, SysLanPorts{0, holder->localEndpoint().port});
    EXPECT_EQ(lan.registry.mEnableTransport(iString("IPX")), kNetBindFailed);
    EXPECT_EQ(lan.registry.activeTransport(), nullptr);
    EXPECT_EQ(lan.registry.mDisableTransport(), kNetNotOpen);
}

TEST(IPXTransport, TakesItsPortsFromTheEnvironment) {
    setenv("QEL2_LAN_PORT", "31001", 1);
    setenv("QEL2_LAN_BROADCAST_PORT", "31002", 1);
    SysMemoryNetwork network;
    tTransportRegistry registry;
    tIPXTransport ipx(registry, network.host(0x0A000001));
    // The variables are gone before the ports are checked and opened, which shows that the
    // constructor has already read them.
    unsetenv("QEL2_LAN_PORT");
    unsetenv("QEL2_LAN_BROADCAST_PORT");
    EXPECT_EQ(ipx.lanPorts().unicastPort, 31001);
    EXPECT_EQ(ipx.lanPorts().broadcastPort, 31002);
    ASSERT_EQ(ipx.mOpen(), kNetOk);
    EXPECT_EQ(getNetWord(ipx.mGetLocalAddress().fArea, 10), 31001);
}

TEST(IPXTransport, PlaysBetweenMachinesOfAnInMemoryNetwork) {
    constexpr uint32_t kA = 0x0A000001, kB = 0x0A000002;
    SysMemoryNetwork network;
    // Both hosts use the same default ports without a clash, since each has its own address.
    SysLanPorts ports;
    LanInstance a(network.host(kA), ports), b(network.host(kB), ports);
    ASSERT_EQ(a.ipx.mOpen(), kNetOk);
    ASSERT_EQ(b.ipx.mOpen(), kNetOk);
    const uint8_t hi[1] = {3};
    ASSERT_EQ(a.ipx.mSend(kindOnly(kAddressBroadcast), hi, 1), kNetOk);
    Received r = receiveWithin(b.ipx);
    ASSERT_EQ(r.bytes, std::vector<uint8_t>{3});
    EXPECT_TRUE(r.from == a.ipx.mGetLocalAddress());
    ASSERT_EQ(b.ipx.mSend(r.from, hi, 1), kNetOk);
    // a hears its own broadcast first, then the answer from b.
    EXPECT_TRUE(receiveWithin(a.ipx).from == a.ipx.mGetLocalAddress());
    EXPECT_TRUE(receiveWithin(a.ipx).from == b.ipx.mGetLocalAddress());
}

TEST(DatagramTransport, OpenFailuresHaveTheirCodes) {
    EXPECT_EQ(openFailureStatus(kSysNetNoSocket), kNetSocketFailed);
    EXPECT_EQ(openFailureStatus(kSysNetNoBroadcast), kNetOptionFailed);
    EXPECT_EQ(openFailureStatus(kSysNetBindFailed), kNetBindFailed);
    EXPECT_EQ(openFailureStatus(kSysNetAddressInUse), kNetBindFailed);
}
