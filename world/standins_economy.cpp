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












// owned by the carriers module: the first free square of the ring around this parent,


