// The installer's smoothed fonts "font%d.aaf" (d = 0 to 15).
#include "Setup/fontmgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Setup/memdbg.h"
#include "VRK/archstream.h"
#include "VRK/color.h"

namespace {

/** Blend-table rows a coverage level can pick; higher levels draw with the last row. */
constexpr int kBlendRows = static_cast<int>(kColorBlendTableSize / kColorCount);
constexpr int kBlackRgb555 = 0;
constexpr uint32_t kColorByte = 0xFF;
/** Largest file read: the header, the table and 256 glyphs of the largest cell. */
constexpr long kAafMaxFileBytes = static_cast<long>(kAafGlyphDataAt) + 256L * kAafMaxCell * kAafMaxCell;

// Slot d holds the font of file number d. A slot counts as loaded exactly while its data pointer
// is set.
AafFont gFonts[kAafFonts];
bool gInitialised = false;
int gLoadedCount = 0;
// Points into gFonts or is null. Whoever empties a slot must also clear this when it points there.
AafFont* gSelected = nullptr;

uint16_t readBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Each byte is widened before the shift, since a first byte of 128 or more would overflow a signed
// int. Reading by bytes also works at any alignment and on any host byte order.
uint32_t readBe32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void freeFont(AafFont& f) {
    if (f.data) INST_FREE(f.data);
    // Zeroing clears the data pointer as well, so the slot reads as empty and freeing it again
    // does nothing.
    std::memset(&f, 0, sizeof f);
}

bool active() { return gInitialised && gSelected; }

// Drawing and measuring both take the advance from here, so the space has the header's width in
// both.
int advanceOf(const AafFont& f, unsigned char c) { return c == ' ' ? f.spaceWidth : f.glyphs[c].width; }

void drawGlyph(uint8_t* at, int pitch, const AafFont& f, unsigned char c, const uint8_t* blend) {
    const AafGlyph& g = f.glyphs[c];
    // The space advances by its own width but draws no more columns than its glyph has.
    const int columns = std::min<int>(advanceOf(f, c), g.width);
    const uint8_t* rows = f.data + g.offset;
    // Shorter glyphs are moved down to stand on the bottom of the cell: with a cell of 12 rows, a
    // glyph of 9 starts 3 rows down.
    uint8_t* out = at + static_cast<ptrdiff_t>(f.cellHeight - g.height) * pitch;
    for (int r = 0; r < g.height; ++r, out += pitch, rows += g.width)
        for (int x = 0; x < columns; ++x) {
            const int level = std::min<int>(rows[x], kBlendRows - 1);
            // Level 0 leaves the background untouched. Other levels pick a row of the table, and
            // the pixel already there picks the entry in that row.
            if (level) out[x] = blend[level * kColorCount + out[x]];
        }
}

}  // namespace

// The initialisers are matched by position, so their order must follow the members of FontManager.
const FontManager gInstallerFontManager{kAafFirstFontId,
                                        kAafLastFontId,
                                        fontmgrSelect,
                                        fontmgrTextToBuffer,
                                        fontmgrTextHeight,
                                        fontmgrTextWidth,
                                        fontmgrCharWidth,
                                        fontmgrMonoWidth,
                                        fontmgrSpacing,
                                        fontmgrTextSize,
                                        fontmgrMaxWidth};

void fontmgrSwap32(uint32_t* value) {
    if (value) *value = __builtin_bswap32(*value);
}

void fontmgrSwap16(uint16_t* value) {
    if (value) *value = __builtin_bswap16(*value);
}

