// The values panels share one row drawing: DrawUnitStats walks the rows of a unit type,
// DrawStatLabel writes each row's number and label and DrawIconBar its icons, with the
// five layout values that the two presets set. The status arrows are library buttons on
// the screen window, blended over the panel picture, whose strip is saved before the first
// pair and drawn back when they go.
#include "ui/unitpanels.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "platform/systime.h"
#include "media/soundmanager.h"
#include "ui/button.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/textdraw.h"
#include "ui/window.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "VRK/keycodes.h"

// Draws unit values as rows of a number, a label and an icon bar, and draws the local team's
// mining, power and alert panels. The row code takes its measures from gStatPanelLayout, so a
// caller fills that first, and it may narrow gRowsAreaHeight for the length of one DrawUnitStats
// call. A row that fits can also add a pair of arrow buttons, so the old pairs must go before the
// selected unit is drawn again. The mining panel gathers its numbers into a MiningPanelState, then
// draws them and works two voice alarms whose armed flags last from one draw to the next.
StatPanelLayout gStatPanelLayout;

namespace {

constexpr StatPanelLayout kTypePanel{19, 76, 24, 24, 5};
constexpr StatPanelLayout kUnitPanel{9, 54, 37, 16, 5};
constexpr int kStatFont = 2;
constexpr int kStatusFont = 5;
constexpr int kTitleFont = 1;
constexpr int32_t kNoIcon = -1;

Pixel labelColour() { return gColorText; }
Pixel numberColour() { return gColorYellow; }
Pixel normalColour() { return gColorGreen; }
Pixel warningColour() { return gColorRed; }

const ImageResource* iconOf(int32_t id) { return id == kNoIcon ? nullptr : GetImageResource(id); }

/** Draws the icon with its top-left at (x, y) of the pixels, its key skipped, cut to the
 *  w x h area. */
void drawIcon(Pixel* pixels, int32_t pitch, int32_t areaW, int32_t areaH, const ImageResource* icon, int32_t x,
              int32_t y) {
    if (!icon || !icon->colors || !pixels) return;
    const uint8_t* idx = icon->pixels();
    // The palette index of the top-left pixel counts as transparent for the whole icon, so a
    // picture needs background in that corner.
    const uint8_t key = idx[0];
    for (int32_t j = 0; j < icon->height; ++j) {
        const int32_t py = y + j;
        if (py < 0 || py >= areaH) continue;
        for (int32_t i = 0; i < icon->width; ++i) {
            const int32_t px = x + i;
            const uint8_t c = idx[size_t(j) * size_t(icon->width) + size_t(i)];
            if (px < 0 || px >= areaW || c == key) continue;
            pixels[ptrdiff_t(py) * pitch + px] = icon->colors[c];
        }
    }
}

/** The icon steps of one part of a bar. */
struct BarSteps {
    // Icons stand in groups of five. Within a group each is u further right and f further down; v
    // is cut from the distance between groups. With u 4, iconW 8 and v 0, groups start 24 pixels
    // apart, so icon 7 (group 1, place 2) lies at x = 24 + 8 = 32 and y = 2 * f.
    int32_t u = 0, f = 0, v = 0, iconW = 0, iconH = 0;
    int32_t x(int i) const { return (i / 5) * (4 * u + iconW - v) + (i % 5) * u; }
    int32_t y(int i) const { return (i % 5) * f; }
};

/** Team values of the type in the team's own catalogue: current and base. */
const UnitValues* baseValuesOf(int team, int32_t type) {
    // Null for a team out of range, an invalid type or a team without a catalogue; the drawing
    // functions here then leave out the rows.
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(type) || !gTeams[team].catalogue) return nullptr;
    return gTeams[team].catalogue->baseValues(type);
}

// --- Status arrows ---------------------------------------------------------------------------

constexpr int32_t kArrowUp[3] = {1534, 1535, 1536};
// As in kArrowUp, the pictures are in the order AddStatusArrows reads them: normal, pressed,
// disabled.
constexpr int32_t kArrowDown[3] = {1537, 1538, 1539};
// These points hold for screen layout 0; arrowShift gives the offset to add for the layout in use.
constexpr int16_t kArrowUpX = 152, kArrowDownX = 140, kArrowTop = 144, kArrowRow = 9;
constexpr int16_t kStripRight = 160;
constexpr int kPanelWindowStatus = 9;
constexpr int kPanelWindowInfo = 8;

struct StatusArrows {
    std::unique_ptr<Button> slots[kStatusArrowSlots];
    int rows = 0;
    ImageBuffer strip;  ///< the panel picture under the strip, saved before the first pair
};
// One set of arrows for the whole program, so only one panel can carry them at a time.
StatusArrows& arrows() {
    static StatusArrows a;
    return a;
}

