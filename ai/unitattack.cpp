// The attack decision of a single computer unit.
#include "ai/unitattack.h"

#include <algorithm>

#include "ai/planner.h"
#include "core/settings.h"
#include "world/attackrules.h"
#include "world/floodfill.h"
#include "world/mapstate.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


/** The least squared distance limit of an attack-square search. */
constexpr int16_t kLeastMaxDistance = 2;

}  // namespace

// Target finding is not part of this build yet: there is nothing to attack.
bool ConsiderAttack(UNITINFO*, UNITINFO*) { return false; }

AttackSquareFinder::AttackSquareFinder(UNITINFO* attacker, bool reachCheck)
    : unit(attacker), checkReach(reachCheck ? 1 : 0) {
    if (attacker && attacker->team < kPlayerTeamCount) {
        const ComputerPlayer& planner = gComputerPlayers[attacker->team];
        if (planner.hasExploredMap()) reserved = &planner.exploredMap;
    }
    if (attacker) reachability = new ReachabilityMap(attacker, kBlockAllUnits, 0, -1);
}

AttackSquareFinder::~AttackSquareFinder() { delete reachability; }

bool AttackSquareFinder::isUsable(int x, int y) {
    const UNITINFO* attacker = unit.as<UNITINFO>();
    if (reserved && x < int(reserved->size()) && y < int((*reserved)[size_t(x)].size()) &&
        ((*reserved)[size_t(x)][size_t(y)] & kSquareZoneReserved)) {
        return false;
    }
    if (GetSquareMoveCost(attacker->unit_type, attacker->team, x, y, kBlockAllUnits) == 0) {
        // The unit's own square is taken by the unit itself.
        if (x != attacker->grid_x || y != attacker->grid_y) return false;
    }
    return !checkReach || reachability->canReach(x, y);
}

void AttackSquareFinder::accept(uint32_t square, int16_t threat, int16_t distance) {
    found = 1;
    bestSquare = square;
    bestThreat = threat;
    bestDistance = distance;
}

bool AttackSquareFinder::find(uint32_t targetSquare, int16_t radius) {
    UNITINFO* attacker = unit.as<UNITINFO>();
    if (!attacker || attacker->team >= kCombatTeamCount) return false;
    const bool heights = (attacker->flags & kDirectFire) && gSettings.getInt(kSettingLineOfSight) != 0;
    radius = std::max<int16_t>(radius, 1);
    const UnitValues* values = attacker->base_values.as<UnitValues>();
    const int16_t range = values ? values->range : 0;
    int32_t limit = radius;
    if (checkReach) limit = attacker->speed + range;
    const uint8_t terrain = attacker->type().terrainMask;
    if ((terrain & kTerrainLand) && (terrain & kTerrainWater) && !(attacker->flags & kMobileAirUnit)) checkReach = 0;
    maxDistance = int16_t(std::max<int32_t>(limit * limit, kLeastMaxDistance));

    const int tx = SquareX(targetSquare), ty = SquareY(targetSquare);
    left = std::max(tx - radius, 0);
    top = std::max(ty - radius, 0);
    right = std::min<int>(tx + radius + 1, gMapWidth);
    bottom = std::min<int>(ty + radius + 1, gMapHeight);
    if (left >= right || top >= bottom) return false;
    gCombatMaps[attacker->team].buildThreatGrid(attacker, threats, int16_t(left), int16_t(top), int16_t(right),
                                                int16_t(bottom));
    found = 0;
    bestThreat = 32767;
    bestDistance = SquaredDistance(PackSquare(attacker->grid_x, attacker->grid_y), targetSquare);
    bestSquare = PackSquare(attacker->grid_x, attacker->grid_y);
    const int32_t reach = int32_t(radius) * radius;
    if (reach >= bestDistance && maxDistance >= bestDistance &&
        IsSquareInWeaponRange(attacker, tx, ty, radius)) {
        const int ux = attacker->grid_x, uy = attacker->grid_y;
        const int16_t threat = (ux >= left && ux < right && uy >= top && uy < bottom)
                                   ? threats.at(ux - left, uy - top)
                                   : gCombatMaps[attacker->team].getThreat(attacker, int16_t(ux), int16_t(uy));
        accept(PackSquare(ux, uy), threat, 0);
    }
    scan(targetSquare, radius, heights);
    return found != 0;
}

void AttackSquareFinder::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    if (slope < highestSlope) return;  // behind higher ground
    const int x = SquareX(square), y = SquareY(square);
    if (x < left || x >= right || y < top || y >= bottom) return;
    const UNITINFO* attacker = unit.as<UNITINFO>();
    const int16_t threat = threats.at(x - left, y - top);
    const int16_t distance = SquaredDistance(square, PackSquare(attacker->grid_x, attacker->grid_y));
    bool better;
    if (threat < bestThreat) {
        better = true;
    } else if (threat == bestThreat) {
        better = distance < bestDistance;
    } else {
        better = bestDistance > maxDistance && distance <= maxDistance;
    }
    if (!better || !isUsable(x, y)) return;
    accept(square, threat, distance);
}

int32_t GetTransportTypeFor(const UNITINFO* unit, bool allowUnbuilt) {
    if (!unit || !(unit->flags & kMobileLandUnit) || (unit->flags & (kMobileAirUnit | kMobileSeaUnit))) return -1;
    if (unit->team >= kCensusTeamCount) return -1;
    const UnitCensus& census = gUnitCensus[unit->team];
    const bool walker = unit->unit_type == kInfiltrator || unit->unit_type == kInfantry;
    for (int32_t type : {kAlienAirTransport, kAirTransport, kApc, kAlienSeaTransport, kSeaTransport}) {
        if (type == kApc && !walker) continue;
        if (census.count[type] > 0) return type;
    }
    if (!allowUnbuilt) return -1;
    for (int32_t type : {kAlienAirTransport, kAirTransport, kAlienSeaTransport, kSeaTransport}) {
        if (census.producible[type]) return type;
    }
    return -1;
}
