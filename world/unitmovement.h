/** @file unitmovement.h Where a unit stands and how it is moved on the map outside its path:
 *  the ground height under a pixel, and moving a unit to a pixel position with its square
 *  index entries following, and the drift of Gas Clouds with the wind. The unit-side
 *  movement bookkeeping (halting, stopping, square registrations, speeds, turrets, giving
 *  way, blocked steps, idle animations) is in UNITINFO (unit.h). Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** The wind the Gas Clouds drift with: strength 0 (calm) to 2 and one of the eight
 *  directions. The economy's wind keeps them. */
extern uint8_t gWindStrength;
extern uint8_t gWindDirection;

/** The ground height at a map pixel from the corner heights (0 without them). */
int16_t GetGroundHeight(int16_t x, int16_t y);
/** Moves the unit to the pixel position and re-indexes it at its new square; coverage and
 *  visibility are the caller's. */
void PlaceUnitAtPixel(UNITINFO* unit, int16_t x, int16_t y);
/** Moves the unit to the pixel position: by the difference within its square, otherwise
 *  placed and re-indexed; redrawn before and after. */
void MoveUnitToPixel(UNITINFO* unit, int16_t x, int16_t y);
/** A Gas Cloud at rest drifts one square with the wind (not in calm, not for a remote
 *  team, not off the map). */
void DriftGasCloud(UNITINFO* cloud);
