#include "tools/gamedata/panelart.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"
#include "ui/controlpanel.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"

namespace {

// Palette indices of the game's palette (a 6 x 6 x 6 colour cube, red major, then greys).
constexpr uint8_t cube(int r, int g, int b) { return ArtCube(r, g, b); }
constexpr uint8_t kClear = 0;  // transparent in images; black in pictures
constexpr uint8_t kInk = 216;
constexpr uint8_t kMetal = cube(2, 2, 2);
constexpr uint8_t kMetalLight = cube(3, 3, 3);
constexpr uint8_t kMetalDark = cube(1, 1, 1);
constexpr uint8_t kBrass = cube(4, 3, 1);
constexpr uint8_t kBrassLight = cube(5, 4, 2);
constexpr uint8_t kBrassDark = cube(2, 1, 0);
constexpr uint8_t kPressed = cube(3, 2, 1);
constexpr uint8_t kNight = cube(0, 0, 1);
constexpr uint8_t kWater = cube(0, 2, 3);
constexpr uint8_t kKnob = cube(5, 5, 4);

constexpr int kScreenW = 640, kScreenH = 480;

/** A button face: raised (up) or sunken (down); its corner pixel is the colour key, so the
 *  face keeps one transparent corner. */
Picture face(int width, int height, bool down) {
    Picture p(width, height, down ? kPressed : kBrass);
    p.bevel(0, 0, width, height, width > 8 && height > 8 ? 2 : 1, kBrassLight, kBrassDark, down);
    p.set(0, 0, kClear);
    return p;
}

void buttonPair(ResourceFileWriter& w, int id, int width, int height, std::map<int, bool>& done) {
    if (id < 0 || width <= 0 || height <= 0 || done[id]) return;
    done[id] = true;
    ArtAddImage(w, id, face(width, height, false));
    ArtAddImage(w, id + 1, face(width, height, true));
}

// --- The dialogs --------------------------------------------------------------------------

constexpr int kDialogW = 311, kDialogH = 240;
constexpr int kOkButtonW = 60, kOkButtonH = 20;
constexpr int kPageButtonW = 26, kPageButtonH = 18;
constexpr int kFrameMarginW = 12, kFrameMarginH = 8;
/** The page frame holds page-up at x 8 and page-down at x 38, with the frame's margin. */
constexpr int kPageFrameW = 38 + kPageButtonW + kFrameMarginW / 3;

void addDialogs(ResourceFileWriter& w, const Bytes& palette) {
    Picture dialog(kDialogW, kDialogH, kMetal);
    dialog.bevel(0, 0, kDialogW, kDialogH, 3, kMetalLight, kMetalDark, false);
    dialog.bevel(kDialogShadeX - 3, kDialogShadeY - 3, kDialogShadeWidth + 7, kDialogShadeHeight + 7, 2, kMetalLight,
                 kMetalDark, true);
    w.addPicture(ArtResourceName(kDialogPicture), 0, 0, kDialogW, kDialogH, palette, dialog.px);

    const auto frame = [](int width, int height) {
        Picture p(width, height, kMetalDark);
        p.bevel(0, 0, width, height, 2, kMetalLight, kInk, true);
        p.set(0, 0, kClear);
        return p;
    };
    ArtAddImage(w, kOkFramePicture, frame(kOkButtonW + kFrameMarginW, kOkButtonH + kFrameMarginH));
    ArtAddImage(w, kPageFramePicture, frame(kPageFrameW, kPageButtonH + kFrameMarginH));
    std::map<int, bool> done;
    buttonPair(w, kOkButtonUp, kOkButtonW, kOkButtonH, done);
    // The page buttons' arrows, and their greyed forms for the disabled state.
    const auto arrow = [](Picture p, bool up, uint8_t colour) {
        for (int row = 0; row < 6; ++row) {
            const int y = up ? 6 + row : 11 - row;
            p.fill(p.w / 2 - row, y, 2 * row + 1, 1, colour);
        }
        return p;
    };
    ArtAddImage(w, kPageUpButtonUp, arrow(face(kPageButtonW, kPageButtonH, false), true, kInk));
    ArtAddImage(w, kPageUpButtonDown, arrow(face(kPageButtonW, kPageButtonH, true), true, kInk));
    ArtAddImage(w, kPageDownButtonUp, arrow(face(kPageButtonW, kPageButtonH, false), false, kInk));
    ArtAddImage(w, kPageDownButtonDown, arrow(face(kPageButtonW, kPageButtonH, true), false, kInk));
    Picture greyUp(kPageButtonW, kPageButtonH, kMetal), greyDown(kPageButtonW, kPageButtonH, kMetal);
    greyUp.set(0, 0, kClear);
    greyDown.set(0, 0, kClear);
    ArtAddImage(w, kPageUpButtonDisabled, arrow(greyUp, true, kMetalDark));
    ArtAddImage(w, kPageDownButtonDisabled, arrow(greyDown, false, kMetalDark));
}

// --- The chat menu ------------------------------------------------------------------------

constexpr int kChatW = 432, kChatH = 170;
constexpr int kChatButtonW = 90, kChatButtonH = 22;
constexpr int kChatToggleW = 40, kChatToggleH = 24;
constexpr uint8_t kLamp = cube(1, 5, 1);

void addChatMenu(ResourceFileWriter& w, const Bytes& palette) {
    Picture menu(kChatW, kChatH, kMetal);
    menu.bevel(0, 0, kChatW, kChatH, 3, kMetalLight, kMetalDark, false);
    // The entry line's seat and the seats of the six team names beside their toggles.
    menu.fill(14, 109, 399, 20, kInk);
    menu.bevel(13, 108, 401, 22, 1, kMetalLight, kMetalDark, true);
    for (int team = 0; team < 6; ++team) {
        const int x = team % 2 == 0 ? 59 : 266, y = 22 + 29 * (team / 2);
        menu.fill(x, y, 128, 12, kMetalDark);
        menu.bevel(x - 1, y - 1, 130, 14, 1, kMetalLight, kMetalDark, true);
    }
    w.addPicture(ArtResourceName(3355), 0, 0, kChatW, kChatH, palette, menu.px);
    // The team toggles (1210 to 1221): a dark lamp when up, a lit one when down.
    for (int id = 1210; id <= 1220; id += 2) {
        Picture up = face(kChatToggleW, kChatToggleH, false), down = face(kChatToggleW, kChatToggleH, true);
        up.ellipse(14, 6, 12, 12, kMetalDark);
        down.ellipse(14, 7, 12, 12, kLamp);
        ArtAddImage(w, id, up);
        ArtAddImage(w, id + 1, down);
    }
    // Cancel, Resign, Draw and Send (1222 to 1229): the game draws their captions.
    std::map<int, bool> done;
    for (int id = 1222; id <= 1228; id += 2) buttonPair(w, id, kChatButtonW, kChatButtonH, done);
}

// --- The control panel ----------------------------------------------------------------------

const LayoutRect& rectOf(int layout, int region) { return kScreenLayoutTable[layout][region]; }
bool exists(const LayoutRect& r) { return r.left >= 0; }
int widthOf(const LayoutRect& r) { return r.right - r.left + 1; }
int heightOf(const LayoutRect& r) { return r.bottom - r.top + 1; }

/** The region a row's button takes in a layout: End Turn takes region 105, the spy-cam rows
 *  the regions 106 to 117 they are copied from. */
int placeOfRow(int region) {
    if (region == kRegionEndTurn) return 105;
    if (region >= 63 && region <= 74) return 106 + region - 63;
    return region;
}

void addPanelPictures(ResourceFileWriter& w, const Bytes& palette) {
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        for (int realTime = 0; realTime < 2; ++realTime) {
            if (layout == 6 && realTime) continue;
            const int id = layout == 6 ? 3345 : (realTime ? 3330 : 3336) + layout;
            Picture p(kScreenW, kScreenH, kMetal);
            const LayoutRect& view = rectOf(layout, kRegionMapView);
            p.fill(view.left, view.top, widthOf(view), heightOf(view), kClear);
            // The panel's pieces stand over the map view's edge (the sliders beside the
            // minimap, the strip under the view, End Turn's seat): they are panel, not map.
            for (int n : {83, 84, 85, 86, 87, 88, 89, 104}) {
                if (n == 104 && realTime) continue;
                const LayoutRect& r = rectOf(layout, n);
                if (!exists(r)) continue;
                p.fill(r.left, r.top, widthOf(r), heightOf(r), kMetal);
            }
            // A dark rim where a piece meets the map.
            const Picture filled = p;
            for (int y = view.top; y <= view.bottom && y < kScreenH; ++y)
                for (int x = view.left; x <= view.right && x < kScreenW; ++x) {
                    if (filled.at(x, y) == kClear) continue;
                    bool rim = false;
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        rim = rim || (nx >= 0 && ny >= 0 && nx < kScreenW && ny < kScreenH && filled.at(nx, ny) == kClear);
                    }
                    if (rim) p.set(x, y, kMetalDark);
                }
            // A sunken seat under every region the panel fills.
            for (int n = 1; n < kLayoutRegionCount; ++n) {
                if (n >= kRegionFirstEdgeStrip && n <= kRegionLastEdgeStrip) continue;
                if (n >= 83 && n <= 97) continue;  // the picture's pieces and the map's regions
                if (n == 105 && realTime) continue;
                const LayoutRect& r = rectOf(layout, n);
                if (!exists(r)) continue;
                p.bevel(r.left - 1, r.top - 1, widthOf(r) + 2, heightOf(r) + 2, 1, kMetalLight, kMetalDark, true);
            }
            p.bevel(0, 0, kScreenW, kScreenH, 2, kMetalLight, kMetalDark, false);
            w.addPicture(ArtResourceName(id), 0, 0, kScreenW, kScreenH, palette, p.px);
        }
    }
    Picture background(kScreenW, kScreenH, kNight);
    w.addPicture(ArtResourceName(3342), 0, 0, kScreenW, kScreenH, palette, background.px);
}

