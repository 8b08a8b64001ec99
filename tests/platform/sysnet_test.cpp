/*
 * Exercises datagram sockets on two implementations of one interface: a network in memory with
 * numbered hosts, and the POSIX one over loopback. Faults such as loss and delay are set on the
 * sending SysNet and timed by the program's clock, so those tests switch it to virtual time,
 * advance it by hand and switch it back before they end. Datagrams that pass through the kernel
 * are awaited in real time instead. The last tests cover the LAN sockets, which share a broadcast
 * port, and the environment variables that choose ports and broadcast address.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/sysnet.h"
#include "platform/systime.h"

namespace {

// Addresses are plain numbers with the first part in the top byte.
constexpr uint32_t kHostA = 0x0A000001;  // 10.0.0.1
constexpr uint32_t kHostB = 0x0A000002;

// Opens a socket on port, or on one the network picks when port is 0. A refusal is recorded here
// with its status, and null is returned.
std::unique_ptr<SysDatagramSocket> openOn(SysNet& net, uint16_t port, bool share = false) {
    SysUdpOptions options;
    options.port = port;
    options.shareAddress = share;
    SysNetStatus status;
    auto s = net.openUdp(options, &status);
    EXPECT_TRUE(s) << "status " << status;
    return s;
}

// Sends n as four bytes, high byte first, the order in which drain puts them together: 258 travels
// as 0, 0, 1, 2.
void sendNumber(SysDatagramSocket& s, uint32_t n, SysNetEndpoint to) {
    uint8_t bytes[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    EXPECT_TRUE(s.sendTo(bytes, 4, to));
}

/** Every datagram waiting now, as numbers. */
std::vector<uint32_t> drain(SysDatagramSocket& s) {
    std::vector<uint32_t> got;
    // Larger than a number, so that a longer datagram does not look like one: the loop goes on
    // only while exactly 4 bytes came, and the -1 of an empty queue ends it.
    uint8_t b[8];
    SysNetEndpoint from;
    while (s.receiveFrom(b, sizeof b, &from) == 4) got.push_back(uint32_t(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]));
    return got;
}

/** Waits (in real time) until a datagram arrives; -1 after two seconds. */
int receiveWithin(SysDatagramSocket& s, uint8_t* buffer, int capacity, SysNetEndpoint* from) {
    // Measured on the steady clock because a caller may have the virtual clock on, which stands
    // still unless a test advances it, so the deadline would never come.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        bool readable = false, writable = false;
        s.wait(5, false, &readable, &writable);
        // The flags from wait are not looked at; the receive itself tells whether something came.
        // Zero or more is an arrival, and a negative result leads to another round.
        int n = s.receiveFrom(buffer, capacity, from);
        if (n >= 0) return n;
    }
    return -1;
}

// Has the system assign a port and returns its number. The socket is destroyed on return, so that
// the caller can open the port itself.
uint16_t freePort(SysNet& net) {
    auto s = openOn(net, 0);
    return s->localEndpoint().port;
}

/** Sends 0..count-1 from A to B through a faulty link and collects B's deliveries while
 *  the virtual clock runs on. */
std::vector<uint32_t> runLink(uint64_t seed, const SysLinkFaults& faults, uint32_t count) {
    // Virtual time has to be on before the first send, so that send and due times are on the same
    // scale.
    sysClockSetVirtual(true, 1000);
    SysMemoryNetwork net;
    SysNet& a = net.host(kHostA);
    a.faults().reseed(seed);
    // Faults act on the sending side, so A alone gets them; B sends nothing here.
    a.faults().setDefault(faults);
    auto sa = openOn(a, 5000);
    auto sb = openOn(net.host(kHostB), 6000);
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < count; ++i) {
        sendNumber(*sa, i, {kHostB, 6000});
        // One millisecond passes for each number. With a fixed delay of 3, number 0 leaves at 1000
        // and is due at 1003, so it is drained in the round that sends number 2.
        sysClockAdvance(1);
        for (uint32_t n : drain(*sb)) got.push_back(n);
    }
    // Ten virtual seconds let whatever the link still holds come due; a number missing after the
    // next drain counts as lost.
    sysClockAdvance(10000);
    for (uint32_t n : drain(*sb)) got.push_back(n);
    sysClockSetVirtual(false);
    return got;
}

}  // namespace

