/*
 * Paints the installer's pictures as palette indices, all against the one palette that
 * setupArtPalette builds. Canvas holds a picture while it is painted: put stores an index
 * directly, while blend reads the colour already there, mixes in the new one and stores the
 * closest palette entry. Painting order therefore matters, with backgrounds first and text last.
 * Shades the palette lacks are imitated by ordered dithering with kBayer. The pictures use no
 * outside state, so the same fonts and texts give the same pixels.
 */
#include "tools/setupart/setupart.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
// Six levels in steps of 51 span 0 to 255 and fill entries 1 to 216.
constexpr int kCubeFirst = 1, kCubeLevels = 6, kCubeStep = 51;
// The ramp takes the rest, 217 to 255. Changing either count must keep the two ranges apart and
// within 256 entries.
constexpr int kRampFirst = 217, kRampCount = 39;
constexpr int kTransparent[3] = {0, 0, 48};
constexpr int kRampTop[3] = {6, 10, 34}, kRampBottom[3] = {70, 130, 200};
constexpr int kHorizonY = 300;
// Moves a channel by up to about 24 either way, so the dither spans nearly one cube step of 51.
constexpr double kPlanetDither = 26.0;
constexpr int kProgressW = 300, kProgressH = 16;
// A 4 x 4 ordered dither threshold map (0-15).
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Rgb {
    int r, g, b;
};

// Takes 0 to kRampCount - 1 and hits both end colours exactly; step 19 is halfway, at 38, 70, 117.
Rgb rampColour(int i) {
    auto mix = [i](int a, int b) { return a + (b - a) * i / (kRampCount - 1); };
    return {mix(kRampTop[0], kRampBottom[0]), mix(kRampTop[1], kRampBottom[1]), mix(kRampTop[2], kRampBottom[2])};
}

// Keeps only a reference to the palette, which must outlive the canvas. Pixels start at index 1,
// the cube's black, because 0 is the transparent entry.
struct Canvas {
    SetupArtPicture pic;
    const std::vector<uint8_t>& palette;
    Canvas(int w, int h, const std::vector<uint8_t>& p) : palette(p) {
        pic.width = w;
        pic.height = h;
        pic.pixels.assign(static_cast<size_t>(w) * h, 1);
    }
    void put(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) pic.pixels[static_cast<size_t>(y) * pic.width + x] = v;
    }
    // Has no range check, unlike put; callers must test the position first, as blend does.
    uint8_t get(int x, int y) const { return pic.pixels[static_cast<size_t>(y) * pic.width + x]; }
    Rgb rgbAt(int x, int y) const {
        const uint8_t* e = palette.data() + get(x, y) * 3;
        return {e[0], e[1], e[2]};
    }
    // Blends a colour over a pixel by coverage (0-1).
    // With spread, the colour is dithered by up to that much, for smooth shading on few
    // colours.
    void blend(int x, int y, Rgb c, double cover, double spread = 0) {
        // Rejecting points outside the picture lets callers draw across its edges. Zero coverage
        // must leave here too, or the dither offset would still alter the pixel.
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height || cover <= 0) return;
        Rgb under = rgbAt(x, y);
        // The map values 0 to 15 become offsets from -7.5/8 to +7.5/8 of the spread, which cancel
        // out over a 4 x 4 block.
        const double offset = spread * (kBayer[y & 3][x & 3] - 7.5) / 8.0;
        auto m = [cover, offset](int a, int b) {
            return std::clamp(static_cast<int>(std::lround(a + (b - a) * cover + offset)), 0, 255);
        };
        put(x, y, setupArtNearest(palette, m(under.r, c.r), m(under.g, c.g), m(under.b, c.b)));
    }
    void fill(int x, int y, int w, int h, uint8_t v) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) put(col, row, v);
    }
};

// The text's width in a font (advances and gaps).
int textWidth(const AafWriterFont& f, const std::string& text) {
    int w = 0;
    // The unsigned type keeps bytes above 127 from becoming negative glyph indices. The gap after
    // the last character is counted as well.
    for (unsigned char c : text) w += (c == ' ' ? f.spaceWidth : f.glyphs[c].width) + f.gap;
    return w;
}

