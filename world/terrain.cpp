// Terrain lookups and the cost of entering a square.
#include "world/terrain.h"

#include <algorithm>

#include "world/floodfill.h"
#include "world/attackrules.h"
#include "world/directions.h"
#include "world/unitvalues.h"

#include "world/mapstate.h"
#include "world/orders.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unit.h"


// Squares lie row by row: on a map 112 wide, square (3, 2) is byte 2 * 112 + 3 = 227.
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
        // A bridge counts as land here whether raised or lowered; GetSquareMoveCost looks at its
        // state itself when kBridgeState is given.
        if (IsPlatformType(unit->unit_type) || IsBridgeType(unit->unit_type)) return kTerrainLand;
    }
    return kind;
}

bool IsLandSquare(int x, int y, uint32_t flags) {
    if (GetTerrain(x, y) != kTerrainLand) return false;
    if (!(flags & kBuilding)) return true;
    // A neighbour beyond the map's edge reads as 0 and so is not land, which rules out a building
    // in the last column or row.
    return GetTerrain(x + 1, y) == kTerrainLand && GetTerrain(x, y + 1) == kTerrainLand &&
           GetTerrain(x + 1, y + 1) == kTerrainLand;
}

bool TeamSeesUnit(const UNITINFO* unit, int team) {
    if (team == kAlienTeam) return !IsMineType(unit->unit_type);
    return team >= 0 && team < kTeamSlotCount && unit->visible_to[team] != 0;
}

namespace {

// A structure seen earlier still counts as known: beginTurn clears spotted_by for mobile units and
// leaves that of structures alone.
bool teamKnowsStructure(const UNITINFO* unit, int team) {
    if (team < 0 || team >= kTeamSlotCount) return false;
    return unit->spotted_by[team] != 0 || unit->visible_to[team] != 0;
}

bool blocksPlacedBuilding(int32_t t) {
    // The first test is a range over type numbers, so the types from kLargeRubble to kSmallCones
    // must stay consecutive and unrelated types must not be put between them.
    return (t >= kLargeRubble && t <= kSmallCones) || IsBridgeType(t) || IsMineType(t) || t == kFlagBase || t == kTree;
}

}  // namespace

