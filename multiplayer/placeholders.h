/** @file placeholders.h Multiplayer operations that the game session calls and that have no
 *  header of their own yet (their definitions are in the multiplayer modules). Main thread. */
#pragma once
#include <cstdint>

#include "multiplayer/remoteplay.h"
#include "multiplayer/ratings.h"
#include "multiplayer/remotestate.h"

/** Waits at the turn-start barrier of simultaneous play. */
void RMT_SyncTurnStart();
/** The team leaves the network game (resign 1). */
void RMT_LeaveGame(int team, int resign);
class UNITINFO;
/** Sends a player's order to the other players: the new orders and state, the orders and
 *  state left after unwinding, and whether a move, a build and an unload resume after it. */
void RMT_SendPlayerOrder(UNITINFO* unit, int32_t orders, int32_t state, int32_t oldOrders, int32_t oldState,
                         int moveRemembered, int buildRemembered, int unloadRemembered);
/** Sends the unit's new name to the other players: message 43. */
void RMT_SendUnitName(UNITINFO* unit);
/** Sends the game settings that the Preferences may have changed to the other players. */
void RMT_SendSettings();
