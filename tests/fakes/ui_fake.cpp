#include "tests/fakes/ui_fake.h"

#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/teams.h"

std::function<int16_t(const TeamRecord&, int, int)> gFakeUpgradeCost;

namespace {
constexpr int16_t kDefaultFakeCost = 10;
}

int16_t ComputeUpgradeCost(const TeamRecord& team, int unitType, int attribute) {
    if (gFakeUpgradeCost) return gFakeUpgradeCost(team, unitType, attribute);
    const UnitValues* base = team.catalogue ? team.catalogue->baseValues(unitType) : nullptr;
    return base && base->attribute(attribute) != 0 ? kDefaultFakeCost : 0;
}


#include "core/settings.h"
#include "core/smartobject.h"
#include "world/unitvalues.h"



int16_t GetBuildTurns(int32_t unitType, int team) {
    if (gSettings.getInt(kSettingQuickBuild) != 0) return 1;
    const UnitValues* values = GetUnitValues(gTeams[team], unitType);
    const int t = values ? values->turns : 0;
    if (gTeams[team].kind != kTeamComputer) return int16_t(t);
    switch (gSettings.getInt(kSettingOpponent)) {
    case 0: return int16_t(t * 5 / 4);
    case 4: return int16_t((4 * t + 2) / 5);
    case 5: return int16_t((2 * t + 1) / 3);
    default: return int16_t(t);
    }
}

void AddToTeamStores(Complex* complex, int16_t materialUnits, int16_t goldUnits) {
    constexpr int32_t kUnit = ResourceLedger::kStorageUnit;
    complex->material.storage += materialUnits * kUnit;
    if (complex->material.storage < 0) complex->material.storage = 0;
    complex->gold.storage += goldUnits * kUnit;
    if (complex->gold.storage < 0) complex->gold.storage = 0;
}
void ClearTeamBlock(int team) {
    if (team < 0 || team >= kTeamSlotCount) return;
    for (auto& row : gTeams[team].upgrade_targets) {
        for (int16_t& target : row) target = 0;
    }
}
void CloseBuildMenus() {}



bool gFakeCargoMenuOpen = false;
int gFakeCargoMenuRefreshes = 0;
int gFakeCargoMenuOpens = 0;

bool IsTransportActivateMenuOpen() { return gFakeCargoMenuOpen; }
void RefreshTransportActivateMenu() { ++gFakeCargoMenuRefreshes; }
void OpenTransportActivateMenu(UNITINFO*) {
    ++gFakeCargoMenuOpens;
    gFakeCargoMenuOpen = true;
}
std::vector<std::string> gFakeUiCalls;
bool gFakeBuildMenuChoice = false;

void ShowUnitStatusScreen(UNITINFO* unit) { gFakeUiCalls.push_back("status " + std::to_string(unit->id)); }
bool OpenBuildMenu(UNITINFO* unit) {
    gFakeUiCalls.push_back("buildmenu " + std::to_string(unit->id));
    return gFakeBuildMenuChoice;
}
bool gFakeSelfDestructConfirmed = false;
int gFakeSelfDestructAsked = 0;
bool ConfirmSelfDestruct() {
    ++gFakeSelfDestructAsked;
    return gFakeSelfDestructConfirmed;
}

