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

void RMT_SendTurnToken(int team, int fired, int32_t count) {
    gFakeMultiplayerCalls.push_back("token " + std::to_string(team) + " " + std::to_string(fired) + " " +
                                    std::to_string(count));
}

void RMT_SendUnitHit(UNITINFO* target, UNITINFO* attacker, int splash, int direction) {
    gFakeMultiplayerCalls.push_back("hit " + std::to_string(target->id) + " " + std::to_string(attacker->id) + " " +
                                    std::to_string(splash) + " " + std::to_string(direction));
}

void RMT_SendUnitCaptured(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("captured " + std::to_string(unit->id)); }

void RMT_SendSpawnHatched(int team, int32_t square) {
    gFakeMultiplayerCalls.push_back("hatched " + std::to_string(team) + " " + std::to_string(square));
}

void RMT_SendUnitCreated(int team, int32_t unitType, int32_t square, uint16_t id) {
    gFakeMultiplayerCalls.push_back("created " + std::to_string(team) + " " + std::to_string(unitType) + " " +
                                    std::to_string(square) + " " + std::to_string(id));
}

void RMT_SendTransferDone(UNITINFO* unit, UNITINFO* carrier, int kind) {
    gFakeMultiplayerCalls.push_back("transfer " + std::to_string(unit->id) + " " +
                                    std::to_string(carrier ? carrier->id : 0) + " " + std::to_string(kind));
}

void RMT_SendUnitDamage(UNITINFO* unit) {
    gFakeMultiplayerCalls.push_back("damage " + std::to_string(unit->id) + " " + std::to_string(unit->hits) + " " +
                                    std::to_string(unit->armor));
}

void RMT_SendUnitUpgraded(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("upgraded " + std::to_string(unit->id)); }
