#include "tests/fakes/gamescreen_fake.h"

#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

int gFakeMapViewInvalidations = 0;
int gFakeMapAreaInvalidations = 0;
int gFakeHotkeyClears = 0;
int gFakeDeferredApplies = 0;
uint32_t gFakeLastDeferredFlags = 0;
bool gFakeUnitInView = true;
bool gFakeTurnTimerExpired = false;
std::vector<const UNITINFO*> gFakeCenteredUnits;
int gFakeSelectionPauseEnds = 0;
int gFakeUnitReleases = 0;
int gFakeActionMenuCloses = 0;

void ResetFakeGameScreen() {
    gFakeMapViewInvalidations = 0;
    gFakeMapAreaInvalidations = 0;
    gFakeHotkeyClears = 0;
    gFakeDeferredApplies = 0;
    gFakeLastDeferredFlags = 0;
    gFakeUnitInView = true;
    gFakeTurnTimerExpired = false;
    gFakeCenteredUnits.clear();
    gFakeSelectionPauseEnds = 0;
    gFakeUnitReleases = 0;
    gFakeActionMenuCloses = 0;
    gFakeOverlayMode = 0;
    gFakeShowsInOverlay = true;
    gFakeInSelection = true;
    gFakeScreenCalls.clear();
}

void InvalidateMapView() { ++gFakeMapViewInvalidations; }
void InvalidateMapArea(const UnitRect&, int16_t) { ++gFakeMapAreaInvalidations; }
void ClearUnitHotkey(SmartList*) { ++gFakeHotkeyClears; }
bool IsUnitInView(const UNITINFO*) { return gFakeUnitInView; }
void CenterViewOnUnit(UNITINFO* unit) { gFakeCenteredUnits.push_back(unit); }

void DeferredUiUpdate::apply() {
    ++gFakeDeferredApplies;
    gFakeLastDeferredFlags = flags;
    flags = 0;
    unit.release();
}

void EndSelectionPause() { ++gFakeSelectionPauseEnds; }
void ReleaseUnitAtSquare(UNITINFO*, int16_t, int16_t, int) { ++gFakeUnitReleases; }

std::vector<int> gFakeNewUnitReports;
int gFakeTurnBudgets = 0;

void ReportNewUnits(const int16_t* counts) {
    int total = 0;
    for (int type = 0; type < 142; ++type) total += counts[type];
    gFakeNewUnitReports.push_back(total);
}
void ApportionTurnBudget(int) { ++gFakeTurnBudgets; }
UNITINFO* PlaceNewUnit(uint8_t team, int32_t unitType, int16_t x, int16_t y, int) {
    return CreateUnit(unitType, team, x, y, 0, 0, false).as<UNITINFO>();  // the lists hold it
}

uint8_t gShowOverlay = 0;
uint8_t gShowLineOfSight = 0;
uint8_t gRevealAll = 0;
uint8_t gShowAllDeposits = 0;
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
std::vector<int> gFakeUnitAlerts;
void ShowUnitAlert(UNITINFO* unit, int kind) {
    gFakeAlertedUnits.push_back(unit);
    gFakeUnitAlerts.push_back(kind);
}
void SelectUnit(UNITINFO* unit) {
    gFakeSelectedUnits.push_back(unit);
    gSelectedUnit = unit;
}
void ClearScreenRegion(int) {}
bool IsGameScreenUp() { return false; }
void ClearPlacementUnit(UNITINFO*) {}


int gFakeOverlayMode = 0;
bool gFakeShowsInOverlay = true;
bool gFakeInSelection = true;

int GetMapOverlayMode() { return gFakeOverlayMode; }
bool ShowsInMapOverlay(const UNITINFO*) { return gFakeShowsInOverlay; }
bool IsInSelection(const UNITINFO*) { return gFakeInSelection; }


std::vector<std::string> gFakeScreenCalls;

void OpenUnitActionMenu(UNITINFO* unit) { gFakeScreenCalls.push_back("open " + std::to_string(unit->id)); }
void CloseUnitActionMenu(int clearButtons, int clearKeys) {
    ++gFakeActionMenuCloses;
    gFakeScreenCalls.push_back("close " + std::to_string(clearButtons) + " " + std::to_string(clearKeys));
}
void DisableUnitPanelButton() { gFakeScreenCalls.push_back("panel-off"); }
void RefreshTurnPanel(UNITINFO* unit) {
    gFakeScreenCalls.push_back(unit ? "turnpanel " + std::to_string(unit->id) : std::string("turnpanel none"));
}
void ResetBuildOrder(UNITINFO* unit) { gFakeScreenCalls.push_back("resetbuild " + std::to_string(unit->id)); }
void AdvanceAutoSelect(UNITINFO* unit) { gFakeScreenCalls.push_back("autoselect " + std::to_string(unit->id)); }
void BeginSelectionPause() { gFakeScreenCalls.push_back("selectpause"); }
int gFakeScreenGridAllocations = 0;
int gFakeScreenGridFrees = 0;
void AllocateGameScreenGrids() { ++gFakeScreenGridAllocations; }
void FreeGameScreenGrids() { ++gFakeScreenGridFrees; }
