#include "tools/gamedata/gamedata.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/colortable/colortable.h"
#include "tools/gamedata/campaignart.h"
#include "tools/gamedata/gamesetupart.h"
#include "tools/gamedata/menuart.h"
#include "tools/gamedata/panelart.h"
#include "tools/gamedata/purchaseart.h"
#include "tools/gamedata/unitart.h"
#include "tools/gamedata/worldart.h"
#include "tools/gamesounds/gamesounds.h"

namespace {

// Palette indices of the game's palette (a 6 x 6 x 6 colour cube, red major, then greys).
constexpr int kCubeSide = 6;
constexpr uint8_t cube(int r, int g, int b) { return uint8_t((r * kCubeSide + g) * kCubeSide + b); }
constexpr uint8_t kClear = 0;            // transparent in every image
constexpr uint8_t kInk = 216;            // the darkest grey: outlines
constexpr uint8_t kGrey = 236;
constexpr uint8_t kWhite = cube(5, 5, 5);
constexpr uint8_t kYellow = cube(5, 5, 0);
constexpr uint8_t kRed = cube(5, 0, 0);
constexpr uint8_t kGreen = cube(0, 5, 0);
constexpr uint8_t kBlue = cube(0, 2, 5);
constexpr uint8_t kOrange = cube(5, 3, 0);
constexpr uint8_t kBrown = cube(3, 2, 0);
constexpr uint8_t kPurple = cube(4, 0, 5);
constexpr int kCursorSize = 32;
/** The fire-target cursor carries the hit bar: it needs at least 37 x 35 pixels. */
constexpr int kTargetCursor = 14;
constexpr int kTargetCursorWidth = 40;
constexpr int kTargetCursorHeight = 36;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
/** Facing d (0 north, clockwise) as a unit vector. */
void facing(int d, double& dx, double& dy) {
    const double angle = d * M_PI / 4;
    dx = std::sin(angle);
    dy = -std::cos(angle);
}

struct Canvas {
    int w, h;
    Bytes px;
    Canvas(int width, int height, uint8_t fill = kClear) : w(width), h(height), px(size_t(width) * height, fill) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void fillRect(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) set(i, j, c);
    }
    void frameRect(int x, int y, int rw, int rh, uint8_t c) {
        for (int i = x; i < x + rw; ++i) set(i, y, c), set(i, y + rh - 1, c);
        for (int j = y; j < y + rh; ++j) set(x, j, c), set(x + rw - 1, j, c);
    }
    void disc(double cx, double cy, double r, uint8_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) set(x, y, c);
    }
    void ring(double cx, double cy, double r, double width, uint8_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
                if (d <= r && d > r - width) set(x, y, c);
            }
    }
    void line(double x0, double y0, double x1, double y1, double width, uint8_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double px0 = x + 0.5 - x0, py0 = y + 0.5 - y0, lx = x1 - x0, ly = y1 - y0;
                double len2 = lx * lx + ly * ly;
                double t = len2 > 0 ? std::fmax(0.0, std::fmin(1.0, (px0 * lx + py0 * ly) / len2)) : 0;
                double dx = px0 - t * lx, dy = py0 - t * ly;
                if (dx * dx + dy * dy <= width * width / 4) set(x, y, c);
            }
    }
    /** Fills a polygon (even-odd rule at pixel centres). */
    void polygon(const std::vector<std::pair<double, double>>& pts, uint8_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double px0 = x + 0.5, py0 = y + 0.5;
                bool inside = false;
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    auto [xi, yi] = pts[i];
                    auto [xj, yj] = pts[j];
                    if ((yi > py0) != (yj > py0) && px0 < (xj - xi) * (py0 - yi) / (yj - yi) + xi) inside = !inside;
                }
                if (inside) set(x, y, c);
            }
    }
    /** Rings every painted pixel that touches a transparent one with the outline colour. */
    void outline(uint8_t c) {
        Bytes copy = px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (copy[size_t(y) * w + x] != kClear) continue;
                for (int k = 0; k < 4; ++k) {
                    int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && copy[size_t(ny) * w + nx] != kClear &&
                        copy[size_t(ny) * w + nx] != c) {
                        set(x, y, c);
                        break;
                    }
                }
            }
    }
};

