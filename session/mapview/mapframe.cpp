// The map view's frame: the two views' frame drawing, the selected unit's marks and range
// circles, the drag rectangle, and the map invalidation every map change goes through.
#include "session/mapview/mapframe.h"

#include <algorithm>
#include <vector>

#include "VRK/buffer.h"
#include "VRK/mouse.h"
#include "core/colortables.h"
#include "core/smartobject.h"
#include "session/mapview/mapterrain.h"
#include "session/mapview/overlaycells.h"
#include "session/mapview/spycam.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/maparea.h"
#include "ui/messagebox.h"
#include "world/attackrules.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/placement.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitmovement.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unitvalues.h"


namespace {

// Repaints the main map view and the spy-cam window when gMapRedrawDue is set, drawing the
// selected unit's path and circles over the terrain and the drag rectangle last. World points
// become view pixels through the 16.16 scale of gMapView, and mouse or popup pixels are turned
// back the same way. Both views add their circles to one list, which the main frame turns into
// dirty areas for the next frame. The spy-cam frame has to run before the main frame, because the
// main frame clears gMapRedrawDue at its end.
constexpr int32_t kSquare = 64;
constexpr uint8_t kBlinkFrames = 5;
constexpr uint8_t kDragGoingOn = 2;
constexpr int kRegionSpyCam = 7;
/** Status bits under which a unit shows no circles. */
constexpr uint16_t kNoCircleStatus = kStatusDisabled | kStatusFrozen | kStatusUpgrading;

/** The areas under this frame's range circles: marked dirty again after the frame is
 *  presented, so the next frame restores what lies under them. */
struct CircleArea {
    UnitRect area;
    // The unit's z, kept beside the area because the area is in ground coordinates and
    // InvalidateMapArea takes the height separately.
    int16_t height;
};
// Filled by DrawRangeCircle for both views but emptied only in DrawMapFrame, so circles drawn in
// the spy-cam window wait here until the main frame is next drawn.
std::vector<CircleArea> gCircleAreas;

UNITINFO* selectedUnit() { return gSelectedUnit.as<UNITINFO>(); }

// A negative left edge counts as no region, as does a missing pixel buffer.
bool regionExists(const DrawTarget* r) { return r && r->left >= 0 && r->pixels; }

/** A view pixel of a region as a world point of the current view. */
void viewPixelToWorld(int32_t u, int32_t v, const DrawTarget& region, int32_t& x, int32_t& y) {
    // The scale is world units per view pixel in 16.16: at 131072 (2.0) a pixel 10 to the right of
    // the view centre lies 20 world units right of centreX. The 64-bit product keeps large offsets
    // from overflowing before the shift.
    const MapViewState& view = *gMapView;
    x = int32_t((int64_t(u - region.left - view.centreViewX) * view.scale) >> 16) + view.centreX;
    y = int32_t((int64_t(v - region.top - view.centreViewY) * view.scale) >> 16) + view.centreY;
}

void drawCircles(const UNITINFO* unit, const DrawTarget& region) {
    const auto* values = unit->base_values.as<UnitValues>();
    if (!values) return;
    // The overlay hides only the range circle; the scan circle below is still drawn with it.
    if (gShowRangeCircles && !gShowOverlay) {
        const bool antiAir = (GetTargetClassMask(unit->unit_type) & kMobileAirUnit) != 0;
        DrawRangeCircle(unit, region, values->range, antiAir ? AntiAirCircleColour() : RangeCircleColour());
    }
    if (gShowScanCircles) DrawRangeCircle(unit, region, values->scan, ScanCircleColour());
}

// A paused game shows the marks in every state. Otherwise the unit must be ready, on a route or
// arrived near, or have a build order that is past its start state.
bool showsMarks(const UNITINFO* unit) {
    if (!IsUnitVisibleToTeam(unit, gLocalTeam)) return false;
    return gGamePaused || unit->state == STATE_READY || unit->state == STATE_ROUTE ||
           unit->state == STATE_ARRIVED_NEAR || (unit->orders == ORDER_BUILD && unit->state != STATE_START);
}

}  // namespace