void addPanelButtons(ResourceFileWriter& w) {
    std::map<int, bool> done;
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        const int kind = layout <= 2 ? 0 : layout <= 5 ? 1 : 2;
        for (const PanelButtonRow& row : gPanelButtons) {
            const int32_t base = row.pictures[kind];
            if (base < 0) continue;
            const int id = kind == 0 ? base + 2 * layout : kind == 1 ? base + 2 * layout - 6 : base;
            const LayoutRect& r = rectOf(layout, placeOfRow(row.region));
            if (exists(r)) buttonPair(w, id, widthOf(r), heightOf(r), done);
        }
    }
    for (const PanelButtonRow& row : gPanelTeamButtons) {
        const LayoutRect& r = rectOf(6, row.region);
        if (exists(r)) buttonPair(w, row.pictures[2], widthOf(r), heightOf(r), done);
    }
}

void addDecorations(ResourceFileWriter& w) {
    // Pieces 8 to 11 sit over regions 98 to 101; each picture is sized to its first place.
    const struct {
        int layout;
        int32_t ids[4];
    } uses[] = {{0, {491, 492, 491, 492}}, {1, {493, 494, 493, 494}}, {3, {713, 714, 715, 716}},
                {4, {717, 718, 719, 720}}, {2, {491, 492, 491, 492}}, {5, {713, 714, 715, 716}}};
    std::map<int, bool> done;
    for (const auto& use : uses) {
        for (int i = 0; i < 4; ++i) {
            const int id = use.ids[i];
            const LayoutRect& r = rectOf(use.layout, 98 + i);
            if (done[id] || !exists(r)) continue;
            done[id] = true;
            Picture p(widthOf(r), heightOf(r), kMetal);
            p.bevel(0, 0, p.w, p.h, 1, kMetalLight, kMetalDark, false);
            p.set(0, 0, kClear);
            ArtAddImage(w, id, p);
        }
    }
}

