/** @file mapterrain.h The terrain layer of the map views: the projection of the map's
 *  corner points into the tilted, zoomed main view, the drawing of the squares' terrain
 *  tiles through their fog-of-war cells with the terrain grid over them, the line clipped
 *  to the view, the whole-view redraw, and the game screen's per-world grids. The frame
 *  tick redraws queued squares, the view changes and overlay changes redraw whole views.
 *  Main thread. */
#pragma once
#include <cstdint>
#include <vector>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"
#include "world/mapview.h"

/** A map corner's position in main-view pixels. */
struct ProjectedCorner {
    int16_t x = 0;
    int16_t y = 0;
};
/** (map width + 1) x (map height + 1) projected corners, row by row (DrawMapTiles writes
 *  them, RedrawTerrain and the pointer search read them). */
extern std::vector<ProjectedCorner> gProjectedCorners;

/** The Grid display option: terrain grid lines over the tiles. */
extern uint8_t gShowGrid;
/** Set when squares were invalidated: the next terrain redraw recomputes their borders
 *  first; the frame tick clears it after its tile redraw pass. */
extern uint8_t gBordersDirty;

/** The game screen's per-world grids: the projected corners, the overlay cells, the range
 *  grid and the square marks, sized for the current map (the world loader calls it). */
void AllocateGameScreenGrids();
void FreeGameScreenGrids();

/** Projects one corner (world pixels, with its height) into the view: 64-bit arithmetic
 *  truncating toward zero, divisor at least 1, clamped to 16 bits. */
ProjectedCorner ProjectCorner(const MapViewState& view, int32_t worldX, int32_t worldY, int32_t height);
/** Projects the corners under the world rectangle (left, top, right, bottom) for the
 *  current view; with redraw, then RedrawMapView. The control panel calls it when it
 *  centres the main view. */
void DrawMapTiles(const Rect& world, bool redraw);
/** Draws the terrain tiles (and grid lines) of the squares under the world rectangle into
 *  the current view's terrain layer: the view backdrop for the main view, the spy-cam
 *  window inside the second-view context. */
void RedrawTerrain(int32_t left, int32_t top, int32_t right, int32_t bottom);
/** A line clipped to the current view's clip rectangle (inclusive). */
void DrawClippedLine(Pixel* buffer, int16_t pitch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour);
/** The grid line colour of a terrain kind. */
Pixel GridLineColour(uint8_t terrain);
