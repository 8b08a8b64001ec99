#include "tools/gamedata/panelart.h"

#include <map>
#include <string>

#include "core/resourceids.h"
#include "tools/gamedata/artpicture.h"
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
constexpr int kPalette = 0;

const std::string& nameOf(int id) {
    static const std::string none;
    static std::map<int, std::string> names;
    if (id < 0 || id >= kResourceIdCount) return none;
    auto [it, added] = names.emplace(id, kResourceNameTable[id]);
    (void)added;
    return it->second;
}

void image(ResourceFileWriter& w, int id, const Picture& p, int hotX = 0, int hotY = 0) {
    w.addImage(nameOf(id), p.w, p.h, hotX, hotY, kPalette, p.px);
}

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
    image(w, id, face(width, height, false));
    image(w, id + 1, face(width, height, true));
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
    w.addPicture(nameOf(kDialogPicture), 0, 0, kDialogW, kDialogH, palette, dialog.px);

    const auto frame = [](int width, int height) {
        Picture p(width, height, kMetalDark);
        p.bevel(0, 0, width, height, 2, kMetalLight, kInk, true);
        p.set(0, 0, kClear);
        return p;
    };
    image(w, kOkFramePicture, frame(kOkButtonW + kFrameMarginW, kOkButtonH + kFrameMarginH));
    image(w, kPageFramePicture, frame(kPageFrameW, kPageButtonH + kFrameMarginH));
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
    image(w, kPageUpButtonUp, arrow(face(kPageButtonW, kPageButtonH, false), true, kInk));
    image(w, kPageUpButtonDown, arrow(face(kPageButtonW, kPageButtonH, true), true, kInk));
    image(w, kPageDownButtonUp, arrow(face(kPageButtonW, kPageButtonH, false), false, kInk));
    image(w, kPageDownButtonDown, arrow(face(kPageButtonW, kPageButtonH, true), false, kInk));
    Picture greyUp(kPageButtonW, kPageButtonH, kMetal), greyDown(kPageButtonW, kPageButtonH, kMetal);
    greyUp.set(0, 0, kClear);
    greyDown.set(0, 0, kClear);
    image(w, kPageUpButtonDisabled, arrow(greyUp, true, kMetalDark));
    image(w, kPageDownButtonDisabled, arrow(greyDown, false, kMetalDark));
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
            w.addPicture(nameOf(id), 0, 0, kScreenW, kScreenH, palette, p.px);
        }
    }
    Picture background(kScreenW, kScreenH, kNight);
    w.addPicture(nameOf(3342), 0, 0, kScreenW, kScreenH, palette, background.px);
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
            image(w, id, p);
        }
    }
}

void addKnobs(ResourceFileWriter& w) {
    constexpr int kKnobW = 16, kKnobH = 8;
    for (int id = 1654; id <= 1664; ++id) {
        Picture p(kKnobW, kKnobH, kKnob);
        p.bevel(0, 0, kKnobW, kKnobH, 1, cube(5, 5, 5), kBrassDark, false);
        p.set(0, 0, kClear);
        image(w, id, p, kKnobW / 2, kKnobH / 2);  // the hot spot at the centre
    }
}

void addWaterMasks(ResourceFileWriter& w, const Bytes& palette) {
    const struct {
        int id, width, height;
    } masks[] = {{3396, 133, 63}, {3397, 133, 62}, {3388, 219, 140}, {3389, 218, 140}, {3390, 218, 132}, {3391, 218, 132}};
    for (const auto& m : masks) {
        Picture p(m.width, m.height, kClear);
        p.ellipse(2, 2, m.width - 4, m.height - 4, kWater);
        w.addPicture(nameOf(m.id), 0, 0, m.width, m.height, palette, p.px);
    }
}

}  // namespace

void gamedataAddPanelArt(ResourceFileWriter& w, const Bytes& palette) {
    addDialogs(w, palette);
    addPanelPictures(w, palette);
    addPanelButtons(w);
    addDecorations(w);
    addKnobs(w);
    addWaterMasks(w, palette);
}