// Terrain gives a provisional kind and cost, then the units on the square change them in list
// order, a later one overriding an earlier one. Blocking units end the search at once; otherwise
// the last line tests the resulting kind against the mover's terrain mask. The answer reflects
// what the team knows, not necessarily what is there.
uint16_t GetSquareMoveCost(int32_t unitType, int team, int x, int y, uint32_t flags) {
    if (!IsOnMap(x, y) || !IsValidUnitType(unitType)) return kMoveCostBlocked;
    if (flags & kIgnoreTerrain) return kMoveCostNormal;

    const UnitType& mover = gUnitTypes[unitType];
    const uint32_t moverFlags = mover.flags;
    uint16_t cost = kMoveCostNormal;
    uint8_t kind = GetEffectiveTerrain(x, y);
    // This matters for land units whose mask includes water, which pay 12 instead of 4. For the
    // others the mask test at the end blocks the square whatever the cost.
    if (kind == kTerrainWater && (moverFlags & kMobileLandUnit)) cost = kMoveCostDeepWater;
    // A type with kTerrainKind32 in its mask keeps the normal cost 4 on kind 16, while one without
    // it pays 6 there and is refused on kind 32.
    if (kind == kTerrainKind16 && !(mover.terrainMask & kTerrainKind32)) cost = kMoveCostRough;
    if (kind == kTerrainKind32 && !(mover.terrainMask & kTerrainKind32)) return kMoveCostBlocked;

    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        const uint32_t f = unit->flags;
        if (unit->id == kNoUnitId && !(flags & kCountUnitsWithoutId)) continue;
        // Units the team does not see are left out, so a path may lead into them. A structure it
        // has spotted counts even when out of sight at present.
        if (!TeamSeesUnit(unit, team) && !(flags & kCountUnseenUnits) &&
            !((f & kStationary) && teamKnowsStructure(unit, team)))
            continue;
        // Mobile units that are off the map, such as carried ones, take up no room; the same
        // status on a structure does not exempt it.
        if ((unit->status & kStatusOffMap) && !(f & kStationary)) continue;
        const bool otherTeam = unit->team != team;
        const bool blocksAsMover = (flags & kBlockAllUnits) || ((flags & kBlockOtherTeams) && otherTeam);
        // For an aircraft nothing but other aircraft can block, and then only under the blocking
        // flags. Skipping the rest keeps roads and bridges from altering its kind and cost.
        if (moverFlags & kMobileAirUnit) {
            if ((f & kMobileAirUnit) && blocksAsMover) return kMoveCostBlocked;
            continue;
        }
        if ((f & (kMobileLandUnit | kMobileSeaUnit)) && blocksAsMover) return kMoveCostBlocked;
        const int32_t t = unit->unit_type;
        // A structure being placed is refused by rubble, bridges, mines, flag bases and trees,
        // although the rules below let a mobile unit past several of these.
        if ((moverFlags & kStationary) && blocksPlacedBuilding(t)) return kMoveCostBlocked;
        if (!(f & kStationary)) continue;
        if (t == kLargeRubble || t == kSmallRubble) {
            kind = kTerrainLand;
        } else if (IsRoadOrSlabType(t)) {
            if (unitType == kRoad || unitType == kAlienRoad || unitType == kTree) return kMoveCostBlocked;
            cost = kMoveCostRoad;
        } else if (IsPlatformType(t)) {
            if (unitType == kTree) return kMoveCostBlocked;
            kind = kTerrainLand;
            cost = kMoveCostNormal;
        } else if (IsBridgeType(t)) {
            // A land unit crosses at road cost 2. With kBridgeState a raised bridge becomes water
            // for it, so a type without water in its mask gets 0. Other movers find water under
            // the bridge at cost 4, unless kBridgeState is given and the bridge is lowered, which
            // leaves them land.
            if (moverFlags & kMobileLandUnit) {
                cost = kMoveCostRoad;
                kind = ((flags & kBridgeState) && unit->isBridgeRaised()) ? kTerrainWater : kTerrainLand;
            } else {
                cost = kMoveCostNormal;
                kind = ((flags & kBridgeState) && !unit->isBridgeRaised()) ? kTerrainLand : kTerrainWater;
            }
        } else if (IsMineType(t)) {
            // The team's own mines do not hinder it and known foreign ones block. An unknown
            // foreign mine gets this far only with kCountUnseenUnits, and even then changes
            // nothing.
            if (!otherTeam) continue;
            if (teamKnowsStructure(unit, team)) return kMoveCostBlocked;
        } else if (t == kMaterialDeposit || t == kGoldDeposit || t == kFlagBase || t == kTree) {
            continue;
        } else if (t == kMobileFlag) {
            if (otherTeam) return kMoveCostBlocked;
        } else {
            return kMoveCostBlocked;
        }
    }
    return (mover.terrainMask & kind) ? cost : kMoveCostBlocked;
}

// The first mobile land or sea unit with an id that stands on the map decides the answer, even
// when a bridge was met before it. The bridge comes into play when there is no such unit.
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
            // Path points are compared as offsets from the unit's own square. With the mover on
            // (4, 5) and the unit on (5, 5) the point looked for is (-1, 0); finding it means the
            // two would meet head on.
            return !unit->path.as<UnitPath>()->containsPoint(fromX - toX, fromY - toY);
        }
        if (!bridge && IsBridgeType(unit->unit_type)) bridge = unit;
    }
    if (!bridge) return false;
    // A bridge busy with another order is left to finish it. The answer is true all the same, so
    // the mover waits and asks again rather than treating the bridge as a lasting obstacle.
    if (bridge->orders == ORDER_AWAIT) bridge->setOrders(ORDER_MOVE, lowerBridge ? STATE_BRIDGE_LOWER : STATE_BRIDGE_RAISE);
    return true;
}

namespace {

bool isMobile(const UNITINFO* unit) { return (unit->flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit)) != 0; }

bool freeForPlacement(int32_t unitType, int team, int x, int y) {
    const bool large = (gUnitTypes[unitType].flags & kBuilding) != 0;
    // A 2 x 2 type is named by its upper left square, so on a map 112 wide the last column allowed
    // for it is 110.
    const int lastX = large ? gMapWidth - 2 : gMapWidth - 1;
    const int lastY = large ? gMapHeight - 2 : gMapHeight - 1;
    if (x < 0 || y < 0 || x > lastX || y > lastY) return false;
    const int side = large ? 2 : 1;
    for (int dy = 0; dy < side; ++dy) {
        for (int dx = 0; dx < side; ++dx) {
            if (GetSquareMoveCost(unitType, team, x + dx, y + dy, kBlockAllUnits) == kMoveCostBlocked) return false;
        }
    }
    return true;
}

}  // namespace