/** How far panel window 9 lies from its place in layout 0 (the arrows' points). */
void arrowShift(int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    const int region = kPanelWindowRegions[kPanelWindowStatus];
    const DrawTarget* now = GetLayoutRegion(region);
    const LayoutRect& home = kScreenLayoutTable[0][region];
    // With either place unset (a negative left) the shift stays 0, 0 and the arrows keep their
    // layout 0 points.
    if (!now || now->left < 0 || home.left < 0) return;
    *dx = now->left - home.left;
    *dy = now->top - home.top;
}

// The bottom is given in layout 0 coordinates, because the shift is added here; a caller holding a
// shifted y must take dy off first.
void refreshStrip(int32_t bottom) {
    const DrawTarget* screen = GetLayoutRegion(0);
    if (!screen || screen->window <= 0) return;
    int32_t dx = 0, dy = 0;
    arrowShift(&dx, &dy);
    windowDrawRect(screen->window, ScreenRect{kArrowDownX + dx, kArrowTop + dy, kStripRight + dx, bottom + dy});
}

/** Rows ending below this height are left out (the unit panel's window). */
constexpr int32_t kNoRowsLimit = 0x7FFFFFFF;
// DrawUnitStats reads this limit for its rows. Whoever narrows it puts kNoRowsLimit back straight
// after the call, or the next panel would lose rows to a height that is not its own.
int32_t gRowsAreaHeight = kNoRowsLimit;

// True while the next shortage may still be announced. DrawMiningPanel clears the flag as it plays
// the voice, so redraws during the same shortage stay silent.
bool gMiningAlarmArmed = true;
bool gPowerAlarmArmed = true;

}  // namespace

// --- Rows ----------------------------------------------------------------------------------

void DrawStatLabel(Pixel* pixels, int32_t pitch, const char* label, int32_t width, int32_t number, bool line) {
    if (!pixels) return;
    const StatPanelLayout& L = gStatPanelLayout;
    fontSet(kStatFont);
    const int32_t fontHeight = gTextHeight ? gTextHeight() : 0;
    const int32_t top = (L.rowHeight - fontHeight) / 2;
    // A zero is not printed, though the label still is. Other numbers are right-aligned so that
    // they end at textX, with their box held to numberWidth.
    if (number != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", int(number));
        const int32_t w = std::min<int32_t>(gTextWidth ? gTextWidth(text) : 0, L.numberWidth);
        DrawTextInBox(pixels, pitch, text, L.textX - w, top, w, fontHeight, numberColour(), false, false);
    }
    DrawTextInBox(pixels, pitch, label, L.textX + 4, top, L.barX - L.textX, fontHeight, labelColour(), false, false);
    if (line && width > 4)
        for (int32_t x = 2; x <= width - 2; ++x) pixels[ptrdiff_t(L.rowHeight - 1) * pitch + x] = warningColour();
}

