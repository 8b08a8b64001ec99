/** @file placeholders.h Game session state that the saved game and the world loader read
 *  and write but whose own modules are not built yet (game start, game screen, number-key
 *  groups, objectives, team turn). Their least forms are in placeholders.cpp, defined weak
 *  so that the real definitions replace them. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"
#include "core/resourceids.h"

/** The number of human teams at this machine when two or more, else 0 (game start). */
extern uint8_t gHotSeatPlayers;
/** The campaign or scenario mission number, 0 in custom games (campaign menus). */
extern int16_t gMissionNumber;
/** The game state stored in a loaded game, restored by the first team turn (team turn). */
extern int32_t gSavedGameState;
/** Per unit type, the build restriction flags of the game (game set-up). */
extern int32_t gUnitTypeRestrictions[kUnitTypeCount];
/** The ten number-key groups: movement groups, or null (number-key groups). */
constexpr int kNumberKeyGroupCount = 10;
extern SmartList* gNumberKeyGroups[kNumberKeyGroupCount];
/** The placeholder of a unit waiting to leave its factory, while gFactoryExitPending is set
 *  (game screen). */
extern SmartPointer gFactoryExitUnit;
extern uint8_t gFactoryExitPending;

/** Stores the team's view state in its record (game screen). */
void SaveTeamView(int team);
/** Clears the objectives, statistics and victory state of a game (objectives). */
void ResetObjectives();
/** The game screen's per-square drawing records of a world (map view). */
void AllocateGameScreenGrids();
void FreeGameScreenGrids();
