// The terrain layer of the map views: corner projection, tiles through the overlay cells,
// grid lines, clipped lines and the whole-view redraw.
#include "session/mapview/mapterrain.h"

#include <algorithm>

#include "VRK/blit.h"
#include "VRK/buffer.h"
#include "core/colortables.h"
#include "session/mapview/overlaycells.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/sessionlinks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/terrain.h"
#include "world/worldmap.h"

// Projects the map's corner points for the main view and draws the terrain squares as textured
// quads between them, with grid lines on top. DrawMapTiles must have filled gProjectedCorners for
// the current view before RedrawTerrain draws the main view, since that only reads them; the
// second view is flat and computes its corners on the spot. RedrawMapView draws all of the current
// view and queues the dirty rectangles that carry the result further. The current view comes from
// gMapView and the map draw depth, which also select the pixel buffer.
std::vector<ProjectedCorner> gProjectedCorners;
uint8_t gShowGrid = 0;
uint8_t gBordersDirty = 0;

namespace {

constexpr int32_t kSquare = 64;
constexpr int32_t kFixedOne = 65536;

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

int32_t firstSquare(int32_t pixel) { return pixel < kSquare ? 0 : pixel / kSquare; }
// One past the square that holds the pixel, which counts as included: 127 gives 2 and 128 gives 3.
// The result never exceeds the map size.
int32_t endSquare(int32_t pixel, int32_t mapSize) { return std::min((pixel + kSquare) / kSquare, mapSize); }

int16_t cornerHeight(int32_t cx, int32_t cy) {
    // A row of corners is one longer than a row of squares, because both ends count. An index past
    // the grid yields height 0.
    const size_t index = size_t(cy) * (gMapWidth + 1) + cx;
    return index < gCornerHeights.size() ? gCornerHeights[index] : int16_t(0);
}

/** Where the terrain of the current view is drawn. */
struct TerrainTarget {
    Pixel* pixels = nullptr;
    int16_t pitch = 0;
    BlitRect clip{0, 0, 0, 0};
};

// Picks the pixel buffer of the current view and cuts the view's clip to the buffer's size. It
// returns false when the buffer is missing or nothing of the clip remains, and the caller must
// then draw nothing.
bool terrainTarget(TerrainTarget& out) {
    const MapViewState& v = *gMapView;
    // The view's clip edges are included, while BlitRect ends one past them.
    out.clip = BlitRect{v.clipLeft, v.clipTop, v.clipRight + 1, v.clipBottom + 1};
    if (GetMapDrawDepth() > 0) {
        const DrawTarget* spyCam = GetPanelWindowRegion(kPanelWindowSpyCam);
        if (!spyCam || spyCam->left < 0 || !spyCam->pixels) return false;
        out.pixels = spyCam->pixels;
        out.pitch = spyCam->pitch;  // the window's own pitch: its rows lie that far apart
        out.clip.right = std::min<int32_t>(out.clip.right, spyCam->right - spyCam->left + 1);
        out.clip.bottom = std::min<int32_t>(out.clip.bottom, spyCam->bottom - spyCam->top + 1);
    } else {
        ControlPanel& panel = gControlPanel;
        if (panel.backdrop.empty() || panel.backdropWidth <= 0) return false;
        out.pixels = panel.backdrop.data();
        out.pitch = int16_t(panel.backdropWidth);
        out.clip.right = std::min<int32_t>(out.clip.right, panel.backdropWidth);
        out.clip.bottom = std::min<int32_t>(out.clip.bottom, panel.backdropHeight);
    }
    out.clip.left = std::max(out.clip.left, 0);
    out.clip.top = std::max(out.clip.top, 0);
    return out.clip.left < out.clip.right && out.clip.top < out.clip.bottom;
}

/** A flat square corner of the second view. */
BlitPoint flatCorner(const MapViewState& v, int32_t worldX, int32_t worldY) {
    return BlitPoint{WorldToViewX(v, worldX), WorldToViewY(v, worldY)};
}

/** Hands the loaded world's tile pictures and square tiles to the tile blitter for one
 *  redraw, at the side they were loaded with; false when no world's tiles are there (a
 *  caller that set up its own tiles keeps them, at the side the graphics setting gives). */
bool bindWorldTiles(int* tileSize) {
    const size_t squares = size_t(std::max<int>(gMapWidth, 0)) * size_t(std::max<int>(gMapHeight, 0));
    const size_t tileBytes = size_t(std::max<int>(gTileSide, 0)) * size_t(std::max<int>(gTileSide, 0));
    // The sizes must agree exactly, since the blitter gets bare pointers: one tile entry for each
    // square and side times side pixels for each picture.
    if (gTileCount <= 0 || squares == 0 || gSquareTiles.size() != squares || tileBytes == 0 ||
        gTileImages.size() != size_t(gTileCount) * tileBytes)
        return false;
    if (gTileSide != kTileSize && gTileSide != kSmallTileSize) return false;
    TileBlitInput& in = gTileBlitInput;
    in.tileSheet = gTileImages.data();
    in.tileCount = gTileCount;
    in.tileTable = gSquareTiles.data();
    *tileSize = gTileSide;
    return true;
}

BlitPoint projected(int32_t cx, int32_t cy) {
    const size_t index = size_t(cy) * (gMapWidth + 1) + cx;
    // With no grid, or an index past its end, the corner falls back to the origin instead of
    // reading outside the vector.
    if (index >= gProjectedCorners.size()) return BlitPoint{0, 0};
    return BlitPoint{gProjectedCorners[index].x, gProjectedCorners[index].y};
}

}  // namespace

