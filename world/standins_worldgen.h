/** @file standins_worldgen.h Operations of other world modules that world generation needs
 *  and that are not on this branch yet: the deposit record and its square query, the wind
 *  timer, the square searches, the unit finders, unit removal, power and mining updates
 *  and wildlife packs. Each has a minimal body here and goes when its owning module
 *  arrives. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"

class UNITINFO;

/** One deposit of gMineralDeposits (15 bytes, packed). */
struct __attribute__((packed)) MineralInfo {
    int32_t kind;           ///< 1 raw material, 2 gold; 0 only at index 0
    int16_t placement;      ///< 12800 when placed
    int16_t x;
    int16_t y;
    uint8_t amount;         ///< yield per turn
    UNITINFO* miner;        ///< the unit mining it, or null; not counted
};

/** Every deposit of the world; index 0 is the all-zero entry (owned by the deposits module). */
extern Array<MineralInfo> gMineralDeposits;

/** Sums the deposits under the 2 x 2 block from (x, y), cut off at the map's last column
 *  and row, into gold and raw; squares of terrain kind 8 are skipped, and unless all is
 *  set only squares the team has seen count (owned by the deposits module). */
void SumMineralsAround(int16_t x, int16_t y, int16_t& raw, int16_t& gold, bool all, int team);

/** Ticks to the next chance of a wind change (owned by the mining module). */
extern int16_t gWindTimer;

/** Rings 1 to maxRadius around (x, y), each side sideBase + 2k long; mode 0 takes the first
 *  on-map square with a non-zero move cost for the type and the unit's team. True with the
 *  square in x, y (owned by the terrain module). */
bool FindFreeSquareAround(int32_t unitType, UNITINFO* unit, int16_t& x, int16_t& y, int16_t maxRadius,
                          int16_t sideBase, int mode);
/** The given square or the first free one of rings 1 to radius - 1 for the type (a 2 x 2
 *  type checks its block and keeps off the last column and row); the given square when
 *  none is free. Squares are packed x low, y high (owned by the terrain module). */
uint32_t FindPlacementSquare(int32_t unitType, int team, uint32_t square, int16_t radius);

/** The first active selectable unit on the square whose flags share a bit with the mask, a
 *  tape standing for its parent (owned by the unit finders module). */
UNITINFO* FindUnitWithFlagsAt(int16_t x, int16_t y, uint32_t mask);
/** The first unit of the type on the square (owned by the unit finders module). */
UNITINFO* FindUnitOfTypeAt(int32_t unitType, int16_t x, int16_t y);
/** Recomputes the team's income (owned by the unit finders module). */
void RecalculateTeamIncome(int team);
/** The first tree with an id on the square (owned by the placement helpers module). */
UNITINFO* FindTreeAt(int16_t x, int16_t y);
/** Takes the unit out of the game (owned by the explosions module). */
void RemoveUnit(UNITINFO* unit);