TEST(MemoryNetwork, OneSeedAlwaysGivesTheSameDeliveries) {
    SysLinkFaults faults;
    faults.lossPerMille = 100;
    faults.duplicatePerMille = 100;
    faults.reorderPerMille = 100;
    faults.delayMs = 3;
    faults.jitterMs = 4;
    auto first = runLink(42, faults, 500);
    EXPECT_EQ(runLink(42, faults, 500), first);
    // Another seed has to change something: at 100 per mille about 50 of the 500 numbers are lost,
    // so two equal lists by chance are out of the question.
    EXPECT_NE(runLink(43, faults, 500), first);
}

TEST(MemoryNetwork, FaultRatesFallWithinBounds) {
    SysLinkFaults faults;
    faults.lossPerMille = 100;
    faults.duplicatePerMille = 50;
    faults.reorderPerMille = 80;
    // Numbers leave one per millisecond, so one held back for 5 ms is overtaken by later ones and
    // shows up as late below.
    faults.reorderHoldMs = 5;
    const uint32_t count = 10000;
    auto got = runLink(7, faults, count);
    std::set<uint32_t> distinct(got.begin(), got.end());
    // A number that arrived at all is in the set once. With 9450 deliveries of 9000 distinct
    // numbers, 1000 were lost and 450 were copies, rates of 0.10 and 0.05.
    size_t lost = count - distinct.size();
    size_t copies = got.size() - distinct.size();
    size_t late = 0;  // arrived after a higher number
    uint32_t highest = 0;
    for (uint32_t n : got) {
        // Late is judged against the highest number so far: in 1, 4, 2, 3, 4 the 2 and the 3 are
        // late, while the second 4 is only a copy.
        if (n < highest) ++late;
        highest = std::max(highest, n);
    }
    // Over 10000 sends the loss rate has a standard deviation of about 0.003, so 0.02 is a wide
    // margin. The seed is fixed, so a run repeats exactly; the margins matter when the random
    // sequence is changed.
    EXPECT_NEAR(double(lost) / count, 0.10, 0.02);
    EXPECT_NEAR(double(copies) / distinct.size(), 0.05, 0.015);
    EXPECT_NEAR(double(late) / got.size(), 0.08, 0.02);
}

TEST(MemoryNetwork, AWholeLinkArrivesInOrderWithoutFaults) {
    auto got = runLink(1, SysLinkFaults{}, 300);
    // Asserted, not just expected, because the loop below indexes all 300 entries.
    ASSERT_EQ(got.size(), 300u);
    for (uint32_t i = 0; i < 300; ++i) EXPECT_EQ(got[i], i);
}

TEST(MemoryNetwork, DelaysCountInVirtualMilliseconds) {
    sysClockSetVirtual(true, 0);
    SysMemoryNetwork net;
    SysNet& a = net.host(kHostA);
    SysLinkFaults slow;
    slow.delayMs = 30;
    // The fault is tied to one sender and one receiver, ports included, so the sockets must open
    // on exactly these two ports.
    a.faults().setLink({kHostA, 5000}, {kHostB, 6000}, slow);
    auto sa = openOn(a, 5000);
    auto sb = openOn(net.host(kHostB), 6000);
    sendNumber(*sa, 9, {kHostB, 6000});
    // One millisecond short of the delay nothing may be out; the next step reaches 30 exactly, and
    // that already counts as due.
    sysClockAdvance(29);
    EXPECT_TRUE(drain(*sb).empty());
    sysClockAdvance(1);
    EXPECT_EQ(drain(*sb), std::vector<uint32_t>{9});
    sysClockSetVirtual(false);
}

TEST(MemoryNetwork, PortsAreTakenUnlessShared) {
    SysMemoryNetwork net;
    SysNet& a = net.host(kHostA);
    // Held to the end of the test, so that port 7000 stays taken on A while B opens the same
    // number.
    auto first = openOn(a, 7000);
    SysNetStatus status;
    EXPECT_EQ(a.openUdp({7000, true, false}, &status), nullptr);
    EXPECT_EQ(status, kSysNetAddressInUse);
    // Both openers ask to share; the refusal above shows what happens when neither does.
    auto shared1 = openOn(a, 7001, true);
    auto shared2 = openOn(a, 7001, true);
    auto any = openOn(a, 0);
    EXPECT_NE(any->localEndpoint().port, 0);
    // The same port on another host is free.
    EXPECT_TRUE(openOn(net.host(kHostB), 7000));
}

