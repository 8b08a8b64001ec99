// Which unit may fire at which, distances in squares and weapon ranges.
#include "world/attackrules.h"

#include <algorithm>

#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/squarevisitors.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

namespace {

// Aircraft are left out on purpose; a surface attacker reaches a landed aircraft only because
// CanUnitAttackUnitAt trades its air flag for the land flag first.
constexpr uint32_t kSurfaceTargets = kMobileSeaUnit | kMobileLandUnit | kStationary;

// GetTargetClassMask searches this table before kAirAttackers and before its switch, so a type
// number added here gets the surface mask whatever the later steps say.
constexpr int32_t kSurfaceAttackers[] = {22, 24, 25, 37, 38, 39, 40, 41, 49, 50, 51, 53, 54, 55, 57, 60, 77,
                                         78, 85, 91, 92, 93, 94, 96, 97, 99, 100, 101, 102, 105, 108, 109, 110,
                                         111, 136};
constexpr int32_t kAirAttackers[] = {23, 42, 52, 59, 79, 88, 98, 104};
// Being listed here only lifts the ban on submarine targets. The type still needs kMobileSeaUnit
// in its class mask: 53 gets it from kSurfaceAttackers, 30 and 140 from the switch in
// GetTargetClassMask.
constexpr int32_t kSubmarineHunters[] = {30, 53, 55, 60, 99, 100, 105, 111, 140};

template <size_t N>
bool listed(const int32_t (&table)[N], int32_t t) {
    return std::find(std::begin(table), std::end(table), t) != std::end(table);
}

bool isWaterBound(int32_t t) { return t == kCorvette || t == kSubmarine || t == kAlienCorvette || t == kAlienSubmarine; }
bool isTapeType(int32_t t) { return t == kLargeTape || t == kSmallTape; }
bool isSubmarineType(int32_t t) { return t == kSubmarine || t == kAlienSubmarine; }

// The limit is on the square being fired at, not on where the attacker stands. Types that are not
// water-bound pass before the terrain is read.
bool waterAllows(int32_t attackerType, uint32_t square) {
    if (!isWaterBound(attackerType)) return true;
    const uint8_t kind = GetTerrain(SquareX(square), SquareY(square));
    return kind == kTerrainWater || kind == kTerrainShore;
}

// The cap keeps the result inside int16_t. Squares 200 apart in a row give 40000, which becomes
// 32767; a plain conversion would wrap to a negative number and pass every "within range"
// comparison.
int16_t squaredBetween(int ax, int ay, int bx, int by) {
    const int dx = ax - bx;
    const int dy = ay - by;
    return int16_t(std::min(dx * dx + dy * dy, int(kFarDistance)));
}

const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }

// The half-square offset samples the height at the middle of the square instead of at its corner.
int16_t groundAtCentre(int x, int y) {
    return GetGroundHeight(int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2),
                           int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2));
}

}  // namespace

int16_t SquaredDistance(uint32_t a, uint32_t b) { return squaredBetween(SquareX(a), SquareY(a), SquareX(b), SquareY(b)); }

int16_t SquaredDistanceToUnit(const UNITINFO* unit, uint32_t square) {
    if (!unit) return kFarDistance;
    return squaredBetween(unit->grid_x, unit->grid_y, SquareX(square), SquareY(square));
}

int16_t SquaredDistanceBetweenUnits(const UNITINFO* a, const UNITINFO* b) {
    if (!a || !b) return kFarDistance;
    return squaredBetween(a->grid_x, a->grid_y, b->grid_x, b->grid_y);
}

// A type found in neither table nor the switch gets 0, and a zero mask makes CanTypeAttackFlags
// refuse every target.
uint32_t GetTargetClassMask(int32_t attackerType) {
    if (listed(kSurfaceAttackers, attackerType)) return kSurfaceTargets;
    if (listed(kAirAttackers, attackerType)) return kMobileAirUnit;
    switch (attackerType) {
        case 29:
        case 30: return kMobileSeaUnit | kMobileLandUnit;
        case 76: return kElectronicUnit;
        case 139: return kStationary;
        case 140: return kMobileSeaUnit;
        case 141: return kMobileLandUnit;
        default: return 0;
    }
}

bool CanTypeAttackFlags(int32_t attackerType, int32_t targetType, uint32_t targetFlags) {
    // The incubator is settled before all other rules: only the target type's kLiving flag counts,
    // and targetFlags is ignored. The validity test must come first because targetType indexes
    // gUnitTypes.
    if (attackerType == kIncubator) return IsValidUnitType(targetType) && (gUnitTypes[targetType].flags2 & kLiving) != 0;
    if (isTapeType(targetType) || targetType == kStationaryFlag || targetType == kMobileFlag) return false;
    // These types count as land units whatever flags they carry. Type 141, whose mask is land
    // only, can therefore fire at a bridge, while type 139, whose mask is kStationary only,
    // cannot.
    if (targetType == kWaterPlatform || targetType == kBridge || targetType == kSeaMine || targetType == kAlienBridge || targetType == kPlatform) {
        targetFlags = kMobileLandUnit;
    }
    if (isSubmarineType(targetType) && !listed(kSubmarineHunters, attackerType)) return false;
    return (targetFlags & GetTargetClassMask(attackerType)) != 0;
}

