// The map area renderer (see maparea.h), its unit decorations, the floating text of the
// map view and the projection the world reads.
#include "ui/maparea.h"

#include <algorithm>
#include <cstdio>

#include "VRK/blit.h"
#include "VRK/buffer.h"
#include "VRK/font.h"
#include "VRK/memory.h"
#include "core/colortables.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "core/smartobject.h"
#include "VRK/window.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/imagedraw.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/placement.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"

// Redraws the units inside one dirty world rectangle of the view that gMapView points to, writing
// into gViewPixels. drawRect is the way in: it works out the view area and the squares to search,
// then either sorts the units found there into layers and draws these from the water up, or walks
// the world's unit lists in their own order. Both ways end in drawUnit, which draws the picture
// and then the decorations over it. gMapView, gViewPixels and gViewPitch must describe the same
// view for the whole call.
uint8_t gShowStatus = 0;
uint8_t gShowHits = 0;
uint8_t gShowNames = 0;
uint8_t gShowTeamColors = 0;
Pixel gSelectionBlinkColor = 0xFFFF;  // white; the frame drawing swaps it with black

namespace {

constexpr int32_t kSquare = 64;
// One in 16.16 fixed point. A view's scale counts world pixels per view pixel in this form, so
// 131072 means two world pixels to each view pixel.
constexpr int32_t kFixedOne = 65536;
/** Draw layers by unit type. */
constexpr int32_t kSlabTypes[] = {kLargeSlab, kSmallSlab, kRoad, kAlienBridge, kAlienRoad};
/** The decorations. */
constexpr int32_t kWaitingMarkZoom = 8;
constexpr int32_t kFullSizeZoom = 32;
// The hit bar needs a zoom above this value; at 8 itself none is drawn.
constexpr int32_t kHitBarZoom = 8;
// A square is 64 world pixels wide, so 31 to each side of the centre stays inside it; 63 does the
// same for the 128 pixels of a 2 x 2 unit.
constexpr int16_t kFootprintHalf = 31, kLargeFootprintHalf = 63;
constexpr int16_t kNameSize = 64, kLargeNameSize = 128, kNameInset = 4;
// Inset and drop are world pixels and shrink with the view; the thin bar's width and height are
// view pixels.
constexpr int32_t kHitBarInset = 8, kHitBarDrop = 6, kThinBarWidth = 23, kThinBarHeight = 3;

bool shownLocally(const UNITINFO* unit) { return gRevealAll || IsUnitVisibleToTeam(unit, gLocalTeam); }

/** The world rectangle in view pixels of the current view, within its clip rectangle. */
bool viewArea(const Rect& world, Rect& out) {
    const MapViewState& v = *gMapView;
    out.left = std::max<int32_t>(WorldToViewX(v, world.left), v.clipLeft);
    out.top = std::max<int32_t>(WorldToViewY(v, world.top), v.clipTop);
    // World right and bottom are excluded, so the last pixel inside is converted, held to the
    // included clip edge and moved on by one to be excluded again. With clipRight 639 the result
    // is at most 640.
    out.right = std::min<int32_t>(WorldToViewX(v, world.right - 1), v.clipRight) + 1;
    out.bottom = std::min<int32_t>(WorldToViewY(v, world.bottom - 1), v.clipBottom) + 1;
    return out.left < out.right && out.top < out.bottom;
}

UnitRect toUnitRect(const Rect& r) { return UnitRect{r.left, r.top, r.right, r.bottom}; }

Rect viewClip() {
    // The view stores its right and bottom clip edges as included; adding one gives the excluded
    // form that the tests and the line and fill helpers here work with.
    const MapViewState& v = *gMapView;
    return Rect{v.clipLeft, v.clipTop, v.clipRight + 1, v.clipBottom + 1};
}

/** The unit's footprint (half size 31, 63 for a 2 x 2 unit) projected at its height, in
 *  view pixels (right and bottom included). */
Rect footprint(const UNITINFO* unit, int16_t half) {
    // Both corners are projected with the unit's own height, and ProjectPointToScreen changes the
    // coordinates in place. A raised unit thus gets its frame where its picture appears, not on
    // the ground below it.
    int16_t x0 = int16_t(unit->x - half), y0 = int16_t(unit->y - half);
    int16_t x1 = int16_t(unit->x + half), y1 = int16_t(unit->y + half);
    ProjectPointToScreen(x0, y0, unit->z);
    ProjectPointToScreen(x1, y1, unit->z);
    const MapViewState& v = *gMapView;
    return Rect{WorldToViewX(v, x0), WorldToViewY(v, y0), WorldToViewX(v, x1), WorldToViewY(v, y1)};
}

int16_t footprintHalf(const UNITINFO* unit) {
    return (unit->flags & kBuilding) ? kLargeFootprintHalf : kFootprintHalf;
}

// The rectangle includes its right and bottom edges while the clip excludes them, hence the mix of
// < and >=. A rectangle whose right edge equals clip.left still has one column in view and counts.
bool meetsClip(const Rect& r) {
    const Rect clip = viewClip();
    return r.left < clip.right && r.right >= clip.left && r.top < clip.bottom && r.bottom >= clip.top;
}

// x + w is the first column after the picture, so it may equal the excluded edge: an icon 10 wide
// at 630 fits a clip that ends at 640.
bool insideClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    const Rect clip = viewClip();
    return x >= clip.left && y >= clip.top && x + w <= clip.right && y + h <= clip.bottom;
}

