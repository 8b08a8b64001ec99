/*
 * Stands in for the session's timer, ticks, pause and memory query by recording calls as text or
 * returning values a test sets. Timer calls, background ticks, pauses and renames share one
 * ordered list, so a test can check their order across kinds. GameTick writes to the game screen
 * fake's list instead. No function here clears the lists or restores the answers, so values carry
 * over between tests in one program unless the test resets them.
 */
#include "tests/fakes/session_fake.h"

#include <algorithm>

#include "tests/fakes/gamescreen_fake.h"
#include "ui/chatmenu.h"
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

// The line is recorded before the hook runs, so ticks made inside the hook follow the outer one in
// the list. A hook that ticks again re-enters itself and must limit its own depth.
void RunBackgroundTick(int full, int timers) {
    gFakeSessionCalls.push_back("tick " + std::to_string(full) + " " + std::to_string(timers));
    if (gFakeBackgroundTick) gFakeBackgroundTick();
}

bool IsTurnTimerExpired() { return gFakeTurnTimerExpired; }
bool GameTick(int) {
    gFakeScreenCalls.push_back("tick");
    return true;
}

// The quit question, the pause and the memory size of the interface's menus and dialogs.
bool gFakeQuitConfirmed = true;
// The cast comes before the shift so the arithmetic is 64-bit: 64 << 20 is 67108864 bytes, or 64
// MiB.
uint64_t gFakePhysicalMemory = uint64_t(64) << 20;
void PauseGame(int team) { gFakeSessionCalls.push_back("pausegame " + std::to_string(team)); }
uint64_t GetPhysicalMemorySize() { return gFakePhysicalMemory; }
// The unit information window and the rename field, recorded ("unitinfo <id>", "rename").
#include "world/unit.h"
void StartUnitRename() { gFakeSessionCalls.push_back("rename"); }
