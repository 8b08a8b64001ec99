#include "tests/fakes/gamescreen_fake.h"

#include "session/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"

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
    gFakeScreenCalls.clear();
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

std::vector<std::string> gFakeScreenCalls;

void OpenUnitActionMenu(UNITINFO* unit) { gFakeScreenCalls.push_back("open " + std::to_string(unit->id)); }
void CloseUnitActionMenu(int clearButtons, int clearKeys) {
    gFakeScreenCalls.push_back("close " + std::to_string(clearButtons) + " " + std::to_string(clearKeys));
}
void DisableUnitPanelButton() { gFakeScreenCalls.push_back("panel-off"); }
void RefreshTurnPanel(UNITINFO* unit) { gFakeScreenCalls.push_back("turnpanel " + std::to_string(unit->id)); }
void ResetBuildOrder(UNITINFO* unit) { gFakeScreenCalls.push_back("resetbuild " + std::to_string(unit->id)); }
void AdvanceAutoSelect(UNITINFO* unit) { gFakeScreenCalls.push_back("autoselect " + std::to_string(unit->id)); }
void BeginSelectionPause() { gFakeScreenCalls.push_back("selectpause"); }
bool GameTick(int) {
    gFakeScreenCalls.push_back("tick");
    return true;
}