bool CanTypeAttackFlagsAt(int32_t attackerType, int32_t targetType, uint32_t targetFlags, uint32_t square) {
    return waterAllows(attackerType, square) && CanTypeAttackFlags(attackerType, targetType, targetFlags);
}

// Uses the flags of the type, not of a unit, so an aircraft type counts as airborne here; only
// CanUnitAttackUnitAt knows about landed ones.
bool CanTypeAttackType(int32_t attackerType, int32_t targetType) {
    if (!IsValidUnitType(targetType)) return false;
    return CanTypeAttackFlags(attackerType, targetType, gUnitTypes[targetType].flags);
}

bool CanTypeAttackTypeAt(int32_t attackerType, int32_t targetType, uint32_t square) {
    return waterAllows(attackerType, square) && CanTypeAttackType(attackerType, targetType);
}

bool CanUnitAttackUnitAt(const UNITINFO* attacker, const UNITINFO* target, uint32_t square) {
    if (!attacker || !target) return false;
    if ((attacker->flags & kMobileAirUnit) && !(attacker->flags & kHovering)) return false;
    uint32_t flags = target->flags;
    // Works on a copy, so the target keeps its flags. Without the air flag an attacker from
    // kAirAttackers no longer matches a landed aircraft, and with the land flag a surface attacker
    // does.
    if ((flags & kMobileAirUnit) && !(flags & kHovering)) flags = (flags & ~uint32_t(kMobileAirUnit)) | kMobileLandUnit;
    int32_t targetType = target->unit_type;
    // CanTypeAttackFlags turns down tape types, so the building's type is put in their place. The
    // flags stay those of the tape, and a tape without a building cannot be attacked.
    if (isTapeType(targetType)) {
        const auto* building = target->parent_unit.as<UNITINFO>();
        if (!building) return false;
        targetType = building->unit_type;
    }
    return CanTypeAttackFlagsAt(attacker->unit_type, targetType, flags, square);
}

bool CanUnitAttackUnit(const UNITINFO* attacker, const UNITINFO* target) {
    // The target is tested here because its square is read before the call; a null attacker is
    // caught by CanUnitAttackUnitAt.
    if (!target) return false;
    return CanUnitAttackUnitAt(attacker, target, PackSquare(target->grid_x, target->grid_y));
}

bool IsSquareInWeaponRange(const UNITINFO* unit, int x, int y, int16_t range) {
    // The floor of 2 is the squared distance of a diagonal neighbour (1 + 1), so ranges 0 and 1
    // still cover all eight neighbours. Range 3 gives 9: three squares straight ahead is inside,
    // (3, 1) with 10 is outside.
    const int limit = std::max(int(range) * int(range), 2);
    const int dx = x - unit->grid_x;
    const int dy = y - unit->grid_y;
    if (dx * dx + dy * dy > limit) return false;
    // Only direct-fire units pay for the line-of-fire test, and only after the distance test has
    // passed.
    if (!(unit->flags & kDirectFire)) return true;
    return HasLineOfFire(PackSquare(unit->grid_x, unit->grid_y), groundAtCentre(unit->grid_x, unit->grid_y),
                         PackSquare(x, y), groundAtCentre(x, y), unit->unit_type);
}

bool IsTeamUnitInWeaponRange(const UNITINFO* unit, int team, const uint8_t* teamFlags) {
    // teamFlags is read at the unit's own team, and the kAlienTeam test before it bounds that
    // index.
    if (!unit || unit->team >= kAlienTeam || !teamFlags || teamFlags[unit->team] == 0) return false;
    const UnitValues* values = valuesOf(unit);
    if (!values) return false;
    int reach = values->range;
    // A unit with range 5 that moves and fires at speed 6 reaches 11; a scan of 8 changes nothing,
    // a scan of 12 would replace it. The comparison below uses the square, 121.
    if (values->move_and_fire) reach += unit->max_speed;
    reach = std::max(reach, int(values->scan));
    const int16_t limit = int16_t(reach * reach);
    // A unit with no reach stops here, otherwise a building at distance 0 would still pass the
    // test in the loop.
    if (limit == 0) return false;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const auto* building = node->item.as<UNITINFO>();
        if (building->team == team && SquaredDistanceBetweenUnits(unit, building) <= limit) return true;
    }
    return false;
}

int16_t GetGroupReach(const UNITINFO* unit) {
    auto reachOf = [](const UNITINFO* u) -> int16_t {
        const UnitValues* values = valuesOf(u);
        return values ? std::max(values->range, values->scan) : int16_t(0);
    };
    // Starting from the unit itself gives an answer for a unit without a group. Members without
    // values count as 0.
    int16_t reach = reachOf(unit);
    if (unit->group) {
        for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
            reach = std::max(reach, reachOf(node->item.as<UNITINFO>()));
        }
    }
    return reach;
}

