/** @file font.h The library's 1-bit bitmap fonts. fontInit (called by windowInit) loads the
 *  font files "font%d.fon" for the ids 0 to 9 and registers the built-in font manager;
 *  fontSet selects a font by copying its manager's eight text operations into the global
 *  text pointers, through which windowPrint, the buttons and the game draw and measure
 *  text. Fonts are shared state of the main thread.
 *
 *  Font file (all integers 32-bit little-endian): glyph count n, height, spacing, two unused
 *  words, then n glyph entries (width, offset into the bitmap block), then the bitmap block.
 *  A glyph is height rows of ceil(width / 8) bytes, most significant bit leftmost, set bits
 *  ink. The block ends after the last glyph's bitmap. Every glyph's bitmap must lie inside
 *  the block; a font that breaks any rule is refused. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "VRK/pixel.h"

/** Font ids of the built-in manager: 0 to kFontCount - 1. */
constexpr int kFontCount = 10;
/** Registered font managers at most. */
constexpr int kFontManagerMax = 10;

/** Colour and flags word of the draw operation: the low 16 bits are the ink pixel value. */
constexpr uint32_t kTextInkMask = 0xFFFF;
constexpr uint32_t kTextShadow = 0x10000;     ///< first drawn one right and one down in black
constexpr uint32_t kTextUnderline = 0x20000;  ///< the last row filled up to the pen
constexpr uint32_t kTextFixedPitch = 0x40000; ///< glyphs centred in cells of the widest glyph

/** The palette index of black, used for text shadows. Pixel value 0 is black in the game's
 *  default palette and in RGB565. */
constexpr Pixel kFontShadowColor = 0;

/** Font file layout. */
constexpr size_t kFontHeaderSize = 20;
constexpr size_t kFontGlyphEntrySize = 8;
/** Loader limits: a byte text reaches 256 codes; glyph sizes and spacing beyond these mark a
 *  damaged file. */
constexpr int32_t kFontMaxGlyphs = 256;
constexpr int32_t kFontMaxHeight = 255;
constexpr int32_t kFontMaxGlyphWidth = 255;
constexpr int32_t kFontMaxSpacing = 255;

/** One glyph: width in pixels and offset of its bitmap in the bitmap block. */
struct FontGlyph {
    int32_t width;
    uint32_t offset;
};

/** A loaded font; glyph table and bitmap block are owned (fontFree). Glyph count 0: none. */
struct Font {
    int32_t glyphCount = 0;
    int32_t height = 0;
    int32_t spacing = 0;
    int32_t widest = 0;  ///< widest glyph width
    FontGlyph* glyphs = nullptr;
    uint8_t* bitmaps = nullptr;
    size_t bitmapSize = 0;
};

/** Parses the bytes of a font file into font (which should be empty). A damaged font (too
 *  short, counts or sizes out of range, a glyph outside the bitmap block) is refused: false,
 *  and font stays empty. Bytes after the bitmap block are ignored. */
bool fontParse(const uint8_t* data, size_t size, Font& font);
/** Frees a font's tables and empties it. */
void fontFree(Font& font);

/** Draws text into the buffer: (buffer, text, width limit, pitch, colour and flags) → the
 *  final pen position. A glyph whose advance would take the pen past the limit ends it. */
using TextDrawFn = int (*)(Pixel* buffer, const char* text, int widthLimit, int pitch,
                           uint32_t colorAndFlags);
using TextValueFn = int (*)();
using TextMeasureFn = int (*)(const char* text);
using TextCharWidthFn = int (*)(int character);
using FontSelectFn = void (*)(int fontId);

/** A font manager: the font ids it serves, its select operation and its text operations. */
struct FontManager {
    int lowId;
    int highId;
    FontSelectFn select;
    TextDrawFn draw;
    TextValueFn height;            ///< the font height
    TextMeasureFn textWidth;       ///< sum of glyph width + spacing
    TextCharWidthFn charWidth;     ///< one glyph's width without spacing
    TextMeasureFn fixedWidth;      ///< glyphs x (widest glyph + spacing)
    TextValueFn spacing;           ///< pixels after every glyph
    TextMeasureFn textArea;        ///< text width x height
    TextValueFn widest;            ///< widest glyph + spacing
};

/** Registers a manager: 0, or -1 when its id range is empty or overlaps a registered one,
 *  or kFontManagerMax are registered. */
int fontRegisterManager(const FontManager& manager);

/** Loads a font file's bytes as the font of an id of the built-in manager (replacing what
 *  it held) and registers that manager if it is not yet. 0, or -1 for an id outside 0 to 9
 *  or a damaged font (the id is then empty). */
int fontLoad(int fontId, const uint8_t* data, size_t size);
/** Loads "font%d.fon" for the ids 0 to 9 through the file layer (the current archive
 *  record: its patch directory or its archive); missing or damaged files leave their ids
 *  empty. Registers the built-in manager and selects the first font that
 *  loaded. 0, or -1 when no font loaded. */
int fontInit();
/** Frees every loaded font and forgets the registered managers. */
void fontExit();
/** Selects a font through the manager whose range holds the id; an id no manager holds
 *  changes nothing. An id whose font did not load becomes current but keeps drawing with the
 *  font selected before. */
void fontSet(int fontId);
/** The current font id. */
int fontGetCurrent();
/** The loaded font of an id of the built-in manager, or null. */
const Font* fontGet(int fontId);

/** The current font's text operations (see FontManager). */
extern TextDrawFn gTextToBuffer;
extern TextValueFn gTextHeight;
extern TextMeasureFn gTextWidth;
extern TextCharWidthFn gTextCharWidth;
extern TextMeasureFn gTextFixedWidth;
extern TextValueFn gTextSpacing;
extern TextMeasureFn gTextArea;
extern TextValueFn gTextMaxWidth;
