/** @file terrain.h Terrain lookups and the cost of entering a square: whether a unit of a
 *  type may stand on a square and what the step costs, from the terrain first and then
 *  from what stands there (roads and slabs are cheap, platforms and bridges turn water
 *  into land, buildings and other units block). The path search, the placement checks and
 *  the computer player call it. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Move costs: a normal square counts 4. */
constexpr uint16_t kMoveCostBlocked = 0;
constexpr uint16_t kMoveCostRoad = 2;
constexpr uint16_t kMoveCostNormal = 4;
constexpr uint16_t kMoveCostRough = 6;
constexpr uint16_t kMoveCostDeepWater = 12;

/** Flag bits of GetSquareMoveCost. */
enum MoveCostFlag : uint32_t {
    kBlockOtherTeams = 0x01,    ///< mobile units of other teams block
    kBlockAllUnits = 0x02,      ///< all mobile units block
    kBridgeState = 0x08,        ///< raised and lowered bridges count
    kCountUnseenUnits = 0x10,   ///< units the team does not see count too
    kIgnoreTerrain = 0x20,      ///< every square on the map costs 4
    kCountUnitsWithoutId = 0x40,///< units without an id count too
};

/** Further terrain kinds of gTerrainMap beyond land, water and shore. */
constexpr uint8_t kTerrainKind8 = 8;
constexpr uint8_t kTerrainKind16 = 16;
constexpr uint8_t kTerrainKind32 = 32;

/** The terrain byte of the square (0 off the map). */
uint8_t GetTerrain(int x, int y);
/** The terrain, with water and shore counting as land under a platform or bridge. */
uint8_t GetEffectiveTerrain(int x, int y);
/** Whether the square holds land; with the building bit 0x10 in flags also the three
 *  squares east, south and south-east. */
bool IsLandSquare(int x, int y, uint32_t flags);
/** Whether the team sees the unit (the alien team sees everything but mines). */
bool TeamSeesUnit(const UNITINFO* unit, int team);
/** The cost for a unit of the type and team of entering the square; 0 = impassable. */
uint16_t GetSquareMoveCost(int32_t unitType, int team, int x, int y, uint32_t flags);
/** Whether the unit ahead on (toX, toY) is moving on without coming back through the
 *  mover's square, or a bridge there is being raised or lowered for the mover (an idle
 *  bridge is ordered to). */
bool IsNextSquareClearing(int fromX, int fromY, int toX, int toY, bool lowerBridge);

/** Search modes of FindFreeSquareAround. */
enum FreeSquareMode : int {
    kFindEnterableSquare = 0,  ///< a square the type may enter (mobile units block)
    kFindTargetSquare = 1,     ///< a square with a target of the unit within its weapon range
};

/** Walks rings 1 to maxRadius round (x, y), each side sideBase + 2k squares long, for the
 *  first square that suits the mode; on success x, y hold it and the result is true,
 *  otherwise they hold where the walk ended. */
bool FindFreeSquareAround(int32_t unitType, const UNITINFO* unit, int& x, int& y, int maxRadius, int sideBase,
                          int mode);
/** The given square when a unit of the type may be placed there, else the first such
 *  square on the rings 1 to radius - 1 round it (a 2 x 2 type needs all four squares and
 *  is never placed in the last column or row); the given square when there is none. */
uint32_t FindPlacementSquare(int32_t unitType, int team, uint32_t square, int radius);
/** Puts the unit behind the other units of its squares in the index, then gives the first
 *  other selectable unit standing on (x, y) (not a tape, not ground cover), or the unit
 *  itself when there is none; null off the map. */
UNITINFO* ReindexUnitAndFindBlocker(UNITINFO* unit, int x, int y);
/** The first other unit of the unit's team on the 3 x 3 squares round it (column by
 *  column, the map's first row and column included) that moves, stands on the map, has an
 *  id and can act; null when there is none. The unit's own status is left as it is. */
UNITINFO* FindAdjacentTeamMobileUnit(const UNITINFO* unit);
