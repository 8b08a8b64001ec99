/** @file netstream.h Byte streams of the network library: tStream, a fixed buffer with typed
 *  reads and writes (integers most significant byte first, strings as a 16-bit count and the
 *  bytes); tNetStream, the 500-byte message stream with the bookkeeping of a queued or
 *  received message; tNetAddress, the 34-byte address record; and tBuffer, the fixed pool
 *  that lends streams and packets out. Reads never pass the loaded data and writes never
 *  pass the buffer: a read or write that would sets a sticky error flag (reads then give
 *  zeros) that the message handlers check. Used by the library's thread only; a transport's
 *  packet pool is shared with its worker under the transport's lock. */
#pragma once
#include <cassert>
#include <cstdint>

#include "core/strings.h"

/** Where a message goes or came from: a kind, and for kind 4 a socket address of the
 *  transport (16 bytes for UDP, 14 for IPX) zero-filled to 32 bytes. */
struct tNetAddress {
    static constexpr int kAreaSize = 32;
    static constexpr int kRecordSize = 34;  // kind, length, area
    uint8_t fKind = 0;    ///< one of the kAddress kinds below
    uint8_t fLength = 0;  ///< bytes of socket address in fArea (0 for modem and serial)
    uint8_t fArea[kAreaSize] = {};
};

constexpr uint8_t kAddressNone = 0;       ///< not addressed yet
constexpr uint8_t kAddressBroadcast = 1;  ///< every machine of the open transport's network
constexpr uint8_t kAddressHost = 2;       ///< the connected host (the peer or lobby server)
constexpr uint8_t kAddressLocal = 3;      ///< this machine, delivered without a transport
constexpr uint8_t kAddressExplicit = 4;   ///< the socket address held in the area

bool operator==(const tNetAddress& a, const tNetAddress& b);

/** A byte buffer of fixed capacity with typed, big-endian reads and writes. */
class tStream {
public:
    explicit tStream(int32_t capacity);
    tStream(const tStream&) = delete;
    tStream& operator=(const tStream&) = delete;
    virtual ~tStream();

    /** Ready to write: position 0, limit = capacity, error flag clear. */
    void mReset();
    /** Bytes left to read (or room left to write after mReset). */
    int32_t mRemaining() const;
    /** Makes n bytes the stream's contents (position 0, limit n). More than the capacity
     *  loads nothing and sets the error flag. */
    void mLoad(const void* source, int32_t n);
    /** Moves to p; outside 0..capacity the position stays and the error flag is set. */
    void mSetPosition(int32_t p);

    tStream& mWriteString(const iString& s);
    tStream& mWriteInt64(int64_t v);
    tStream& mWriteInt32(int32_t v);
    tStream& mWriteInt32(uint32_t v);
    /** The low 16 bits of v. */
    tStream& mWriteInt16(int32_t v);
    tStream& mWriteInt16(uint32_t v);
    /** The low 8 bits of v. */
    tStream& mWriteInt8(int32_t v);
    tStream& mWriteInt8(uint32_t v);

    /** A 16-bit count, then at most that many bytes, and never more than are loaded. */
    tStream& mReadString(iString& s);
    tStream& mReadInt64(int64_t& v);
    tStream& mReadInt32(int32_t& v);
    tStream& mReadInt32(uint32_t& v);
    tStream& mReadInt16(int16_t& v);
    tStream& mReadInt16(uint16_t& v);
    tStream& mReadInt8(int8_t& v);
    tStream& mReadInt8(uint8_t& v);
    /** Copies n bytes out and advances; past the loaded data it copies zeros, stays put and
     *  sets the error flag. */
    tStream& mReadBytes(void* destination, int32_t n);
    /** An integer of width 1, 2, 4 or 8 into destination (host order); another width, or
     *  too few bytes left, gives zero and sets the error flag. */
    tStream& mReadInt(void* destination, int32_t width);
    /** Copies n bytes in and advances; past the capacity nothing is written and the error
     *  flag is set. */
    tStream& mWriteBytes(const void* source, int32_t n);
    /** An integer of width 1, 2, 4 or 8 from source (host order), most significant byte
     *  first; another width, or no room, writes nothing and sets the error flag. */
    tStream& mWriteInt(const void* source, int32_t width);

