#include "world/standins_reactions.h"

#include "world/mapstate.h"
#include "world/orderhandlers.h"
#include "world/unit.h"

namespace {
constexpr int32_t kFarAway = 0x7FFF;
constexpr int32_t kMinReach = 2;
constexpr int32_t kLandMine = 29;
constexpr int32_t kSeaMine = 30;
}  // namespace

// owned by the attack rules module
bool CanUnitAttackUnit(const UNITINFO* attacker, const UNITINFO* target) {
    return attacker && target && attacker != target && attacker->attack > 0 && target->hits > 0 &&
           attacker->team != target->team;
}

// owned by the attack rules module
int32_t SquaredDistanceBetweenUnits(const UNITINFO* a, const UNITINFO* b) {
    if (!a || !b) return kFarAway;
    const int32_t dx = a->grid_x - b->grid_x;
    const int32_t dy = a->grid_y - b->grid_y;
    return dx * dx + dy * dy;
}

// owned by the attack rules module
bool IsSquareInWeaponRange(const UNITINFO* unit, int x, int y, int range) {
    int32_t limit = int32_t(range) * range;
    if (limit < kMinReach) limit = kMinReach;
    const int32_t dx = x - unit->grid_x;
    const int32_t dy = y - unit->grid_y;
    return dx * dx + dy * dy <= limit;
}

// owned by the terrain module
UNITINFO* FindAdjacentTeamMobileUnit(UNITINFO*) { return nullptr; }

// owned by the terrain module
int32_t FindPlacementSquare(int32_t, int, int32_t square, int) { return square; }

// owned by the unit finders module
UNITINFO* FindEnemyMineAt(int team, int x, int y) {
    if (!IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if ((unit->unit_type == kLandMine || unit->unit_type == kSeaMine) && unit->team != team) return unit;
    }
    return nullptr;
}

// owned by the coverage module
void UpdateUnitMaps(UNITINFO*, bool) {}
// owned by the visibility module
void updateCombatFootprints(UNITINFO*) {}
// owned by the visibility module
void revealToTeam(UNITINFO* unit, int team) {
    if (team >= 0 && team < kTeamSlotCount) unit->visible_to[team] = 1;
}
// owned by the damage module
void takeHit(UNITINFO*, UNITINFO*, int16_t, int16_t, int16_t) {}
// owned by the firing module
void burnStep(UNITINFO*) {}
// owned by the explosions module
void RemoveUnit(UNITINFO* unit) { TakeUnitOffMap(unit); }
// owned by the move orders module
void EngagePursuitTarget(UNITINFO*) {}
// owned by the building module
void clearBuildMarkers(UNITINFO*) {}
// owned by the power module
void addToTeamPower(UNITINFO*) {}