// Fits the bar into the width by narrowing the steps between icons, never the icons themselves.
// The first base places form the normal part; when current exceeds base, a red line and a second
// part for the difference follow. Of all places, shown are filled and the others take the empty
// icon, or stay blank without one. Returns the x just past the last place, or 0 when there is no
// full icon, no pixels or a negative base.
int32_t DrawIconBar(Pixel* pixels, int32_t pitch, int32_t width, int32_t fullIcon, int32_t extraIcon,
                    int32_t emptyIcon, int32_t base, int32_t current, int32_t shown) {
    const StatPanelLayout& L = gStatPanelLayout;
    const ImageResource* full = iconOf(fullIcon);
    if (!full || !pixels || base < 0) return 0;
    const bool upgraded = current > base;
    if (upgraded) width -= L.barGap;
    BarSteps s;
    s.iconW = full->width;
    s.iconH = full->height;
    // Up to five base icons stand level. With more, each group runs diagonally down the row, its
    // four steps sharing the height left by one icon. The top computed next centres that whole
    // diagonal.
    s.f = base > 5 ? std::max(0, (L.rowHeight - s.iconH - 1) / 4) : 0;
    const int32_t top = (L.rowHeight - 4 * s.f - s.iconH - 1) / 2;
    // Groups are counted rounding up, separately for the base part and the extra part: base 12 and
    // current 14 give g = 3 and h = 1, the extra part starting a group of its own.
    const int32_t g = (base + 4) / 5;
    const int32_t h = upgraded ? (current - base + 4) / 5 : 0;
    // Each group needs one full icon width plus a step for every further icon, so o is the number
    // of steps in the bar. Base 12 without an upgrade has 3 groups and 9 steps. At 8 pixels an
    // icon and a width of 100, space is 76 and the step 76 / 9 = 8; the last icon then ends at 96.
    const int32_t o = h == 0 ? base - g : current - g - h;
    const int32_t space = width - s.iconW * (g + h);
    if (o <= 0) {
        // There are no steps when each group holds a single icon, or when the bar is empty; this
        // branch also keeps the division below from a zero divisor.
        s.u = s.iconW;
    } else if (space >= o) {
        s.u = std::min(s.iconW, space / o);
    } else {
        // Even one-pixel steps do not fit, so the groups must overlap as well. The missing width,
        // o - space, is shared over the gaps between groups, rounded up. With 50 icons of 8 pixels
        // in a width of 60, g is 10, o is 40 and space is -20, so v = 68 / 9 = 7; groups start 5
        // pixels apart and the last icon ends at 57.
        s.u = 1;
        // No overlap is taken between the base part and the extra part, so the gaps are those
        // inside the two parts: g = 3 and h = 2 give G = 4 and G - 1 = 3 gaps, two and one.
        const int32_t G = h != 0 ? g + h - 1 : g;
        // One group leaves nothing to share out: its icons stay one pixel apart.
        s.v = G > 1 ? (o + G - space - 2) / (G - 1) : 0;
    }
    Pixel* row = pixels + ptrdiff_t(top) * pitch;
    const int32_t areaH = L.rowHeight - top;
    // The gap was taken off the width for the step calculation only; clipping has to allow for it
    // again, since the second part is moved right by it.
    const int32_t areaW = width + (upgraded ? L.barGap : 0);
    const int32_t onBase = std::min(base, shown);
    const ImageResource* empty = iconOf(emptyIcon);
    int32_t end = 0;
    for (int32_t i = 0; i < base; ++i) {
        // Places past the shown value still move the end along, even with no empty icon to draw,
        // so the separator and the second part keep their position as the value falls.
        drawIcon(row, pitch, areaW, areaH, i < onBase ? full : empty, s.x(i), s.y(i));
        end = s.x(i) + s.iconW;
    }
    if (!upgraded) return end;
    const int32_t sepX = end + L.barGap / 2;
    for (int32_t y = 2; y <= L.rowHeight - 3; ++y)
        if (sepX >= 0 && sepX < areaW) pixels[ptrdiff_t(y) * pitch + sepX] = warningColour();
    const int32_t start = end + L.barGap;
    const ImageResource* extra = iconOf(extraIcon);
    // What is shown beyond the base fills the second part: with base 12, current 16 and shown 14,
    // two of its four places are filled.
    const int32_t extras = shown - onBase;
    for (int32_t i = 0; i < current - base; ++i) {
        drawIcon(row, pitch, areaW, areaH, i < extras ? extra : empty, start + s.x(i), s.y(i));
        end = start + s.x(i) + s.iconW;
    }
    return end;
}

