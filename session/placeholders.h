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

/** The control panel's Chat button. */
constexpr int32_t kPanelChatCode = 1016;

/** The team's mining station, else its first mobile, air-effect or building unit. */
UNITINFO* FindTeamFallbackUnit(int team);
/** The spy cam's view made anew from the main view (zoom 18, the same centre) and drawn. */
void ResetSpyCamView();
/** The computer team's start square and starting purchases when its map analysis chose
 *  none. */
void ChooseComputerStartFallback(int team);
/** The training text of the unit's type as a popup (training games). */
void ShowUnitTrainingText(UNITINFO* unit);
/** Whether a world is loaded (its drawing buffers exist). */
bool IsWorldLoaded();

// The game screen's turn flow, declared here for the callers of the least forms it
// replaced: pause, team views, display toggles, the Files menu and the game information.
#include "session/displaytoggles.h"
#include "session/filesmenu.h"
#include "session/gameinformation.h"
#include "session/pause.h"
#include "session/teamview.h"
// What the game input calls of operations that other issues build.
/** The reports screen (panel button Reports). */
void ShowReportsScreen();
/** The selected unit of the local team stops (no more orders this turn). */
void StopSelectedUnit();
