// Pause and resume: each team's pause flag, the game's paused flag, the timers, the pause
// button and the messages to the other players.
#include "session/turnflow/pause.h"

#include <cstdio>

#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "session/game/gametimer.h"
#include "session/mapview/spycam.h"
#include "session/game/teamturn.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {

constexpr int kPopupKind = 0;

bool validTeam(int team) { return team >= 0 && team < kPlayerTeamCount; }
bool realTime() { return gPlayMode == kPlayRealTime; }
/** A real-time network game whose pause budget has a limit. */
bool budgetLimited() {
    return realTime() && gRemotePlay && gSettings.getInt(kSettingPauseMaxTime) < GameTimer::kNoLimit;
}

/** Whether the slot plays at this machine or another one (kind 1 or 3). */
bool humanSlot(int slot) {
    const uint8_t kind = gTeams[slot].kind;
    return kind == kTeamLocalHuman || kind == kTeamRemoteHuman;
}

/** Message 39 or 40 for each slot this machine plays for (kind 1 or 2). */
void sendToOthers(int message) {
    // Each slot gets its own message with its own slot number, so a computer team run on this
    // machine is announced beside the local player. Slots of remote players are left to their own
    // machines.
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        const uint8_t kind = gTeams[slot].kind;
        if (kind == kTeamLocalHuman || kind == kTeamComputer) RMT_SendSimpleMessage(message, slot, 0);
    }
}

void popup(const char* text) { ShowMessage(text, kPopupKind, 0, 0, 0); }

/** The text of a budget-limited pause held by the team. */
void showLimitedPause(int team) {
    if (team == gLocalTeam) {
        popup("Game paused.  Unless all players pause, pause will end when you run out of pause time.");
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "%s has paused the game.  Unless all players pause, pause will end when he runs out of pause time.",
                  TeamColourName(team));
    popup(text);
}

void redrawViews() {
    InvalidateMapView();
    if (gSpyCamShown) MarkSpyCamViewDirty();
}

}  // namespace

void PauseGame(int team) {
    if (!validTeam(team)) return;
    TeamRecord& record = gTeams[team];
    if (record.paused) return;
    // The budget matters only to a pause that would stop a running game. Joining a pause already
    // under way is allowed with 0 seconds left. The return comes before the team's flag is set and
    // before any message is sent, so a refused pause leaves no trace but the released button.
    if (realTime() && !gGamePaused && gGameTimer.seconds() == 0) {
        SetPanelButtonPressed(kPauseButtonRow, false);  // no pause budget left
        return;
    }
    if (auto* selected = gSelectedUnit.as<UNITINFO>()) {
        gSoundManager.playUnitSound(selected, 0, false);
        if (auto* carrier = selected->parent_unit.as<UNITINFO>()) gSoundManager.playUnitSound(carrier, 0, false);
    }
    // In real time the two timers run opposite ways: the local pause spends gGameTimer while the
    // refill on gPauseTimer stops. In turn play gGameTimer simply halts.
    if (realTime()) {
        if (team == gLocalTeam) gGameTimer.start(true);  // the budget runs
        gPauseTimer.start(false);
    } else {
        gGameTimer.start(false);
    }
    // A remote player's pause in real time leaves the button up, because the local player may
    // still add a pause of his own.
    if (!(realTime() && record.kind == kTeamRemoteHuman)) SetPanelButtonPressed(kPauseButtonRow, true);
    record.paused = 1;
    if (gRemotePlay && team == gLocalTeam) sendToOthers(kMessagePause);
    // The team's flag must be set before this scan. With humans in slots 0 and 2 and slot 0
    // already paused, the pause of slot 2 finds no unpaused human left, so the budget stops. One
    // human still playing ends the scan and the budget runs on.
    if (gGamePaused) {
        if (!realTime()) return;
        for (int slot = 0; slot < kPlayerTeamCount; ++slot)
            if (humanSlot(slot) && !gTeams[slot].paused) return;
        popup("All teams have paused the game.");
        gGameTimer.start(false);  // no budget is spent while everybody pauses
        return;
    }
    gGamePaused = 1;
    if (budgetLimited())
        showLimitedPause(team);
    else
        popup("Game Paused.");
    redrawViews();
}

void ResumeGame(int team) {
    if (!validTeam(team)) return;
    TeamRecord& record = gTeams[team];
    if (!record.paused) return;
    SelectUnit(gSelectedUnit.as<UNITINFO>());
    record.paused = 0;
    if (gRemotePlay && team == gLocalTeam) sendToOthers(kMessageResume);
    if (team == gLocalTeam || !realTime()) SetPanelButtonPressed(kPauseButtonRow, false);
    // The local team's flag is read after the clearing above, so its own resume stops the budget,
    // while another team's resume leaves it running if the local team still pauses.
    if (realTime()) gGameTimer.start(validTeam(gLocalTeam) && gTeams[gLocalTeam].paused);
    // With a budget limit the game stays paused while another human holds a pause. If slot 0
    // resumes and slot 2 is still paused, holder becomes 2, gGamePaused stays 1 and the popup
    // names slot 2, or uses the local wording when the local team is paused.
    if (budgetLimited()) {
        int holder = -1;
        for (int slot = 0; slot < kPlayerTeamCount && holder < 0; ++slot)
            if (humanSlot(slot) && gTeams[slot].paused) holder = slot;
        if (holder >= 0) {
            showLimitedPause(validTeam(gLocalTeam) && gTeams[gLocalTeam].paused ? gLocalTeam : holder);
            return;
        }
    }
    gGamePaused = 0;
    if (team == gLocalTeam)
        HideMessagePopup();
    else
        popup("Game no longer paused.");
    redrawViews();
    // Mirrors PauseGame: the refill runs again in real time, the game timer in turn play.
    if (realTime())
        gPauseTimer.start(true);
    else
        gGameTimer.start(true);
}
