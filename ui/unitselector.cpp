// The selectors keep two indexes into their list, the top row and the selected entry; every
// change runs through showSelection (bring into view) and then drawRows. The arrow buttons
// and the row buttons call back through handles, never pointers, so a code arriving after a
// selector is gone finds nothing.
#include "ui/unitselector.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "VRK/font.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "platform/systime.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"
#include "world/building.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr int kListFont = 5;
constexpr int32_t kSmallRow = 32;
constexpr int32_t kLargeColumn = 100;
constexpr int32_t kLargeRow = 80;
constexpr int32_t kCaptionHeight = 30;
constexpr int32_t kNameLeft = 35;
// Taken off the row's width to size the name box. With the 35 pixels before the name it leaves 10
// free at the right: in a 160-pixel row the box is 115 wide and ends at x 150.
constexpr int32_t kNameMargin = 45;
constexpr int32_t kCargoNameLeft = 32;
constexpr int32_t kCargoFrameRight = 33;
constexpr int32_t kCargoFrameThickness = 3;
constexpr int32_t kTurnsColumnLeft = 125;
constexpr int32_t kTurnsColumnWidth = 20;
constexpr int32_t kCostColumnLeft = 128;
constexpr int32_t kCostColumnWidth = 15;
constexpr int16_t kPlanGrowStep = 10;
// The row lists hold bare 32-bit types, and typeAt reads entries as int32_t, so the entry size has
// to stay 4.
constexpr uint16_t kTypeEntrySize = 4;

// The colour globals are read at each draw, so a row takes the value they hold at that moment.
Pixel listTextColour() { return gColorText; }
Pixel numberColour() { return gColorYellow; }
Pixel frameColour() { return gColorWhite; }

/** Live selectors by handle (the arrows' handler value). */
struct SelectorHandles {
    std::map<int32_t, UnitTypeSelector*> live;
    // Numbering starts at 1, so 0, the value fHandle has before the constructor sets it, is not
    // given to a selector.
    int32_t next = 1;
};
SelectorHandles& selectorHandles() {
    static SelectorHandles table;
    return table;
}
// Null once the selector's destructor has erased its handle; the page handlers test for that and
// do nothing.
UnitTypeSelector* selectorOf(int32_t handle) {
    const auto found = selectorHandles().live.find(handle);
    return found == selectorHandles().live.end() ? nullptr : found->second;
}

bool isKnownType(int32_t type) { return type >= 0 && type < kUnitTypeCount; }

/** The team's current values of the type, or null. */
const UnitValues* teamValues(int16_t team, int32_t type) {
    if (team < 0 || team >= kTeamSlotCount || !isKnownType(type)) return nullptr;
    return GetUnitValues(gTeams[team], type);
}

/** A number right-aligned so that it ends at x (in a box of width before it), centred on
 *  the row. */
void drawNumberEndingAt(const DrawTarget& rect, int32_t value, int32_t endX, int32_t width, int32_t top,
                        int32_t height, Pixel colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(value));
    const int32_t w = gTextWidth ? gTextWidth(text) : 0;
    const int32_t x = std::max(endX - width, endX - w);
    DrawTextInBox(rect.pixels, rect.pitch, text, x, top, endX - x, height, colour, false, true);
}

/** The type's small icon centred on the point. */
void drawIconCentred(const DrawTarget& rect, int32_t type, int32_t cx, int32_t cy) {
    if (!isKnownType(type)) return;
    const ImageResource* icon = GetImageResource(gUnitTypes[type].iconId);
    if (!icon) return;
    DrawImage(icon, cx - icon->width / 2 + icon->xOffset, cy - icon->height / 2 + icon->yOffset, true, &rect);
}

/** The type's large picture scaled into the cell at (x, y). */
void drawPictureInCell(const DrawTarget& rect, int32_t type, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!isKnownType(type) || !rect.pixels) return;
    // The cell becomes a target of its own: its pixel pointer is moved to the cell's top-left
    // corner while pitch and window stay those of the whole rectangle, so the picture is drawn at
    // 0, 0 of the cell.
    DrawTarget cell{x, y, x + w - 1, y + h - 1, rect.pitch, rect.window,
                    rect.pixels + ptrdiff_t(y) * rect.pitch + x};
    DrawImageResource(gUnitTypes[type].portraitId, &cell, rect.pitch, false, 0, 0);
}

}  // namespace

