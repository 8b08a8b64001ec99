// Byte streams of the network library: tStream.
#include "net/netstream.h"

#include <cstring>

namespace {

/** Strings arrive in pieces of this many bytes. */
constexpr int32_t kStringPiece = 80;

/** Appends n raw bytes (zeros among them) to s. iString appends texts and characters: each
 *  run between zeros goes in as one text. */
void appendRaw(iString& s, const uint8_t* bytes, int32_t n) {
    // The extra byte holds the terminator. Nothing below checks the length of a run, so a caller
    // must pass at most kStringPiece bytes, as mReadString does.
    char run[kStringPiece + 1];
    int32_t i = 0;
    while (i < n) {
        // A zero would end the text built from run, so it is appended as a character of its own.
        // The bytes a, b, 0, c go in as the text "ab", a zero character and the text "c".
        if (bytes[i] == 0) {
            s.appendChar('\0');
            ++i;
            continue;
        }
        int32_t length = 0;
        while (i < n && bytes[i] != 0) run[length++] = char(bytes[i++]);
        run[length] = 0;
        s.append(iString(run));
    }
}

}  // namespace

// The whole 32-byte area is compared, not just its first fLength bytes. Whoever fills an address
// must leave zeros behind the socket address, or two records of the same peer will differ.
bool operator==(const tNetAddress& a, const tNetAddress& b) {
    return a.fKind == b.fKind && a.fLength == b.fLength && std::memcmp(a.fArea, b.fArea, sizeof a.fArea) == 0;
}

// A capacity of zero or less gives an empty buffer, in which any read or write of at least one
// byte fails. The trailing parentheses zero the buffer.
tStream::tStream(int32_t capacity)
    : fBuffer(new uint8_t[size_t(capacity > 0 ? capacity : 0)]()),
      fLimit(capacity > 0 ? capacity : 0),
      fPosition(0),
      fCapacity(capacity > 0 ? capacity : 0) {}

tStream::~tStream() { delete[] fBuffer; }

tNetStream::~tNetStream() = default;

void tStream::mReset() {
    fPosition = 0;
    fLimit = fCapacity;
    fFailed = false;
}

// Negative when mSetPosition has moved past the loaded data: with limit 10 and position 20 it
// gives -10. Callers that use it as a count must allow for that.
int32_t tStream::mRemaining() const { return fLimit - fPosition; }

void tStream::mLoad(const void* source, int32_t n) {
    fPosition = 0;
    fFailed = false;
    if (n < 0 || n > fCapacity || (n > 0 && !source)) {
        // The old contents become unreadable too, so a handler that misses the flag reads zeros
        // and not the previous message.
        fLimit = 0;
        fFailed = true;
        return;
    }
    if (n > 0) std::memcpy(fBuffer, source, size_t(n));
    fLimit = n;
}

void tStream::mSetPosition(int32_t p) {
    // The bound is the capacity and not the limit, because writes do not move the limit. A
    // position equal to the capacity is allowed and leaves no room.
    if (p < 0 || p > fCapacity) {
        fFailed = true;
        return;
    }
    fPosition = p;
}

tStream& tStream::mWriteBytes(const void* source, int32_t n) {
    // Comparing n with the room left, not fPosition + n with the capacity, keeps a huge n from
    // overflowing the sum.
    if (n < 0 || n > fCapacity - fPosition) {
        fFailed = true;
        return *this;
    }
    if (n > 0) std::memcpy(fBuffer + fPosition, source, size_t(n));
    fPosition += n;
    return *this;
}

tStream& tStream::mReadBytes(void* destination, int32_t n) {
    if (n <= 0) {
        if (n < 0) fFailed = true;
        return *this;
    }
    if (n > fLimit - fPosition) {
        // The destination is filled even on failure, so callers such as mReadInt never work on
        // uninitialised bytes. The position stays where it was, and a shorter read may still
        // succeed.
        std::memset(destination, 0, size_t(n));
        fFailed = true;
        return *this;
    }
    std::memcpy(destination, fBuffer + fPosition, size_t(n));
    fPosition += n;
    return *this;
}

