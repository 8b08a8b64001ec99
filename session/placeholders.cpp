// Least forms of game-session operations and state that other issues build: the game start,
// the game screen's input, views and panels, victory, pause, the main menu. Each does what one
// custom single-player game needs and says what it will do once built; delete a least form
// here when its real one lands. This file is linked into the game program only (tests take
// fakes).
#include "session/mapframe.h"
#include "session/placeholders.h"
#include "session/unitpanel.h"

#include <algorithm>
#include <cstdio>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "ai/aifrontend.h"
#include "core/clans.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "platform/fatalexit.h"
#include "platform/systime.h"
#include "session/gameinput.h"
#include "session/gametick.h"
#include "session/worldload.h"
#include "session/gametimer.h"
#include "session/roundloop.h"
#include "session/startup.h"
#include "session/teamturn.h"
#include "session/unitinfo.h"
#include "ui/cargomenu.h"
#include "session/typedcommand.h"
#include "ui/chatmenu.h"
#include "ui/controlpanel.h"
#include "ui/drawtarget.h"
#include "ui/settingsdialog.h"
#include "ui/sessionlinks.h"
#include "ui/unitpanels.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unit.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/worldgen.h"
#include "session/viewcontrol.h"

// Restored by the first team turn of a loaded game; set by the saved-game reader.
int32_t gSavedGameState = 0;
// Set by the campaign and scenario menus once they are built.
int16_t gMissionNumber = 0;
// Filled by the game set-up once it is built: no type restricted.
int32_t gUnitTypeRestrictions[kUnitTypeCount] = {};
// The factory-exit placeholder of the game screen once it is built.
uint8_t gFactoryExitPending = 0;
SmartPointer gFactoryExitUnit;

namespace {

/** The landing cargo of every team in the least game start: a constructor, two tanks and a
 *  scout. */
constexpr int32_t kLandingCargo[] = {36, 38, 38, 37};

/** A human team with a positive budget buys its landing cargo in the purchase menu. */
bool buysCargo(int team) {
    return gTeams[team].kind == kTeamLocalHuman &&
           gClanAttributes.gold(gTeams[team].clan) + gSettings.getInt(kSettingStartGold) > 0;
}

/** Start squares spread round the map's centre, one per team slot. */
void chooseStartLocations() {
    const int16_t w = gMapWidth, h = gMapHeight;
    const int16_t spots[kPlayerTeamCount][2] = {
        {int16_t(w / 5), int16_t(h / 5)},         {int16_t(w * 4 / 5), int16_t(h * 4 / 5)},
        {int16_t(w * 4 / 5), int16_t(h / 5)},     {int16_t(w / 5), int16_t(h * 4 / 5)},
        {int16_t(w / 2), int16_t(h / 5)},         {int16_t(w / 2), int16_t(h * 4 / 5)},
    };
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        StartLocation& start = gStartLocations[team];
        start = StartLocation();
        if (!IsTeamPresent(team)) continue;
        start.x = spots[team][0];
        start.y = spots[team][1];
        if (!buysCargo(team))
            for (int32_t type : kLandingCargo) start.cargo.append(&type);
    }
}

}  // namespace

StartLocation gStartLocations[kPlayerTeamCount];