// Current and base set the length of the bars, while the separate armor, attack, shields, hits and
// speed arguments set how far those bars are filled. Both value sets are required. Rows follow one
// another without holes, because a row whose condition fails takes no height.
void DrawUnitStats(Pixel* pixels, int32_t pitch, int32_t width, int32_t unitType, const UnitValues* current,
                   const UnitValues* base, int16_t armor, int16_t attack, int16_t shields, int16_t hits, int16_t speed,
                   bool withArrows, bool typePanel) {
    if (!pixels || !current || !base || !IsValidUnitType(unitType)) return;
    const StatPanelLayout& L = gStatPanelLayout;
    const UnitType& type = gUnitTypes[unitType];
    const bool arrowsAllowed = withArrows && unitType != kTree;
    int32_t rowTop = 0;
    const auto row = [&](const char* label, int32_t number, int32_t unitIcon, int32_t typeIcon, int32_t emptyUnit,
                         int32_t emptyType, int32_t b, int32_t c, int32_t s, int a) {
        // rowTop does not advance for a row that is left out, so with equal row heights all later
        // rows are left out too, and none of them gets arrows.
        if (rowTop + L.rowHeight > gRowsAreaHeight) return;
        Pixel* at = pixels + ptrdiff_t(rowTop) * pitch;
        DrawStatLabel(at, pitch, label, width, number, typePanel);
        const int32_t icon = typePanel ? typeIcon : unitIcon;
        DrawIconBar(at + L.barX, pitch, width - L.barX, icon, icon, typePanel ? emptyType : emptyUnit, b, c, s);
        // The slot pair names the value, not the line on the panel: Shields uses 20 and 21 yet is
        // drawn above Armor with 6 and 7. A negative slot means a row without arrows.
        if (arrowsAllowed && a >= 0) AddStatusArrows(a, a + 1);
        rowTop += L.rowHeight;
    };
    const int32_t attackUnit = type.weaponKind == 2 ? 1715 : type.weaponKind == 3 ? 1720 : 1714;
    const int32_t attackType = type.weaponKind == 2 ? 1672 : type.weaponKind == 3 ? 1673 : 1671;
    if (attack > 0) {
        row("Attack", attack, attackUnit, attackType, kNoIcon, kNoIcon, base->attack, current->attack, attack, 0);
        if (base->rounds != 0)
            row("Shots", current->rounds, 1674, 1674, kNoIcon, kNoIcon, base->rounds, current->rounds, current->rounds, 2);
        if (base->range != 0)
            row("Range", current->range, 1675, 1675, kNoIcon, kNoIcon, base->range, current->range, current->range, 4);
    }
    if (!typePanel && (unitType == kInfiltrator || unitType == kEwPod)) {
        const int t = current->training;
        // Training becomes a level from 1 to 5: none gives 1, then 1 to 2 gives 2, 3 to 5 gives 3,
        // 6 to 10 gives 4 and more gives 5. The same level goes in as base, current and shown, so
        // this bar has no second part.
        const int skill = t > 10 ? 5 : t >= 6 ? 4 : t >= 3 ? 3 : t <= 0 ? 1 : 2;
        row("Skill", skill, 1706, 1706, kNoIcon, kNoIcon, skill, skill, skill, 18);
    }
    // The number is the full storage, but an icon stands for ten, rounded down: 45 is printed with
    // four icons.
    if (typePanel && (unitType == kStorageUnit || unitType == kConstructor || unitType == kEngineer) && base->storage > 0)
        row("Cargo", current->storage, 1683, 1683, kNoIcon, kNoIcon, base->storage / 10, current->storage / 10,
            current->storage / 10, -1);
    // Shields and hits are shown in halves, rounded up, so a remaining 1 still shows as 1 and 7
    // shows as 4. Base, current and shown are halved alike to keep the bar in proportion.
    if (shields != 0)
        row("Shields", (shields + 1) / 2, 1694, 1678, kNoIcon, kNoIcon, (base->shields + 1) / 2,
            (current->shields + 1) / 2, (shields + 1) / 2, 20);
    if (base->armor != 0)
        row("Armor", armor, 1717, 1676, 1721, 1677, base->armor, current->armor, armor, 6);
    if (hits != 0)
        row("Hits", (hits + 1) / 2, 1688, 1680, kNoIcon, kNoIcon, (base->hits + 1) / 2, (current->hits + 1) / 2,
            (hits + 1) / 2, 8);
    if (base->scan != 0) row("Scan", current->scan, 1719, 1681, kNoIcon, kNoIcon, base->scan, current->scan, current->scan, 10);
    if (speed > 0) row("Speed", speed, 1708, 1682, kNoIcon, kNoIcon, base->speed, current->speed, speed, 12);
    // Only a negative power gets a row, with the sign turned for display. Should the base power be
    // positive, its turned value is negative and DrawIconBar draws no icons, leaving just the
    // number and label.
    if (typePanel && current->power < 0)
        row("Power", -current->power, 1679, 1679, kNoIcon, kNoIcon, -base->power, -current->power, -current->power, -1);
}

void DrawUnitTypeStats(Pixel* pixels, int32_t pitch, int32_t width, int32_t unitType, int team,
                       const UnitValues* current) {
    gStatPanelLayout = kTypePanel;
    const UnitValues* base = baseValuesOf(team, unitType);
    // Without values of its own the type is shown with its base values, which gives bars without a
    // second part.
    if (!current) current = base;
    if (!current || !base) return;
    DrawUnitStats(pixels, pitch, width, unitType, current, base, current->armor, current->attack, current->shields,
                  current->hits, current->speed, false, true);
}

void DrawUnitTypeStatsAt(const DrawTarget& target, int32_t x, int32_t y, int32_t width, int32_t unitType, int team,
                         const UnitValues* current) {
    if (!target.pixels) return;
    const Rect surface = TargetSurface(target);
    // A start point outside the surface draws nothing. From a point inside, the height and width
    // left to the edges limit the rows, so they stay within the target's pixels.
    if (x < surface.left || y < surface.top || x >= surface.right || y >= surface.bottom) return;
    gRowsAreaHeight = surface.bottom - y;
    DrawUnitTypeStats(target.pixels + ptrdiff_t(y) * target.pitch + x, target.pitch,
                      std::min(width, surface.right - x), unitType, team, current);
    gRowsAreaHeight = kNoRowsLimit;
}

// The clip area is the picture's own size, so the buffer must hold the whole picture at the given
// pitch.
void DrawKeyedImage(Pixel* pixels, int32_t pitch, int32_t picture) {
    const ImageResource* image = iconOf(picture);
    if (image) drawIcon(pixels, pitch, image->width, image->height, image, 0, 0);
}