Pixel GridLineColour(uint8_t terrain) {
    switch (terrain) {
    case kTerrainWater: return gTerrainColorWater;
    case kTerrainShore: return gTerrainColorShore;
    case kTerrainKind8: return gTerrainColor8;
    case kTerrainKind16: return gTerrainColor16;
    case kTerrainKind32: return gTerrainColor32;
    default: return gTerrainColorLand;
    }
}

void AllocateGameScreenGrids() {
    FreeOverlayCells();
    AllocateOverlayCells();
    // One corner more than squares in each direction: a map of 10 by 8 squares has 11 by 9
    // corners.
    gProjectedCorners.assign(size_t(std::max<int>(gMapWidth, 0) + 1) * (std::max<int>(gMapHeight, 0) + 1),
                             ProjectedCorner{});
}

void FreeGameScreenGrids() {
    FreeOverlayCells();
    gProjectedCorners.clear();
    // Clearing alone would keep the capacity, so this asks for the memory to be released too.
    gProjectedCorners.shrink_to_fit();
}

// Sine, cosine and scale are fixed point with 65536 as one. With centreX 0, view distance 1000,
// scale 65536 and centreViewX 320, worldX 100 at height 0 lands at 420. At height 200 the divisor
// drops to 800, the offset grows to 125 and the result is 445.
ProjectedCorner ProjectCorner(const MapViewState& v, int32_t worldX, int32_t worldY, int32_t height) {
    const int64_t dx = worldX - v.centreX;
    const int64_t dy = worldY - v.centreY;
    const int64_t ty = ((int64_t(v.cosine) * dy) >> 16) - ((int64_t(v.sine) * height) >> 16);
    int64_t d = int64_t(v.viewDistance) - height;
    // Ground as high as the view distance or higher would make the divisor zero or negative and
    // mirror the point.
    if (d <= 0) d = 1;
    const int64_t scale = v.scale > 0 ? v.scale : 1;
    const int64_t px = (dx * v.viewDistance / d) * kFixedOne / scale + v.centreViewX;
    const int64_t py = (int64_t(v.viewDistance) * ty / d) * kFixedOne / scale + v.centreViewY;
    return ProjectedCorner{clamp16(px), clamp16(py)};
}

void DrawMapTiles(const Rect& world, bool redraw) {
    const MapViewState& v = *gMapView;
    const size_t corners = size_t(gMapWidth + 1) * (gMapHeight + 1);
    // After a change of map size the whole grid is reset to zero; only the corners under the
    // rectangle are filled below.
    if (gProjectedCorners.size() != corners) gProjectedCorners.assign(corners, ProjectedCorner{});
    const int32_t x0 = firstSquare(world.left), x1 = endSquare(world.right, gMapWidth);
    const int32_t y0 = firstSquare(world.top), y1 = endSquare(world.bottom, gMapHeight);
    // The loops include y1 and x1, because the last square's bottom and right corners lie there.
    for (int32_t cy = y0; cy <= y1; ++cy)
        for (int32_t cx = x0; cx <= x1; ++cx)
            gProjectedCorners[size_t(cy) * (gMapWidth + 1) + cx] =
                ProjectCorner(v, cx * kSquare, cy * kSquare, cornerHeight(cx, cy));
    if (redraw) RedrawMapView();
}

