// The map's redraw by dirty rectangles.
#include "ui/dirtyrects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VRK/buffer.h"
#include "VRK/memory.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/smartobject.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/maparea.h"
#include "world/deposits.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

// Collects the world rectangles that changed and carries them to the screen. AddDirtyRect clips a
// rectangle to the current view and cuts or merges it so that the listed ones do not overlap;
// PrepareDirtySquares turns a list into marked map squares and puts the backdrop back; the area
// functions draw the list, and FlushMapView shows and empties it. Both views go through gMapView,
// gViewPixels, gViewPitch and the map view's layout region, which BeginMapDraw points at the spy
// cam and EndMapDraw restores, so the two calls must be paired.
constexpr int16_t kDirtyListGrowStep = 5;
constexpr int32_t kSquarePixels = 64;
/** 128 view pixels: overlapping rectangles whose union fits in this many become one. */
constexpr int32_t kMergeViewPixels = 128;
/** 64 world pixels per square over zoom view pixels, in 16.16. */
constexpr int32_t kSquareScaleNumerator = kSquarePixels * 65536;
constexpr int kExitMarkerFrames = 5;
// The countdown runs 2, 1, 0 and the picture changes on the call that finds 0, so each picture
// lasts three calls of AnimateSelectionMarker and the five take 15.
constexpr int16_t kExitMarkerHold = 2;
/** The movement-cost flags of the exit test. */
constexpr uint32_t kExitCostFlags = 2;
constexpr int32_t kMinimapWindowSide = kMinimapSize / 2;
constexpr int32_t kMinimapClamp = kMinimapSize - 2;  // a 2 x 2 block stays inside
constexpr uint32_t kArmedFlags = kFiresMissiles | kHasFiringSprite;

}  // namespace


// The rectangles are in world pixels, with right and bottom one past the last pixel.
Array<Rect> gMainDirtyRects{kDirtyListGrowStep};
Array<Rect> gOverlayDirtyRects{kDirtyListGrowStep};
Array<Rect> gSquareRedrawRects{kDirtyListGrowStep};

// Points into the surface of the view being drawn and owns nothing; it is null when the map view
// has no region.
Pixel* gViewPixels = nullptr;
int32_t gViewPitch = kScreenWidth;

ImageResource* gExitMarker = nullptr;
uint8_t gDoubledMinimap = 0;
// Corner, in minimap pixels, of the part that the doubled minimap magnifies.
int16_t gMinimapWindowX = 0;
int16_t gMinimapWindowY = 0;
uint8_t gCombatOnlyMinimap = 0;