void drawText(Canvas& cv, const AafWriterFont& f, const std::string& text, int x, int y, Rgb colour) {
    for (unsigned char c : text) {
        const AafWriterGlyph& g = f.glyphs[c];
        // Glyphs shorter than the cell stand on its bottom edge, so y is the top of the cell and
        // not of each glyph.
        const int top = y + f.cellHeight - g.height;
        for (int r = 0; r < g.height; ++r)
            for (int col = 0; col < g.width; ++col)
                cv.blend(x + col, top + r, colour,
                         g.levels[static_cast<size_t>(r) * g.width + col] / static_cast<double>(kAafWriterFullLevel));
        // This advance must stay the same as in textWidth, or centred text drifts off centre.
        x += (c == ' ' ? f.spaceWidth : g.width) + f.gap;
    }
}

void drawCentredText(Canvas& cv, const AafWriterFont& f, const std::string& text, int y, Rgb colour, Rgb shadow) {
    const int x = (cv.pic.width - textWidth(f, text)) / 2;
    // The shadow goes first so that the text covers it where they overlap.
    drawText(cv, f, text, x + 2, y + 2, shadow);
    drawText(cv, f, text, x, y, colour);
}

// A dithered vertical run through the sky ramp: position 0 (top) to 1 (bottom).
uint8_t rampAt(double t, int x, int y) {
    const double scaled = std::clamp(t, 0.0, 1.0) * (kRampCount - 1);
    int base = static_cast<int>(scaled);
    const double fraction = scaled - base;
    // The fraction decides how many pixels of a 4 x 4 block take the next step. A t of 0.51 gives
    // 19.38, and 0.38 x 16 is about 6.1, so the six cells with thresholds 0 to 5 move up to step
    // 20.
    if (fraction * 16.0 > kBayer[y & 3][x & 3] + 0.5 && base < kRampCount - 1) ++base;
    return static_cast<uint8_t>(kRampFirst + base);
}

}  // namespace

std::vector<uint8_t> setupArtPalette() {
    std::vector<uint8_t> p(768, 0);
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(kTransparent[c]);
    // Blue changes fastest, so a cube colour sits at 1 + 36r + 6g + b; white, with all levels 5,
    // is entry 216.
    int i = kCubeFirst;
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b, ++i) {
                p[i * 3] = static_cast<uint8_t>(r * kCubeStep);
                p[i * 3 + 1] = static_cast<uint8_t>(g * kCubeStep);
                p[i * 3 + 2] = static_cast<uint8_t>(b * kCubeStep);
            }
    for (int k = 0; k < kRampCount; ++k) {
        Rgb c = rampColour(k);
        p[(kRampFirst + k) * 3] = static_cast<uint8_t>(c.r);
        p[(kRampFirst + k) * 3 + 1] = static_cast<uint8_t>(c.g);
        p[(kRampFirst + k) * 3 + 2] = static_cast<uint8_t>(c.b);
    }
    return p;
}