DrawTarget viewTarget() {
    const MapViewState& v = *gMapView;
    return DrawTarget{0, 0, v.width, v.height, int16_t(gViewPitch), 0, gViewPixels};
}

/** Draws an icon with its top-left at (x, y) when it lies wholly inside the clip. */
void drawIcon(const ImageResource* icon, int32_t x, int32_t y) {
    if (!icon || !insideClip(x, y, icon->width, icon->height)) return;
    const DrawTarget target = viewTarget();
    DrawImage(icon, x + icon->xOffset, y + icon->yOffset, true, &target);
}

/** A horizontal or vertical line of the view, clipped (clip right and bottom excluded). */
void clippedLine(Pixel* buffer, int32_t pitch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Rect& clip,
                 Pixel colour) {
    // With the ends in order, one test rejects lines outside the clip and plain clamping cuts the
    // rest. Clamping moves each coordinate on its own, which keeps horizontal and vertical lines
    // straight but would bend a slanted one.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < clip.left || x0 >= clip.right || y1 < clip.top || y0 >= clip.bottom) return;
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right - 1);
    y0 = std::max(y0, clip.top);
    y1 = std::min(y1, clip.bottom - 1);
    bufferDrawLine(buffer, int(pitch), x0, y0, x1, y1, colour);
}

void drawWaitingMark(const UNITINFO* unit) {
    const MapViewState& v = *gMapView;
    ImageResource* mark = GetImageResource(BULB);
    if (!mark) return;
    // At full size the stored picture is used as it is. Otherwise a copy is scaled to half the
    // view's sprite scale, at least 1; this function owns the copy and frees it after drawing. If
    // scaling yields nothing, the unscaled mark is drawn instead.
    ImageResource* scaled = v.zoom == kFullSizeZoom ? nullptr : ScaleImage(mark, std::max(v.spriteScale / 2, 1));
    int16_t px = unit->x, py = unit->y;
    ProjectPointToScreen(px, py, unit->z);
    const DrawTarget target = viewTarget();
    DrawImage(scaled ? scaled : mark, WorldToViewX(v, px) + 1, WorldToViewY(v, py) + 1, true, &target);
    memFree(scaled);
}

// The unit being fired at counts before the one being pursued. Null when nothing is selected or
// neither is set.
const UNITINFO* selectedTarget() {
    const auto* selected = gSelectedUnit.as<UNITINFO>();
    if (!selected) return nullptr;
    if (const auto* target = selected->fire_target.as<UNITINFO>()) return target;
    return selected->pursuit_target.as<UNITINFO>();
}

}  // namespace

// Refills one static object on each call and returns a reference to it, so a reference that a
// caller keeps changes with the next call. It reads gMainView, not gMapView, so the world's
// projection does not switch when another view is being drawn.
const MapViewProjection& GetMapViewProjection() {
    static MapViewProjection projection;
    projection.centreX = gMainView.centreX;
    projection.centreY = gMainView.centreY;
    projection.tilt = gMainView.cosine;
    projection.heightFactor = gMainView.sine;
    projection.distance = gMainView.viewDistance;
    return projection;
}

