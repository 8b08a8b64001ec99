// Streams of the archive file layer.
#include "VRK/archstream.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "VRK/archive.h"
#include "VRK/lzss.h"

namespace {

// Progress state is shared by all streams of all records: bytes read from any of them add to the
// same count.
ArchiveProgressFn gProgress = nullptr;
long gProgressInterval = kArchiveProgressInterval;
long gProgressCount = 0;

bool isDisk(const ArchiveStream* s) { return s->mode & kArchiveStreamDisk; }
int source(const ArchiveStream* s) { return s->mode & kArchiveSourceMask; }
bool isText(const ArchiveStream* s) { return s->mode & kArchiveStreamText; }
// The read position is never stored; it follows from remaining. With length 100 and remaining 30
// it is 70, so seeking, rewinding and stepping back only change remaining.
uint32_t position(const ArchiveStream* s) { return s->length - s->remaining; }
std::FILE* archiveFile(const ArchiveStream* s) { return s->record->file; }

/** Makes the block holding member offset pos the buffered one (block-packed members).
 *  Blocks before it are skipped by their headers; a block behind the header cursor
 *  restarts the walk at the first block. False when the archive is damaged or short. */
bool loadBlock(ArchiveStream* s, uint32_t pos) {
    // Rounds down to the block's first byte: with 16384-byte blocks, pos 40000 gives 40000 - 7232
    // = 32768, the third block.
    uint32_t want = pos - pos % kLzssBlockSize;
    if (s->blockLength && s->blockStart == want) return true;
    // blockLength 0 marks the buffer as empty. It is cleared before any file access, so a failure
    // further down cannot leave half-overwritten bytes looking like the old block.
    s->blockLength = 0;
    // headerPos is the file position of the next unread block header and headerBlock the member
    // offset that block starts at. Loading a block moves both past it, so going back even one
    // block restarts the walk.
    if (s->headerBlock > want) {
        s->headerPos = s->start;
        s->headerBlock = 0;
    }
    std::FILE* f = archiveFile(s);
    while (s->headerBlock < want) {
        uint8_t head[2];
        if (std::fseek(f, s->headerPos, SEEK_SET) != 0 || std::fread(head, 1, 2, f) != 2) return false;
        // The block header is a big-endian 16-bit size with a flag bit masked out. A size of
        // 0x1234 (4660) moves the cursor 4662 bytes, header included.
        unsigned size = ((head[0] << 8) | head[1]) & ~kLzssStoredBlockFlag & 0xFFFF;
        s->headerPos += 2 + size;
        s->headerBlock += kLzssBlockSize;
    }
    // The last block may be shorter: a member of 40000 bytes has 40000 - 32768 = 7232 in its third
    // block.
    size_t expected = std::min<size_t>(kLzssBlockSize, s->length - want);
    if (std::fseek(f, s->headerPos, SEEK_SET) != 0) return false;
    // Every block but the last holds exactly 16384 bytes; anything else (an empty block
    // among them) is damage, which ends the read instead of looping on it.
    if (lzssReadBlock(f, s->buffer, expected) != long(expected)) return false;
    // The next header is taken to start where lzssReadBlock stopped reading, so that function must
    // leave the file right behind the block's data.
    s->headerPos = std::ftell(f);
    s->headerBlock += kLzssBlockSize;
    s->blockStart = want;
    s->blockLength = static_cast<uint32_t>(expected);
    return true;
}

/** Copies up to n bytes of a member from its position; the bytes delivered. */
size_t readMember(ArchiveStream* s, uint8_t* out, size_t n) {
    // Clamping to remaining keeps the position within the member and makes a read at its end
    // return 0.
    n = std::min<size_t>(n, s->remaining);
    size_t done = 0;
    // One pass may deliver less than asked. Reading 10 bytes at position 16380 of a block-packed
    // member takes 4 from the first block and 6 from the second.
    while (done < n) {
        uint32_t pos = position(s);
        size_t got = 0;
        switch (source(s)) {
            case kArchiveSourceMemory:
                got = n - done;
                std::memcpy(out + done, s->buffer + pos, got);
                break;
            case kArchiveSourceStored:
                // Every pass seeks anew, because all member streams of a record share its one
                // archive file and another stream may have moved it.
                if (std::fseek(archiveFile(s), s->start + pos, SEEK_SET) != 0) return done;
                got = std::fread(out + done, 1, n - done, archiveFile(s));
                break;
            case kArchiveSourceBlocks: {
                if (!loadBlock(s, pos)) return done;
                uint32_t at = pos - s->blockStart;
                got = std::min<size_t>(n - done, s->blockLength - at);
                std::memcpy(out + done, s->buffer + at, got);
                break;
            }
        }
        // A truncated archive file yields no bytes here; leaving the loop returns what was
        // delivered so far.
        if (got == 0) break;
        done += got;
        s->remaining -= static_cast<uint32_t>(got);
    }
    return done;
}

/** One raw byte of a member, or -1. */
int getMemberByte(ArchiveStream* s) {
    uint8_t b;
    return readMember(s, &b, 1) == 1 ? b : -1;
}

/** One byte of a disk stream; text streams fold CR LF to LF as on the original system. */
int getDiskChar(ArchiveStream* s) {
    int c = std::fgetc(s->file);
    if (c == '\r' && isText(s)) {
        int next = std::fgetc(s->file);
        if (next == '\n') return '\n';
        // A CR without a following LF is returned as it is, and the character read ahead goes back
        // for the next call.
        if (next != EOF) std::ungetc(next, s->file);
    }
    return c;
}

/** Parses an fopen-style mode: writing wins when w, a or + comes last; -1 for no access. */
int parseMode(const char* mode, bool* writing) {
    bool any = false;
    bool binary = false;
    for (const char* p = mode; *p; ++p) {
        switch (*p) {
            case 'r': *writing = false; any = true; break;
            case 'w': case 'a': case '+': *writing = true; any = true; break;
            case 'b': binary = true; break;
            default: break;
        }
    }
    // A mode with no access character, such as "b", is refused. Without a "b" the stream counts as
    // text.
    if (!any) return -1;
    return binary ? kArchiveStreamBinary : kArchiveStreamText;
}

/** The mode handed to fopen: the access characters as given, always binary (text folding
 *  is done here, the same on every host). */
std::string diskMode(const char* mode) {
    // Only access characters survive, so "rt" becomes "rb" and "r+b" stays "r+b"; a lone "+" gets
    // an "r" in front.
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (std::strchr("rwa+", *p)) m += *p;
    if (m.empty() || !std::strchr("rwa", m[0])) m.insert(m.begin(), 'r');
    return m + 'b';
}

// Only disk streams accept output; archive members are read-only, so the write calls fail on them
// as they do on null.
bool writable(const ArchiveStream* s) { return s && isDisk(s); }

// Assembles N bytes, highest first: 0x12 then 0x34 gives 0x1234. *value is set only when all bytes
// arrived, but bytes consumed before a failure stay consumed. Bytes come through archiveGetChar,
// so a text stream would fold a CR LF pair inside the data; binary values need a stream opened
// with "b".
template <class T, int N>
int readBig(ArchiveStream* s, T* value) {
    if (!value) return -1;
    T v = 0;
    for (int i = 0; i < N; ++i) {
        int c = archiveGetChar(s);
        if (c < 0) return -1;
        v = static_cast<T>((v << 8) | c);
    }
    *value = v;
    return 0;
}

// Writes the highest byte first, with shifts of 24, 16, 8 and 0 for a 32-bit value. A failure
// midway leaves the earlier bytes written.
template <class T, int N>
int writeBig(ArchiveStream* s, T value) {
    if (!writable(s)) return -1;
    for (int i = N - 1; i >= 0; --i)
        if (std::fputc(static_cast<uint8_t>(value >> (8 * i)), s->file) == EOF) return -1;
    return 0;
}

// A null array is accepted for a count of 0. After a failure the elements before the failing one
// hold their new values.
template <class T, int N>
int readBigArray(ArchiveStream* s, T* values, size_t count) {
    if (!s || (!values && count)) return -1;
    for (size_t i = 0; i < count; ++i)
        if (readBig<T, N>(s, values + i) != 0) return -1;
    return 0;
}

template <class T, int N>
int writeBigArray(ArchiveStream* s, const T* values, size_t count) {
    if (!writable(s) || (!values && count)) return -1;
    for (size_t i = 0; i < count; ++i)
        if (writeBig<T, N>(s, values[i]) != 0) return -1;
    return 0;
}

}  // namespace

