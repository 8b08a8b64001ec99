// Least forms of multiplayer operations the game reaches before the multiplayer subsystem
// exists. No network game can be set up yet, so each sender sends nothing and the poll and
// service routines have nothing to do; the multiplayer work replaces each.
#include "multiplayer/placeholders.h"

#include "ui/chatmenu.h"
#include "world/neighbours.h"


// Reports a ranked game to the online service once there is one.
// Exchanges the diagnostic saves of the round once there is a network game.
void RMT_ExchangeDebugSave() {}
// Sends the chat line to the destination team once there is a network game.
void RMT_SendChat(int, int, const char*) {}
// Asks the other players for a draw once there is a network game.
void RMT_RequestDraw() {}
// Report a rated result and end the ranked game once the online service exists.

// What the game world sends and asks of the network; all of it acts once a network game can
// be set up.
// The unit messages to the other players.
void RMT_SendUnitTypeValues(int, int) {}
void RMT_SendTeamInfo(int) {}
void RMT_SendBuildQueue(UNITINFO*, uint16_t) {}
void RMT_SendClearingStarted(UNITINFO*, uint16_t) {}
void RMT_SendSpawnHatched(int, int32_t) {}
void RMT_SendUnitCreated(int, int32_t, int32_t, uint16_t) {}
// Sends the team's start location once there is a network game.
void RMT_SendStartLocation(int) {}
// Waits for the other players' start locations once there is a network game: nobody else
// chooses, so the location stands.
int RMT_WaitForStartLocations() { return kStartAccepted; }

// The save request comes with the network game set-up; until then none is sent.
void RMT_SendSaveRequest(const char*, const char*) {}
// No network game can be set up yet: the settings and the load announcement of the game
// screen's turn flow go nowhere.
void RMT_SendSettings() {}
void RMT_AnnounceLoadedGame() {}