// The order of the tests decides the layer. A bridge is settled first because its layer depends on
// whether it is raised; ground cover is then split by type, with kLayerGroundCover taking what is
// left. Missiles are tested before aircraft, and a unit that passes none of the tests lands in
// kLayerUnits.
DrawLayer DrawLayerOf(const UNITINFO* unit) {
    const int32_t type = unit->unit_type;
    const uint32_t flags = unit->flags;
    if (type == kBridge) return unit->isBridgeRaised() ? kLayerRaisedBridge : kLayerSlabs;
    if (flags & kGroundCover) {
        if (type == kTorpedo || type == kBubbleTrail) return kLayerUnderwater;
        if (type == kWaterPlatform || type == kPlatform) return kLayerPlatforms;
        if (std::find(std::begin(kSlabTypes), std::end(kSlabTypes), type) != std::end(kSlabTypes)) return kLayerSlabs;
        if (type == kLargeRubble || type == kSmallRubble) return kLayerRubble;
        if (type == kLandMine || type == kSeaMine) return kLayerMines;
        return kLayerGroundCover;
    }
    if (flags & kMissileUnit) return (flags & kExploding) ? kLayerExplosions : kLayerMissiles;
    // An aircraft in STATE_GO is sorted with the hovering ones even when kHovering is not set.
    if (flags & kMobileAirUnit)
        return ((flags & kHovering) || unit->state == STATE_GO) ? kLayerHovering : kLayerAircraft;
    // Tree cover counts only together with kStationary; a mobile unit with that flag stays in
    // kLayerUnits.
    if ((flags & kStationary) && (flags & kTreeCover)) return kLayerTrees;
    return kLayerUnits;
}

bool IsUnitShownInArea(const UNITINFO* unit, const Rect& area) {
    if (!unit || !shownLocally(unit) || (unit->status & kStatusOffMap)) return false;
    return unit->intersectsScreenRect(toUnitRect(area));
}

bool DrawMapArea::shownHere(const UNITINFO* unit) const { return IsUnitShownInArea(unit, fArea); }

// fArea keeps the world rectangle for the visibility tests, and fViewArea the same area in view
// pixels for clipping. Without pixels, or when the rectangle lies wholly outside the clip, nothing
// is drawn and fWalkedLists keeps its earlier value.
void DrawMapArea::drawRect(const Rect& rect) {
    fArea = rect;
    if (!gViewPixels || !viewArea(rect, fViewArea)) return;
    const MapViewState& v = *gMapView;
    // The search starts four squares before the rectangle, because a picture can reach beyond the
    // square its unit stands on; shownHere drops the finds that do not meet the area. A left edge
    // of 640 gives square 10 - 4 = 6, and one below 320 gives 0, which keeps the index from going
    // negative.
    fLeftSquare = rect.left < 5 * kSquare ? 0 : rect.left / kSquare - 4;
    fTopSquare = rect.top < 5 * kSquare ? 0 : rect.top / kSquare - 4;
    fRightSquare = std::min<int32_t>((rect.right + kSquare - 1) / kSquare + 4, gMapWidth - 1);
    // A tilted view needs more rows below than above: six more at a tilt of 45, four at 30. A
    // bottom edge of 640 at tilt 45 gives 10 + 6 + 4 = 20, or the last map row if that is smaller.
    fBottomSquare = std::min<int32_t>((rect.bottom + kSquare - 1) / kSquare + 6 * v.tilt / 45 + 4, gMapHeight - 1);
    // Only half the listed units are weighed against the squares, which favours the lists: 300
    // units count as 150 and are walked when the search spans 20 by 10 squares.
    const int32_t units =
        (gGroundCoverUnits.count() + gEffectUnits.count() + gAirEffectUnits.count() + gDrawOrderUnits.count()) / 2;
    // gBlitTarget is global. It points at the view's pixels while the units are drawn and is put
    // back whole afterwards; a return added in between would leave other drawing code writing into
    // the view.
    const BlitTarget saved = gBlitTarget;
    gBlitTarget.pixels = gViewPixels;
    gBlitTarget.pitch = uint16_t(gViewPitch);
    fWalkedLists = units < (fRightSquare - fLeftSquare) * (fBottomSquare - fTopSquare);
    if (fWalkedLists) {
        drawFromLists();
    } else {
        collectBySquares();
        drawLayers();
    }
    gBlitTarget = saved;
}