// --- Status arrows ---------------------------------------------------------------------------

void AddStatusArrows(int a, int b) {
    StatusArrows& s = arrows();
    // An occupied first slot makes the call do nothing, so a pair is not added twice or counted as
    // a second row.
    if (a < 0 || b < 0 || a >= kStatusArrowSlots || b >= kStatusArrowSlots || s.slots[a]) return;
    const DrawTarget* screen = GetLayoutRegion(0);
    if (!screen || screen->window <= 0) return;
    int32_t dx = 0, dy = 0;
    arrowShift(&dx, &dy);
    // The background must be saved before the first button exists, or the strip would contain
    // arrows and RemoveStatusArrows would draw them back. It has room for one row per slot pair.
    if (s.rows == 0) {
        s.strip = ImageBuffer(int16_t(kArrowDownX + dx), int16_t(kArrowTop + dy), int16_t(kStripRight - kArrowDownX),
                              int16_t(kArrowRow * kStatusArrowSlots / 2));
        s.strip.grab(LibraryWindowTarget(screen->window));
    }
    // The height follows the number of pairs already added, so arrows line up with the rows only
    // when added in drawing order. The fourth pair, with three rows before it, is at 144 + 27 =
    // 171 plus the shift.
    const int16_t y = int16_t(kArrowTop + kArrowRow * s.rows + dy);
    ++s.rows;
    const auto make = [&](const int32_t* pictures, int16_t x, int slot) {
        auto button = std::make_unique<Button>(pictures[0], pictures[1], int16_t(x + dx), y);
        button->loadDisabledImage(pictures[2]);
        // The slot can be read back from the button's code by subtracting kStatusArrowFirstCode.
        button->setCodes(-1, kStatusArrowFirstCode + slot);
        button->blendOverBackground(screen->window);
        button->create(screen->window);
        s.slots[slot] = std::move(button);
    };
    make(kArrowUp, kArrowUpX, a);
    make(kArrowDown, kArrowDownX, b);
    refreshStrip(y - dy + kArrowRow);
}

// The buttons go first and the saved strip is drawn over their place afterwards. Without refresh
// the window's pixels are restored but not sent to the screen, which is then up to the caller.
void RemoveStatusArrows(bool refresh) {
    StatusArrows& s = arrows();
    const int rows = s.rows;
    for (auto& slot : s.slots) slot.reset();
    s.rows = 0;
    if (const DrawTarget* screen = GetLayoutRegion(0); screen && screen->window > 0 && s.strip.pixels())
        s.strip.draw(LibraryWindowTarget(screen->window));
    if (refresh && rows > 0) refreshStrip(kArrowTop + kArrowRow * rows);
}

int StatusArrowRows() { return arrows().rows; }

// --- The selected unit -------------------------------------------------------------------------

void DrawSelectedUnitStatus(UNITINFO* unit) {
    const int region = kPanelWindowRegions[kPanelWindowStatus];
    ClearScreenRegion(region);
    if (!unit) return;
    fontSet(kStatFont);
    ClearScreenRegion(region);
    // This has to come before DrawUnitStats: AddStatusArrows skips occupied slots and places new
    // pairs below those counted so far.
    RemoveStatusArrows(true);
    DrawTarget* window = GetPanelWindowRegion(kPanelWindowStatus);
    // The unit's own values serve as current here, despite the field's name, and the team
    // catalogue's as base; the difference between them makes the second part of a bar.
    const auto* current = unit->base_values.as<UnitValues>();
    const UnitValues* base = baseValuesOf(unit->team, unit->unit_type);
    if (!window || window->left < 0 || !window->pixels || !current || !base) return;
    gStatPanelLayout = kUnitPanel;
    // Rows beyond the window are neither drawn nor given arrows.
    gRowsAreaHeight = window->bottom - window->top + 1;
    DrawUnitStats(window->pixels, window->pitch, window->right - window->left + 1, unit->unit_type, current, base,
                  unit->armor, unit->attack, unit->shield_strength, unit->hits, unit->speed, true, false);
    gRowsAreaHeight = kNoRowsLimit;
    if (window->window > 0)
        windowDrawRect(window->window, ScreenRect{window->left, window->top, window->right, window->bottom});
}

