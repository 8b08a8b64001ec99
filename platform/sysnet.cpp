// The parts of the datagram layer that every backend shares: the fault filter, the special
// host names, address and port texts, and the LAN carrier built on two UDP sockets.
#include "platform/sysnet.h"

#include <cstdlib>
#include <cstring>

namespace {

// Decides what happens to datagrams and names before a backend handles them. The fault filter
// hashes its seed, the link and the datagram's number on that link into a fate, so the same seed
// and sends give the same faults again. Name resolution answers the special names itself and
// passes the rest to the backend's lookup. The LAN carrier joins two sockets of one SysNet: it
// sends through the unicast one, and reads and waits on both.
uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t endpointBits(SysNetEndpoint e) { return (uint64_t(e.ip) << 16) | e.port; }

/** Case-insensitive test that name ends with suffix (both plain ASCII). */
bool endsWithNoCase(const char* name, const char* suffix) {
    // Only name is lowered, so suffix must be given in lower case. The length test also keeps n -
    // s from wrapping below zero.
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (s > n) return false;
    for (size_t i = 0; i < s; ++i) {
        char a = name[n - s + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool sameNoCase(const char* name, const char* lower) {
    return std::strlen(name) == std::strlen(lower) && endsWithNoCase(name, lower);
}

/** A port from 1 to 65535 written in decimal, else 0. */
uint16_t parsePort(const char* text) {
    if (!text || !*text) return 0;
    uint32_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + uint32_t(*p - '0');
        // Testing after each digit keeps value from overflowing however long the text is: "70000"
        // stops at its fifth digit.
        if (value > 65535) return 0;
    }
    return uint16_t(value);
}

}  // namespace

void SysFaultFilter::reseed(uint64_t seed) {
    std::lock_guard<std::mutex> lock(fMutex);
    fSeed = seed;
    // Only the counts are dropped; the default and per-link fault rates stay in force.
    fLinks.clear();
}

void SysFaultFilter::setDefault(const SysLinkFaults& faults) {
    std::lock_guard<std::mutex> lock(fMutex);
    fDefault = faults;
}

void SysFaultFilter::setLink(SysNetEndpoint from, SysNetEndpoint to, const SysLinkFaults& faults) {
    std::lock_guard<std::mutex> lock(fMutex);
    // Faults apply to one direction, and an entry replaces the default whole: an all-zero entry
    // makes its link faultless even when the default loses datagrams.
    fLinkFaults[{from, to}] = faults;
}

bool SysFaultFilter::active() const {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fDefault.any()) return true;
    for (const auto& [key, faults] : fLinkFaults)
        if (faults.any()) return true;
    return false;
}

int SysFaultFilter::decide(SysNetEndpoint from, SysNetEndpoint to, uint32_t now, uint32_t due[2],
                           uint64_t* linkSequence) {
    std::lock_guard<std::mutex> lock(fMutex);
    Key key{from, to};
    auto found = fLinkFaults.find(key);
    const SysLinkFaults& f = found != fLinkFaults.end() ? found->second : fDefault;
    // Counted before the fate is known, so a lost datagram uses up a number too.
    uint64_t n = fLinks[key].count++;
    if (linkSequence) *linkSequence = n;
    // Every datagram draws the same five numbers, so one fate never shifts the next.
    uint64_t base = splitMix(fSeed ^ splitMix(endpointBits(from) * 0x100000001B3ull ^ endpointBits(to)));
    base = splitMix(base + n);
    uint64_t draw[5];
    for (int i = 0; i < 5; ++i) draw[i] = splitMix(base + uint64_t(i) * 0x632BE59BD9B4E019ull);
    // The remainder runs from 0 to 999, so a rate of 0 never loses a datagram and 1000 loses them
    // all.
    if (draw[0] % 1000 < f.lossPerMille) return 0;
    int copies = draw[1] % 1000 < f.duplicatePerMille ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        // With delayMs 50 and jitterMs 10 a copy waits 50 to 60 ms. The sum is taken in 64 bits
        // because the largest jitterMs plus 1 would wrap to 0 and divide by zero.
        uint32_t wait = f.delayMs + (f.jitterMs ? uint32_t(draw[2 + c] % (uint64_t(f.jitterMs) + 1)) : 0);
        // Only the first copy is held back, so a duplicate can arrive before it.
        if (c == 0 && draw[4] % 1000 < f.reorderPerMille) wait += f.reorderHoldMs;
        due[c] = now + wait;
    }
    return copies;
}