namespace {

int16_t gMarkerFrame = 0;
int16_t gMarkerCountdown = kExitMarkerHold;

/** The second-view context. */
struct SecondViewContext {
    uint8_t depth = 0;
    DrawTarget savedMapView;
    int32_t savedPitch = 0;
};
SecondViewContext gSecondView;

// Rectangles that merely touch do not overlap: columns 0 to 10 and 10 to 20 share no pixel. Such
// neighbours are left to join.
bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/** How r lies against q along one axis: 0 within, 1 out before only, 2 out after only,
 *  3 spanning. */
int relation(int32_t rFirst, int32_t rEnd, int32_t qFirst, int32_t qEnd) {
    // This test comes first, so equal extents count as within and not as spanning. Against q from
    // 10 to 30, r from 0 to 20 gives 1 and r from 20 to 40 gives 2.
    if (rFirst >= qFirst && rEnd <= qEnd) return 0;
    if (rFirst <= qFirst && rEnd >= qEnd) return 3;
    return rFirst < qFirst ? 1 : 2;
}

bool isEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

/** Cuts a by b with codes (h, v); the band above b that a keeps is handed to addBand. */
template <class AddBand>
void cut(Rect& a, const Rect& b, int h, int v, AddBand addBand) {
    // Taken before the switch changes a, because the band has a's full original width.
    const Rect band{a.left, a.top, a.right, b.top};
    switch (h) {
    case 0:
        if (v == 1) a.bottom = b.top;
        else if (v == 2) a.top = b.bottom;
        else {
            // Here a reaches past b above and below and falls into two parts: with a on rows 0 to
            // 100 and b on rows 40 to 60, the band keeps 0 to 40 and a keeps 60 to 100.
            addBand(band);
            a.top = b.bottom;
        }
        break;
    case 1:
        if (v == 0) {
            a.right = b.left;
        } else {
            // Here v is 1. When the lower side sticks out as well, addClipped cuts the other
            // rectangle instead, so this branch needs no band below b.
            addBand(band);
            a.top = b.top;
            a.right = b.left;
        }
        break;
    default:
        if (v == 0) {
            a.left = b.right;
        } else {
            addBand(band);
            a.top = b.top;
            a.left = b.right;
        }
        break;
    }
}

void addClipped(Rect r, Array<Rect>& list);

/** Appends a piece of a listed rectangle: it overlaps nothing in the list, so it is joined
 *  or appended without a scan. */
void addPieceOfListed(const Rect& piece, Array<Rect>& list);

// Joins r to a neighbour only where they share a complete edge, since otherwise the union would
// cover pixels that belong to neither. The grown entry is not tried against the rest of the list.
bool join(const Rect& r, Array<Rect>& list) {
    for (int i = list.count() - 1; i >= 0; --i) {
        Rect& q = list[i];
        if (q.left == r.left && q.right == r.right && (q.bottom == r.top || q.top == r.bottom)) {
            q.top = std::min(q.top, r.top);
            q.bottom = std::max(q.bottom, r.bottom);
            return true;
        }
        if (q.top == r.top && q.bottom == r.bottom && (q.right == r.left || q.left == r.right)) {
            q.left = std::min(q.left, r.left);
            q.right = std::max(q.right, r.right);
            return true;
        }
    }
    return false;
}

void addPieceOfListed(const Rect& piece, Array<Rect>& list) {
    // A cut leaves empty pieces where the two rectangles share an edge.
    if (isEmpty(piece)) return;
    if (!join(piece, list)) list.append(piece);
}

void addClipped(Rect r, Array<Rect>& list) {
    // The limit is in world pixels and grows as the view zooms out: at zoom 64 the scale is 65536
    // and the limit 128, at zoom 32 it is 256.
    const int64_t limit = int64_t(gMapView->scale) * kMergeViewPixels / 65536;
    int i = list.count() - 1;
    while (i >= 0) {
        if (i >= list.count()) i = list.count() - 1;
        if (i < 0) break;
        // A copy, because the entry may be removed from the list while its bounds are still
        // needed.
        Rect q = list[i];
        if (!overlaps(r, q)) {
            --i;
            continue;
        }
        const int w = relation(r.left, r.right, q.left, q.right);
        const int v = relation(r.top, r.bottom, q.top, q.bottom);
        if (w == 0 && v == 0) return;  // already covered
        if (w == 3 && v == 3) {         // q lies inside r
            list.removeAt(i);
            --i;
            continue;
        }
        const Rect u{std::min(r.left, q.left), std::min(r.top, q.top), std::max(r.right, q.right),
                     std::max(r.bottom, q.bottom)};
        // Both sides must fit the limit. At zoom 64, (0, 0, 80, 80) and (40, 40, 120, 120) become
        // one rectangle of 120 x 120, which redraws some unchanged pixels but saves several small
        // pieces.
        if (u.right - u.left <= limit && u.bottom - u.top <= limit) {
            // The grown rectangle may now meet rectangles already passed: scan again.
            r = u;
            list.removeAt(i);
            i = list.count() - 1;
            continue;
        }
        if (w == 3 || ((w == 1 || w == 2) && (v == 2 || v == 3))) {
            // q gives up its part under r; its pieces overlap nothing.
            list.removeAt(i);
            // Subtracting from 3 turns r's relation to q into q's relation to r: within and
            // spanning change places, and so do before and after.
            cut(q, r, 3 - w, 3 - v, [&](const Rect& band) { addPieceOfListed(band, list); });
            addPieceOfListed(q, list);
            --i;
            continue;
        }
        // r gives up its part over q; a band of it that lies elsewhere is added on its own,
        // which may change the list, so the scan starts again.
        bool changed = false;
        // For example, r (0, 0, 200, 200) over q (100, 100, 300, 300) at zoom 64 is too large to
        // merge: the band (0, 0, 200, 100) is added by itself and r shrinks to (0, 100, 100, 200).
        cut(r, q, w, v, [&](const Rect& band) {
            if (isEmpty(band)) return;
            // The band goes through the full scan because it may still overlap entries that r has
            // not reached.
            addClipped(band, list);
            changed = true;
        });
        // When r sticks out of q only at the top, and both end on the same row, the band has taken
        // everything.
        if (isEmpty(r)) return;
        i = changed ? list.count() - 1 : i - 1;
    }
    // Reached when what is left of r has passed the list without an overlap, so adding it keeps
    // the listed rectangles apart.
    if (!join(r, list)) list.append(r);
}

}  // namespace