// Returns 0 and changes nothing while the control panel is not shown. A null unit clears both unit
// windows and releases gSelectedUnit; for a real unit the code here calls ShowUnitInfo and does
// not assign gSelectedUnit itself.
uint8_t SetSelectedUnit(UNITINFO* unit) {
    if (!gControlPanel.shown) return 0;
    SetPanelButtonEnabled(kRowSpyCamUnit, unit != nullptr);
    CloseUnitRename();
    // The unit selected until now has its picture and shadow areas redrawn, but only when the
    // selection really changes.
    if (UNITINFO* before = gSelectedUnit.as<UNITINFO>(); before && before != unit) {
        InvalidateMapArea(before->image_rect, 0);
        InvalidateMapArea(before->shadow_rect, 0);
    }
    if (unit) {
        unit->targeting_mode = 0;
        unit->enter_mode = 0;
        unit->cursor = 0;
        ShowUnitInfo(unit);
        InvalidateMapArea(unit->image_rect, 0);
    } else {
        ClearScreenRegion(kPanelWindowRegions[kPanelWindowInfo]);
        ClearScreenRegion(kPanelWindowRegions[kPanelWindowStatus]);
        gSelectedUnit.release();
    }
    InvalidateMapView();
    return 1;
}

// --- The status screen -----------------------------------------------------------------------

namespace {
constexpr int32_t kStatusPicture = 3424;
constexpr int32_t kStatusDoneUp = 1046, kStatusDoneDown = 1047;
constexpr int16_t kStatusDoneX = 549, kStatusDoneY = 449;
constexpr int32_t kPressDone = 0x700D;
constexpr int32_t kSoundOpened = 3240;
constexpr uint32_t kIdleWaitMs = 5;
constexpr Rect kStatusPictureArea{10, 17, 310, 257};
constexpr int32_t kStatusRowsX = 15, kStatusRowsY = 295, kStatusRowsW = 333;
struct TextBox {
    int32_t x, y, w, h;
};
constexpr TextBox kStatusName{390, 60, 232, 11};
constexpr TextBox kStatusDescription{395, 90, 225, 328};
constexpr TextBox kStatusTitle{343, 7, 207, 25};
/** The size of the status picture that the fixed places above belong to. */
constexpr int32_t kStatusLayoutWidth = 640, kStatusLayoutHeight = 480;

/** The status screen's portrait, rows and texts at their places of the status picture. */
void drawStatusScreen(const DrawTarget& own, UNITINFO* unit) {
    fontSet(kStatusFont);
    if (IsValidUnitType(unit->unit_type) && own.pixels) {
        // The target's pixels point at the top-left corner of the portrait area while the pitch
        // stays that of the whole picture; at a pitch of 640 the offset is 17 * 640 + 10 = 10890.
        DrawTarget area{kStatusPictureArea.left, kStatusPictureArea.top, kStatusPictureArea.right,
                        kStatusPictureArea.bottom, own.pitch, own.window,
                        own.pixels + ptrdiff_t(kStatusPictureArea.top) * own.pitch + kStatusPictureArea.left};
        DrawImageResource(gUnitTypes[unit->unit_type].portraitId, &area, own.pitch, false, 0, 0);
    }
    // Three layout values set here; the number width and text x stay the last panel's.
    gStatPanelLayout.rowHeight = kTypePanel.rowHeight;
    gStatPanelLayout.barX = kTypePanel.barX;
    gStatPanelLayout.barGap = kTypePanel.barGap;
    const auto* current = unit->base_values.as<UnitValues>();
    const UnitValues* base = baseValuesOf(unit->team, unit->unit_type);
    if (own.pixels && current && base) {
        // The rows stop at the foot of the status picture.
        gRowsAreaHeight = kStatusLayoutHeight - kStatusRowsY;
        // The maximum hits and speed are passed here, where the selected unit's panel passes the
        // present ones, so damage does not shorten these bars.
        DrawUnitStats(own.pixels + ptrdiff_t(kStatusRowsY) * own.pitch + kStatusRowsX, own.pitch, kStatusRowsW,
                      unit->unit_type, current, base, unit->armor, unit->attack, unit->shield_strength, unit->max_hits,
                      unit->max_speed, false, true);
        gRowsAreaHeight = kNoRowsLimit;
    }
    const std::string name = unit->getDisplayName();
    // The rows have switched to the values font, so the text font must be chosen again.
    fontSet(kStatusFont);
    DrawTextInBox(own.pixels, own.pitch, name.c_str(), kStatusName.x, kStatusName.y, kStatusName.w, kStatusName.h,
                  labelColour(), true, true);
    if (IsValidUnitType(unit->unit_type))
        DrawTextInBox(own.pixels, own.pitch, gUnitTypes[unit->unit_type].description, kStatusDescription.x,
                      kStatusDescription.y, kStatusDescription.w, kStatusDescription.h, labelColour(), false, false);
    fontSet(kTitleFont);
    DrawOutlinedText(own, "Unit Status Screen", kStatusTitle.x, kStatusTitle.y, kStatusTitle.w, kStatusTitle.h, true,
                     true, uint32_t(labelColour()) | (uint32_t(gColorBlack) << 16), gColorBlack);
}

}  // namespace

