/** @file movieencoder.h Writes movie files the game's player reads: 8-bit frames coded as
 *  blocks (a copy of the previous frame's block, unchanged, one colour, or raw pixels),
 *  palettes, and delta-coded 16-bit mono sound, in chunks whose opcodes and bodies stay
 *  within their 16-bit lengths. Deterministic: the same input gives the same bytes. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct MovieEncoderFrame {
    std::vector<uint8_t> pixels;   // widthBlocks x 8 by heightBlocks x 8 palette indexes
    std::vector<uint8_t> palette;  // 768 bytes (components 0-63) when it changes, else empty
};

struct MovieEncoderInput {
    int32_t widthBlocks = 0, heightBlocks = 0;  // an even width
    uint32_t rate = 8333;                       // the frame timer: rate x subdivision microseconds
    uint16_t subdivision = 8;
    uint16_t soundRate = 22050;
    std::vector<int16_t> sound;  // mono samples; empty for a silent movie
    std::vector<MovieEncoderFrame> frames;
};

/** The movie file. */
std::vector<uint8_t> movieEncode(const MovieEncoderInput& input);

/** Greedy delta coding: the initial sample, then for each further sample the delta byte that
 *  brings the decoder's predictor nearest to it. */
std::vector<uint8_t> movieEncodeSoundDeltas(const int16_t* samples, size_t count);

/** The samples one frame carries at the input's frame period. */
size_t movieSamplesPerFrame(const MovieEncoderInput& input);

/** A movie that uses every block code and variant of its pixel size, the offset-word and
 *  change-map pictures, every opcode the player knows (timer, stereo compressed sound and
 *  silence, video set-up and mode, the three palette forms, surface exchange) and an unknown
 *  one, with the frames its shown steps must show. */
struct MovieCoverage {
    std::vector<uint8_t> file;
    int32_t widthBlocks = 0, heightBlocks = 0;
    bool sixteenBit = false;
    // For each frame the player shows, the whole current surface it must show (row bytes
    // widthBlocks x 8 x pixel bytes, heightBlocks x 8 lines).
    std::vector<std::vector<uint8_t>> shown;
};
MovieCoverage movieEncodeCoverage(bool sixteenBit);