void AddDirtyRect(const Rect& rect, Array<Rect>& list) {
    const MapViewState& view = *gMapView;
    if (view.scale == 0) return;
    Rect r = rect;
    r.left = std::max(r.left, view.left);
    r.top = std::max(r.top, view.top);
    // The view's right and bottom are its last pixels, while a listed rectangle ends one past its
    // last. With view.right 639, an end of 700 becomes 640.
    if (r.right > view.right) r.right = view.right + 1;
    if (r.bottom > view.bottom) r.bottom = view.bottom + 1;
    if (isEmpty(r)) return;
    addClipped(r, list);
}

bool RectListIntersects(const Array<Rect>& list, const Rect& rect) {
    for (int i = 0; i < list.count(); ++i)
        if (overlaps(list[i], rect)) return true;
    return false;
}

// Forgets the columns without deleting them, so a grid that owns columns must go through free
// instead.
void DirtySquareGrid::clear() {
    columns = nullptr;
    firstColumn = firstRow = endColumn = endRow = 0;
}

void DirtySquareGrid::free() {
    if (columns) {
        // The column count comes from the bounds, so these must not change while the columns
        // exist. PrepareDirtySquares therefore frees the grid before it sets new bounds.
        for (int32_t c = 0; c < endColumn - firstColumn; ++c) delete[] columns[c];
        delete[] columns;
    }
    clear();
}

// Squares outside the grid count as unmarked, so callers may ask about any square.
bool DirtySquareGrid::marked(int32_t x, int32_t y) const {
    if (!columns || x < firstColumn || x >= endColumn || y < firstRow || y >= endRow) return false;
    return columns[x - firstColumn][y - firstRow] != 0;
}

int GetMapDrawDepth() { return gSecondView.depth; }

// Redirects map drawing to the second view by overwriting the map view's layout region with the
// spy cam's target, so that code asking for that region gets the spy cam. Calls may nest: the
// first one saves the region and the pitch, later ones raise the depth and set up the view again.
void BeginMapDraw() {
    DrawTarget* mapRegion = GetLayoutRegion(kRegionMapView);
    const uint8_t before = gSecondView.depth;
    // Stops at 255, because wrapping to 0 would make the next call save the redirected region as
    // if it were the main one.
    if (before != UINT8_MAX) ++gSecondView.depth;
    if (before == 0 && mapRegion) {
        gSecondView.savedMapView = *mapRegion;
        gSecondView.savedPitch = gViewPitch;
        const DrawTarget* spyCam = GetPanelWindowRegion(kPanelWindowSpyCam);
        if (spyCam) *mapRegion = *spyCam;
        gViewPixels = mapRegion->pixels;
        gViewPitch = mapRegion->pitch;
    }
    gMapView = &gOverlayView;
    gOverlayView.tilt = 0;  // the second view is always flat
    // At least 1, since the next line divides by it. Zoom 32 gives a scale of 131072, two world
    // pixels to a view pixel.
    const int32_t zoom = std::max<int32_t>(gOverlayView.zoom, 1);
    gOverlayView.scale = kSquareScaleNumerator / zoom;
    gOverlayView.spriteScale = gOverlayView.scale;
}

// Undoes BeginMapDraw at the outermost level; inner calls just lower the depth, and a call without
// a matching begin does nothing. The pixel pointer is not saved but read again from the restored
// region.
void EndMapDraw() {
    if (gSecondView.depth == 0) return;
    if (--gSecondView.depth != 0) return;
    DrawTarget* mapRegion = GetLayoutRegion(kRegionMapView);
    if (mapRegion) *mapRegion = gSecondView.savedMapView;
    gViewPitch = gSecondView.savedPitch;
    gViewPixels = mapRegion ? mapRegion->pixels : nullptr;
    gMapView = &gMainView;
}