Pixel RangeCircleColour() { return PixelFromRgb(255, 0, 0); }
Pixel AntiAirCircleColour() { return PixelFromRgb(255, 128, 0); }
// DrawRangeCircle recognises a scan circle by this value, so it must stay different from the two
// range colours. The drag rectangle is drawn in it too.
Pixel ScanCircleColour() { return PixelFromRgb(255, 255, 0); }

void GetViewMapRect(Rect& out) {
    const DrawTarget* popup = GetLayoutRegion(kRegionPopup);
    const DrawTarget* map = GetLayoutRegion(kRegionMapView);
    // Cleared first, so the caller gets an all-zero rectangle when either region is missing.
    out = Rect{};
    if (!popup || !map) return;
    viewPixelToWorld(popup->left, popup->top, *map, out.left, out.top);
    viewPixelToWorld(popup->right, popup->bottom, *map, out.right, out.bottom);
}

void DrawRangeCircle(const UNITINFO* unit, const DrawTarget& region, int16_t radius, Pixel colour) {
    if (!unit || radius <= 0 || (unit->status & kNoCircleStatus) || !region.pixels) return;
    const MapViewState& v = *gMapView;
    if (v.scale <= 0) return;
    // The radius is in squares: 5 squares are 320 world units, so 320 pixels at scale 65536 and
    // 160 at 131072. The check above keeps a zero scale out of the division.
    int32_t rx = int32_t(int64_t(radius) * kSquare * 65536 / v.scale);
    // At draw depth 0 the circle is flattened by the view's 16.16 cosine, so a cosine of 32768
    // halves its height; at greater depths it stays round.
    int32_t ry = GetMapDrawDepth() > 0 ? rx : int32_t(int64_t(rx) * v.cosine / 65536);
    if (colour == ScanCircleColour()) ++rx, ++ry;  // a scan circle stays a pixel outside the range circle
    // The centre of a building is a full square in from its grid corner, that of other units half
    // a square: at grid_x 10 this gives 704 or 672.
    const int32_t half = (unit->flags & kBuilding) ? kSquare : kSquare / 2;
    const int16_t groundX = int16_t(unit->grid_x * kSquare + half);
    const int16_t groundY = int16_t(unit->grid_y * kSquare + half);
    // The projection changes px and py in place, so the ground point is kept apart for the dirty
    // area below.
    int16_t px = groundX, py = groundY;
    ProjectPointToScreen(px, py, unit->z);
    // The view's clip edges are inclusive while the rasterizer gets the right and bottom bounds
    // one past them.
    RasterizeEllipse(region.pixels, region.pitch, v.clipLeft, v.clipTop, v.clipRight + 1, v.clipBottom + 1,
                     WorldToViewX(v, px), WorldToViewY(v, py), rx, ry, colour);
    // Back to world units with one pixel to spare: rx 160 at scale 131072 gives 322. The wider
    // radius rx serves both axes, so the area is a square.
    const int32_t side = int32_t(int64_t(rx + 1) * v.scale / 65536);
    const UnitRect area{groundX - side, groundY - side, groundX + side, groundY + side};
    InvalidateMapArea(area, unit->z);
    gCircleAreas.push_back(CircleArea{area, unit->z});
}

void DrawSelectedUnitMarks(const DrawTarget& region) {
    UNITINFO* unit = selectedUnit();
    if (!unit) return;
    if (showsMarks(unit)) {
        const auto* path = unit->path.as<UnitPath>();
        // The path is drawn only for the local team's unit, while the circles below also appear
        // for a visible unit of another team.
        if (unit->team == gLocalTeam && path) {
            const MapViewState& v = *gMapView;
            PathDrawView view = MapPathDrawView(v, region);
            view.pathColour = gColorGreen;
            view.turnEndColour = gColorRed;
            path->drawPath(unit, view);
        }
        drawCircles(unit, region);
    }
    // With the scan lock on, followed enemies get circles as well, even when the selected unit
    // shows no marks itself. Without a selected unit this point is not reached.
    if (!gLockScanRange || !(gShowScanCircles || gShowRangeCircles) || gFollowedEnemyUnits.count() == 0) return;
    for (ListNode* node = gFollowedEnemyUnits.head(); node; node = node->nextNode()) {
        const auto* other = node->item.as<UNITINFO>();
        if (!other || other->team == gLocalTeam || other->state != STATE_READY) continue;
        if (!IsUnitVisibleToTeam(other, gLocalTeam)) continue;
        drawCircles(other, region);
    }
}