// Runs until the player closes the screen and returns 1. Returns 0 with no unit, a missing picture
// or a window that did not open; these checks come before DisableUnitPanelButton, so a failed
// start leaves that button as it was.
uint8_t ShowUnitStatusScreen(UNITINFO* unit) {
    SetCursorShape(1);
    if (!unit || !ResourcePresent(kStatusPicture)) return 0;
    auto window = std::make_unique<Window>(kStatusPicture);
    window->open(true);
    if (window->libraryWindow() <= 0) return 0;
    DisableUnitPanelButton();
    auto done = std::make_unique<Button>(kStatusDoneUp, kStatusDoneDown, kStatusDoneX, kStatusDoneY);
    fontSet(kTitleFont);
    done->drawCaption("Done", 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
    // Done gives the same code as the Enter key, so the loop below needs a single test for both.
    done->setCodes(kPressDone, kKeyEnter);
    done->setSound(kSoundOpened);
    done->create(window->libraryWindow());
    DrawTarget windowTarget;
    window->getDrawTarget(&windowTarget);
    {
        // The rows, texts and portrait stand at fixed places of the full-size status picture;
        // a smaller picture shows what fits.
        LayoutCanvas canvas(windowTarget, kStatusLayoutWidth, kStatusLayoutHeight);
        drawStatusScreen(canvas.target(), unit);
    }
    // The canvas has been destroyed by now, so anything it hands to the window on destruction is
    // part of this refresh.
    windowDrawRect(window->libraryWindow(), ScreenRect{0, 0, window->width() - 1, window->height() - 1});
    // The handler returns false to end the loop, on Enter or Esc. Alt+P pauses a running game and
    // the screen stays open. pressShouldSound is given the other codes too, with its answer
    // ignored.
    RunModalLoop(kModalUnitStatus, [&](int32_t code, ModalLoop& loop) {
        if (code == kKeyAltP && !gGamePaused) PauseGame(gLocalTeam);
        if (code == kPressDone && loop.pressShouldSound(code)) done->playSound();
        else loop.pressShouldSound(code);
        if (code == kInputNone) sysSleep(kIdleWaitMs);  // wait for input on the clock, not spinning
        return code != kKeyEnter && code != kKeyEsc;
    });
    // The button sits on the window's library window, so it goes first. Both are gone before the
    // turn panel is refreshed, and mouse events left from the screen are dropped last.
    done.reset();
    window.reset();
    RefreshTurnPanel(gSelectedUnit.as<UNITINFO>());
    ClearMouseEvents();
    return 1;
}

// --- The mining panel -----------------------------------------------------------------------

namespace {
constexpr int kPanelWindowPower = 5;
constexpr int kPanelWindowMining = 6;
constexpr int kPanelWindowAlert = 7;
constexpr int32_t kVoiceMiningShort = 2125;
constexpr int32_t kVoicePowerShort = 2124;
constexpr int32_t kMostStock = 9999;
constexpr int32_t kMostNet = 999;
constexpr int32_t kLowStockMost = 50;

// Usable means placed on the screen, which a negative left denies, and backed by pixels.
bool hasRegion(const DrawTarget* t) { return t && t->left >= 0 && t->pixels; }
// Right and bottom are part of a region, hence the added one: left 10 and right 29 make 20 pixels.
int32_t widthOf(const DrawTarget& t) { return t.right - t.left + 1; }
int32_t heightOf(const DrawTarget& t) { return t.bottom - t.top + 1; }

void textIn(const DrawTarget& t, const char* text, int32_t x, int32_t w, Pixel colour, bool centred) {
    DrawTextInBox(t.pixels, t.pitch, text, x, 0, w, heightOf(t), colour, centred, true);
}

void refreshPanel(const DrawTarget& t) {
    if (t.window > 0) windowDrawRect(t.window, ScreenRect{t.left, t.top, t.right, t.bottom});
}

// Sums the cost per turn of the team's constructors that are building under a build order. The
// lists hold units of other teams as well, so the team is tested for each unit.
int32_t teamBuildUse(int team) {
    int32_t use = 0;
    for (SmartList* list : {&gBuildingUnits, &gMobileUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const auto* u = node->item.as<UNITINFO>();
            if (!u || u->team != team || !(u->flags & kConstructorUnit) || !(u->status & kStatusBuilding) ||
                u->orders != ORDER_BUILD)
                continue;
            use += u->getBuildCostPerTurn();
        }
    return use;
}
}  // namespace

// Arms both alarms, so a shortage that was already announced is announced again at the next draw.
void ResetMiningAlarms() { gMiningAlarmArmed = gPowerAlarmArmed = true; }

// Gathers the panel's numbers without drawing. A result whose valid flag is not set means that the
// team is out of range or has no catalogue or complex.
MiningPanelState ReadMiningPanel(int team) {
    MiningPanelState m;
    if (team < 0 || team >= kTeamSlotCount || !gTeams[team].catalogue) return m;
    const Complex* complex = gTeams[team].catalogue->complex();
    if (!complex) return m;
    // Power production uses a tenth of its amount in material, rounded up: 25 costs 3. With
    // material production 20 and build use 12, the net is 20 - 12 - 3 = 5.
    const int32_t powerMaterial = (complex->power_production + 9) / 10;
    m.stock = std::min(kMostStock, complex->material.storage / ResourceLedger::kStorageUnit);
    m.capacity = std::min<int32_t>(kMostStock, complex->material.capacity);
    m.net = std::clamp(complex->material.production - teamBuildUse(team) - powerMaterial, -kMostNet, kMostNet);
    // The limit is a tenth of the capacity but at most 50: a capacity of 300 gives 30, one of 800
    // gives 50. Below a capacity of 10 the limit is 0 and the stock does not count as low.
    m.lowStock = m.stock < std::min<int32_t>(complex->material.capacity / 10, kLowStockMost);
    m.consumption = complex->power_consumption;
    m.supply = complex->usable_power;
    m.overdrawn = m.consumption > m.supply;
    const bool powerShort = complex->flag1 != 0 || m.overdrawn;
    // Mining is named before power when material is the bottleneck: power takes all the material
    // produced, or power is short although more capacity exists than is usable. A team producing
    // neither material nor power also lands here, since 0 >= 0.
    const bool miningWanted = powerMaterial >= complex->material.production || complex->flag2 != 0 ||
                              (powerShort && complex->power_capacity > m.supply);
    if (miningWanted)
        m.alert = "Build Mining Stations";
    else if (powerShort)
        m.alert = "Build Power Stations";
    m.valid = true;
    return m;
}

// The alarms run as part of the drawing, so they neither sound nor re-arm while a region is
// missing or the state is not valid.
void DrawMiningPanel() {
    DrawTarget* mining = GetPanelWindowRegion(kPanelWindowMining);
    DrawTarget* power = GetPanelWindowRegion(kPanelWindowPower);
    DrawTarget* alert = GetPanelWindowRegion(kPanelWindowAlert);
    if (!hasRegion(mining) || !hasRegion(power) || !hasRegion(alert)) return;
    const MiningPanelState m = ReadMiningPanel(gLocalTeam);
    if (!m.valid) return;
    DrawPanelWindow(kPanelWindowMining, *mining);
    DrawPanelWindow(kPanelWindowPower, *power);
    DrawPanelWindow(kPanelWindowAlert, *alert);
    fontSet(kStatFont);
    textIn(*mining, "Mining", 0, widthOf(*mining), labelColour(), false);
    fontSet(kStatusFont);
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", int(m.stock), int(m.capacity));
    textIn(*mining, text, 30, 60, labelColour(), true);
    // Each alarm sounds once per shortage and is armed again when it clears.
    if (m.net < 0) {
        // A falling stock alone is silent; the voice needs a low stock as well. Re-arming takes a
        // positive net and a stock no longer low, so a net of exactly 0 leaves the flag as it is
        // and a balance wavering around zero does not repeat the voice.
        if (gMiningAlarmArmed && m.lowStock) {
            gSoundManager.playVoice(kVoiceMiningShort, kVoiceMiningShort, 0);
            gMiningAlarmArmed = false;
        }
    } else if (m.net > 0 && !m.lowStock) {
        gMiningAlarmArmed = true;
    }
    std::snprintf(text, sizeof text, "%+i", int(m.net));
    textIn(*mining, text, 90, 30, m.net < 0 ? warningColour() : normalColour(), true);
    // This alarm follows consumption against usable power alone; a shortage known only from flag1
    // can change the alert text but plays no voice.
    if (m.overdrawn && gPowerAlarmArmed) {
        gSoundManager.playVoice(kVoicePowerShort, kVoicePowerShort, 0);
        gPowerAlarmArmed = false;
    } else if (!m.overdrawn) {
        gPowerAlarmArmed = true;
    }
    if (m.alert) {
        fontSet(kStatFont);
        textIn(*alert, m.alert, 0, widthOf(*alert), warningColour(), true);
    }
    fontSet(kStatFont);
    textIn(*power, "Power", 0, 30, m.overdrawn ? warningColour() : normalColour(), false);
    fontSet(kStatusFont);
    std::snprintf(text, sizeof text, "%i/%i", int(m.consumption), int(m.supply));
    textIn(*power, text, 30, 60, normalColour(), true);
    // The windows go to the screen once all texts are in place, so a cleared panel is not seen
    // between the steps.
    refreshPanel(*mining);
    refreshPanel(*power);
    refreshPanel(*alert);
}