    /** True once a read or write did not fit (cleared by mReset and mLoad). */
    bool mFailed() const { return fFailed; }
    const uint8_t* mData() const { return fBuffer; }
    int32_t mPosition() const { return fPosition; }
    int32_t mLimit() const { return fLimit; }
    int32_t mCapacity() const { return fCapacity; }

protected:
    uint8_t* fBuffer;
    int32_t fLimit;
    int32_t fPosition;
    int32_t fCapacity;
    bool fFailed = false;
};

/** The library's message stream: 500 bytes and what a queued or received message needs. */
class tNetStream : public tStream {
public:
    static constexpr int32_t kCapacity = 500;
    tNetStream() : tStream(kCapacity) {}
    ~tNetStream() override;

    tNetAddress fAddress;          ///< destination when sent, sender when received
    int32_t fKind = 0;             ///< user message kind 0 to 4
    int32_t fFrom = 0;             ///< sender player id of a user message
    int32_t fSession = 0;          ///< session handle the game knows
    int32_t fTo = 0;               ///< destination player id (0: the lobby server)
    int32_t fSequence = 0;         ///< number of a queued reliable message
    uint16_t fChannelSequence = 0; ///< 0..255 of a sequenced message
    uint32_t fDueTime = 0;         ///< when a queued message goes next (0: next flush)
    int32_t fTriesLeft = 0;        ///< transmissions left for a queued message
};

/** Makes a borrowed object ready for its new user (streams: reset and not addressed). */
inline void tPoolReset(tNetStream& s) {
    s.mReset();
    s.fAddress.fKind = kAddressNone;
    // A stream lent again starts with no routing of its last use: a sender that fills in only
    // some of these must not send under another player's id or on another player's channel.
    s.fKind = s.fFrom = s.fSession = s.fTo = s.fSequence = 0;
    s.fChannelSequence = 0;
    s.fDueTime = 0;
    s.fTriesLeft = 0;
}
template <class T>
inline void tPoolReset(T&) {}

/** A pool of N objects (or fewer when asked), all made when the pool is made and lent out
 *  one at a time. */
template <class T, int N>
class tBuffer {
public:
    explicit tBuffer(int capacity = N)
        : fCapacity(capacity < 1 ? 1 : capacity > N ? N : capacity),
          fObjects(new T[fCapacity]),
          fFree(new T*[fCapacity]),
          fFreeCount(fCapacity),
          fLent(new bool[fCapacity]) {
        for (int i = 0; i < fCapacity; ++i) {
            fFree[i] = &fObjects[i];
            fLent[i] = false;
        }
    }
    tBuffer(const tBuffer&) = delete;
    tBuffer& operator=(const tBuffer&) = delete;
    virtual ~tBuffer() {
        delete[] fLent;
        delete[] fFree;
        delete[] fObjects;
    }

    /** A free object, made ready for use, or null when every object is lent out. */
    T* pop() {
        if (fFreeCount == 0) return nullptr;
        T* object = fFree[--fFreeCount];
        fLent[object - fObjects] = true;
        tPoolReset(*object);
        return object;
    }
    /** Gives an object back. One that is not lent out from this pool is refused (and stops
     *  a debug build): a second return would hand the same object to two users. */
    void push(T* object) {
        bool ours = object >= fObjects && object < fObjects + fCapacity;
        bool lent = ours && fLent[object - fObjects];
        assert(lent && "object given back twice or not from this pool");
        if (!lent) return;
        fLent[object - fObjects] = false;
        fFree[fFreeCount++] = object;
    }
    int freeCount() const { return fFreeCount; }
    int capacity() const { return fCapacity; }

private:
    int fCapacity;
    T* fObjects;
    T** fFree;
    int32_t fFreeCount;
    bool* fLent;
};

constexpr int kStreamPoolSize = 1000;
using tStreamPool = tBuffer<tNetStream, kStreamPoolSize>;
