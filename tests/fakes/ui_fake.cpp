#include "tests/fakes/ui_fake.h"

#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"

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

std::vector<std::string> gFakeUiCalls;
bool gFakeBuildMenuChoice = false;

void ShowMessage(const char* text, int, int, int, int) { gFakeUiCalls.push_back(std::string("message ") + text); }
void ShowUnitStatusScreen(UNITINFO* unit) { gFakeUiCalls.push_back("status " + std::to_string(unit->id)); }
bool OpenBuildMenu(UNITINFO* unit) {
    gFakeUiCalls.push_back("buildmenu " + std::to_string(unit->id));
    return gFakeBuildMenuChoice;
}
void LoadUnitSprites(UnitType&, int32_t unitType) { gFakeUiCalls.push_back("sprites " + std::to_string(unitType)); }

MapViewState gMapView;
uint8_t gReducedGraphics = 0;
uint8_t gShowTeamColors = 0;