void UpdateDragRectangle(int region) {
    const DrawTarget* target = GetLayoutRegion(region);
    // Cleared before the region is looked up, so a missing region drops the request instead of
    // leaving it pending.
    gDragRedraw = 0;
    if (!target) return;
    int32_t mx = 0, my = 0;
    mouseGetPosition(&mx, &my);
    int32_t wx = 0, wy = 0;
    viewPixelToWorld(mx, my, *target, wx, wy);
    const int16_t px = int16_t(wx), py = int16_t(wy);
    const Rect old = gDragRect;
    gDragRect = Rect{std::min(px, gDragStartX), std::min(py, gDragStartY), std::max(px, gDragStartX),
                     std::max(py, gDragStartY)};
    // Covers the old and the new rectangle, so a shrinking drag is erased too: when the right edge
    // goes from 150 back to 130, the area still reaches 151. The extra unit on each side takes in
    // the outline.
    const UnitRect both{std::min(old.left, gDragRect.left) - 1, std::min(old.top, gDragRect.top) - 1,
                        std::max(old.right, gDragRect.right) + 1, std::max(old.bottom, gDragRect.bottom) + 1};
    InvalidateMapArea(both, 0);
}

void DrawDragRectangle(const DrawTarget& region) {
    const MapViewState& v = *gMapView;
    const Rect& d = gDragRect;
    if (!region.pixels || d.left > v.right || d.right < v.left || d.top > v.bottom || d.bottom < v.top) return;
    const int32_t l = WorldToViewX(v, d.left), r = WorldToViewX(v, d.right);
    const int32_t t = WorldToViewY(v, d.top), b = WorldToViewY(v, d.bottom);
    // The ends of the lines are cut to the view, but an edge that itself lies outside is left out.
    // A drag that starts left of the view thus has top and bottom lines from clipLeft and no left
    // line, instead of a false edge along the border.
    const int32_t lc = std::max<int32_t>(l, v.clipLeft), rc = std::min<int32_t>(r, v.clipRight);
    const int32_t tc = std::max<int32_t>(t, v.clipTop), bc = std::min<int32_t>(b, v.clipBottom);
    const Pixel yellow = ScanCircleColour();
    Pixel* const px = region.pixels;
    const int pitch = region.pitch;
    if (lc > rc || tc > bc) return;
    if (d.top >= v.top && t >= v.clipTop) bufferDrawLine(px, pitch, lc, t, rc, t, yellow);
    if (d.right >= v.left && d.right <= v.right && r <= v.clipRight) bufferDrawLine(px, pitch, r, tc, r, bc, yellow);
    if (d.bottom >= v.top && d.bottom <= v.bottom && b <= v.clipBottom) bufferDrawLine(px, pitch, lc, b, rc, b, yellow);
    if (d.left >= v.left && d.left <= v.right && l >= v.clipLeft) bufferDrawLine(px, pitch, l, tc, l, bc, yellow);
}

