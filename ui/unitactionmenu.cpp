// The action menu lays out the buttons of gUnitActionMenu in a column beside the unit, inside
// the view it was clicked in; a pressed entry shows its two pictures swapped. Its buttons
// run the entry's handler from the library's release callback, which the library calls
// after its button pass, so a handler may close the menu.
#include "ui/unitactionmenu.h"

#include <algorithm>
#include <string>

#include "VRK/font.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "ui/buildmenu.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/imagebuffer.h"
#include "ui/layouttable.h"
#include "ui/messagebox.h"
#include "ui/textdraw.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/placement.h"

UnitActionPopup gUnitActionPopup;

namespace {

constexpr int kActionFont = 2;
constexpr int kSpyCamRegion = 7;
constexpr int32_t kKeyColumn = 10;
constexpr int32_t kCaptionLeft = 14;
constexpr int32_t kCaptionRightMargin = 2;
constexpr int16_t kUnitPointRight = 32;
constexpr int32_t kStopSoundEvent = 16;

uint32_t colourValue(const CaptionColors& c) { return uint32_t(c.edge) | (uint32_t(c.body) << 16); }

void onActionReleased(int32_t, int32_t index) {
    if (index < 0 || index >= kMaxActionButtons) return;
    UnitActionHandler handler = gUnitActionMenu.button_handlers[index];
    UNITINFO* unit = gUnitActionPopup.unit.as<UNITINFO>();
    if (handler && unit) handler(nullptr, unit);
}

/** The label's caption: after the key letter, leading spaces skipped. */
std::string captionOf(const char* label) {
    if (!label || !*label) return {};
    const char* p = label + 1;
    while (*p == ' ') ++p;
    return p;
}

/** A picture with the entry's key letter and caption. */
void drawLabel(ImageBuffer& picture, const char* label, int32_t lower, const CaptionColors& colours) {
    if (!label || !*label || !picture.pixels() || !gTextHeight) return;
    const DrawTarget t = picture.target();
    const int32_t y = (picture.height() - gTextHeight()) / 2 + lower;
    const char key[2] = {label[0], 0};
    const int32_t keyW = gTextWidth ? gTextWidth(key) : 0;
    DrawTextLine(t, key, std::max(0, kKeyColumn - keyW), y, kKeyColumn, false,
                 colourValue(CaptionColors{gColorWhite, gColorWhite, gColorBlack}), gColorBlack);
    const std::string caption = captionOf(label);
    DrawTextLine(t, caption.c_str(), kCaptionLeft, y, picture.width() - kCaptionLeft - kCaptionRightMargin, false,
                 colourValue(colours), colours.shadow);
}

/** World pixels of a view pixel (the flat inverse of the view's scale). */
int32_t viewToWorldX(const MapViewState& v, int32_t x) {
    return int32_t(int64_t(x - v.centreViewX) * v.scale / 65536) + v.centreX;
}
int32_t viewToWorldY(const MapViewState& v, int32_t y) {
    return int32_t(int64_t(y - v.centreViewY) * v.scale / 65536) + v.centreY;
}

}  // namespace

void CreateActionButton(int i, int16_t x, int16_t y) {
    if (i < 0 || i >= kMaxActionButtons) return;
    const bool pressed = gUnitActionMenu.button_pressed[i] != 0;
    ImageBuffer up, down;
    if (!up.loadResource(pressed ? kActionButtonDown : kActionButtonUp, x, y)) return;
    if (!down.loadResource(pressed ? kActionButtonUp : kActionButtonDown, x, y)) down = up;
    down.makeOwn();
    drawLabel(up, gUnitActionMenu.button_labels[i], 0, gCaptionBlue);
    drawLabel(down, gUnitActionMenu.button_labels[i], 1, gCaptionGold);
    auto button = std::make_unique<Button>(x, y, up.width(), up.height());
    button->setUpPixels(up.pixels());
    button->setDownPixels(down.pixels());
    button->setReleaseHandler(&onActionReleased, i);
    button->setEnabled(true, false);
    button->create(gUnitActionPopup.target);
    gUnitActionPopup.buttons[i] = std::move(button);
}

