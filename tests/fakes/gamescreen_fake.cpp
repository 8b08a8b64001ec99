#include "tests/fakes/gamescreen_fake.h"

#include "session/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"

int gFakeMapViewInvalidations = 0;
int gFakeMapAreaInvalidations = 0;
std::vector<int32_t> gFakeGameOverTurns;
int gFakeVictoryTicks = 0;
int gFakeHotkeyClears = 0;
int gFakeDeferredApplies = 0;
uint32_t gFakeLastDeferredFlags = 0;
bool gFakeUnitInView = true;
bool gFakeTurnTimerExpired = false;
std::vector<const UNITINFO*> gFakeCenteredUnits;
int gFakeSelectionPauseEnds = 0;
int gFakeUnitReleases = 0;

void ResetFakeGameScreen() {
    gFakeMapViewInvalidations = 0;
    gFakeMapAreaInvalidations = 0;
    gFakeGameOverTurns.clear();
    gFakeVictoryTicks = 0;
    gFakeHotkeyClears = 0;
    gFakeDeferredApplies = 0;
    gFakeLastDeferredFlags = 0;
    gFakeUnitInView = true;
    gFakeTurnTimerExpired = false;
    gFakeCenteredUnits.clear();
    gFakeSelectionPauseEnds = 0;
    gFakeUnitReleases = 0;
}

void InvalidateMapView() { ++gFakeMapViewInvalidations; }
void InvalidateMapArea(const UnitRect&, int16_t) { ++gFakeMapAreaInvalidations; }
void CheckGameOver(int32_t turn, int, int) { gFakeGameOverTurns.push_back(turn); }
void TickVictoryCountdown() { ++gFakeVictoryTicks; }
void ClearUnitHotkey(SmartList*) { ++gFakeHotkeyClears; }
bool IsUnitInView(const UNITINFO*) { return gFakeUnitInView; }
void CenterViewOnUnit(UNITINFO* unit) { gFakeCenteredUnits.push_back(unit); }
bool IsTurnTimerExpired() { return gFakeTurnTimerExpired; }

void DeferredUiUpdate::apply() {
    ++gFakeDeferredApplies;
    gFakeLastDeferredFlags = flags;
    flags = 0;
    unit.release();
}

void EndSelectionPause() { ++gFakeSelectionPauseEnds; }
void ReleaseUnitAtSquare(UNITINFO*, int16_t, int16_t, int) { ++gFakeUnitReleases; }

uint8_t gShowOverlay = 0;
uint8_t gShowLineOfSight = 0;
uint8_t gRevealAll = 0;
SmartPointer gPlacementUnit;
SmartList gFollowedEnemyUnits;
std::vector<uint8_t> gLineOfSightMarks;
MapByteGrid gAttackGrid;
int gFakeSquareInvalidations = 0;
int gFakeMapRedraws = 0;
int gFakeOverlayRefreshes = 0;
std::vector<const UNITINFO*> gFakeAlertedUnits;
std::vector<const UNITINFO*> gFakeSelectedUnits;

void InvalidateMapSquare(uint32_t) { ++gFakeSquareInvalidations; }
void RedrawMapView() { ++gFakeMapRedraws; }
void RefreshMapOverlay() { ++gFakeOverlayRefreshes; }
void ShowUnitAlert(UNITINFO* unit, int) { gFakeAlertedUnits.push_back(unit); }
void SelectUnit(UNITINFO* unit) {
    gFakeSelectedUnits.push_back(unit);
    gSelectedUnit = unit;
}
