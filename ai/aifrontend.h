/** @file aifrontend.h The computer player's front end: how the rest of the game reaches the
 *  computer players. The notices that the game world sends are declared in
 *  world/computerplayer.h and world/neighbours.h and implemented here; the game session calls
 *  the reset and the time slice (taskmanager.h). Main thread only. */
#pragma once
#include <cstdint>

#include "world/computerplayer.h"

class UNITINFO;

/** New game, loaded game, end of a game: the task manager is cleared (every task finished,
 *  the queues emptied), the six planner records are reset and the computer players' random streams are seeded from the game
 *  seed. */
void ResetComputerPlayers();
/** Sends a damaged computer unit for repair (percent: the share of its hits below which it
 *  goes; 100 any damage); true when a repair task was made. Repair places are not part of
 *  this build yet: no unit is sent. */
bool ConsiderRepair(UNITINFO* unit, int16_t percent);