TEST(MemoryNetwork, BroadcastsReachEverySocketOnThePort) {
    SysMemoryNetwork net;
    auto sender = openOn(net.host(kHostA), 0);
    // This one is on the sender's own host, so a broadcast must come back to where it started. The
    // next two share a port on the other host, and each must get its own copy.
    auto b1 = openOn(net.host(kHostA), 7001, true);
    auto b2 = openOn(net.host(kHostB), 7001, true);
    auto b3 = openOn(net.host(kHostB), 7001, true);
    auto other = openOn(net.host(kHostB), 7002);
    sendNumber(*sender, 5, {kSysNetBroadcastIp, 7001});
    for (auto* s : {b1.get(), b2.get(), b3.get()}) EXPECT_EQ(drain(*s), std::vector<uint32_t>{5});
    EXPECT_TRUE(drain(*other).empty());
}

TEST(MemoryNetwork, AHostThatCannotWriteSaysSo) {
    SysMemoryNetwork net;
    auto s = openOn(net.host(kHostA), 0);
    // Each flag starts as the opposite of what is expected of it, so the checks pass only if wait
    // writes it.
    bool readable = true, writable = false;
    s->wait(0, true, &readable, &writable);
    EXPECT_TRUE(writable);
    net.setWritable(kHostA, false);
    s->wait(1, true, &readable, &writable);
    EXPECT_FALSE(writable);
    EXPECT_FALSE(readable);
}

TEST(NameResolution, SpecialNamesNeverReachTheNameTable) {
    SysMemoryNetwork net;
    net.addName("server.example", 0x01020304);
    SysNet& a = net.host(kHostA);
    uint32_t ip = 0;
    EXPECT_TRUE(a.resolveIPv4("localhost", &ip));
    EXPECT_EQ(ip, kSysNetLoopbackIp);
    EXPECT_FALSE(a.resolveIPv4("nohost.invalid", &ip));
    EXPECT_FALSE(a.resolveIPv4("", &ip));
    // Counted before the first ordinary name is asked for, so the zero covers localhost, the
    // .invalid name and the empty one.
    EXPECT_EQ(net.lookupCount(), 0);
    EXPECT_TRUE(a.resolveIPv4("server.example", &ip));
    EXPECT_EQ(ip, 0x01020304u);
    EXPECT_EQ(net.lookupCount(), 1);
}

TEST(NameResolution, PosixAnswersSpecialNamesOffline) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    uint32_t ip = 0;
    EXPECT_TRUE(net->resolveIPv4("localhost", &ip));
    EXPECT_EQ(ip, kSysNetLoopbackIp);
    EXPECT_FALSE(net->resolveIPv4("nohost.invalid", &ip));
    // A DNS name has at most 253 characters, so 300 letters can never resolve.
    EXPECT_FALSE(net->resolveIPv4(std::string(300, 'a').c_str(), &ip));
}

TEST(ParseIPv4, ReadsOnlyFourDecimalParts) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t ip;
    };
    // Beyond the count of parts and the limit of 255, a trailing blank, an empty part and a part
    // of four digits are refused, though 0001 would have the value 1.
    const Case cases[] = {
        {"1.2.3.4", true, 0x01020304}, {"255.255.255.255", true, 0xFFFFFFFF}, {"0.0.0.0", true, 0},
        {"1.2.3", false, 0},           {"1.2.3.4.5", false, 0},               {"256.1.1.1", false, 0},
        {"1.2.3.4 ", false, 0},        {"a.b.c.d", false, 0},                 {"", false, 0},
        {"1..2.3", false, 0},          {"0001.2.3.4", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t ip = 0;
        EXPECT_EQ(sysNetParseIPv4(c.text, &ip), c.ok) << c.text;
        // The number is compared for accepted texts only; what a refused text leaves in ip is not
        // checked.
        if (c.ok) EXPECT_EQ(ip, c.ip) << c.text;
    }
}

TEST(PosixNet, LocalAddressIsNeverALoopbackAlias) {
    auto net = sysNetCreatePosix();
    uint32_t ip = net->localIPv4();
    EXPECT_TRUE((ip >> 24) != 127 || ip == kSysNetLoopbackIp);
}

