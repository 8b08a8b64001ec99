#include "tools/gamedata/gamesetupart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/resourceids.h"
#include "session/menus/clanmenu.h"
#include "session/menus/credits.h"
#include "session/menus/gamesetup.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/gamedata/worldart.h"

namespace {

constexpr uint8_t kClear = 0;  // transparent in images; black in pictures
constexpr uint8_t kInk = 216;
constexpr uint8_t kSteel = ArtCube(1, 1, 2);
constexpr uint8_t kSteelLight = ArtCube(2, 2, 3);
constexpr uint8_t kSteelDark = ArtCube(0, 0, 1);
constexpr uint8_t kPanel = ArtCube(0, 1, 1);
constexpr uint8_t kFace = ArtCube(3, 2, 1);
constexpr uint8_t kFaceLight = ArtCube(5, 4, 2);
constexpr uint8_t kFaceDark = ArtCube(1, 1, 0);
constexpr uint8_t kFacePressed = ArtCube(2, 1, 0);
constexpr uint8_t kLampOff = ArtCube(1, 1, 1);
constexpr uint8_t kLampOn = ArtCube(0, 5, 1);
constexpr uint8_t kLetter = ArtCube(5, 5, 3);
constexpr uint8_t kAlienRed = ArtCube(2, 0, 0);
constexpr uint8_t kAlienDark = ArtCube(1, 0, 0);
constexpr uint8_t kAlienLight = ArtCube(4, 1, 0);
constexpr int kScreenW = 640, kScreenH = 480;


// ---------------------------------------------------------------------------------------


// ---------------------------------------------------------------------------------------
// Faces and backgrounds.

Picture face(int w, int h, bool down, uint8_t colour = kFace) {
    Picture p(w, h, down ? kFacePressed : colour);
    p.bevel(0, 0, w, h, 2, kFaceLight, kFaceDark, down);
    p.set(0, 0, kClear);
    return p;
}
void pair(ResourceFileWriter& w, int id, int width, int height) {
    ArtAddImage(w, id, face(width, height, false));
    ArtAddImage(w, id + 1, face(width, height, true));
}

/** A steel screen with a rust frame, the title box at the top, and sunken panels. */
Picture screen() {
    Picture p(kScreenW, kScreenH, kSteel);
    for (int y = 0; y < kScreenH; y += 60) p.fill(0, y, kScreenW, 1, kSteelDark);
    p.bevel(0, 0, kScreenW, kScreenH, 4, ArtCube(4, 2, 1), ArtCube(1, 0, 0), false);
    return p;
}
void panel(Picture& p, int left, int top, int right, int bottom, uint8_t fill = kPanel) {
    p.fill(left, top, right - left + 1, bottom - top + 1, fill);
    p.bevel(left - 2, top - 2, right - left + 5, bottom - top + 5, 2, kSteelDark, kSteelLight, true);
}
/** The seat under a button of the given size. */
void seat(Picture& p, int x, int y, int w, int h) {
    p.fill(x - 3, y - 3, w + 6, h + 6, kSteelDark);
    p.bevel(x - 3, y - 3, w + 6, h + 6, 1, kSteelDark, kSteelLight, true);
}

// Button sizes.
constexpr int kCloseW = 88, kCloseH = 26;        // Cancel and Done of every page
constexpr int kTypeW = 100, kTypeH = 56;         // Human, Computer, None
constexpr int kClanButtonW = 100, kClanButtonH = 60;  // the team set-up page's clan buttons
constexpr int kEmblemW = 96, kEmblemH = 56;      // the clan page's clan buttons
constexpr int kTabW = 130, kTabH = 34;           // Kryllax and Zuverod
constexpr int kArrowW = 26, kArrowH = 40;        // the world page's page arrows
constexpr int kLogoW = 46, kLogoH = 16;          // clan logos 1744-1753

void addOptionsMenu(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = screen();
    panel(p, 152, 6, 481, 31);
    // The middle row's boxes reach up past their headings (which start at y 183), so that no
    // heading sits on a box's rim.
    const int sections[][4] = {{19, 48, 177, 151}, {240, 48, 399, 151}, {461, 48, 619, 151}, {19, 181, 177, 288},
                               {240, 181, 399, 288}, {461, 181, 619, 288}, {19, 324, 619, 427}};
    // Light panels: the groups' sub-headings are black.
    for (const auto& s : sections) panel(p, s[0], s[1], s[2], s[3], ArtCube(1, 2, 2));
    seat(p, 458, 451, kCloseW, kCloseH);
    seat(p, 551, 451, kCloseW, kCloseH);
    ArtAddPicture(w, palette, 3415, 0, 0, p);
    pair(w, 823, kCloseW, kCloseH);
    pair(w, 825, kCloseW, kCloseH);
}

/** A Human, Computer or None toggle: a lamp that lights when it is down. */
void addTypeToggles(ResourceFileWriter& w) {
    for (int id : {861, 863, 865})
        for (int down = 0; down < 2; ++down) {
            Picture p = face(kTypeW, kTypeH, down != 0);
            p.ellipse(kTypeW / 2 - 12, kTypeH / 2 - 12 + down, 24, 24, kInk);
            p.ellipse(kTypeW / 2 - 10, kTypeH / 2 - 10 + down, 20, 20, down ? kLampOn : kLampOff);
            ArtAddImage(w, id + down, p);
        }
}

void addTeamSetup(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = screen();
    panel(p, 231, 8, 409, 35);
    panel(p, 30, 40, 612, 67);
    const char* teams[] = {"RED", "GREEN"};
    const uint8_t colours[] = {ArtCube(5, 0, 0), ArtCube(0, 4, 0)};
    const int rows[] = {73, 136};
    for (int t = 0; t < 2; ++t) {
        panel(p, 30, rows[t] - 2, 130, rows[t] + kTypeH + 1, ArtCube(0, 0, 1));
        ArtLetterCentred(p, teams[t], 80, rows[t] + kTypeH / 2 - 7, 2, colours[t], kInk);
        for (int x : {145, 256, 367}) seat(p, x, rows[t], kTypeW, kTypeH);
        seat(p, 522, rows[t], kClanButtonW, kClanButtonH);
    }
    seat(p, 458, 451, kCloseW, kCloseH);
    seat(p, 551, 451, kCloseW, kCloseH);
    ArtAddPicture(w, palette, kTeamSetupPicture, 0, 0, p);
    addTypeToggles(w);
    pair(w, 857, kCloseW, kCloseH);
    pair(w, 859, kCloseW, kCloseH);
    for (int id : {867, 869}) pair(w, id, kClanButtonW, kClanButtonH);
}

/** The clans' colours: clan 1-8, then the alien faction. */
constexpr uint8_t kClanColours[9] = {ArtCube(4, 4, 4), ArtCube(1, 3, 5), ArtCube(0, 2, 4), ArtCube(4, 3, 0),
                                     ArtCube(4, 1, 0), ArtCube(5, 4, 0), ArtCube(2, 1, 3), ArtCube(3, 5, 2),
                                     ArtCube(5, 0, 0)};

/** A clan's emblem: a shield in its colour with the clan's number. */
Picture emblem(int clan, bool down) {
    Picture p = face(kEmblemW, kEmblemH, down, ArtCube(1, 1, 1));
    const uint8_t c = kClanColours[clan - 1];
    const int cx = kEmblemW / 2, top = 6 + (down ? 1 : 0);
    for (int y = 0; y < 42; ++y) {
        const int half = y < 26 ? 18 : 18 - (y - 26) * 18 / 16;
        p.fill(cx - half, top + y, 2 * half, 1, y < 2 || half < 2 ? kInk : c);
    }
    const std::string number = std::to_string(clan);
    ArtLetterCentred(p, number.c_str(), cx, top + 12, 2, kLetter, kInk);
    return p;
}

/** The RGB of a palette index of the cube (the clans' colours are cube entries). */
ArtRgb cubeRgb(uint8_t index) {
    const int r = index / 36, g = (index / 6) % 6, b = index % 6;
    return ArtRgb((r * 51) << 16 | (g * 51) << 8 | (b * 51));
}

/** A clan's portrait: its commander from the chest up before the sky of a world, in a
 *  uniform of the clan's colour with a helmet of the clan's own cut and a badge of the
 *  clan's number of points (three at least); the Kryllax are a creature with a ridged skull and
 *  glowing eyes; no clan is a figure in grey. Lettered with the clan beneath. */
Picture portrait(int clan) {
    ArtCanvas c(kCreditsCellWidth, kCreditsCellHeight);
    cairo_t* cr = c.cr();
    const bool alien = clan == kAlienClan;
    const ArtRgb uniform = clan >= 1 && clan <= 9 ? cubeRgb(kClanColours[clan - 1]) : 0x808080;
    const auto gradient = [cr](double y0, double y1, ArtRgb a, ArtRgb b) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
        cairo_pattern_add_color_stop_rgb(p, 0, (a >> 16) / 255.0, ((a >> 8) & 0xFF) / 255.0, (a & 0xFF) / 255.0);
        cairo_pattern_add_color_stop_rgb(p, 1, (b >> 16) / 255.0, ((b >> 8) & 0xFF) / 255.0, (b & 0xFF) / 255.0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    };
    // The sky: a dusk of the clan's hue over a low ridge.
    gradient(0, 200, alien ? 0x330000 : 0x0A1433, alien ? 0x993300 : 0x335577 + (clan % 3) * 0x101000);
    c.polygon({{0, 150}, {30, 138}, {62, 146}, {100, 130}, {135, 142}, {160, 134}, {160, 200}, {0, 200}},
              alien ? 0x4C1A00 : 0x223322);
    const ArtRgb ink = 0x141414, skin = alien ? 0x669933 : 0xCC9977 - (clan % 4) * 0x0A0A08;
    // The shoulders and chest.
    c.polygon({{14, 200}, {22, 158}, {52, 142}, {108, 142}, {138, 158}, {146, 200}}, alien ? 0x4C6633 : uniform, 2, ink);
    if (!alien) {
        c.polygon({{66, 142}, {80, 170}, {94, 142}}, 0xDDDDDD, 1.2, ink);  // the collar
        c.rect(26, 160, 24, 5, 0xFFCC33, 1, ink);                          // the shoulder boards
        c.rect(110, 160, 24, 5, 0xFFCC33, 1, ink);
        if (clan >= 1) {  // the badge: a star of the clan's number of points, three at least
            const int points = std::max(clan, 3);
            ArtPoints badge;
            for (int k = 0; k < 2 * points; ++k) {
                const double r = k % 2 ? 4.0 : 9.0, a = k * M_PI / points - M_PI / 2;
                badge.push_back({110 + r * std::cos(a), 182 + r * std::sin(a)});
            }
            c.polygon(badge, 0xFFDD44, 1, ink);
        }
    } else {
        for (int k = 0; k < 4; ++k) c.ellipse(80, 160 + k * 10, 40 - k * 4, 4, 0x335522);  // the chitin plates
    }
    // The neck and head.
    c.rect(68, 118, 24, 28, skin, 1.5, ink);
    if (alien) {
        c.polygon({{80, 24}, {118, 50}, {116, 104}, {96, 130}, {64, 130}, {44, 104}, {42, 50}}, skin, 2, ink);
        for (int k = 0; k < 4; ++k) c.line(80, 30 + k * 10, 80, 36 + k * 10, 3, 0x335522);  // the ridge
        for (int side = -1; side <= 1; side += 2) {
            c.ellipse(80 + side * 18, 80, 11, 7, 0xCCFF33, 1.5, ink);
            c.ellipse(80 + side * 18, 80, 4, 5, 0x000000);
        }
        c.path({{66, 112}, {80, 118}, {94, 112}}, 2, ink);
    } else {
        c.ellipse(80, 86, 28, 34, skin, 2, ink);
        for (int side = -1; side <= 1; side += 2) {
            c.ellipse(80 + side * 11, 84, 5, 3, 0xFFFFFF, 1, ink);
            c.circle(80 + side * 11, 84, 1.8, 0x332211);
            c.line(80 + side * 15, 76, 80 + side * 6, 76, 2, 0x332211);  // the brows
        }
        c.path({{80, 86}, {77, 98}, {82, 99}}, 1.5, 0x805040);
        c.path({{70, 108}, {80, 110}, {90, 108}}, 1.8, 0x663322);
        // The helmet, cut by clan: round, peaked, crested or with a visor.
        const ArtRgb helmet = clan == 0 ? 0x666666 : uniform;
        switch (clan % 4) {
            case 0: c.polygon({{50, 78}, {52, 56}, {66, 44}, {94, 44}, {108, 56}, {110, 78}, {96, 66}, {64, 66}}, helmet, 2, ink); break;
            case 1:
                c.polygon({{52, 74}, {56, 52}, {80, 42}, {104, 52}, {108, 74}}, helmet, 2, ink);
                c.polygon({{46, 74}, {114, 74}, {118, 80}, {42, 80}}, 0x333333, 1.5, ink);  // the peak
                break;
            case 2:
                c.polygon({{52, 76}, {54, 54}, {80, 44}, {106, 54}, {108, 76}}, helmet, 2, ink);
                c.polygon({{76, 46}, {80, 24}, {84, 46}}, 0xCC3333, 1.5, ink);  // the crest
                break;
            default:
                c.polygon({{50, 80}, {52, 52}, {80, 40}, {108, 52}, {110, 80}}, helmet, 2, ink);
                c.rect(56, 72, 48, 10, 0x66CCFF, 1.5, ink);  // the visor, raised
                break;
        }
    }
    Picture p(c.width(), c.height(), kClear);
    p.px = c.indices(0.6);
    p.bevel(0, 0, p.w, p.h, 3, kFaceLight, kFaceDark, false);
    p.fill(4, 200, p.w - 8, 36, ArtCube(0, 0, 1));
    const std::string label = clan == 0 ? "NO CLAN" : clan == kAlienClan ? "KRYLLAX" : "CLAN " + std::to_string(clan);
    ArtLetterCentred(p, label.c_str(), p.w / 2, 211, 2, kLetter, kInk);
    return p;
}

void addClanPages(ResourceFileWriter& w, const Bytes& palette) {
    const int places[8][2] = {{27, 62}, {151, 62}, {275, 62}, {27, 167}, {151, 167}, {275, 167}, {89, 271}, {213, 271}};
    Picture clans = screen();
    panel(clans, 52, 11, 273, 35);
    for (const auto& pl : places) seat(clans, pl[0], pl[1], kEmblemW, kEmblemH);
    panel(clans, kClanPortraitX, kClanPortraitY, kClanPortraitX + kCreditsCellWidth - 1,
          kClanPortraitY + kCreditsCellHeight - 1, ArtCube(0, 0, 1));
    panel(clans, 20, 372, 620, 430, ArtCube(0, 0, 1));
    seat(clans, 352, 11, kTabW, kTabH), seat(clans, 496, 12, kTabW, kTabH);
    seat(clans, 458, 451, kCloseW, kCloseH), seat(clans, 551, 451, kCloseW, kCloseH);
    ArtAddPicture(w, palette, kClanPagePicture, 0, 0, clans);

    // The alien page: red rock and the alien faction's portrait where the clans stand.
    Picture alien(kScreenW, kScreenH, kAlienRed);
    for (int y = 0; y < kScreenH; y += 24)
        for (int x = (y / 24) % 2 * 20; x < kScreenW; x += 40) alien.ellipse(x, y, 30, 18, kAlienDark);
    alien.bevel(0, 0, kScreenW, kScreenH, 4, kAlienLight, kAlienDark, false);
    panel(alien, 52, 11, 273, 35);
    const Picture face9 = portrait(kAlienClan);
    for (int y = 0; y < face9.h; ++y)
        for (int x = 0; x < face9.w; ++x) alien.set(120 + x, 80 + y, face9.at(x, y) == kClear ? kAlienDark : face9.at(x, y));
    ArtLetterCentred(alien, "THE ALIEN FACTION", 200, 336, 2, kLetter, kInk);
    panel(alien, 20, 372, 620, 430, kAlienDark);
    seat(alien, 352, 11, kTabW, kTabH), seat(alien, 496, 12, kTabW, kTabH);
    seat(alien, 458, 451, kCloseW, kCloseH), seat(alien, 551, 451, kCloseW, kCloseH);
    ArtAddPicture(w, palette, kAlienPagePicture, 0, 0, alien);

    for (int clan = 1; clan <= 8; ++clan) {
        ArtAddImage(w, 883 + 2 * (clan - 1), emblem(clan, false));
        ArtAddImage(w, 884 + 2 * (clan - 1), emblem(clan, true));
    }
    pair(w, 879, kCloseW, kCloseH);
    pair(w, 881, kCloseW, kCloseH);
    pair(w, 899, kTabW, kTabH);
    pair(w, 901, kTabW, kTabH);
    // The portraits: 3433 for no clan, then clans 1-8 (the credits' eight cells).
    for (int clan = 0; clan <= 8; ++clan)
        ArtAddPicture(w, palette, kClanPortraitBase + clan, kClanPortraitX, kClanPortraitY, portrait(clan));
    // The logos of the team set-up page's clan buttons: 1744 + clan.
    for (int clan = 0; clan <= 9; ++clan) {
        Picture p(kLogoW, kLogoH, kClear);
        p.fill(1, 1, kLogoW - 2, kLogoH - 2, clan == 0 ? ArtCube(1, 1, 1) : kClanColours[clan - 1]);
        const std::string label = clan == 0 ? "NONE" : clan == kAlienClan ? "ALIEN" : std::to_string(clan);
        ArtLetterCentred(p, label.c_str(), kLogoW / 2, 4, 1, kLetter, kInk);
        ArtAddImage(w, 1744 + clan, p);
    }
}

void addWorldPage(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = screen();
    panel(p, 15, 25, 280, 224, ArtCube(0, 0, 1));
    panel(p, 26, 237, 259, 440, ArtCube(0, 0, 1));
    panel(p, 339, 8, 595, 37);
    panel(p, 336, 55, 602, 390, ArtCube(0, 0, 1));
    seat(p, 304, 198, kArrowW, kArrowH), seat(p, 609, 198, kArrowW, kArrowH);
    seat(p, 455, 450, kCloseW, kCloseH), seat(p, 550, 450, kCloseW, kCloseH);
    ArtAddPicture(w, palette, kWorldPagePicture, 0, 0, p);
    pair(w, 911, kCloseW, kCloseH);
    pair(w, 913, kCloseW, kCloseH);
    for (int id : {915, 917}) {
        const bool next = id == 917;
        for (int down = 0; down < 2; ++down) {
            Picture a = face(kArrowW, kArrowH, down != 0);
            for (int col = 0; col < 10; ++col) {
                const int x = next ? 8 + col : 17 - col;
                a.fill(x, kArrowH / 2 - (9 - col) + down, 1, 2 * (9 - col) + 1, kInk);
            }
            ArtAddImage(w, id + down, a);
        }
    }
    // The world's picture (the picture area) and its second picture (the description area,
    // and scaled down the thumbnails): the planet with its name lettered on it.
    Picture large(266, 200, ArtCube(0, 0, 1));
    for (int i = 0; i < 90; ++i) large.set((i * 97) % 266, (i * 57) % 200, ArtCube(4, 4, 4));
    gamedataDrawWorldMap(large, 133 - 92, 100 - 92, 184);
    ArtAddPicture(w, palette, 3446, 0, 0, large);
    Picture second(234, 204, ArtCube(0, 0, 1));
    for (int i = 0; i < 60; ++i) second.set((i * 83) % 234, (i * 41) % 204, ArtCube(4, 4, 4));
    gamedataDrawWorldMap(second, 117 - 74, 86 - 74, 148);
    ArtLetterCentred(second, "LUPUS III", 117, 174, 3, kLetter, kInk);
    ArtAddPicture(w, palette, 3478, 0, 0, second);
}

}  // namespace

void gamedataAddGameSetupArt(ResourceFileWriter& w, const Bytes& palette) {
    addOptionsMenu(w, palette);
    addTeamSetup(w, palette);
    addClanPages(w, palette);
    addWorldPage(w, palette);
}
