/** @file actioncursor.h The map action cursor: for the square under the pointer, what a click
 *  would make the selected unit do, as a cursor kind (ui/cursors.h numbers). The rule table
 *  is a pure decision (ChooseMapAction) so that it can be read and tested by itself;
 *  GetMapActionCursor adds its effects: the pointer square, the hovered unit's name, the
 *  drag growing into a rectangle and the placement unit following the pointer. The game
 *  input calls it for the main view and the spy-cam window. Main thread. */
#pragma once
#include <cstdint>

class UNITINFO;

/** A decision of the rule table: the cursor kind, the unit found for a repair or load
 *  (kinds 10 and 11), the target whose expected damage the cursor shows (kinds 13 and 14),
 *  and the rule that decided. */
struct MapAction {
    int32_t kind = 16;
    UNITINFO* target = nullptr;
    UNITINFO* damageTarget = nullptr;
    UNITINFO* attacker = nullptr;
    /** Rule 7: the placement unit may stand at (anchorX, anchorY); rule 2: the transport
     *  drop square (the placement unit goes there). */
    bool placeAtAnchor = false;
    int16_t anchorX = 0;
    int16_t anchorY = 0;
    /** Rule 7's other branch: the placement unit is taken off the map. */
    bool takePlacementOff = false;
};

/** The rules in their order, without effects (the drag rule 8 excepted: a drag going on,
 *  state 2, gives 1). */
MapAction ChooseMapAction(int16_t x, int16_t y);
/** ChooseMapAction and its effects (see the file comment); the kind. */
int32_t GetMapActionCursor(int16_t x, int16_t y);
/** While the transport placement menu is open: 19 when the selected cargo's type may move
 *  onto the square and the transport's type onto one of the nine around it, else 16. */
int32_t TransportDropCursor(int16_t x, int16_t y);
/** Whether the square lies beside the unit (its 2 x 2 block for a building) or under it. */
bool IsBesideUnit(const UNITINFO* unit, int16_t x, int16_t y);
/** Whether the local player may act now: not a turn-based turn ended, and gTurnTeam a human
 *  team of this machine. */
bool LocalPlayerMayAct();
/** Whether the selected unit can take no order: none, exploding, disabled, frozen or
 *  upgrading, busy in orders 13, 18, 20 or 21, or another team's. */
bool SelectedUnitCannotAct(const UNITINFO* selected);