namespace {

/** The first square of a pixel with the one-square margin, and the end square. */
int32_t firstSquare(int32_t pixel) { return pixel < 2 * kSquarePixels ? 0 : pixel / kSquarePixels - 1; }
// Together with firstSquare this adds a square on each side: pixels 130 to 200 lie in squares 2
// and 3, firstSquare(130) is 1 and endSquare(200) is 5, so squares 1 to 4 are taken.
int32_t endSquare(int32_t pixel, int32_t mapSize) {
    return std::min((pixel + kSquarePixels - 1) / kSquarePixels + 1, mapSize);
}

/** A world rectangle in view pixels of the current view, clamped to it; false when nothing
 *  of it lies inside. */
bool toViewRect(const Rect& world, Rect& out) {
    const MapViewState& v = *gMapView;
    out.left = std::max<int32_t>(WorldToViewX(v, world.left), 0);
    out.top = std::max<int32_t>(WorldToViewY(v, world.top), 0);
    out.right = std::min<int32_t>(WorldToViewX(v, world.right), v.width);
    out.bottom = std::min<int32_t>(WorldToViewY(v, world.bottom), v.height);
    return out.left < out.right && out.top < out.bottom;
}

void restoreBackdrop(const DrawTarget& region, const Rect& viewRect) {
    const ControlPanel& panel = gControlPanel;
    if (!region.pixels || panel.backdrop.empty()) return;
    // The backdrop may be smaller than the view, and the copy must not read past its rows or
    // columns.
    const int32_t right = std::min(viewRect.right, panel.backdropWidth);
    const int32_t bottom = std::min(viewRect.bottom, panel.backdropHeight);
    if (viewRect.left >= right || viewRect.top >= bottom) return;
    bufferCopy(panel.backdrop.data() + size_t(viewRect.top) * panel.backdropWidth + viewRect.left,
               right - viewRect.left, bottom - viewRect.top, panel.backdropWidth,
               region.pixels + ptrdiff_t(viewRect.top) * region.pitch + viewRect.left, region.pitch);
}

}  // namespace

void PrepareDirtySquares(DirtySquareGrid& grid, const Array<Rect>& list) {
    // An empty list leaves the grid and the view pointers as they were.
    if (list.count() == 0) return;
    Rect box = list[0];
    for (int i = 1; i < list.count(); ++i) {
        box.left = std::min(box.left, list[i].left);
        box.top = std::min(box.top, list[i].top);
        box.right = std::max(box.right, list[i].right);
        box.bottom = std::max(box.bottom, list[i].bottom);
    }
    grid.free();
    grid.firstColumn = firstSquare(box.left);
    grid.firstRow = firstSquare(box.top);
    grid.endColumn = endSquare(box.right, gMapWidth);
    grid.endRow = endSquare(box.bottom, gMapHeight);
    const int32_t columns = std::max(grid.endColumn - grid.firstColumn, 0);
    const int32_t rows = std::max(grid.endRow - grid.firstRow, 0);
    if (columns > 0 && rows > 0) {
        grid.columns = new uint8_t*[columns];
        // The parentheses set the new squares to 0, so they start unmarked.
        for (int32_t c = 0; c < columns; ++c) grid.columns[c] = new uint8_t[rows]();
    } else {
        // Makes the range empty when no square lies on the map, so that loops over the grid end at
        // once and never reach the null columns.
        grid.endColumn = grid.firstColumn;
        grid.endRow = grid.firstRow;
    }
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    gViewPixels = region ? region->pixels : nullptr;
    if (region) gViewPitch = region->pitch;
    // A refilled backdrop is copied once over the whole view, and the copies for single rectangles
    // below are then skipped. The flag is only read here, not cleared.
    const bool wholeView = gControlPanel.backdropReloaded;
    if (wholeView && region) restoreBackdrop(*region, Rect{0, 0, gMapView->width, gMapView->height});
    for (int i = list.count() - 1; i >= 0; --i) {
        const Rect& r = list[i];
        for (int32_t x = std::max(firstSquare(r.left), grid.firstColumn); x < std::min(endSquare(r.right, gMapWidth), grid.endColumn); ++x)
            for (int32_t y = std::max(firstSquare(r.top), grid.firstRow); y < std::min(endSquare(r.bottom, gMapHeight), grid.endRow); ++y)
                grid.columns[x - grid.firstColumn][y - grid.firstRow] = 1;
        Rect view;
        if (!wholeView && region && toViewRect(r, view)) restoreBackdrop(*region, view);
    }
}

