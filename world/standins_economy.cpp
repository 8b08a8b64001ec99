// Stand-in bodies of operations that other modules own; each does the least that keeps the
// economy's callers sound.
#include "world/standins_economy.h"

#include <vector>

#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"

namespace {

/** Site unit types: tapes, cones, slabs, rubble, roads and trees. */
bool isTapeOrCones(int32_t type) { return type == 7 || type == 8 || type == 11 || type == 12; }
bool isSlab(int32_t type) { return type == 9 || type == 10; }
bool isRubbleOrTree(int32_t type) { return type == 5 || type == 6 || type == 136; }
bool isRoad(int32_t type) { return type == 13 || type == 83; }

UNITINFO* findOnSquare(int16_t x, int16_t y, bool (*match)(const UNITINFO*, int), int team) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (match(unit, team)) return unit;
    }
    return nullptr;
}

}  // namespace






// owned by the placement helpers module
UNITINFO* FindTreeAt(int16_t x, int16_t y) {
    return findOnSquare(x, y, [](const UNITINFO* u, int) { return u->unit_type == 136; }, 0);
}






// owned by the carriers module: the first free square of the ring around this parent,
// side by side, takes the unit (a held one through the activate order)
void UNITINFO::placeAroundSelf(UNITINFO* unit) {
    if (!unit || gTeams[unit->team].kind != kTeamLocalHuman) return;
    const int side = (flags & kBuilding) ? 4 : 3;
    const int left = grid_x - 1;
    const int top = grid_y - 1;
    constexpr int kSides[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int sx = left;
    int sy = top;
    for (const auto& step : kSides) {
        for (int i = 0; i < side - 1; ++i) {
            if (IsOnMap(sx, sy) && GetSquareMoveCost(unit->unit_type, unit->team, sx, sy, kBlockAllUnits) != 0) {
                if (unit->status & kStatusOffMap) {
                    MoveTo_grid_x = int16_t(sx);
                    MoveTo_grid_y = int16_t(sy);
                    parent_unit = unit;
                    unit->MoveTo_grid_x = int16_t(sx);
                    unit->MoveTo_grid_y = int16_t(sy);
                    issueOrders(ORDER_ACTIVATE, STATE_READY);
                } else if (unit->orders == ORDER_BUILD) {
                    unit->MoveTo_grid_x = int16_t(sx);
                    unit->MoveTo_grid_y = int16_t(sy);
                    unit->issueOrders(ORDER_ACTIVATE, STATE_MOVING);
                }
                return;
            }
            sx += step[0];
            sy += step[1];
        }
    }
}

// owned by the carriers module
void UNITINFO::setOffMap(bool on) {
    if (on) {
        status |= kStatusOffMap;
    } else {
        status &= uint16_t(~(kStatusOffMap | kStatusBeingBuilt));
    }
}

// owned by the carriers module: the team changes, nothing else follows yet
void UNITINFO::changeTeam(uint8_t newTeam) { team = newTeam; }