bool FindFreeSquareAround(int32_t unitType, const UNITINFO* unit, int& x, int& y, int maxRadius, int sideBase,
                          int mode) {
    // East, south, west, north.
    static constexpr int kSideSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const int team = unit ? unit->team : 0;
    const auto* values = unit ? unit->base_values.as<UnitValues>() : nullptr;
    const int16_t range = values ? values->range : 0;
    int cx = x;
    int cy = y;
    for (int k = 1; k <= maxRadius; ++k) {
        // Each ring starts at its upper left corner and runs clockwise. With sideBase 1 the first
        // ring has sides of 3 and its 12 squares enclose a 2 x 2 unit at (x, y); with sideBase 0
        // the 8 squares enclose a single one.
        cx = x - k;
        cy = y - k;
        const int length = sideBase + 2 * k;
        for (const auto& step : kSideSteps) {
            for (int j = 0; j < length; ++j) {
                if (IsOnMap(cx, cy)) {
                    bool found = false;
                    if (mode == kFindEnterableSquare) {
                        found = GetSquareMoveCost(unitType, team, cx, cy, kBlockAllUnits) != kMoveCostBlocked;
                    } else if (unit) {
                        found = FindTargetAt(unit, cx, cy, false) && IsSquareInWeaponRange(unit, cx, cy, range);
                    }
                    if (found) {
                        x = cx;
                        y = cy;
                        return true;
                    }
                }
                cx += step[0];
                cy += step[1];
            }
        }
    }
    // The caller's x and y are overwritten on failure too, with the upper left corner of the last
    // ring, so a caller that still needs the centre must keep a copy.
    x = cx;
    y = cy;
    return false;
}

uint32_t FindPlacementSquare(int32_t unitType, int team, uint32_t square, int radius) {
    if (!IsValidUnitType(unitType)) return square;
    const int x = SquareX(square);
    const int y = SquareY(square);
    if (freeForPlacement(unitType, team, x, y)) return square;
    // North, east, south, west of the direction table.
    static constexpr int kSideDirections[4] = {0, 2, 4, 6};
    // The walk starts at the lower left corner and steps before it tests, so that corner comes
    // last in its ring. With radius 4 the rings are 1, 2 and 3, of 8, 16 and 24 squares.
    for (int k = 1; k < radius; ++k) {
        int cx = x - k;
        int cy = y + k;
        for (int direction : kSideDirections) {
            for (int j = 0; j < 2 * k; ++j) {
                cx += gDirectionOffsets[direction].dx;
                cy += gDirectionOffsets[direction].dy;
                if (freeForPlacement(unitType, team, cx, cy)) return PackSquare(cx, cy);
            }
        }
    }
    // The same value is returned as when the given square is free, so the result alone does not
    // tell a caller whether the placement will fit.
    return square;
}

UNITINFO* ReindexUnitAndFindBlocker(UNITINFO* unit, int x, int y) {
    if (!unit || !IsOnMap(x, y)) return nullptr;
    // The reference keeps the unit alive while it is out of the index, between the removal and the
    // new entry.
    SmartPointer keep(unit);
    gUnitsBySquare.removeUnit(unit);
    gUnitsBySquare.addUnit(unit, true);
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other == unit || !(other->flags & kSelectable) || IsTapeType(other->unit_type)) continue;
        if ((other->status & kStatusOffMap) || other->id == kNoUnitId || (other->flags & (kGroundCover | kTreeCover)))
            continue;
        return other;
    }
    return unit;
}

UNITINFO* FindAdjacentTeamMobileUnit(const UNITINFO* unit) {
    if (!unit) return nullptr;
    // Clamping to the map lets a unit at the edge search the part of its 3 x 3 block that exists,
    // including row 0 and column 0.
    const int left = std::max(unit->grid_x - 1, 0);
    const int right = std::min(unit->grid_x + 1, gMapWidth - 1);
    const int top = std::max(unit->grid_y - 1, 0);
    const int bottom = std::min(unit->grid_y + 1, gMapHeight - 1);
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
                auto* other = node->item.as<UNITINFO>();
                if (other == unit || other->team != unit->team || !isMobile(other)) continue;
                // Carried, disabled, frozen and upgrading units do not qualify. disableStep relies
                // on this: two disabled units side by side cannot revive each other.
                if ((other->status & (kStatusOffMap | kStatusDisabled | kStatusFrozen | kStatusUpgrading)) ||
                    other->id == kNoUnitId || IsTapeType(other->unit_type) || (other->flags & (kGroundCover | kTreeCover)))
                    continue;
                return other;
            }
        }
    }
    return nullptr;
}