void DrawSpyCamFrame() {
    if (!gSpyCamShown) return;
    const TeamRecord& team = gTeams[gLocalTeam % kTeamSlotCount];
    // A negative slot, one past the bookmarks or an unused one leaves the window undrawn.
    const int16_t slot = team.current_bookmark;
    if (slot < 0 || slot >= kBookmarkCount || !team.bookmarks[slot].used) return;
    const DrawTarget* window = GetPanelWindowRegion(kPanelWindowSpyCam);
    if (!regionExists(window)) return;
    // The returns above all come before this call, so each BeginMapDraw is matched by the
    // EndMapDraw at the end, even when no redraw is due.
    BeginMapDraw();
    AnimateSelectionMarker();
    if (gMapRedrawDue) {
        if (gDragRedraw && gDragInSpyCam) UpdateDragRectangle(kRegionSpyCam);
        const DrawTarget region = *GetPanelWindowRegion(kPanelWindowSpyCam);
        const auto* watched = gSpyCamUnit.as<UNITINFO>();
        // Follows the watched unit only while it is visible and its bobbing_state is 0, and only
        // if it has left the view centre. This comes before the terrain step, which reads the
        // view's bounds.
        if (watched && IsUnitVisibleToTeam(watched, gLocalTeam) && watched->bobbing_state == 0 &&
            (watched->x != gOverlayView.centreX || watched->y != gOverlayView.centreY))
            SetSpyCamView(kSpyCamCentre, watched->x, watched->y, 1);
        // A single dirty area is enough to repaint the whole window, since the list is widened to
        // the full view before it is drawn.
        if (gOverlayDirtyRects.count() > 0) {
            const MapViewState& v = gOverlayView;
            RedrawTerrain(v.left, v.top, v.right, v.bottom);
            AddDirtyRect(Rect{v.left, v.top, v.right + 1, v.bottom + 1}, gOverlayDirtyRects);
            DrawOverlayViewAreas();
        }
        if (selectedUnit()) DrawSelectedUnitMarks(region);
        if (gMapDragState == kDragGoingOn && gDragInSpyCam) DrawDragRectangle(region);
    }
    EndMapDraw();
}

void DrawMapFrame() {
    AnimateSelectionMarker();
    if (!gMapRedrawDue) return;
    if (gGameState == kGameStateSetup || gGameState == kGameStateStartingUnits || gGameState == kGameStateStartChosen)
        gMinimapDirty = 0;
    if (gDragRedraw && !gDragInSpyCam) UpdateDragRectangle(kRegionMapView);
    bool drawPopup = false;
    if (gMessagePopupShown) {
        Rect popup;
        GetViewMapRect(popup);
        // When a dirty area touches the popup, its whole rectangle is invalidated so the map under
        // it is repainted and the popup drawn again on top. This must precede PrepareDirtySquares,
        // which reads the dirty list.
        if (RectListIntersects(gMainDirtyRects, popup)) {
            InvalidateMapArea(UnitRect{popup.left, popup.top, popup.right, popup.bottom}, 0);
            drawPopup = true;
        }
    }
    DirtySquareGrid grid;
    grid.clear();
    PrepareDirtySquares(grid, gMainDirtyRects);
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    if (gHotSeatPlayers && gGameState == kGameStateStarting && gTurnTeam != gLocalTeam) {
        FlushMapView(gWholeScreenDirty != 0);  // another team's start: the map stays blank
        gWholeScreenDirty = 0;
        gMinimapDirty = 0;
    } else {
        // The colour swaps on every fifth drawn frame; the second test restarts a countdown found
        // above 5.
        if (--gSelectionBlinkCountdown == 0 || gSelectionBlinkCountdown > kBlinkFrames) {
            gSelectionBlinkCountdown = kBlinkFrames;
            gSelectionBlinkColor = gSelectionBlinkColor == gColorWhite ? gColorBlack : gColorWhite;
        }
        DrawMainViewAreas();
        if (gShowSurvey) DrawDirtyDeposits(grid);
        if (selectedUnit() && region) DrawSelectedUnitMarks(*region);
        if (drawPopup) DrawMessagePopup();
        if (gMapDragState == kDragGoingOn && !gDragInSpyCam && region) DrawDragRectangle(*region);
        FlushMapView(gWholeScreenDirty != 0);
        gWholeScreenDirty = 0;
    }
    gMapRedrawDue = 0;
    // Nothing returns between the grid's clear and this call; a return added there would have to
    // free the grid as well.
    grid.free();
    // The circles' areas were presented with this frame; the next frame restores them.
    const std::vector<CircleArea> circles = std::move(gCircleAreas);
    // The list is emptied before the areas are invalidated, so the next frame's circles start from
    // an empty list.
    gCircleAreas.clear();
    for (const CircleArea& c : circles) InvalidateMapArea(c.area, c.height);
}

// Weak: the frame tick's own tests put recorders of these steps in their place.
[[gnu::weak]] void RedrawMapQueue(const UnitRect& rect) { RedrawTerrain(rect.left, rect.top, rect.right, rect.bottom); }
[[gnu::weak]] void RefreshSecondView() { DrawSpyCamFrame(); }
[[gnu::weak]] void RefreshMainView() { DrawMapFrame(); }
