// Least forms of game-session operations and state that the game reaches before their owners
// build them. Each says what it will do once built. They are weak definitions: the real
// operation (or a test's fake of it) replaces them at link time without a clash; delete a
// least form here when its real one lands.
#include "session/placeholders.h"

#include "world/neighbours.h"

// Will mark the whole visible main view (and an open second view) for redraw; no map is
// shown yet, so nothing needs redrawing.
[[gnu::weak]] void InvalidateMapView() {}

// Set by the game start's count of human teams once it is built.
[[gnu::weak]] uint8_t gHotSeatPlayers = 0;
// Set by the campaign and scenario menus once they are built.
[[gnu::weak]] int16_t gMissionNumber = 0;
// Restored by the first team turn of a loaded game once it is built.
[[gnu::weak]] int32_t gSavedGameState = 0;
// Filled by the game set-up once it is built: no type restricted.
[[gnu::weak]] int32_t gUnitTypeRestrictions[kUnitTypeCount] = {};
// Kept by the number-key groups of the game screen once they are built.
[[gnu::weak]] SmartList* gNumberKeyGroups[kNumberKeyGroupCount] = {};
[[gnu::weak]] uint8_t gFactoryExitPending = 0;
// The factory-exit placeholder of the game screen (not weak: it has a constructor).
SmartPointer gFactoryExitUnit;

// Will store the selected unit, view origin and zoom, toggles and layout in the record.
[[gnu::weak]] void SaveTeamView(int) {}
// Will clear the objectives, statistics and victory countdown.
[[gnu::weak]] void ResetObjectives() {}
// Will allocate and free the map view's per-square drawing records and column bytes.
[[gnu::weak]] void AllocateGameScreenGrids() {}
[[gnu::weak]] void FreeGameScreenGrids() {}
