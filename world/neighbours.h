/** @file neighbours.h What the game world asks of the layers above it: operations of the user
 *  interface, the game session and the multiplayer subsystem that unit code calls. The world
 *  declares them here and their owners implement them; the declarations stay here, so that
 *  the world never includes a higher layer's header (what it asks of the computer player is
 *  in world/computerplayer.h). It also brings in the terrain and unit path operations that
 *  movement bookkeeping calls; the multiplayer unit-message operations (RMT_*) are the
 *  multiplayer layer's. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/mapview.h"
#include "world/terrain.h"
#include "world/unitpath.h"
#include "core/arrays.h"

class SmartList;
class SmartPointer;
class UNITINFO;
struct TeamRecord;
struct UnitRect;

/** Gold cost of raising an attribute of a type by one upgrade step for the team, at least
 *  1 (user interface). */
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
/** Tells the other players that the unit starts entering the carrier (multiplayer). */
void RMT_SendUnitEntering(UNITINFO* unit, UNITINFO* carrier);

/** Marks the whole visible map view for redraw (game session). */
void InvalidateMapView();
/** Marks a map rectangle in pixels at a height for redraw (game session). */
void InvalidateMapArea(const UnitRect& area, int16_t height);
/** True when the game has ended (gGameState is then 3): a demonstration after its first
 *  turns, or a decided outcome (game session). */
bool CheckGameOver(int32_t turn, int firstTurn, int demo);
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
int ReleaseUnitAtSquare(UNITINFO* carrier, int16_t x, int16_t y, int mode);
/** Plays a unit voice out of the range first..last: the sound manager's playVoice (sound
 *  and movies). */
void PlayUnitVoice(int32_t first, int32_t last, int32_t flags);

class Complex;
/** The marker units of the local human team's planned sites (user interface). */
extern SmartList gBuildMarkers;
/** Build turns of a type for a team: 1 with quick building, else the team's turns of the
 *  type, scaled for computer teams by the opponent setting (user interface). */
int16_t GetBuildTurns(int32_t unitType, int team);
/** Adds whole units of material and gold to the complex's storage, never below 0, spread
 *  over the team's storage buildings in list order; asks for the panels' refresh (user
 *  interface). */
void AddToTeamStores(Complex* complex, int16_t materialUnits, int16_t goldUnits);
/** Whether building the type at the square adds to the team's mining (computer player). */
bool IsUsefulMiningSite(int32_t unitType, int team, int x, int y);
/** Switches the team's power consumers on or off to match its power (computer player). */
void BalanceTeamPower(int team);
/** Shows the turn-start message of new units from 142 counts by type (game session). */
void ReportNewUnits(const int16_t* counts);
/** Spreads the team's per-turn budget over its building units (game session). */
void ApportionTurnBudget(int team);
/** Build and mine messages to the other players: 67 build finished, 70 build queue, 89
 *  clearing started (the rubble as the unit's parent), 62 mine placed, 63 mine removed
 *  (multiplayer). */
void RMT_SendBuildFinished(UNITINFO* unit, uint16_t newId);
void RMT_SendBuildQueue(UNITINFO* unit, uint16_t firstId);
void RMT_SendClearingStarted(UNITINFO* unit, uint16_t firstId);
void RMT_SendMinePlaced(UNITINFO* unit, int32_t mineType, int32_t square, uint16_t mineId);
void RMT_SendMineRemoved(UNITINFO* unit, uint16_t mineId);
/** Values of StartLocation::status during the start-location choice. */
enum StartLocationStatus : int32_t {
    kStartAccepted = 0,
    kStartToChoose = 1,
    kStartInProximityZone = 2,   ///< inside another team's proximity zone
    kStartInExclusionZone = 3,   ///< inside another team's exclusion zone
    kStartKeptInProximity = 4,   ///< kept inside a proximity zone by the player's choice
    kStartWaitingForOthers = 5,  ///< network: waiting for the other players
    kStartCancelled = 6,
};
/** A team slot's start record: the landing cargo (entries each begin with a 32-bit unit
 *  type), the start square, the start gold left, the network set-up's value (0 once the
 *  start location is accepted) and the choice's status (StartLocationStatus). The game
 *  start writes them and the world's set-up reads them. */
struct StartLocation {
    SmartArray cargo{kStartCargoGrowStep, kStartCargoEntrySize};
    int16_t x = 0;
    int16_t y = 0;
    int16_t gold = 0;
    int16_t setupValue = 0;
    int32_t status = kStartAccepted;
    static constexpr int16_t kStartCargoGrowStep = 10;
    static constexpr uint16_t kStartCargoEntrySize = 4;
};
/** A clan-8 team's free purchases: ((start_gold / 3) + 18) / 3 turns spent on Engineers and
 *  Constructors in turn, each priced at its turns; appended to the list. How many were
 *  appended. The purchase menu and the computer's starting purchases call it. */
