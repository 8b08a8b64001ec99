/** @file standins_unitdata.h Operations of other world modules that the unit persistence,
 *  network data, drawing and action menu code calls before their owners' code is part of
 *  this build. Each has a minimal harmless body; the owners replace them. Main thread. */
#pragma once
#include <cstdint>

#include "world/actionmenu.h"

class UNITINFO;
struct UnitRect;

/** One build-list entry: a unit type and its site square (x low, y high 16 bits). Owned by
 *  the building module. */
struct BuildListEntry {
    int32_t unit_type;
    uint32_t site;
};

/** UNITINFO::computeScreenRects: recomputes image_rect and shadow_rect. Owned by the
 *  placement module. */
void ComputeScreenRects(UNITINFO* unit);
/** UNITINFO::updateAttributes with the unit's experience level. Owned by the damage module. */
void UpdateUnitAttributes(UNITINFO* unit);
/** Removes a burnt-out tree and leaves rubble. Owned by the explosions module. */
void RemoveUnitAndLeaveRubble(UNITINFO* unit);
/** UNITINFO::canBeUpgraded: the unit's values are below its team's current ones. Owned by
 *  the repair module. */
bool CanBeUpgraded(const UNITINFO* unit);
/** A sentry unit continues its turn. Owned by the team records module. */
void ContinueUnit(UNITINFO* unit);
/** Runs the handler for the other members of the unit's movement group whose menus offer
 *  it. Owned by the team records module. */
void ApplyActionToGroup(UNITINFO* unit, UnitActionHandler handler);
/** The nearest open square around (x, y) for a unit of the type; in and out square. Owned
 *  by the terrain module. */
bool FindFreeSquareAround(int32_t unitType, UNITINFO* unit, int16_t* x, int16_t* y, int radius, int flags,
                          int mode);
/** The arming dialog of a self-destruct; true when armed and confirmed. Owned by this
 *  area's dialog code, not built yet: nothing is armed. */
bool ConfirmSelfDestruct();
/** The automatic-fire and automatic-move choices' handlers. Owned by the automatic-targets
 *  module. */
void ActionAutoFireNone(void*, UNITINFO* unit);
void ActionAutoFireThreats(void*, UNITINFO* unit);
void ActionAutoFireAll(void*, UNITINFO* unit);
void ActionAutoFireDisable(void*, UNITINFO* unit);
void ActionAutoFireSteal(void*, UNITINFO* unit);
void ActionAutoMoveHold(void*, UNITINFO* unit);
void ActionAutoMoveRetreat(void*, UNITINFO* unit);
void ActionAutoMoveAdvance(void*, UNITINFO* unit);
void ActionAutoMoveRepair(void*, UNITINFO* unit);
/** Projects a map rectangle at a height to the map view. Owned by the placement module. */
void ProjectRectToScreen(UnitRect& rect, int16_t height);
/** UNITINFO::updateDamageDisplay: starts or updates the damage smoke. Owned by the damage
 *  module. */
void UpdateDamageDisplay(UNITINFO* unit);
