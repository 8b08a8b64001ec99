// The transport interface of the network library and the registry of its transports.
#include "net/transport.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "net/netstatus.h"

// Carries packets between a transport's worker thread and the library's thread, and keeps the list
// of transports with at most one enabled. A packet is popped from the pool, filled and queued by
// queuePacket, and goes back to the pool once mReceive has copied it out. Enabling looks a
// transport up by name and opens it; a concrete transport builds its open and close from the pool
// and worker helpers here.
bool sameString(const iString& a, const iString& b) {
    return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.text(), b.text(), size_t(a.length())) == 0);
}

tNetTransport::tNetTransport(tTransportRegistry& registry, const char* name) : fName(name), fRegistry(registry) {
    fRegistry.add(this);
}

tNetTransport::~tNetTransport() {
    // The worker ends before the pool goes, since its passes use the pooled packets.
    stopWorker();
    destroyPool();
    fRegistry.remove(this);
}

int32_t tNetTransport::mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) {
    *length = 0;
    std::lock_guard<std::mutex> lock(fLock);
    tTransportPacket* p = fIncoming.takeOldest();
    if (!p) return kNetOk;
    if (p->fLength > bufferSize) {
        // The packet returns to the pool on this path too, so an oversized one costs no pool
        // place; length stays 0.
        fPool->push(p);
        return kNetBufferTooSmall;
    }
    std::memcpy(buffer, p->fPayload, size_t(p->fLength));
    *length = p->fLength;
    if (from) *from = p->fAddress;
    fPool->push(p);
    return kNetOk;
}

void tNetTransport::createPool() {
    std::lock_guard<std::mutex> lock(fLock);
    if (!fPool) fPool = new tPacketPool;
}

void tNetTransport::destroyPool() {
    std::lock_guard<std::mutex> lock(fLock);
    if (!fPool) return;
    while (tTransportPacket* p = fIncoming.takeOldest()) fPool->push(p);
    while (tTransportPacket* p = fOutgoing.takeOldest()) fPool->push(p);
    delete fPool;
    fPool = nullptr;
}

bool tNetTransport::startWorker() {
    // Set before the thread starts: workerLoop tests the flag first and would end at once if it
    // were still false.
    fOpen.store(true);
    if (fInline) return true;  // the calling thread does the worker's part
    try {
        fWorker = std::thread(&tNetTransport::workerLoop, this);
    } catch (const std::system_error&) {
        fOpen.store(false);
        return false;
    }
    // The worker would run at the highest priority where the system lets the process
    // raise it; an unprivileged process cannot, so it runs at the normal one.
    return true;
}

void tNetTransport::stopWorker() {
    fOpen.store(false);
    // Not joinable when inline, never started or already joined, so a repeated call is harmless.
    // Don't hold fLock here: a pass waiting for it could never finish.
    if (fWorker.joinable()) fWorker.join();
}

void tNetTransport::workerLoop() {
    fRunning.store(true);
    while (fOpen.load()) {
        workerPass();
        fPasses.fetch_add(1, std::memory_order_relaxed);
    }
    fRunning.store(false);
}

bool tNetTransport::queuePacket(tPacketQueue& queue, const tNetAddress& address, const uint8_t* data, int32_t length) {
    tTransportPacket* p = fPool ? fPool->pop() : nullptr;
    if (!p) {
        fDropped.fetch_add(1);
        return false;
    }
    p->fAddress = address;
    // The length is taken as given, so callers must keep it within 0 to kPayloadSize.
    std::memcpy(p->fPayload, data, size_t(length));
    p->fLength = length;
    queue.append(p);
    return true;
}

int32_t tTransportRegistry::mEnumerateTransports(std::vector<iString>& names) const {
    names.clear();
    for (tNetTransport* t : fTransports) names.push_back(t->mGetName());
    return kNetOk;
}

int32_t tTransportRegistry::mEnableTransport(const iString& name) {
    if (fActive) return kNetAlreadyOpen;
    auto found = std::find_if(fTransports.begin(), fTransports.end(),
                              [&](tNetTransport* t) { return sameString(t->mGetName(), name); });
    if (found == fTransports.end()) return kNetUnknownTransport;
    int32_t result = (*found)->mOpen();
    if (result != kNetOk) return result;
    // Set only after a successful open, so a failed one leaves the registry free for another try.
    fActive = *found;
    fIpEnabled = sameString(name, iString("IP"));
    return kNetOk;
}

int32_t tTransportRegistry::mDisableTransport() {
    if (!fActive) return kNetNotOpen;
    int32_t result = fActive->mClose();
    // Cleared whatever the close returned, so another transport can be enabled even after a failed
    // close.
    fActive = nullptr;
    fIpEnabled = false;
    return result;
}

void tTransportRegistry::remove(tNetTransport* t) {
    auto found = std::find(fTransports.begin(), fTransports.end(), t);
    if (found != fTransports.end()) fTransports.erase(found);
    // A transport destroyed while enabled must not stay behind as a dangling active pointer.
    if (fActive == t) {
        fActive = nullptr;
        fIpEnabled = false;
    }
}