// Finds the range of squares whose top left corner, as last stored by DrawMapTiles, falls inside
// the main view's clip. It tests gMainView even if another view is current. The first column and
// row are then moved back by one, since a square can reach into the view while its top left corner
// lies outside: corners in columns 4 to 9 give 3 to 9.
void FindViewEdgeSquare(const Rect& world, int32_t* firstColumn, int32_t* firstRow, int32_t* lastColumn,
                        int32_t* lastRow) {
    const int32_t maxColumn = std::max(0, gMapWidth - 1), maxRow = std::max(0, gMapHeight - 1);
    const int32_t x0 = std::clamp(world.left / kSquare, 0, maxColumn), x1 = std::clamp(world.right / kSquare, 0, maxColumn);
    const int32_t y0 = std::clamp(world.top / kSquare, 0, maxRow), y1 = std::clamp(world.bottom / kSquare, 0, maxRow);
    const MapViewState& v = gMainView;
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const size_t index = size_t(y) * (gMapWidth + 1) + x;
            if (index >= gProjectedCorners.size()) continue;
            const ProjectedCorner c = gProjectedCorners[index];
            if (c.x < v.clipLeft || c.x > v.clipRight || c.y < v.clipTop || c.y > v.clipBottom) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) {  // no corner projected into the view: the rectangle's own squares
        left = x0, top = y0, right = x1, bottom = y1;
    }
    *firstColumn = std::max(0, left - 1);
    *firstRow = std::max(0, top - 1);
    *lastColumn = right;
    *lastRow = bottom;
}

// Clips in two passes: the ends are ordered by x and cut at left and right, then ordered by y and
// cut at top and bottom. Each cut happens only after the line is known to reach that side, so its
// divisor can't be zero. With left at 0, a line from (-10, 0) to (10, 20) is cut to start at (0,
// 10).
void DrawClippedLine(Pixel* buffer, int16_t pitch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour) {
    if (!buffer) return;
    const MapViewState& v = *gMapView;
    const int64_t left = v.clipLeft, right = v.clipRight, top = v.clipTop, bottom = v.clipBottom;
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
    if (ax > right || bx < left) return;
    if (ax < left) ay = by + (left - bx) * (by - ay) / (bx - ax), ax = left;
    if (bx > right) by = ay + (right - ax) * (ay - by) / (ax - bx), bx = right;
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    if (ay > bottom || by < top) return;
    if (ay < top) ax = bx + (top - by) * (bx - ax) / (by - ay), ay = top;
    if (by > bottom) bx = ax + (bottom - ay) * (ax - bx) / (ay - by), by = bottom;
    // The rounding of the steps above can leave an end a pixel outside: keep it inside.
    ax = std::clamp(ax, left, right);
    bx = std::clamp(bx, left, right);
    bufferDrawLine(buffer, pitch, int(ax), int(ay), int(bx), int(by), colour);
}

