/** @file fontmgr.h The installer's smoothed fonts "font%d.aaf" (d = 0 to 15), read from the
 *  installer database and offered to the library as the font manager of the ids 100 to 115
 *  (gInstallerFontManager, registered with fontAddManager), so that the library's text
 *  functions draw with them whenever such an id is selected with fontSet. A glyph pixel is a
 *  coverage level that picks the row of the text colour's blend table (VRK/color.h) in
 *  which the background pixel is looked up, which gives anti-aliased text on the 8-bit
 *  screen. Main thread.
 *
 *  File (big-endian): magic 0x41414646 ("AAFF"), then 16-bit cell height A, gap B after
 *  every character, width C of the space, extra rows D between lines; 256 glyph entries of
 *  width and height (16-bit signed) and the offset (32-bit) of the glyph's rows in the glyph
 *  data, which follows at byte 2060 and runs to the end of the file. A glyph is height rows
 *  of width bytes, bottom-aligned on row A. The loader refuses a font whose glyphs are wider
 *  or taller than its cell or lie outside the glyph data. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "VRK/font.h"

constexpr uint32_t kAafMagic = 0x41414646;
constexpr size_t kAafHeaderBytes = 12;
constexpr size_t kAafGlyphEntryBytes = 8;
constexpr int kAafGlyphs = 256;
constexpr size_t kAafGlyphDataAt = kAafHeaderBytes + kAafGlyphEntryBytes * kAafGlyphs;  // 2060
constexpr int kAafFonts = 16;
/** Font ids of the installer's fonts: 100 + the file number. */
constexpr int kAafFirstFontId = 100;
constexpr int kAafLastFontId = kAafFirstFontId + kAafFonts - 1;
/** Loader limits: larger values mark a damaged file. */
constexpr int kAafMaxCell = 255;

struct AafGlyph {
    int16_t width, height;
    uint32_t offset;
};

struct AafFont {
    int16_t cellHeight, gap, spaceWidth, lineGap;  // A, B, C, D
    int16_t widest;
    AafGlyph glyphs[kAafGlyphs];
    uint8_t* data;  // glyph data (installer allocator), null when the font is not loaded
    size_t dataSize;
};

/** The manager handed to fontAddManager: ids 100 to 115 and the functions below. */
extern const FontManager gInstallerFontManager;

/** Loads font0.aaf to font15.aaf: 0 and the first loaded font selected when any loaded,
 *  -1 when none did. */
int fontmgrInit();
/** Loads one font file through the file layer: 0, or -1 (missing or damaged; the slot is
 *  then empty). */
int fontmgrLoad(int index);
/** Parses a font file's bytes into slot index: 0, or -1 (the slot is then empty). */
int fontmgrParse(int index, const uint8_t* data, size_t size);
/** Frees every font; the module is no longer initialised. */
void fontmgrExit();
/** The loaded font of a slot, or null. */
const AafFont* fontmgrGet(int index);

/** Selects font id - 100; ignored before fontmgrInit, for an empty slot or an id out of
 *  range. */
void fontmgrSelect(int id);
int fontmgrTextHeight();
int fontmgrTextWidth(const char* text);
int fontmgrCharWidth(int character);
int fontmgrMonoWidth(const char* text);
int fontmgrSpacing();
int fontmgrTextSize(const char* text);
int fontmgrMaxWidth();
/** Draws text with its top-left corner at buffer (colour word: low byte the palette index,
 *  kTextShadow, kTextUnderline, kTextFixedPitch); a character whose advance would pass
 *  widthLimit ends the text. The pen position. */
int fontmgrTextToBuffer(uint8_t* buffer, const char* text, int widthLimit, int pitch, uint32_t colorAndFlags);

/** Byte-order reversal in place. */
void fontmgrSwap32(uint32_t* value);
void fontmgrSwap16(uint16_t* value);
