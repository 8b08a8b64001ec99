// Least forms of multiplayer operations the game reaches before the multiplayer subsystem
// exists. No network game can be set up yet, so each sender sends nothing and the poll and
// service routines have nothing to do; the multiplayer work replaces each.
#include "multiplayer/placeholders.h"

#include "ui/chatmenu.h"
#include "world/neighbours.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/teams.h"


// Reports a ranked game to the online service once there is one.
// Exchanges the diagnostic saves of the round once there is a network game.
void RMT_ExchangeDebugSave() {}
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
// The load announcement of the game screen's turn flow goes nowhere until the sync work
// sends it.
void RMT_AnnounceLoadedGame() {}

// Least form of the team set-up at a network game's start, which the sync work owns and
// completes: the local team from the set-up menu's slot, the slots with a player made
// human teams (remote unless the own), the others empty; the count of remote teams.
int RMT_SetUpTeams() {
    MultiSetupMenu* m = gSetupMenu;
    if (!m) return 0;
    gLocalTeam = m->mySlot < kNetTeams ? m->mySlot : 0;
    gSettings.setInt(kSettingRedTeamPlayer + gLocalTeam, kTeamLocalHuman);
    gTeams[gLocalTeam].kind = kTeamLocalHuman;
    RMT_SetPlayerName(m->playerName.c_str());
    const int32_t clan = gSettings.getInt(kSettingPlayerClan);
    gSettings.setInt(kSettingRedTeamClan + gLocalTeam, clan);
    gTeams[gLocalTeam].clan = uint8_t(clan);
    int remote = 0;
    for (int slot = kNetTeams - 1; slot >= 0; --slot) {
        if (slot == gLocalTeam) continue;
        if (m->slotPlayer[size_t(slot)] > kNetTeams) {
            gSettings.setText(kSettingRedTeamName + slot, m->slotNames[size_t(slot)].c_str());
            gSettings.setInt(kSettingRedTeamPlayer + slot, kTeamRemoteHuman);
            gTeams[slot].kind = kTeamRemoteHuman;
            ++remote;
        } else {
            gSettings.setInt(kSettingRedTeamPlayer + slot, kTeamNone);
            gTeams[slot].kind = kTeamNone;
        }
    }
    if (m->slotPlayer[gLocalTeam] > kNetTeams) gSettings.setText(kSettingRedTeamName + gLocalTeam, m->playerName.c_str());
    // The host plays the alien team.
    if (!m->isHost) gTeams[kAlienTeam].kind = kTeamRemoteHuman;
    return remote;
}
