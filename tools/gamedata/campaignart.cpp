#include "tools/gamedata/campaignart.h"

#include <cmath>
#include <string>

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"

namespace {

constexpr uint8_t kClear = 0;  // transparent in images; black in pictures
constexpr uint8_t kInk = 216;
constexpr uint8_t kPlate = ArtCube(1, 1, 2);
constexpr uint8_t kPlateLight = ArtCube(2, 2, 3);
constexpr uint8_t kPlateDark = ArtCube(0, 0, 1);
constexpr uint8_t kScreenInk = ArtCube(0, 1, 0);
constexpr uint8_t kScreenEdge = ArtCube(0, 3, 1);
constexpr uint8_t kFace = ArtCube(3, 3, 2);
constexpr uint8_t kFaceLight = ArtCube(5, 5, 3);
constexpr uint8_t kFaceDark = ArtCube(1, 1, 0);
constexpr uint8_t kFacePressed = ArtCube(2, 2, 1);
constexpr uint8_t kTabFace = ArtCube(1, 2, 3);
constexpr uint8_t kTabPressed = ArtCube(0, 1, 2);
constexpr uint8_t kLettering = ArtCube(5, 5, 4);
constexpr uint8_t kSlotFace = ArtCube(1, 2, 1);
constexpr uint8_t kSlotPressed = ArtCube(0, 1, 0);
constexpr int kScreenW = 640, kScreenH = 480;



/** Capital letters, digits and a few signs, 5 x 7, one row a byte (bit 4 the left column). */
/** A button face, raised or sunken; its corner pixel is the colour key. */
Picture face(int w, int h, bool down, uint8_t body = kFace, uint8_t pressed = kFacePressed) {
    Picture p(w, h, down ? pressed : body);
    p.bevel(0, 0, w, h, w > 12 && h > 12 ? 2 : 1, kFaceLight, kFaceDark, down);
    p.set(0, 0, kClear);
    return p;
}

void pair(ResourceFileWriter& w, int id, int width, int height) {
    ArtAddImage(w, id, face(width, height, false));
    ArtAddImage(w, id + 1, face(width, height, true));
}

/** A page arrow pair pointing up or down. */
void arrowPair(ResourceFileWriter& w, int id, int width, int height, bool up) {
    for (int down = 0; down < 2; ++down) {
        Picture p = face(width, height, down != 0);
        for (int row = 0; row < height / 3; ++row) {
            const int y = up ? height / 3 + row : 2 * height / 3 - row;
            p.fill(width / 2 - row, y + down, 2 * row + 1, 1, kInk);
        }
        ArtAddImage(w, id + down, p);
    }
}

/** A campaign tab pair; tabs 2 to 4 carry their names (the game captions the first). */
void tabPair(ResourceFileWriter& w, int id, int width, int height, const char* name) {
    for (int down = 0; down < 2; ++down) {
        Picture p = face(width, height, down != 0, kTabFace, kTabPressed);
        if (name) ArtLetter(p, name, (width - ArtLetteringWidth(name, 1)) / 2, (height - 7) / 2 + down, 1, kLettering);
        ArtAddImage(w, id + down, p);
    }
}

/** A sunken box of the menus' dark screen colour. */
void screenBox(Picture& p, int left, int top, int right, int bottom) {
    p.fill(left, top, right - left + 1, bottom - top + 1, kScreenInk);
    p.bevel(left - 2, top - 2, right - left + 5, bottom - top + 5, 2, kPlateDark, kPlateLight, true);
    p.bevel(left, top, right - left + 1, bottom - top + 1, 1, kScreenEdge, kScreenEdge, false);
}

/** A seat under a button: a sunken plate slightly larger than the button. */
void seat(Picture& p, int x, int y, int w, int h) { p.bevel(x - 3, y - 3, w + 6, h + 6, 2, kPlateDark, kPlateLight, true); }

/** The campaign menus' backdrop: a chart table of dark blue steel lit from the top, the
 *  grid and sectors of a star chart etched into it, riveted plates along its edges. */
Picture background() {
    ArtCanvas c(kScreenW, kScreenH);
    cairo_t* cr = c.cr();
    cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, 0, kScreenH);
    cairo_pattern_add_color_stop_rgb(light, 0, 0.22, 0.26, 0.40);
    cairo_pattern_add_color_stop_rgb(light, 1, 0.08, 0.10, 0.18);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    c.colour(0x8899CC, 0.25);
    cairo_set_line_width(cr, 1);
    for (int x = 20; x < kScreenW; x += 40) cairo_move_to(cr, x + 0.5, 0), cairo_line_to(cr, x + 0.5, kScreenH);
    for (int y = 20; y < kScreenH; y += 40) cairo_move_to(cr, 0, y + 0.5), cairo_line_to(cr, kScreenW, y + 0.5);
    cairo_stroke(cr);
    for (int ring = 1; ring <= 4; ++ring) {  // the sectors round the home world
        cairo_arc(cr, kScreenW / 2.0, kScreenH / 2.0, ring * 70.0, 0, 2 * M_PI);
        c.colour(0x99AADD, 0.18);
        cairo_stroke(cr);
    }
    // The charted worlds: the home world in the middle, the campaigns' worlds round it.
    const struct {
        double x, y, r;
        ArtRgb colour;
    } worlds[] = {{320, 240, 9, 0x66AAFF}, {110, 70, 6, 0xCC6633}, {560, 90, 7, 0x99CC66}, {80, 420, 5, 0xCCCC99},
                  {590, 410, 8, 0xCC3333}, {220, 400, 4, 0xFFCC66}, {450, 60, 4, 0x99CCFF}, {40, 250, 5, 0x996699}};
    for (const auto& world : worlds) {
        c.circle(world.x, world.y, world.r + 4, 0x000000, 0);
        cairo_arc(cr, world.x, world.y, world.r + 5, 0, 2 * M_PI);
        c.colour(0xAABBEE, 0.5);
        cairo_stroke(cr);
        c.circle(world.x, world.y, world.r, world.colour, 1, 0x101828);
    }
    for (int edge = 0; edge < 2; ++edge)  // the riveted plates along the top and the bottom
        for (int x = 14; x < kScreenW; x += 28) {
            const double y = edge ? kScreenH - 10.0 : 10.0;
            c.circle(x, y, 2.4, 0x8090B0, 0.8, 0x202840);
        }
    Picture p(kScreenW, kScreenH, kPlate);
    p.px = c.indices(0.8);
    p.bevel(0, 0, kScreenW, kScreenH, 5, kPlateLight, kPlateDark, false);
    return p;
}

