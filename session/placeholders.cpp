// Least forms of game-session operations and state that the game reaches before their owners
// build them. Each says what it will do once built. They are weak definitions: the real
// operation (or a test's fake of it) replaces them at link time without a clash; delete a
// least form here when its real one lands.
#include "session/placeholders.h"

#include <algorithm>

#include "ui/drawtarget.h"
#include "ui/sessionlinks.h"
#include "world/mapstate.h"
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

// Will redraw the terrain of the current view's world rectangle and mark the view for
// presenting; no map is drawn yet.
[[gnu::weak]] void RedrawMapView() {}

// Will project every map corner under the rectangle for the current view (the tilted
// terrain); the flat view needs no projection, so only the redraw is passed on.
[[gnu::weak]] void DrawMapTiles(const Rect&, bool redraw) {
    if (redraw) RedrawMapView();
}

// Will search the projected corners for the squares at the view's edges; for the flat view
// they follow from the world rectangle: its first column and row one square further out
// unless already 0, its last within the map.
[[gnu::weak]] void FindViewEdgeSquare(const Rect& world, int32_t* firstColumn, int32_t* firstRow,
                                      int32_t* lastColumn, int32_t* lastRow) {
    constexpr int32_t kSquare = 64;
    *firstColumn = std::max(0, world.left / kSquare - 1);
    *firstRow = std::max(0, world.top / kSquare - 1);
    *lastColumn = std::clamp(world.right / kSquare, 0, std::max(0, gMapWidth - 1));
    *lastRow = std::clamp(world.bottom / kSquare, 0, std::max(0, gMapHeight - 1));
}

// Will read the local team's spy-cam slots; no spy cam can be placed yet.
[[gnu::weak]] bool IsSpyCamSlotInUse(int) { return false; }
