#include "tools/gamedata/gamedata.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/colortable/colortable.h"
#include "tools/gamedata/campaignart.h"
#include "tools/gamedata/connectart.h"
#include "tools/gamedata/gamesetupart.h"
#include "tools/gamedata/menuart.h"
#include "tools/gamedata/multiplayerart.h"
#include "tools/gamedata/onlineart.h"
#include "tools/gamedata/setupviewart.h"
#include "tools/gamedata/panelart.h"
#include "tools/gamedata/purchaseart.h"
#include "tools/gamedata/unitart.h"
#include "tools/gamedata/worldart.h"
#include "tools/gamesounds/gamesounds.h"

namespace {

constexpr uint8_t kClear = 0;  // transparent in every image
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

/** Shapes for the small marks over the map (cursors, the exit marker, the decorations):
 *  every shape is first stroked wider in ink, then drawn in its colour, so that it reads on
 *  any ground. */
struct InkedPen {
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
        const InkedPen c{canvas};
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
    constexpr int kMarkerSize = 64, kMarkerFrames = 5;
    constexpr double kArm = 12;
    constexpr ArtRgb kBracket = 0x33FF33, kPulse = 0xFFFF33;
    for (int f = 0; f < kMarkerFrames; ++f) {
        ArtCanvas canvas(kMarkerSize, kMarkerSize);
        const InkedPen c{canvas};
        const double near = 3.5 + 2.5 * f, far = kMarkerSize - near;
        for (const auto& [x, y, dx, dy] : {std::tuple{near, near, 1, 1}, {far, near, -1, 1}, {near, far, 1, -1},
                                           {far, far, -1, -1}})
            c.stroke({{x + dx * kArm, y}, {x, y}, {x, y + dy * kArm}}, 3, kBracket);
        c.ring(kMarkerSize / 2.0, kMarkerSize / 2.0, 6 + 2 * f, 2, kPulse);
        Bytes px = canvas.indices();
        px[0] = kClear;
        w.addImage(kResourceNameTable[BLDMRK1 + f], kMarkerSize, kMarkerSize, kMarkerSize / 2, kMarkerSize / 2, 0, px);
    }
}

/** A small mark's canvas in palette indices, its first pixel clear (the colour key). */
Bytes markPixels(const ArtCanvas& canvas) {
    Bytes px = canvas.indices();
    px[0] = kClear;
    return px;
}

/** The map view's unit decorations: the waiting mark (a bulb, hot spot at its centre) and
 *  the status icons (movement left, shots left, disabled, carrying a flag; offset 0). */
void addMapDecorations(ResourceFileWriter& w) {
    constexpr int kBulb = 15, kIcon = 8, kLargeIcon = 12;
    ArtCanvas bulb(kBulb, kBulb);
    bulb.roundRect(5, 10, 5, 4, 1, 0xA0A0A0, 1, 0x141414);  // the screw base
    bulb.circle(7.5, 6.0, 4.8, 0xFFEE33, 1.2, 0x141414);     // the glass, lit
    bulb.circle(6.2, 4.6, 1.4, 0xFFFFCC);                    // its gleam
    w.addImage(kResourceNameTable[BULB], kBulb, kBulb, kBulb / 2, kBulb / 2, 0, markPixels(bulb));
    ArtCanvas speed(kIcon, kIcon);
    speed.polygon({{0.5, 2.5}, {4, 2.5}, {4, 0.5}, {7.8, 4}, {4, 7.5}, {4, 5.5}, {0.5, 5.5}}, 0x33FF33, 0.8, 0x143314);
    w.addImage(kResourceNameTable[IL_SPEED], kIcon, kIcon, 0, 0, 0, markPixels(speed));
    ArtCanvas shots(kIcon, kIcon);
    shots.circle(4.0, 4.0, 3.4, 0xFF3322, 0.8, 0x330000);
    shots.circle(3.0, 3.0, 1.0, 0xFFCCCC);
    w.addImage(kResourceNameTable[IL_SHOTS], kIcon, kIcon, 0, 0, 0, markPixels(shots));
    ArtCanvas disabled(kLargeIcon, kLargeIcon);
    const InkedPen pen{disabled};
    pen.stroke({{2.5, 2.5}, {9.5, 9.5}}, 2, 0xFF2222);
    pen.stroke({{9.5, 2.5}, {2.5, 9.5}}, 2, 0xFF2222);
    w.addImage(kResourceNameTable[IL_DSBLD], kLargeIcon, kLargeIcon, 0, 0, 0, markPixels(disabled));
    ArtCanvas flag(kLargeIcon, kLargeIcon);
    flag.line(2.5, 1, 2.5, 11.5, 1.4, 0x333333);
    flag.polygon({{3, 1.2}, {7, 0.6}, {11, 1.8}, {11, 6.4}, {7, 5.4}, {3, 6.2}}, 0x3366FF, 0.8, 0x101040);
    w.addImage(kResourceNameTable[ICON_CARRYING_FLAG], kLargeIcon, kLargeIcon, 0, 0, 0, markPixels(flag));
}

/** A point of the starfield: deterministic scatter. */
double scatter(int a, int b) {
    uint32_t h = uint32_t(a) * 0x9E3779B1u ^ uint32_t(b) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (h % 100000) / 100000.0;
}

void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1, ArtRgb from, ArtRgb to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, (from >> 16) / 255.0, ((from >> 8) & 0xFF) / 255.0, (from & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, (to >> 16) / 255.0, ((to >> 8) & 0xFF) / 255.0, (to & 0xFF) / 255.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

/** A title scene: its sky, its planet (colours, place, size), and what stands in front. */
struct TitleScene {
    ArtRgb skyTop, skyLow;
    ArtRgb planetLit, planetDark;
    double planetX, planetY, planetR;
    ArtRgb letters;
    enum class Front { kNone, kHorizonBase, kLanders } front;
    const char* line;  ///< a line under the name, or null
};

/** Rows at the foot of a title picture kept free of stars. */
constexpr int kTitleFootRows = 24;

/** A full-screen title picture: a starry sky, a planet lit from the upper left with its
 *  clouds, what the scene puts in front, a double frame and the game's name in blocks. */
void addTitlePicture(ResourceFileWriter& w, const Bytes& palette, int id, const TitleScene& s) {
    ArtCanvas c(kScreenW, kScreenH);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    linearFill(cr, 0, 0, 0, kScreenH, s.skyTop, s.skyLow);
    for (int i = 0; i < 260; ++i) {
        // The stars keep clear of the foot, where the game writes its lines over the picture.
        const double x = scatter(id, i) * kScreenW, y = scatter(i, id) * (kScreenH - kTitleFootRows),
                     r = 0.5 + scatter(i, i + id) * 1.1;
        c.colour(0xFFFFFF, 0.5 + 0.5 * scatter(id + i, 7));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    {  // the planet: lit side to dark side, then its cloud bands inside its disc
        cairo_save(cr);
        cairo_arc(cr, s.planetX, s.planetY, s.planetR, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(s.planetX - s.planetR * 0.45, s.planetY - s.planetR * 0.45,
                                                         s.planetR * 0.1, s.planetX, s.planetY, s.planetR * 1.05);
        const auto stop = [p](double at, ArtRgb rgb) {
            cairo_pattern_add_color_stop_rgb(p, at, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
        };
        stop(0, s.planetLit);
        stop(0.75, s.planetDark);
        stop(1, 0x000000);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        for (int band = 0; band < 7; ++band) {
            const double by = s.planetY - s.planetR + (band + 0.5) * 2 * s.planetR / 7;
            c.colour(0xFFFFFF, 0.10 + 0.06 * (band % 3));
            cairo_save(cr);
            cairo_translate(cr, s.planetX, by);
            cairo_scale(cr, s.planetR * (0.8 + 0.3 * scatter(band, id)), s.planetR * 0.06);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        c.colour(s.planetLit, 0.35);  // its thin air at the rim
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, s.planetX, s.planetY, s.planetR + 1.5, M_PI * 0.9, M_PI * 1.8);
        cairo_stroke(cr);
    }
    if (s.front == TitleScene::Front::kHorizonBase) {  // the base on the ridge at dusk
        cairo_move_to(cr, 0, kScreenH);
        for (int x = 0; x <= kScreenW; x += 16) cairo_line_to(cr, x, 392 - 18 * std::sin(x / 70.0) - 10 * scatter(x, 3));
        cairo_line_to(cr, kScreenW, kScreenH);
        cairo_close_path(cr);
        linearFill(cr, 0, 360, 0, kScreenH, 0x1A2A1A, 0x050805);
        for (int i = 0; i < 5; ++i) {
            const double x = 120 + i * 95, ground = 392 - 18 * std::sin(x / 70.0);
            c.roundRect(x - 20, ground - 22 - 6 * (i % 2), 40, 50, 4, 0x223322, 1.5, 0x0A100A);
            c.circle(x, ground - 24 - 6 * (i % 2), 11, 0x2A3A2A, 1.5, 0x0A100A);
            c.rect(x + 14, ground - 52, 4, 30, 0x1A261A);
            c.circle(x + 16, ground - 54, 2.5, i % 2 ? 0xFF3300 : 0xFFCC33);
            for (int k = 0; k < 3; ++k) c.rect(x - 14 + k * 9, ground - 12, 5, 4, 0xFFCC66);
        }
    } else if (s.front == TitleScene::Front::kLanders) {  // landing craft with their flames
        for (int i = 0; i < 3; ++i) {
            const double x = 150 + i * 170, y = 380 - 40 * (i % 2);
            c.polygon({{x, y - 28}, {x + 22, y + 6}, {x + 14, y + 14}, {x - 14, y + 14}, {x - 22, y + 6}}, 0x8C8C99, 1.5,
                      0x1E1E24);
            c.rect(x - 10, y - 6, 20, 8, 0x3366CC);
            c.polygon({{x - 9, y + 14}, {x, y + 44}, {x + 9, y + 14}}, 0xFF9933);
            c.polygon({{x - 4, y + 14}, {x, y + 30}, {x + 4, y + 14}}, 0xFFFF99);
        }
    }
    cairo_rectangle(cr, 9, 9, kScreenW - 18, kScreenH - 18);
    c.colour(0xCC6600);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 13, 13, kScreenW - 26, kScreenH - 26);
    c.colour(0xFFCC33);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    ArtLetterBlocks(c, "QEL 2", kScreenW / 2.0, 110, 14, s.letters, 0x331A00);
    if (s.line) ArtLetterBlocks(c, s.line, kScreenW / 2.0, 232, 4, 0xFFFFFF, 0x141414);
    w.addPicture(kResourceNameTable[id], 0, 0, kScreenW, kScreenH, palette, c.indices(1.0));
}

// The pictures standing for the start-up movie, the loading screen and the two closing
// pictures of a normal end (resources OEMONE and OEMTWO).
const TitleScene kMovieSubstitute{0x000814, 0x0A2A1A, 0x99CC99, 0x224422, 470, 330, 170, 0xFFFFFF,
                                  TitleScene::Front::kNone, nullptr};
const TitleScene kLoadingPicture{0x000010, 0x0A1A40, 0x88AAFF, 0x1A2A66, 150, 360, 210, 0xFFCC33,
                                 TitleScene::Front::kNone, "LUPUS III"};
constexpr int kClosingPictureIds[2] = {3514, 3515};
const TitleScene kClosingScenes[2] = {
    {0x100004, 0x401A0A, 0xFFCC99, 0x663311, 530, 330, 80, 0xFFFFFF, TitleScene::Front::kHorizonBase, nullptr},
    {0x000008, 0x0A2033, 0xCCDDFF, 0x334466, 320, 520, 260, 0xFF9933, TitleScene::Front::kLanders, nullptr},
};

void addClosingPictures(ResourceFileWriter& w, const Bytes& palette) {
    for (int i = 0; i < 2; ++i) addTitlePicture(w, palette, kClosingPictureIds[i], kClosingScenes[i]);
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
    addTitlePicture(w, palette, GLOGO, kMovieSubstitute);
    w.addText(kResourceNameTable[INTROFLC], "intro.mve");
    addTitlePicture(w, palette, QLOGO, kLoadingPicture);
    gamedataAddPanelArt(w, palette);
    gamedataAddMenuArt(w, palette);
    gamedataAddPurchaseArt(w, palette);
    gamedataAddCampaignArt(w, palette);
    gamedataAddGameSetupArt(w, palette);
    gamedataAddMultiplayerArt(w, palette);
    gamedataAddConnectArt(w, palette);
    gamedataAddOnlineArt(w, palette);
    gamedataAddSetupViewArt(w, palette);
    addClosingPictures(w, palette);
    gamedataAddWorldResources(w, palette);
    w.addText(kResourceNameTable[CLANATRB_ENGLISH], clans);
    w.addText(kResourceNameTable[SOUNDVOL], volumes);
    w.addText(kResourceNameTable[ATTRIBS], attribs);
    gamesoundsAddResources(w);
    return true;
}
