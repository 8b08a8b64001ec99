// The turn timer and the modal loops' keep-alive in their least form, until the session's
// round loop and timers exist: the timer never runs out and pausing or resuming it changes
// nothing; the keep-alive has nothing to run, as no network game can be started yet.
#include "ui/sessionlinks.h"

GameTimer gGameTimer;

void GameTimer::pause() {}
void GameTimer::resume() {}
void GameTimer::update() {}
bool GameTimer::isExpired() { return false; }

void RunBackgroundTick(int, int) {}
