/** @file selfdestruct.h The self-destruct arming dialog that the unit action menu's
 *  "X Destruct" asks before a unit detonates: Arm, an arming animation, then a confirm button;
 *  Cancel, Esc or the turn timer running out answer no. A modal window over the map view while
 *  the game keeps running behind it. Main thread. */
#pragma once

/** Runs the dialog; true only when the player armed and then confirmed. False at once when
 *  its window cannot open. (Declared for the world in world/neighbours.h.) */
bool ConfirmSelfDestruct();
