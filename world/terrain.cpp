#include "world/terrain.h"

#include "world/mapstate.h"
#include "world/orders.h"
#include "world/unitpath.h"
#include "world/pathunittypes.h"
#include "world/unit.h"

using namespace pathtypes;

uint8_t GetTerrain(int x, int y) {
    if (!IsOnMap(x, y)) return 0;
    return gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)];
}

uint8_t GetEffectiveTerrain(int x, int y) {
    uint8_t kind = GetTerrain(x, y);
    if (kind != kTerrainWater && kind != kTerrainShore) return kind;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit->id == kNoUnitId) break;
        if (isPlatform(unit->unit_type) || isBridge(unit->unit_type)) return kTerrainLand;
    }
    return kind;
}

bool IsLandSquare(int x, int y, uint32_t flags) {
    if (GetTerrain(x, y) != kTerrainLand) return false;
    if (!(flags & kBuilding)) return true;
    return GetTerrain(x + 1, y) == kTerrainLand && GetTerrain(x, y + 1) == kTerrainLand &&
           GetTerrain(x + 1, y + 1) == kTerrainLand;
}

bool TeamSeesUnit(const UNITINFO* unit, int team) {
    if (team == kAlienTeam) return !isMine(unit->unit_type);
    return team >= 0 && team < kTeamSlotCount && unit->visible_to[team] != 0;
}

namespace {

bool teamKnowsStructure(const UNITINFO* unit, int team) {
    if (team < 0 || team >= kTeamSlotCount) return false;
    return unit->spotted_by[team] != 0 || unit->visible_to[team] != 0;
}

bool blocksPlacedBuilding(int32_t t) {
    return (t >= kLargeRubble && t <= kCones) || isBridge(t) || isMine(t) || t == kFlagBase || t == kTree;
}

}  // namespace

uint16_t GetSquareMoveCost(int32_t unitType, int team, int x, int y, uint32_t flags) {
    if (!IsOnMap(x, y) || !IsValidUnitType(unitType)) return kMoveCostBlocked;
    if (flags & kIgnoreTerrain) return kMoveCostNormal;

    const UnitType& mover = gUnitTypes[unitType];
    const uint32_t moverFlags = mover.flags;
    uint16_t cost = kMoveCostNormal;
    uint8_t kind = GetEffectiveTerrain(x, y);
    if (kind == kTerrainWater && (moverFlags & kMobileLandUnit)) cost = kMoveCostDeepWater;
    if (kind == kTerrainKind16 && !(mover.terrainMask & kTerrainKind32)) cost = kMoveCostRough;
    if (kind == kTerrainKind32 && !(mover.terrainMask & kTerrainKind32)) return kMoveCostBlocked;

    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        const uint32_t f = unit->flags;
        if (unit->id == kNoUnitId && !(flags & kCountUnitsWithoutId)) continue;
        if (!TeamSeesUnit(unit, team) && !(flags & kCountUnseenUnits) &&
            !((f & kStationary) && teamKnowsStructure(unit, team)))
            continue;
        if ((unit->status & kStatusOffMap) && !(f & kStationary)) continue;
        const bool otherTeam = unit->team != team;
        const bool blocksAsMover = (flags & kBlockAllUnits) || ((flags & kBlockOtherTeams) && otherTeam);
        if (moverFlags & kMobileAirUnit) {
            if ((f & kMobileAirUnit) && blocksAsMover) return kMoveCostBlocked;
            continue;
        }
        if ((f & (kMobileLandUnit | kMobileSeaUnit)) && blocksAsMover) return kMoveCostBlocked;
        const int32_t t = unit->unit_type;
        if ((moverFlags & kStationary) && blocksPlacedBuilding(t)) return kMoveCostBlocked;
        if (!(f & kStationary)) continue;
        if (t == kLargeRubble || t == kSmallRubble) {
            kind = kTerrainLand;
        } else if (isRoadOrSlab(t)) {
            if (unitType == kRoad || unitType == kAlienRoad || unitType == kTree) return kMoveCostBlocked;
            cost = kMoveCostRoad;
        } else if (isPlatform(t)) {
            if (unitType == kTree) return kMoveCostBlocked;
            kind = kTerrainLand;
            cost = kMoveCostNormal;
        } else if (isBridge(t)) {
            if (moverFlags & kMobileLandUnit) {
                cost = kMoveCostRoad;
                kind = ((flags & kBridgeState) && unit->isBridgeRaised()) ? kTerrainWater : kTerrainLand;
            } else {
                cost = kMoveCostNormal;
                kind = ((flags & kBridgeState) && !unit->isBridgeRaised()) ? kTerrainLand : kTerrainWater;
            }
        } else if (isMine(t)) {
            if (!otherTeam) continue;
            if (teamKnowsStructure(unit, team)) return kMoveCostBlocked;
        } else if (t == kRawDeposit || t == kGoldDeposit || t == kFlagBase || t == kTree) {
            continue;
        } else if (t == kMobileFlag) {
            if (otherTeam) return kMoveCostBlocked;
        } else {
            return kMoveCostBlocked;
        }
    }
    return (mover.terrainMask & kind) ? cost : kMoveCostBlocked;
}

bool IsNextSquareClearing(int fromX, int fromY, int toX, int toY, bool lowerBridge) {
    UNITINFO* bridge = nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(toX), int16_t(toY)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if ((unit->flags & (kMobileLandUnit | kMobileSeaUnit)) && !(unit->status & kStatusOffMap) &&
            unit->id != kNoUnitId) {
            const bool moving = (unit->orders == ORDER_MOVE || unit->orders == ORDER_MOVE_TO_ENTER ||
                                 unit->orders == ORDER_PURSUE) &&
                                unit->state != STATE_READY && unit->path.isNotNull();
            if (!moving || unit->grid_x != toX || unit->grid_y != toY) return false;
            return !unit->path.as<UnitPath>()->containsPoint(fromX - toX, fromY - toY);
        }
        if (!bridge && isBridge(unit->unit_type)) bridge = unit;
    }
    if (!bridge) return false;
    if (bridge->orders == ORDER_AWAIT) bridge->setOrders(ORDER_MOVE, lowerBridge ? STATE_BRIDGE_LOWER : STATE_BRIDGE_RAISE);
    return true;
}