// A null callback turns progress reporting off, and an interval of 0 or less selects the default.
// Counting starts again from 0.
void archiveSetReadProgress(ArchiveProgressFn callback, long interval) {
    gProgress = callback;
    gProgressInterval = interval > 0 ? interval : kArchiveProgressInterval;
    gProgressCount = 0;
}

void archiveCountProgress(size_t bytes) {
    if (!gProgress) return;
    gProgressCount += static_cast<long>(bytes);
    // One large read can trigger several calls. With interval 1000 and 900 bytes pending, 2300
    // more make 3200: three calls, and 200 carry over.
    while (gProgressCount >= gProgressInterval) {
        gProgressCount -= gProgressInterval;
        gProgress();
    }
}

// Fills a free slot of the current record and returns its address, so the stream stays tied to
// that record even when another becomes current. The stream is built in a local copy and stored
// only on success; a failed open leaves the slot free.
ArchiveStream* archiveOpenFile(const char* name, const char* mode) {
    ArchiveRecord* r = archiveCurrentRecord();
    if (!r || !name || !mode || r->openStreams >= kArchiveMaxStreams) return nullptr;
    bool writing = false;
    int kind = parseMode(mode, &writing);
    if (kind < 0) return nullptr;
    ArchiveStream* slot = nullptr;
    for (ArchiveStream& s : r->streams) {
        if (!s.inUse) {
            slot = &s;
            break;
        }
    }
    if (!slot) return nullptr;
    ArchiveStream s{};
    s.record = r;
    ArchiveEntry e;
    bool found;
    std::FILE* f = archiveLocate(r, name, diskMode(mode).c_str(), writing, &e, &found);
    if (f) {
        s.mode = kind | kArchiveStreamDisk;
        s.file = f;
    } else {
        if (!found) return nullptr;
        // Source 0 means an unreadable entry. The sum below is taken in 64 bits because in 32 bits
        // an offset of 0xFFFFFFF0 plus 0x20 would wrap to 0x10 and pass.
        int src = archiveEntrySource(e);
        // An entry that claims more than the archive holds, or more than its packed bytes
        // can give, is damaged: refuse it before allocating for it.
        if (!src || uint64_t(e.offset) + e.storedSize > uint64_t(r->fileSize) ||
            (src == kArchiveSourceStored && e.length > e.storedSize) ||
            (src != kArchiveSourceStored && e.length > lzssMaxUnpackedSize(e.storedSize)))
            return nullptr;
        s.mode = kind | kArchiveStreamMember | src;
        s.length = s.remaining = e.length;
        s.start = e.offset;
        s.headerPos = e.offset;
        if (src == kArchiveSourceMemory) {
            // A member packed as one stream is unpacked whole at open, so damage shows here and
            // later reads are plain copies. An empty member still asks for one byte, since a
            // zero-size allocation may return null.
            s.buffer = static_cast<uint8_t*>(archiveMemAlloc(e.length ? e.length : 1));
            if (!s.buffer || std::fseek(r->file, e.offset, SEEK_SET) != 0 ||
                lzssDecode(r->file, s.buffer, e.length, e.storedSize) != long(e.length)) {
                archiveMemFree(s.buffer);
                return nullptr;
            }
        } else if (src == kArchiveSourceBlocks) {
            // Only room for one block is set aside. loadBlock fills it on the first read, so
            // damage in a block-packed member shows up as a short read, not as a failed open.
            s.buffer = static_cast<uint8_t*>(archiveMemAlloc(kLzssBlockSize));
            if (!s.buffer) return nullptr;
        }
    }
    s.inUse = true;
    *slot = s;
    ++r->openStreams;
    return slot;
}

