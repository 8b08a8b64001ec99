/*
 * Prices squares by position alone, whatever the other arguments, and logs path orders without
 * changing the unit.
 */
#include "tests/fakes/paths_fake.h"

#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"

std::map<std::pair<int, int>, uint16_t> gFakeSquareCosts;
bool gFakeNextSquareClearing = false;
std::vector<std::string> gFakePathCalls;

namespace {
constexpr uint16_t kPlainCost = 4;
}

void ResetFakePaths() {
    gFakeSquareCosts.clear();
    gFakeNextSquareClearing = false;
    gFakePathCalls.clear();
}

uint16_t GetSquareMoveCost(int32_t, int, int x, int y, uint32_t) {
    // Comes before the table lookup, so an entry outside the map still answers 0. On the map, a
    // listed cost of 0 is returned as it stands and does not fall back to 4.
    if (!IsOnMap(x, y)) return 0;
    const auto found = gFakeSquareCosts.find({x, y});
    return found == gFakeSquareCosts.end() ? kPlainCost : found->second;
}

bool IsNextSquareClearing(int, int, int, int, bool) { return gFakeNextSquareClearing; }

void CancelUnitPathMove(UNITINFO* unit) { gFakePathCalls.push_back("cancel " + std::to_string(unit->id)); }

void GiveUnitStepPath(UNITINFO* unit, int direction) {
    gFakePathCalls.push_back("step " + std::to_string(unit->id) + " " + std::to_string(direction));
}