int fontmgrParse(int index, const uint8_t* data, size_t size) {
    if (index < 0 || index >= kAafFonts) return -1;
    AafFont& f = gFonts[index];
    // The slot is about to be freed, so a selection of it is dropped. Parsing does not bring it
    // back; fontmgrSelect has to be called again.
    if (gSelected == &f) gSelected = nullptr;
    freeFont(f);
    if (!data || size < kAafGlyphDataAt || readBe32(data) != kAafMagic) return -1;
    // Everything is read into a separate record and copied to the slot only after all checks have
    // passed, so no half-read font is ever visible.
    AafFont probe{};
    probe.cellHeight = static_cast<int16_t>(readBe16(data + 4));
    probe.gap = static_cast<int16_t>(readBe16(data + 6));
    probe.spaceWidth = static_cast<int16_t>(readBe16(data + 8));
    probe.lineGap = static_cast<int16_t>(readBe16(data + 10));
    // The fields are read as signed 16-bit numbers, so 0x8000 and above come out negative and are
    // refused here.
    auto inCell = [](int v) { return v >= 0 && v <= kAafMaxCell; };
    if (!inCell(probe.cellHeight) || !inCell(probe.gap) || !inCell(probe.spaceWidth) || !inCell(probe.lineGap))
        return -1;
    const size_t dataSize = size - kAafGlyphDataAt;
    for (int c = 0; c < kAafGlyphs; ++c) {
        // The entry for character c starts at 12 + 8 * c, so "A" (65) is read at byte 532.
        const uint8_t* e = data + kAafHeaderBytes + kAafGlyphEntryBytes * c;
        AafGlyph& g = probe.glyphs[c];
        g.width = static_cast<int16_t>(readBe16(e));
        g.height = static_cast<int16_t>(readBe16(e + 2));
        g.offset = readBe32(e + 4);
        // The end of the glyph is summed in 64 bits so that it cannot wrap. Offset 4294967295 with
        // a 10 by 10 glyph gives 4294967395 and is refused; in 32 bits it would be 99.
        if (!inCell(g.width) || g.height < 0 || g.height > probe.cellHeight ||
            uint64_t{g.offset} + uint64_t(g.width) * uint64_t(g.height) > dataSize)
            return -1;
        probe.widest = std::max(probe.widest, g.width);
    }
    f = probe;
    f.dataSize = dataSize;
    // At least one byte is requested, because a font without glyph data still needs a non-null
    // pointer to count as loaded.
    f.data = static_cast<uint8_t*>(INST_MALLOC(dataSize ? dataSize : 1));
    if (dataSize) std::memcpy(f.data, data + kAafGlyphDataAt, dataSize);
    return 0;
}

int fontmgrLoad(int index) {
    if (index < 0 || index >= kAafFonts) return -1;
    char name[32];
    std::snprintf(name, sizeof name, "font%d.aaf", index);
    ArchiveStream* stream = archiveOpenFile(name, "rb");
    if (!stream) return -1;
    const long length = archiveGetLength(stream);
    int result = -1;
    // The length is bounded before it is used as an allocation size: from 2060 bytes, a complete
    // glyph table, up to 16648460.
    if (length >= static_cast<long>(kAafGlyphDataAt) && length <= kAafMaxFileBytes) {
        auto* bytes = static_cast<uint8_t*>(INST_MALLOC(static_cast<size_t>(length)));
        // The file is read as one item of its full length, so a short read does not return 1 and
        // nothing is parsed.
        if (archiveRead(bytes, static_cast<size_t>(length), 1, stream) == 1)
            result = fontmgrParse(index, bytes, static_cast<size_t>(length));
        INST_FREE(bytes);
    }
    archiveCloseFile(stream);
    return result;
}

int fontmgrInit() {
    // Starting from empty slots lets this be called again without leaking the fonts loaded before.
    fontmgrExit();
    int first = -1;
    for (int d = 0; d < kAafFonts; ++d) {
        // A file that is missing or refused is skipped, so gaps in the numbering are allowed.
        if (fontmgrLoad(d) != 0) continue;
        ++gLoadedCount;
        if (first < 0) first = d;
    }
    if (first < 0) return -1;
    // Must be set before the selection below, since fontmgrSelect ignores calls until then.
    gInitialised = true;
    fontmgrSelect(kAafFirstFontId + first);
    return 0;
}

