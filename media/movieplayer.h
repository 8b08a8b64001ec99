/** @file movieplayer.h The movie player: plays one movie file at a time from a stream its
 *  caller opened. It reads the file chunk by chunk, acts on each chunk's opcodes, keeps a
 *  millisecond frame clock, streams the movie's sound into a sound buffer of its own,
 *  decodes the pictures into two memory surfaces (moviedecode.h) and hands palettes and
 *  finished frames to functions the caller installs. Configured through the setters before
 *  moviePrepare; one movie at a time, on the caller's thread.
 *
 *  File (little-endian): "Glimmerax MVE File", 0x1A, 0x00; header size 26; version 0x0100;
 *  check 0x1133; then chunks, each a 16-bit body length and a 16-bit type, its body of
 *  opcodes (16-bit length, 8-bit type, 8-bit version, data) and 4 header bytes behind it.
 *
 *  The file is outside input: every opcode must lie inside its chunk and hold its fields;
 *  a region outside the video set-up or coded data that runs out ends the movie with -8;
 *  an audio chunk longer than the sound buffer is dropped. The frame and audio waits sleep
 *  on the platform clock (so they run on the virtual clock too), and a sound device whose
 *  play position stands still cannot hold the movie for more than two frame periods. */
#pragma once
#include <cstddef>
#include <cstdint>

struct SysSoundDevice;

/** Result codes. */
constexpr int32_t kMovieOk = 0;
constexpr int32_t kMovieEnd = -1;
constexpr int32_t kMovieReadFailed = -2;
constexpr int32_t kMovieNoAudioBuffer = -4;
constexpr int32_t kMovieNoSurface = -5;
constexpr int32_t kMovieDoesNotFit = -6;
constexpr int32_t kMovieBadData = -8;
constexpr int32_t kMovieNotPlaying = -10;
constexpr int32_t kMovieNoDisplay = -11;
constexpr int32_t kMovieLockFailed = -12;

using MovieAllocFn = void* (*)(size_t size);
using MovieFreeFn = void (*)(void* block);
/** Reads count bytes of the stream into buffer; non-zero when all were read. */
using MovieReadFn = int (*)(void* stream, void* buffer, size_t count);
/** Shows a decoded region: the surface with its row bytes and lines, the region (x and width
 *  in bytes, y and height in lines) and where the player would place it. */
using MovieShowFn = void (*)(const uint8_t* surface, int32_t rowBytes, int32_t lines, int32_t regionX,
                             int32_t regionY, int32_t regionWidth, int32_t regionHeight, int32_t screenX,
                             int32_t screenY);
/** 256 entries of red, green, blue (0-63), and the entries to take. */
using MoviePaletteFn = void (*)(const uint8_t* palette, int32_t first, int32_t count);
/** After each frame: 0 go on, -1 pause, anything else stops with that value. */
using MovieControlFn = int32_t (*)();

void movieSetMemoryFunctions(MovieAllocFn alloc, MovieFreeFn free);
void movieSetReadFunction(MovieReadFn read);
/** The sound device the movie plays through; null plays it silently. */
void movieSetSound(SysSoundDevice* device);
/** The display the frames go to; null (no display open) makes moviePrepare give -11. */
void movieSetDirectDraw(const void* display);
/** The screen: width and height in pixels, six values for drawing into display memory
 *  directly (not used here), and the display depth (0: 8-bit palettised, else high colour). */
void movieSetScreen(int32_t width, int32_t height, int32_t pitch, int32_t bank, int32_t bankSize, int32_t window,
                    int32_t windowSize, int32_t windowStart, int32_t depth);
void movieSetShowFrameFunction(MovieShowFn show);
void movieSetPaletteFunction(MoviePaletteFn palette);
void movieSetControlFunction(MovieControlFn control);

/** Checks the header and reads the first chunk; x, y place the frames (negative: centred),
 *  track is the audio track (0-31). 0, or -11, -8, -2. */
int32_t moviePrepare(void* stream, int32_t x, int32_t y, int32_t track);
/** Runs opcodes up to and including the next frame shown: 0, -1 at the end, or an error. */
int32_t movieStep();
/** moviePrepare, then steps and asks the control function after each frame: 0 when the
 *  movie ran to its end, else the control value that stopped it or the error. */
int32_t moviePlay(void* stream, int32_t x, int32_t y, int32_t track);
/** Stops the sound while paused (the next step resumes). */
void moviePause();
/** Stops the clock and the sound; the movie is no longer playing. */
void movieStop();
/** movieStop, then frees the chunk buffer and both surfaces. */
void movieRelease();

/** What the player knows, for the front end and the tests. */
bool movieIsPlaying();
bool movieFrameIsSixteenBit();
uint32_t movieFramePeriod();
bool movieClockRunning();
const uint8_t* moviePalette();