UnitSelectButton::UnitSelectButton(UnitTypeSelector* owner, int16_t rowNumber, int16_t x, int16_t y, int16_t w,
                                   int16_t h)
    : Button(x, y, w, h), selector(owner), row(rowNumber) {
    setCodes(-1, -1);
    // The click sound comes from onRowReleased, which plays it only when the row holds an entry.
    setSound(-1);
    // The value passed is the button's own handle, not the selector's as with the arrows: the
    // handler needs the row number as well and gets both from the button.
    setReleaseHandler(&UnitTypeSelector::onRowReleased, handle());
}

// The buttons are placed in window coordinates (rect.left, rect.top), while the drawing methods
// count from 0 at the rectangle's own corner. drawRows is virtual and a derived class has not yet
// saved its column here, so the first drawing is left to the caller.
UnitTypeSelector::UnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team,
                                   Button* up, Button* down, int32_t rowStyle)
    : fOwner(owner), fRect(rect), fList(list), fTeam(team), fUp(up), fDown(down), fRowStyle(rowStyle) {
    fHandle = selectorHandles().next++;
    selectorHandles().live[fHandle] = this;
    const bool large = rowStyle >= kRowStylePicture;
    fColumnWidth = int16_t(large ? kLargeColumn : kSmallRow);
    fRowHeight = int16_t(large ? kLargeRow : kSmallRow);
    // Only whole rows count: a rectangle 200 high shows 6 small rows or 2 large ones. An
    // upside-down rectangle gives 0 rather than a negative count.
    fVisibleRows = int16_t(std::max(0, (rect.bottom - rect.top) / fRowHeight));
    fKnownLength = count();
    if (up) {
        up->setSound(kSoundRow);
        up->setReleaseHandler(&UnitTypeSelector::onPageUp, fHandle);
        up->create(rect.window);
    }
    if (down) {
        down->setSound(kSoundRow);
        down->setReleaseHandler(&UnitTypeSelector::onPageDown, fHandle);
        down->create(rect.window);
    }
    const int16_t width = int16_t(rect.right - rect.left);
    // There is a button for each visible row however short the list is, so the handler has to test
    // whether an entry lies under it.
    for (int16_t r = 0; r < fVisibleRows; ++r) {
        auto button = std::make_unique<UnitSelectButton>(this, r, int16_t(rect.left), int16_t(rect.top + r * fRowHeight),
                                                         width, fRowHeight);
        button->create(rect.window);
        fRows.push_back(std::move(button));
    }
    // One line more than the rows need, because the selection frame of the last row reaches down
    // to top + fRowHeight. The copy has to be taken before the first drawRows, or old rows would
    // become part of the background.
    fBackground = ImageBuffer(0, 0, width, int16_t(fVisibleRows * fRowHeight + 1));
    if (Pixel* p = fBackground.writablePixels())
        CopyBlockFromTarget(fRect, 0, 0, p, fBackground.width(), fBackground.height(), fBackground.width());
}

// The arrow buttons belong to the caller and keep the handle, which finds nothing from here on.
// The row buttons hold a plain pointer to the selector, but they are owned by fRows and go with
// it.
UnitTypeSelector::~UnitTypeSelector() { selectorHandles().live.erase(fHandle); }

void UnitTypeSelector::notify(uint8_t repeat) {
    if (fOwner) fOwner->handleEvent(EventUnitSelect(this, repeat));
}

// The order matters. With 6 visible rows and entry 9 of 10 selected, the first row moves from 0 to
// 4. For a list of 3 the third test gives 3 - 6 = -3, which the last line lifts to 0; that clamp
// therefore has to come last.
void UnitTypeSelector::showSelection() {
    if (fFirstRow > fSelected) fFirstRow = fSelected;
    if (fFirstRow + fVisibleRows <= fSelected) fFirstRow = int16_t(fSelected - fVisibleRows + 1);
    if (fFirstRow + fVisibleRows > count()) fFirstRow = int16_t(count() - fVisibleRows);
    if (fFirstRow < 0) fFirstRow = 0;
}

