/** @file resetkit.h The game's one reset as the session's test kits run it after each test. */
#pragma once

#include "core/settings.h"
#include "session/game/gamereset.h"
#include "world/teams.h"

/** Puts back everything that lives for one game (ResetGameState, as every game start does).
 *  That reset also gives each team without a clan a random one and remembers it in the
 *  settings, and clears the all-visible setting, as a game start does: the settings the test
 *  left are kept for the next one. */
inline void ResetGameStateAfterTest() {
    int32_t clans[kTeamSlotCount];
    for (int team = 0; team < kTeamSlotCount; ++team) clans[team] = gSettings.getInt(kSettingRedTeamClan + team);
    const int32_t allVisible = gSettings.getInt(kSettingAllVisible);
    ResetGameState();
    for (int team = 0; team < kTeamSlotCount; ++team) gSettings.setInt(kSettingRedTeamClan + team, clans[team]);
    gSettings.setInt(kSettingAllVisible, allVisible);
}
