/*
 * Draws the front-end menus' backgrounds and button faces and the unit panel's status icons, and
 * hands them to the resource writer. gamedataAddMenuArt runs the steps; each one paints a Picture
 * in memory and stores it under a resource id. One size table feeds both the button faces and the
 * sunken seats in the backgrounds, so a button and its seat keep the same size, while the seats'
 * positions come from the menus' own row tables. MenuSteelBackground and MenuButtonFace also serve
 * the other art modules.
 */
#include "tools/gamedata/menuart.h"

#include <string>

#include "core/resourceids.h"
#include "session/menus/mainmenu.h"
#include "tools/artcanvas/artcanvas.h"

namespace {

constexpr uint8_t kClear = 0;  // transparent in images; black in pictures
// The colour cube takes indices 0 to 215 and the greys follow, so 216 is the first grey.
constexpr uint8_t kInk = 216;
constexpr uint8_t kGrey = 236;
constexpr uint8_t kSteel = ArtCube(1, 1, 2);
constexpr uint8_t kSteelLight = ArtCube(2, 2, 3);
constexpr uint8_t kSteelDark = ArtCube(0, 0, 1);
constexpr uint8_t kRust = ArtCube(2, 1, 0);
constexpr uint8_t kRustLight = ArtCube(4, 2, 1);
constexpr uint8_t kRustDark = ArtCube(1, 0, 0);
constexpr uint8_t kWater = ArtCube(0, 2, 3);
constexpr uint8_t kWaterDeep = ArtCube(0, 1, 2);
constexpr uint8_t kFace = ArtCube(3, 2, 1);
constexpr uint8_t kFaceLight = ArtCube(5, 4, 2);
constexpr uint8_t kFaceDark = ArtCube(1, 1, 0);
constexpr uint8_t kFacePressed = ArtCube(2, 1, 0);

constexpr int kScreenW = 640, kScreenH = 480;


using ButtonSize = MenuButtonSize;
// An entry covers two images, the raised face at its id and the pressed one at id + 1, so the id
// after it has to stay free: entry 789 fills 789 and 790.
constexpr ButtonSize kButtonSizes[] = {
    {789, 180, 44}, {791, 180, 44}, {793, 272, 44}, {795, 266, 44}, {797, 130, 44}, {799, 130, 44},
    {801, 134, 36}, {803, 272, 44}, {805, 272, 44}, {807, 267, 44}, {809, 267, 44}, {811, 134, 36},
    {kBigMenuButtonImage, 272, 44}, {kSmallMenuButtonImage, 134, 36},
};

// Gives null for an image outside the table; addMenuBackground then leaves out that row's seat.
const ButtonSize* sizeOf(int32_t image) {
    for (const ButtonSize& s : kButtonSizes)
        if (s.image == image) return &s;
    return nullptr;
}

}  // namespace

Picture MenuSteelBackground() {
    Picture p(kScreenW, kScreenH, kSteel);
    for (int y = 0; y < kScreenH; y += 60) p.fill(0, y, kScreenW, 1, kSteelDark);
    for (int x = 0; x < kScreenW; x += 80) p.fill(x, 0, 1, kScreenH, kSteelDark);
    // The frame goes on last, so that it covers the seams at x 0 and y 0 and the ends of the
    // others.
    p.bevel(0, 0, kScreenW, kScreenH, 6, kRustLight, kRustDark, false);
    return p;
}

Picture MenuButtonFace(int w, int h, bool down) {
    Picture p(w, h, down ? kFacePressed : kFace);
    p.bevel(0, 0, w, h, 3, kFaceLight, kFaceDark, down);
    // The inner line takes the light and dark colours the other way round from the outer bevel, so
    // its shading is reversed.
    p.bevel(5, 5, w - 10, h - 10, 1, kFaceDark, kFaceLight, down);
    // A rivet is 2 pixels square and 8 pixels from its nearest edges: at width 180 the columns are
    // 8 to 9 and 170 to 171.
    for (int x : {8, w - 10})
        for (int y : {8, h - 10}) p.fill(x, y, 2, 2, kInk);
    // Has to follow the bevel, which paints this corner as well.
    p.set(0, 0, kClear);
    return p;
}

