// LZSS decoding of packed archive members and of their 16 KB blocks.
#include "VRK/lzss.h"

#include <cstring>

namespace {

// Must be larger than one group, or refill could not keep a whole group in the buffer.
constexpr size_t kInputBufferSize = 1024;
constexpr size_t kGroupBytes = 17;  // a flag byte and eight two-byte references
constexpr size_t kRingMask = kLzssRingSize - 1;

/** Packed bytes from a standard stream, read in pieces of up to 1024 bytes. */
class FileSource {
public:
    FileSource(std::FILE* in, size_t packed) : fIn(in), fLeft(packed) {}
    /** Keeps at least a whole group buffered while the stream has one; false on a short
     *  read. */
    bool refill() {
        // The unread tail moves to the front before more is read: with 4 bytes left, up to 1020
        // are added behind them. The limit on the packed size keeps the read from running into
        // whatever follows in the file, such as the next block's header.
        if (fLen - fPos >= kGroupBytes || fLeft == 0) return true;
        size_t have = fLen - fPos;
        std::memmove(fBuf, fBuf + fPos, have);
        fPos = 0;
        size_t want = kInputBufferSize - have;
        if (want > fLeft) want = fLeft;
        size_t got = std::fread(fBuf + have, 1, want, fIn);
        fLen = have + got;
        fLeft -= got;
        return got == want;
    }
    size_t available() const { return fLen - fPos; }
    uint8_t take() { return fBuf[fPos++]; }

private:
    std::FILE* fIn;
    size_t fLeft;
    uint8_t fBuf[kInputBufferSize];
    size_t fPos = 0;
    size_t fLen = 0;
};

/** Packed bytes already in memory. */
class MemorySource {
public:
    MemorySource(const uint8_t* in, size_t size) : fIn(in), fSize(size) {}
    bool refill() { return true; }
    size_t available() const { return fSize - fPos; }
    uint8_t take() { return fIn[fPos++]; }

private:
    const uint8_t* fIn;
    size_t fSize;
    size_t fPos = 0;
};

/** Unpacked bytes into a buffer of fixed size. */
class MemorySink {
public:
    MemorySink(uint8_t* out, size_t size) : fOut(out), fSize(size) {}
    // The count never passes the size as long as decode asks here before each put, which does not
    // check for itself.
    bool room(size_t n) const { return fSize - fCount >= n; }
    bool put(uint8_t b) {
        fOut[fCount++] = b;
        return true;
    }
    size_t count() const { return fCount; }

private:
    uint8_t* fOut;
    size_t fSize;
    size_t fCount = 0;
};

/** Unpacked bytes into a standard stream. */
class FileSink {
public:
    explicit FileSink(std::FILE* out) : fOut(out) {}
    // A file has no fixed limit, so a failed write shows up in put instead.
    bool room(size_t) const { return true; }
    bool put(uint8_t b) {
        if (std::fputc(b, fOut) == EOF) return false;
        ++fCount;
        return true;
    }
    size_t count() const { return fCount; }

private:
    std::FILE* fOut;
    size_t fCount = 0;
};

template <class Source, class Sink>
long decode(Source& src, Sink& sink) {
    // References may point at ring places not yet written, so the starting contents and position
    // are part of the format and must match the packer's.
    uint8_t ring[kLzssRingSize];
    std::memset(ring, kLzssRingFill, kLzssRingStart);
    std::memset(ring + kLzssRingStart, 0, kLzssRingSize - kLzssRingStart);
    size_t r = kLzssRingStart;
    for (;;) {
        if (!src.refill()) return -1;
        if (src.available() == 0) break;
        unsigned flags = src.take();
        // Flags are used from the lowest bit up. The last group may be short, in which case its
        // remaining flag bits are ignored.
        for (int bit = 0; bit < 8 && src.available() > 0; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (!sink.room(1)) return -1;
                uint8_t b = src.take();
                if (!sink.put(b)) return -1;
                ring[r] = b;
                r = (r + 1) & kRingMask;
                continue;
            }
            if (src.available() < 2) return -1;  // a reference cut in half
            unsigned b0 = src.take();
            unsigned b1 = src.take();
            // The second byte's high half holds the top four bits of the ring position, its low
            // half the length: bytes 0x34 and 0x12 give position 0x134 and a length of 2 +
            // kLzssThreshold + 1.
            size_t p = b0 | ((b1 & 0xF0) << 4);
            size_t n = (b1 & 0x0F) + kLzssThreshold + 1;
            if (!sink.room(n)) return -1;
            // Copied byte by byte because the source may overlap the place being written: a
            // reference to the byte just before r repeats that byte n times.
            for (size_t k = 0; k < n; ++k) {
                uint8_t b = ring[p];
                if (!sink.put(b)) return -1;
                ring[r] = b;
                p = (p + 1) & kRingMask;
                r = (r + 1) & kRingMask;
            }
        }
    }
    // This can be less than the output buffer's size, which is not an error here; a caller
    // expecting an exact length must compare.
    return static_cast<long>(sink.count());
}

}  // namespace

long lzssDecode(std::FILE* in, uint8_t* out, size_t outSize, size_t packedSize) {
    if (!in || (!out && outSize)) return -1;
    FileSource src(in, packedSize);
    MemorySink sink(out, outSize);
    return decode(src, sink);
}

// On failure the bytes already written stay in the output file.
long lzssDecodeToFile(std::FILE* in, std::FILE* out, size_t packedSize) {
    if (!in || !out) return -1;
    FileSource src(in, packedSize);
    FileSink sink(out);
    return decode(src, sink);
}

long lzssDecodeMemory(const uint8_t* in, size_t packedSize, uint8_t* out, size_t outSize) {
    if ((!in && packedSize) || (!out && outSize)) return -1;
    MemorySource src(in, packedSize);
    MemorySink sink(out, outSize);
    return decode(src, sink);
}

// Reads one block with its two-byte header, leaving the file at the next block on success. Header
// bytes 0x12 and 0x34 announce 0x1234 = 4660 bytes, less the flag bit if that is set. A flagged
// block is copied as it is, any other is decoded.
long lzssReadBlock(std::FILE* in, uint8_t* out, size_t outSize) {
    if (!in) return -1;
    uint8_t head[2];
    if (std::fread(head, 1, 2, in) != 2) return -1;
    unsigned header = (head[0] << 8) | head[1];  // big-endian block header
    size_t size = header & ~kLzssStoredBlockFlag & 0xFFFF;
    if (header & kLzssStoredBlockFlag) {
        if (size > outSize) return -1;
        if (std::fread(out, 1, size, in) != size) return -1;
        return static_cast<long>(size);
    }
    return lzssDecode(in, out, outSize, size);
}
