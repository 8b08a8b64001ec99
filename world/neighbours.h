/** @file neighbours.h Operations of the user interface, the game session and the
 *  multiplayer subsystem that the game world calls, and those of the world's terrain and
 *  unit path modules that movement bookkeeping calls. Their owners implement them; this
 *  header declares them until the owning modules exist, and their declarations then move
 *  to the owners' headers. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>

// The terrain and unit path operations that movement bookkeeping calls have their owners now.
#include "world/terrain.h"
#include "world/unitpath.h"

class SmartList;
class UNITINFO;
struct TeamRecord;
struct UnitRect;

/** Gold cost of raising an attribute of a type by one upgrade step for the team; 0 when
 *  the base value is 0 (user interface). */
int16_t ComputeUpgradeCost(const TeamRecord& team, int unitType, int attribute);
/** Empties the six team message logs (user interface). */
void ClearMessageLog();
/** Hands a new unit the network messages that arrived for its id before it existed
 *  (multiplayer). */
void RMT_ReplayDeferred(UNITINFO* unit);
/** Sends one unit type's current values of a team to the other players (multiplayer). */
void RMT_SendUnitTypeValues(int team, int unitType);
/** Sends the team's record values and name to the other players (multiplayer). */
void RMT_SendTeamInfo(int team);

/** Applies one received message to the unit; 0 when the unit cannot take it yet, and the
 *  message then stays pending (multiplayer). */
int RMT_ApplyUnitMessage(UNITINFO* unit, const uint8_t* message, size_t size);
/** Runs the network state machine once (multiplayer). */
void RMT_Poll();
/** Sends the unit's orders and state to the other players: message 53 (multiplayer). */
void RMT_SendUnitOrder(UNITINFO* unit, int32_t orders, int32_t state);
/** Sends the unit's path (none when it has none): message 38 (multiplayer). */
void RMT_SendUnitPath(UNITINFO* unit, int routeLeg);
/** Tells the other players that the unit reached its first waypoint: message 56. */
void RMT_SendWaypointReached(UNITINFO* unit);
/** Sends a unit halt with the unit's pixel position and the value: message 41. */
void RMT_SendUnitHalt(UNITINFO* unit, int value);
/** Sends a unit event with the unit's square (multiplayer). */
void RMT_SendUnitEvent(UNITINFO* unit, int event);

/** Marks the whole visible map view for redraw (game session). */
void InvalidateMapView();
/** Marks a map rectangle in pixels at a height for redraw (game session). */
void InvalidateMapArea(const UnitRect& area, int16_t height);
/** Ends the game when its conditions hold for the turn (game session). */
void CheckGameOver(int32_t turn, int flagA, int flagB);
/** Advances the victory countdown by one real-time step (game session). */
void TickVictoryCountdown();
/** Removes a movement group from the number-key unit slots (game session). */
void ClearUnitHotkey(SmartList* group);
/** Whether the unit's square (2 x 2 for a large unit) lies inside the visible map
 *  rectangle (game session). */
bool IsUnitInView(const UNITINFO* unit);
/** Scrolls the main view so that the unit stands in its centre (game session). */
void CenterViewOnUnit(UNITINFO* unit);
/** Whether the turn timer has no time left or the game is leaving (game session). */
bool IsTurnTimerExpired();

class MapByteGrid;
/** Sets threatened squares of the rectangle (right and bottom exclusive) to 0 in the
 *  unit's passability grid, by the caution level (computer player). */
void MaskThreatenedSquares(MapByteGrid& grid, UNITINFO* unit, int32_t caution, int left, int top, int right,
                           int bottom);
/** Whether the square is dangerous for the unit at the caution level (computer player). */
bool IsSquareDangerousForUnit(UNITINFO* unit, int x, int y, int32_t caution);

/** Ends the pause that selecting a unit started (game session). */
void EndSelectionPause();
/** The carrier or factory lets out the held unit waiting at the square (game session). */
void ReleaseUnitAtSquare(UNITINFO* carrier, int16_t x, int16_t y, int mode);
/** Plays a unit voice out of the range first..last: the sound manager's playVoice (sound
 *  and movies). */
void PlayUnitVoice(int32_t first, int32_t last, int32_t flags);

struct UnitType;
/** Shows a message box over the game screen (user interface). */
void ShowMessage(const char* text, int kind, int buttons, int a, int b);
/** Opens the unit status screen of the unit (user interface). */
void ShowUnitStatusScreen(UNITINFO* unit);
/** Opens the build menu of a factory or constructor; true when a build was chosen (user
 *  interface). */
bool OpenBuildMenu(UNITINFO* unit);
/** Loads a type's images for the current zoom into its row (user interface). */
void LoadUnitSprites(UnitType& row, int32_t unitType);
/** Opens and closes the selected unit's action popup; closing with clearKeys empties the
 *  hot keys too (game session). */
void OpenUnitActionMenu(UNITINFO* unit);
void CloseUnitActionMenu(int clearButtons, int clearKeys);
/** Unit panel and turn panel updates (game session). */
void DisableUnitPanelButton();
void RefreshTurnPanel(UNITINFO* unit);
/** Stops the unit's build in progress (game session). */
void ResetBuildOrder(UNITINFO* unit);
/** Selects the next unit that can still act (game session). */
void AdvanceAutoSelect(UNITINFO* unit);
/** Pauses while a unit's dialog is open (game session). */
void BeginSelectionPause();
/** Runs one game tick; true when it ran (game session). */
bool GameTick(int mode);

/** The active map view of the game screen (user interface): zoom value, the map pixel at
 *  the view's top left, 16.16 map pixels per screen pixel, the screen pixel of that corner
 *  and the 16.16 vertical factor of ground-cover sprites. */
struct MapViewState {
    int32_t zoom = 64;
    int32_t mapLeft = 0;
    int32_t mapTop = 0;
    int32_t scale = 65536;
    int32_t screenLeft = 0;
    int32_t screenTop = 0;
    int32_t verticalFactor = 65536;
};
extern MapViewState gMapView;
/** 1 when reduced graphics are on, and the control panel's team-colour toggle (user
 *  interface). */
extern uint8_t gReducedGraphics;
extern uint8_t gShowTeamColors;
/** Whether a unit of the type and team may stand at the square (all four squares for a
 *  2 x 2 type); flags 128 skips the test (computer player). */
bool CanPlaceUnitAt(int team, int32_t unitType, int16_t x, int16_t y, int flags);
