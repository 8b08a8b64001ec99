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

// owned by the unit paths module
SmartPointer CreateAirPath(UNITINFO*) { return SmartPointer(); }

// owned by the movement groups module
void StandInJoinGroup(UNITINFO* unit, UNITINFO* leader) {
    if (!leader->group) {
        leader->group = new SmartList();
        leader->group_offset_x = leader->group_offset_y = 0;
    }
    unit->group = leader->group;
    unit->group_offset_x = int16_t(unit->grid_x - leader->grid_x + leader->group_offset_x);
    unit->group_offset_y = int16_t(unit->grid_y - leader->grid_y + leader->group_offset_y);
    unit->group->append(unit);
}

// owned by the movement groups module
void StandInMakeGroupLeader(UNITINFO* unit) {
    if (!unit->group || unit->group->head()->item.get() == unit) return;
    SmartPointer keep(unit);
    unit->group->remove(unit);
    unit->group->prepend(unit);
}