int AddStartingPurchases(int team, SmartArray& list);
/** The start records of team slots 0 to 6 (world/startlocations.cpp). */
constexpr int kStartLocationCount = 7;
extern StartLocation gStartLocations[kStartLocationCount];
/** Creates a unit of team slot 6 for the game on the square, with the id (0: the team's
 *  next free one) (game session). */
UNITINFO* PlaceNewUnit(uint8_t team, int32_t unitType, int16_t x, int16_t y, uint16_t id);
/** Creates count Knibs of team slot 6 on the square (game session). */
void SpawnCreatures(int16_t x, int16_t y, int16_t count);
/** Clears the team record's upgrade targets (user interface). */
void ClearTeamBlock(int team);
/** Adds the text with its unit and square (x low, y high) to the current team's message log
 *  and shows it as a popup; kind 0 unit events, 1 the reaction-fire report (user interface). */
void LogAndShowMessage(const char* text, int kind, UNITINFO* unit, int32_t square);
/** The unit events that the objectives and team statistics count. */
enum UnitEventKind : int {
    kUnitEventDestroyed = 1,  ///< destroyed, also lost inside a destroyed carrier
    kUnitEventCreated = 2,    ///< placed, built or hatched
    kUnitEventCaptureOld = 3, ///< captured (counted as kUnitEventCaptured; nothing sends it)
    kUnitEventCaptured = 4,   ///< captured, reported after the unit changed team
    kUnitEventObjectiveAdded = 5,  ///< one more objective-8 unit to deal with (nothing sends it)
    kUnitEventRecovered = 6,  ///< a disabled unit became active again
    kUnitEventFrozen = 7,
    kUnitEventThawed = 8,
    kUnitEventBoarded = 9,    ///< a unit of the local team boarded a carrier
    kUnitEventLeftCarrier = 10,
};
/** Counts a unit event (UnitEventKind) against the team (the former owner for captures);
 *  other is the other party, the killer or the unit itself (game session). */
void RecordUnitEvent(int team, UNITINFO* unit, UNITINFO* other, int kind);
/** Sends the reaction token naming the next team: message 46 (multiplayer). */
void RMT_SendTurnToken(int team, int fired, int32_t count);
/** Sends a hit of the target to its owner: message 60 (multiplayer). */
void RMT_SendUnitHit(UNITINFO* target, UNITINFO* attacker, int splash, int direction);
/** Tells the other players that the unit changed team: message 80 (multiplayer). */
void RMT_SendUnitCaptured(UNITINFO* unit);
/** Tells the other players that the infected unit hatched spawns for the team at the square:
 *  message 91 (multiplayer). */
void RMT_SendSpawnHatched(UNITINFO* unit, int team, int32_t square);
/** Tells the other players to create the same unit with the id: message 14 (multiplayer). */
void RMT_SendUnitCreated(int team, int32_t unitType, int32_t square, uint16_t id);
/** Whether a computer unit attacks the target: its planner is hostile to the target's team
 *  (a wild creature only for an infecting unit; an infected target never) (computer
 *  player). */
bool ShouldComputerAttack(const UNITINFO* attacker, const UNITINFO* target);
/** Starts the automatic survey task of a wild creature without a task (computer player). */
void StartAutoSurvey(UNITINFO* unit);
/** Closes the selected unit's action popup; with clearHotKeys also empties the hot-key
 *  table (game session). */
void CloseUnitActionMenu(int close, int clearHotKeys);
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
/** Mark styles of DrawSquareMark: the arrow's direction (0 north, 4 south). */
constexpr int kSquareMarkLowThreat = 0;
constexpr int kSquareMarkHighThreat = 4;
/** Draws a mark of the style in the shade (a display pixel) over the centre of the square in
 *  the main map view and shows it on the screen at once; nothing when the centre lies
 *  outside the view (user interface). */
void DrawSquareMark(uint32_t square, int style, uint16_t shade);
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
// Damage, firing and unit removal.
/** Clears a region of the current screen layout to the colour, the unit panels' windows to
 *  their saved pictures, and copies it to the screen unless flush is 0 (game session). */
