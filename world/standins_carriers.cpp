#include "world/standins_carriers.h"

#include "world/neighbours.h"
#include "world/standins_reactions.h"
#include "world/unit.h"
#include "world/unitvalues.h"

// owned by the placement module
void setImage(UNITINFO* unit, int16_t image) { unit->image_index = image; }
// owned by the placement module
void setImageBase(UNITINFO* unit, int16_t base, int16_t last) {
    unit->image_base = base;
    unit->image_index_max = last;
}
// owned by the placement module
void invalidateScreenRects(UNITINFO* unit) {
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}
// owned by the movement step module
void setParentUnit(UNITINFO* unit, UNITINFO* parent) { unit->parent_unit = parent; }
// owned by the unit paths module
bool RevealHiddenUnitAt(int32_t, int, int) { return false; }
// owned by the explosions module
void RemoveUnitAndLeaveRubble(UNITINFO* unit, bool) { RemoveUnit(unit); }
// owned by the damage module
void updateAttributes(UNITINFO* unit, int16_t) {
    const auto* values = unit->base_values.as<UnitValues>();
    if (!values) return;
    unit->attack = values->attack;
    unit->max_shields = values->shields;
    unit->max_hits = values->hits;
    unit->max_speed = values->speed;
}
// owned by the damage module
void updateDamageDisplay(UNITINFO*) {}
// owned by the power module
void removeFromTeamPower(UNITINFO*) {}
// owned by the unit finders module
void RecalculateTeamIncome(int) {}
// owned by the building module
void RemoveMarkerAt(int16_t, int16_t) {}
// owned by the coverage module
void RefreshUnitMaps(UNITINFO*, UNITINFO*) {}