// Gathers neighbouring marked squares of a row into one call whose last argument is one past the
// run: marked squares 3, 4 and 5 are drawn with start 3 and end 6.
void DrawDirtyDeposits(const DirtySquareGrid& grid) {
    if (!grid.columns) return;
    for (int32_t y = grid.firstRow; y < grid.endRow; ++y) {
        int32_t x = grid.firstColumn;
        while (x < grid.endColumn) {
            if (!grid.marked(x, y)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < grid.endColumn && grid.marked(x, y)) ++x;
            DrawMineralAmounts(gLocalTeam, int16_t(start), int16_t(y), int16_t(x));
        }
    }
}

namespace {

/** Draws every rectangle of the list through one map-area renderer. */
void drawAreas(const Array<Rect>& list) {
    // One renderer serves the whole list, so its layers are released only after the last
    // rectangle.
    DrawMapArea area;
    for (int i = list.count() - 1; i >= 0; --i) area.drawRect(list[i]);
    area.releaseLayers();
}

bool regionExists(const DrawTarget* r) { return r && r->left >= 0 && r->pixels; }

// The temporary target starts at 0, 0 on the minimap's own pixels, so square numbers serve
// directly as pixel positions.
void outlineSquares(const DrawTarget& minimap, const MapViewState& view, Pixel colour) {
    const Rect r{view.squareLeft, view.squareTop, view.squareRight, view.squareBottom};
    FrameRect(DrawTarget{0, 0, kMinimapSize, kMinimapSize, minimap.pitch, minimap.window, minimap.pixels}, r, colour);
}

// Rebuilds the minimap in a fixed order: the image first, since it covers the previous contents,
// then units, then the view outlines, and last the magnification, which needs the finished
// picture. Without a minimap window the dirty flag stays set and the work waits for a later call.
void refreshMinimap() {
    DrawTarget* minimap = GetPanelWindowRegion(kPanelWindowMinimap);
    if (!gMinimapDirty || !regionExists(minimap)) return;
    if (gMinimapImage)
        CopyBlockToTarget(*minimap, 0, 0, gMinimapImage, kMinimapSize, kMinimapSize, kMinimapSize);
    PlotMinimapUnits(gDrawOrderUnits);
    PlotMinimapUnits(gAirEffectUnits);
    const DrawTarget* spyCam = GetPanelWindowRegion(kPanelWindowSpyCam);
    if (gSpyCamShown && regionExists(spyCam)) {
        const auto* watched = gSpyCamUnit.as<UNITINFO>();
        // Team numbers past the coloured teams share the entry at kColoredTeams.
        const Pixel colour = watched ? gTeamColors[std::min<int>(watched->team, kColoredTeams)]
                                         : PixelFromRgb(0, 0, 255);
        outlineSquares(*minimap, gOverlayView, colour);
    }
    outlineSquares(*minimap, gMainView, PixelFromRgb(255, 0, 0));
    if (gDoubledMinimap) {
        // The finished picture is copied out first, because the magnified one is written over the
        // same pixels.
        std::vector<Pixel> window(size_t(kMinimapSize) * kMinimapSize);
        CopyBlockFromTarget(*minimap, 0, 0, window.data(), kMinimapSize, kMinimapSize, kMinimapSize);
        std::vector<Pixel> doubled(window.size());
        for (int32_t y = 0; y < kMinimapSize; ++y) {
            const int32_t sy = std::clamp<int32_t>(gMinimapWindowY + y / 2, 0, kMinimapSize - 1);
            for (int32_t x = 0; x < kMinimapSize; ++x) {
                // Two neighbouring pixels read the same source: with the window at 30, columns 0
                // and 1 both show column 30. The clamp repeats the edge when the window reaches
                // past the picture.
                const int32_t sx = std::clamp<int32_t>(gMinimapWindowX + x / 2, 0, kMinimapSize - 1);
                doubled[size_t(y) * kMinimapSize + x] = window[size_t(sy) * kMinimapSize + sx];
            }
        }
        CopyBlockToTarget(*minimap, 0, 0, doubled.data(), kMinimapSize, kMinimapSize, kMinimapSize);
    }
    // The screen rectangle includes its last pixel, hence the - 1.
    windowDrawRect(minimap->window, ScreenRect{minimap->left, minimap->top, minimap->left + kMinimapSize - 1,
                                               minimap->top + kMinimapSize - 1});
    gMinimapDirty = 0;
}

}  // namespace