int archiveCloseFile(ArchiveStream* stream) {
    if (!stream || !stream->inUse) return -1;
    // Only disk streams have a file of their own. The archive file belongs to the record and stays
    // open for the other streams.
    if (stream->file) std::fclose(stream->file);
    // Stored members and disk files have no buffer, so archiveMemFree must accept null.
    archiveMemFree(stream->buffer);
    ArchiveRecord* r = stream->record;
    --r->openStreams;
    *stream = ArchiveStream{};
    stream->record = r;
    return 0;
}

size_t archiveRead(void* buffer, size_t itemSize, size_t count, ArchiveStream* stream) {
    if (!stream || !buffer || itemSize == 0 || count == 0) return 0;
    size_t items;
    if (isDisk(stream)) {
        items = std::fread(buffer, itemSize, count, stream->file);
        archiveCountProgress(items * itemSize);
        return items;
    }
    // Members deliver whole items only: with 10 bytes left and items of 4, two items are read and
    // 2 bytes remain. Dividing first also keeps items * itemSize from overflowing. Unlike
    // archiveGetChar, this call never folds line ends.
    items = std::min<size_t>(count, stream->remaining / itemSize);
    size_t got = readMember(stream, static_cast<uint8_t*>(buffer), items * itemSize);
    archiveCountProgress(got);
    return got / itemSize;
}

