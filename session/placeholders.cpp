// Least forms of game session operations that are not built yet. Each is defined weak, so
// the module that builds the real one replaces it without a clash; delete a least form here
// when its real one lands.
#include "session/placeholders.h"

#define QEL2_LEAST_FORM __attribute__((weak))

// Set by the game start's count of human teams once it is built.
QEL2_LEAST_FORM uint8_t gHotSeatPlayers = 0;
// Set by the campaign and scenario menus once they are built.
QEL2_LEAST_FORM int16_t gMissionNumber = 0;
// Restored by the first team turn of a loaded game once it is built.
QEL2_LEAST_FORM int32_t gSavedGameState = 0;
// Filled by the game set-up once it is built: no type restricted.
QEL2_LEAST_FORM int32_t gUnitTypeRestrictions[kUnitTypeCount] = {};
// Kept by the number-key groups of the game screen once they are built.
QEL2_LEAST_FORM SmartList* gNumberKeyGroups[kNumberKeyGroupCount] = {};
QEL2_LEAST_FORM uint8_t gFactoryExitPending = 0;
// The factory-exit placeholder of the game screen (no weak form: it has a constructor).
SmartPointer gFactoryExitUnit;

// Will store the selected unit, view origin and zoom, toggles and layout in the record.
QEL2_LEAST_FORM void SaveTeamView(int) {}
// Will clear the objectives, statistics and victory countdown.
QEL2_LEAST_FORM void ResetObjectives() {}
// Will allocate and free the map view's per-square drawing records and column bytes.
QEL2_LEAST_FORM void AllocateGameScreenGrids() {}
QEL2_LEAST_FORM void FreeGameScreenGrids() {}