void DrawMainViewAreas() {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    gViewPixels = region ? region->pixels : nullptr;
    if (region) gViewPitch = region->pitch;
    drawAreas(gMainDirtyRects);
    refreshMinimap();
}

void DrawOverlayViewAreas() {
    const DrawTarget* spyCam = GetPanelWindowRegion(kPanelWindowSpyCam);
    if (!regionExists(spyCam)) return;
    gViewPixels = spyCam->pixels;
    gViewPitch = spyCam->pitch;
    drawAreas(gOverlayDirtyRects);
}

void PlotMinimapUnits(const SmartList& list) {
    DrawTarget* minimap = GetPanelWindowRegion(kPanelWindowMinimap);
    if (!regionExists(minimap)) return;
    const Rect surface = TargetSurface(*minimap);
    const auto plot = [&](int32_t x, int32_t y, Pixel colour) {
        if (x < 0 || y < 0 || x >= kMinimapSize || y >= kMinimapSize) return;
        // The surface can be smaller than the minimap, so this second test keeps the write within
        // the pixels that exist.
        if (x < surface.left || x >= surface.right || y < surface.top || y >= surface.bottom) return;
        minimap->pixels[ptrdiff_t(y) * minimap->pitch + x] = colour;
    };
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (!unit) continue;
        if (!gRevealAll && !IsUnitVisibleToTeam(unit, gLocalTeam)) continue;
        if (unit->status & kStatusOffMap) continue;
        if (!(unit->flags & (kSelectable | kTreeCover))) continue;
        if (gCombatOnlyMinimap && !(unit->flags & kArmedFlags)) continue;
        Pixel colour = gTeamColors[std::min<int>(unit->team, kColoredTeams)];
        // White for firing or exploding comes before the tree cover's green and replaces the team
        // colour.
        if (unit->orders == ORDER_FIRE || unit->orders == ORDER_EXPLODE) colour = gColorWhite;
        else if (unit->flags & kTreeCover) colour = gColorDarkGreen;
        // One pixel is enough here, since refreshMinimap later doubles it to 2 x 2. Buildings keep
        // their 2 x 2 block and end up as 4 x 4.
        if (gDoubledMinimap && !(unit->flags & kBuilding)) {
            plot(unit->grid_x, unit->grid_y, colour);
            continue;
        }
        const int32_t x = std::min<int32_t>(unit->grid_x, kMinimapClamp);
        const int32_t y = std::min<int32_t>(unit->grid_y, kMinimapClamp);
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx) plot(x + dx, y + dy, colour);
    }
}

namespace {

UNITINFO* selectedUnit() { return gSelectedUnit.as<UNITINFO>(); }

void drawExitMarker(int16_t x, int16_t y) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    if (!gExitMarker || !regionExists(region)) return;
    const MapViewState& v = *gMapView;
    // The half square added gives the centre: square 5 lies at world pixel 64 * 5 + 32 = 352.
    const int32_t vx = WorldToViewX(v, kSquarePixels * x + kSquarePixels / 2);
    const int32_t vy = WorldToViewY(v, kSquarePixels * y + kSquarePixels / 2);
    DrawImage(gExitMarker, vx, vy, true, region);
}

void invalidateExitSquare(int16_t x, int16_t y) {
    const UnitRect square{kSquarePixels * x, kSquarePixels * y, kSquarePixels * (x + 1), kSquarePixels * (y + 1)};
    InvalidateMapArea(square, 0);
}

// Exit squares are shown for a local unit in two cases: it is off the map inside a parent unit, or
// it is not a building and has reached the built state of its build order.
bool showsExitSquares(const UNITINFO* unit) {
    if (!unit || unit->team != gLocalTeam) return false;
    const bool inside = (unit->status & kStatusOffMap) && !unit->parent_unit.isNull();
    const bool justBuilt = !(unit->flags & kBuilding) && unit->orders == ORDER_BUILD && unit->state == STATE_BUILT;
    return inside || justBuilt;
}

}  // namespace

