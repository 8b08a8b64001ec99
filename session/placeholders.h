/** @file placeholders.h Game-session operations that this share of the session calls and
 *  that other issues build (the game screen's views and panels, victory, pause, the game
 *  start, the main menu, world files and saved games); session/placeholders.cpp holds their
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
/** The ten number-key groups: movement groups, or null (number-key groups). */
constexpr int kNumberKeyGroupCount = 10;
extern SmartList* gNumberKeyGroups[kNumberKeyGroupCount];
/** The placeholder of a unit waiting to leave its factory, while gFactoryExitPending is set
 *  (game screen). */
extern SmartPointer gFactoryExitUnit;
extern uint8_t gFactoryExitPending;

/** Sets up a new game from the settings (mode 6) or loads the saved game they name
 *  (mode 11); ends in gGameState 9 when the game can start. */
void StartGame(int mode);
/** Takes one input event on the game screen and acts on it. */
void HandleGameInput();
/** The main menu; never returns. */
[[noreturn]] void RunMainMenu();
/** The closing pictures of a normal end (3514 and 3515). */
void ShowExitPictures();

/** Ends the local team's pause (real-time play). */
void ResumeGame(int team);

/** The briefing menu after a campaign mission: the mission, the game time in seconds and 1
 *  won or 2 not won; 1 when the player went on, 0 when cancelled. */
int RunBriefingMenu(int16_t missionNumber, int32_t seconds, int result);
/** Stores and restores the team's view state in its team record. */
void SaveTeamView(int team);
void RestoreTeamView(int team);
/** Switches the screen layout (0 to 6) and restores the local team's view. */
void SwitchScreenLayout(int layout);
/** Shows the selected unit's panel. */
void DrawUnitInfoPanel(UNITINFO* unit);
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
/** Sets the view: what 0 zoom and tilt, 1 centre, 2 key scroll by steps. */
void SetMapView(int what, int32_t a, int32_t b, bool redraw);
/** Writes the square's coordinates and height into control-panel info fields 0 and 1. */
void ShowSquareInfo(int x, int y);
/** Clears the water-ripple effect of the game screen. */
void ClearWaterEffect();
/** The training text of the unit's type as a popup (training games). */
void ShowUnitTrainingText(UNITINFO* unit);
/** The message that tells how to move a finished unit out of its factory. */
void ShowFactoryExitHint(UNITINFO* unit);
/** One of the eleven display toggles of the game screen, by its panel button. */
void SetDisplayToggle(int button, bool on);
/** Whether a world is loaded (its drawing buffers exist). */
bool IsWorldLoaded();