void UnitTypeSelector::insertAt(int32_t type, int16_t index) {
    // An index outside the list, a negative one included, means the end: -1 on a list of 3 inserts
    // at 3.
    const int16_t at = index < 0 || index > count() ? count() : index;
    if (!fList.insertAt(&type, at)) return;
    fSelected = at;
    PlayEffectSound(kSoundRow);
    // The owner is told before the view moves and redraws. Its handler already sees the new
    // selection, but it must not delete the selector, because the two calls below still use it.
    notify(0);
    showSelection();
    drawRows();
}

void UnitTypeSelector::removeSelected() {
    if (count() == 0) return;
    fList.data()->removeAt(fSelected);
    // The index stays put, so the entry after the removed one becomes selected. Only removing the
    // last one moves it back: entry 2 of 3 gives 1. An empty list leaves 0, for which selectedType
    // returns -1.
    if (fSelected > count() - 1) fSelected = int16_t(count() > 0 ? count() - 1 : 0);
    PlayEffectSound(kSoundRow);
    notify(0);
    showSelection();
    drawRows();
}

bool UnitTypeSelector::handleKey(int32_t code) {
    switch (code) {
    case kKeyUp:
        // At either end of the list the key still counts as handled, but there is no redraw, sound
        // or notice.
        if (fSelected <= 0) return true;
        --fSelected;
        if (fSelected < fFirstRow) fFirstRow = fSelected;
        break;
    case kKeyDown:
        if (fSelected >= count() - 1) return true;
        ++fSelected;
        if (fSelected >= fFirstRow + fVisibleRows) fFirstRow = int16_t(fSelected - fVisibleRows + 1);
        break;
    case kKeyPageUp: pageUp(); return true;
    case kKeyPageDown: pageDown(); return true;
    default: return false;
    }
    drawRows();
    PlayEffectSound(kSoundRow);
    notify(0);
    return true;
}

// Blocks until the scroll is done: 6 rows take at least 120 ms. The first row is not checked here,
// so the callers must limit the count. drawRows is virtual, so derived lists redraw their columns
// at each step. The selection stays where it is and may leave the view.
void UnitTypeSelector::scrollBy(int16_t rows, int16_t direction) {
    for (int16_t i = 0; i < rows; ++i) {
        const uint32_t start = sysTicks();
        fFirstRow = int16_t(fFirstRow + direction);
        drawRows();
        // Each row stays at least one step on screen; the wait reads the one clock, so a
        // virtual clock's sleep moves it on.
        while (uint32_t(sysTicks() - start) < kPageStepMs) sysSleep(1);
    }
}

void UnitTypeSelector::pageUp() { scrollBy(std::min(fFirstRow, fVisibleRows), -1); }

void UnitTypeSelector::pageDown() {
    int16_t n = fVisibleRows;
    // Stops with the last entry on the bottom row: with 10 entries, 6 visible and first row 0, the
    // page is 4 rows. A list shorter than the view gives a negative count, which the test below
    // turns into no scroll.
    if (count() < fFirstRow + 2 * fVisibleRows) n = int16_t(count() - fVisibleRows - fFirstRow);
    if (n >= 1) scrollBy(n, 1);
}

void UnitTypeSelector::setList(const SmartArray& list) {
    // Has to be read before fList is replaced, since it looks the type up in the old list.
    const int32_t remembered = selectedType();
    fList = list;
    fSelected = 0;
    // The first match wins: if the old selection was the second of two equal types, the new one is
    // the first of them.
    for (int16_t i = 0; i < count(); ++i)
        if (typeAt(int(i)) == remembered) {
            fSelected = i;
            break;
        }
    showSelection();
    drawRows();
    fKnownLength = count();
    if (count() > 0 && selectedType() == remembered) return;
    PlayEffectSound(kSoundRow);
    notify(0);
}

int16_t UnitTypeSelector::rowAt(int32_t x, int32_t y) const {
    if (x < fRect.left || x > fRect.right || y < fRect.top || y > fRect.bottom || fVisibleRows <= 0) return -1;
    // The bottom edge and any strip too low for a whole row count as the last row: with 6 rows of
    // 32, y 192 below the top divides to 6 and is held at 5.
    const int32_t row = std::min<int32_t>((y - fRect.top) / fRowHeight, fVisibleRows - 1);
    const int32_t index = fFirstRow + row;
    return index < count() ? int16_t(index) : int16_t(-1);
}

