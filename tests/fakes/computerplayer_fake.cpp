#include "tests/fakes/computerplayer_fake.h"

#include "world/mapstate.h"
#include "world/neighbours.h"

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

std::vector<std::pair<int, int>> gFakeBlockedPlacements;

bool CanPlaceUnitAt(int, int32_t, int16_t x, int16_t y, int flags) {
    if (flags & 128) return true;
    for (const auto& square : gFakeBlockedPlacements) {
        if (square.first == x && square.second == y) return false;
    }
    return true;
}
