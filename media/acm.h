/** @file acm.h The compressed-audio decoder: every sampled sound of the game (unit sounds,
 *  effects and voices in the resource files, music tracks and cues as separate files) is
 *  in this one format. acmOpen reads the header through a read function and prepares a
 *  decoder, acmRead produces signed 16-bit PCM samples (two channels alternate left,
 *  right), acmClose frees it. The decoder knows nothing of files: the streams of
 *  acmstream.h hand it a stdio reader or a ring-buffer reader.
 *
 *  Format: a 14-byte header (signature 0x032897, version 1, sample count of all channels,
 *  channels, rate, packing word with L levels in bits 0-3 and R rows in bits 4-15), then
 *  blocks of C x R samples (C = 2^L columns) in a bit stream read least significant bit
 *  first; the header is read through the same bit reader. Each block holds a 4-bit p, a
 *  16-bit step v and, per column, a 5-bit unpacker code and the column's R values; with
 *  L > 0 the block is then synthesized over L levels.
 *
 *  Outside input: every header is checked (version, channels, rate, sample count, block
 *  size cap), every table index is bounded, input that ends early reads as zero bits, and a
 *  block with an invalid code ends the stream. A decoder is used by one thread at a time;
 *  decoders share only the constant digit tables. */
#pragma once
#include <cstddef>
#include <cstdint>

/** Reads up to count bytes from the context into the buffer; the number read (0 at the
 *  end). A result above count is taken as count. */
using AcmReadFunction = size_t (*)(void* context, void* buffer, size_t count);

/** The header's fixed values. */
constexpr uint32_t kAcmSignature = 0x032897;  ///< 24 bits: the bytes 0x97, 0x28, 0x03
constexpr uint32_t kAcmVersion = 1;
constexpr size_t kAcmHeaderSize = 14;
/** The decoder pulls its input in reads of this many bytes. */
constexpr size_t kAcmInputChunk = 512;
/** The largest block (C x R samples) a header may ask for: 4 MB of 32-bit values. The
 *  game's own files use blocks of a few thousand samples. */
constexpr uint32_t kAcmMaxBlockSamples = 1u << 20;

struct AcmDecoder;

/** Reads the header through read (with its context) and prepares a decoder; null when the
 *  header is refused (signature, version, no rows, channels other than 1 or 2, rate 0,
 *  a sample count that is not whole frames or reaches 2^31, a block above the cap) or
 *  memory runs out, and then the three outputs are 0. Otherwise reports the channel count,
 *  the rate and the sample count (16-bit samples of all channels). */
AcmDecoder* acmOpen(AcmReadFunction read, void* context, int32_t* channels, int32_t* rate, int32_t* samples);
/** Writes up to byteCount / 2 whole samples to destination; the bytes written. Fewer only
 *  at the end of the stream or when a block fails; after a failed block every later read
 *  gives 0. Samples are the synthesized values shifted right by L, wrapped to 16 bits. */
int32_t acmRead(AcmDecoder* decoder, int16_t* destination, int32_t byteCount);
/** Frees the decoder and its buffers. Null does nothing. */
void acmClose(AcmDecoder* decoder);
