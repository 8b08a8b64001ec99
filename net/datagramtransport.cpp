// What the UDP and IPX transports share: a datagram socket of the platform layer.
#include "net/datagramtransport.h"

#include "net/netstatus.h"

void putNetWord(uint8_t* area, int offset, uint16_t value) {
    area[offset] = uint8_t(value >> 8);
    area[offset + 1] = uint8_t(value);
}

uint16_t getNetWord(const uint8_t* area, int offset) { return uint16_t((area[offset] << 8) | area[offset + 1]); }

void putNetLong(uint8_t* area, int offset, uint32_t value) {
    putNetWord(area, offset, uint16_t(value >> 16));
    putNetWord(area, offset + 2, uint16_t(value));
}

uint32_t getNetLong(const uint8_t* area, int offset) {
    return (uint32_t(getNetWord(area, offset)) << 16) | getNetWord(area, offset + 2);
}

void putFamily(uint8_t* area, uint16_t family) {
    area[0] = uint8_t(family);
    area[1] = uint8_t(family >> 8);
}

tNetAddress explicitAddress(uint8_t length, uint16_t family) {
    tNetAddress a;
    a.fKind = kAddressExplicit;
    a.fLength = length;
    putFamily(a.fArea, family);
    return a;
}

uint16_t getFamily(const uint8_t* area) { return uint16_t(area[0] | (area[1] << 8)); }

int32_t openFailureStatus(SysNetStatus status) {
    switch (status) {
        case kSysNetNoSocket: return kNetSocketFailed;
        case kSysNetNoBroadcast: return kNetOptionFailed;
        default: return kNetBindFailed;
    }
}

tDatagramTransport::tDatagramTransport(tTransportRegistry& registry, SysNet& net, const char* name)
    : tNetTransport(registry, name), fNet(net) {}

tDatagramTransport::~tDatagramTransport() { mClose(); }

int32_t tDatagramTransport::mOpen() {
    if (fOpen.load()) return kNetAlreadyOpen;
    createPool();
    int32_t result = openSocket();
    if (result != kNetOk) {
        fSocket.reset();
        destroyPool();
        return result;
    }
    if (!startWorker()) {
        mClose();
        return kNetNoWorker;
    }
    return kNetOk;
}

int32_t tDatagramTransport::mClose() {
    // The worker stops before the socket goes, so it never waits on a closed socket.
    stopWorker();
    fSocket.reset();
    destroyPool();
    return kNetOk;
}

int32_t tDatagramTransport::mSend(const tNetAddress& to, const uint8_t* data, int32_t length) {
    if (length < 0 || length > tTransportPacket::kPayloadSize || (length > 0 && !data)) return kNetBadArgument;
    SysNetEndpoint endpoint;
    int32_t result = destination(to, &endpoint);
    if (result != kNetOk) return result;
    tNetAddress packetAddress = addressOf(endpoint);
    std::lock_guard<std::mutex> lock(fLock);
    if (fInline) {
        if (fSocket) fSocket->sendTo(data, length, endpointOf(packetAddress));
        return kNetOk;
    }
    // An empty pool drops it quietly. The first packet of an empty queue wakes the worker to
    // send it now; behind it, the worker sends the rest before it waits again.
    const bool first = fOutgoing.empty();
    if (queuePacket(fOutgoing, packetAddress, data, length) && first && fSocket) fSocket->wake();
    return kNetOk;
}

int32_t tDatagramTransport::mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) {
    if (fInline) {
        std::lock_guard<std::mutex> lock(fLock);
        if (fIncoming.empty() && fSocket) receiveOne();
    }
    return tNetTransport::mReceive(buffer, bufferSize, length, from);
}

bool tDatagramTransport::receiveOne() {
    uint8_t room[kReceiveRoom];
    SysNetEndpoint from;
    for (;;) {
        int n = fSocket->receiveFrom(room, kReceiveRoom, &from);
        if (n < 0) return false;
        // Nothing longer than a packet is queued, and an empty datagram carries nothing.
        if (n > 0 && n <= tTransportPacket::kPayloadSize) {
            queuePacket(fIncoming, addressOf(from), room, n);
            return true;
        }
    }
}

void tDatagramTransport::workerPass() {
    bool waiting;
    {
        std::lock_guard<std::mutex> lock(fLock);
        waiting = !fOutgoing.empty();
    }
    // The wait ends early for a datagram, a send that can go, or a packet mSend queued.
    bool readable = false, writable = false;
    fSocket->wait(kWorkerWaitMs, waiting, &readable, &writable);
    if (readable) {
        std::lock_guard<std::mutex> lock(fLock);
        // Datagrams beyond the free packets wait in the socket, as one by one they would.
        while (fIncoming.count() + fOutgoing.count() < kPacketPoolSize && receiveOne()) {
        }
    }
    if (waiting && writable) {
        // Every packet queued goes before the next wait, oldest first.
        for (;;) {
            std::lock_guard<std::mutex> lock(fLock);
            tTransportPacket* p = fOutgoing.takeOldest();
            if (!p) break;
            fSocket->sendTo(p->fPayload, p->fLength, endpointOf(p->fAddress));
            fPool->push(p);
        }
    }
}
