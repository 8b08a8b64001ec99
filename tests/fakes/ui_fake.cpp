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




std::vector<std::string> gFakeUiCalls;

void ShowUnitInfo(UNITINFO* unit) { gFakeUiCalls.push_back("unitinfo " + std::to_string(unit->id)); }
bool gFakeSelfDestructConfirmed = false;
int gFakeSelfDestructAsked = 0;
bool ConfirmSelfDestruct() {
    ++gFakeSelfDestructAsked;
    return gFakeSelfDestructConfirmed;
}

