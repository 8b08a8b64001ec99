#include "tests/fakes/gamescreen_fake.h"

#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

std::vector<int32_t> gFakeGameOverTurns;
int gFakeVictoryTicks = 0;
int gFakeDeferredApplies = 0;
uint32_t gFakeLastDeferredFlags = 0;
bool gFakeUnitInView = true;
bool gFakeTurnTimerExpired = false;
std::vector<const UNITINFO*> gFakeCenteredUnits;
StartLocation gStartLocations[6];
int gFakeDeliveredFlags[kTeamSlotCount] = {};
int gFakeDeliveredFlagChanges = 0;
std::vector<std::pair<int, int>> gFakeUnitEvents;

void ResetFakeGameScreen() {
    gFakeGameOverTurns.clear();
    gFakeVictoryTicks = 0;
    gFakeDeferredApplies = 0;
    gFakeLastDeferredFlags = 0;
    gFakeUnitInView = true;
    gFakeTurnTimerExpired = false;
    gFakeCenteredUnits.clear();
    for (int& count : gFakeDeliveredFlags) count = 0;
    gFakeUnitEvents.clear();
    gFakeScreenCalls.clear();
}

void CheckGameOver(int32_t turn, int, int) { gFakeGameOverTurns.push_back(turn); }
void TickVictoryCountdown() { ++gFakeVictoryTicks; }
void CenterViewOnUnit(UNITINFO* unit) { gFakeCenteredUnits.push_back(unit); }



std::vector<int> gFakeUnitEventKinds;
std::vector<int> gFakeNewUnitReports;
int gFakeTurnBudgets = 0;

void ReportNewUnits(const int16_t* counts) {
    int total = 0;
    for (int type = 0; type < 142; ++type) total += counts[type];
    gFakeNewUnitReports.push_back(total);
}
void ApportionTurnBudget(int) { ++gFakeTurnBudgets; }
void SpawnCreatures(int16_t x, int16_t y, int16_t count) {
    constexpr int32_t kKnib = 139;
    for (int i = 0; i < count; ++i) CreateUnit(kKnib, kAlienTeam, x, y, 0, 0, false);
}
void IncrementUnitTypeCount(int team) {
    if (team >= 0 && team < kTeamSlotCount) ++gFakeDeliveredFlags[team];
    gFakeUnitTypeCountChanges.push_back({team, 1});
    ++gFakeDeliveredFlagChanges;
}
void RecordUnitEvent(int team, UNITINFO*, UNITINFO*, int kind) {
    gFakeUnitEventKinds.push_back(kind);
    gFakeUnitEvents.push_back({team, kind});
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
bool IsGameScreenUp() { return false; }
void ClearPlacementUnit(UNITINFO*) {}
std::vector<std::pair<int32_t, int>> gFakeUnitTypeCountChanges;

void DecrementUnitTypeCount(int team) {
    if (team >= 0 && team < kTeamSlotCount) --gFakeDeliveredFlags[team];
    gFakeUnitTypeCountChanges.push_back({team, -1});
    --gFakeDeliveredFlagChanges;
}



int gFakeObjectiveRefreshes = 0;

void MarkObjectivesChanged() { ++gFakeObjectiveRefreshes; }
std::vector<std::string> gFakeScreenCalls;