int32_t UnitTypeSelector::typeAt(int32_t x, int32_t y) const {
    const int16_t index = rowAt(x, y);
    return index < 0 ? -1 : typeAt(int(index));
}

void UnitTypeSelector::onRowReleased(int32_t, int32_t value) {
    auto* button = dynamic_cast<UnitSelectButton*>(Button::fromHandle(value));
    if (!button || !button->selector) return;
    UnitTypeSelector* s = button->selector;
    // The button knows only its place on screen. Adding the first row at the time of the click
    // gives the entry, so the buttons need no change when the list scrolls.
    const int16_t index = int16_t(s->fFirstRow + button->row);
    if (index >= s->count()) return;
    if (index == s->fSelected) {
        PlayEffectSound(kSoundRow);
        // In both branches the notice is the handler's last use of the selector, after the
        // selection and the drawing are up to date.
        s->notify(1);
        return;
    }
    s->fSelected = index;
    s->drawRows();
    PlayEffectSound(kSoundRow);
    s->notify(0);
}

void UnitTypeSelector::onPageUp(int32_t, int32_t value) {
    if (UnitTypeSelector* s = selectorOf(value)) s->pageUp();
}

void UnitTypeSelector::onPageDown(int32_t, int32_t value) {
    if (UnitTypeSelector* s = selectorOf(value)) s->pageDown();
}

void UnitTypeSelector::restoreBackground() {
    if (const Pixel* p = fBackground.pixels())
        CopyBlockToTarget(fRect, 0, 0, p, fBackground.width(), fBackground.height(), fBackground.width());
    // Set here because both row drawings start with this call and write their texts in this font.
    fontSet(kListFont);
}

void UnitTypeSelector::drawSelectionFrame(int32_t left, int32_t right, int32_t thickness) {
    // A page scroll can leave the selection outside the view, and an empty list has none; no frame
    // is drawn then.
    if (fSelected < fFirstRow || fSelected >= fFirstRow + fVisibleRows || fSelected >= count()) return;
    const int32_t top = (fSelected - fFirstRow) * fRowHeight;
    // Each pass draws one frame a pixel further inside the last, so a thick frame grows inward and
    // doesn't touch the neighbouring rows.
    for (int32_t k = 0; k < thickness; ++k)
        FrameRect(fRect, Rect{left + k, top + k, right - k, top + fRowHeight - k}, frameColour());
}

void UnitTypeSelector::updateArrows() {
    // setEnabled changes the library button only when the state changes.
    if (fUp) fUp->setEnabled(fFirstRow > 0, true);
    // With 10 entries and 6 visible, the down arrow is on up to first row 3 and goes off at 4,
    // where pageDown has nothing left to scroll.
    if (fDown) fDown->setEnabled(fFirstRow + fVisibleRows < count(), true);
}

void UnitTypeSelector::refresh(int32_t left, int32_t right) {
    // left and right count from the rectangle's own edge and are moved into window coordinates
    // here. A target without a window is drawn but not refreshed.
    if (fRect.window > 0)
        windowDrawRect(fRect.window, ScreenRect{fRect.left + left, fRect.top, fRect.left + right, fRect.bottom});
}