// clear alone keeps each vector's memory for the next rectangle, as drawLayers does; shrink_to_fit
// asks for it to be given back.
void DrawMapArea::releaseLayers() {
    for (auto& layer : fLayers) {
        layer.clear();
        layer.shrink_to_fit();
    }
}

// Fills the layers from the bottom row up. drawLayers reads them backwards, so within a layer the
// units on upper rows are drawn first and those further down cover them. The layers must be empty
// on entry, and the square limits are included at both ends.
void DrawMapArea::collectBySquares() {
    for (int32_t y = fBottomSquare; y >= fTopSquare; --y) {
        for (int32_t x = fLeftSquare; x <= fRightSquare; ++x) {
            const SmartList* units = gUnitsBySquare.findUnitsAt(int16_t(x), int16_t(y));
            if (!units) continue;
            for (ListNode* node = units->head(); node; node = node->nextNode()) {
                auto* unit = node->item.as<UNITINFO>();
                if (!shownHere(unit)) continue;
                // A 2 x 2 unit is met first on its lowest row and keeps that place in the layer,
                // so it is drawn after the units on the rows above.
                std::vector<UNITINFO*>& layer = fLayers[DrawLayerOf(unit)];
                // A 2 x 2 unit stands on four squares: the backward scan finds it soon.
                if (std::find(layer.rbegin(), layer.rend(), unit) == layer.rend()) layer.push_back(unit);
            }
        }
    }
}

void DrawMapArea::drawLayers() {
    const auto drawLayer = [&](DrawLayer layer, bool ground) {
        for (auto it = fLayers[layer].rbegin(); it != fLayers[layer].rend(); ++it) drawUnit(*it, ground);
    };
    const auto shadows = [&](DrawLayer layer) {
        for (auto it = fLayers[layer].rbegin(); it != fLayers[layer].rend(); ++it) drawShadow(*it);
    };
    // This list sets the order, not the enumerators: trees are drawn before raised bridges
    // although kLayerTrees is the larger number. A new ground layer has to be added here too, or
    // its units are collected but not drawn.
    for (DrawLayer layer : {kLayerUnderwater, kLayerPlatforms, kLayerSlabs, kLayerRubble, kLayerMines,
                            kLayerGroundCover, kLayerUnits, kLayerTrees, kLayerRaisedBridge})
        drawLayer(layer, true);
    shadows(kLayerAircraft);
    drawLayer(kLayerAircraft, false);
    // The shadows of hovering aircraft go down before the missiles and the aircraft themselves
    // after them, so a missile passes over such a shadow but under the aircraft. Explosions cover
    // both.
    shadows(kLayerHovering);
    drawLayer(kLayerMissiles, true);
    drawLayer(kLayerHovering, false);
    drawLayer(kLayerExplosions, true);
    // The unit being placed comes last, on top of everything, and without the shownHere test that
    // the collected units passed.
    if (auto* placing = gPlacementUnit.as<UNITINFO>()) drawUnit(placing, true);
    // Units left in the layers would be drawn again with the next rectangle, through pointers that
    // may be out of date by then.
    for (auto& layer : fLayers) layer.clear();
}

