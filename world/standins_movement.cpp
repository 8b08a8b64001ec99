// Minimal bodies of the operations other modules own (see standins_movement.h).
#include "world/standins_movement.h"

#include "world/mapstate.h"
#include "world/unit.h"

void UpdateUnitMaps(UNITINFO*, bool) {}
void RefreshUnitMaps(UNITINFO*, UNITINFO*) {}
void UpdateCombatFootprints(UNITINFO*) {}
void UpdateUnitAttackMap(UNITINFO*, bool) {}
void RevealUnitToTeam(UNITINFO* unit, int team) {
    if (team >= 0 && team < kTeamSlotCount) unit->visible_to[team] = 1;
}

bool IsSquareInWeaponRange(const UNITINFO* unit, int x, int y, int range) {
    const int dx = x - unit->grid_x;
    const int dy = y - unit->grid_y;
    return dx * dx + dy * dy <= range * range;
}

int32_t SquaredDistanceBetweenUnits(const UNITINFO* a, const UNITINFO* b) {
    const int32_t dx = a->grid_x - b->grid_x;
    const int32_t dy = a->grid_y - b->grid_y;
    return dx * dx + dy * dy;
}

bool CanUnitAttackUnit(const UNITINFO* unit, const UNITINFO* target) {
    return target->team != unit->team && target->hits > 0;
}

UNITINFO* FindEnemyMineAt(const UNITINFO* unit, int x, int y) {
    constexpr int32_t kLandMine = 29;
    constexpr int32_t kSeaMine = 30;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->team != unit->team && (other->unit_type == kLandMine || other->unit_type == kSeaMine)) return other;
    }
    return nullptr;
}

UNITINFO* FindUnitWithFlagsAt(int x, int y, uint32_t flags) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->flags & flags) return other;
    }
    return nullptr;
}

UNITINFO* FindTeamUnitOfKindAt(int x, int y, int team, uint32_t kindFlags) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->team == team && (other->flags & kindFlags)) return other;
    }
    return nullptr;
}

UNITINFO* FindConstructionSiteAt(int, int, int) { return nullptr; }
void MissileImpact(UNITINFO*) {}
void ProjectileImpact(UNITINFO*, UNITINFO*, int, int) {}
void AbandonBuildSite(UNITINFO*) {}
void StartNextBuild(UNITINFO*) {}
void LayMineHere(UNITINFO*) {}
void LiftMineHere(UNITINFO*) {}
void SumMineralsAround(UNITINFO*) {}
void BeginEntering(UNITINFO*, UNITINFO*) {}
