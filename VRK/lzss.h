/** @file lzss.h LZSS decoding of packed archive members and of their 16 KB blocks.
 *  The bit stream: a flag byte governs the next eight items, least significant bit first;
 *  a 1 bit is one literal byte, a 0 bit a two-byte reference b0, b1 to the absolute ring
 *  position b0 | ((b1 & 0xF0) << 4) of length (b1 & 0x0F) + 3. The ring holds 4096 bytes,
 *  positions 0-4077 start as spaces and writing starts at 4078. The stream ends when the
 *  given number of packed bytes is used up.
 *  Called by the archive layer and the archive streams; any thread, every call keeps its
 *  own ring. The decoders never write past the output size they are given: damaged or
 *  truncated input gives -1. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kLzssRingSize = 4096;
constexpr int kLzssMaxMatch = 18;
constexpr int kLzssThreshold = 2;  // a reference covers more than this many bytes
constexpr int kLzssRingStart = kLzssRingSize - kLzssMaxMatch;
constexpr uint8_t kLzssRingFill = 0x20;

/** Unpacked size of every block of a block-packed member but the last. */
constexpr size_t kLzssBlockSize = 16384;
/** Block header bit 15: the block is stored, the low 15 bits are its size. */
constexpr uint16_t kLzssStoredBlockFlag = 0x8000;
/** The largest unpacked size a packed stream of packedSize bytes can have (every group a
 *  flag byte and eight longest references); used to refuse implausible member lengths. */
constexpr uint64_t lzssMaxUnpackedSize(uint64_t packedSize) {
    return (packedSize + 16) / 17 * 8 * kLzssMaxMatch;
}

/** Decodes packedSize bytes read from in (positioned at them) into out, which holds
 *  outSize bytes. Returns the bytes written, or -1 when the packed bytes cannot be read in
 *  full, a reference is cut off, or the output would exceed outSize. */
long lzssDecode(std::FILE* in, uint8_t* out, size_t outSize, size_t packedSize);

/** The same decoding with every byte written to the stream out; -1 on a short read or a
 *  failed write. */
long lzssDecodeToFile(std::FILE* in, std::FILE* out, size_t packedSize);

/** The same decoding from memory. */
long lzssDecodeMemory(const uint8_t* in, size_t packedSize, uint8_t* out, size_t outSize);

/** Reads one block of a block-packed member from in's current position: the 2-byte
 *  big-endian header, then a stored block (bit 15 set, the low bits its size) or a packed
 *  stream of the header's size. Returns the bytes written to out (at most outSize), or -1
 *  when the block cannot be read or does not fit. */
long lzssReadBlock(std::FILE* in, uint8_t* out, size_t outSize);
