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
std::vector<const UNITINFO*> gFakeCenteredUnits;

void ResetFakeGameScreen() {
    gFakeDeferredApplies = 0;
    gFakeLastDeferredFlags = 0;
    gFakeUnitInView = true;
    gFakeTurnTimerExpired = false;
    gFakeCenteredUnits.clear();
    gFakeScreenCalls.clear();
}

bool IsUnitInView(const UNITINFO*) { return gFakeUnitInView; }
void CenterViewOnUnit(UNITINFO* unit) { gFakeCenteredUnits.push_back(unit); }

void DeferredUiUpdate::apply() {
    ++gFakeDeferredApplies;
    gFakeLastDeferredFlags = flags;
    flags = 0;
    unit.release();
}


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

uint8_t gShowLineOfSight = 0;
uint8_t gShowAllDeposits = 0;
std::vector<uint8_t> gLineOfSightMarks;
std::vector<const UNITINFO*> gFakeAlertedUnits;
std::vector<const UNITINFO*> gFakeSelectedUnits;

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





std::vector<std::string> gFakeScreenCalls;

void DisableUnitPanelButton() { gFakeScreenCalls.push_back("panel-off"); }
void RefreshTurnPanel(UNITINFO* unit) {
    gFakeScreenCalls.push_back(unit ? "turnpanel " + std::to_string(unit->id) : std::string("turnpanel none"));
}
void AdvanceAutoSelect(UNITINFO* unit) { gFakeScreenCalls.push_back("autoselect " + std::to_string(unit->id)); }

