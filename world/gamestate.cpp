// The global game state that the game session owns and every game subsystem reads.
#include "world/gamestate.h"

#include "core/ticks.h"

int32_t gGameState = 0;
uint8_t gLocalTeam = 0;
uint8_t gTurnTeam = 0;
int32_t gTurnNumber = 0;
int16_t gTurnLimit = 1000;
uint8_t gPlayMode = kPlayTurnBased;
int32_t gRemotePlay = 0;
SmartPointer gSelectedUnit;
// Declared in neighbours.h: the game screen sets it, unit code and the saved game read it.
SmartPointer gPlacementUnit;
// The display modes that the game screen's toggles and code words set and the world's sight
// and deposit drawing read, and the line-of-sight marks the sight updates write.
uint8_t gShowLineOfSight = 0;
uint8_t gShowAllDeposits = 0;
std::vector<uint8_t> gLineOfSightMarks;
// The see-all code word sets it; the map view and sight tests read it.
uint8_t gRevealAll = 0;
// Set at start-up on a machine short of memory and by the settings dialog.
uint8_t gReducedGraphics = 0;
uint32_t gFrameStartTick = 0;
int32_t gFrameBudgetMs = kStartFrameBudgetMs;
int16_t gGameSpeed = 0;
uint8_t gAllSquaresVisible = 0;
uint8_t gKeepUnitStores = 0;
uint8_t gGamePaused = 0;
uint32_t gGameSeed = 0;
DeferredUiUpdate gDeferredUiUpdate;
uint8_t gShowRangeCircles = 0;
uint8_t gShowScanCircles = 0;
uint8_t gMinimapDirty = 0;
uint8_t gInKeepAlive = 0;
std::vector<int16_t> gCornerHeights;
GameClock gGameClock;

namespace {
constexpr uint32_t kMsPerSecond = 1000;
}

int32_t GameClock::elapsedSeconds() const { return int32_t(TicksSince(startTick) / kMsPerSecond) + savedSeconds; }