int archiveGetChar(ArchiveStream* stream) {
    if (!stream) return -1;
    int c;
    if (isDisk(stream)) {
        c = getDiskChar(stream);
    } else {
        c = getMemberByte(stream);
        // A line end split over two blocks folds like any other.
        if (c == '\r' && isText(stream) && stream->remaining > 0) {
            // Looks one byte ahead. If it is no LF, raising remaining by one steps back over it,
            // which works across a block boundary too because loadBlock can reload the earlier
            // block.
            int next = getMemberByte(stream);
            if (next == '\n')
                c = '\n';
            else if (next >= 0)
                ++stream->remaining;
        }
    }
    // A folded CR LF counts as one byte of progress.
    if (c >= 0) archiveCountProgress(1);
    return c;
}

int archiveUngetChar(int c, ArchiveStream* stream) {
    if (!stream) return -1;
    if (isDisk(stream)) return std::ungetc(c, stream->file);
    // On a member this steps back one position and does not store c, so the next read gives the
    // archive's own byte. After a folded CR LF it lands on the LF, which reads as a line end
    // again. At the start nothing moves.
    if (stream->remaining < stream->length) ++stream->remaining;
    return c;
}

char* archiveGetLine(char* buffer, int size, ArchiveStream* stream) {
    if (!stream || !buffer || size <= 0) return nullptr;
    // Binary disk streams need no folding and go straight to fgets, which bypasses the progress
    // count.
    if (isDisk(stream) && !isText(stream)) return std::fgets(buffer, size, stream->file);
    int n = 0;
    // One place is kept for the terminator: size 5 on "abcdef" gives "abcd", and the next call
    // continues with "ef". The line end is kept when it fits, and a size of 1 always gives null.
    while (n < size - 1) {
        int c = archiveGetChar(stream);
        if (c < 0) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return n > 0 ? buffer : nullptr;
}

int archiveSeek(ArchiveStream* stream, long offset, int origin) {
    if (!stream) return -1;
    if (isDisk(stream)) {
        static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        if (origin < 0 || origin > 2) return -1;
        return std::fseek(stream->file, offset, kOrigins[origin]) == 0 ? 0 : -1;
    }
    // Origins 0, 1 and 2 mean start, current position and end. On a member of 100 bytes, offset
    // -10 from the end gives target 90 and remaining 10. The end itself is a valid target; a
    // refused seek leaves the position alone.
    long target = offset;
    if (origin == 1)
        target += position(stream);
    else if (origin == 2)
        target += stream->length;
    else if (origin != 0)
        return -1;
    if (target < 0 || target > long(stream->length)) return -1;
    stream->remaining = stream->length - static_cast<uint32_t>(target);
    return 0;
}

long archiveTell(ArchiveStream* stream) {
    if (!stream) return -1;
    if (isDisk(stream)) return std::ftell(stream->file);
    return position(stream);
}

void archiveRewind(ArchiveStream* stream) {
    if (!stream) return;
    if (isDisk(stream))
        std::rewind(stream->file);
    else
        stream->remaining = stream->length;
}

// The two kinds differ: a member reports its end as soon as the last byte is taken, a disk file
// only after a read has run into the end.
int archiveEof(ArchiveStream* stream) {
    if (!stream) return -1;
    if (isDisk(stream)) return std::feof(stream->file) ? 1 : 0;
    return stream->remaining == 0 ? 1 : 0;
}

// A member's length is its unpacked size. A disk file is measured by seeking to its end and back,
// which also clears its end-of-file mark.
long archiveGetLength(ArchiveStream* stream) {
    if (!stream) return -1;
    if (!isDisk(stream)) return stream->length;
    long here = std::ftell(stream->file);
    if (here < 0 || std::fseek(stream->file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(stream->file);
    std::fseek(stream->file, here, SEEK_SET);
    return size;
}

size_t archiveWrite(const void* data, size_t itemSize, size_t count, ArchiveStream* stream) {
    if (!writable(stream) || !data) return 0;
    return std::fwrite(data, itemSize, count, stream->file);
}

int archivePutChar(int c, ArchiveStream* stream) {
    if (!writable(stream)) return -1;
    // The cast returns 0 to 255, so a written 0xFF cannot be mistaken for the failure value -1.
    return std::fputc(c, stream->file) == EOF ? -1 : static_cast<uint8_t>(c);
}

int archivePutString(const char* text, ArchiveStream* stream) {
    if (!writable(stream) || !text) return -1;
    // fputs promises only some non-negative value on success, so it is reduced to 0.
    return std::fputs(text, stream->file) < 0 ? -1 : 0;
}

int archivePrintf(ArchiveStream* stream, const char* format, ...) {
    if (!writable(stream) || !format) return -1;
    va_list args;
    va_start(args, format);
    int n = std::vfprintf(stream->file, format, args);
    va_end(args);
    return n < 0 ? -1 : n;
}

int archiveReadByte(ArchiveStream* s, uint8_t* v) { return readBig<uint8_t, 1>(s, v); }
int archiveReadBig16(ArchiveStream* s, uint16_t* v) { return readBig<uint16_t, 2>(s, v); }
int archiveReadBig32(ArchiveStream* s, uint32_t* v) { return readBig<uint32_t, 4>(s, v); }
int archiveWriteByte(ArchiveStream* s, uint8_t v) { return writeBig<uint8_t, 1>(s, v); }
int archiveWriteBig16(ArchiveStream* s, uint16_t v) { return writeBig<uint16_t, 2>(s, v); }
int archiveWriteBig32(ArchiveStream* s, uint32_t v) { return writeBig<uint32_t, 4>(s, v); }
// Succeeds only when all n bytes arrive, and goes byte by byte through archiveGetChar; archiveRead
// reports a partial count instead.
int archiveReadBytes(ArchiveStream* s, uint8_t* v, size_t n) { return readBigArray<uint8_t, 1>(s, v, n); }
int archiveReadBig16Array(ArchiveStream* s, uint16_t* v, size_t n) { return readBigArray<uint16_t, 2>(s, v, n); }
int archiveReadBig32Array(ArchiveStream* s, uint32_t* v, size_t n) { return readBigArray<uint32_t, 4>(s, v, n); }
int archiveWriteBytes(ArchiveStream* s, const uint8_t* v, size_t n) { return writeBigArray<uint8_t, 1>(s, v, n); }
// Values are taken in host order and split by shifts, so the caller's array is not changed and the
// output is the same on every host.
int archiveWriteBig16Array(ArchiveStream* s, const uint16_t* v, size_t n) {
    return writeBigArray<uint16_t, 2>(s, v, n);
}
int archiveWriteBig32Array(ArchiveStream* s, const uint32_t* v, size_t n) {
    return writeBigArray<uint32_t, 4>(s, v, n);
}