void UnitTypeSelector::drawRows() {
    if (!fRect.pixels) return;
    restoreBackground();
    const int32_t width = fRect.right - fRect.left;
    const TeamRecord* viewer = fTeam >= 0 && fTeam < kTeamSlotCount ? &gTeams[fTeam] : nullptr;
    for (int16_t r = 0; r < fVisibleRows && fFirstRow + r < count(); ++r) {
        const int32_t type = typeAt(int(fFirstRow + r));
        // An unknown type leaves its row blank but still takes up the place, so rows and list
        // indexes stay matched for clicks and the frame.
        if (!isKnownType(type)) continue;
        const UnitType& row = gUnitTypes[type];
        const int32_t top = r * fRowHeight;
        if (fRowStyle < kRowStylePicture) {
            drawIconCentred(fRect, type, kSmallRow / 2, top + kSmallRow / 2);
            DrawTextInBox(fRect.pixels, fRect.pitch, row.singularName, kNameLeft, top, width - kNameMargin, kSmallRow,
                          listTextColour(), false, true);
            continue;
        }
        drawPictureInCell(fRect, type, 0, top, kLargeColumn, kLargeRow);
        char caption[160];
        if (fRowStyle == kRowStylePicture) {
            const UnitValues* v = viewer ? GetUnitValues(*viewer, type) : nullptr;
            // The whole price: 4 turns at 3 per turn show as 12. Without values for the team the
            // cost shown is 0.
            const int cost = v ? v->turns * v->build_cost_per_turn : 0;
            std::snprintf(caption, sizeof caption, "%s\n%s %i/%s %i", row.singularName, "Cost", cost, "Turns",
                          int(GetBuildTurns(type, fTeam)));
        } else {
            std::snprintf(caption, sizeof caption, "%s", row.singularName);
        }
        DrawTextInBox(fRect.pixels, fRect.pitch, caption, 0, top + kLargeRow - kCaptionHeight, kLargeColumn,
                      kCaptionHeight, listTextColour(), true, true);
    }
    drawSelectionFrame(0, fColumnWidth, 1);
    updateArrows();
    refresh(0, width);
}

// Without a builder the list uses team 0.
BuildUnitTypeSelector::BuildUnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list,
                                             UNITINFO* builder, Button* up, Button* down, int32_t rowStyle)
    : UnitTypeSelector(owner, rect, list, int16_t(builder ? builder->team : 0), up, down, rowStyle),
      fBuilder(builder) {
    // The picture styles have no turns column, so its buffer stays empty; drawRows leaves the
    // column out by the same test.
    if (rowStyle >= kRowStylePicture) return;
    fColumn = ImageBuffer(int16_t(kTurnsColumnLeft), 0, int16_t(kTurnsColumnWidth), int16_t(rect.bottom - rect.top));
    if (Pixel* p = fColumn.writablePixels())
        CopyBlockFromTarget(rect, kTurnsColumnLeft, 0, p, fColumn.width(), fColumn.height(), fColumn.width());
}

void BuildUnitTypeSelector::drawRows() {
    UnitTypeSelector::drawRows();
    if (fRowStyle >= kRowStylePicture || !fRect.pixels) return;
    // The name box runs on past x 125, so a long name can reach into this column. Putting the
    // saved strip back over it clears the space for the number, which is why the base rows have to
    // be drawn first.
    if (const Pixel* p = fColumn.pixels())
        CopyBlockToTarget(fRect, kTurnsColumnLeft, 0, p, fColumn.width(), fColumn.height(), fColumn.width());
    fontSet(kListFont);
    for (int16_t r = 0; r < fVisibleRows && fFirstRow + r < count(); ++r) {
        const UnitValues* v = teamValues(fTeam, typeAt(int(fFirstRow + r)));
        if (!v) continue;
        drawNumberEndingAt(fRect, v->turns, kTurnsColumnLeft + kTurnsColumnWidth, kTurnsColumnWidth, r * fRowHeight,
                           fRowHeight, numberColour());
    }
    refresh(kTurnsColumnLeft, kTurnsColumnLeft + kTurnsColumnWidth);
}

namespace {
/** A new list of the plan's types that may be built, in plan order. */
SmartArray buildableRowsOf(const SmartArray& plan) {
    SmartArray rows(kPlanGrowStep, kTypeEntrySize);
    for (int16_t i = 0; i < plan.count(); ++i) {
        // Widened to 32 bits and stored without the entry's position, which is the form typeAt
        // reads.
        const int32_t type = plan.at<BuildListEntry>(i).type;
        if (IsUnitTypeBuildable(type)) rows.append(&type);
    }
    return rows;
}
}  // namespace

BuildPlanSelector::BuildPlanSelector(Window* owner, const DrawTarget& rect, const SmartArray& plan, int16_t team,
                                     Button* up, Button* down)
    : UnitTypeSelector(owner, rect, buildableRowsOf(plan), team, up, down, kRowStylePlan), fPlan(plan) {}

