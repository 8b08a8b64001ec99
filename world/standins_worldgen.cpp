/*
 * File-local helpers that test whether a square admits a unit type and pack its coordinates.
 */
#include "world/standins_worldgen.h"

#include "world/mapstate.h"
#include "world/orderhandlers.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {
constexpr int32_t kLargeTape = 7;
constexpr int32_t kSmallTape = 8;
constexpr uint32_t kBlockAllUnitsFlag = 2;

bool isFreeFor(int32_t unitType, int team, int x, int y) {
    return GetSquareMoveCost(unitType, team, x, y, kBlockAllUnitsFlag) != 0;
}

// The uint16_t casts keep a negative x out of y's upper half; (3, 5) gives 0x50003.
inline uint32_t pack(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }
}  // namespace







