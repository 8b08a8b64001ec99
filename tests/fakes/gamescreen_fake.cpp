#include "tests/fakes/gamescreen_fake.h"

#include "session/gamestate.h"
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
std::vector<std::pair<int, int>> gFakeUnitEvents;
int gFakeActionMenuCloses = 0;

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
    gFakeUnitEvents.clear();
    gFakeActionMenuCloses = 0;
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

void RecordUnitEvent(int team, UNITINFO*, UNITINFO*, int kind) { gFakeUnitEvents.push_back({team, kind}); }

void CloseUnitActionMenu(int, int) { ++gFakeActionMenuCloses; }

int gFakeDeliveredFlagChanges = 0;
int gFakeObjectiveRefreshes = 0;

void DecrementUnitTypeCount(int) { --gFakeDeliveredFlagChanges; }
void IncrementUnitTypeCount(int) { ++gFakeDeliveredFlagChanges; }
void MarkObjectivesChanged() { ++gFakeObjectiveRefreshes; }