tStream& tStream::mWriteInt(const void* source, int32_t width) {
    uint64_t value = 0;
    switch (width) {
        case 1: value = *static_cast<const uint8_t*>(source); break;
        case 2: value = *static_cast<const uint16_t*>(source); break;
        case 4: value = *static_cast<const uint32_t*>(source); break;
        case 8: value = *static_cast<const uint64_t*>(source); break;
        default: fFailed = true; return *this;
    }
    uint8_t bytes[8];
    // Shifting the value, not copying its memory, makes the bytes independent of the machine's
    // byte order. For width 2 and 0x1234, the shifts by 8 and 0 give 0x12, then 0x34.
    for (int32_t i = 0; i < width; ++i) bytes[i] = uint8_t(value >> (8 * (width - 1 - i)));
    return mWriteBytes(bytes, width);
}

tStream& tStream::mReadInt(void* destination, int32_t width) {
    if (width != 1 && width != 2 && width != 4 && width != 8) {
        fFailed = true;
        return *this;
    }
    uint8_t bytes[8];
    mReadBytes(bytes, width);  // zeros when it does not fit
    uint64_t value = 0;
    for (int32_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    switch (width) {
        case 1: *static_cast<uint8_t*>(destination) = uint8_t(value); break;
        case 2: *static_cast<uint16_t*>(destination) = uint16_t(value); break;
        case 4: *static_cast<uint32_t*>(destination) = uint32_t(value); break;
        default: *static_cast<uint64_t*>(destination) = value; break;
    }
    return *this;
}

tStream& tStream::mWriteInt64(int64_t v) { return mWriteInt(&v, 8); }
tStream& tStream::mWriteInt32(int32_t v) { return mWriteInt(&v, 4); }
tStream& tStream::mWriteInt32(uint32_t v) { return mWriteInt(&v, 4); }
// The cast picks the unsigned overload, which cuts to the low 16 bits. -2 becomes 0xFFFE and is
// sent as FF FE; mReadInt16 into an int16_t gives -2 again.
tStream& tStream::mWriteInt16(int32_t v) { return mWriteInt16(uint32_t(v)); }
tStream& tStream::mWriteInt16(uint32_t v) {
    uint16_t low = uint16_t(v);
    return mWriteInt(&low, 2);
}
tStream& tStream::mWriteInt8(int32_t v) { return mWriteInt8(uint32_t(v)); }
tStream& tStream::mWriteInt8(uint32_t v) {
    uint8_t low = uint8_t(v);
    return mWriteInt(&low, 1);
}

tStream& tStream::mReadInt64(int64_t& v) { return mReadInt(&v, 8); }
tStream& tStream::mReadInt32(int32_t& v) { return mReadInt(&v, 4); }
tStream& tStream::mReadInt32(uint32_t& v) { return mReadInt(&v, 4); }
tStream& tStream::mReadInt16(int16_t& v) { return mReadInt(&v, 2); }
tStream& tStream::mReadInt16(uint16_t& v) { return mReadInt(&v, 2); }
tStream& tStream::mReadInt8(int8_t& v) { return mReadInt(&v, 1); }
tStream& tStream::mReadInt8(uint8_t& v) { return mReadInt(&v, 1); }

tStream& tStream::mWriteString(const iString& s) {
    // The largest length is 65535. A length of 65536 would mask to 0, so the comparison catches it
    // before anything is written.
    int32_t n = s.length() & 0xFFFF;
    if (n != s.length()) {
        fFailed = true;  // longer than a count can say: the message would lie about it
        return *this;
    }
    mWriteInt16(n);
    if (n > 0) mWriteBytes(s.text(), n);
    return *this;
}

tStream& tStream::mReadString(iString& s) {
    // If the count itself does not fit, it reads as zero and the string gets no bytes.
    uint16_t n = 0;
    mReadInt16(n);
    s.assignText(nullptr);
    int32_t left = n;
    if (left > mRemaining()) {
        // A count larger than the data is cut to what is there: count 200 with 50 bytes left reads
        // 50 and sets the flag.
        left = mRemaining() > 0 ? mRemaining() : 0;
        fFailed = true;
    }
    uint8_t piece[kStringPiece];
    while (left > 0) {
        int32_t take = left < kStringPiece ? left : kStringPiece;
        mReadBytes(piece, take);
        appendRaw(s, piece, take);
        left -= take;
    }
    return *this;
}
