/** @file gamescreen_fake.h Test fake of the game screen's operations that the game world
 *  calls: redraw requests, the game-over check, the victory countdown, the number-key
 *  groups and the deferred screen updates, each counted or recorded. */
#pragma once
#include <cstdint>
#include <vector>

class UNITINFO;

/** Whole-view and area redraw requests. */
extern int gFakeMapViewInvalidations;
extern int gFakeMapAreaInvalidations;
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

#include <string>

/** The action-popup, panel, build-order and tick calls, as short lines ("open <id>",
 *  "close 1 1", "panel-off", "turnpanel <id>", "resetbuild <id>", "autoselect <id>",
 *  "selectpause", "tick"). */
extern std::vector<std::string> gFakeScreenCalls;
