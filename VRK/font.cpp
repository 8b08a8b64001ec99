// The library's 1-bit bitmap fonts.
#include "VRK/font.h"

#include <algorithm>
#include <cstdio>  // snprintf
#include <cstring>
#include <vector>

#include "VRK/archstream.h"
#include "VRK/byteorder.h"
#include "VRK/memory.h"

namespace {

/** Largest bitmap block a font file may announce; a larger one marks a damaged file and is
 *  refused before anything of that size is allocated. */
constexpr uint64_t kFontMaxBitmapBytes = uint64_t{kFontMaxGlyphs} * kFontMaxHeight *
                                         ((kFontMaxGlyphWidth + 7) / 8);

// Slots are indexed by font id, and glyphCount 0 marks an empty one. gActiveFont may point into
// this array, so it has to be moved away before a slot is freed.
Font gFonts[kFontCount];
/** The font the built-in operations draw with; the empty font until one is selected. */
const Font gNoFont;
// Never null, so the built-in operations dereference it unchecked. While it points at gNoFont they
// draw nothing and measure 0.
const Font* gActiveFont = &gNoFont;
// Set by fontSet for an id of whichever manager holds it, so it need not name the font that
// gActiveFont points at.
int gCurrentFontId = 0;

// Only the first gManagerCount entries count. fontExit resets the count and leaves the old entries
// in place.
FontManager gManagers[kFontManagerMax];
int gManagerCount = 0;

// Rounds up to whole bytes: width 8 gives 1, width 9 gives 2, width 0 gives 0. The width must not
// be negative, because the cast would turn it into a huge count.
uint32_t bytesPerRow(int32_t width) {
    return static_cast<uint32_t>(width + 7) / 8;
}

// Computed in 64 bits so that adding a 32-bit file offset to the result cannot wrap around the
// bounds checks.
uint64_t glyphBytes(const Font& f, int32_t width) {
    return uint64_t{bytesPerRow(width)} * static_cast<uint64_t>(f.height);
}

// Codes start at 0 with no gap, so a font of 128 glyphs skips code 200 in drawing and measuring
// alike.
bool drawable(const Font& f, unsigned char c) {
    return c < f.glyphCount;
}

int cellWidth(const Font& f) {
    return f.widest + f.spacing;
}

// Writes set bits only, so the background shows through. Nothing is clipped here: the buffer must
// have room for the whole glyph. Pitch counts pixels, not bytes. Pixel x = 10 is tested in byte 1
// with mask 0x20.
void drawGlyph(Pixel* at, int pitch, const Font& f, const FontGlyph& g, Pixel ink) {
    const uint32_t rowBytes = bytesPerRow(g.width);
    const uint8_t* bits = f.bitmaps + g.offset;
    for (int y = 0; y < f.height; ++y, bits += rowBytes, at += pitch)
        for (int x = 0; x < g.width; ++x)
            if (bits[x >> 3] & (0x80 >> (x & 7))) at[x] = ink;
}

// Returns the pen position, which includes the spacing after the last glyph. Codes the font lacks
// are skipped without moving the pen.
int builtinDraw(Pixel* buffer, const char* text, int widthLimit, int pitch,
                uint32_t colorAndFlags) {
    const Font& f = *gActiveFont;
    if (!buffer || !text || f.glyphCount == 0) return 0;
    // The shadow goes first so that the ink covers it. Clearing kTextShadow ends the recursion
    // after one level, while the other flags stay, so an underline gets a shadow too. The buffer
    // needs one more column and row for it.
    if (colorAndFlags & kTextShadow)
        builtinDraw(buffer + 1 + pitch, text, widthLimit, pitch,
                    (colorAndFlags & ~(kTextShadow | kTextInkMask)) | kFontShadowColor);
    const Pixel ink = static_cast<Pixel>(colorAndFlags & kTextInkMask);
    const bool fixed = colorAndFlags & kTextFixedPitch;
    int pen = 0;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!drawable(f, c)) continue;
        const FontGlyph& g = f.glyphs[c];
        const int advance = fixed ? cellWidth(f) : g.width + f.spacing;
        // The advance includes the spacing: with a limit of 20, pen 14 and advance 7, the text
        // ends here although the ink alone might fit.
        if (pen + advance > widthLimit) break;
        // Centres the glyph in the cell without its spacing: widest 10, spacing 2 and glyph width
        // 5 give a cell of 12 and an indent of 2.
        const int x = fixed ? pen + (cellWidth(f) - f.spacing - g.width) / 2 : pen;
        drawGlyph(buffer + x, pitch, f, g, ink);
        pen += advance;
    }
    if ((colorAndFlags & kTextUnderline) && pen > 0)
        std::fill_n(buffer + static_cast<ptrdiff_t>(f.height - 1) * pitch, pen, ink);
    return pen;
}

