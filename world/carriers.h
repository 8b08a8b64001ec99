/** @file carriers.h Units inside other units: the carrier's activation list and unloading
 *  step, the placement of a finished or serviced unit around its parent and towards the
 *  parent's rally point, the entering and off-map status, the climb and descent of
 *  aircraft, the capture of a unit by another team (the UNITINFO operations of unit.h) and
 *  the snapshot copy of a unit. The order handlers of loading, repair and activation, the
 *  reactions and idle units call them. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class UNITINFO;

/** Aircraft fly at this height and stand at 0; above the half they are hovering. */
constexpr uint8_t kFlyingHeight = 64;
constexpr uint8_t kHoveringHeight = 32;

/** Depot, Hangar, Dock, Hive, Nest and Sea Pen: they service the units inside them. */
bool IsServiceBuilding(int32_t unitType);
/** APC, Sea Transport and the alien sea transport. */
bool IsGroundTransport(int32_t unitType);
/** Whether the team slot holds the human player at this machine. */
bool IsLocalHumanTeam(int team);
/** Whether the unit (a carrier, a transport's partner) is still in the game: alive, not
 *  exploding and indexed by its id. */
bool IsUnitAlive(const UNITINFO* unit);
/** Adds (sign 1) or takes off (sign -1) the flags the unit and its cargo carry to the
 *  carrier's counter; the carrier is redrawn when the counter leaves or comes back to 0. */
void CountCarriedFlags(UNITINFO* carrier, const UNITINFO* unit, int sign);
/** A reference to a new snapshot of the unit (no path, no waypoints); null when no memory
 *  is left. */
SmartPointer CloneUnit(UNITINFO* unit);
/** The name of a team slot as the capture message shows it. */
const char* TeamDisplayName(int team);
