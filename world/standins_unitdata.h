/** @file standins_unitdata.h Operations of other world modules that the unit persistence,
 *  network data, drawing and action menu code calls before their owners' code is part of
 *  this build. Each has a minimal harmless body; the owners replace them. Main thread. */
#pragma once
#include <cstdint>

#include "world/building.h"

#include "world/actionmenu.h"

class UNITINFO;
struct UnitRect;

/** A sentry unit continues its turn. Owned by the team records module. */
void ContinueUnit(UNITINFO* unit);
/** Runs the handler for the other members of the unit's movement group whose menus offer
 *  it. Owned by the team records module. */
void ApplyActionToGroup(UNITINFO* unit, UnitActionHandler handler);
/** The arming dialog of a self-destruct; true when armed and confirmed. Owned by this
 *  area's dialog code, not built yet: nothing is armed. */
bool ConfirmSelfDestruct();