int builtinHeight() { return gActiveFont->height; }

// Equals the pen position of a proportional draw that no width limit cuts short. Null text
// measures 0.
int builtinTextWidth(const char* text) {
    const Font& f = *gActiveFont;
    int width = 0;
    for (const char* p = text; p && *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (drawable(f, c)) width += f.glyphs[c].width + f.spacing;
    }
    return width;
}

// The code is reduced to a byte first, so a negative value from a signed char finds its glyph: -56
// becomes 200.
int builtinCharWidth(int character) {
    const Font& f = *gActiveFont;
    const auto c = static_cast<unsigned char>(character);
    return drawable(f, c) ? f.glyphs[c].width : 0;
}

/** Counts only the codes that are drawn, so the measure matches what the draw operation
 *  covers in fixed pitch. */
int builtinFixedWidth(const char* text) {
    const Font& f = *gActiveFont;
    int count = 0;
    for (const char* p = text; p && *p; ++p)
        if (drawable(f, static_cast<unsigned char>(*p))) ++count;
    return count * cellWidth(f);
}

int builtinSpacing() { return gActiveFont->spacing; }
int builtinTextArea(const char* text) { return builtinTextWidth(text) * gActiveFont->height; }
int builtinWidest() { return cellWidth(*gActiveFont); }

void builtinSelect(int fontId) {
    if (fontId < 0 || fontId >= kFontCount) return;
    if (gFonts[fontId].glyphCount > 0) gActiveFont = &gFonts[fontId];
}

// The initialisers follow the field order of FontManager. Several neighbours share a type, so two
// swapped entries would still compile.
constexpr FontManager kBuiltinManager{0,
                                      kFontCount - 1,
                                      builtinSelect,
                                      builtinDraw,
                                      builtinHeight,
                                      builtinTextWidth,
                                      builtinCharWidth,
                                      builtinFixedWidth,
                                      builtinSpacing,
                                      builtinTextArea,
                                      builtinWidest};

/** Reads a font file through the file layer as the format lays it out: the header, the
 *  glyph table, then the bitmap block up to the end of the last glyph. False when the file
 *  is missing or short, or announces more than a font can hold; parsing checks the rest. */