// Pointers obtained from fontmgrGet are no longer valid after this.
void fontmgrExit() {
    for (AafFont& f : gFonts) freeFont(f);
    gInitialised = false;
    gLoadedCount = 0;
    gSelected = nullptr;
}

const AafFont* fontmgrGet(int index) {
    return index >= 0 && index < kAafFonts && gFonts[index].data ? &gFonts[index] : nullptr;
}

void fontmgrSelect(int id) {
    const int index = id - kAafFirstFontId;
    // A refused id keeps the earlier selection. Id 103 means slot 3.
    if (!gInitialised || index < 0 || index >= kAafFonts || !gFonts[index].data) return;
    gSelected = &gFonts[index];
}

int fontmgrTextHeight() { return active() ? gSelected->cellHeight + gSelected->lineGap : 0; }

int fontmgrTextWidth(const char* text) {
    if (!active() || !text) return 0;
    int width = 0;
    // The gap is added after the last character too, which matches the pen position
    // fontmgrTextToBuffer returns for proportional text. The cast keeps characters above 127 from
    // becoming negative indexes.
    for (const char* p = text; *p; ++p) width += advanceOf(*gSelected, static_cast<unsigned char>(*p)) + gSelected->gap;
    return width;
}

int fontmgrCharWidth(int character) {
    return active() ? advanceOf(*gSelected, static_cast<unsigned char>(character)) : 0;
}

int fontmgrMonoWidth(const char* text) { return text ? fontmgrMaxWidth() * static_cast<int>(std::strlen(text)) : 0; }

int fontmgrSpacing() { return active() ? gSelected->gap : 0; }

int fontmgrTextSize(const char* text) { return fontmgrTextWidth(text) * fontmgrTextHeight(); }

int fontmgrMaxWidth() {
    // This is the fixed-pitch cell, gap included: with gap 1, space 4 and widest glyph 9 it is 10.
    return active() ? gSelected->gap + std::max(gSelected->spaceWidth, gSelected->widest) : 0;
}

int fontmgrTextToBuffer(uint8_t* buffer, const char* text, int widthLimit, int pitch, uint32_t colorAndFlags) {
    if (!active() || !buffer || !text) return 0;
    const AafFont& f = *gSelected;
    // The shadow is drawn first, one pixel right and one down, so the text lands on top of it. Its
    // flag is removed for the inner call, which ends the recursion, while underline and fixed
    // pitch carry over. The buffer needs room for that extra row and column.
    if (colorAndFlags & kTextShadow)
        fontmgrTextToBuffer(buffer + pitch + 1, text, widthLimit, pitch,
                            (colorAndFlags & ~(kTextShadow | kColorByte)) | gColorIndexTable[kBlackRgb555]);
    const int colour = static_cast<int>(colorAndFlags & kColorByte);
    const bool mono = colorAndFlags & kTextFixedPitch;
    const int cell = fontmgrMaxWidth();
    // Once acquired, the table must be released with the same colour, so the paths after this
    // check all run to the release at the end.
    const uint8_t* blend = colorAcquireBlendTable(colour);
    if (!blend) return 0;
    int x = 0;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const int w = advanceOf(f, c);
        const int next = mono ? x + cell : x + w + f.gap;
        // The gap counts towards the limit, so a glyph that would fit without its gap still ends
        // the text.
        if (next > widthLimit) break;
        // In fixed pitch the glyph is centred in its cell without the gap: cell 10, gap 1 and
        // width 5 give an indent of 2.
        drawGlyph(buffer + (mono ? x + (cell - f.gap - w) / 2 : x), pitch, f, c, blend);
        x = next;
    }
    // The line fills the last row of the cell up to the pen position. Without the height check, a
    // cell of 0 rows would put it before the buffer.
    if ((colorAndFlags & kTextUnderline) && f.cellHeight > 0 && x > 0)
        std::memset(buffer + static_cast<ptrdiff_t>(f.cellHeight - 1) * pitch, colour, static_cast<size_t>(x));
    colorReleaseBlendTable(colour);
    return x;
}