void OpenUnitActionMenu(UNITINFO* unit) {
    UnitActionPopup& p = gUnitActionPopup;
    const int count = std::min<int>(gUnitActionMenu.button_count, kMaxActionButtons);
    const ImageResource* face = GetImageResource(kActionButtonUp);
    if (!unit || count == 0 || !face) return;
    if (p.count > 0) CloseUnitActionMenu(0, 0);
    // 1. The view the menu lies in, and where it draws.
    const bool spyCam = p.inSpyCam != 0;
    Rect bounds;
    const DrawTarget* target = nullptr;
    if (spyCam) {
        BeginMapDraw();
        target = GetLayoutRegion(kSpyCamRegion);
        if (target) bounds = Rect{target->left, target->top, target->left + gOverlayView.width, target->top + gOverlayView.height};
    } else {
        target = GetLayoutRegion(kRegionMapView);
        if (const DrawTarget* r = GetLayoutRegion(kRegionUncoveredView)) bounds = Rect{r->left, r->top, r->right, r->bottom};
    }
    if (!target || target->left < 0) {
        if (spyCam) EndMapDraw();
        return;
    }
    // 2. The size; a column taller than the view overlaps its buttons.
    const int32_t width = face->width + 4;
    int32_t step = face->height + 2;
    int32_t height = count * step + 2;
    const int32_t boundsH = bounds.bottom - bounds.top;
    if (height > boundsH) {
        height = boundsH;
        if (count > 1) step = face->height - (count * face->height - (boundsH - 4)) / (count - 1) - 1;
    }
    // 3. Beside the unit, kept inside the view.
    int16_t px = int16_t(unit->x + kUnitPointRight), py = unit->y;
    ProjectPointToScreen(px, py, unit->z);
    const MapViewState& view = *gMapView;
    int32_t left = WorldToViewX(view, px) + bounds.left;
    int32_t top = WorldToViewY(view, py) + bounds.top - height / 2;
    left = std::max(left, bounds.left);
    if (left + width >= bounds.right) {
        left = left - gMapView->zoom - width;
        if (left + width >= bounds.right) left = bounds.right - width;
    }
    top = std::clamp(top, bounds.top, std::max(bounds.top, bounds.bottom - height));
    // 4. Region 1 takes the menu; the buttons go on.
    if (DrawTarget* r1 = GetLayoutRegion(1)) {
        r1->left = left;
        r1->top = top;
        r1->right = left + width - 1;
        r1->bottom = top + height - 1;
    }
    p.screen = Rect{left, top, left + width, top + height};
    p.target = target->window;
    p.unit = unit;
    p.count = uint8_t(count);
    p.under = ImageBuffer(int16_t(left), int16_t(top), int16_t(width), int16_t(height));
    p.under.grab(LibraryWindowTarget(p.target));
    fontSet(kActionFont);
    for (int i = 0; i < count; ++i) CreateActionButton(i, int16_t(left + 2), int16_t(top + 2 + i * step));
    if (p.target > 0) windowDrawRect(p.target, ScreenRect{left, top, left + width - 1, top + height - 1});
    // 5. The menu in map pixels, for the redraw when it closes.
    p.map = UnitRect{viewToWorldX(view, left - bounds.left), viewToWorldY(view, top - bounds.top),
                     viewToWorldX(view, left - bounds.left + width), viewToWorldY(view, top - bounds.top + height)};
    if (spyCam) EndMapDraw();
}

bool IsUnitActionMenuOpen() { return gUnitActionPopup.count > 0; }

void CloseUnitActionMenu(int clearMouse, int clearKeys) {
    UnitActionPopup& p = gUnitActionPopup;
    if (clearKeys) {
        p.pending = 0;
        gUnitActionMenu.hotkey_count = 0;
        gUnitActionMenu.button_count = 0;
    }
    if (p.count == 0) return;
    // The pixels the menu covered go back as soon as the buttons are gone, so nothing
    // flickers before the map's redraw of the area.
    const DrawTarget screen = LibraryWindowTarget(p.target);
    for (int i = kMaxActionButtons - 1; i >= 0; --i) p.buttons[i].reset();
    p.under.draw(screen);
    p.under.freePixels();
    if (p.target > 0)
        windowDrawRect(p.target, ScreenRect{p.screen.left, p.screen.top, p.screen.right - 1, p.screen.bottom - 1});
    if (DrawTarget* r1 = GetLayoutRegion(1)) r1->left = r1->top = r1->right = r1->bottom = -1;
    InvalidateMapArea(p.map, 0);
    p.count = 0;
    p.unit.release();
    gUnitActionMenu.button_count = 0;
    if (clearMouse) ClearMouseEvents();
}

void ResetBuildOrder(UNITINFO* unit) {
    HideMessagePopup();
    if (UNITINFO* tape = gPlacementUnit.as<UNITINFO>()) RemoveUnit(tape);
    gPlacementUnit.release();
    if (!unit) return;
    if (unit->orders != ORDER_BUILD && unit->orders != ORDER_CLEAR && unit->orders != ORDER_BUILD_WAITING) return;
    unit->MoveTo_grid_x = unit->grid_x;
    unit->MoveTo_grid_y = unit->grid_y;
    const int top = unit->prior_orders.count() - 1;
    if (top >= 0) unit->prior_orders.removeAt(top);
    unit->issueOrders(ORDER_BUILD, STATE_STOP_BUILD);
    if (gSelectedUnit.get() == unit) {
        gDeferredUiUpdate.unit = unit;
        gDeferredUiUpdate.soundEvent = kStopSoundEvent;
        gDeferredUiUpdate.request(kDeferPlayUnitSound);
    }
}
