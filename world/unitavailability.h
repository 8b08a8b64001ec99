/** @file unitavailability.h Which unit types may be built in the current game and which
 *  builder builds which type: the per-type forbidden flags of the saved game, the fixed
 *  builder table, and the lists of what a builder may build now. The computer player, the
 *  build menus and the unit census use them; CanPlaceUnitAt and CanUnitStandAt (declared
 *  in neighbours.h) test whether a type may stand on a square. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "world/unitcensus.h"

/** Per unit type: non-zero forbids building the type in this game (saved with the game
 *  as kCensusTypeCount little-endian 32-bit values). */
extern uint32_t gForbiddenUnitTypes[kCensusTypeCount];

/** Whether the type may be built in this game (false for types outside the table). */
bool IsUnitTypeBuildable(int32_t type);
/** Allows every type again (a new game starts). */
void ClearForbiddenUnitTypes();
/** The builder whose table record first lists the type, -1 when none does. */
int16_t BuilderOfType(int32_t type);
/** Flags of CanPlaceUnitAt that take the place of the terrain cost flags: any square on the
 *  map will do (a 2 x 2 structure still needs its whole footprint there). */
constexpr int kPlaceAnySquare = 128;

/** A new array (grow step 5) of the 32-bit types the builder may build now, in table
 *  order, forbidden types left out; empty when the builder has no record. */
SmartArray BuildableTypes(int32_t builder);
