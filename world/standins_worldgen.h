/** @file standins_worldgen.h Operations of other world modules that world generation needs
 *  and that are not built yet: the square searches, the unit finders, mining rates and
 *  wildlife packs. Each has a minimal body here and goes when its owning module
 *  arrives. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/standins_economy.h"

class UNITINFO;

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