// The game start (game-start issue): builds a new game from the settings; loading a saved
// game (mode 11) arrives with the saved-game menu, so the least form leaves the game then.
void StartGame(int mode) {
    gGameState = kGameStateStarting;
    ResetTypedCommand();
    if (mode != kPlayGameNew) {
        gGameState = kGameStateLeaving;
        return;
    }
    ResetComputerPlayers();
    ResetTeams();
    int humans = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) humans += gTeams[team].kind == kTeamLocalHuman ? 1 : 0;
    gHotSeatPlayers = uint8_t(humans > 1 ? humans : 0);
    const int32_t mode_ = gSettings.getInt(kSettingPlayMode);
    gPlayMode = uint8_t(gHotSeatPlayers || mode_ < kPlayTurnBased || mode_ > kPlayRealTime ? kPlayTurnBased : mode_);
    gGameSpeed = int16_t(gSettings.getInt(kSettingGameSpeed));
    gLocalTeam = 0;
    for (int team = kPlayerTeamCount - 1; team >= 0; --team)
        if (gTeams[team].kind == kTeamLocalHuman) gLocalTeam = uint8_t(team);
    for (int team = 0; team < kTeamSlotCount; ++team)
        if (team == kAlienTeam || gTeams[team].kind != kTeamNone) InitTeamCatalogue(team);
    LoadWorld(gSettings.getInt(kSettingWorld));  // ends the program when the world cannot be read
    // The game screen's panel in layout 0 with its sliders at zoom 4 and no tilt.
    gControlPanel.switchLayout(0);
    gControlPanel.drawSecondSliderKnob(4);
    gControlPanel.drawThirdSliderKnob(0);
    AllocateTeamMaps();
    ResetUnitQueues();
    chooseStartLocations();
    // Each buying team's purchase menu (hot seat: one after the other), with the pointer
    // shown; Cancel leaves.
    mouseShow();
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (IsTeamPresent(team) && buysCargo(team) && !RunCargoMenu(team)) {
            gGameState = kGameStateLeaving;
            return;
        }
    gGameSeed = GetTicks();
    PlaceResourceDeposits();
    PlaceFlags();
    for (int team = kPlayerTeamCount - 1; team >= 0; --team)
        if (IsTeamPresent(team)) CreateStartingUnits(team);
    RebuildTeamMaps(gAllSquaresVisible, true);
    gTurnNumber = 1;
    gTurnTeam = 0;
    ResetGameInput();
    gGameTimer.setGameTime(0);
    gFrameStartTick = GetTicks();
    gLastAutosaveTick = GetTicks();
    gGameState = kGameStateTurnInPlay;
}


// The closing pictures (game-messages issue): the mouse hidden, each picture for a minute or
// until a key or a button.
void ShowExitPictures() {
    mouseHide();
    for (int32_t id : kClosingPictures) ShowPicture(id, kClosingPictureMs);
}

// Ends the team's pause once pause and resume exist.
void ResumeGame(int) {}
// Will record the local team's loss in the game's outcome (with its time when stamped).
void SetGameLost(bool) {}
// The game information (turn-flow issue): in a network game the Chat button's chat menu for
// the local team; the mission briefing and the custom game's description come with it.
void ShowGameInformation() {
    constexpr int kChatButtonRow = 7;
    SetPanelButtonPressed(kChatButtonRow, false);
    if (!gRemotePlay) return;
    RunChatMenu(gLocalTeam);
    RefreshTurnPanel(gSelectedUnit.as<UNITINFO>());
}
// Counts a pending victory down once objectives exist.
void VictoryCountdownTick() {}
// Shows the running victory countdown once objectives exist.
void VictoryCountdownAnnounce() {}
// Stores the team's selection and view once the game screen has views.
void SaveTeamView(int team) {
    if (team >= 0 && team < kTeamSlotCount) gTeams[team].saved_selection = gSelectedUnit;
}
// Restores the team's selection and view once the game screen has views.
void RestoreTeamView(int) {}
// Switches the screen layout once the control panel has layouts of its own.
void SwitchScreenLayout(int) {}
// The team's mining station, else its first mobile, air or building unit.
UNITINFO* FindTeamFallbackUnit(int team) {
    if (UNITINFO* station = FindTeamMiningStation(team)) return station;
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits, &gBuildingUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == team) return unit;
    return nullptr;
}
// Centres the main view on the point once the map view scrolls.
void CenterViewOnPoint(int32_t, int32_t, int32_t) {}
// Will clear the objectives, statistics and victory countdown.
void ResetObjectives() {}
// Shows the type's training text once unit types carry it.
void ShowUnitTrainingText(UNITINFO*) {}
// Switches the display toggle once the game screen has its toggles.
void SetDisplayToggle(int, bool) {}
// Whether a world is loaded: until the map view has its drawing buffer, whether the map has
// terrain.
bool IsWorldLoaded() { return !gTerrainMap.empty(); }