/** An arrow pointing along (dx, dy) with its tip at (tx, ty). */
void arrow(Canvas& c, double tx, double ty, double dx, double dy, double length, uint8_t color) {
    double nx = -dy, ny = dx;
    double bx = tx - dx * length * 0.5, by = ty - dy * length * 0.5;
    c.polygon({{tx, ty}, {bx + nx * length * 0.4, by + ny * length * 0.4}, {bx + nx * length * 0.12, by + ny * length * 0.12},
               {tx - dx * length + nx * length * 0.12, ty - dy * length + ny * length * 0.12},
               {tx - dx * length - nx * length * 0.12, ty - dy * length - ny * length * 0.12},
               {bx - nx * length * 0.12, by - ny * length * 0.12}, {bx - nx * length * 0.4, by - ny * length * 0.4}},
              color);
}


/** Cursor shapes on the art canvas: every shape is first stroked wider in ink, then drawn in
 *  its colour, so that it reads on any ground. */
struct CursorPen {
    const ArtCanvas& c;
    static constexpr ArtRgb kOutline = 0x141414;
    void polygon(const ArtPoints& p, ArtRgb colour) const { c.polygon(p, colour, 2.0, kOutline); }
    void stroke(const ArtPoints& p, double width, ArtRgb colour) const {
        c.path(p, width + 2.0, kOutline);
        c.path(p, width, colour);
    }
    void ring(double cx, double cy, double r, double width, ArtRgb colour) const {
        for (int pass = 0; pass < 2; ++pass) {
            cairo_new_sub_path(c.cr());
            cairo_arc(c.cr(), cx, cy, r, 0, 2 * M_PI);
            c.colour(pass == 0 ? kOutline : colour);
            cairo_set_line_width(c.cr(), pass == 0 ? width + 2.0 : width);
            cairo_stroke(c.cr());
        }
    }
    void frame(double x, double y, double w, double h, double width, ArtRgb colour) const {
        stroke({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, width, colour);
    }
    void disc(double cx, double cy, double r, ArtRgb colour) const { c.circle(cx, cy, r, colour, 2.0, kOutline); }
    /** An arrow pointing along (dx, dy) with its tip at (tx, ty). */
    void arrow(double tx, double ty, double dx, double dy, double length, ArtRgb colour) const {
        const double nx = -dy, ny = dx, bx = tx - dx * length * 0.5, by = ty - dy * length * 0.5;
        polygon({{tx, ty},
                 {bx + nx * length * 0.4, by + ny * length * 0.4},
                 {bx + nx * length * 0.13, by + ny * length * 0.13},
                 {tx - dx * length + nx * length * 0.13, ty - dy * length + ny * length * 0.13},
                 {tx - dx * length - nx * length * 0.13, ty - dy * length - ny * length * 0.13},
                 {bx - nx * length * 0.13, by - ny * length * 0.13},
                 {bx - nx * length * 0.4, by - ny * length * 0.4}},
                colour);
    }
    void crosshair(ArtRgb colour) const {
        const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = std::fmin(c.width(), c.height()) / 2.0 - 4;
        ring(cx, cy, r, 2, colour);
        for (const auto& [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
            stroke({{cx + dx * (r + 3), cy + dy * (r + 3)}, {cx + dx * r / 3, cy + dy * r / 3}}, 2, colour);
    }
};

constexpr ArtRgb kCursorWhite = 0xFFFFFF, kCursorYellow = 0xFFFF00, kCursorGreen = 0x00FF00, kCursorRed = 0xFF0000,
                 kCursorOrange = 0xFF9900, kCursorPurple = 0xCC00FF, kCursorBlue = 0x0066FF, kCursorBrown = 0x996600,
                 kCursorGrey = 0x999999;

/** The 28 cursors, by cursor number: shape, and the hot spot where the cursor points. The
 *  first pixel of each stays clear: it is the colour key. */
void addCursors(ResourceFileWriter& w) {
    for (int n = 0; n < kCursorCount; ++n) {
        const int cw = n == kTargetCursor ? kTargetCursorWidth : kCursorSize;
        const int ch = n == kTargetCursor ? kTargetCursorHeight : kCursorSize;
        ArtCanvas canvas(cw, ch);
        const CursorPen c{canvas};
        int hotX = cw / 2, hotY = ch / 2;
        const double m = cw / 2.0;
        if (n == 1) {
            // the ordinary pointer: an arrow towards the top left corner, which is its hot spot
            c.polygon({{1.5, 1.5}, {1.5, 22}, {7, 17}, {11, 26}, {15, 24}, {11, 16}, {19, 16}}, kCursorWhite);
            hotX = hotY = 1;
        } else if (n >= 2 && n <= 9) {
            // scroll arrows: pointing north, north-east, ... with the hot spot at the tip
            double dx, dy;
            facing(n - 2, dx, dy);
            const double tx = m + dx * (m - 2.5), ty = m + dy * (m - 2.5);
            c.arrow(tx, ty, dx, dy, m * 1.6, kCursorYellow);
            hotX = int(std::lround(std::fmin(cw - 1, std::fmax(0, tx))));
            hotY = int(std::lround(std::fmin(ch - 1, std::fmax(0, ty))));
        } else {
            switch (n) {
                case 10: c.frame(5, 5, cw - 10, ch - 10, 2, kCursorGreen); break;
                case 11: c.ring(m, m, m - 5, 3, kCursorGreen); c.stroke({{m, 8}, {m, ch - 8.0}}, 3, kCursorGreen); break;
                case 12: c.ring(m, m, m - 5, 3, kCursorGreen); break;
                case 13: case 14: case 24: c.crosshair(kCursorRed); break;
                case 15:
                    c.stroke({{10, 4}, {10, ch - 3.0}}, 2, kCursorWhite);
                    c.polygon({{11, 4}, {26, 9}, {11, 14}}, kCursorRed);
                    hotX = 10, hotY = ch - 3;
                    break;
                case 16: c.arrow(m, ch - 4, 0, 1, ch - 8, kCursorGreen); hotY = ch - 4; break;
                case 17: c.crosshair(kCursorPurple); break;
                case 18: c.crosshair(kCursorOrange); break;
                case 19: c.disc(m, m, m - 7, kCursorYellow); c.ring(m, m, m - 7, 2, kCursorOrange); break;
                case 20: c.disc(m, m, m - 7, kCursorBrown); c.ring(m, m, m - 7, 2, kCursorOrange); break;
                case 21:
                    c.stroke({{7, 7}, {cw - 7.0, ch - 7.0}}, 4, kCursorRed);
                    c.stroke({{cw - 7.0, 7}, {7, ch - 7.0}}, 4, kCursorRed);
                    break;
                case 22:
                    c.polygon({{6, 12}, {cw - 6.0, 12}, {cw - 6.0, ch - 6.0}, {6, ch - 6.0}}, kCursorOrange);
                    c.polygon({{4, ch - 8.0}, {cw - 4.0, ch - 8.0}, {cw - 4.0, ch - 4.0}, {4, ch - 4.0}}, kCursorGrey);
                    break;
                case 23: c.frame(5, 5, cw - 10, ch - 10, 2, kCursorBlue); c.frame(8, 8, cw - 16, ch - 16, 1, kCursorBlue); break;
                case 25:
                    c.frame(5, 5, cw - 10, ch - 10, 2, kCursorBlue);
                    c.stroke({{7, 7}, {cw - 7.0, ch - 7.0}}, 3, kCursorRed);
                    c.stroke({{cw - 7.0, 7}, {7, ch - 7.0}}, 3, kCursorRed);
                    break;
                case 26: c.ring(m, m, m - 5, 4, kCursorGreen); break;
                case 27:
                    c.ring(m, m, m - 5, 4, kCursorRed);
                    c.stroke({{9, 9}, {cw - 9.0, ch - 9.0}}, 4, kCursorRed);
                    break;
                default: break;  // 0: the hidden pointer, nothing drawn
            }
        }
        Bytes px = canvas.indices();
        px[0] = kClear;
        w.addImage(kResourceNameTable[CursorResourceId(n)], cw, ch, hotX, hotY, 0, px);
    }
}

/** The five frames of the exit-square marker (64 x 64, hot spot at the centre): four
 *  corner brackets that close in on the square and a ring that pulses with them. */
void addExitMarkers(ResourceFileWriter& w) {
    constexpr int kMarkerSize = 64, kMarkerFrames = 5, kArm = 12;
    for (int f = 0; f < kMarkerFrames; ++f) {
        Canvas c(kMarkerSize, kMarkerSize);
        const int inset = 2 + 3 * f;
        const int far = kMarkerSize - 1 - inset;
        for (int k = 0; k < 3; ++k) {
            c.fillRect(inset, inset + k, kArm, 1, kGreen), c.fillRect(inset + k, inset, 1, kArm, kGreen);
            c.fillRect(far - kArm + 1, inset + k, kArm, 1, kGreen), c.fillRect(far - k, inset, 1, kArm, kGreen);
            c.fillRect(inset, far - k, kArm, 1, kGreen), c.fillRect(inset + k, far - kArm + 1, 1, kArm, kGreen);
            c.fillRect(far - kArm + 1, far - k, kArm, 1, kGreen), c.fillRect(far - k, far - kArm + 1, 1, kArm, kGreen);
        }
        c.ring(kMarkerSize / 2.0, kMarkerSize / 2.0, 8 + 2 * f, 2, kYellow);
        c.outline(kInk);
        w.addImage(kResourceNameTable[BLDMRK1 + f], kMarkerSize, kMarkerSize, kMarkerSize / 2, kMarkerSize / 2, 0, c.px);
    }
}

/** The map view's unit decorations: the waiting mark (a bulb, hot spot at its centre) and
 *  the status icons (movement left, shots left, disabled, carrying a flag; offset 0). The
 *  first pixel of each stays clear: it is the colour key. */
void addMapDecorations(ResourceFileWriter& w) {
    constexpr int kBulb = 15, kIcon = 8, kLargeIcon = 12;
    Canvas bulb(kBulb, kBulb);
    bulb.disc(7.5, 6.0, 5.0, kYellow);
    bulb.fillRect(5, 10, 5, 3, kGrey);
    bulb.outline(kInk);
    w.addImage(kResourceNameTable[BULB], kBulb, kBulb, kBulb / 2, kBulb / 2, 0, bulb.px);
    Canvas speed(kIcon, kIcon);
    arrow(speed, 7.0, 4.0, 1.0, 0.0, 6.0, kGreen);
    w.addImage(kResourceNameTable[IL_SPEED], kIcon, kIcon, 0, 0, 0, speed.px);
    Canvas shots(kIcon, kIcon);
    shots.disc(4.0, 4.0, 3.0, kRed);
    w.addImage(kResourceNameTable[IL_SHOTS], kIcon, kIcon, 0, 0, 0, shots.px);
    Canvas disabled(kLargeIcon, kLargeIcon);
    disabled.line(1.5, 1.5, 10.5, 10.5, 2.0, kRed);
    disabled.line(10.5, 1.5, 1.5, 10.5, 2.0, kRed);
    disabled.set(0, 0, kClear);
    w.addImage(kResourceNameTable[IL_DSBLD], kLargeIcon, kLargeIcon, 0, 0, 0, disabled.px);
    Canvas flag(kLargeIcon, kLargeIcon);
    flag.fillRect(2, 1, 1, 10, kInk);
    flag.fillRect(3, 1, 7, 5, kBlue);
    w.addImage(kResourceNameTable[ICON_CARRYING_FLAG], kLargeIcon, kLargeIcon, 0, 0, 0, flag.px);
}

/** 5 x 7 glyphs for the logo's letters. */
const char* glyph(char ch) {
    switch (ch) {
        case 'Q': return ".###.#...##...##...##.#.##..#..##.#";
        case 'E': return "######....#....####.#....#....#####";
        case 'L': return "#....#....#....#....#....#....#####";
        case '2': return ".###.#...#....#...#...#...#...#####";
        default: return "...................................";
    }
}

/** A full-screen title picture: a vertical blend of one colour channel, a double frame and
 *  the game's name in block letters. */
void addTitlePicture(ResourceFileWriter& w, const Bytes& palette, int id, int channel, uint8_t letters) {
    Canvas c(kScreenW, kScreenH);
    for (int y = 0; y < kScreenH; ++y) {
        const int level = 1 + y * 2 / kScreenH;
        c.fillRect(0, y, kScreenW, 1, cube(channel == 0 ? level : 0, channel == 1 ? level : 0, channel == 2 ? level : 0));
    }
    c.frameRect(8, 8, kScreenW - 16, kScreenH - 16, kOrange);
    c.frameRect(10, 10, kScreenW - 20, kScreenH - 20, kYellow);
    const char* text = "QEL 2";
    constexpr int kScale = 16, kGlyphW = 5, kGlyphH = 7, kGap = 2;
    int n = int(std::strlen(text));
    int width = n * (kGlyphW + kGap) * kScale - kGap * kScale;
    int x0 = (kScreenW - width) / 2, y0 = 120;
    for (int i = 0; i < n; ++i) {
        const char* g = glyph(text[i]);
        for (int gy = 0; gy < kGlyphH; ++gy)
            for (int gx = 0; gx < kGlyphW; ++gx)
                if (g[gy * kGlyphW + gx] == '#') {
                    int x = x0 + (i * (kGlyphW + kGap) + gx) * kScale, y = y0 + gy * kScale;
                    c.fillRect(x + 4, y + 4, kScale, kScale, kInk);
                    c.fillRect(x, y, kScale, kScale, letters);
                    c.frameRect(x, y, kScale, kScale, kOrange);
                }
    }
    w.addPicture(kResourceNameTable[id], 0, 0, kScreenW, kScreenH, palette, c.px);
}

void addLogo(ResourceFileWriter& w, const Bytes& palette) { addTitlePicture(w, palette, QLOGO, 2, kYellow); }

/** The two closing pictures of a normal end (resources OEMONE and OEMTWO). */
constexpr int kClosingPictureIds[2] = {3514, 3515};
void addClosingPictures(ResourceFileWriter& w, const Bytes& palette) {
    addTitlePicture(w, palette, kClosingPictureIds[0], 0, kWhite);
    addTitlePicture(w, palette, kClosingPictureIds[1], 1, kOrange);
}

bool readSource(const std::string& dataDir, const char* file, std::string& text) {
    std::ifstream in(dataDir + "/" + file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gamedata: cannot read %s/%s\n", dataDir.c_str(), file);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

Bytes gamedataPalette() { return colortableDefaultPalette(); }

bool gamedataBuildResources(ResourceFileWriter& w, const std::string& dataDir) {
    std::string clans, volumes, attribs;
    if (!readSource(dataDir, "clans.ini", clans) || !readSource(dataDir, "soundvol.ini", volumes) ||
        !readSource(dataDir, "attribs.txt", attribs))
        return false;
    Bytes palette = gamedataPalette();
    w.addPalette(palette);
    gamedataAddUnitArt(w, palette);
    addCursors(w);
    addExitMarkers(w);
    addMapDecorations(w);
    // Ids bind in the order of the file's directory: the picture shown when the movie cannot
    // play, then the movie's name, which plays it, then the loading picture.
    addTitlePicture(w, palette, GLOGO, 1, kWhite);
    w.addText(kResourceNameTable[INTROFLC], "intro.mve");
    addLogo(w, palette);
    gamedataAddPanelArt(w, palette);
    gamedataAddMenuArt(w, palette);
    gamedataAddPurchaseArt(w, palette);
    gamedataAddCampaignArt(w, palette);
    gamedataAddGameSetupArt(w, palette);
    addClosingPictures(w, palette);
    gamedataAddWorldResources(w, palette);
    w.addText(kResourceNameTable[CLANATRB_ENGLISH], clans);
    w.addText(kResourceNameTable[SOUNDVOL], volumes);
    w.addText(kResourceNameTable[ATTRIBS], attribs);
    gamesoundsAddResources(w);
    return true;
}