bool readFontFile(const char* name, std::vector<uint8_t>& bytes) {
    ArchiveStream* stream = archiveOpenFile(name, "rb");
    if (!stream) return false;
    // Appends count bytes, read as one item so that a short read fails. The resize may move the
    // data, so pointers into bytes are stale after a call. A count of 0 succeeds without reading.
    auto readMore = [&](uint64_t count) {
        const size_t at = bytes.size();
        bytes.resize(at + count);
        return count == 0 || archiveRead(bytes.data() + at, count, 1, stream) == 1;
    };
    bool ok = readMore(kFontHeaderSize);
    if (ok) {
        const auto count = static_cast<int32_t>(byteReadLe32(bytes.data()));
        const auto height = static_cast<int32_t>(byteReadLe32(bytes.data() + 4));
        // The counts are checked before they size a read, which keeps the glyph table to 2048
        // bytes at most.
        ok = count > 0 && count <= kFontMaxGlyphs && height > 0 && height <= kFontMaxHeight &&
             readMore(kFontGlyphEntrySize * count);
        if (ok) {
            const uint8_t* last = bytes.data() + bytes.size() - kFontGlyphEntrySize;
            const auto width = static_cast<int32_t>(byteReadLe32(last));
            // The block ends where the last glyph does: offset 300, width 9 and height 12 give 300
            // + 2 * 12 = 324 bytes. The clamp only keeps a bad width from giving an absurd size;
            // fontParse refuses such a width afterwards.
            const uint64_t block = byteReadLe32(last + 4) +
                                   uint64_t{bytesPerRow(std::clamp(width, 0, kFontMaxGlyphWidth))} *
                                       static_cast<uint64_t>(height);
            ok = block <= kFontMaxBitmapBytes && readMore(block);
        }
    }
    archiveCloseFile(stream);
    return ok;
}

/** Copies a manager's eight text operations into the global text pointers. */
void installTextOperations(const FontManager& m) {
    gTextToBuffer = m.draw;
    gTextHeight = m.height;
    gTextWidth = m.textWidth;
    gTextCharWidth = m.charWidth;
    gTextFixedWidth = m.fixedWidth;
    gTextSpacing = m.spacing;
    gTextArea = m.textArea;
    gTextMaxWidth = m.widest;
}

}  // namespace

// Starting with the built-in operations makes these pointers callable before fontInit.
TextDrawFn gTextToBuffer = kBuiltinManager.draw;
TextValueFn gTextHeight = kBuiltinManager.height;
TextMeasureFn gTextWidth = kBuiltinManager.textWidth;
TextCharWidthFn gTextCharWidth = kBuiltinManager.charWidth;
TextMeasureFn gTextFixedWidth = kBuiltinManager.fixedWidth;
TextValueFn gTextSpacing = kBuiltinManager.spacing;
TextMeasureFn gTextArea = kBuiltinManager.textArea;
TextValueFn gTextMaxWidth = kBuiltinManager.widest;

// Everything is checked in local storage and font is written last, so a refusal leaves it
// untouched. Its old tables are overwritten, not freed, hence the need for an empty font.
bool fontParse(const uint8_t* data, size_t size, Font& font) {
    if (!data || size < kFontHeaderSize) return false;
    const auto count = static_cast<int32_t>(byteReadLe32(data));
    const auto height = static_cast<int32_t>(byteReadLe32(data + 4));
    const auto spacing = static_cast<int32_t>(byteReadLe32(data + 8));
    if (count <= 0 || count > kFontMaxGlyphs || height <= 0 || height > kFontMaxHeight ||
        spacing < 0 || spacing > kFontMaxSpacing)
        return false;
    const size_t tableEnd = kFontHeaderSize + kFontGlyphEntrySize * count;
    if (size < tableEnd) return false;

    std::vector<FontGlyph> glyphs(count);
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kFontHeaderSize + kFontGlyphEntrySize * i;
        glyphs[i] = {static_cast<int32_t>(byteReadLe32(entry)), byteReadLe32(entry + 4)};
        if (glyphs[i].width < 0 || glyphs[i].width > kFontMaxGlyphWidth) return false;
        widest = std::max(widest, glyphs[i].width);
    }
    // Carries nothing but the height, which glyphBytes needs.
    Font probe;
    probe.height = height;
    const FontGlyph& last = glyphs.back();
    const uint64_t block = uint64_t{last.offset} + glyphBytes(probe, last.width);
    // The subtraction cannot wrap, since size was checked against tableEnd above.
    if (block > size - tableEnd) return false;
    for (const FontGlyph& g : glyphs)
        if (uint64_t{g.offset} + glyphBytes(probe, g.width) > block) return false;

    auto* table = static_cast<FontGlyph*>(memAlloc(sizeof(FontGlyph) * count));
    // A block of 0 bytes is valid when no glyph has any bitmap bytes; bitmaps then stays null.
    auto* bitmaps = block ? static_cast<uint8_t*>(memAlloc(block)) : nullptr;
    if (!table || (block && !bitmaps)) {
        memFree(table);
        memFree(bitmaps);
        return false;
    }
    std::copy(glyphs.begin(), glyphs.end(), table);
    if (block) std::memcpy(bitmaps, data + tableEnd, block);
    font.glyphCount = count;
    font.height = height;
    font.spacing = spacing;
    font.widest = widest;
    font.glyphs = table;
    font.bitmaps = bitmaps;
    font.bitmapSize = block;
    return true;
}

