// The obstacle maps and threat masks: the grids of where land and sea units can travel, the
// terrain update task and the threat overlay.
#include "ai/obstaclemaps.h"

#include <algorithm>
#include <cstdio>

#include "ai/combatmaps.h"
#include "ai/taskmanager.h"
#include "core/colortables.h"
#include "core/ticks.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"

ObstacleMaps gObstacleMaps;

namespace {

/** Whether the time since the frame started exceeds the frame budget. */
bool budgetExceeded() { return int64_t(GetTicks() - gFrameStartTick) > int64_t(gFrameBudgetMs); }

/** Calls visit(x, y) for the squares of the ring at Chebyshev distance c round (x, y) that
 *  lie in the width x height grid (the order does not matter to any caller). */
template <class Visit>
void walkRing(int x, int y, int c, int width, int height, Visit&& visit) {
    const int left = std::max(x - c, 0), right = std::min(x + c, width - 1);
    if (y - c >= 0) {
        for (int i = left; i <= right; ++i) visit(i, y - c);
    }
    if (y + c < height) {
        for (int i = left; i <= right; ++i) visit(i, y + c);
    }
    const int top = std::max(y - c + 1, 0), bottom = std::min(y + c - 1, height - 1);
    if (x - c >= 0) {
        for (int j = top; j <= bottom; ++j) visit(x - c, j);
    }
    if (x + c < width) {
        for (int j = top; j <= bottom; ++j) visit(x + c, j);
    }
}

/** The farthest ring round (x, y) that still meets the grid. */
int lastRing(int x, int y, int width, int height) {
    return std::max(std::max(x, width - 1 - x), std::max(y, height - 1 - y));
}

/** The first team slot of a computer team, or -1. */
int firstComputerTeam() {
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (IsComputerTeam(team)) return team;
    }
    return -1;
}

/** After a change of the grids: the terrain update in the task manager starts again from the
 *  first square, or one is made for the team. */
void updateTerrainLater(int team) {
    TaskUpdateTerrain* found = nullptr;
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        auto* task = static_cast<Task*>(item);
        if (task->getType() != kTaskUpdateTerrain) return false;
        found = static_cast<TaskUpdateTerrain*>(task);
        return true;
    });
    if (found) {
        found->restart();
        return;
    }
    NewUpdateTerrainTask(int16_t(team));
}

}  // namespace

// The grids.

void ObstacleMaps::build() {
    // Grids of another map's size were left from before: they are of no use.
    if (exists() && (fColumns != gMapWidth || fRows != gMapHeight)) free();
    if (exists() || gMapWidth <= 0 || gMapHeight <= 0) return;
    fColumns = gMapWidth;
    fRows = gMapHeight;
    const size_t squares = size_t(fColumns) * size_t(fRows);
    for (std::vector<uint16_t>& grid : fGrids) grid.assign(squares, kDistanceUnknown);
    fLargest[kSeaGrid] = fLargest[kLandGrid] = 0;
    constexpr uint16_t kOpen = kPassable | kDistanceUnknown;
    for (int x = 0; x < fColumns; ++x) {
        for (int y = 0; y < fRows; ++y) {
            const uint8_t terrain = gTerrainMap[size_t(y) * size_t(fColumns) + size_t(x)];
            if (terrain == kTerrainLand) at(kLandGrid, x, y) = kOpen;
            if (terrain == kTerrainWater) at(kSeaGrid, x, y) = kOpen;
        }
    }
    // A structure under construction stays off the map until it is finished, but its site is
    // taken from the start: the front end blocks it when the structure is made.
    auto standing = [](const UNITINFO* unit) {
        return unit->hits > 0 && (!(unit->status & kStatusOffMap) || (unit->status & kStatusBeingBuilt));
    };
    for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (!unit || (unit->unit_type != kBridge && unit->unit_type != kWaterPlatform) || !standing(unit)) continue;
        if (!IsOnMap(unit->grid_x, unit->grid_y)) continue;
        at(kLandGrid, unit->grid_x, unit->grid_y) = kOpen;
        if (unit->unit_type == kWaterPlatform) at(kSeaGrid, unit->grid_x, unit->grid_y) = kDistanceUnknown;
    }
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (!unit || !standing(unit)) continue;
        const int side = (unit->flags & kBuilding) ? 2 : 1;
        for (int x = unit->grid_x; x < unit->grid_x + side; ++x) {
            for (int y = unit->grid_y; y < unit->grid_y + side; ++y) {
                if (!IsOnMap(x, y)) continue;
                at(kLandGrid, x, y) = kDistanceUnknown;
                at(kSeaGrid, x, y) = kDistanceUnknown;
            }
        }
    }
}