namespace {

void addButtons(ResourceFileWriter& w) {
    for (const ButtonSize& s : kButtonSizes) {
        ArtAddImage(w, s.image, MenuButtonFace(s.w, s.h, false));
        ArtAddImage(w, s.image + 1, MenuButtonFace(s.w, s.h, true));
    }
}

/** The water pools of the ripple areas (as the ripples' masks cut them). */
void pools(Picture& p, bool newGameMenu) {
    // The sizes go with the ripple masks of addWaterMasks in panelart.cpp: the side pools are 132
    // high in the new-game menu and 140 otherwise. The pools reach the screen's edges, so they are
    // painted over the frame.
    const struct {
        int x, y, w, h;
    } areas[] = {{27, 417, 133, 63}, {480, 418, 133, 62}, {0, 219, 218, newGameMenu ? 132 : 140},
                 {422, 219, 218, newGameMenu ? 132 : 140}};
    for (const auto& a : areas) {
        p.ellipse(a.x, a.y, a.w, a.h, kRustDark);
        // The same inset of 2 as the masks' ellipses, which leaves the rust rim outside the water.
        p.ellipse(a.x + 2, a.y + 2, a.w - 4, a.h - 4, kWaterDeep);
        p.ellipse(a.x + 8, a.y + 6, a.w - 16, a.h - 12, kWater);
    }
}

/** A menu's background: a steel plate with a rust-coloured frame, a grid of panel seams,
 *  the pools, the title box and a sunken seat under each row's button. */
void addMenuBackground(ResourceFileWriter& w, const Bytes& palette, int32_t id, const MenuButtonRow* rows,
                       int count) {
    const bool newGameMenu = id == kNewGameMenuPicture;
    Picture p = MenuSteelBackground();
    p.bevel(12, 12, kScreenW - 24, kScreenH - 24, 2, kSteelDark, kSteelLight, false);
    pools(p, newGameMenu);
    // The title box (220, 161, 200 x 20) sits in a rust plate.
    p.fill(210, 155, 220, 32, kRust);
    p.bevel(210, 155, 220, 32, 2, kRustLight, kRustDark, false);
    p.fill(220, 161, 200, 20, kSteelDark);
    // The rim is 2 pixels thick and starts 2 pixels outside the 200 x 20 box, so the box's fill
    // stays whole.
    p.bevel(218, 159, 204, 24, 2, kSteelDark, kSteelLight, true);
    for (int i = 0; i < count; ++i) {
        const ButtonSize* s = sizeOf(rows[i].image);
        if (!s) continue;
        // The seat reaches 4 pixels past the face on each side: a 180 x 44 button gets one of 188
        // x 52.
        p.fill(rows[i].x - 4, rows[i].y - 4, s->w + 8, s->h + 8, kSteelDark);
        p.bevel(rows[i].x - 4, rows[i].y - 4, s->w + 8, s->h + 8, 2, kSteelDark, kSteelLight, true);
    }
    w.addPicture(kResourceNameTable[id], 0, 0, kScreenW, kScreenH, palette, p.px);
}

/** What a status icon shows: its shape and colour. */
enum class IconShape { Cross, Shield, Crate, Coin, Vehicle, Hourglass, Arrow, Shell, Pick, Ring, Bar };
struct IconKind {
    int32_t id;  ///< the full icon; id + 1 is its empty form
    IconShape shape;
    uint8_t colour;
};
constexpr IconKind kIcons[] = {
    {1688, IconShape::Cross, ArtCube(0, 5, 0)},     {1690, IconShape::Cross, ArtCube(5, 5, 0)},
    {1692, IconShape::Cross, ArtCube(5, 0, 0)},     {1694, IconShape::Shield, ArtCube(1, 3, 5)},
    {1696, IconShape::Crate, ArtCube(4, 2, 0)},     {1698, IconShape::Coin, ArtCube(5, 4, 0)},
    {1700, IconShape::Vehicle, ArtCube(4, 4, 4)},   {1702, IconShape::Vehicle, ArtCube(3, 4, 2)},
    {1704, IconShape::Vehicle, ArtCube(2, 3, 5)},   {1706, IconShape::Hourglass, ArtCube(0, 5, 5)},
    {1708, IconShape::Arrow, ArtCube(5, 5, 5)},     {1710, IconShape::Shell, ArtCube(5, 2, 0)},
    {1712, IconShape::Pick, ArtCube(5, 3, 1)},      {1715, IconShape::Ring, ArtCube(2, 5, 5)},
};
// Both ends are included. An id in kIcons may be 1716 at most, because its empty form at id + 1 is
// also marked in addStatusIcons' array.
constexpr int32_t kFirstIcon = 1688, kLastIcon = 1717;

/** The icon's shape in the colour: the full form, or (empty) its outline in grey. */
Picture statusIcon(IconShape shape, uint8_t colour) {
    // Draws the full form only; emptied makes the grey one from it. A shape has 6 columns and 8
    // rows to fit in.
    Picture p(kStatusIconWidth, kStatusIconHeight, kClear);
    switch (shape) {
        case IconShape::Cross: p.fill(2, 1, 2, 6, colour), p.fill(0, 3, 6, 2, colour); break;
        case IconShape::Shield: p.fill(1, 1, 4, 4, colour), p.fill(2, 5, 2, 2, colour); break;
        case IconShape::Crate: p.fill(0, 2, 6, 5, colour), p.fill(0, 4, 6, 1, kInk); break;
        case IconShape::Coin: p.ellipse(0, 1, 6, 6, colour); break;
        case IconShape::Vehicle: p.fill(0, 3, 6, 3, colour), p.fill(2, 1, 2, 2, colour); break;
        case IconShape::Hourglass: p.fill(0, 1, 6, 1, colour), p.fill(1, 2, 4, 2, colour), p.fill(2, 4, 2, 1, colour),
                                   p.fill(1, 5, 4, 1, colour), p.fill(0, 6, 6, 1, colour); break;
        case IconShape::Arrow: p.fill(0, 3, 4, 2, colour), p.fill(4, 2, 1, 4, colour), p.fill(5, 3, 1, 2, colour); break;
        case IconShape::Shell: p.fill(2, 1, 2, 6, colour), p.set(2, 0, colour); break;
        case IconShape::Pick: p.fill(0, 1, 6, 2, colour), p.fill(2, 3, 2, 4, colour); break;
        // The hole is cut with the transparent index, so emptied leaves it open too.
        case IconShape::Ring: p.ellipse(0, 1, 6, 6, colour), p.fill(2, 3, 2, 2, kClear); break;
        case IconShape::Bar: p.fill(1, 1, 4, 6, colour); break;
    }
    return p;
}

/** The empty form: the full form's pixels in a dark grey. */
Picture emptied(Picture p) {
    // Works on its own copy, so the caller's full icon keeps its colours. Inner detail goes as
    // well: the crate's ink band turns the same grey as its sides.
    for (uint8_t& c : p.px)
        if (c != kClear) c = ArtCube(1, 1, 1);
    return p;
}

void addStatusIcons(ResourceFileWriter& w) {
    bool done[kLastIcon - kFirstIcon + 1] = {};
    for (const IconKind& k : kIcons) {
        const Picture full = statusIcon(k.shape, k.colour);
        ArtAddImage(w, k.id, full);
        ArtAddImage(w, k.id + 1, emptied(full));
        done[k.id - kFirstIcon] = done[k.id + 1 - kFirstIcon] = true;
    }
    // Ids that no entry covers get a grey bar, so the range has no holes. With the present table
    // these are 1714 and 1717, as the last pairs are 1712 to 1713 and 1715 to 1716.
    for (int32_t id = kFirstIcon; id <= kLastIcon; ++id)
        if (!done[id - kFirstIcon]) ArtAddImage(w, id, statusIcon(IconShape::Bar, kGrey));
}

}  // namespace

void gamedataAddMenuArt(ResourceFileWriter& w, const Bytes& palette) {
    addMenuBackground(w, palette, kMainMenuPicture, gMainMenuRows, kMainMenuRowCount);
    addMenuBackground(w, palette, kNewGameMenuPicture, gNewGameMenuRows, kNewGameMenuRowCount);
    addButtons(w);
    addStatusIcons(w);
}
