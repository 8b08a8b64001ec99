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


/** The closing pictures of a normal end (3514 and 3515). */
void ShowExitPictures();

/** The control panel's Chat button. */
constexpr int32_t kPanelChatCode = 1016;

/** The team's mining station, else its first mobile, air-effect or building unit. */
UNITINFO* FindTeamFallbackUnit(int team);
/** The computer team's start square and starting purchases when its map analysis chose
 *  none. */
void ChooseComputerStartFallback(int team);

// The game screen's turn flow, declared here for the callers of the least forms it
// replaced: pause, team views, display toggles, the Files menu and the game information.
#include "session/displaytoggles.h"
#include "session/filesmenu.h"
#include "session/gameinformation.h"
#include "session/pause.h"
#include "session/teamview.h"