void RedrawTerrain(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t x0 = firstSquare(left), x1 = endSquare(right, gMapWidth);
    const int32_t y0 = firstSquare(top), y1 = endSquare(bottom, gMapHeight);
    // A rectangle wholly off the map leaves no squares, so no global state is touched.
    if (x0 >= x1 || y0 >= y1) return;
    TerrainTarget target;
    if (!terrainTarget(target)) return;
    // This comes before the loop reads the overlay cells. The flag stays set here, so further
    // rectangles drawn before it is cleared get their borders as well.
    if (gBordersDirty) ComputeCellBorders(x0, y0, x1, y1);
    const MapViewState& v = *gMapView;
    const bool flat = GetMapDrawDepth() > 0;
    // The blit target is shared, so it is put back after the loop.
    const BlitTarget savedTarget = gBlitTarget;
    gBlitTarget = BlitTarget{target.pixels, uint16_t(target.pitch)};
    int tileSize = gReducedGraphics ? kSmallTileSize : kTileSize;
    // The world's tiles are drawn at the side they were loaded with (half with little
    // memory), whatever the graphics setting says: another side would read the wrong texels.
    const bool worldTiles = bindWorldTiles(&tileSize);
    TileBlitInput& in = gTileBlitInput;
    in.overlaySheet = OverlayMaskSheet(tileSize);
    in.overlayCount = kOverlayShapeCount;
    // A line of the grid is drawn only into the clip of the view and of the target.
    MapViewState clipped = v;
    clipped.clipLeft = int16_t(target.clip.left);
    clipped.clipTop = int16_t(target.clip.top);
    clipped.clipRight = int16_t(target.clip.right - 1);
    clipped.clipBottom = int16_t(target.clip.bottom - 1);
    MapViewState* const savedView = gMapView;
    for (int32_t y = y0; y < y1; ++y) {
        BlitPoint topRight{}, bottomRight{};
        for (int32_t x = x0; x < x1; ++x) {
            in.squareIndex = y * gMapWidth + x;
            const OverlayCell* cell = GetOverlayCell(x, y);
            // A square without a cell or fill is drawn with the neutral shade, and a shape of zero
            // or less selects overlay tile 0.
            in.colorsA = cell && cell->fill ? cell->fill : ShadeNeutral();
            in.colorsB = cell ? cell->edge : nullptr;
            in.overlayTile = uint16_t(cell && cell->shape > 0 ? cell->shape : 0);
            BlitPoint c[4];
            if (flat) {
                // The corners run top left, top right, bottom right, bottom left, in both
                // branches; the grid lines below depend on that order.
                c[0] = flatCorner(v, x * kSquare, y * kSquare);
                c[1] = flatCorner(v, x * kSquare + kSquare, y * kSquare);
                c[2] = flatCorner(v, x * kSquare + kSquare, y * kSquare + kSquare);
                c[3] = flatCorner(v, x * kSquare, y * kSquare + kSquare);
            } else {
                // The right corners of a square are the left corners of the next.
                c[0] = x == x0 ? projected(x, y) : topRight;
                c[3] = x == x0 ? projected(x, y + 1) : bottomRight;
                c[1] = projected(x + 1, y);
                c[2] = projected(x + 1, y + 1);
                topRight = c[1];
                bottomRight = c[2];
            }
            const int drew = blitTexturedQuad(c, target.clip, tileSize == kSmallTileSize ? 1 : 0);
            // A quad that drew nothing gets no grid lines either.
            if (!drew || !gShowGrid) continue;
            const Pixel colour = GridLineColour(GetTerrain(x, y));
            gMapView = &clipped;
            // Each square draws its top and left edges, so a shared edge is drawn once, by the
            // square to its right or below. Right and bottom edges are added only in the last
            // column and row of the redrawn range.
            DrawClippedLine(target.pixels, target.pitch, c[0].x, c[0].y, c[1].x, c[1].y, colour);
            DrawClippedLine(target.pixels, target.pitch, c[0].x, c[0].y, c[3].x, c[3].y, colour);
            if (x == x1 - 1) {
                // At the map's own edge the line moves one pixel inwards, because the corner at
                // map width times 64 is already the first world pixel past the map.
                const int32_t in1 = x == gMapWidth - 1 ? 1 : 0;
                DrawClippedLine(target.pixels, target.pitch, c[1].x - in1, c[1].y, c[2].x - in1, c[2].y, colour);
            }
            if (y == y1 - 1) {
                const int32_t in1 = y == gMapHeight - 1 ? 1 : 0;
                DrawClippedLine(target.pixels, target.pitch, c[3].x, c[3].y - in1, c[2].x, c[2].y - in1, colour);
            }
            // Restored for each square, since the next one must again see the real view.
            gMapView = savedView;
        }
    }
    gBlitTarget = savedTarget;
    // The world's grids may be freed or reallocated before the next redraw: no pointer into
    // them is kept.
    if (worldTiles) in.tileSheet = nullptr, in.tileTable = nullptr, in.tileCount = 0;
}

void RedrawMapView() {
    const MapViewState& v = *gMapView;
    RedrawTerrain(v.left, v.top, v.right, v.bottom);
    // Outside the second-view context the whole main view is queued just below, which makes the
    // older entries redundant.
    if (GetMapDrawDepth() == 0) gMainDirtyRects.clear();
    gMinimapDirty = 1;
    gMapRedrawDue = 1;
    AddDirtyRect(Rect{int16_t(v.left), int16_t(v.top), int16_t(v.right + 1), int16_t(v.bottom + 1)}, gMainDirtyRects);
    if (!gSpyCamShown) return;
    // The spy cam is marked whole in the same way, inside its own context, whichever view was
    // redrawn.
    gOverlayDirtyRects.clear();
    BeginMapDraw();
    AddDirtyRect(Rect{gOverlayView.left, gOverlayView.top, gOverlayView.right + 1, gOverlayView.bottom + 1},
                 gOverlayDirtyRects);
    EndMapDraw();
}
