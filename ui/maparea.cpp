// The least map area renderer (see maparea.h) and the floating text of the map view.
#include "ui/maparea.h"

#include <algorithm>

#include "VRK/blit.h"
#include "VRK/font.h"
#include "core/smartobject.h"
#include "ui/dirtyrects.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/placement.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

/** The world rectangle in view pixels of the current view, within its clip rectangle. */
bool viewArea(const Rect& world, UnitRect& out) {
    const MapViewState& v = *gMapView;
    out.left = std::max<int32_t>(WorldToViewX(v, world.left), v.clipLeft);
    out.top = std::max<int32_t>(WorldToViewY(v, world.top), v.clipTop);
    out.right = std::min<int32_t>(WorldToViewX(v, world.right - 1) + 1, v.clipRight + 1);
    out.bottom = std::min<int32_t>(WorldToViewY(v, world.bottom - 1) + 1, v.clipBottom + 1);
    return out.left < out.right && out.top < out.bottom;
}

void drawList(const SmartList& list, const UnitRect& world, const UnitRect& clip) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (!unit || (unit->status & kStatusOffMap)) continue;
        if (!IsUnitShownLocally(unit) || !unit->intersectsScreenRect(world)) continue;
        unit->drawInRect(clip);
    }
}

}  // namespace

void DrawMapArea::drawRect(const Rect& rect) {
    UnitRect clip;
    if (!gViewPixels || !viewArea(rect, clip)) return;
    const BlitTarget saved = gBlitTarget;
    gBlitTarget.pixels = gViewPixels;
    gBlitTarget.pitch = uint16_t(gViewPitch);
    const UnitRect world{rect.left, rect.top, rect.right, rect.bottom};
    drawList(gGroundCoverUnits, world, clip);
    drawList(gDrawOrderUnits, world, clip);
    gBlitTarget = saved;
}

void DrawUnitFloatingText(int16_t x, int16_t y, int16_t z, int16_t size, const char* text, int16_t inset,
                          uint32_t colour) {
    if (!text || !gViewPixels) return;
    int16_t px = x, py = y;
    ProjectPointToScreen(px, py, z);
    const MapViewState& v = *gMapView;
    Rect box{WorldToViewX(v, px - size / 2) + inset, WorldToViewY(v, py - size / 2) + inset,
             WorldToViewX(v, px + size / 2) - 2 * inset, WorldToViewY(v, py + size / 2) - 2 * inset};
    if (box.left >= box.right || box.top >= box.bottom) return;
    const int32_t w = box.right - box.left;
    int font = 2;
    bool chosen = false;
    if (w >= 17) {
        fontSet(1);
        if ((w - 10) * (w / 17) >= gTextWidth(text)) font = 1, chosen = true;
    }
    if (!chosen && w >= 11) {
        fontSet(5);
        font = (w - 7) * (w / 11) >= gTextWidth(text) ? 5 : 2;
    }
    fontSet(font);
    const Rect clip{v.clipLeft, v.clipTop, v.clipRight + 1, v.clipBottom + 1};
    DrawTextInBoxClipped(gViewPixels, gViewPitch, text, box, clip, colour, true);
}