void fontFree(Font& font) {
    memFree(font.glyphs);
    memFree(font.bitmaps);
    font = Font{};
}

// Ranges include both ends: 0 to 9 collides with 9 to 12 but not with 10 to 19. As ranges never
// overlap, the first match in fontSet is the only one.
int fontRegisterManager(const FontManager& manager) {
    if (gManagerCount >= kFontManagerMax || manager.lowId > manager.highId || !manager.select)
        return -1;
    for (int i = 0; i < gManagerCount; ++i)
        if (manager.lowId <= gManagers[i].highId && gManagers[i].lowId <= manager.highId)
            return -1;
    gManagers[gManagerCount++] = manager;
    return 0;
}

namespace {

// The select function serves as the manager's identity, which keeps fontLoad from registering it
// twice.
bool builtinRegistered() {
    for (int i = 0; i < gManagerCount; ++i)
        if (gManagers[i].select == kBuiltinManager.select) return true;
    return false;
}

}  // namespace

int fontLoad(int fontId, const uint8_t* data, size_t size) {
    if (fontId < 0 || fontId >= kFontCount) return -1;
    Font& slot = gFonts[fontId];
    // Must come before fontFree, or drawing would go on reading freed tables. Even after a
    // successful load the font has to be selected again with fontSet.
    if (gActiveFont == &slot) gActiveFont = &gNoFont;
    fontFree(slot);
    if (!fontParse(data, size, slot)) return -1;
    if (!builtinRegistered()) fontRegisterManager(kBuiltinManager);
    return 0;
}

int fontInit() {
    fontExit();
    int first = -1;
    for (int id = 0; id < kFontCount; ++id) {
        char name[32];
        std::snprintf(name, sizeof name, "font%d.fon", id);
        std::vector<uint8_t> bytes;
        // Every id is tried even after one has loaded; the test of first comes last so that it
        // only decides which id is recorded.
        if (readFontFile(name, bytes) && fontLoad(id, bytes.data(), bytes.size()) == 0 &&
            first < 0)
            first = id;
    }
    if (first < 0) return -1;
    fontSet(first);
    return 0;
}

void fontExit() {
    for (Font& f : gFonts) fontFree(f);
    gActiveFont = &gNoFont;
    gCurrentFontId = 0;
    gManagerCount = 0;
    // The global pointers may still hold another manager's operations, so they go back to the
    // built-in ones, which now see gNoFont.
    installTextOperations(kBuiltinManager);
}

void fontSet(int fontId) {
    for (int i = 0; i < gManagerCount; ++i) {
        const FontManager& m = gManagers[i];
        if (fontId < m.lowId || fontId > m.highId) continue;
        m.select(fontId);
        installTextOperations(m);
        gCurrentFontId = fontId;
        return;
    }
}

int fontGetCurrent() { return gCurrentFontId; }

// The pointer stays valid as an address, but fontLoad for the same id and fontExit free the tables
// behind it.
const Font* fontGet(int fontId) {
    if (fontId < 0 || fontId >= kFontCount || gFonts[fontId].glyphCount == 0) return nullptr;
    return &gFonts[fontId];
}