void addKnobs(ResourceFileWriter& w) {
    constexpr int kKnobW = 16, kKnobH = 8;
    for (int id = 1654; id <= 1664; ++id) {
        Picture p(kKnobW, kKnobH, kKnob);
        p.bevel(0, 0, kKnobW, kKnobH, 1, cube(5, 5, 5), kBrassDark, false);
        p.set(0, 0, kClear);
        ArtAddImage(w, id, p, kKnobW / 2, kKnobH / 2);  // the hot spot at the centre
    }
}

void addWaterMasks(ResourceFileWriter& w, const Bytes& palette) {
    const struct {
        int id, width, height;
    } masks[] = {{3396, 133, 63}, {3397, 133, 62}, {3388, 219, 140}, {3389, 218, 140}, {3390, 218, 132}, {3391, 218, 132}};
    for (const auto& m : masks) {
        Picture p(m.width, m.height, kClear);
        p.ellipse(2, 2, m.width - 4, m.height - 4, kWater);
        w.addPicture(ArtResourceName(m.id), 0, 0, m.width, m.height, palette, p.px);
    }
}

// --- The unit menus ------------------------------------------------------------------------

/** An arrow (up or down) centred on a picture, its rows widening away from the tip. */
Picture withArrow(Picture p, bool up, uint8_t colour) {
    const int rows = std::max(2, std::min(p.w, p.h) / 3);
    const int top = (p.h - rows) / 2;
    for (int row = 0; row < rows; ++row) p.fill(p.w / 2 - row, up ? top + row : top + rows - 1 - row, 2 * row + 1, 1, colour);
    return p;
}

