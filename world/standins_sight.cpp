#include "world/standins_sight.h"

#include "world/orderhandlers.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {
constexpr int32_t kApc = 48;
constexpr int32_t kSubmarine = 55;
constexpr int32_t kAlienSubmarine = 100;
}  // namespace

// owned by the unit placement helpers module
bool IsUnitSubmerged(const UNITINFO* unit) {
    if (unit->unit_type == kSubmarine || unit->unit_type == kAlienSubmarine) return true;
    return unit->unit_type == kApc && GetTerrain(unit->grid_x, unit->grid_y) == 2;
}

// owned by the deposits module
void SurveyMinerals(UNITINFO*, int) {}




// owned by the unit action menu module
bool StandInOrderRulesCanAct(const UNITINFO*) { return false; }



