/*
 * Draws vector shapes on a cairo surface and turns the result into palette indices for resource
 * files. Shape methods build a path and pass it to finish, which fills and outlines it; indices
 * then reads the surface back, undoes the premultiplied alpha, picks out clear and team pixels and
 * looks the rest up through ArtNearestIndex. That lookup uses a table built once from the default
 * palette. Block lettering from a small built-in font can go either straight into a paletted
 * Picture or onto a canvas. The ArtAdd functions pass either kind of art to the resource writer
 * under the name of its id.
 */
#include "tools/artcanvas/artcanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "VRK/color.h"
#include "core/resourceids.h"
#include "tools/colortable/colortable.h"

namespace {

// Out of an alpha of 255: a pixel with alpha 127 stays clear, one with 128 is drawn opaque.
constexpr int kHalfCovered = 128;
// Allowed difference per channel. Around the key 0x000033 that takes in red and green 0 to 6 and
// blue 45 to 57.
constexpr int kTeamTolerance = 6;
constexpr int kPaletteStep = 51;  // one step of the palette's colour cube

/** The RGB555-to-index table of the game's palette with the clear and team entries left out.
 *  The colour module builds it; its global tables are put back as they were. */
const std::array<uint8_t, kColorIndexTableSize>& indexTable() {
    // Built on the first call and kept until the program ends, so the colour module's globals are
    // disturbed only once.
    static const std::unique_ptr<std::array<uint8_t, kColorIndexTableSize>> table = [] {
        // The globals are saved end to end in one buffer. The restoring loop below must list the
        // same arrays with the same sizes in the same order, since it finds each one by a running
        // offset.
        auto saved = std::make_unique<std::vector<uint8_t>>();
        for (auto [p, n] : {std::pair<uint8_t*, size_t>{gCurrentPalette, kColorPaletteBytes},
                            {gColorMapped, kColorCount},
                            {gColorIndexTable, kColorIndexTableSize},
                            {gColorIntensityTable, kColorPairTableSize},
                            {gColorMixAddTable, kColorPairTableSize},
                            {gColorMixMultiplyTable, kColorPairTableSize}})
            saved->insert(saved->end(), p, p + n);
        const std::vector<uint8_t> palette = colortableDefaultPalette();
        uint8_t skip[kColorCount] = {};
        skip[kArtClearIndex] = skip[kArtTeamIndex] = 1;
        // Overwrites the module's global tables, so the result has to be copied out before they
        // are restored. Entries marked in skip are never chosen as a nearest colour.
        colorBuildInverseMap(palette.data(), skip);
        auto t = std::make_unique<std::array<uint8_t, kColorIndexTableSize>>();
        std::memcpy(t->data(), gColorIndexTable, kColorIndexTableSize);
        size_t at = 0;
        for (auto [p, n] : {std::pair<uint8_t*, size_t>{gCurrentPalette, kColorPaletteBytes},
                            {gColorMapped, kColorCount},
                            {gColorIndexTable, kColorIndexTableSize},
                            {gColorIntensityTable, kColorPairTableSize},
                            {gColorMixAddTable, kColorPairTableSize},
                            {gColorMixMultiplyTable, kColorPairTableSize}}) {
            std::memcpy(p, saved->data() + at, n);
            at += n;
        }
        return t;
    }();
    return *table;
}

// Thresholds of the ordered dither: each value from 0 to 15 occurs once, spread so that
// neighbouring pixels get very different offsets.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int clampByte(double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

}  // namespace

// Keeps the top five bits of each channel, so eight neighbouring levels share one entry: (255,
// 128, 0) becomes (31, 16, 0), which is table position 32256. Values outside 0 to 255 are clamped
// first.
uint8_t ArtNearestIndex(int red, int green, int blue) {
    const int r = clampByte(red) >> 3, g = clampByte(green) >> 3, b = clampByte(blue) >> 3;
    return indexTable()[size_t((r << 10) | (g << 5) | b)];
}

