#include "tests/fakes/multiplayer_fake.h"

#include "world/neighbours.h"
#include "world/unit.h"

std::vector<std::string> gFakeMultiplayerCalls;

void RMT_ReplayDeferred(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("replay " + std::to_string(unit->id)); }

void RMT_SendUnitTypeValues(int team, int unitType) {
    gFakeMultiplayerCalls.push_back("values " + std::to_string(team) + " " + std::to_string(unitType));
}

void RMT_SendTeamInfo(int team) { gFakeMultiplayerCalls.push_back("team " + std::to_string(team)); }

std::function<int(UNITINFO*, const uint8_t*, size_t)> gFakeApplyUnitMessage;

int RMT_ApplyUnitMessage(UNITINFO* unit, const uint8_t* message, size_t size) {
    gFakeMultiplayerCalls.push_back("apply " + std::to_string(unit->id));
    return gFakeApplyUnitMessage ? gFakeApplyUnitMessage(unit, message, size) : 1;
}

void RMT_Poll() { gFakeMultiplayerCalls.push_back("poll"); }

void RMT_SendUnitOrder(UNITINFO* unit, int32_t orders, int32_t state) {
    gFakeMultiplayerCalls.push_back("order " + std::to_string(unit->id) + " " + std::to_string(orders) + " " +
                                    std::to_string(state));
}

void RMT_SendUnitPath(UNITINFO* unit, int routeLeg) {
    gFakeMultiplayerCalls.push_back("path " + std::to_string(unit->id) + " " + std::to_string(routeLeg));
}

void RMT_SendWaypointReached(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("waypoint " + std::to_string(unit->id)); }

void RMT_SendUnitHalt(UNITINFO* unit, int value) {
    gFakeMultiplayerCalls.push_back("halt " + std::to_string(unit->id) + " " + std::to_string(value));
}

void RMT_SendUnitEvent(UNITINFO* unit, int event) {
    gFakeMultiplayerCalls.push_back("event " + std::to_string(unit->id) + " " + std::to_string(event));
}

void RMT_SendUnitEntering(UNITINFO* unit, UNITINFO* carrier) {
    gFakeMultiplayerCalls.push_back("entering " + std::to_string(unit->id) + " " + std::to_string(carrier->id));
}
