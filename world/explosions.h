/** @file explosions.h How a unit leaves the game: the explode order (an explosion unit or
 *  the unit's own death images, removed when the animation is over), destruction with
 *  rubble that takes along whatever the unit carries, and plain removal from every list,
 *  index, selection, group, coverage and carrier. The order machine (orderstate.cpp) runs
 *  the explode order; damage, firing and the game's other modules remove units here.
 *  Main thread only. */
#pragma once
#include <cstdint>

class SmartList;
class UNITINFO;

/** Rubble types. */

/** State 0 of the explode order: starts the explosion. */
void StartExplosion(UNITINFO* unit);
/** State 11 of the explode order: one step of the animation; the victim of an explosion is
 *  removed half-way, and at the latest at the explosion's last image. */
void ExplosionStep(UNITINFO* unit);
/** Takes a unit out of the game. Removing it twice is harmless. */
void RemoveUnit(UNITINFO* unit);
/** Destroys a unit with everything inside it, optionally leaving rubble. */
void RemoveUnitAndLeaveRubble(UNITINFO* unit, bool leaveRubble);
/** Removes every unit of the list carried by the container, and what those carry. */
void RemoveUnitsInside(UNITINFO* container, const SmartList& list);