// The members are initialised in the order they are declared, so surface_ exists when cairo_create
// needs it. A new ARGB32 surface is fully transparent, which is why pixels never drawn on come out
// as the clear index.
ArtCanvas::ArtCanvas(int width, int height)
    : w_(width), h_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

ArtCanvas::~ArtCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// The source stays set in the cairo context until the next call, so callers set it right before
// each fill or stroke. 0x000033 becomes (0, 0, 0.2).
void ArtCanvas::colour(ArtRgb c, double alpha) const {
    cairo_set_source_rgba(cr_, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
}

void ArtCanvas::clear(ArtRgb c) const {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    colour(c);
    // SOURCE replaces the pixels, alpha included, instead of blending over them. The restore puts
    // back the caller's operator, source and matrix.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

namespace {
// Uses up the current path, so the next shape starts with an empty one. The outline is stroked
// over the fill and centred on the edge: a rectangle 10 wide with an outline of 2 covers 12.
void finish(const ArtCanvas& c, ArtRgb fill, double outline, ArtRgb ink) {
    c.colour(fill);
    if (outline > 0) {
        // The plain fill would drop the path that the stroke still needs.
        cairo_fill_preserve(c.cr());
        c.colour(ink);
        cairo_set_line_width(c.cr(), outline);
        cairo_stroke(c.cr());
    } else {
        cairo_fill(c.cr());
    }
}
}  // namespace

void ArtCanvas::rect(double x, double y, double w, double h, ArtRgb fill, double outline, ArtRgb ink) const {
    cairo_rectangle(cr_, x, y, w, h);
    finish(*this, fill, outline, ink);
}

void ArtCanvas::roundRect(double x, double y, double w, double h, double r, ArtRgb fill, double outline,
                          ArtRgb ink) const {
    // A larger radius would make the corner arcs overlap: a 10 x 4 box asked for radius 5 gets 2.
    r = std::fmin(r, std::fmin(w, h) / 2);
    // Without a new sub-path, cairo would draw a line from any current point to the first arc. The
    // four arcs then run round from the top right corner, joined by straight edges.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
    finish(*this, fill, outline, ink);
}

void ArtCanvas::ellipse(double cx, double cy, double rx, double ry, ArtRgb fill, double outline, ArtRgb ink) const {
    // A scale of zero would put the cairo context into an error state, after which nothing more
    // would be drawn.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, as it is not part of the saved state. Restoring before finish
    // keeps the outline equally thick all round instead of stretched by rx and ry.
    cairo_restore(cr_);
    finish(*this, fill, outline, ink);
}

void ArtCanvas::polygon(const ArtPoints& points, ArtRgb fill, double outline, ArtRgb ink) const {
    if (points.size() < 3) return;
    cairo_move_to(cr_, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].first, points[i].second);
    cairo_close_path(cr_);
    finish(*this, fill, outline, ink);
}

// The round caps set in the constructor carry the stroke half its width beyond both end points.
void ArtCanvas::line(double x0, double y0, double x1, double y1, double width, ArtRgb c) const {
    path({{x0, y0}, {x1, y1}}, width, c);
}

void ArtCanvas::path(const ArtPoints& points, double width, ArtRgb c) const {
    if (points.size() < 2) return;
    cairo_move_to(cr_, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].first, points[i].second);
    colour(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

namespace {
/** An ARGB32 pixel as an RGB colour (premultiplication undone) and its coverage. */
ArtRgb unpremultiplied(uint32_t argb, bool* covered) {
    const uint32_t a = argb >> 24;
    if (covered) *covered = a >= kHalfCovered;
    // A transparent pixel holds no colour to recover, and dividing by its alpha would fail.
    if (a == 0) return 0;
    // Cairo stores each channel multiplied by alpha: a stored red of 64 at alpha 128 gives 64 *
    // 255 / 128 = 127. The limit of 255 below keeps a channel larger than its alpha from spilling
    // into the next one.
    const uint32_t r = ((argb >> 16) & 0xFF) * 255 / a, g = ((argb >> 8) & 0xFF) * 255 / a, b = (argb & 0xFF) * 255 / a;
    return ArtRgb(std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u));
}
}  // namespace

// x and y must lie inside the canvas, as they are not checked here. The flush makes cairo finish
// pending drawing before the memory is read.
ArtRgb ArtCanvas::pixel(int x, int y, bool* covered) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    uint32_t argb;
    std::memcpy(&argb, data + size_t(y) * size_t(cairo_image_surface_get_stride(surface_)) + size_t(x) * 4, 4);
    return unpremultiplied(argb, covered);
}