// Walks once around the container and calls the routine for each square the unit could enter. The
// walk starts at the lower left corner of the ring and steps before each visit, so that corner
// comes last. A building at (10, 10) starts at (9, 12), goes up to (9, 9), right to (12, 9), down
// to (12, 12) and back: 12 squares around a 2 x 2 footprint. Other containers get the 8 squares
// around one.
void MarkExitSquares(const UNITINFO* unit, void (*routine)(int16_t x, int16_t y)) {
    if (!routine || !showsExitSquares(unit)) return;
    const auto* container = unit->parent_unit.as<UNITINFO>();
    if (!container || container->unit_type == kAirTransport || container->unit_type == kAlienAirTransport) return;
    const bool large = (container->flags & kBuilding) != 0;
    const int steps = large ? 3 : 2;
    int x = container->grid_x - 1;
    int y = container->grid_y + (large ? 2 : 1);
    const int dx[4] = {0, 1, 0, -1};  // north, east, south, west
    const int dy[4] = {-1, 0, 1, 0};
    for (int side = 0; side < 4; ++side) {
        for (int s = 0; s < steps; ++s) {
            x += dx[side];
            y += dy[side];
            // The map test comes first, so no cost is asked for a square off the map. A cost of 0
            // means the unit cannot enter.
            if (IsOnMap(x, y) && GetSquareMoveCost(unit->unit_type, gLocalTeam, x, y, kExitCostFlags) != 0)
                routine(int16_t(x), int16_t(y));
        }
    }
}

int16_t ExitMarkerFrame() { return gMarkerFrame; }

// Replaces the scaled marker picture on each call, so that it follows the view's sprite scale.
// When the selected unit has no exit squares the marker stays null, and drawExitMarker then draws
// nothing.
void AnimateSelectionMarker() {
    memFree(gExitMarker);
    gExitMarker = nullptr;
    const UNITINFO* unit = selectedUnit();
    if (!showsExitSquares(unit)) return;
    if (gMarkerCountdown == 0) {
        gMarkerFrame = int16_t((gMarkerFrame + 1) % kExitMarkerFrames);
        gMarkerCountdown = kExitMarkerHold;
    } else {
        --gMarkerCountdown;
    }
    gExitMarker = ScaleImage(GetImageResource(BLDMRK1 + gMarkerFrame), gMapView->spriteScale);
    // The squares are marked for redraw so that the new picture is drawn over fresh ground and not
    // over the previous one.
    MarkExitSquares(unit, invalidateExitSquare);
}

// Draws the exit markers into the view's pixels before the rectangles are shown, because markers
// drawn later would miss this update. Unlike toViewRect, it treats right and bottom as the last
// pixels, so they are clamped to width - 1 and height - 1.
void PresentDirtyRects(const Array<Rect>& list) {
    if (selectedUnit()) MarkExitSquares(selectedUnit(), drawExitMarker);
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    if (!region || region->left < 0) return;
    const MapViewState& v = *gMapView;
    for (int i = list.count() - 1; i >= 0; --i) {
        const Rect& r = list[i];
        const int32_t left = std::max<int32_t>(WorldToViewX(v, r.left), 0);
        const int32_t top = std::max<int32_t>(WorldToViewY(v, r.top), 0);
        const int32_t right = std::min<int32_t>(WorldToViewX(v, r.right), v.width - 1);
        const int32_t bottom = std::min<int32_t>(WorldToViewY(v, r.bottom), v.height - 1);
        if (left > right || top > bottom) continue;
        // View positions become window positions by adding the region's corner.
        windowDrawRect(region->window,
                       ScreenRect{left + region->left, top + region->top, right + region->left, bottom + region->top});
    }
}

// Shows what was drawn, either the whole screen window or just the dirty rectangles, and then
// empties the lists, so it has to come after all drawing that reads them.
void FlushMapView(bool whole) {
    const DrawTarget* spyCam = GetPanelWindowRegion(kPanelWindowSpyCam);
    const bool spyCamShown = gSpyCamShown && regionExists(spyCam);
    if (whole) {
        if (selectedUnit()) MarkExitSquares(selectedUnit(), drawExitMarker);
        const DrawTarget* screen = GetLayoutRegion(kRegionWholeScreen);
        if (screen && screen->window > 0) windowDraw(screen->window);
    } else {
        PresentDirtyRects(gMainDirtyRects);
        if (spyCamShown) {
            // PresentDirtyRects works on the current view and the map view region, so both must
            // point at the spy cam for its list and be restored afterwards.
            BeginMapDraw();
            PresentDirtyRects(gOverlayDirtyRects);
            EndMapDraw();
        }
    }
    gMainDirtyRects.clear();
    // The second view's list is kept while the spy cam is not shown.
    if (gSpyCamShown) gOverlayDirtyRects.clear();
}