uint8_t setupArtNearest(const std::vector<uint8_t>& palette, int red, int green, int blue) {
    int best = 1;
    long bestDistance = -1;
    // Starts at 1 so that no drawn colour turns into the transparent entry.
    for (int i = 1; i < 256; ++i) {
        const long dr = palette[i * 3] - red, dg = palette[i * 3 + 1] - green, db = palette[i * 3 + 2] - blue;
        // A squared distance that weighs green errors most and blue least. On a tie the lower
        // index stays.
        const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

SetupArtPicture setupArtBackground(const AafWriterFont& titleFont, const AafWriterFont& captionFont,
                                   const std::string& title, const std::string& caption) {
    const std::vector<uint8_t> palette = setupArtPalette();
    // Sky and ground together set every pixel; the later steps blend over them.
    Canvas cv(kScreenW, kScreenH, palette);
    // Sky: deep navy at the top, lighter towards the horizon.
    for (int y = 0; y < kHorizonY; ++y)
        for (int x = 0; x < kScreenW; ++x) cv.put(x, y, rampAt(std::pow(y / double(kHorizonY), 1.4), x, y));
    // Ground: dark again away from the horizon, with a perspective grid.
    for (int y = kHorizonY; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            cv.put(x, y, rampAt(0.55 * (1.0 - (y - kHorizonY) / double(kScreenH - kHorizonY)), x, y));
    const Rgb grid{60, 200, 220};
    for (int k = -14; k <= 14; ++k) {  // lines running to the vanishing point
        const double bottomX = kScreenW / 2 + k * 70;
        for (int y = kHorizonY; y < kScreenH; ++y) {
            const double t = (y - kHorizonY) / double(kScreenH - kHorizonY);
            // Line k = 2 ends at x 460 and passes 390 halfway down. The outer lines leave the
            // picture, where blend drops them.
            const double x = kScreenW / 2 + (bottomX - kScreenW / 2) * t;
            // The line's weight is shared between two neighbouring columns for a smooth slope.
            // floor is needed left of the picture: a cast would turn -0.5 into 0 and make the
            // first share exceed 1.
            const int xi = static_cast<int>(std::floor(x));
            cv.blend(xi, y, grid, 0.35 * t * (1.0 - (x - xi)));
            cv.blend(xi + 1, y, grid, 0.35 * t * (x - xi));
        }
    }
    for (int n = 1; n < 12; ++n) {  // cross lines, closer together towards the horizon
        // Squaring n spreads the rows out towards the viewer: 301 for n = 1, 337 for 5, 448 for
        // 10.
        const int y = kHorizonY + static_cast<int>((kScreenH - kHorizonY) * (n * n) / 121.0);
        for (int x = 0; x < kScreenW; ++x) cv.blend(x, y, grid, 0.08 + 0.25 * n / 12.0);
    }
    // Horizon glow and a ringed planet at the upper right.
    for (int y = kHorizonY - 12; y < kHorizonY + 3; ++y)
        for (int x = 0; x < kScreenW; ++x)
            cv.blend(x, y, Rgb{140, 220, 255}, 0.5 * (1.0 - std::abs(y - (kHorizonY - 2)) / 12.0));
    const double px = 520, py = 150, pr = 46;
    for (int y = 90; y < 215; ++y)
        for (int x = 440; x < 610; ++x) {
            const double d = std::hypot(x - px, y - py);
            if (d < pr + 1) {
                // Light falls from the upper left: the centre gets 0.35, and the far lower right
                // is held at 0.1.
                const double light = std::clamp(0.35 + 0.65 * ((px - x) + (py - y)) / (2 * pr), 0.1, 1.0);
                cv.blend(x, y, Rgb{static_cast<int>(200 * light), static_cast<int>(120 * light), static_cast<int>(70 * light)},
                         std::clamp(pr + 1 - d, 0.0, 1.0), kPlanetDither);
            }
            // A flattened, slanted ellipse; the band kept below lies between about 28.5 and 34.5
            // on this measure.
            const double ring = std::hypot((x - px) / 1.9, (y - py) / 0.45 + (x - px) * 0.35);
            // Hides the ring's upper half where the disc covers it, so the ring seems to pass
            // behind the planet and then in front.
            const bool behind = (y - py) < 0 && d < pr;
            if (!behind && ring > pr * 0.62 && ring < pr * 0.75)
                cv.blend(x, y, Rgb{230, 200, 150}, 0.6);
        }
    // Stars, from a fixed sequence.
    uint32_t seed = 0x2F6E2B1u;
    for (int s = 0; s < 140; ++s) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the int is never negative and neither is the remainder. It
        // also avoids the low bits, which repeat soonest in this kind of generator.
        const int x = static_cast<int>(seed >> 8) % kScreenW;
        seed = seed * 1664525u + 1013904223u;
        // Keeps stars in rows 0 to 259, clear of the horizon glow.
        const int y = static_cast<int>(seed >> 8) % (kHorizonY - 40);
        const double bright = 0.3 + (seed & 0xFF) / 400.0;
        // A star too near the planet is skipped only after both numbers are drawn, so the sequence
        // for the others does not shift.
        if (std::hypot(x - px, y - py) > pr + 6) cv.blend(x, y, Rgb{255, 255, 240}, bright);
    }
    drawCentredText(cv, titleFont, title, 28, Rgb{255, 214, 96}, Rgb{0, 0, 0});
    drawCentredText(cv, captionFont, caption, 28 + titleFont.cellHeight + 6, Rgb{200, 230, 255}, Rgb{0, 0, 0});
    return cv.pic;
}

SetupArtPicture setupArtProgressEmpty() {
    const std::vector<uint8_t> palette = setupArtPalette();
    Canvas cv(kProgressW, kProgressH, palette);
    // Later fills win at the corners: the top left stays black, while the other three take the
    // light edge colour.
    cv.fill(0, 0, kProgressW, kProgressH, setupArtNearest(palette, 12, 20, 40));
    cv.fill(0, 0, kProgressW, 1, setupArtNearest(palette, 0, 0, 0));
    cv.fill(0, 0, 1, kProgressH, setupArtNearest(palette, 0, 0, 0));
    cv.fill(0, kProgressH - 1, kProgressW, 1, setupArtNearest(palette, 120, 160, 200));
    cv.fill(kProgressW - 1, 0, 1, kProgressH, setupArtNearest(palette, 120, 160, 200));
    return cv.pic;
}

SetupArtPicture setupArtProgressFull() {
    const std::vector<uint8_t> palette = setupArtPalette();
    Canvas cv(kProgressW, kProgressH, palette);
    for (int y = 0; y < kProgressH; ++y)
        for (int x = 0; x < kProgressW; ++x) {
            // Brightest about a third of the way down: roughly 0.98 in row 5, falling to 0.40 in
            // row 15.
            const double shine = 1.0 - std::abs(y - kProgressH / 3.0) / kProgressH;
            const int r = static_cast<int>(20 + 60 * shine), g = static_cast<int>(120 + 120 * shine),
                      b = static_cast<int>(180 + 75 * shine);
            cv.put(x, y, setupArtNearest(palette, r, g, std::min(b, 255)));
        }
    // Same size and edges as the empty bar, so one can replace the other without the frame moving.
    cv.fill(0, 0, kProgressW, 1, setupArtNearest(palette, 0, 0, 0));
    cv.fill(0, 0, 1, kProgressH, setupArtNearest(palette, 0, 0, 0));
    cv.fill(0, kProgressH - 1, kProgressW, 1, setupArtNearest(palette, 120, 160, 200));
    cv.fill(kProgressW - 1, 0, 1, kProgressH, setupArtNearest(palette, 120, 160, 200));
    return cv.pic;
}

SetupArtPicture setupArtCursor() {
    // B outline, W body, . transparent.
    static const char* const kRows[] = {
        "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......",
        "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWBBBBB",
        "BWWWBWWB....", "BWWB.BWWB...", "BWB..BWWB...", "BB....BWWB..", "B.....BWWB..", ".......BWWB.",
        ".......BBB..."};
    const std::vector<uint8_t> palette = setupArtPalette();
    SetupArtPicture pic;
    pic.width = 12;
    pic.height = static_cast<int>(std::size(kRows));
    // Starts from the transparent index 0, which is why the cursor does not use Canvas with its
    // black ground.
    pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height, 0);
    const uint8_t black = setupArtNearest(palette, 0, 0, 0), white = setupArtNearest(palette, 255, 255, 255);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width && kRows[y][x]; ++x)
            pic.pixels[static_cast<size_t>(y) * pic.width + x] =
                kRows[y][x] == 'B' ? black : kRows[y][x] == 'W' ? white : 0;
    return pic;
}
