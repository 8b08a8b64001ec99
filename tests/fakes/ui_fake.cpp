#include "tests/fakes/ui_fake.h"

#include "world/neighbours.h"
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

std::vector<std::string> gFakeLoggedMessages;

void LogAndShowMessage(const char* text, int, UNITINFO*, int32_t) { gFakeLoggedMessages.push_back(text); }

std::vector<std::string> gFakeShownMessages;
bool gFakeCargoMenuOpen = false;
int gFakeCargoMenuRefreshes = 0;
int gFakeCargoMenuOpens = 0;

void ShowMessage(const char* text, int, int, int, int) { gFakeShownMessages.push_back(text); }
bool IsTransportActivateMenuOpen() { return gFakeCargoMenuOpen; }
void RefreshTransportActivateMenu() { ++gFakeCargoMenuRefreshes; }
void OpenTransportActivateMenu(UNITINFO*) {
    ++gFakeCargoMenuOpens;
    gFakeCargoMenuOpen = true;
}
