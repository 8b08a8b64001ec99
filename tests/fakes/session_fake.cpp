#include "tests/fakes/session_fake.h"

#include <algorithm>

#include "ui/drawtarget.h"
#include "ui/sessionlinks.h"
#include "world/mapstate.h"

std::vector<std::string> gFakeSessionCalls;
bool gFakeTimerExpired = false;
GameTimer gGameTimer;

void GameTimer::pause() { gFakeSessionCalls.push_back("pause"); }
void GameTimer::resume() { gFakeSessionCalls.push_back("resume"); }
void GameTimer::update() { gFakeSessionCalls.push_back("update"); }
bool GameTimer::isExpired() { return gFakeTimerExpired; }

std::function<void()> gFakeBackgroundTick;

void RunBackgroundTick(int full, int timers) {
    gFakeSessionCalls.push_back("tick " + std::to_string(full) + " " + std::to_string(timers));
    if (gFakeBackgroundTick) gFakeBackgroundTick();
}

bool gFakeSpyCamSlots[8] = {};
std::vector<Rect> gFakeTileRects;

bool IsSpyCamSlotInUse(int slot) { return slot >= 0 && slot < 8 && gFakeSpyCamSlots[slot]; }
void DrawMapTiles(const Rect& world, bool) { gFakeTileRects.push_back(world); }
void FindViewEdgeSquare(const Rect& world, int32_t* firstColumn, int32_t* firstRow, int32_t* lastColumn,
                        int32_t* lastRow) {
    *firstColumn = std::max(0, world.left / 64);
    *firstRow = std::max(0, world.top / 64);
    *lastColumn = std::clamp(world.right / 64, 0, std::max(0, gMapWidth - 1));
    *lastRow = std::clamp(world.bottom / 64, 0, std::max(0, gMapHeight - 1));
}