bool SysNet::resolveIPv4(const char* name, uint32_t* ip) {
    if (!name || !*name || std::strlen(name) > 253) return false;
    // Special-use names: answered here, never sent to a name server.
    if (sameNoCase(name, "invalid") || endsWithNoCase(name, ".invalid")) return false;
    if (sameNoCase(name, "localhost") || endsWithNoCase(name, ".localhost")) {
        *ip = kSysNetLoopbackIp;
        return true;
    }
    return lookupIPv4(name, ip);
}

bool sysNetParseIPv4(const char* text, uint32_t* ip) {
    if (!text) return false;
    uint32_t result = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (*p != '.') return false;
            ++p;
        }
        int digits = 0;
        uint32_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + uint32_t(*p - '0');
            // At most three digits a part, so "0001" fails although its value would fit.
            if (++digits > 3 || value > 255) return false;
            ++p;
        }
        if (digits == 0) return false;
        result = (result << 8) | value;
    }
    if (*p) return false;
    *ip = result;
    return true;
}

uint32_t sysNetBroadcastFromEnvironment() {
    uint32_t ip = 0;
    if (sysNetParseIPv4(std::getenv("QEL2_NET_BROADCAST"), &ip)) return ip;
    return kSysNetBroadcastIp;
}

SysLanPorts sysNetLanPortsFromEnvironment() {
    SysLanPorts ports;
    // parsePort gives 0 for an unset or unusable value, which leaves the default in place.
    if (uint16_t p = parsePort(std::getenv("QEL2_LAN_PORT"))) ports.unicastPort = p;
    if (uint16_t p = parsePort(std::getenv("QEL2_LAN_BROADCAST_PORT"))) ports.broadcastPort = p;
    return ports;
}

SysLanSocket::SysLanSocket(SysNet& net, std::unique_ptr<SysDatagramSocket> unicast,
                           std::unique_ptr<SysDatagramSocket> broadcast, uint16_t broadcastPort)
    : fNet(net), fUnicast(std::move(unicast)), fBroadcast(std::move(broadcast)),
      fBroadcastPort(broadcastPort) {}

std::unique_ptr<SysLanSocket> SysLanSocket::open(SysNet& net, const SysLanPorts& ports,
                                                 SysNetStatus* status) {
    SysUdpOptions own;
    own.port = ports.unicastPort;
    auto unicast = net.openUdp(own, status);
    if (!unicast) return nullptr;
    SysUdpOptions shared;
    shared.port = ports.broadcastPort;
    shared.shareAddress = true;
    auto broadcast = net.openUdp(shared, status);
    // Returning here also closes the unicast socket, as its unique_ptr goes out of scope.
    if (!broadcast) {
        // The shared port is open to every instance: a failure there is never "in use".
        if (*status == kSysNetAddressInUse) *status = kSysNetBindFailed;
        return nullptr;
    }
    *status = kSysNetOk;
    return std::unique_ptr<SysLanSocket>(
        new SysLanSocket(net, std::move(unicast), std::move(broadcast), ports.broadcastPort));
}

SysNetEndpoint SysLanSocket::localEndpoint() const { return fUnicast->localEndpoint(); }

bool SysLanSocket::sendTo(const uint8_t* data, int length, SysNetEndpoint to) {
    // The caller's port is replaced for this one address only; to is a copy, so the caller's
    // endpoint keeps its own.
    if (to.ip == kSysNetBroadcastIp) to.port = fBroadcastPort;
    return fUnicast->sendTo(data, length, to);
}

int SysLanSocket::receiveFrom(uint8_t* buffer, int capacity, SysNetEndpoint* from) {
    SysDatagramSocket* first = fBroadcastNext ? fBroadcast.get() : fUnicast.get();
    SysDatagramSocket* second = fBroadcastNext ? fUnicast.get() : fBroadcast.get();
    // Flipped on every call, whatever was found: with both queues full, reads go unicast,
    // broadcast, unicast. An empty datagram returns 0 and still counts as one.
    fBroadcastNext = !fBroadcastNext;
    int n = first->receiveFrom(buffer, capacity, from);
    if (n >= 0) return n;
    return second->receiveFrom(buffer, capacity, from);
}

void SysLanSocket::wait(uint32_t timeoutMs, bool wantWrite, bool* readable, bool* writable) {
    // The unicast socket must come first, because waitAny reports writability for the first socket
    // and all sends go through it. A wake on it alone also ends this wait.
    SysDatagramSocket* both[2] = {fUnicast.get(), fBroadcast.get()};
    bool ready[2] = {false, false};
    fNet.waitAny(both, 2, timeoutMs, wantWrite, ready, writable);
    *readable = ready[0] || ready[1];
}
