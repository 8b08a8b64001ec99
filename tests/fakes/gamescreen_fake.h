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

/** What IsUnitInView and IsTurnTimerExpired answer. */
extern bool gFakeUnitInView;
extern bool gFakeTurnTimerExpired;

/** The main view's move requests (SetMapView kind and values), in order. */
struct FakeViewRequest {
    int kind;
    int32_t a, b;
};
extern std::vector<FakeViewRequest> gFakeViewRequests;

/** Zeroes every count (the unit is in view, the turn timer has time left). */
void ResetFakeGameScreen();

/** The units selected. */
extern std::vector<const UNITINFO*> gFakeSelectedUnits;

#include <string>

/** The panel, tick and pause calls, as short lines ("panel-off", "turnpanel <id>",
 *  "autoselect <id>", "selectpause", "tick"). */
extern std::vector<std::string> gFakeScreenCalls;

/** How often the game screen's per-square grids were allocated and freed. */