// Counts only the types that may be built. For a plan of buildable, forbidden, buildable, row 1 is
// plan entry 2. The rows were picked when the selector was made, so the two agree only while
// IsUnitTypeBuildable gives the same answers.
int16_t BuildPlanSelector::planIndexOf(int16_t row) const {
    int16_t shown = 0;
    for (int16_t i = 0; i < fPlan.count(); ++i) {
        if (!IsUnitTypeBuildable(fPlan.at<BuildListEntry>(i).type)) continue;
        if (shown++ == row) return i;
    }
    return fPlan.count();
}

void BuildPlanSelector::removeSelected() {
    if (count() == 0) return;
    // The row shows a plan entry, not the entry at the row's index: forbidden types have no
    // row.
    const int16_t entry = planIndexOf(fSelected);
    if (entry < fPlan.count()) fPlan.data()->removeAt(entry);
    UnitTypeSelector::removeSelected();
}

CargoSelector::CargoSelector(CargoMenu* menu, Window* owner, const DrawTarget& rect, const SmartArray& list,
                             int16_t team, Button* up, Button* down)
    : UnitTypeSelector(owner, rect, list, team, up, down, kCargoRowStyle), fMenu(menu) {}

void CargoSelector::insertAt(int32_t type, int16_t index) {
    // A negative index means the front here, where the base class would take it as the end.
    UnitTypeSelector::insertAt(type, std::clamp<int16_t>(index, 0, count()));
}

void CargoSelector::removeSelected() {
    if (count() > 0) UnitTypeSelector::removeSelected();
}

void CargoSelector::drawRows() {
    if (!fRect.pixels) return;
    restoreBackground();
    const int32_t width = fRect.right - fRect.left;
    for (int16_t r = 0; r < fVisibleRows && fFirstRow + r < count(); ++r) {
        const int index = fFirstRow + r;
        const int32_t type = typeAt(index);
        if (!isKnownType(type)) continue;
        const int32_t top = r * kSmallRow;
        drawIconCentred(fRect, type, kSmallRow / 2, top + kSmallRow / 2);
        int number = 1;
        // Counts from the start of the list, not from the first visible row, so a number doesn't
        // change while scrolling. For Tank, Scout, Tank the rows read 1, 1, 2.
        for (int i = 0; i < index; ++i) number += typeAt(i) == type ? 1 : 0;
        const std::string text = std::string(gUnitTypes[type].singularName) + " " + std::to_string(number);
        DrawTextInBox(fRect.pixels, fRect.pitch, text.c_str(), kCargoNameLeft, top, width - kCargoNameLeft, kSmallRow,
                      listTextColour(), false, true);
    }
    drawSelectionFrame(0, kCargoFrameRight, kCargoFrameThickness);
    updateArrows();
    refresh(0, width);
}

PurchaseTypeSelector::PurchaseTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list,
                                           int16_t team, Button* up, Button* down)
    : UnitTypeSelector(owner, rect, list, team, up, down, kPurchaseRowStyle) {
    // The base constructor draws no rows, so the strip copied here is still plain background.
    fCostColumn = ImageBuffer(int16_t(kCostColumnLeft), 0, int16_t(kCostColumnWidth), int16_t(fVisibleRows * kSmallRow));
    if (Pixel* p = fCostColumn.writablePixels())
        CopyBlockFromTarget(rect, kCostColumnLeft, 0, p, fCostColumn.width(), fCostColumn.height(), fCostColumn.width());
}

void PurchaseTypeSelector::drawRows() {
    // The base draws icon and name and saves nothing of the column, so the strip goes back over
    // the name's end before the costs are written, and that part of the window is refreshed again.
    UnitTypeSelector::drawRows();
    if (!fRect.pixels) return;
    if (const Pixel* p = fCostColumn.pixels())
        CopyBlockToTarget(fRect, kCostColumnLeft, 0, p, fCostColumn.width(), fCostColumn.height(), fCostColumn.width());
    fontSet(kListFont);
    for (int16_t r = 0; r < fVisibleRows && fFirstRow + r < count(); ++r) {
        const UnitValues* v = teamValues(fTeam, typeAt(int(fFirstRow + r)));
        if (!v) continue;
        drawNumberEndingAt(fRect, v->turns * v->build_cost_per_turn, kCostColumnLeft + kCostColumnWidth,
                           kCostColumnWidth, r * kSmallRow, kSmallRow, numberColour());
    }
    refresh(kCostColumnLeft, kCostColumnLeft + kCostColumnWidth);
}
