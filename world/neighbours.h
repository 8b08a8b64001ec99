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

/** Adds the text with its unit and square (x low, y high) to the current team's message log
 *  and shows it as a popup; kind 0 unit events, 1 the reaction-fire report (user interface). */
void LogAndShowMessage(const char* text, int kind, UNITINFO* unit, int32_t square);
/** Counts a unit event of a kind for the statistics and objectives (game session). */
void RecordUnitEvent(int team, UNITINFO* unit, UNITINFO* other, int kind);
/** Sends the reaction token naming the next team: message 46 (multiplayer). */
void RMT_SendTurnToken(int team, int fired, int32_t count);
/** Sends a hit of the target to its owner: message 60 (multiplayer). */
void RMT_SendUnitHit(UNITINFO* target, UNITINFO* attacker, int splash, int direction);
/** Tells the other players that the unit changed team: message 80 (multiplayer). */
void RMT_SendUnitCaptured(UNITINFO* unit);
/** Tells the other players that an infected unit hatched spawns for the team at the square:
 *  message 91 (multiplayer). */
void RMT_SendSpawnHatched(int team, int32_t square);
/** Tells the other players to create the same unit with the id: message 14 (multiplayer). */
void RMT_SendUnitCreated(int team, int32_t unitType, int32_t square, uint16_t id);
/** Whether the computer team attacks units of the target's team (computer player). */
bool ShouldComputerAttack(int team, const UNITINFO* target);
/** Starts the automatic survey task of a wild creature without a task (computer player). */
void StartAutoSurvey(UNITINFO* unit);
/** Closes the selected unit's action popup; with clearHotKeys also empties the hot-key
 *  table (game session). */
void CloseUnitActionMenu(int close, int clearHotKeys);

/** Shows a text to the player: modal as a message box, otherwise as a popup, with log also
 *  in the local team's message log (user interface). */
void ShowMessage(const char* text, int kind, int modal, int redrawMode, int log);
/** Whether the modeless menu of a carrier's cargo is open; its list rebuilt; the menu
 *  opened for a carrier (user interface). */
bool IsTransportActivateMenuOpen();
void RefreshTransportActivateMenu();
void OpenTransportActivateMenu(UNITINFO* carrier);
/** Plays the sound of the unit's type for a sound event: the sound manager's
 *  playUnitSound (sound and movies). */
void PlayUnitSound(UNITINFO* unit, int32_t event, int flag);
/** The unit's entry into the carrier ended with the kind: message 75 (multiplayer). */
void RMT_SendTransferDone(UNITINFO* unit, UNITINFO* carrier, int kind);
/** The unit's hits and armor: message 73; the unit reached its team's values: message 74
 *  (multiplayer). */
void RMT_SendUnitDamage(UNITINFO* unit);
void RMT_SendUnitUpgraded(UNITINFO* unit);
/** A unit left the game or its team: the computer players learn of it; a team spotted a
 *  unit (computer player). */
void NotifyUnitRemoved(UNITINFO* unit);
void NotifyUnitSpotted(UNITINFO* unit, int team);
/** Takes the unit's contribution off the team's combat maps (computer player). */
void RemoveCombatFootprint(UNITINFO* unit, int team);
/** The team's count of delivered flags down or up by one; objectives marked for refresh
 *  (game session). */
void DecrementUnitTypeCount(int team);
void IncrementUnitTypeCount(int team);
void MarkObjectivesChanged();
/** Whether the square touches the unit (any of its four squares for a 2 x 2 unit)
 *  (computer player). */
bool IsSquareAdjacentToUnit(int x, int y, const UNITINFO* unit);