/** Up, down and disabled pictures of an arrow button. */
void arrowButton(ResourceFileWriter& w, int upId, int downId, int disabledId, int width, int height, bool up) {
    ArtAddImage(w, upId, withArrow(face(width, height, false), up, kInk));
    ArtAddImage(w, downId, withArrow(face(width, height, true), up, kInk));
    Picture grey(width, height, kMetal);
    grey.set(0, 0, kClear);
    if (disabledId >= 0) ArtAddImage(w, disabledId, withArrow(grey, up, kMetalDark));
}

/** A menu background with a sunken field for each rectangle. */
void menuBackground(ResourceFileWriter& w, const Bytes& palette, int id, int width, int height,
                    std::initializer_list<std::array<int, 4>> fields, uint8_t fill) {
    Picture p(width, height, fill);
    p.bevel(0, 0, width, height, 2, kMetalLight, kMetalDark, false);
    for (const auto& f : fields) p.bevel(f[0] - 1, f[1] - 1, f[2] - f[0] + 2, f[3] - f[1] + 2, 1, kMetalLight, kMetalDark, true);
    w.addPicture(ArtResourceName(id), 0, 0, width, height, palette, p.px);
}

/** A small icon: a filled block in a colour, its first pixel the key. */
void statIcon(ResourceFileWriter& w, int id, int width, int height, uint8_t colour, bool hollow) {
    Picture p(width, height, kClear);
    if (hollow)
        p.bevel(0, 0, width, height, 1, colour, colour, false);
    else
        p.fill(0, 1, width - 1, height - 1, colour);
    p.set(0, 0, kClear);
    ArtAddImage(w, id, p);
}