void ClearScreenRegion(int region, uint16_t colour = 0, int16_t flush = 1);
/** Closes the build menus (user interface). */
void CloseBuildMenus();
/** Whether the game screen is up (game session). */
bool IsGameScreenUp();
/** Forgets the unit when the game screen is placing it (game session). */
void ClearPlacementUnit(UNITINFO* unit);
/** Moves the selection on to the next unit (game session). */
void AdvanceAutoSelect(UNITINFO* unit);
/** The unit left the game (computer player). */
void NotifyUnitRemoved(UNITINFO* unit);
/** Plays the sound of the unit's type for a sound event (sound and movies). */
void PlayUnitSound(UNITINFO* unit, int32_t event, int flag);
/** Network messages of combat (multiplayer): 90 infected, 57 frozen, 58 armor, 59 the
 *  outcome of a hit, 60 a hit for the target's owner, 61 an explosion, 14 a unit created. */
void RMT_SendUnitInfected(UNITINFO* target, UNITINFO* attacker);
void RMT_SendUnitFrozen(UNITINFO* unit, int16_t turns);
void RMT_SendUnitArmor(UNITINFO* unit, int16_t armor);
void RMT_SendUnitDestroyed(UNITINFO* target, UNITINFO* attacker, int16_t hits, int16_t shields, int16_t direction);
void RMT_SendExplosion(UNITINFO* unit);
/** The map view's projection (user interface): view centre in map pixels, tilt and height
 *  factors in 16.16 fixed point, and the viewing distance. */
struct MapViewProjection {
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t tilt = 0x10000;
    int32_t heightFactor = 0;
    int32_t distance = 1;
};
/** The current map view projection (user interface). */
const MapViewProjection& GetMapViewProjection();
/** Nesting depth of the second-view context; above 0 while the spy cam's view is being
 *  drawn (user interface). */
int GetMapDrawDepth();
/** The game session's show-all-deposits mode: deposit amounts of every square in view are
 *  drawn, seen or not (game session). */
extern uint8_t gShowAllDeposits;
/** Draws a text over a world point at a height, word-wrapped and centred in a box of size
 *  world pixels narrowed by inset view pixels, in the font that fits it (user interface). */
void DrawUnitFloatingText(int16_t x, int16_t y, int16_t z, int16_t size, const char* text, int16_t inset,
                          uint32_t colour);
/** Set when the game draws its images at half resolution (game session). */
extern uint8_t gReducedGraphics;
/** Non-zero when the unit could stand on the square as the type, the unit itself not in
 *  the way (unit availability). */
int CanUnitStandAt(const UNITINFO* unit, int16_t x, int16_t y, int32_t unitType);
/** A computer team learns that the square holds no more mines (computer player). */
void NoteSquareSweptForMines(int team, int16_t x, int16_t y);
/** The map overlay shown: 0 none (game session). */
int GetMapOverlayMode();
/** Whether the overlay shows the unit, and whether it is among the selected units (game
 *  session). */
bool ShowsInMapOverlay(const UNITINFO* unit);
bool IsInSelection(const UNITINFO* unit);

/** Shows a text to the player (user interface): modal as a message box that the player
 *  closes (kind 2 stays open when the turn time runs out), otherwise as a popup over the
 *  map's uncovered corner, with log also kept in the local team's message log; over a menu
 *  screen the box keeps only the network polled. Empty text shows nothing. */
void ShowMessage(const char* text, int kind, int modal, int overMenuScreen, int log);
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
/** The team's count of own mobile flags on own flag bases down or up by one (adding marks
 *  the objectives changed); objectives marked for re-evaluation (game session). */
void RemoveFlagAtBase(int team);
void AddFlagAtBase(int team);
void MarkObjectivesChanged();
struct UnitType;
/** Runs the modal unit status screen of the unit; 0 when it could not open (user
 *  interface). */
uint8_t ShowUnitStatusScreen(UNITINFO* unit);
/** Opens the build menu of a factory or constructor; true when a build was chosen (user
 *  interface). */
bool OpenBuildMenu(UNITINFO* unit);
/** The modal arming dialog of a self-destruct; true when the player armed and confirmed
 *  it (user interface). */
bool ConfirmSelfDestruct();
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

// The map views (user interface) are declared in world/mapview.h.
/** 1 when reduced graphics are on, and the control panel's team-colour toggle (user
 *  interface). */
extern uint8_t gReducedGraphics;
extern uint8_t gShowTeamColors;
/** Whether a unit of the type and team may stand at the square (all four squares for a
 *  2 x 2 type); flags 128 skips the terrain test (unit availability). */
bool CanPlaceUnitAt(int team, int32_t unitType, int16_t x, int16_t y, int flags);
