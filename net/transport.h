/** @file transport.h The transport interface of the network library and the registry that
 *  lists, enables and disables transports. Every transport moves raw packets of at most 500
 *  bytes with one worker thread, an incoming and an outgoing queue, a pool of 100 packets and
 *  one lock around the three; the library's thread calls the operations, the worker touches
 *  only the queues and the pool. Each network instance owns its registry and its transports;
 *  a transport enters its registry when it is made and leaves it when it is destroyed. */
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/strings.h"
#include "net/netstream.h"

/** One raw packet in a transport's queues. */
class tTransportPacket {
public:
    static constexpr int32_t kPayloadSize = 500;
    virtual ~tTransportPacket() = default;
    tNetAddress fAddress;             ///< sender on receipt, destination for sending
    uint8_t fPayload[kPayloadSize] = {};
    int32_t fLength = 0;              ///< bytes used in fPayload
};

constexpr int kPacketPoolSize = 100;
using tPacketPool = tBuffer<tTransportPacket, kPacketPoolSize>;

/** Packets oldest first; as many places as the pool has packets, so it never overflows. */
class tPacketQueue {
public:
    bool empty() const { return fCount == 0; }
    int count() const { return fCount; }
    void append(tTransportPacket* p) {
        if (fCount == kPacketPoolSize) return;
        fSlots[(fFirst + fCount++) % kPacketPoolSize] = p;
    }
    tTransportPacket* takeOldest() {
        if (fCount == 0) return nullptr;
        tTransportPacket* p = fSlots[fFirst];
        fFirst = (fFirst + 1) % kPacketPoolSize;
        --fCount;
        return p;
    }

private:
    tTransportPacket* fSlots[kPacketPoolSize] = {};
    int fFirst = 0;
    int fCount = 0;
};

class tTransportRegistry;

/** A transport: UDP, IPX, modem or serial. */
class tNetTransport {
public:
    tNetTransport(tTransportRegistry& registry, const char* name);
    tNetTransport(const tNetTransport&) = delete;
    tNetTransport& operator=(const tNetTransport&) = delete;
    /** Leaves the registry (a concrete transport closes itself first). */
    virtual ~tNetTransport();

    /** 0 when the transport can be used on this machine. */
    virtual int32_t mProbe() = 0;
    /** Opens the device, makes the packet pool and starts the worker: 0 or a status. */
    virtual int32_t mOpen() = 0;
    /** Stops the worker, closes the device and frees the pool. */
    virtual int32_t mClose() = 0;
    virtual const iString& mGetName() const { return fName; }
    /** Fills names with the endpoints that can be connected to; 24 when there is no list. */
    virtual int32_t mListen(const iString& appName, int32_t appVersion, std::vector<iString>& names) = 0;
    virtual int32_t mConnect(const iString& a, const iString& b) = 0;
    virtual int32_t mHangUp() = 0;
    virtual tNetAddress mGetLocalAddress() = 0;
    /** The oldest received packet: its bytes, length and sender. 0 with length 0 when none
     *  waits; 1025 when it is longer than the buffer (the packet is lost). */
    virtual int32_t mReceive(uint8_t* buffer, int32_t bufferSize, int32_t* length, tNetAddress* from);
    /** Queues a packet for sending; 0 also when the pool is empty and the packet dropped. */
    virtual int32_t mSend(const tNetAddress& to, const uint8_t* data, int32_t length) = 0;

    /** Without a worker thread: set before opening, the transport then sends each packet
     *  at once and looks at its device when asked for a packet, on the calling thread, so
     *  a test on the virtual clock sees the same run every time. */
    void setInline(bool on) { fInline = on; }
    bool isInline() const { return fInline; }

    bool isOpen() const { return fOpen.load(); }
    /** Packets dropped because the pool was empty (sending and receiving). */
    int32_t droppedPackets() const { return fDropped.load(); }
    /** Passes the worker has run since the transport was made. */
    uint32_t workerPasses() const { return fPasses.load(std::memory_order_relaxed); }

protected:
    /** Makes the packet pool when there is none. */
    void createPool();
    /** Gives every queued packet back and frees the pool (the worker has stopped). */
    void destroyPool();
    /** Sets the open flag and starts the worker, which runs workerPass until stopWorker;
     *  false (and not open) when no thread could start. */
    bool startWorker();
    /** Clears the open flag and waits until the worker has ended. */
    void stopWorker();
    /** One pass of the worker's loop: receive what the device has, send the waiting packets,
     *  or wait a few milliseconds. */
    virtual void workerPass() = 0;
    /** Puts a copy of the bytes with the address into a pooled packet at the end of queue
     *  (lock held by the caller); false when the pool is empty (the bytes are dropped). */
    bool queuePacket(tPacketQueue& queue, const tNetAddress& address, const uint8_t* data, int32_t length);

    iString fName;
    std::mutex fLock;  ///< guards fPool, fIncoming and fOutgoing
    tPacketPool* fPool = nullptr;
    tPacketQueue fIncoming;
    tPacketQueue fOutgoing;
    std::atomic<bool> fOpen{false};
    std::atomic<bool> fRunning{false};
    std::atomic<int32_t> fDropped{0};
    bool fInline = false;

private:
    void workerLoop();
    std::atomic<uint32_t> fPasses{0};
    tTransportRegistry& fRegistry;
    std::thread fWorker;
};

/** The registered transports of one network instance, in the order they were made, and
 *  the one that is enabled. */
class tTransportRegistry {
public:
    tTransportRegistry() = default;
    tTransportRegistry(const tTransportRegistry&) = delete;
    tTransportRegistry& operator=(const tTransportRegistry&) = delete;

    /** Empties names and appends every registered transport's name in order. 0. */
    int32_t mEnumerateTransports(std::vector<iString>& names) const;
    /** Opens the first transport of exactly that name: 0, 8 (one is enabled already), 11 (no
     *  such transport) or the open's non-zero result (then nothing is enabled). */
    int32_t mEnableTransport(const iString& name);
    /** Closes the enabled transport: its close's result, or 9 when none is enabled. */
    int32_t mDisableTransport();

    tNetTransport* activeTransport() const { return fActive; }
    /** True while the enabled transport is the one named "IP". */
    bool ipEnabled() const { return fIpEnabled; }
    const std::vector<tNetTransport*>& transports() const { return fTransports; }

private:
    friend class tNetTransport;
    void add(tNetTransport* t) { fTransports.push_back(t); }
    void remove(tNetTransport* t);

    std::vector<tNetTransport*> fTransports;
    tNetTransport* fActive = nullptr;
    bool fIpEnabled = false;
};

/** Exact comparison: letter case matters, and two empty strings are equal. */
bool sameString(const iString& a, const iString& b);