void ObstacleMaps::free() {
    fColumns = fRows = 0;
    for (std::vector<uint16_t>& grid : fGrids) std::vector<uint16_t>().swap(grid);
    fLargest[kSeaGrid] = fLargest[kLandGrid] = 0;
}

void ObstacleMaps::store(Grid grid, int x, int y, uint16_t distance) {
    uint16_t& value = at(grid, x, y);
    value = uint16_t((value & kPassable) | distance);
    fLargest[grid] = std::max(fLargest[grid], distance);
}

int16_t ObstacleMaps::squareDistance(Grid grid, int16_t x, int16_t y, bool budgeted) {
    if (!exists() || x < 0 || y < 0 || x >= fColumns || y >= fRows) return 0;
    const uint16_t known = value(grid, x, y) & kDistanceMask;
    if (known != kDistanceUnknown) return int16_t(known);
    if (budgeted && budgetExceeded()) return 0;
    int32_t best = kDistanceUnknown;
    const int last = lastRing(x, y, fColumns, fRows);
    const std::vector<uint16_t>& cells = fGrids[grid];
    for (int c = 1; c <= last && c * c < best; ++c) {
        walkRing(x, y, c, fColumns, fRows, [&](int i, int j) {
            if (!(cells[index(i, j)] & kPassable)) return;
            best = std::min(best, (i - x) * (i - x) + (j - y) * (j - y));
        });
    }
    // Every ring was walked and none held a passable square: there is none to find, and the
    // square is not searched again. When the square itself is blocked too, the grid has no
    // passable square at all: no square of it needs a search.
    if (best >= kDistanceNone) {
        if (!(value(grid, x, y) & kPassable)) {
            for (uint16_t& cell : fGrids[grid]) cell = kDistanceNone;
        }
        best = kDistanceNone;
    }
    store(grid, x, y, uint16_t(best));
    return int16_t(best);
}

void ObstacleMaps::makePassable(Grid grid, int16_t x, int16_t y) {
    at(grid, x, y) = kPassable | kDistanceUnknown;
    // Only distances already computed are lowered: one not computed stays so, as the new
    // square need not be its nearest.
    const int last = lastRing(x, y, fColumns, fRows);
    std::vector<uint16_t>& cells = fGrids[grid];
    for (int c = 1; c <= last && c * c < fLargest[grid]; ++c) {
        walkRing(x, y, c, fColumns, fRows, [&](int i, int j) {
            uint16_t& cell = cells[index(i, j)];
            const uint16_t known = cell & kDistanceMask;
            const int32_t distance = (i - x) * (i - x) + (j - y) * (j - y);
            if (known != kDistanceUnknown && known > distance) cell = uint16_t((cell & kPassable) | distance);
        });
    }
}

void ObstacleMaps::block(Grid grid, int16_t x, int16_t y) {
    at(grid, x, y) = kDistanceUnknown;
    // A square whose distance equals the way to this one may have had it as its nearest.
    const int last = lastRing(x, y, fColumns, fRows);
    std::vector<uint16_t>& cells = fGrids[grid];
    for (int c = 1; c <= last && c * c <= fLargest[grid]; ++c) {
        walkRing(x, y, c, fColumns, fRows, [&](int i, int j) {
            uint16_t& cell = cells[index(i, j)];
            const int32_t distance = (i - x) * (i - x) + (j - y) * (j - y);
            if ((cell & kDistanceMask) == distance) cell = uint16_t((cell & kPassable) | kDistanceUnknown);
        });
    }
}