TEST(PosixNet, DatagramsTravelOverLoopbackWithTheirSender) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    auto a = openOn(*net, 0);
    auto b = openOn(*net, 0);
    const uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    // Both sockets were opened on port 0, so the port to send to has to be asked from the
    // receiver.
    ASSERT_TRUE(a->sendTo(hello, 5, {kSysNetLoopbackIp, b->localEndpoint().port}));
    uint8_t buffer[16];
    SysNetEndpoint from;
    ASSERT_EQ(receiveWithin(*b, buffer, sizeof buffer, &from), 5);
    EXPECT_EQ(from.ip, kSysNetLoopbackIp);
    EXPECT_EQ(from.port, a->localEndpoint().port);
}

TEST(PosixNet, ALongDatagramReportsItsFullLength) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    auto a = openOn(*net, 0);
    auto b = openOn(*net, 0);
    std::vector<uint8_t> big(600, 1);
    ASSERT_TRUE(a->sendTo(big.data(), 600, {kSysNetLoopbackIp, b->localEndpoint().port}));
    // Smaller than the 600 bytes sent. A result above the capacity marks a datagram that was cut,
    // and must not be used as the number of bytes in the buffer.
    uint8_t buffer[512];
    SysNetEndpoint from;
    EXPECT_EQ(receiveWithin(*b, buffer, sizeof buffer, &from), 600);
}

TEST(PosixNet, APortInUseIsReportedAsSuch) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    auto a = openOn(*net, 0);
    SysNetStatus status;
    // The port is taken from a socket that is still open, so it is surely in use, which no fixed
    // number could promise.
    EXPECT_EQ(net->openUdp({a->localEndpoint().port, true, false}, &status), nullptr);
    EXPECT_EQ(status, kSysNetAddressInUse);
}

TEST(PosixNet, TheFaultFilterDelaysAndDropsOverLoopback) {
    // The delay is counted in virtual time, so a slow machine cannot let the 40 ms run out before
    // the check that nothing arrived.
    sysClockSetVirtual(true, 0);
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    auto a = openOn(*net, 0);
    auto b = openOn(*net, 0);
    SysNetEndpoint to{kSysNetLoopbackIp, b->localEndpoint().port};
    SysLinkFaults slow;
    slow.delayMs = 40;
    net->faults().setDefault(slow);
    sendNumber(*a, 1, to);
    bool readable = false, writable = false;
    a->wait(20, false, &readable, &writable);  // not due: it stays with the sender
    uint8_t buffer[8];
    SysNetEndpoint from;
    EXPECT_EQ(b->receiveFrom(buffer, sizeof buffer, &from), -1);
    sysClockAdvance(40);
    a->wait(0, false, &readable, &writable);  // due: sent by the sender's next call
    EXPECT_EQ(receiveWithin(*b, buffer, sizeof buffer, &from), 4);

    // Made fresh instead of adding loss to slow: with the 40 ms delay kept, the numbers would wait
    // for a clock that no longer moves.
    SysLinkFaults lossy;
    lossy.lossPerMille = 500;
    net->faults().setDefault(lossy);
    for (uint32_t i = 0; i < 400; ++i) sendNumber(*a, i, to);
    // A real pause, since drain does not wait and the kernel takes no notice of the virtual clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    size_t arrived = drain(*b).size();
    // At a loss of one half about 200 of the 400 arrive, with a standard deviation of 10, so both
    // bounds lie eight deviations away.
    EXPECT_GT(arrived, 120u);
    EXPECT_LT(arrived, 280u);
    sysClockSetVirtual(false);
}

