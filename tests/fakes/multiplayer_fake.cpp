#include "tests/fakes/multiplayer_fake.h"

#include "world/neighbours.h"
#include "world/unit.h"

std::vector<std::string> gFakeMultiplayerCalls;

void RMT_ReplayDeferred(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("replay " + std::to_string(unit->id)); }

void RMT_SendUnitTypeValues(int team, int unitType) {
    gFakeMultiplayerCalls.push_back("values " + std::to_string(team) + " " + std::to_string(unitType));
}

void RMT_SendTeamInfo(int team) { gFakeMultiplayerCalls.push_back("team " + std::to_string(team)); }
