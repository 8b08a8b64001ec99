/** @file movestep.h The movement step of ground units: carrying a unit from square centre to
 *  square centre pixel by pixel with acceleration and braking, changing its square, and on
 *  arrival dealing with mines, gas clouds, flags, mine laying, building sites and a pursued
 *  target in range. The UNITINFO operations (startMoving, moveStep, accelerate,
 *  brakeForStop, isAtRouteEnd, stopAfterPathChange, clearPathAndGroup, stopToBuildHere,
 *  pickUpFlag, deliverFlag, ...) are declared in unit.h; the order machine calls them in
 *  the move states. Main thread only. */
#pragma once
#include <cstdint>

#include "world/autotargets.h"

/** Distance from one square centre to the next in 1/400 pixel. */
constexpr int32_t kMoveUnitsPerSquare = 25600;
/** Units of distance to a pixel. */
constexpr int32_t kMoveUnitsPerPixel = 400;
/** The unit event sent when a unit gives up path, group and build list. */
constexpr int kEventClearPath = 72;
/** The unit event sent when a pursuer stops to fire. */
constexpr int kEventPursuitStop = 64;

class UNITINFO;

/** Asks the frame's screen updates to play the unit's sound for the event. */
void RequestUnitSound(UNITINFO* unit, int32_t event);
/** A selected unit of the local team shown in the map overlay moves its attack-map reach
 *  from where the copy stood to where it stands. */
void MoveAttackMapReach(UNITINFO* before, UNITINFO* after);
