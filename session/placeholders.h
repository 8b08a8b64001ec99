/** @file placeholders.h Game-session operations that this share of the session calls and
 *  that other issues build (the game screen's views and panels, the game-over sequence and
 *  the mission rules, pause, world files and saved games); session/placeholders.cpp holds their
 *  least forms, each doing what one custom single-player game needs. Main thread. */
#pragma once
#include <cstdint>

#include "core/resourceids.h"
#include "core/smartobject.h"

class UNITINFO;
struct UnitRect;

/** The game state stored in a loaded game (9 or 10), restored by its first team turn. */
extern int32_t gSavedGameState;
/** The campaign or scenario mission number, 0 in custom games (campaign menus). */
extern int16_t gMissionNumber;
/** Per unit type, the build restriction flags of the game (game set-up). */
extern int32_t gUnitTypeRestrictions[kUnitTypeCount];
/** The placeholder of a unit waiting to leave its factory, while gFactoryExitPending is set
 *  (game screen). */
extern SmartPointer gFactoryExitUnit;
extern uint8_t gFactoryExitPending;

/** The closing pictures of a normal end (3514 and 3515). */
void ShowExitPictures();

/** The panel's Preferences: the game's settings dialog for the local team. */
void OpenPreferences();
/** The control panel's Chat button. */
constexpr int32_t kPanelChatCode = 1016;
/** The Chat button: the chat menu in a network game, else the mission briefing or the
 *  game's description. */
void ShowGameInformation();
/** Ends the local team's pause (real-time play). */
void ResumeGame(int team);

/** Stores and restores the team's view state in its team record. */
void SaveTeamView(int team);
void RestoreTeamView(int team);
/** Switches the screen layout (0 to 6) and restores the local team's view. */
void SwitchScreenLayout(int layout);
/** The team's mining station, else its first mobile, air-effect or building unit. */
UNITINFO* FindTeamFallbackUnit(int team);
/** Centres the main view on a map point (pixels) at a height. */
void CenterViewOnPoint(int32_t x, int32_t y, int32_t height);
/** A unit to focus the team's view on: its mining station, else its first active mobile, air
 *  or effect, or building unit; null when it has none. */
UNITINFO* FindTeamHomeUnit(int team);
/** The spy cam's view made anew from the main view (zoom 18, the same centre) and drawn. */
void ResetSpyCamView();
/** The computer team's start square and starting purchases when its map analysis chose
 *  none. */
void ChooseComputerStartFallback(int team);
/** The training text of the unit's type as a popup (training games). */
void ShowUnitTrainingText(UNITINFO* unit);
/** One of the eleven display toggles of the game screen, by its panel button. */
void SetDisplayToggle(int button, bool on);
/** Whether a world is loaded (its drawing buffers exist). */
bool IsWorldLoaded();

// What the game input calls of operations that other issues build.
/** Asks whether to quit the game; true when the player confirmed (Files menu). */
bool ConfirmQuitGame(int mode);
/** The preferences dialog (display toggles and preferences). */
void OpenPreferences();
/** The Files menu (0), or its save (1) or load (2) branch at once. */
void OpenFilesMenu(int branch);
/** The reports screen (panel button Reports). */
void ShowReportsScreen();
/** One display toggle of the panel by its button code (1023-1031, 1033, 1034). */
void PressDisplayToggle(int code);
/** Lock Scan Range toggled and applied. */
void ToggleLockScanRange();
/** The selected unit of the local team stops (no more orders this turn). */
void StopSelectedUnit();
/** Re-centres the doubled minimap's window on the main view. */
void CenterMinimapWindow();
/** The zoomed minimap window ("2x", panel button 21) is shown; it follows the view. */
extern uint8_t gMinimapZoom;
void TrackMinimapZoomWindow(bool zoomed);
/** The display toggles' buttons show the current toggles. */
void UpdateViewButtons();
