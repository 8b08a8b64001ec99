#include "tests/fakes/ui_fake.h"

#include "world/neighbours.h"
#include "world/unitcatalogue.h"
#include "world/teams.h"

std::function<int16_t(const TeamRecord&, int, int)> gFakeUpgradeCost;
int gFakeMessageLogClears = 0;

namespace {
constexpr int16_t kDefaultFakeCost = 10;
}

int16_t ComputeUpgradeCost(const TeamRecord& team, int unitType, int attribute) {
    if (gFakeUpgradeCost) return gFakeUpgradeCost(team, unitType, attribute);
    const UnitValues* base = team.catalogue ? team.catalogue->baseValues(unitType) : nullptr;
    return base && base->attribute(attribute) != 0 ? kDefaultFakeCost : 0;
}

void ClearMessageLog() { ++gFakeMessageLogClears; }

void ClearTeamBlock(int team) {
    if (team < 0 || team >= kTeamSlotCount) return;
    for (auto& row : gTeams[team].upgrade_targets) {
        for (int16_t& target : row) target = 0;
    }
}