void ObstacleMaps::setSquare(int16_t x, int16_t y, uint8_t flags) {
    if (!exists() || x < 0 || y < 0 || x >= fColumns || y >= fRows) return;
    const int team = firstComputerTeam();
    if (team < 0) return;
    bool changed = false;
    for (Grid grid : {kLandGrid, kSeaGrid}) {
        const bool open = (flags & (grid == kLandGrid ? kLandFlag : kSeaFlag)) != 0;
        const bool wasOpen = (value(grid, x, y) & kPassable) != 0;
        if (open == wasOpen) continue;
        changed = true;
        if (open) makePassable(grid, x, y);
        else block(grid, x, y);
    }
    if (changed) updateTerrainLater(team);
}

int16_t ObstacleMaps::distanceToPassable(int16_t x, int16_t y, uint8_t moveFlags) {
    if ((moveFlags & kSeaFlag) && (moveFlags & kLandFlag)) return 0;
    build();
    return squareDistance((moveFlags & kSeaFlag) ? kSeaGrid : kLandGrid, x, y, true);
}

// The terrain update.

TaskUpdateTerrain::TaskUpdateTerrain(int16_t owner) : Task(owner, nullptr, 0) {}

char* TaskUpdateTerrain::getStatusText(char* buffer) {
    if (column < gMapWidth) std::sprintf(buffer, "Update Terrain [%i,%i]", column + 1, row + 1);
    else std::sprintf(buffer, "Update Terrain (finished)");
    return buffer;
}

void TaskUpdateTerrain::beginTurn() {
    SmartPointer self(this);
    while (column < gMapWidth) {
        if (budgetExceeded()) {
            // The rest waits for a later slice of the team's turn.
            if (team >= 0 && team < kTeamSlotCount && !gTeams[team].turn_ended) scheduleTurnStart(false);
            return;
        }
        gObstacleMaps.build();
        gObstacleMaps.squareDistance(ObstacleMaps::kLandGrid, column, row, false);
        gObstacleMaps.squareDistance(ObstacleMaps::kSeaGrid, column, row, false);
        if (++row >= gMapHeight) {
            row = 0;
            ++column;
        }
    }
    gTaskManager.removeTask(this);
}

void TaskUpdateTerrain::finish() {
    SmartPointer self(this);
    parent = nullptr;
    gTaskManager.removeTask(this);
}

Task* NewUpdateTerrainTask(int16_t team) {
    auto* task = new TaskUpdateTerrain(team);
    gTaskManager.addTask(task);
    return task;
}

// The threat overlay.

void DrawThreatOverlay(const MapByteGrid& window) {
    const int local = gLocalTeam;
    if (local >= kCombatTeamCount || (gTeams[local].kind != kTeamLocalHuman && gTeams[local].kind != kTeamComputer)) return;
    const auto* unit = gSelectedUnit.as<UNITINFO>();
    if (!unit) return;
    const CombatMaps& maps = gCombatMaps[local];
    for (int x = 0; x < window.width() && x < gMapWidth; ++x) {
        for (int y = 0; y < window.height() && y < gMapHeight; ++y) {
            if (window[x][y] != 1) continue;
            const int16_t threat = maps.getThreat(unit, int16_t(x), int16_t(y));
            if (threat <= 0) continue;
            const uint32_t square = uint32_t(PackSquare(int16_t(x), int16_t(y)));
            // Low threats in shades of green, brighter the lower; high ones in red, brighter
            // the higher.
            if (threat <= 8) {
                const int shade = threat == 1 ? 255 : threat == 2 ? 192 : threat <= 4 ? 128 : 64;
                DrawSquareMark(square, kSquareMarkLowThreat, PixelFromRgb(0, shade, 0));
            } else {
                const int shade = threat <= 16 ? 128 : threat <= 32 ? 192 : 255;
                DrawSquareMark(square, kSquareMarkHighThreat, PixelFromRgb(shade, 0, 0));
            }
        }
    }
}
