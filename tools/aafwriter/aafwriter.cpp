/*
 * Turns a bitmap font into glyphs of coverage levels and serialises them. Each glyph is doubled
 * once per scale step and then halved by averaging, so scale 1 keeps the original size and scale 2
 * ends at twice it. The file entry point unpacks and parses a PCF font, then hands it to the same
 * conversion; encoding is a separate last step on the finished font.
 */
#include "tools/aafwriter/aafwriter.h"

#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t kMagic = 0x41414646;
constexpr int kCodes = 256;
constexpr int kBlockPixels = 4;  // a 2 x 2 block

// Ink is stored row by row, one byte per pixel, and must be 0 or 1 for the averaged levels to stay
// within range. Reads outside the plane give 0, so border pixels need no special case.
struct Plane {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
    uint8_t at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? ink[static_cast<size_t>(y) * width + x] : 0;
    }
};

// Edge-directed doubling: each pixel becomes 2 x 2, and a corner takes the colour of its two
// neighbours when they agree and the other two do not, so steps become slopes.
Plane doubled(const Plane& p) {
    Plane out{p.width * 2, p.height * 2, std::vector<uint8_t>(static_cast<size_t>(p.width) * p.height * 4)};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t c = p.at(x, y), up = p.at(x, y - 1), right = p.at(x + 1, y), left = p.at(x - 1, y),
                          down = p.at(x, y + 1);
            // Corners run top left, top right, bottom left, bottom right. A blank pixel with ink
            // above and to the left, but none right or below, becomes 1, 0, 0, 0: a quarter of the
            // step is filled.
            uint8_t e[4] = {c, c, c, c};
            if (left == up && left != down && up != right) e[0] = up;
            if (up == right && up != left && right != down) e[1] = right;
            if (down == left && down != right && left != up) e[2] = left;
            if (right == down && right != up && down != left) e[3] = down;
            for (int i = 0; i < 4; ++i)
                out.ink[static_cast<size_t>(y * 2 + i / 2) * out.width + x * 2 + i % 2] = e[i];
        }
    return out;
}

// 2 x 2 blocks averaged into coverage levels 0 to 7.
AafWriterGlyph averaged(const Plane& p) {
    AafWriterGlyph g;
    g.width = p.width / 2;
    g.height = p.height / 2;
    g.levels.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // Adding half the divisor rounds to the nearest level: 0, 1, 2, 3 or 4 inked pixels
            // give 0, 2, 4, 5 or 7.
            int covered = p.at(2 * x, 2 * y) + p.at(2 * x + 1, 2 * y) + p.at(2 * x, 2 * y + 1) + p.at(2 * x + 1, 2 * y + 1);
            g.levels[static_cast<size_t>(y) * g.width + x] =
                static_cast<uint8_t>((covered * kAafWriterFullLevel + kBlockPixels / 2) / kBlockPixels);
        }
    return g;
}

// Only the height shrinks; the width stays even when no row is left, and the caller decides what a
// blank glyph's width should be.
void dropBlankTopRows(AafWriterGlyph& g) {
    int blank = 0;
    while (blank < g.height) {
        bool empty = true;
        for (int x = 0; x < g.width && empty; ++x) empty = g.levels[static_cast<size_t>(blank) * g.width + x] == 0;
        if (!empty) break;
        ++blank;
    }
    if (blank == g.height) {  // no ink: no rows at all
        g.height = 0;
        g.levels.clear();
        return;
    }
    g.levels.erase(g.levels.begin(), g.levels.begin() + static_cast<ptrdiff_t>(blank) * g.width);
    g.height -= blank;
}

// Keeps the low 16 bits only, so -1 is written as FF FF and a value above 65535 loses its upper
// part.
void putBe16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    putBe16(out, static_cast<int>(v >> 16));
    putBe16(out, static_cast<int>(v & 0xFFFF));
}

}  // namespace

AafWriterFont aafWriterFromBitmap(const BitmapFont& source, int scale, int spaceWidth, int gap, int lineGap) {
    // Trimming changes the font in place, so it works on a copy, and the height is read only
    // afterwards.
    BitmapFont font = source;
    fontWriterTrim(font, spaceWidth);
    AafWriterFont out;
    // Cell height and space width are multiplied by the scale, while both gaps are taken as given.
    // Glyphs grow by powers of two instead, which matches the multiplication at scales 1 and 2 but
    // not at 3.
    out.cellHeight = font.height * scale;
    out.gap = gap;
    out.spaceWidth = spaceWidth * scale;
    out.lineGap = lineGap;
    for (int c = 0; c < kCodes && c < static_cast<int>(font.glyphs.size()); ++c) {
        const BitmapGlyph& b = font.glyphs[c];
        if (b.width <= 0) continue;
        Plane p{b.width, font.height, b.pixels};
        for (int s = 0; s < scale; ++s) p = doubled(p);
        AafWriterGlyph g = averaged(p);
        dropBlankTopRows(g);
        // The space becomes 0 x 0, since its width is carried by the font's spaceWidth field.
        if (g.height == 0) g.width = c == ' ' ? 0 : g.width;  // blank glyphs keep their advance
        out.glyphs[c] = g;
    }
    return out;
}

bool aafWriterFromPcfFile(const std::string& path, int scale, int spaceWidth, int gap, int lineGap,
                          AafWriterFont& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> pcf;
    BitmapFont font;
    if (!fontWriterUnpack(packed, pcf)) {
        error = "damaged gzip data in " + path;
        return false;
    }
    if (!fontWriterReadPcf(pcf, font, error)) return false;
    // Assigned only once everything has succeeded, so a failure leaves the caller's font
    // untouched.
    out = aafWriterFromBitmap(font, scale, spaceWidth, gap, lineGap);
    return true;
}

std::vector<uint8_t> aafWriterEncode(const AafWriterFont& font) {
    std::vector<uint8_t> out;
    putBe32(out, kMagic);
    putBe16(out, font.cellHeight);
    putBe16(out, font.gap);
    putBe16(out, font.spaceWidth);
    putBe16(out, font.lineGap);
    std::vector<uint8_t> data;
    for (int c = 0; c < kCodes; ++c) {
        // A font with fewer than 256 glyphs is filled up with empty ones, so the table has a fixed
        // length of 256 entries of 8 bytes.
        const AafWriterGlyph& g = c < static_cast<int>(font.glyphs.size()) ? font.glyphs[c] : AafWriterGlyph{};
        putBe16(out, g.width);
        putBe16(out, g.height);
        // The offset counts from the start of the level data, not of the file, and is taken before
        // this glyph's levels are added. If the first glyph is 5 x 8, it gets 0 and the next gets
        // 40.
        putBe32(out, static_cast<uint32_t>(data.size()));
        data.insert(data.end(), g.levels.begin(), g.levels.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