// Draws straight from the lists without sorting, so units of one list cover each other in list
// order. The next node is read only after a unit was drawn, so drawing must not take that unit off
// its list.
void DrawMapArea::drawFromLists() {
    const auto each = [&](const SmartList& list, auto f) {
        for (ListNode* node = list.head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit) f(unit);
        }
    };
    const auto drawShown = [&](bool ground) {
        return [this, ground](UNITINFO* unit) {
            if (shownHere(unit)) drawUnit(unit, ground);
        };
    };
    each(gGroundCoverUnits, drawShown(true));
    each(gDrawOrderUnits, drawShown(true));
    // First pass over the aircraft: shadows for all that are shown, pictures for those not
    // hovering. The hovering ones wait for a second pass, so that the effects drawn in between lie
    // under them.
    each(gAirEffectUnits, [&](UNITINFO* unit) {
        if (!shownHere(unit)) return;
        drawShadow(unit);
        if (!(unit->flags & kHovering)) drawUnit(unit, false);
    });
    // Effects up to the first exploding one, then the hovering aircraft, then the rest.
    ListNode* firstExploding = nullptr;
    // Stops at the first exploding effect and remembers its node, from which the last loop goes
    // on. Effects listed behind that node are drawn above the hovering aircraft whatever their own
    // flags; if none explodes, the last loop has nothing to do.
    for (ListNode* node = gEffectUnits.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit && (unit->flags & kExploding)) {
            firstExploding = node;
            break;
        }
        if (unit && shownHere(unit)) drawUnit(unit, false);
    }
    each(gAirEffectUnits, [&](UNITINFO* unit) {
        if ((unit->flags & kHovering) && shownHere(unit)) drawUnit(unit, false);
    });
    for (ListNode* node = firstExploding; node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit && shownHere(unit)) drawUnit(unit, false);
    }
    if (auto* placing = gPlacementUnit.as<UNITINFO>()) drawUnit(placing, true);
}

void DrawMapArea::drawShadow(UNITINFO* unit) { unit->drawOwnShadow(toUnitRect(fViewArea)); }

// The picture is clipped to fViewArea, but the decorations are not: they keep only to the view and
// its clip rectangle, so they can reach beyond the dirty rectangle.
void DrawMapArea::drawUnit(UNITINFO* unit, bool ground) {
    const UnitRect clip = toUnitRect(fViewArea);
    if (ground) unit->drawInRect(clip);
    else unit->drawAt(clip);
    const MapViewState& v = *gMapView;
    const bool local = unit->team == gLocalTeam;
    if ((unit->flags & kSelectable) && shownLocally(unit)) {
        // The mark needs one of three states together with a null path, so it goes as soon as the
        // unit has a path, even if the state has not changed yet.
        const bool waiting =
            unit->state == STATE_ROUTE || unit->state == STATE_ARRIVED_NEAR || unit->state == STATE_WAIT_PATH;
        if (local && waiting && unit->path.isNull() && v.zoom >= kWaitingMarkZoom) drawWaitingMark(unit);
        // Carried flags are enough to make this call, because DrawUnitStatus draws their icon
        // whatever the two switches say.
        if (gShowStatus || gShowHits || unit->flags_carried > 0 || unit->children_with_flags > 0) DrawUnitStatus(unit);
        if (local && unit == selectedTarget()) DrawTargetFrame(unit);
    }
    if (local) {
        // The text names the type of the parent_unit. It hangs over that unit if it is stationary
        // and over this one otherwise, and the size of the box follows the unit used. In this
        // state the unit's own name is left out, even with gShowNames set.
        if (unit->state == STATE_BUILT) {
            const auto* built = unit->parent_unit.as<UNITINFO>();
            const UNITINFO* over = built && (built->flags & kStationary) ? built : unit;
            if (built && IsValidUnitType(built->unit_type)) {
                char text[128];
                std::snprintf(text, sizeof text, "New %s available", built->type().singularName);
                const int16_t size = (over->flags & kBuilding) ? kLargeNameSize : kNameSize;
                DrawUnitFloatingText(over->x, over->y, over->z, size, text, kNameInset, gColorGreen);
            }
        } else if (gShowNames && (unit->flags & kSelectable) && unit->unit_type != kLargeTape &&
                   unit->unit_type != kSmallTape) {
            DrawUnitName(unit, unit->getDisplayName().c_str(), gColorYellow);
        }
    }
    if (unit == gSelectedUnit.get()) {
        const int16_t half = footprintHalf(unit);
        // The footprint's edges are included, so adding one puts the right and bottom sides of the
        // frame just outside it.
        Rect frame = footprint(unit, half);
        ++frame.right;
        ++frame.bottom;
        DrawSelectionFrame(gViewPixels, gViewPitch, frame, viewClip(), 1);
    }
}

