/** @file gamescreen_fake.h Test fake of the game screen's operations that the game world
 *  calls: the number-key groups and the deferred screen updates, each counted or
 *  recorded. */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class UNITINFO;

/** How often the deferred updates were applied, and their flags at the last time. */
extern int gFakeDeferredApplies;
extern uint32_t gFakeLastDeferredFlags;

/** What IsUnitInView and IsTurnTimerExpired answer, and the units the view was centred on. */
extern bool gFakeUnitInView;
extern bool gFakeTurnTimerExpired;
extern std::vector<const UNITINFO*> gFakeCenteredUnits;

/** Zeroes every count (the unit is in view, the turn timer has time left). */
void ResetFakeGameScreen();


/** The new-unit reports (total count per call) and the turn budgets apportioned. */
extern std::vector<int> gFakeNewUnitReports;
extern int gFakeTurnBudgets;
/** The units the local player was alerted about, and the units selected. */
extern std::vector<const UNITINFO*> gFakeAlertedUnits;
/** The kinds of the alerts, in order. */
extern std::vector<int> gFakeUnitAlerts;
extern std::vector<const UNITINFO*> gFakeSelectedUnits;

#include <string>

/** The panel, tick and pause calls, as short lines ("panel-off", "turnpanel <id>",
 *  "autoselect <id>", "selectpause", "tick"). */
extern std::vector<std::string> gFakeScreenCalls;

/** How often the game screen's per-square grids were allocated and freed. */