void addCampaignMenu(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = background();
    screenBox(p, 100, 28, 539, 56);  // the title
    screenBox(p, 30, 150, 607, 385);  // the mission list
    const int tabs[4][4] = {{33, 92, 157, 117}, {181, 91, 303, 117}, {332, 91, 454, 117}, {479, 91, 601, 117}};
    for (const auto& t : tabs) seat(p, t[0], t[1], t[2] - t[0] + 1, t[3] - t[1] + 1);
    seat(p, 458, 451, 74, 23);
    seat(p, 551, 451, 76, 23);
    w.addPicture(ArtResourceName(3443), 0, 0, kScreenW, kScreenH, palette, p.px);
    tabPair(w, 831, 125, 26, nullptr);
    tabPair(w, 833, 123, 27, "CAMPAIGN 2");
    tabPair(w, 835, 123, 27, "CAMPAIGN 3");
    tabPair(w, 837, 123, 27, "CAMPAIGN 4");
    pair(w, 827, 76, 23);  // Start
    pair(w, 829, 74, 23);  // Cancel
}

void addBriefingMenu(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = background();
    screenBox(p, 155, 4, 485, 32);   // the title
    screenBox(p, 65, 75, 570, 380);  // the briefing text
    seat(p, 92, 437, 128, 37);
    seat(p, 245, 434, 163, 44);
    seat(p, 420, 437, 129, 37);
    w.addPicture(ArtResourceName(3444), 0, 0, kScreenW, kScreenH, palette, p.px);
    pair(w, 839, 129, 37);  // Continue or Retry
    pair(w, 841, 128, 37);  // Cancel or Quit
    pair(w, 843, 163, 44);  // Skip
}

void addSaveLoadMenu(ResourceFileWriter& w, const Bytes& palette) {
    Picture p = background();
    screenBox(p, 229, 5, 229 + 180, 5 + 20);  // the title
    const int rowYs[5] = {47, 128, 209, 290, 371};
    for (int n = 0; n < 10; ++n) seat(p, 49 + 352 * (n / 5), rowYs[n % 5], kSaveSlotPictureWidth, kSaveSlotPictureHeight);
    w.addPicture(ArtResourceName(3423), 0, 0, kScreenW, kScreenH, palette, p.px);
    // Save, its spare pair, Quit, its spare pair, Return/Cancel, Load.
    for (int id : {1029, 1031, 1033, 1035, 1037, 1039}) pair(w, id, 86, 24);
    arrowPair(w, 1041, 26, 20, true);
    arrowPair(w, 1043, 26, 20, false);
    // The plate behind Quit.
    Picture plate(94, 32, kPlateDark);
    plate.bevel(0, 0, 94, 32, 2, kPlateLight, kPlateDark, true);
    ArtAddImage(w, 1045, plate);
    // The slots: a plate with a number box and three text boxes; the down picture darker.
    for (int n = 0; n < 10; ++n)
        for (int down = 0; down < 2; ++down) {
            Picture s = face(kSaveSlotPictureWidth, kSaveSlotPictureHeight, down != 0, kSlotFace, kSlotPressed);
            s.set(0, 0, kSlotFace);  // a slot is opaque
            s.bevel(2, 4, n < 5 ? 20 : 25, 20, 1, kFaceDark, kFaceLight, true);
            for (int y : {6, 29, 52}) s.bevel(38, y - 1, 154, 19, 1, kFaceDark, kFaceLight, true);
            ArtAddImage(w, (down ? 3320 : 3310) + n, s);
        }
    // The anchors: their offsets and sizes place the file name, description and type names.
    const struct {
        int id, x, y;
    } anchors[] = {{3296, 39, 6}, {3297, 39, 29}, {3298, 39, 52}, {3299, 39, 52}};
    for (const auto& a : anchors) ArtAddImage(w, a.id, Picture(152, 17, kClear), a.x, a.y);
}

}  // namespace

void gamedataAddCampaignArt(ResourceFileWriter& w, const Bytes& palette) {
    addCampaignMenu(w, palette);
    addBriefingMenu(w, palette);
    addSaveLoadMenu(w, palette);
}
