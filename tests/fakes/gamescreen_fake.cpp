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

void CenterViewOnUnit(UNITINFO* unit) { gFakeCenteredUnits.push_back(unit); }



std::vector<int> gFakeNewUnitReports;
int gFakeTurnBudgets = 0;

void ReportNewUnits(const int16_t* counts) {
    int total = 0;
    for (int type = 0; type < 142; ++type) total += counts[type];
    gFakeNewUnitReports.push_back(total);
}
void ApportionTurnBudget(int) { ++gFakeTurnBudgets; }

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
bool IsGameScreenUp() { return false; }
void ClearPlacementUnit(UNITINFO*) {}





std::vector<std::string> gFakeScreenCalls;

