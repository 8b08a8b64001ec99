#include "tests/fakes/computerplayer_fake.h"

#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"

std::vector<std::pair<int, int>> gFakeThreatenedSquares;
int gFakeMaskCalls = 0;

void MaskThreatenedSquares(MapByteGrid& grid, UNITINFO*, int32_t caution, int left, int top, int right, int bottom) {
    ++gFakeMaskCalls;
    if (caution <= 0) return;
    for (auto [x, y] : gFakeThreatenedSquares)
        if (x >= left && x < right && y >= top && y < bottom && grid.contains(x, y)) grid[x][y] = 0;
}

bool IsSquareDangerousForUnit(UNITINFO*, int x, int y, int32_t caution) {
    if (caution <= 0) return false;
    for (auto [tx, ty] : gFakeThreatenedSquares)
        if (tx == x && ty == y) return true;
    return false;
}

bool gFakeComputerAttacks = true;
int gFakeSurveysStarted = 0;

bool ShouldComputerAttack(int, const UNITINFO*) { return gFakeComputerAttacks; }
void StartAutoSurvey(UNITINFO*) { ++gFakeSurveysStarted; }

std::vector<const UNITINFO*> gFakeRemovedUnits;
std::vector<std::pair<const UNITINFO*, int>> gFakeSpottedUnits;
std::vector<std::pair<const UNITINFO*, int>> gFakeFootprintRemovals;

void NotifyUnitRemoved(UNITINFO* unit) { gFakeRemovedUnits.push_back(unit); }
void NotifyUnitSpotted(UNITINFO* unit, int team) { gFakeSpottedUnits.push_back({unit, team}); }
void RemoveCombatFootprint(UNITINFO* unit, int team) { gFakeFootprintRemovals.push_back({unit, team}); }

bool IsSquareAdjacentToUnit(int x, int y, const UNITINFO* unit) {
    const int size = (unit->flags & kBuilding) ? 2 : 1;
    return x >= unit->grid_x - 1 && x <= unit->grid_x + size && y >= unit->grid_y - 1 && y <= unit->grid_y + size;
}