UNITINFO* FindTargetAt(const UNITINFO* attacker, int x, int y, bool includeUnseen) {
    if (!attacker || !IsOnMap(x, y)) return nullptr;
    bool ownUnitMet = false;
    const uint32_t square = PackSquare(x, y);
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->team == attacker->team) {
            // Own missiles over the square do not count as an own unit standing there.
            if (!(unit->flags & kMissileUnit)) ownUnitMet = true;
            continue;
        }
        if (!(unit->flags & kSelectable) || unit->orders == ORDER_EXPLODE || unit->state == STATE_EXPLODING) continue;
        if ((unit->status & kStatusOffMap) || unit->id == kNoUnitId) continue;
        // The square asked about is passed on, so the water rule reads its terrain and not that of
        // the unit's own grid position.
        if (!CanUnitAttackUnitAt(attacker, unit, square)) continue;
        if (!includeUnseen && !TeamSeesUnit(unit, attacker->team)) continue;
        UNITINFO* result = unit;
        if (isTapeType(result->unit_type)) result = result->parent_unit.as<UNITINFO>();
        // Ground cover is not offered once an own unit has been met earlier in the square's list.
        // This ends the search with null instead of trying the units further on.
        if (result && (result->flags & kGroundCover) && ownUnitMet) return nullptr;
        return result;
    }
    return nullptr;
}

namespace {

UNITINFO* groupTargetAt(const UNITINFO* unit, int x, int y, bool includeUnseen) {
    if (!unit || !unit->group) return nullptr;
    // The first member in list order that finds a target decides, each by its own weapon and its
    // own team's sight.
    for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
        if (UNITINFO* target = FindTargetAt(node->item.as<UNITINFO>(), x, y, includeUnseen)) return target;
    }
    return nullptr;
}

// The null test matters because both callers evaluate this before the finder they call checks the
// unit.
bool revealedToLocalTeam(const UNITINFO* unit) { return gRevealAll && unit && unit->team == gLocalTeam; }

}  // namespace

UNITINFO* FindGroupTargetAt(const UNITINFO* unit, int x, int y) { return groupTargetAt(unit, x, y, false); }

UNITINFO* FindClickTargetAt(const UNITINFO* attacker, int x, int y) {
    return FindTargetAt(attacker, x, y, revealedToLocalTeam(attacker));
}

UNITINFO* FindClickGroupTargetAt(const UNITINFO* unit, int x, int y) {
    return groupTargetAt(unit, x, y, revealedToLocalTeam(unit));
}

UNITINFO* FindHiddenTargetAt(const UNITINFO* attacker, int x, int y) {
    if (!attacker || !IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->team == attacker->team || TeamSeesUnit(unit, attacker->team)) continue;
        // This is the type-level rule with the unit's raw flags: a landed aircraft still counts as
        // air, and a tape is not traded for its building. The water rule reads the found unit's
        // own grid square.
        if (CanTypeAttackFlagsAt(attacker->unit_type, unit->unit_type, unit->flags, PackSquare(unit->grid_x, unit->grid_y)))
            return unit;
    }
    return nullptr;
}

// Prefers, in order, the first member with a non-zero attack that can hit from where it stands,
// the last member with a non-zero attack, and the last member that can hit. With A (attack 0, in
// range) and B (attack 2, out of range), B is chosen.
UNITINFO* ChooseGroupAttacker(const UNITINFO* unit, const UNITINFO* target) {
    if (!unit || !unit->group || !target) return nullptr;
    const uint32_t square = PackSquare(target->grid_x, target->grid_y);
    UNITINFO* lastArmed = nullptr;
    UNITINFO* lastAble = nullptr;
    for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
        auto* member = node->item.as<UNITINFO>();
        const UnitValues* values = valuesOf(member);
        // The values test has to stay ahead of the range test, which reads values->range.
        const bool able = CanUnitAttackUnitAt(member, target, square) && values &&
                          IsSquareInWeaponRange(member, target->grid_x, target->grid_y, values->range);
        if (member->attack != 0 && able) return member;
        if (member->attack != 0) lastArmed = member;
        if (able) lastAble = member;
    }
    return lastArmed ? lastArmed : lastAble;
}

// The unit itself is not skipped, so a surface unit listed on its own square makes this true.
bool HasGroundUnitOnSquare(const UNITINFO* unit) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(unit->grid_x, unit->grid_y); node; node = node->nextNode()) {
        const auto* other = node->item.as<UNITINFO>();
        if ((other->flags & kSurfaceTargets) && !(other->flags & kGroundCover) && !(other->status & kStatusOffMap) &&
            other->id != kNoUnitId)
            return true;
    }
    return false;
}
