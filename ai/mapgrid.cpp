// What the computer player keeps per map square and asks of the terrain.
#include "ai/mapgrid.h"

#include "world/floodfill.h"
#include "world/terrain.h"
#include "world/unittype.h"

MapByteGrid NewMapByteGrid() { return MapByteGrid(gMapWidth, gMapHeight); }

// Land the type cannot use ends the test at once, while a forbidden water or shore square is only
// remembered, so a bad land square found later still turns kTerrainNeedsWater into kTerrainUnfit.
int CheckTerrainForType(int32_t unitType, int16_t x, int16_t y) {
    if (!IsValidUnitType(unitType)) return kTerrainUnfit;
    const UnitType& type = gUnitTypes[unitType];
    const int size = (type.flags & kBuilding) ? 2 : 1;
    // Two opposite corners are enough, since the footprint is a solid block between them.
    if (!IsOnMap(x, y) || !IsOnMap(x + size - 1, y + size - 1)) return kTerrainUnfit;
    bool allowed = true;
    for (int sx = x; sx < x + size; ++sx) {
        for (int sy = y; sy < y + size; ++sy) {
            const uint8_t terrain = GetEffectiveTerrain(sx, sy);
            if (terrain != kTerrainLand && terrain != kTerrainWater && terrain != kTerrainShore) return kTerrainUnfit;
            if (terrain == kTerrainLand) {
                if (!(type.terrainMask & kTerrainLand)) return kTerrainUnfit;
            } else if (!(type.terrainMask & terrain)) {
                allowed = false;
            }
        }
    }
    return allowed ? kTerrainFits : kTerrainNeedsWater;
}

SmartArray NewInt32Array(int16_t growStep) { return SmartArray(growStep, sizeof(int32_t)); }

bool AppendInt32(SmartArray& array, int32_t value) { return array.append(&value); }

// The filler keeps a reference, so the grid must outlive it.
ContinentFiller::ContinentFiller(MapByteGrid& grid, uint8_t from, uint8_t to)
    : QELFloodFill(0, 0, grid.width(), grid.height(), 1), fGrid(grid), fFrom(from), fTo(to) {}

// Runs go down a column. With rows 3 to 5 fillable and a square at row 4, this gives 3 and
// findRunEnd gives 6, one past the run. The square itself is not tested here.
int ContinentFiller::findRunStart(uint32_t square, int limit) {
    int y = SquareY(square);
    while (y > limit && fillable(SquareX(square), y - 1)) --y;
    return y;
}

int ContinentFiller::findRunEnd(uint32_t square, int limit) {
    int y = SquareY(square);
    while (y < limit && fillable(SquareX(square), y)) ++y;
    return y;
}

// Gives limit when nothing fillable is left before it.
int ContinentFiller::skipBlocked(uint32_t square, int limit) {
    int y = SquareY(square);
    while (y < limit && !fillable(SquareX(square), y)) ++y;
    return y;
}

// Once written, the squares fail fillable, so the fill does not take them twice.
void ContinentFiller::markRun(uint32_t square, int from, int to) {
    uint8_t* column = fGrid[SquareX(square)];
    for (int y = from; y < to; ++y) column[y] = fTo;
}

GridArea FillGridValue(MapByteGrid& grid, int16_t seedX, int16_t seedY, uint8_t from, uint8_t to) {
    GridArea area;
    // Equal values would leave marked squares still fillable, and the contains test must come
    // before the seed is read.
    if (from == to || !grid.contains(seedX, seedY) || grid[seedX][seedY] != from) return area;
    ContinentFiller fill(grid, from, to);
    area.count = fill.fill(PackSquare(seedX, seedY));
    area.left = fill.minX;
    area.top = fill.minY;
    area.right = fill.maxX;
    area.bottom = fill.maxY;
    return area;
}
