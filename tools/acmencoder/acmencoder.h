/** @file acmencoder.h Encoder of the game's compressed-audio format (media/acm.h) and the
 *  26-byte header of a sound resource. The encoder writes one column per block (no
 *  synthesis levels): each block takes the cheapest unpacker code that holds its values
 *  and the smallest amplitude range p that covers them. With step 1 it is lossless; a
 *  larger step stores each sample as the nearest multiple of the block's step (an error of
 *  at most step / 2, and below step where the 16-bit range clamps), which saves bits. Used
 *  by the data-set generator and the tests; deterministic. */
#pragma once
#include <cstdint>
#include <vector>

/** Rows of a block: the decoder takes block after block of this many samples. */
constexpr int kAcmEncoderRows = 256;
/** Size of a sound resource's header. */
constexpr int kSoundHeaderBytes = 26;

/** How the samples are stored. */
struct AcmEncoderOptions {
    /** The step of every block: 1 is lossless. */
    int step = 1;
    /** When above 0, a block whose samples would need multiples of the step beyond this
     *  index takes the smallest coarser step that keeps them within it: loud blocks lose
     *  precision in proportion, quiet ones keep the step. */
    int maxIndex = 0;
    /** Rows of a block (samples, with one column). */
    int rows = kAcmEncoderRows;
};

/** The file for 16-bit samples (two channels interleaved left, right) at a rate in Hz.
 *  Empty when the arguments cannot be written: channels other than 1 or 2, a rate outside
 *  1..65535, samples that are not whole frames or reach 2^31, a step outside 1..32767, a
 *  negative maxIndex, rows outside 1..4095. */
std::vector<uint8_t> acmEncode(const std::vector<int16_t>& samples, int channels, int rate,
                               const AcmEncoderOptions& options = {});

/** The header of a sound resource: decoded length in bytes at offset 4, loop start at 16
 *  and loop end at 20 (in frames), bit 0 of byte 24 set for a looping sound, every other
 *  byte 0. */
std::vector<uint8_t> soundResourceHeader(uint32_t decodedBytes, bool loop, uint32_t loopStart, uint32_t loopEnd);

/** A whole sound resource: the header, then the encoded samples. Without a loop the loop
 *  fields are 0. */
std::vector<uint8_t> soundResource(const std::vector<int16_t>& samples, int channels, int rate,
                                   const AcmEncoderOptions& options, bool loop = false, uint32_t loopStart = 0,
                                   uint32_t loopEnd = 0);