void DrawUnitStatus(const UNITINFO* unit) {
    if (!unit || !gViewPixels) return;
    const Rect f = footprint(unit, footprintHalf(unit));
    if (!meetsClip(f)) return;
    // Differences of included edges, so each is one less than the number of pixels covered.
    const int32_t fw = f.right - f.left, fh = f.bottom - f.top;
    if (gShowStatus) {
        if (unit->status & kStatusDisabled) {
            const ImageResource* icon = GetImageResource(IL_DSBLD);
            if (icon && icon->width <= fw && icon->height <= fh)
                drawIcon(icon, f.left + (fw - icon->width) / 2, f.top + (fh - icon->height) / 2);
        } else {
            // One icon gets two gaps and is centred; two icons get three gaps. With fw 62 and
            // icons 10 and 12 wide, the gap is (62 - 22) / 3 = 13, so they start at 13 and at 13 +
            // 10 + 13 = 36. A picture that fails to load counts as absent.
            const ImageResource* moves = unit->speed > 0 ? GetImageResource(IL_SPEED) : nullptr;
            const ImageResource* shots = unit->shots > 0 ? GetImageResource(IL_SHOTS) : nullptr;
            const int32_t used = (moves ? moves->width : 0) + (shots ? shots->width : 0);
            const int32_t gaps = moves && shots ? 3 : 2;
            const int32_t gap = (fw - used) / gaps;
            int32_t x = f.left + gap;
            for (const ImageResource* icon : {moves, shots}) {
                if (!icon) continue;
                if (icon->height <= fh && gap >= 0) drawIcon(icon, x, f.bottom - icon->height);
                x += icon->width + gap;
            }
        }
    }
    if (unit->flags_carried > 0 || unit->children_with_flags > 0) {
        // This icon may be up to three pixels wider than fw. It is drawn after the status icons
        // and so covers a disabled mark in the same place.
        const ImageResource* icon = GetImageResource(ICON_CARRYING_FLAG);
        if (icon && fw + 3 >= icon->width)
            drawIcon(icon, f.left + (fw - icon->width) / 2, f.top + (fh - icon->height) / 2);
    }
    const MapViewState& v = *gMapView;
    const int32_t maximum = unit->max_hits + unit->max_shields;
    // Both scale and maximum are divisors below, so this test has to come before them.
    if (!gShowHits || v.zoom <= kHitBarZoom || maximum <= 0 || v.scale <= 0) return;
    const int32_t height = fw <= kThinBarWidth ? kThinBarHeight : fw / 8;
    // The insets turn from world into view pixels. At scale 131072 a footprint 31 wide gives an
    // inset of 4, a bar width of 31 - 8 = 23, a drop of 3 and a height of 31 / 8 = 3.
    const int32_t left = f.left + int32_t(int64_t(kHitBarInset) * kFixedOne / v.scale);
    const int32_t width = fw - int32_t(int64_t(2 * kHitBarInset) * kFixedOne / v.scale);
    const int32_t top = f.top + int32_t(int64_t(kHitBarDrop) * kFixedOne / v.scale);
    if (width < 3 || height < 1) return;
    const Rect clip = viewClip();
    const Rect bar{left, top, left + width - 1, top + height - 1};
    clippedLine(gViewPixels, gViewPitch, bar.left, bar.top, bar.right, bar.top, clip, gColorBlack);
    clippedLine(gViewPixels, gViewPitch, bar.left, bar.bottom, bar.right, bar.bottom, clip, gColorBlack);
    clippedLine(gViewPixels, gViewPitch, bar.left, bar.top, bar.left, bar.bottom, clip, gColorBlack);
    clippedLine(gViewPixels, gViewPitch, bar.right, bar.top, bar.right, bar.bottom, clip, gColorBlack);
    // Held to maximum so that the fill cannot run over the right border. In a bar 23 wide, 10 of
    // 20 fills 10 * 21 / 20 = 10 columns.
    const int32_t value = std::min<int32_t>(unit->hits + unit->shield_strength, maximum);
    const int32_t fill = value * (width - 2) / maximum;
    // Red up to a quarter, green above half, yellow between: out of 20, 5 is red, 6 to 10 are
    // yellow and 11 is green.
    const Pixel colour = value * 4 <= maximum ? gColorRed : value * 2 > maximum ? gColorGreen : gColorYellow;
    if (height > 2) FillViewRect(gViewPixels, gViewPitch, left + 1, top + 1, left + 1 + fill, top + height - 1, colour);
}

