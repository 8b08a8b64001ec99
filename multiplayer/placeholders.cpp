// Least forms of multiplayer operations the game reaches before the multiplayer subsystem
// exists. No network game can be set up yet, so each sender sends nothing and the poll and
// service routines have nothing to do; the multiplayer work replaces each.
#include "multiplayer/placeholders.h"

#include "ui/chatmenu.h"
#include "world/neighbours.h"

// Sends the chat line to the destination team once there is a network game.
void RMT_SendChat(int, int, const char*) {}
// Asks the other players for a draw once there is a network game.
void RMT_RequestDraw() {}

// No network game can be set up yet: the settings of the game screen's turn flow go nowhere.
void RMT_SendSettings() {}
