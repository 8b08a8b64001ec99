// The serial cable transport and the comm thread it shares with the modem transport.
#include "net/serialtransport.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "net/netstatus.h"

namespace {

void pause(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

tCommLineTransport::tCommLineTransport(tTransportRegistry& registry, const char* name)
    : tNetTransport(registry, name) {}

// The comm thread runs on this object's members, and destroying a std::thread that is still
// joinable ends the program, so the thread has to be finished here.
tCommLineTransport::~tCommLineTransport() { stopLine(); }

tNetAddress tCommLineTransport::lineAddress() {
    tNetAddress a;
    a.fKind = kAddressExplicit;
    a.fLength = 0;
    return a;
}

bool tCommLineTransport::startLine(std::shared_ptr<SysSerialPort> port) {
    fPort = std::move(port);
    // A new framer forgets any half-received frame of the previous line, which would otherwise run
    // into the first bytes of this one.
    fKiss = tKISS();
    // Set before the thread starts, because commLoop ends as soon as it finds the flag clear.
    fConnected.store(true);
    if (isInline()) return true;  // the library's thread serves the port when it asks for packets
    try {
        fCommThread = std::thread(&tCommLineTransport::commLoop, this);
    } catch (const std::system_error&) {
        fConnected.store(false);
        fPort.reset();
        return false;
    }
    // The thread would run at the highest priority where the system lets the process raise
    // it; an unprivileged process cannot, so it runs at the normal one.
    return true;
}

// Must not be called on the comm thread itself, for instance from portLost, because the thread
// would then wait for its own end.
void tCommLineTransport::stopLine() {
    {
        std::lock_guard<std::mutex> lock(fLock);
        fConnected.store(false);
    }
    // The lock is released before the join: the comm thread takes fLock in its passes and once
    // more on its way out, so joining with the lock held would never return. The port is let go
    // only afterwards, when no pass can be using it.
    if (fCommThread.joinable()) fCommThread.join();
    std::lock_guard<std::mutex> lock(fLock);
    fPort.reset();
    fSendPending.store(false);
}

void tCommLineTransport::commLoop() {
    {
        std::lock_guard<std::mutex> lock(fLock);
        fCommRunning.store(true);
    }
    while (fConnected.load()) {
        if (!fPort) {
            pause(kNoPortIdleMs);
            continue;
        }
        // A pass that did something is followed by the next at once; only an idle line sleeps. The
        // flag is tested between passes, so stopLine waits for the current pass or pause to
        // finish.
        if (!commPass()) pause(kIdleMs);
    }
    std::lock_guard<std::mutex> lock(fLock);
    fCommRunning.store(false);
}

// Call it without holding fLock, since readBurst and writeOne take the lock themselves. Reading
// comes first, so output waits while input keeps arriving.
bool tCommLineTransport::commPass() {
    if (!fPort) return false;
    int32_t waiting = fPort->bytesWaiting();
    if (waiting < 0) {
        // A negative count means the line is gone. Returning false also ends the inline loops in
        // mSend and mReceive.
        portLost();
        return false;
    }
    if (waiting > 0) {
        readBurst();
        return true;
    }
    if (fSendPending.load() && !fPort->ctsHold()) {
        int32_t queued = fPort->outputQueued();
        if (queued < kQueueLimit) {  // a port that cannot tell is written to as if empty
            writeOne();
            return true;
        }
    }
    return false;
}

void tCommLineTransport::readBurst() {
    std::lock_guard<std::mutex> lock(fLock);
    // Asked again under the lock, at most one buffer at a time. A negative answer skips the loop.
    int32_t n = std::min(fPort->bytesWaiting(), kFrameBuffer);
    while (n > 0) {
        int32_t got = fPort->read(fReadBuffer.data(), n);
        if (got < 0) {
            fPort->clearError();
            pause(kErrorPauseMs);
            return;
        }
        if (got == 0) return;  // counted bytes went away (the line was flushed)
        for (int32_t i = 0; i < got; ++i) {
            int32_t length = 0;
            // The framer keeps its state between calls, so a message may span several bursts and
            // one burst may hold several messages. A length of zero means no message is finished
            // yet. mSend encodes with the same framer, which is one reason for the lock.
            fKiss.putByte(fReadBuffer[size_t(i)], fMessage.data(), kFrameBuffer, &length);
            if (length == 0) continue;
            if (length > tTransportPacket::kPayloadSize || !queuePacket(fIncoming, lineAddress(), fMessage.data(), length))
                fDroppedMessages.fetch_add(1);
        }
        n = std::min(fPort->bytesWaiting(), kFrameBuffer);
    }
}

void tCommLineTransport::writeOne() {
    std::lock_guard<std::mutex> lock(fLock);
    // The flag can be set with nothing queued; clearing it here stops the passes from coming back
    // for an empty queue.
    if (fOutgoing.empty()) {
        fSendPending.store(false);
        return;
    }
    int32_t queued = fPort->outputQueued();
    if (queued > kQueueLimit) return;
    tTransportPacket* p = fOutgoing.takeOldest();
    int32_t written = fPort->write(p->fPayload, p->fLength);
    if (written < 0) {
        // Put it back in front: the queue hands packets out oldest first, so rebuild it.
        tPacketQueue rest;
        rest.append(p);
        while (tTransportPacket* q = fOutgoing.takeOldest()) rest.append(q);
        fOutgoing = rest;
        fPort->clearError();
        pause(kErrorPauseMs);
        return;
    }
    if (written >= p->fLength) {
        fPool->push(p);
    } else {
        // The driver took only part of the packet. Of 500 bytes with 200 written, the last 300
        // move to the front and the length becomes 300. The packet must go back ahead of the
        // others, or the bytes of a frame would leave out of order.
        std::memmove(p->fPayload, p->fPayload + written, size_t(p->fLength - written));
        p->fLength -= written;
        tPacketQueue rest;
        rest.append(p);
        while (tTransportPacket* q = fOutgoing.takeOldest()) rest.append(q);
        fOutgoing = rest;
    }
    // Cleared under the lock under which mSend appends and sets it, so a message queued at the
    // same moment cannot lose its flag.
    if (fOutgoing.empty()) fSendPending.store(false);
}

int32_t tCommLineTransport::mSend(const tNetAddress&, const uint8_t* data, int32_t length) {
    if (!fConnected.load()) return kNetOk;
    if (length < 0 || length > tKISS::kMaxMessage) return kNetOk;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fPool) return kNetOk;
        uint8_t frame[kFrameBuffer];
        int32_t frameLength = 0;
        fKiss.encode(data, length, frame, kFrameBuffer, &frameLength);
        // All pieces or none: a message cut short would only be thrown away by the far end.
        tTransportPacket* pieces[(kFrameBuffer + tTransportPacket::kPayloadSize - 1) / tTransportPacket::kPayloadSize] = {};
        int count = 0;
        // A frame of 1006 bytes makes pieces of 500, 500 and 6, which is why the array above has
        // three places.
        for (int32_t at = 0; at < frameLength; at += tTransportPacket::kPayloadSize) {
            tTransportPacket* p = fPool->pop();
            if (!p) {
                // The pieces already borrowed go back to the pool, and nothing has reached the
                // outgoing queue yet.
                for (int i = 0; i < count; ++i) fPool->push(pieces[i]);
                fDropped.fetch_add(1);
                return kNetOk;
            }
            p->fAddress = lineAddress();
            p->fLength = std::min(tTransportPacket::kPayloadSize, frameLength - at);
            std::memcpy(p->fPayload, frame + at, size_t(p->fLength));
            pieces[count++] = p;
        }
        // Appended in one go under the lock, so the pieces of two messages never mix on the line.
        for (int i = 0; i < count; ++i) fOutgoing.append(pieces[i]);
        fSendPending.store(true);
    }
    // Runs after the lock is released, because commPass takes it again. It stops when the queue is
    // empty or the port cannot take more; what remains goes out in later passes.
    if (isInline())
        while (fSendPending.load() && commPass()) {
        }
    return kNetOk;
}

