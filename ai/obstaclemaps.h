/** @file obstaclemaps.h The obstacle maps and threat masks: the two map-sized grids the
 *  computer players share, one for land and one for sea travel, which hold for every square
 *  whether that travel may use it and, computed lazily within the frame budget, the squared
 *  distance to the nearest other square it may use; the terrain update task that computes
 *  them square by square after structures changed; and the debug overlay of the selected
 *  unit's threat per square. The attack target choice reads the distances; the front end
 *  marks structures as they come and go; the computer players' reset and load free the grids.
 *  The grids stay exact: after every change each stored distance equals a search of the
 *  whole grid or is not computed. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/task.h"

class MapByteGrid;
class UNITINFO;

/** The land and the sea grid. Each value: bit 0x8000 the square is passable for the grid's
 *  travel; the low 15 bits the squared distance to the nearest passable square other than
 *  the square itself, kDistanceUnknown while not computed, kDistanceNone when the grid has no
 *  other passable square. */
class ObstacleMaps {
public:
    enum Grid : int { kSeaGrid = 0, kLandGrid = 1, kGridCount = 2 };
    static constexpr uint16_t kPassable = 0x8000;
    static constexpr uint16_t kDistanceMask = 0x7FFF;
    static constexpr uint16_t kDistanceUnknown = 0x7FFF;
    static constexpr uint16_t kDistanceNone = 0x7FFE;
    /** setSquare's flags: passable on the land grid, on the sea grid. */
    static constexpr uint8_t kLandFlag = 1;
    static constexpr uint8_t kSeaFlag = 2;

    /** Makes both grids from the terrain and the structures when they are absent (nothing
     *  when they exist): land passable on land terrain and under Bridges and Water Platforms,
     *  sea passable on water but under Water Platforms; every square a standing structure
     *  covers blocked on both; no distance computed. */
    void build();
    /** Frees both grids (a game starts, is loaded or ends). */
    void free();
    bool exists() const { return fColumns > 0; }
    int16_t columns() const { return fColumns; }
    int16_t rows() const { return fRows; }

    /** A structure came or went: flag kLandFlag makes the square passable on the land grid
     *  (else blocked), kSeaFlag on the sea grid. The distances the change touches are
     *  lowered or marked not computed, and the terrain task computes them again. Nothing
     *  while the grids are absent or no team is a computer team. */
    void setSquare(int16_t x, int16_t y, uint8_t flags);
    /** The squared distance for a unit of the move flags (the terrain kinds it may enter:
     *  1 land, 2 water): the land grid without the water bit, 0 with both, else the sea
     *  grid. Builds the grids when absent; 0 when the frame budget is spent before the
     *  square was computed, and for a square off the map. */
    int16_t distanceToPassable(int16_t x, int16_t y, uint8_t moveFlags);
    /** The square's distance on the grid, computed and stored when it is not yet; 0 without
     *  computing when budgeted and the frame budget is spent. */
    int16_t squareDistance(Grid grid, int16_t x, int16_t y, bool budgeted);

    /** The square's stored value (x, y on the grid). */
    uint16_t value(Grid grid, int x, int y) const { return fGrids[grid][index(x, y)]; }
    /** The largest distance stored on the grid since it was built (an upper bound). */
    uint16_t largestStored(Grid grid) const { return fLargest[grid]; }

private:
    size_t index(int x, int y) const { return size_t(x) * size_t(fRows) + size_t(y); }
    uint16_t& at(Grid grid, int x, int y) { return fGrids[grid][index(x, y)]; }
    void store(Grid grid, int x, int y, uint16_t distance);
    void makePassable(Grid grid, int16_t x, int16_t y);
    void block(Grid grid, int16_t x, int16_t y);

    int16_t fColumns = 0;
    int16_t fRows = 0;
    std::vector<uint16_t> fGrids[kGridCount];
    uint16_t fLargest[kGridCount] = {};
};

/** The grids the computer players share. */
extern ObstacleMaps gObstacleMaps;

/** Computes the obstacle grids' distances square by square, column by column, within the
 *  frame budget, a slice per turn-start reminder while its team's turn lasts; leaves the task
 *  manager when the last column is done. */
class TaskUpdateTerrain : public Task {
public:
    explicit TaskUpdateTerrain(int16_t team);

    int16_t getMemoryUse() override { return 4; }
    /** "Update Terrain [column, row]" counted from 1, or "Update Terrain (finished)". */
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskUpdateTerrain; }
    void beginTurn() override;
    void finish() override;
    /** Starts again from the first square (the grids changed). */
    void restart() { column = 0, row = 0; }

    int16_t column = 0;
    int16_t row = 0;
};

/** Makes the team's terrain update (no parent, priority 0) and adds it to the task manager;
 *  the task. */
Task* NewUpdateTerrainTask(int16_t team);

/** Draws the selected unit's threat on the squares of the window whose byte is 1 (a grid
 *  over the whole map, [x][y]) as square marks, shaded by the threat: nothing unless the
 *  local team is a human or computer team and a unit is selected. */
void DrawThreatOverlay(const MapByteGrid& window);
