/*
 * Answers the combat-map queries from lists a test fills, and counts or logs the requests that
 * would change the maps. MaskThreatenedSquares and IsSquareDangerousForUnit read the same squares,
 * so a path search sees one consistent picture.
 */
#include "tests/fakes/computerplayer_fake.h"

#include "world/computerplayer.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"

std::vector<std::pair<int, int>> gFakeThreatenedSquares;
int gFakeMaskCalls = 0;

void MaskThreatenedSquares(MapByteGrid& grid, UNITINFO*, int32_t caution, int left, int top, int right, int bottom) {
    ++gFakeMaskCalls;
    if (caution <= 0) return;
    // The right and bottom edges are exclusive: left 2 and right 5 mask x 2 to 4.
    for (auto [x, y] : gFakeThreatenedSquares)
        if (x >= left && x < right && y >= top && y < bottom && grid.contains(x, y)) grid[x][y] = 0;
}

bool IsSquareDangerousForUnit(UNITINFO*, int x, int y, int32_t caution) {
    if (caution <= 0) return false;
    for (auto [tx, ty] : gFakeThreatenedSquares)
        if (tx == x && ty == y) return true;
    return false;
}

int gFakeCombatMapResets = 0;
int gFakeFootprintUpdates = 0;

void ResetCombatMaps(int) { ++gFakeCombatMapResets; }
void UpdateCombatFootprint(UNITINFO* unit, uint32_t square, int team) {
    ++gFakeFootprintUpdates;
    // A team outside 0 to 5 is counted but leaves no mark on the unit.
    if (team >= 0 && team < 6) {
        unit->combat_footprints[team].recorded = 1;
        unit->combat_footprints[team].applied = 1;
        unit->combat_footprints[team].square = square;
    }
}

std::vector<std::pair<const UNITINFO*, int>> gFakeFootprintRemovals;

void RemoveCombatFootprint(UNITINFO* unit, int team) { gFakeFootprintRemovals.push_back({unit, team}); }

std::vector<FakeThreat> gFakeThreats;

int16_t GetCombatThreat(int team, const UNITINFO*, int16_t x, int16_t y) {
    // The first match wins when a square is listed twice.
    for (const FakeThreat& t : gFakeThreats)
        if (t.team == team && t.x == x && t.y == y) return t.threat;
    return 0;
}