// What the game world asks of the game screen, the objectives and the statistics before
// their issues build them: the screen requests draw what exists (nothing yet), selection is
// the selected-unit reference alone, no unit is placed, and no event is counted.
std::vector<uint8_t> gLineOfSightMarks;
uint8_t gShowLineOfSight = 0;
uint8_t gShowAllDeposits = 0;

// The game-over test once objectives exist: a game ends when at most one team is left.
void CheckGameOver(int32_t, int, int) {
    int left = 0;
    for (int team = 0; team < kPlayerTeamCount; ++team) left += IsTeamPresent(team) ? 1 : 0;
    if (left == 0) gGameState = kGameStateLeaving;
}
// The real-time step of the victory countdown once objectives exist.
void TickVictoryCountdown() {}
// Centres the view on the unit once the map view scrolls.
void CenterViewOnUnit(UNITINFO*) {}
// The turn-start report of new units once the message log exists.
void ReportNewUnits(const int16_t*) {}
// Spreads the team's build budget once the build budget exists.
void ApportionTurnBudget(int) {}
// Creates count Knibs of the alien slot on the square.
void SpawnCreatures(int16_t x, int16_t y, int16_t count) {
    constexpr int32_t kKnib = 139;
    for (int i = 0; i < count; ++i) CreateUnit(kKnib, kAlienTeam, x, y, 0, 0, false);
}
// The delivered-flag counts and objective refresh once objectives exist.
void IncrementUnitTypeCount(int) {}
void DecrementUnitTypeCount(int) {}
void MarkObjectivesChanged() {}
// Counts a unit event for the statistics once statistics exist.
void RecordUnitEvent(int, UNITINFO*, UNITINFO*, int) {}
// Alerts the local player about a unit once the message log exists.
void ShowUnitAlert(UNITINFO*, int) {}
// Whether the game screen is up: not while it has no screen of its own.
bool IsGameScreenUp() { return false; }
// Forgets the unit being placed.
void ClearPlacementUnit(UNITINFO* unit) {
    if (gPlacementUnit.get() == unit) gPlacementUnit.release();
}
// What the game input reaches of operations that other issues build.
// The quit question once the Files menu exists: the player's choice stands confirmed.
bool ConfirmQuitGame(int) {
    gGameState = kGameStateLeaving;
    return true;
}
// The panel's Preferences (display toggles issue) will also redraw the game screen after
// the dialog; here it opens the game's settings dialog for the local team.
void OpenPreferences() { RunGameSettingsDialog(gLocalTeam); }
// The Files menu, saving and loading once the Files menu exists.
void OpenFilesMenu(int) {}
// The reports screen once it exists.
void ShowReportsScreen() {}
// The panel's display toggles once they exist.
void PressDisplayToggle(int) {}
// Lock Scan Range once the scan-range lock exists.
void ToggleLockScanRange() {}
// Will stop the selected unit for the turn once the unit's stop exists.
void StopSelectedUnit() {}
// Re-centres the doubled minimap's window once the minimap toggle exists.
void CenterMinimapWindow() {}
// The start-location click once the game start's choice exists.
void HandleStartLocationClick(int16_t, int16_t) {}
// Pause and resume (turn flow issue) will stop the game for the team; nothing resumes a
// pause yet, so none is taken.
void PauseGame(int) {}
// The zoomed minimap window ("2x") and the view toggles' buttons once the game screen has
// them: nothing to follow or to show.
uint8_t gMinimapZoom = 0;
void TrackMinimapZoomWindow(bool) {}
void UpdateViewButtons() {}
