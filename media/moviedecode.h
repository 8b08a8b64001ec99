/** @file moviedecode.h The movie decoders: the delta coding of compressed movie sound and
 *  the three forms of coded pictures (offset words, change map, block codes), for 8-bit
 *  palette-indexed and 16-bit (5-5-5) pixels. The video decoders write into the player's two
 *  frame surfaces, described by one MovieFrame: the current surface receives the new frame,
 *  the other holds an earlier one.
 *
 *  A movie file is outside input: every read of coded data is checked against its length
 *  (data that runs out makes the decoder answer false, which ends the movie), and a block
 *  whose copy would reach outside either surface is left unchanged. Single thread. */
#pragma once
#include <cstddef>
#include <cstdint>

/** The frame surfaces and the region the last video decoder drew. */
struct MovieFrame {
    uint8_t* current = nullptr;  // the surface receiving the new frame
    uint8_t* other = nullptr;    // the surface holding an earlier frame
    int32_t widthBlocks = 0, heightBlocks = 0;
    int32_t fields = 1;
    bool sixteenBit = false;
    int32_t rowBytes = 0;  // widthBlocks x 8 pixels, in bytes
    int32_t lines = 0;     // heightBlocks x 8 x fields
    int32_t lineTable[256] = {};
    // The region last decoded: x and width in bytes, y and height in lines.
    int32_t regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
};

/** Lays out a fresh frame of w x h blocks (nothing decoded, no surfaces yet) and builds its
 *  line table. */
void movieLayOutFrame(MovieFrame* frame, int32_t widthBlocks, int32_t heightBlocks, int32_t fields, bool sixteenBit);

/** The decoders' frame (the player sets its surfaces up). */
extern MovieFrame gMovieFrame;

/** 256 signed 16-bit sound deltas. */
extern const int16_t gMovieDeltaTable[256];

/** Vector rule A (block codes 2 and 3) and rule B (block code 4) for a parameter byte. */
void movieVectorA(uint8_t b, int32_t* dx, int32_t* dy);
void movieVectorB(uint8_t b, int32_t* dx, int32_t* dy);

/** Mono: each source byte adds its delta to the predictor (16-bit wrapping), which is the
 *  next sample. Returns the final predictor. */
int16_t movieDecodeAudioMono(int16_t* destination, const uint8_t* source, size_t samples, int16_t predictor);
/** Stereo: source bytes alternate left and right, each with its own predictor (left in the
 *  low 16 bits of the pair, right in the high). Returns the final pair. */
uint32_t movieDecodeAudioStereo(int16_t* destination, const uint8_t* source, size_t pairs, uint32_t predictors);

/** The line table of the frame's row size: entry i the byte offset of the signed row i. */
void movieBuildLineTable();

/** Offset-word form: block words, then raw blocks. False when the data runs out. */
bool movieDecodeOffsetMap(const uint8_t* data, size_t length, int32_t x, int32_t y, int32_t w, int32_t h);
/** Change-map form, with the change bitmap and the offset map of the same step. */
bool movieDecodeChangeMap(const uint8_t* changes, size_t changesLength, const uint8_t* offsets,
                          size_t offsetsLength, const uint8_t* data, size_t length, int32_t x, int32_t y, int32_t w,
                          int32_t h);
/** Block-code form for 8-bit and for 16-bit frames, with the block-code map of the step. */
bool movieDecodeBlocks8(const uint8_t* map, size_t mapLength, const uint8_t* data, size_t length, int32_t x, int32_t y,
                        int32_t w, int32_t h);
bool movieDecodeBlocks16(const uint8_t* map, size_t mapLength, const uint8_t* data, size_t length, int32_t x,
                         int32_t y, int32_t w, int32_t h);
