/** @file gamescreen_fake.h Test fake of the game screen's operations that the game world
 *  calls: the game-over check, the victory countdown, the number-key
 *  groups and the deferred screen updates, each counted or recorded. */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class UNITINFO;

/** The turns CheckGameOver was asked about. */
extern std::vector<int32_t> gFakeGameOverTurns;
extern int gFakeVictoryTicks;
extern int gFakeHotkeyClears;
/** How often the deferred updates were applied, and their flags at the last time. */
extern int gFakeDeferredApplies;
extern uint32_t gFakeLastDeferredFlags;

/** What IsUnitInView and IsTurnTimerExpired answer, and the units the view was centred on. */
extern bool gFakeUnitInView;
extern bool gFakeTurnTimerExpired;
extern std::vector<const UNITINFO*> gFakeCenteredUnits;

/** Zeroes every count (the unit is in view, the turn timer has time left). */
void ResetFakeGameScreen();

/** Selection pauses ended and units released at squares. */
extern int gFakeSelectionPauseEnds;
extern int gFakeUnitReleases;

/** The unit events recorded (kind per call), the new-unit reports (total count per call)
 *  and the turn budgets apportioned. */
extern std::vector<int> gFakeUnitEventKinds;
extern std::vector<int> gFakeNewUnitReports;
extern int gFakeTurnBudgets;
/** Delivered flags counted per team slot (IncrementUnitTypeCount); the start records are a
 *  plain global that tests fill. */
extern int gFakeDeliveredFlags[7];
/** The unit events recorded: (team, kind) pairs in order. */
extern std::vector<std::pair<int, int>> gFakeUnitEvents;
/** How often the unit action popup was closed. */
extern int gFakeActionMenuCloses;
/** The units the local player was alerted about, and the units selected. */
extern std::vector<const UNITINFO*> gFakeAlertedUnits;
/** The kinds of the alerts, in order. */
extern std::vector<int> gFakeUnitAlerts;
extern std::vector<const UNITINFO*> gFakeSelectedUnits;
/** The delivered-flag count changes asked for: (team, +1 or -1) per call. */
extern std::vector<std::pair<int32_t, int>> gFakeUnitTypeCountChanges;


/** The delivered-flag count changes (+1 up, -1 down) and objective refreshes. */
extern int gFakeDeliveredFlagChanges;
extern int gFakeObjectiveRefreshes;
#include <string>

/** The action-popup, panel, build-order and tick calls, as short lines ("open <id>",
 *  "close 1 1", "panel-off", "turnpanel <id>", "resetbuild <id>", "autoselect <id>",
 *  "selectpause", "tick"). */
extern std::vector<std::string> gFakeScreenCalls;

/** How often the game screen's per-square grids were allocated and freed. */