// Decides each pixel in turn: too little coverage leaves the clear index, a colour close to the
// team key becomes teamIndex, and anything else is dithered and looked up.
Bytes ArtCanvas::indices(double dither, uint8_t teamIndex) const {
    Bytes out(size_t(w_) * size_t(h_), kArtClearIndex);
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const size_t stride = size_t(cairo_image_surface_get_stride(surface_));
    const int teamR = int(kArtTeam >> 16), teamG = int((kArtTeam >> 8) & 0xFF), teamB = int(kArtTeam & 0xFF);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            uint32_t argb;
            std::memcpy(&argb, data + size_t(y) * stride + size_t(x) * 4, 4);
            bool covered = false;
            const ArtRgb c = unpremultiplied(argb, &covered);
            if (!covered) continue;
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            uint8_t& at = out[size_t(y) * size_t(w_) + size_t(x)];
            // Tested before the dither, which could otherwise push a team pixel beyond the
            // tolerance. ArtNearestIndex cannot return the team entry, so ordinary dark blues do
            // not turn into team colour by way of the lookup.
            if (std::abs(r - teamR) <= kTeamTolerance && std::abs(g - teamG) <= kTeamTolerance &&
                std::abs(b - teamB) <= kTeamTolerance) {
                at = teamIndex;
                continue;
            }
            // With dither 1 the offset runs from about -23.9 (threshold 0) to +23.9 (threshold
            // 15), just under half a palette step each way. With dither 0 it is 0 everywhere.
            const double d = dither * kPaletteStep * ((kBayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5);
            at = ArtNearestIndex(clampByte(r + d), clampByte(g + d), clampByte(b + d));
        }
    return out;
}

// Positions outside the canvas are ignored. The surface is flushed before its memory is changed
// and marked dirty afterwards, so that cairo takes notice of the direct write. At full alpha the
// premultiplied colour equals the plain one.
void ArtCanvas::setPixel(int x, int y, ArtRgb c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    cairo_surface_flush(surface_);
    const uint32_t argb = 0xFF000000u | c;
    std::memcpy(cairo_image_surface_get_data(surface_) + size_t(y) * size_t(cairo_image_surface_get_stride(surface_)) +
                    size_t(x) * 4,
                &argb, 4);
    cairo_surface_mark_dirty(surface_);
}

bool ArtCanvas::writePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::string ArtResourceName(int id) {
    return id >= 0 && id < kResourceIdCount ? kResourceNameTable[id] : std::string();
}

// Takes the default teamIndex of indices, so areas painted in the team key keep the index that
// unit drawing replaces.
void ArtAddImage(ResourceFileWriter& w, int id, const ArtCanvas& c, int hotX, int hotY, double dither) {
    w.addImage(ArtResourceName(id), c.width(), c.height(), hotX, hotY, 0, c.indices(dither));
}

void ArtAddPicture(ResourceFileWriter& w, int id, const ArtCanvas& c, const Bytes& palette, int x, int y,
                   double dither) {
    w.addPicture(ArtResourceName(id), x, y, c.width(), c.height(), palette, c.indices(dither));
}

// The pixels of a Picture are palette indices already, so they go out as they are, with no team
// key or dither step.
void ArtAddImage(ResourceFileWriter& w, int id, const Picture& p, int hotX, int hotY) {
    w.addImage(ArtResourceName(id), p.w, p.h, hotX, hotY, 0, p.px);
}

void ArtAddPicture(ResourceFileWriter& w, const Bytes& palette, int id, int x, int y, const Picture& p) {
    w.addPicture(ArtResourceName(id), x, y, p.w, p.h, palette, p.px);
}

