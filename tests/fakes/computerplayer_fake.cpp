#include "tests/fakes/computerplayer_fake.h"

#include <algorithm>

#include "world/computerplayer.h"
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

std::vector<int> gFakeBalancedTeams;

void BalanceTeamPower(int team) { gFakeBalancedTeams.push_back(team); }

bool IsUsefulMiningSite(int32_t unitType, int team, int x, int y) {
    if (unitType == 28 || unitType == 64) return true;  // Mining Station, Material Harvester
    if (unitType != 19 && unitType != 81) return false;  // Water Platform, Platform
    const int right = std::min<int>(gMapWidth, x + 2) - 1;
    const int bottom = std::min<int>(gMapHeight, y + 2) - 1;
    for (int sx = std::max(0, x - 1); sx <= right; ++sx) {
        for (int sy = std::max(0, y - 1); sy <= bottom; ++sy) {
            if (!gSquareDeposit.contains(sx, sy) || gSquareDeposit[sx][sy] == 0) continue;
            if (gSquareTeamBits.contains(sx, sy) && (gSquareTeamBits[sx][sy] & (1 << team))) return true;
        }
    }
    return false;
}
bool gFakeComputerAttacks = true;
int gFakeSurveysStarted = 0;

bool ShouldComputerAttack(int, const UNITINFO*) { return gFakeComputerAttacks; }
void StartAutoSurvey(UNITINFO*) { ++gFakeSurveysStarted; }
std::vector<std::pair<const UNITINFO*, int>> gFakeSpottedNotices;
int gFakeExploredSquares = 0;
int gFakeSweepForgets = 0;
int gFakeCombatMapResets = 0;
int gFakeFootprintUpdates = 0;

void NotifyUnitSpotted(UNITINFO* unit, int team) {
    gFakeSpottedNotices.push_back({unit, team});
    gFakeSpottedUnits.push_back({unit, team});
}
void ForgetSweptSquare(uint32_t, int) { ++gFakeSweepForgets; }
void NoteSquareSeenByComputer(uint32_t, int) { ++gFakeExploredSquares; }
void ResetCombatMaps(int) { ++gFakeCombatMapResets; }
void UpdateCombatFootprint(UNITINFO* unit, uint32_t square, int team) {
    ++gFakeFootprintUpdates;
    if (team >= 0 && team < 6) {
        unit->combat_footprints[team].recorded = 1;
        unit->combat_footprints[team].applied = 1;
        unit->combat_footprints[team].square = square;
    }
}
bool gFakeCanStand = true;
std::vector<std::pair<int, int>> gFakeSweptSquares;

int CanUnitStandAt(const UNITINFO*, int16_t, int16_t, int32_t) { return gFakeCanStand ? 1 : 0; }
void NoteSquareSweptForMines(int, int16_t x, int16_t y) { gFakeSweptSquares.push_back({x, y}); }

std::vector<const UNITINFO*> gFakeRemovedUnits;
std::vector<std::pair<const UNITINFO*, int>> gFakeSpottedUnits;
std::vector<std::pair<const UNITINFO*, int>> gFakeFootprintRemovals;

void NotifyUnitRemoved(UNITINFO* unit) { gFakeRemovedUnits.push_back(unit); }
void RemoveCombatFootprint(UNITINFO* unit, int team) { gFakeFootprintRemovals.push_back({unit, team}); }

std::vector<std::pair<int, int>> gFakeBlockedPlacements;

bool CanPlaceUnitAt(int, int32_t, int16_t x, int16_t y, int flags) {
    if (flags & 128) return true;
    for (const auto& square : gFakeBlockedPlacements) {
        if (square.first == x && square.second == y) return false;
    }
    return true;
}

std::vector<FakeThreat> gFakeThreats;

int16_t GetCombatThreat(int team, const UNITINFO*, int16_t x, int16_t y) {
    for (const FakeThreat& t : gFakeThreats)
        if (t.team == team && t.x == x && t.y == y) return t.threat;
    return 0;
}
