/** @file sitebridges.h The grid the site bridge planning reads, and its bridge-line search.
 *  A large structure by water, or on a site needing platforms, gets Bridges that join it by
 *  land to the base and to its team's mining area: connector Bridges on the water right
 *  beside the site, and the cheapest straight line of water squares to a wanted area,
 *  bridged square by square (TaskCreateBuilding's bridge operations, buildingtask.h). Main
 *  thread only. */
#pragma once
#include <cstdint>

#include "world/mapstate.h"

/** The values of a BridgeGrid square. */
enum BridgeGridValue : uint8_t {
    /** Not to be crossed: other terrain, a threat, a water square holding a deposit. */
    kBridgeBlocked = 0,
    /** Water or shore a Bridge could cover. */
    kBridgeWater = 1,
    /** Land, or an existing or planned Bridge. */
    kBridgeLand = 2,
    /** The land area of the team's mining structure. */
    kBridgeMiningArea = 3,
    /** Covered by a structure, or by the site of a planned structure (not a Bridge or a
     *  platform). */
    kBridgeStructure = 4,
};

/** A map-sized grid of BridgeGridValue bytes kept as columns, all 0 when made. */
class BridgeGrid : public MapByteGrid {
public:
    BridgeGrid() : MapByteGrid(gMapWidth, gMapHeight) {}
    /** The value on the square; 0 off the map. */
    uint8_t value(int x, int y) const { return contains(x, y) ? (*this)[x][y] : uint8_t(kBridgeBlocked); }
};

/** The Bridge type of the team: the alien Bridge when its census may build it, else the
 *  Bridge, else -1. */
int32_t BridgeTypeOf(int team);

/** From the square, the straight line (north, east, south, west tried in order) with the
 *  fewest water squares, its start square counted, that reaches the value on the line or
 *  beside it before any blocked square, the map's edge or the given count of water squares:
 *  when one is found the direction (0 north, 2 east, 4 south, 6 west) and count are
 *  replaced and the result is true. */
bool FindBridgeLine(const BridgeGrid& grid, int x, int y, int16_t& direction, int16_t& count, uint8_t value);