TEST(LanSocket, ABroadcastReachesEveryInstanceOnTheMachine) {
    auto net = sysNetCreatePosix(kSysNetLoopbackBroadcastIp);
    SysLanPorts ports;
    // All three instances open this same broadcast port. A free one is looked up so that another
    // program on the default port cannot disturb the test.
    ports.broadcastPort = freePort(*net);
    std::unique_ptr<SysLanSocket> lan[3];
    for (auto& l : lan) {
        SysNetStatus status;
        l = SysLanSocket::open(*net, ports, &status);
        ASSERT_TRUE(l) << status;
    }
    const uint8_t hi[2] = {'h', 'i'};
    // The port given with the broadcast address is 0, yet all three must hear it: the broadcast
    // port is not the caller's to name.
    ASSERT_TRUE(lan[0]->sendTo(hi, 2, {kSysNetBroadcastIp, 0}));
    for (int i = 0; i < 3; ++i) {
        uint8_t buffer[8];
        SysNetEndpoint from;
        ASSERT_EQ(receiveWithin(*lan[i], buffer, sizeof buffer, &from), 2) << i;
        // The sender shown is the instance's own port, not the shared one, which is what makes a
        // reply to a single instance possible. The first round is the sender hearing itself.
        EXPECT_EQ(from.port, lan[0]->localEndpoint().port) << i;
    }
    // A reply to the sender's port reaches the sender only.
    ASSERT_TRUE(lan[1]->sendTo(hi, 2, {kSysNetLoopbackIp, lan[0]->localEndpoint().port}));
    uint8_t buffer[8];
    SysNetEndpoint from;
    EXPECT_EQ(receiveWithin(*lan[0], buffer, sizeof buffer, &from), 2);
    EXPECT_EQ(from.port, lan[1]->localEndpoint().port);
    EXPECT_EQ(lan[2]->receiveFrom(buffer, sizeof buffer, &from), -1);
}

TEST(LanSocket, PortsComeFromTheEnvironment) {
    struct Case {
        const char* unicast;
        const char* broadcast;
        uint16_t wantUnicast;
        uint16_t wantBroadcast;
    };
    // Text that is no number, or one outside the port range, gives the default: 0 for unicast, the
    // fixed port for broadcast. 65536 must not be cut to 16 bits, where it would become 0.
    const Case cases[] = {
        {nullptr, nullptr, 0, kSysLanBroadcastPort},
        {"30000", "30001", 30000, 30001},
        {"0", "65536", 0, kSysLanBroadcastPort},
        {"12x", "-5", 0, kSysLanBroadcastPort},
    };
    for (const auto& c : cases) {
        if (c.unicast) setenv("QEL2_LAN_PORT", c.unicast, 1); else unsetenv("QEL2_LAN_PORT");
        if (c.broadcast) setenv("QEL2_LAN_BROADCAST_PORT", c.broadcast, 1); else unsetenv("QEL2_LAN_BROADCAST_PORT");
        SysLanPorts ports = sysNetLanPortsFromEnvironment();
        EXPECT_EQ(ports.unicastPort, c.wantUnicast) << (c.unicast ? c.unicast : "unset");
        EXPECT_EQ(ports.broadcastPort, c.wantBroadcast) << (c.broadcast ? c.broadcast : "unset");
    }
    // The environment outlives the test, so both names are taken out again for the tests that
    // follow.
    unsetenv("QEL2_LAN_PORT");
    unsetenv("QEL2_LAN_BROADCAST_PORT");
}

TEST(PosixNet, TheEnvironmentNamesTheBroadcastAddress) {
    struct Case {
        const char* value;
        uint32_t want;
    };
    // An address that does not parse counts as none, and the general broadcast address is used.
    const Case cases[] = {{nullptr, kSysNetBroadcastIp},
                          {"127.255.255.255", kSysNetLoopbackBroadcastIp},
                          {"192.168.1.255", 0xC0A801FF},
                          {"1.2.3", kSysNetBroadcastIp},
                          {"", kSysNetBroadcastIp}};
    for (const auto& c : cases) {
        if (c.value) setenv("QEL2_NET_BROADCAST", c.value, 1); else unsetenv("QEL2_NET_BROADCAST");
        EXPECT_EQ(sysNetBroadcastFromEnvironment(), c.want) << (c.value ? c.value : "unset");
    }
    // A network made from the environment broadcasts there.
    setenv("QEL2_NET_BROADCAST", "127.255.255.255", 1);
    auto net = sysNetCreatePosix();
    // Can go at once: the address is read when the network is made, so the broadcast below must
    // still go to loopback.
    unsetenv("QEL2_NET_BROADCAST");
    auto listener = openOn(*net, 0);
    auto sender = openOn(*net, 0);
    const uint8_t hi[2] = {'h', 'i'};
    ASSERT_TRUE(sender->sendTo(hi, 2, {kSysNetBroadcastIp, listener->localEndpoint().port}));
    uint8_t buffer[4];
    SysNetEndpoint from;
    EXPECT_EQ(receiveWithin(*listener, buffer, sizeof buffer, &from), 2);
}
