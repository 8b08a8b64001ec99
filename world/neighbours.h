/** @file neighbours.h Operations of the user interface, the game session and the
 *  multiplayer subsystem that the game world calls, and those of the world's terrain and
 *  unit path modules that movement bookkeeping calls. Their owners implement them; this
 *  header declares them until the owning modules exist, and their declarations then move
 *  to the owners' headers. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The terrain and unit path operations that movement bookkeeping calls have their owners now.
#include "world/terrain.h"
#include "world/unitpath.h"

class SmartList;
class SmartPointer;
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

// What the coverage and visibility code reads and calls of the game screen.
/** The map overlay is on (control-panel toggle). */
extern uint8_t gShowOverlay;
/** The line-of-sight display mode is on. */
extern uint8_t gShowLineOfSight;
/** Every unit is drawn and treated as seen by the local team. */
extern uint8_t gRevealAll;
/** The unit the player is positioning for a build or an activation (none when none). */
extern SmartPointer gPlacementUnit;
/** Other teams' units whose range circles the map view draws. */
extern SmartList gFollowedEnemyUnits;
/** Per square (row order), 1 where the local team lost sight, 0 where it gained it. */
extern std::vector<uint8_t> gLineOfSightMarks;
/** The overlay's count per square of units whose weapons reach it ([x][y]); empty while no
 *  overlay is kept. */
extern MapByteGrid gAttackGrid;
/** Refreshes the square's overlay cell and marks the squares round it for redraw. */
void InvalidateMapSquare(uint32_t square);
/** Redraws the visible map at once. */
void RedrawMapView();
/** With the overlay on, rebuilds its cells and redraws the map view. */
void RefreshMapOverlay();
/** Alerts the local player about a unit (kind 0: an enemy came into range). */
void ShowUnitAlert(UNITINFO* unit, int kind);
/** Makes the unit the selected unit (game session). */
void SelectUnit(UNITINFO* unit);

// What the coverage and visibility code tells the computer player.
/** The team spotted the unit: a computer team's planner and tasks learn of it. */
void NotifyUnitSpotted(UNITINFO* unit, int team);
/** Queues an urgent threat update for the unit unless one is pending. */
void QueueThreatUpdate(UNITINFO* unit);
/** A computer team forgets that it swept the square for mines. */
void ForgetSweptSquare(uint32_t square, int team);
/** A computer team's planner marks the square explored. */
void NoteSquareSeenByComputer(uint32_t square, int team);
/** Sizes and clears the team's combat maps (or marks the record unused). */
void ResetCombatMaps(int team);
/** Takes the unit's old contribution off the team's combat maps and adds the current one
 *  at the square. */
void UpdateCombatFootprint(UNITINFO* unit, uint32_t square, int team);

/** Plays an effect sound (sound and movies). */
void PlayEffectSound(int32_t id);

// What the coverage and end-of-turn code tells the other players.
/** Tells the other players to stop the unit at once (multiplayer). */
void RMT_SendEmergencyStop(UNITINFO* unit);
/** Tells the other players that every unit is idle (multiplayer). */
void RMT_SyncUnitsIdle();