namespace {

// One character, rows from top to bottom. The low five bits of a row are its pixels, 0x10 being
// the leftmost: 'L' is six rows of 0x10 above a full 0x1F.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
};
constexpr int kGlyphW = 5, kGlyphH = 7;

// Returns null for a character without a glyph, such as a space. The drawing loops skip it but
// still advance, which leaves a gap one letter wide.
const Glyph* glyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

// Each letter takes five columns and a gap, less the gap after the last: "AB" at scale 2 is 2 * 6
// * 2 - 2 = 22 pixels. An empty text gives -scale.
int ArtLetteringWidth(const char* text, int scale) { return int(std::strlen(text)) * (kGlyphW + 1) * scale - scale; }

void ArtLetter(Picture& p, const char* text, int x, int y, int scale, uint8_t colour, int shadow) {
    // Pass 0 draws the whole text in the shadow colour, one pixel right and down at any scale;
    // pass 1 draws the letters over it. A negative shadow starts at pass 1.
    for (int pass = shadow < 0 ? 1 : 0; pass < 2; ++pass) {
        const int off = pass == 0 ? 1 : 0;
        const uint8_t c = pass == 0 ? uint8_t(shadow) : colour;
        int cx = x;
        for (const char* t = text; *t; ++t, cx += (kGlyphW + 1) * scale) {
            const Glyph* g = glyphOf(*t);
            if (!g) continue;
            for (int row = 0; row < kGlyphH; ++row)
                for (int col = 0; col < kGlyphW; ++col)
                    if (g->rows[row] & (0x10 >> col)) p.fill(cx + col * scale + off, y + row * scale + off, scale, scale, c);
        }
    }
}

void ArtLetterCentred(Picture& p, const char* text, int cx, int y, int scale, uint8_t colour, int shadow) {
    // "AB" at scale 2 centred on 100 starts at 100 - 22 / 2 = 89.
    ArtLetter(p, text, cx - ArtLetteringWidth(text, scale) / 2, y, scale, colour, shadow);
}

void ArtLetterBlocks(const ArtCanvas& c, const char* text, double cx, double y, double cell, ArtRgb fill, ArtRgb ink) {
    // The width is taken in font pixels and then scaled by the cell: "AB" with cells of 10 is 110
    // wide and starts 55 left of cx.
    const double left = cx - ArtLetteringWidth(text, 1) * cell / 2;
    const double rim = cell * 0.14;
    // Passes: the shadow, the ink round every block, the blocks (so a letter's strokes run
    // solid), and the light on the top of each stroke.
    for (int pass = 0; pass < 4; ++pass) {
        double x = left;
        for (const char* t = text; *t; ++t, x += (kGlyphW + 1) * cell) {
            const Glyph* g = glyphOf(*t);
            if (!g) continue;
            for (int row = 0; row < kGlyphH; ++row)
                for (int col = 0; col < kGlyphW; ++col) {
                    if (!(g->rows[row] & (0x10 >> col))) continue;
                    const double bx = x + col * cell, by = y + row * cell;
                    cairo_t* cr = c.cr();
                    if (pass == 0) {
                        c.colour(0x000000, 0.6);
                        cairo_rectangle(cr, bx + cell * 0.35, by + cell * 0.35, cell, cell);
                    } else if (pass == 1) {
                        c.colour(ink);
                        // Wider than the block by the rim on every side; pass 2 covers the middle,
                        // leaving ink visible only along the outer edges of the strokes.
                        cairo_rectangle(cr, bx - rim, by - rim, cell + 2 * rim, cell + 2 * rim);
                    } else if (pass == 2) {
                        c.colour(fill);
                        cairo_rectangle(cr, bx, by, cell, cell);
                    } else {
                        // Only a block with none directly above it gets the light. In 'T' the five
                        // blocks of the top bar are lit and the stem below is not.
                        if (row > 0 && (g->rows[row - 1] & (0x10 >> col))) continue;
                        c.colour(0xFFFFFF, 0.5);
                        cairo_rectangle(cr, bx, by, cell, cell * 0.22);
                    }
                    cairo_fill(cr);
                }
        }
    }
}
