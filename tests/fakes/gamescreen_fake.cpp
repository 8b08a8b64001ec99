/*
 * Defines the globals that stand for the game screen's state: counters, call logs and two settable
 * answers. ResetFakeGameScreen puts the counters and answers back to their starting values, so
 * gFakeUnitInView returns to true.
 */
#include "tests/fakes/gamescreen_fake.h"

#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

int gFakeDeferredApplies = 0;
uint32_t gFakeLastDeferredFlags = 0;
bool gFakeUnitInView = true;
bool gFakeTurnTimerExpired = false;

void ResetFakeGameScreen() {
    gFakeDeferredApplies = 0;
    gFakeLastDeferredFlags = 0;
    gFakeUnitInView = true;
    gFakeTurnTimerExpired = false;
    gFakeScreenCalls.clear();
    gFakeViewRequests.clear();
}

std::vector<FakeViewRequest> gFakeViewRequests;





std::vector<const UNITINFO*> gFakeSelectedUnits;





std::vector<std::string> gFakeScreenCalls;

