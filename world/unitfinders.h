/** @file unitfinders.h Finders of units on the map for the path and movement code. Main
 *  thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** The first unit of the mover's team on the square, on the map, that can take the mover
 *  in (depots, transports and hives for land units, docks and pens for ships, hangars
 *  and nests for aircraft); null when there is none. */
UNITINFO* FindEnterableUnitAt(const UNITINFO* unit, int x, int y);