// bufferDrawLine is given no clip rectangle, so a side is drawn only when both its ends lie inside
// the clip and is left out whole otherwise. The half size is that of a single square, for a 2 x 2
// unit too.
void DrawTargetFrame(const UNITINFO* unit) {
    if (!unit || !gViewPixels) return;
    const Rect f = footprint(unit, kFootprintHalf);
    const Rect clip = viewClip();
    const auto inside = [&](int32_t x, int32_t y) {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    };
    const Pixel yellow = gColorYellow;
    if (inside(f.left, f.top) && inside(f.right, f.top)) bufferDrawLine(gViewPixels, gViewPitch, f.left, f.top, f.right, f.top, yellow);
    if (inside(f.left, f.bottom) && inside(f.right, f.bottom))
        bufferDrawLine(gViewPixels, gViewPitch, f.left, f.bottom, f.right, f.bottom, yellow);
    if (inside(f.left, f.top) && inside(f.left, f.bottom)) bufferDrawLine(gViewPixels, gViewPitch, f.left, f.top, f.left, f.bottom, yellow);
    if (inside(f.right, f.top) && inside(f.right, f.bottom))
        bufferDrawLine(gViewPixels, gViewPitch, f.right, f.top, f.right, f.bottom, yellow);
}

void DrawUnitName(const UNITINFO* unit, const char* text, Pixel colour) {
    if (!unit) return;
    const int16_t size = (unit->flags & kBuilding) ? kLargeNameSize : kNameSize;
    DrawUnitFloatingText(unit->x, unit->y, unit->z, size, text, kNameInset, colour);
}

// The clip comes from gMapView, so target must be laid out like that view, with pitch counted in
// pixels. A rectangle that is empty or reversed after clipping draws nothing.
void FillViewRect(Pixel* target, int32_t pitch, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  Pixel colour) {
    if (!target) return;
    const Rect clip = viewClip();
    left = std::max(left, clip.left);
    top = std::max(top, clip.top);
    right = std::min(right, clip.right);
    bottom = std::min(bottom, clip.bottom);
    if (left >= right || top >= bottom) return;
    bufferFill(target + ptrdiff_t(top) * pitch + left, right - left, bottom - top, int(pitch), colour);
}

void DrawSelectionFrame(Pixel* buffer, int32_t pitch, const Rect& rect, const Rect& clip, uint8_t thick) {
    if (!buffer) return;
    // The rings alternate, so a white gSelectionBlinkColor gives white, black, white and a black
    // one the reverse; switching that one colour inverts the whole frame.
    const int rings = thick ? 3 : 1;
    Pixel colour = thick ? gSelectionBlinkColor : gColorWhite;
    for (int ring = 0; ring < rings; ++ring) {
        const int32_t l = rect.left + ring, t = rect.top + ring, r = rect.right - ring, b = rect.bottom - ring;
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        // The arms shorten by one pixel per ring while the corner moves in by one, so the arms of
        // all rings end in line. A rect 63 wide gives arms of 15, 14 and 13 pixels beyond their
        // corners. On a small rect an arm can fall below 0 and is skipped.
        const int32_t armX = (w - 1) / 4 - ring, armY = (h - 1) / 4 - ring;
        if (r < l || b < t) break;
        if (armX >= 0) {
            clippedLine(buffer, pitch, l, t, l + armX, t, clip, colour);
            clippedLine(buffer, pitch, r - armX, t, r, t, clip, colour);
            clippedLine(buffer, pitch, l, b, l + armX, b, clip, colour);
            clippedLine(buffer, pitch, r - armX, b, r, b, clip, colour);
        }
        if (armY >= 0) {
            clippedLine(buffer, pitch, l, t, l, t + armY, clip, colour);
            clippedLine(buffer, pitch, r, t, r, t + armY, clip, colour);
            clippedLine(buffer, pitch, l, b - armY, l, b, clip, colour);
            clippedLine(buffer, pitch, r, b - armY, r, b, clip, colour);
        }
        colour = colour == gColorWhite ? gColorBlack : gColorWhite;
    }
}

