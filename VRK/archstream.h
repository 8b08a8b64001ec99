/** @file archstream.h Streams of the archive file layer. Library modules (fonts, the colour
 *  table, input recording, the window manager's file callbacks, movies) read and write
 *  files through these instead of standard streams. A stream is opened by name on the
 *  current archive record (VRK/archive.h) and comes from a disk file of the patch
 *  directory, or from an archive member that is LZSS-packed whole (unpacked into memory at
 *  open), stored plainly (read in place) or packed in 16 KB blocks (unpacked block by
 *  block). Reading, character and line input, seeking and end-of-file tests work alike on
 *  all of them; writing works on disk files only. Text streams deliver CR LF as LF.
 *  One thread: streams share the record's archive file and the read-progress state. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ArchiveRecord;

/** Mode flags of a stream. */
constexpr int kArchiveStreamBinary = 0x01;
constexpr int kArchiveStreamText = 0x02;
constexpr int kArchiveStreamDisk = 0x04;
constexpr int kArchiveStreamMember = 0x08;
/** Source kinds of a member stream (the high nibble of the mode). */
constexpr int kArchiveSourceMemory = 0x10;  // LZSS-packed whole, unpacked at open
constexpr int kArchiveSourceStored = 0x20;  // stored, read in place
constexpr int kArchiveSourceBlocks = 0x40;  // LZSS-packed in 16 KB blocks
constexpr int kArchiveSourceMask = 0xF0;

/** Open streams per archive record: the installer's build keeps more. */
#if defined(VRK_SETUP_BUILD) && VRK_SETUP_BUILD
constexpr int kArchiveMaxStreams = 32;
#else
constexpr int kArchiveMaxStreams = 10;
#endif

/** Default interval of the read-progress callback, in bytes. */
constexpr long kArchiveProgressInterval = 16384;

/** One open stream, a slot of its record. Member streams know their position as
 *  length - remaining. */
struct ArchiveStream {
    ArchiveRecord* record;
    int mode;             // kArchiveStream* flags and the source kind
    bool inUse;
    std::FILE* file;      // disk streams
    uint32_t length;      // members: unpacked length
    uint32_t remaining;   // members: bytes after the position
    long start;           // stored and block members: data offset in the archive file
    uint8_t* buffer;      // the unpacked member (0x10) or the current block (0x40)
    uint32_t blockStart;  // 0x40: member offset of the buffered block
    uint32_t blockLength; // 0x40: bytes in the buffered block, 0 when none is buffered
    long headerPos;       // 0x40: archive offset of the header of the block at headerBlock
    uint32_t headerBlock; // 0x40: member offset of that block
};

/** Called (without arguments) after every interval's worth of bytes read. */
using ArchiveProgressFn = void (*)();

/** Opens name on the current record. Mode as for fopen: "r" reads, each of "w", "a", "+"
 *  writes (the last of them wins), "b" binary, else text. Writing opens the patch
 *  directory's file on disk (never an archive member). Null when no record is current, an
 *  argument is null, the mode has none of r, w, a, +, the record has all its streams open,
 *  or the file is found nowhere. */
ArchiveStream* archiveOpenFile(const char* name, const char* mode);
/** Closes the stream and frees its slot; 0, or -1 for null. */
int archiveCloseFile(ArchiveStream* stream);
/** Reads up to count items of itemSize bytes; the number of whole items read. */
size_t archiveRead(void* buffer, size_t itemSize, size_t count, ArchiveStream* stream);
/** The next byte 0-255, or -1 at the end or on an error. */
int archiveGetChar(ArchiveStream* stream);
/** Steps the stream back by one byte (the byte itself is not stored); returns c, or -1. */
int archiveUngetChar(int c, ArchiveStream* stream);
/** Reads a line into buffer: up to size - 1 characters or up to and including a line feed,
 *  then a zero. The buffer, or null when nothing was read. */
char* archiveGetLine(char* buffer, int size, ArchiveStream* stream);
/** Moves to offset from origin 0 (start), 1 (current) or 2 (end); 0, or -1 (for members
 *  also when the target lies outside 0 to the length). */
int archiveSeek(ArchiveStream* stream, long offset, int origin);
/** The position from the start, or -1. */
long archiveTell(ArchiveStream* stream);
/** Back to the start. */
void archiveRewind(ArchiveStream* stream);
/** Disk: the standard end-of-file state; members: 1 when no byte remains, else 0; -1 for
 *  null. */
int archiveEof(ArchiveStream* stream);
/** The file's length in bytes, or -1. */
long archiveGetLength(ArchiveStream* stream);
/** Writes count items of itemSize bytes to a disk stream; the number of items written
 *  (0 for a member stream, which cannot be written). */
size_t archiveWrite(const void* data, size_t itemSize, size_t count, ArchiveStream* stream);
/** Writes one byte to a disk stream; the byte, or -1. */
int archivePutChar(int c, ArchiveStream* stream);
/** Writes a text to a disk stream; non-negative, or -1. */
int archivePutString(const char* text, ArchiveStream* stream);
/** Formatted output to a disk stream; the characters written, or -1. */
int archivePrintf(ArchiveStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
/** Sets the read-progress callback (null: none) and its interval, and restarts the count. */
void archiveSetReadProgress(ArchiveProgressFn callback, long interval);
/** Counts bytes delivered to a reader and calls the progress callback per interval; used
 *  by the streams and by archiveLoadFile. */
void archiveCountProgress(size_t bytes);

/** Big-endian values through a stream, most significant byte first: 0, or -1 as soon as
 *  one byte cannot be read or written (writing: disk streams only). */
int archiveReadByte(ArchiveStream* stream, uint8_t* value);
int archiveReadBig16(ArchiveStream* stream, uint16_t* value);
int archiveReadBig32(ArchiveStream* stream, uint32_t* value);
int archiveWriteByte(ArchiveStream* stream, uint8_t value);
int archiveWriteBig16(ArchiveStream* stream, uint16_t value);
int archiveWriteBig32(ArchiveStream* stream, uint32_t value);
int archiveReadBytes(ArchiveStream* stream, uint8_t* values, size_t count);
int archiveReadBig16Array(ArchiveStream* stream, uint16_t* values, size_t count);
int archiveReadBig32Array(ArchiveStream* stream, uint32_t* values, size_t count);
int archiveWriteBytes(ArchiveStream* stream, const uint8_t* values, size_t count);
int archiveWriteBig16Array(ArchiveStream* stream, const uint16_t* values, size_t count);
int archiveWriteBig32Array(ArchiveStream* stream, const uint32_t* values, size_t count);
