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

MapViewProjection gFakeMapProjection;
int gFakeMapDrawDepth = 0;
uint8_t gReducedGraphics = 0;

const MapViewProjection& GetMapViewProjection() { return gFakeMapProjection; }
int GetMapDrawDepth() { return gFakeMapDrawDepth; }

std::vector<std::string> gFakeLoggedMessages;

void LogAndShowMessage(const char* text, int, UNITINFO*, uint32_t) { gFakeLoggedMessages.push_back(text); }
