/** @file unitorders.h Unit orders from the game screen: the click handlers that the game input
 *  calls for each cursor kind, the selection sequences, and the two order entry points
 *  GiveMoveOrder and IssuePlayerOrder, which keep the work a new order interrupts and tell
 *  the other players of a network game. Main thread. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Sets the unit's target and destination and gives it the order (see IssuePlayerOrder);
 *  a state other than 24 clears the waypoints first; orders 22 leave the group. An attack
 *  (25) on an empty square gives a unit without shots no order. */
void GiveMoveOrder(int32_t orders, int32_t state, UNITINFO* unit, int16_t x, int16_t y);
/** Unwinds the orders the unit was carrying out, remembering the move, fire, build and
 *  unload to resume after the new order, stacks them round it, sends the order in a network
 *  game and, for the selected unit, plays its voice. */
void IssuePlayerOrder(UNITINFO* unit, int32_t orders, int32_t state);
/** Starts a planned path (state 25) with state 4; the group follows. */
void StartPlannedMove(UNITINFO* unit);
/** The first member of the unit's group, or null. */
UNITINFO* GetGroupLeader(const UNITINFO* unit);
/** The message about the unit's build or clearing in progress, or its finished unit. */
void ShowBuildProgress(UNITINFO* unit);
/** The unit type's description as a popup: a training game's text for a selected unit. */
void ShowUnitTrainingText(UNITINFO* unit);
/** The training text in training games; the build progress of a builder. */
void ShowUnitHints(UNITINFO* unit);
/** The voice for a newly selected unit. */
void PlaySelectionVoice(UNITINFO* unit);
/** Builds the unit's action list and opens its menu when it has actions; true then. */
bool OpenActionMenuIfAllowed(UNITINFO* unit);
/** Selects an own unit (menus, pause, hints, voice). */
void SelectOwnUnit(UNITINFO* unit);
/** Selects another team's unit (the next one on its square when it is already selected). */
void SelectForeignUnit(UNITINFO* unit);
/** The common test of clicks on units: false when the click only selected or edited the
 *  group (Shift adds an idle mobile unit, at most 8 members, or takes a member out). */
bool HandleUnitClick(UNITINFO* selected, UNITINFO* target, int16_t x, int16_t y);

/** The handlers of the cursor kinds. */
void HandleRepairClick(UNITINFO* unit, UNITINFO* target);
void HandleLoadClick(int16_t x, int16_t y, UNITINFO* unit);
void HandleOpenUnitClick(UNITINFO* selected, UNITINFO* target, int16_t x, int16_t y);
void HandleFireClick(int16_t x, int16_t y);
void HandleAttackClick(int16_t x, int16_t y);
void OrderGroupAttack(UNITINFO* unit, UNITINFO* target, int16_t x, int16_t y);
void HandleMoveCursorClick(int16_t x, int16_t y, UNITINFO* unit);
void HandleSelectClick(int16_t x, int16_t y, UNITINFO* own, UNITINFO* foreign, int32_t kind);
/** The move with a planned path; rightPress and rightRelease for the formation marks. */
void HandleMoveClick(int16_t x, int16_t y, bool rightPress, bool rightRelease);
/** 1 when it removed a planned site. */
int HandleBuildSiteClick(UNITINFO* unit, int16_t x, int16_t y, int cancel);
void HandleClearClick(UNITINFO* unit, int16_t x, int16_t y);
void HandlePlacementClick(UNITINFO* own, int16_t x, int16_t y, bool rightRelease, int32_t kind);
void HandleRightClick(int16_t x, int16_t y, UNITINFO* own, UNITINFO* foreign, int32_t kind);
/** The click on the map (region 94, or the spy-cam window acting as it) with the step's
 *  mouse bits and the cursor kind shown. */
void HandleMapClick(uint32_t mouseBits, int32_t kind);
