#include "tools/gamedata/gamedata.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/resourceids.h"
#include "tools/colortable/colortable.h"
#include "tools/gamedata/campaignart.h"
#include "tools/gamedata/gamesetupart.h"
#include "tools/gamedata/menuart.h"
#include "tools/gamedata/panelart.h"
#include "tools/gamedata/purchaseart.h"
#include "tools/gamedata/worldart.h"
#include "tools/gamesounds/gamesounds.h"

namespace {

// Palette indices of the game's palette (a 6 x 6 x 6 colour cube, red major, then greys).
constexpr int kCubeSide = 6;
constexpr uint8_t cube(int r, int g, int b) { return uint8_t((r * kCubeSide + g) * kCubeSide + b); }
constexpr uint8_t kClear = 0;            // transparent in every image
constexpr uint8_t kTeam = 1;             // replaced by the team's colour in unit sprites
constexpr uint8_t kInk = 216;            // the darkest grey: outlines
constexpr uint8_t kGrey = 236;
constexpr uint8_t kLightGrey = 248;
constexpr uint8_t kWhite = cube(5, 5, 5);
constexpr uint8_t kYellow = cube(5, 5, 0);
constexpr uint8_t kRed = cube(5, 0, 0);
constexpr uint8_t kGreen = cube(0, 5, 0);
constexpr uint8_t kBlue = cube(0, 2, 5);
constexpr uint8_t kOrange = cube(5, 3, 0);
constexpr uint8_t kBrown = cube(3, 2, 0);
constexpr uint8_t kPurple = cube(4, 0, 5);
constexpr uint8_t kCyan = cube(0, 5, 5);
/** Marker colours that tell unit types apart (type number modulo the count). */
constexpr uint8_t kTypeMarks[] = {kYellow, kRed, kGreen, kCyan, kOrange, kPurple, kWhite, kBrown,
                                  cube(5, 0, 3), cube(2, 5, 0), cube(0, 3, 3), cube(5, 4, 3)};
constexpr int kTypeMarkCount = sizeof kTypeMarks / sizeof kTypeMarks[0];

constexpr int kFacings = 8;
constexpr int kSpriteSize = 40;
constexpr int kCursorSize = 32;
/** The fire-target cursor carries the hit bar: it needs at least 37 x 35 pixels. */
constexpr int kTargetCursor = 14;
constexpr int kTargetCursorWidth = 40;
constexpr int kTargetCursorHeight = 36;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
/** Animation data: body, turret and firing image counts, the delay, then the turret's
 *  x and y offset for each facing. Until the unit-type table names per-type counts, every
 *  animation resource describes eight body images (one per facing) and nothing else. */
constexpr uint8_t kDefaultBodyImages = kFacings;
constexpr uint8_t kDefaultAnimationDelay = 4;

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

void crosshair(Canvas& c, uint8_t color) {
    double cx = c.w / 2.0, cy = c.h / 2.0, r = std::fmin(c.w, c.h) / 2.0 - 3;
    c.ring(cx, cy, r, 2, color);
    c.line(cx, cy - r - 2, cx, cy - r / 3, 2, color);
    c.line(cx, cy + r / 3, cx, cy + r + 2, 2, color);
    c.line(cx - r - 2, cy, cx - r / 3, cy, 2, color);
    c.line(cx + r / 3, cy, cx + r + 2, cy, 2, color);
}

/** The 28 cursors, by cursor number: shape, and the hot spot where the cursor points. */
void addCursors(ResourceFileWriter& w) {
    for (int n = 0; n < kCursorCount; ++n) {
        int cw = n == kTargetCursor ? kTargetCursorWidth : kCursorSize;
        int ch = n == kTargetCursor ? kTargetCursorHeight : kCursorSize;
        Canvas c(cw, ch);
        int hotX = cw / 2, hotY = ch / 2;
        double m = cw / 2.0;
        if (n == 0) {
            // hidden pointer: nothing drawn
        } else if (n == 1) {
            // the ordinary pointer: an arrow towards the top left corner, which is its hot spot
            c.polygon({{1, 1}, {1, 22}, {7, 17}, {11, 26}, {15, 24}, {11, 16}, {19, 16}}, kWhite);
            c.outline(kInk);
            hotX = hotY = 1;
        } else if (n >= 2 && n <= 9) {
            // scroll arrows: pointing north, north-east, ... with the hot spot at the tip
            double dx, dy;
            facing(n - 2, dx, dy);
            double tx = m + dx * (m - 2), ty = m + dy * (m - 2);
            arrow(c, tx, ty, dx, dy, m * 1.6, kYellow);
            c.outline(kInk);
            hotX = int(std::lround(std::fmin(cw - 1, std::fmax(0, tx))));
            hotY = int(std::lround(std::fmin(ch - 1, std::fmax(0, ty))));
        } else {
            switch (n) {
                case 10: c.frameRect(4, 4, cw - 8, ch - 8, kGreen); c.frameRect(5, 5, cw - 10, ch - 10, kGreen); break;
                case 11: c.ring(m, m, m - 4, 3, kGreen); c.line(m, 8, m, ch - 8, 3, kGreen); break;
                case 12: c.ring(m, m, m - 4, 3, kGreen); break;
                case 13: case 14: case 24: crosshair(c, kRed); break;
                case 15: c.line(10, 4, 10, ch - 3, 2, kWhite); c.polygon({{11, 4}, {26, 9}, {11, 14}}, kRed); hotX = 10; hotY = ch - 3; break;
                case 16: arrow(c, m, ch - 4, 0, 1, ch - 8, kGreen); hotY = ch - 4; break;
                case 17: crosshair(c, kPurple); break;
                case 18: crosshair(c, kOrange); break;
                case 19: c.disc(m, m, m - 6, kYellow); c.ring(m, m, m - 6, 2, kOrange); break;
                case 20: c.disc(m, m, m - 6, kBrown); c.ring(m, m, m - 6, 2, kOrange); break;
                case 21: c.line(6, 6, cw - 6, ch - 6, 4, kRed); c.line(cw - 6, 6, 6, ch - 6, 4, kRed); break;
                case 22: c.fillRect(6, 12, cw - 12, ch - 18, kOrange); c.fillRect(4, ch - 8, cw - 8, 4, kGrey); break;
                case 23: c.frameRect(4, 4, cw - 8, ch - 8, kBlue); c.frameRect(6, 6, cw - 12, ch - 12, kBlue); break;
                case 25: c.frameRect(4, 4, cw - 8, ch - 8, kBlue); c.line(6, 6, cw - 6, ch - 6, 3, kRed); c.line(cw - 6, 6, 6, ch - 6, 3, kRed); break;
                case 26: c.ring(m, m, m - 4, 4, kGreen); break;
                case 27: c.ring(m, m, m - 4, 4, kRed); c.line(8, 8, cw - 8, ch - 8, 4, kRed); break;
            }
            c.outline(kInk);
        }
        w.addImage(kResourceNameTable[CursorResourceId(n)], cw, ch, hotX, hotY, 0, c.px);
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

bool alienType(const char* name) {
    return std::strncmp(name, "ALN", 3) == 0 || std::strncmp(name, "KRYLLAX", 7) == 0 ||
           std::strncmp(name, "CND", 3) == 0;
}

/** The body frame of a unit type for one facing: a team-coloured disc (a diamond for the
 *  alien side) with the type's marker and an arrow showing where it faces. */
SpriteFrame unitFrame(int type, int d) {
    Canvas c(kSpriteSize, kSpriteSize);
    double m = kSpriteSize / 2.0, r = m - 6;
    if (alienType(kResourceNameTable[type]))
        c.polygon({{m, m - r - 2}, {m + r + 2, m}, {m, m + r + 2}, {m - r - 2, m}}, kTeam);
    else
        c.disc(m, m, r, kTeam);
    c.fillRect(int(m) - 4, int(m) - 4, 8, 8, kTypeMarks[type % kTypeMarkCount]);
    double dx, dy;
    facing(d, dx, dy);
    arrow(c, m + dx * (r + 3), m + dy * (r + 3), dx, dy, r * 0.9, kWhite);
    c.outline(kInk);
    return SpriteFrame{kSpriteSize, kSpriteSize, int(m), int(m), c.px};
}

/** Smoke with a flame, in eight stages. */
SpriteFrame smokeFrame(int stage) {
    Canvas c(kSpriteSize, kSpriteSize);
    double m = kSpriteSize / 2.0;
    for (int k = 0; k < 3; ++k) c.disc(m - 6 + 6 * k, m - stage - 4 * (k % 2), 6 + stage / 2.0, k == 1 ? kLightGrey : kGrey);
    c.disc(m, m + 8, 4 + (stage % 3), kOrange);
    c.disc(m, m + 9, 2, kYellow);
    return SpriteFrame{kSpriteSize, kSpriteSize, int(m), int(m), c.px};
}

/** The stasis bubble: a cyan shell whose glint turns around it. */
SpriteFrame bubbleFrame(int stage) {
    Canvas c(kSpriteSize, kSpriteSize);
    double m = kSpriteSize / 2.0, r = m - 3;
    c.ring(m, m, r, 3, kCyan);
    double dx, dy;
    facing(stage, dx, dy);
    c.disc(m + dx * (r - 6), m + dy * (r - 6), 3, kWhite);
    return SpriteFrame{kSpriteSize, kSpriteSize, int(m), int(m), c.px};
}

void addUnitSprites(ResourceFileWriter& w) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        std::vector<SpriteFrame> frames;
        for (int d = 0; d < kFacings; ++d)
            frames.push_back(type == SMOKFIRE ? smokeFrame(d) : type == BOBBLE ? bubbleFrame(d) : unitFrame(type, d));
        w.addSpriteSet(kResourceNameTable[type], 0, frames);
    }
    std::vector<SpriteFrame> smoke, bubble, shadow;
    for (int d = 0; d < kFacings; ++d) {
        smoke.push_back(smokeFrame(d));
        bubble.push_back(bubbleFrame(d));
    }
    Canvas s(kSpriteSize, kSpriteSize);
    s.disc(kSpriteSize / 2.0, kSpriteSize / 2.0, kSpriteSize / 2.0 - 4, kInk);
    shadow.push_back(SpriteFrame{kSpriteSize, kSpriteSize, kSpriteSize / 2, kSpriteSize / 2, s.px});
    w.addSpriteSet(kResourceNameTable[AM_SMOKF], 0, smoke);
    w.addSpriteSet(kResourceNameTable[AM_BOBBL], 0, bubble);
    w.addShadowSet(kResourceNameTable[S_BOBBLE], shadow);
}

/** Every animation data resource (the names D_...): whichever of them the unit-type table
 *  names for a type is present. */
void addAnimationData(ResourceFileWriter& w) {
    for (int id = 0; id < kResourceIdCount; ++id) {
        const char* name = kResourceNameTable[id];
        if (std::strncmp(name, "D_", 2) != 0) continue;
        bool seen = false;  // a shared name is written once
        for (int earlier = 0; earlier < id && !seen; ++earlier) seen = std::strcmp(kResourceNameTable[earlier], name) == 0;
        if (seen) continue;
        Bytes data = {kDefaultBodyImages, 0, 0, kDefaultAnimationDelay};
        data.resize(data.size() + 2 * kFacings, 0);
        w.addRaw(name, data);
    }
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
    addUnitSprites(w);
    addCursors(w);
    addExitMarkers(w);
    addMapDecorations(w);
    addAnimationData(w);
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
