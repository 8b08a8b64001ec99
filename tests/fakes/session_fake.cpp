#include "tests/fakes/session_fake.h"

#include <algorithm>

#include "tests/fakes/gamescreen_fake.h"
#include "ui/drawtarget.h"
#include "ui/sessionlinks.h"
#include "world/mapstate.h"
#include "world/neighbours.h"

std::vector<std::string> gFakeSessionCalls;
bool gFakeTimerExpired = false;
GameTimer gGameTimer;

void GameTimer::onExpired() {}
void GameTimer::pause() { gFakeSessionCalls.push_back("pause"); }
void GameTimer::resume() { gFakeSessionCalls.push_back("resume"); }
void GameTimer::update() { gFakeSessionCalls.push_back("update"); }
void GameTimer::start(bool run) { gFakeSessionCalls.push_back(run ? "start" : "stop"); }
bool GameTimer::isExpired() { return gFakeTimerExpired; }

std::function<void()> gFakeBackgroundTick;

void RunBackgroundTick(int full, int timers) {
    gFakeSessionCalls.push_back("tick " + std::to_string(full) + " " + std::to_string(timers));
    if (gFakeBackgroundTick) gFakeBackgroundTick();
}

bool IsTurnTimerExpired() { return gFakeTurnTimerExpired; }
bool GameTick(int) {
    gFakeScreenCalls.push_back("tick");
    return true;
}