void DrawUnitFloatingText(int16_t x, int16_t y, int16_t z, int16_t size, const char* text, int16_t inset,
                          uint32_t colour) {
    if (!text || !gViewPixels) return;
    int16_t px = x, py = y;
    ProjectPointToScreen(px, py, z);
    const MapViewState& v = *gMapView;
    // The inset is taken once on the left and top and twice on the right and bottom. At one view
    // pixel per world pixel, size 64 and inset 4 leave a box of 64 - 12 = 52.
    Rect box{WorldToViewX(v, px - size / 2) + inset, WorldToViewY(v, py - size / 2) + inset,
             WorldToViewX(v, px + size / 2) - 2 * inset, WorldToViewY(v, py + size / 2) - 2 * inset};
    if (box.left >= box.right || box.top >= box.bottom) return;
    const int32_t w = box.right - box.left;
    // Tries font 1, then 5, and falls back to 2. w / 17 and w / 11 estimate how many lines fit: a
    // box 52 wide takes text up to 42 * 3 = 126 pixels in font 1 and up to 45 * 4 = 180 in font 5.
    // Each font must be selected before gTextWidth can measure with it, and the chosen one stays
    // selected on return.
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
    DrawTextInBoxClipped(gViewPixels, gViewPitch, text, box, viewClip(), colour, true);
}

PathDrawView MapPathDrawView(const MapViewState& v, const DrawTarget& region) {
    PathDrawView view;
    view.pixels = region.pixels;
    view.pitch = region.pitch;
    view.clipLeft = v.clipLeft;
    view.clipTop = v.clipTop;
    view.clipRight = v.clipRight;
    view.clipBottom = v.clipBottom;
    // The path maps world points to view pixels from the world point at view pixel (0, 0);
    // where the view reaches past the map, that lies outside the map.
    view.mapLeft = v.centreX - int32_t((int64_t(v.centreViewX) * v.scale) >> 16);
    // The product is formed in 64 bits before the shift, as view pixels times a 16.16 scale can
    // exceed 32 bits. A centre at 1000 shown at view pixel 320 with scale 131072 puts the edge at
    // 1000 - 640 = 360.
    view.mapTop = v.centreY - int32_t((int64_t(v.centreViewY) * v.scale) >> 16);
    view.mapRight = view.mapLeft + int32_t((int64_t(v.width) * v.scale) >> 16);
    view.mapBottom = view.mapTop + int32_t((int64_t(v.height) * v.scale) >> 16);
    view.scale = v.scale;
    return view;
}

// square packs two signed 16-bit numbers, x in the low half and y in the high half: 0x00020003 is
// x 3, y 2. The mark goes to the main view whatever gMapView points to, and is dropped when its
// centre lies outside the clip.
void DrawSquareMark(uint32_t square, int style, uint16_t shade) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    const MapViewState& v = gMainView;
    // Scale 0 marks a main view that has not been set up yet, so no position can be worked out
    // from it.
    if (!region || !region->pixels || v.scale == 0) return;
    const int32_t cx = WorldToViewX(v, int16_t(square & 0xFFFF) * kPixelsPerSquare + kPixelsPerSquare / 2);
    const int32_t cy = WorldToViewY(v, int16_t(square >> 16) * kPixelsPerSquare + kPixelsPerSquare / 2);
    if (cx < v.clipLeft || cx > v.clipRight || cy < v.clipTop || cy > v.clipBottom) return;
    DrawPathArrow(MapPathDrawView(v, *region), style, cx, cy, shade);
    // The square's rectangle round the mark goes to the screen at once.
    const int32_t half = std::max<int32_t>(1, v.zoom / 2);
    // Clip edges are included here, unlike in viewClip. The rectangle is in view pixels until the
    // region's corner is added for the window.
    const int32_t left = std::max<int32_t>(cx - half, v.clipLeft), top = std::max<int32_t>(cy - half, v.clipTop);
    const int32_t right = std::min<int32_t>(cx + half, v.clipRight), bottom = std::min<int32_t>(cy + half, v.clipBottom);
    if (region->window > 0) {
        windowDrawRect(region->window, ScreenRect{region->left + left, region->top + top, region->left + right,
                                                  region->top + bottom});
    }
}