int32_t tCommLineTransport::mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from) {
    if (isInline() && fConnected.load())
        while (commPass()) {
        }
    return tNetTransport::mReceive(buffer, bufferSize, length, from);
}

tSerialTransport::tSerialTransport(tTransportRegistry& registry) : tCommLineTransport(registry, "Serial") {}

// Closes while this class's part of the object still exists. The base destructor then finds no
// thread left to join.
tSerialTransport::~tSerialTransport() {
    if (isOpen()) mClose();
}

int32_t tSerialTransport::mProbe() {
    // Probing again replaces the list. mConnect accepts only names found here, so a probe has to
    // come before it.
    fPortNames.clear();
    for (int n = 1; n <= kPorts; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "COM%d", n);
        if (SysSerialPort::open(name, nullptr)) fPortNames.emplace_back(name);  // closed again at once
    }
    return fPortNames.empty() ? 1 : kNetOk;
}

int32_t tSerialTransport::mOpen() {
    if (isOpen()) return kNetAlreadyOpen;
    createPool();
    fOpen.store(true);
    return kNetOk;
}

int32_t tSerialTransport::mClose() {
    if (!isOpen()) return kNetNotOpen;
    fOpen.store(false);
    // The line is stopped before the pool is destroyed, because the comm thread borrows and
    // returns packets. The port is tested as well, since it can still be held when the connected
    // flag is already clear.
    if (connected() || fPort) mHangUp();
    destroyPool();
    return kNetOk;
}

int32_t tSerialTransport::mListen(const iString&, int32_t, std::vector<iString>& names) {
    names = fPortNames;
    return kNetOk;
}

int32_t tSerialTransport::mConnect(const iString& a, const iString& b) {
    bool listed = false;
    for (const iString& n : fPortNames) listed = listed || sameString(n, a);
    if (!listed) return kNetPortNotListed;
    SysSerialOpen why = SysSerialOpen::ok;
    std::unique_ptr<SysSerialPort> port = SysSerialPort::open(a.text(), &why);
    // From here on, each early return closes the port through its unique_ptr and leaves the
    // transport open for another try.
    if (!port) return why == SysSerialOpen::notCharacterDevice ? kNetPortNotCharacter : kNetPortNotOpened;
    SysSerialSettings settings;
    if (!sysSerialParseSettings(b.text(), &settings)) return kNetPortSettingsBad;
    if (!port->configure(settings)) return kNetPortSettingsRefused;
    if (!startLine(std::move(port))) {
        // Unlike the failures above, this one closes the whole transport, so mOpen is needed
        // before the next mConnect.
        mClose();
        return kNetNoWorker;
    }
    return kNetOk;
}

// The transport stays open with its pool and port list, so another mConnect can follow.
int32_t tSerialTransport::mHangUp() {
    stopLine();
    return kNetOk;
}
