/** @file teamsetupmenu.h The game options menu that comes before every game (timers, play
 *  mode, resources, victory), by mode: 1 custom game, 2 campaign mission, 3 hot seat, 4 and 5
 *  network games. Main thread. */
#pragma once

/** Runs the options menu in the mode; true when the player accepted (Done), false on
 *  Cancel. */
bool RunTeamSetupMenu(int mode);
