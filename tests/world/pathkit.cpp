/*
 * Turns text rows into a terrain map and runs path searches on it for the path tests. draw makes
 * the map and notes the start and goal, searchTo builds the cost grid and searches it to the end,
 * and directions and endOf reduce the resulting path to something easy to compare.
 */
#include "tests/world/pathkit.h"

#include "world/pathsearch.h"
#include "world/terrain.h"

// The first row sets the width, so there must be at least one row and all must be equally long. S
// and G squares count as land.
void PathKit::draw(const std::vector<std::string>& rows) {
    makeMap(int16_t(rows[0].size()), int16_t(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            uint8_t kind = kTerrainLand;
            switch (rows[y][x]) {
                case '~': kind = kTerrainWater; break;
                case '#': kind = kTerrainKind8; break;
                case 'S': fStartX = int(x); fStartY = int(y); break;
                case 'G': fGoalX = int(x); fGoalY = int(y); break;
                default: break;
            }
            gTerrainMap[y * size_t(gMapWidth) + x] = kind;
        }
    }
}

SmartPointer PathKit::searchTo(UNITINFO* unit, int goalX, int goalY, uint32_t flags) {
    BuildPassabilityGrid(unit, gPathGrid, flags, 0, 0, 0, gMapWidth, gMapHeight);
    // The start square gets a passable cost whatever the grid builder put there, since 0 would
    // mean blocked.
    gPathGrid[unit->grid_x][unit->grid_y] = 2;
    PathSearch search(gPathGrid, unit->grid_x, unit->grid_y, goalX, goalY, {{int16_t(goalX), int16_t(goalY)}}, false);
    while (search.round()) {
    }
    return search.buildPath(int16_t(goalX), int16_t(goalY), 0x7FFF);
}

std::string PathKit::directions(const GroundPath* path) {
    std::string out;
    for (int i = 0; path && i < path->stepCount(); ++i)
        out += char('0' + GetStepDirection(path->step(i).dx, path->step(i).dy));
    return out;
}

// Needs a real path, whereas directions turns a null one into an empty string.
std::pair<int, int> PathKit::endOf(const GroundPath* path, int x, int y) {
    for (int i = 0; i < path->stepCount(); ++i) {
        x += path->step(i).dx;
        y += path->step(i).dy;
    }
    return {x, y};
}
