/** @file mapgrid.h What the computer player keeps per map square and asks of the terrain: a
 *  map-sized scratch grid (the world's MapByteGrid, one zeroed byte per square, kept as
 *  columns), the terrain fit of a unit type's footprint that the construction tasks test,
 *  and two conveniences of the shared arrays (wish and unit-type lists). Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "world/floodfill.h"
#include "world/mapstate.h"

/** Values of CheckTerrainForType. */
enum TerrainFit : int {
    kTerrainUnfit = 0,      ///< off the map, not on land, water or shore, or land it cannot use
    kTerrainFits = 1,
    kTerrainNeedsWater = 2, ///< water or shore that the type's terrain mask does not allow
};

/** A zeroed grid of the current map's size (gMapWidth columns of gMapHeight bytes); it keeps
 *  that size when the map changes. */
MapByteGrid NewMapByteGrid();
/** Whether the footprint of the unit type (2 x 2 for a large building, else 1 x 1) with the
 *  square as its top-left corner fits the terrain: a TerrainFit value. */
int CheckTerrainForType(int32_t unitType, int16_t x, int16_t y);
/** A new shared array of 32-bit elements with the grow step. */
SmartArray NewInt32Array(int16_t growStep);
/** Appends one 32-bit element to a shared array; false when it is full. */
bool AppendInt32(SmartArray& array, int32_t value);
/** The area of a grid fill: its bounding box (max exclusive) and its square count. */
struct GridArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t count = 0;
};
/** Renumbers the squares of value from that connect to the seed (diagonals too) as to; the
 *  area filled (empty when the seed does not hold from). */
GridArea FillGridValue(MapByteGrid& grid, int16_t seedX, int16_t seedY, uint8_t from, uint8_t to);
/** The fill that numbers one land area: the squares of one value connected to the seed
 *  (diagonal neighbours too, as the path search's reachability joins them) get another. */
class ContinentFiller : public QELFloodFill {
public:
    ContinentFiller(MapByteGrid& grid, uint8_t from, uint8_t to);
    int findRunStart(uint32_t square, int limit) override;
    int findRunEnd(uint32_t square, int limit) override;
    int skipBlocked(uint32_t square, int limit) override;
    void markRun(uint32_t square, int from, int to) override;

private:
    bool fillable(int x, int y) const { return fGrid[x][y] == fFrom; }
    MapByteGrid& fGrid;
    uint8_t fFrom;
    uint8_t fTo;
};
