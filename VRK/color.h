/** @file color.h The library's 256-colour palette state for 8-bit drawing: the colour
 *  palette images are drawn with, the system palette on the display (shown through a gamma
 *  table by the video layer), the table from RGB555 colours to the nearest palette index,
 *  the intensity, additive and multiplicative mix tables built on it, per-colour blend
 *  tables and a stack of saved palettes. Loaded from "color.pal" at start-up, or computed.
 *  Started and stopped by the window manager; the screen dump reads the system palette.
 *  Main thread only.
 *
 *  Colour components are 6-bit (0-63) unless a function says otherwise. An RGB555 colour
 *  is (R5 << 10) | (G5 << 5) | B5; a palette entry becomes one by halving each component.
 *
 *  "color.pal": 768 bytes of palette (an entry with a component of 64 or more is unused),
 *  the 32768-byte RGB555-to-index table, then optionally the bytes "CWEN" followed by the
 *  intensity, additive and multiplicative mix tables of 65536 bytes each. */
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kColorCount = 256;
constexpr size_t kColorPaletteBytes = 768;
constexpr size_t kColorIndexTableSize = 32768;
constexpr size_t kColorPairTableSize = 65536;
constexpr size_t kColorBlendTableSize = 4096;  // 16 rows of 256
constexpr int kColorMaxComponent = 63;
constexpr int kColorStackDepth = 16;
/** Intensity level of a colour itself (levels below darken, above lighten). */
constexpr int kColorLevelIdentity = 128;
/** Little-endian tag before the optional tables of "color.pal" (the bytes C, W, E, N). */
constexpr uint32_t kColorTableTag = 0x4E455743;
/** Open flag handed to the file functions: binary reading (the window manager's flag). */
constexpr uint32_t kColorOpenReadBinary = 0x8000;

/** The colour palette (768 bytes, 6-bit); entry 0 is white at start. */
extern uint8_t gCurrentPalette[kColorPaletteBytes];
/** One byte per colour: 1 when the palette entry is in use. */
extern uint8_t gColorMapped[kColorCount];
/** The system palette as last set on the display, before gamma. */
extern uint8_t gSystemPalette[kColorPaletteBytes];
/** RGB555 colour -> nearest palette index. */
extern uint8_t gColorIndexTable[kColorIndexTableSize];
/** Colour c at level l (c * 256 + l): darkened below 128, lightened towards white above. */
extern uint8_t gColorIntensityTable[kColorPairTableSize];
/** Mix tables, entry a * 256 + b. */
extern uint8_t gColorMixAddTable[kColorPairTableSize];
extern uint8_t gColorMixMultiplyTable[kColorPairTableSize];

/** File functions: open by name (flags kColorOpenReadBinary) giving a stream or -1; read
 *  giving the number of bytes read (count when all were read); close. */
using ColorOpenFn = intptr_t (*)(const char* name, uint32_t modeFlags);
using ColorReadFn = int (*)(intptr_t stream, void* buffer, int32_t count);
using ColorCloseFn = void (*)(intptr_t stream);
/** Maps a file name before it is opened. */
using ColorNameMapperFn = const char* (*)(const char* name);
using ColorAllocFn = void* (*)(size_t size);
using ColorReallocFn = void* (*)(void* block, size_t size);
using ColorFreeFn = void (*)(void* block);

/** Once: gamma 1.0, the system palette shown, "color.pal" loaded and its palette shown.
 *  1, or 0 when the file cannot be loaded (a later call tries again); 1 at once after a
 *  successful start. */
int colorInit();
/** Drops one reference of every blend table (freeing those that reach 0) and frees the
 *  palette stack. */
void colorExit();
/** Loads a colour-table file; 1, or 0 with the error "color: color table not found\n"
 *  (or "color: color table damaged\n" for a file shorter than palette and index table,
 *  which leaves the tables as they were). Missing optional tables are computed. */
int colorLoadTable(const char* name);
/** The file functions (any null: the standard files, names through sysHostPath). */
void colorSetIoFunctions(ColorOpenFn open, ColorReadFn read, ColorCloseFn close);
void colorSetNameMapper(ColorNameMapperFn mapper);
/** The memory functions (any null: the standard heap). */
void colorSetMemoryFunctions(ColorAllocFn alloc, ColorReallocFn realloc, ColorFreeFn free);
/** The last error text ("color: No errors\n" at start). */
const char* colorGetError();

/** Builds the RGB555-to-index table from a palette of 8-bit components (768 bytes),
 *  leaving out the colours whose skip flag is set (they keep their palette entry, are
 *  marked unused and never chosen), then every derived table. 0, or 1 without memory. */
int colorBuildInverseMap(const uint8_t* palette8, const uint8_t* skip);
/** colorBuildInverseMap, then shows the new colour palette as system palette. */
int colorSetPaletteAndMap(const uint8_t* palette8, const uint8_t* skip);
/** Copies 768 bytes into the colour palette and marks every entry used (no rebuild). */
void colorSetColorPalette(const uint8_t* palette);
void colorSetColorEntry(int index, int red, int green, int blue);
void colorGetColorEntry(int index, int* red, int* green, int* blue);
const uint8_t* colorGetColorPalette();
int colorIsMapped(int index);

/** Stores the system palette and shows it through the gamma table (videoSetPalette). */
void colorSetSystemPalette(const uint8_t* palette);
/** The same for entries first to last, whose bytes start at entries. */
void colorSetSystemRange(const uint8_t* entries, int first, int last);
void colorSetSystemEntry(int index, int red, int green, int blue);
void colorGetSystemEntry(int index, int* red, int* green, int* blue);
const uint8_t* colorGetSystemPalette();
/** Shows an all-black palette (the stored system palette becomes all 0). */
void colorSetBlackPalette();
/** Shows steps intermediate palettes from one palette towards another, then the target. */
void colorFadePalette(const uint8_t* from, const uint8_t* to, int steps);
/** Gamma table entry i = min(63, truncate(i ^ gamma)); shows the system palette again. */
void colorSetGamma(double gamma);
double colorGetGamma();
/** The gamma table (64 entries). */
const uint8_t* colorGetGammaTable();

/** The colour's blend table (row k * 256 + background index: rows 1-7 mix towards the
 *  colour in sevenths, rows 8-15 its intensities), built on first use; a reference is
 *  added. Null for an index outside 0-255 or without memory. */
const uint8_t* colorAcquireBlendTable(int index);
/** Drops a reference; the table is freed when the count was 1. A built table keeps one
 *  reference of its own until colorExit. */
void colorReleaseBlendTable(int index);

/** Saves palette, used flags and RGB555 table; 0 with "color: colorpalettestack
 *  overflow\n" when 16 are saved already (or without memory), else 1. */
int colorPushPalette();
/** Restores the last saved state and rebuilds the derived tables; 0 with "color:
 *  colorpalettestack underflow" when none is saved, else 1. */
int colorPopPalette();

/** Table look-ups: the high byte of the result holds the first argument, the low byte the
 *  table entry. */
int colorMixAdd(int a, int b);
int colorMixMultiply(int a, int b);
/** Colour at an intensity in 16.16 fixed point (1.0 = the colour itself); the level is
 *  clamped to the table. */
int colorShade(int32_t intensity, int color);
int colorIdentity(int value);
/** The palette index nearest to an RGB555 colour. */
int colorNearestIndex(int rgb555);
/** The RGB555 colour of a palette entry. */
int colorIndexTo555(int index);
