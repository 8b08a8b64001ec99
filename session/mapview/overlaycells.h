/** @file overlaycells.h Fog of war and the range overlay: one cell per map square telling the
 *  terrain drawing how to tint the square's tile (in sight, seen before, never seen; red
 *  where the local team's units or the selected group can fire) and how its border blends
 *  into its neighbours, the range grid (the world's gAttackGrid) and the 0/1 border masks
 *  the tile blitter lays over the tiles. The world loader allocates the cells, the display
 *  toggles and the game world ask for refreshes, the terrain redraw reads them. Main
 *  thread. */
#pragma once
#include <cstdint>
#include <vector>

class UNITINFO;

/** How one square's tile is tinted. fill and edge each point at one of the six shading
 *  tables (gMapColorsFull ... gMapRed45); shape 0 draws the fill alone, 1 to 16 blend the
 *  edge table in through border mask `shape`. */
struct OverlayCell {
    const uint16_t* fill = nullptr;
    const uint16_t* edge = nullptr;
    int32_t shape = 0;  ///< 0-16; -1 while being computed
};

/** The cells, map width x map height, row by row; empty while no world is loaded. */
extern std::vector<OverlayCell> gOverlayCells;
/** The cell of a square (null off the map or without cells). */
OverlayCell* GetOverlayCell(int x, int y);
/** The square mark grid of the formation marks: one byte per square, row by row; 1 where a
 *  mark stands (drawn as shape 16). Allocated with the cells. */
extern std::vector<uint8_t> gSquareMarks;

/** The six shading records: in sight (plain), seen before, never seen; then the same in
 *  range (red only). */
const uint16_t* ShadeNeutral();
const uint16_t* ShadeSeenBefore();
const uint16_t* ShadeNeverSeen();
const uint16_t* ShadeRangeInSight();
const uint16_t* ShadeRangeSeenBefore();
const uint16_t* ShadeRangeNeverSeen();

/** New cells for the map (fill neutral, edge never seen, shape 0), a cleared range grid
 *  and mark grid, range mode 0. */
void AllocateOverlayCells();
/** Frees the cells, the range grid and the mark grid; range mode 0. */
void FreeOverlayCells();
/** After the Fog option changed or at game start: off drops all shading; on recomputes
 *  every cell (with the range grid when Range is on); then all borders and a redraw. */
void ApplyFogSetting();
/** The Range option changed: only while Fog is on, sets the range mode, rebuilds or clears
 *  the range grid, recomputes every cell and border and redraws. */
void SetRangeOverlay(bool on);
/** Recomputes every cell's fill (not the borders). */
void UpdateAllOverlayCells();
/** Clears the range grid and applies the units it shows: the selected unit and its group,
 *  or without a selection every local-team unit that shows (but the one being placed). */
void RebuildRangeGrid();
/** Recomputes one square's fill from Fog, the local team's sight and the range grid. */
void UpdateOverlayCell(int x, int y);
/** Recomputes edge and shape for the squares x0 <= x < x1, y0 <= y < y1 from their eight
 *  neighbours (outside the map counts as the square's own kind). */
void ComputeCellBorders(int x0, int y0, int x1, int y1);

/** Border mask of a shape (1-16) for the tile size (32 or 16): size x size bytes, 1 where
 *  the edge table is used. The whole sheet (17 masks, mask 0 empty) is overlayMaskSheet. */
const uint8_t* OverlayMaskSheet(int tileSize);
constexpr int kOverlayShapeCount = 17;
