// Least forms of multiplayer operations the game reaches before the multiplayer subsystem
// exists. No network game can be set up yet, so each sender sends nothing and the poll and
// service routines have nothing to do; the multiplayer work replaces each.
#include "multiplayer/placeholders.h"

#include "ui/chatmenu.h"
#include "world/neighbours.h"


// Reports a ranked game to the online service once there is one.
void RMT_BeginRankedGame() {}
// Sends the chat line to the destination team once there is a network game.
void RMT_SendChat(int, int, const char*) {}
// Asks the other players for a draw once there is a network game.
void RMT_RequestDraw() {}
// Report a rated result and end the ranked game once the online service exists.
void RMT_ReportWin() {}
void RMT_ReportLoss() {}
void RMT_ReportDraw() {}
void RMT_EndRankedGame() {}
// The player's rating once the online service answers: none.
void RMT_GetPlayerRating(int32_t* first, int32_t* second) {
    *first = 0;
    *second = 0;
}

// No network game can be set up yet: the settings of the game screen's turn flow go nowhere.
void RMT_SendSettings() {}
