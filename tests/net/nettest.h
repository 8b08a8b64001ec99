// Helpers of the network library's tests: addresses, free ports and waiting for packets.
#pragma once
#include <chrono>
#include <thread>
#include <vector>

#include "net/datagramtransport.h"
#include "net/netstatus.h"

/** An IPv4 socket address record, as the UDP transport writes it. */
inline tNetAddress udpAddress(uint32_t ip, uint16_t port) {
    tNetAddress a;
    a.fKind = kAddressExplicit;
    a.fLength = 16;
    putFamily(a.fArea, 2);
    putNetWord(a.fArea, 2, port);
    putNetLong(a.fArea, 4, ip);
    return a;
}

inline tNetAddress kindOnly(uint8_t kind) {
    tNetAddress a;
    a.fKind = kind;
    return a;
}

/** A port that was free a moment ago. */
inline uint16_t freeUdpPort(SysNet& net) {
    SysNetStatus status;
    auto s = net.openUdp(SysUdpOptions{}, &status);
    return s ? s->localEndpoint().port : 0;
}

struct Received {
    int32_t status = 0;
    std::vector<uint8_t> bytes;
    tNetAddress from;
};

/** The next packet the transport receives within waitMs of real time (empty bytes: none). */
inline Received receiveWithin(tNetTransport& t, int waitMs = 2000, int32_t bufferSize = 500) {
    Received r;
    std::vector<uint8_t> buffer(size_t(bufferSize > 0 ? bufferSize : 1));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    do {
        int32_t length = 0;
        r.status = t.mReceive(buffer.data(), bufferSize, &length, &r.from);
        if (r.status != kNetOk || length > 0) {
            r.bytes.assign(buffer.begin(), buffer.begin() + length);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return r;
}

inline std::vector<uint8_t> pattern(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}