void addUnitMenus(ResourceFileWriter& w, const Bytes& palette) {
    std::map<int, bool> done;
    // The side menus (build and placement) in the panel's two looks.
    constexpr int kSideW = 120, kSideH = 362;
    menuBackground(w, palette, 3347, kSideW, kSideH, {{10, 8, 109, 328}}, kMetal);
    menuBackground(w, palette, 3348, kSideW, kSideH, {{10, 8, 109, 328}}, cube(1, 2, 2));
    arrowButton(w, 1433, 1434, 1435, 18, 18, true);
    arrowButton(w, 1436, 1437, 1438, 18, 18, false);
    arrowButton(w, 1441, 1442, 1443, 18, 18, true);
    arrowButton(w, 1444, 1445, 1446, 18, 18, false);
    buttonPair(w, 1439, 50, 20, done);
    buttonPair(w, 1447, 50, 20, done);
    // The Factory Menu: the picture area, the values panel, the plan and the list.
    menuBackground(w, palette, 3420, kScreenW, kScreenH,
                   {{11, 15, 311, 240}, {14, 293, 226, 463}, {337, 65, 452, 238}, {480, 75, 605, 389},
                    {346, 340, 381, 352}, {404, 340, 452, 352}, {346, 370, 381, 382}, {404, 370, 452, 382},
                    {346, 401, 381, 413}, {404, 401, 452, 413}},
                   kMetal);
    arrowButton(w, 937, 938, 945, 18, 18, true);
    arrowButton(w, 939, 940, 947, 18, 18, false);
    arrowButton(w, 933, 934, -1, 18, 18, true);
    arrowButton(w, 935, 936, -1, 18, 18, false);
    const struct {
        int id, width, height;
    } buttons[] = {{951, 20, 18}, {949, 20, 18}, {931, 80, 22}, {929, 80, 22}, {919, 80, 26},
                   {921, 80, 26}, {923, 80, 26}, {925, 60, 22},  {927, 120, 30}};
    for (const auto& b : buttons) buttonPair(w, b.id, b.width, b.height, done);
    // The unit action menu's buttons.
    buttonPair(w, 729, 90, 16, done);
    // The Unit Status Screen and its Done button.
    menuBackground(w, palette, 3424, kScreenW, kScreenH, {{10, 17, 310, 257}, {15, 295, 348, 470}, {395, 90, 620, 418}},
                   kMetal);
    buttonPair(w, 1046, 80, 22, done);
    // The values panels' icons: the type panel's (rows of 19) and the unit panel's (rows of 9).
    const uint8_t colours[] = {cube(5, 1, 1), cube(5, 3, 1), cube(5, 5, 1), cube(3, 5, 1), cube(1, 5, 1),
                               cube(1, 5, 4), cube(1, 3, 5), cube(3, 1, 5), cube(5, 1, 4), cube(4, 4, 4),
                               cube(5, 5, 5), cube(2, 4, 2), cube(4, 2, 0)};
    for (int id = 1671; id <= 1683; ++id) statIcon(w, id, 6, 10, colours[id - 1671], id == 1677);
    for (int id = 1718; id <= 1721; ++id) statIcon(w, id, 4, 7, colours[id - 1718], id == 1721);
    // The status arrows beside the unit panel's rows.
    arrowButton(w, 1534, 1535, 1536, 12, 9, true);
    arrowButton(w, 1537, 1538, 1539, 12, 9, false);
}

/** The self-destruct dialog: its background, Arm and Cancel, the arming animation (a cover
 *  sliding off a red switch) and the armed switch that confirms. */
void addSelfDestructDialog(ResourceFileWriter& w, const Bytes& palette) {
    constexpr int kW = 280, kH = 180;
    constexpr int kSwitchW = 100, kSwitchH = 90;
    constexpr uint8_t kRed = cube(5, 0, 0), kRedDark = cube(2, 0, 0), kRedLight = cube(5, 2, 2);
    menuBackground(w, palette, 3381, kW, kH, {{64, 63, 65 + kSwitchW, 64 + kSwitchH}}, kMetal);
    std::map<int, bool> done;
    buttonPair(w, 1546, 80, 40, done);
    buttonPair(w, 1548, 80, 40, done);
    const auto redSwitch = [&](bool down) {
        Picture p(kSwitchW, kSwitchH, kNight);
        p.ellipse(10, 5, kSwitchW - 20, kSwitchH - 10, down ? kRedDark : kRed);
        p.ellipse(kSwitchW / 2 - 15, kSwitchH / 2 - 15, 30, 30, down ? kRed : kRedLight);
        p.set(0, 0, kClear);
        return p;
    };
    for (int frame = 0; frame < 6; ++frame) {
        Picture p = redSwitch(false);
        const int covered = kSwitchH * (5 - frame) / 5;
        if (covered > 0) {
            p.fill(0, 0, kSwitchW, covered, kMetal);
            p.bevel(0, 0, kSwitchW, covered, 2, kMetalLight, kMetalDark, false);
        }
        p.set(0, 0, kClear);
        ArtAddImage(w, 1552 + frame, p);
    }
    ArtAddImage(w, 1550, redSwitch(false));
    ArtAddImage(w, 1551, redSwitch(true));
}

}  // namespace

void gamedataAddPanelArt(ResourceFileWriter& w, const Bytes& palette) {
    addDialogs(w, palette);
    addChatMenu(w, palette);
    addPanelPictures(w, palette);
    addPanelButtons(w);
    addDecorations(w);
    addKnobs(w);
    addWaterMasks(w, palette);
    addUnitMenus(w, palette);
    addSelfDestructDialog(w, palette);
}
