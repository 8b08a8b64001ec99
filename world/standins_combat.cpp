// Harmless bodies of the operations that other world modules will own (see the header):
// no coverage or footprints change, the attack rules accept every pairing, the finders
// look only at the square index, and the economy does nothing.
#include "world/standins_combat.h"

#include <cstdlib>

#include "world/mapstate.h"
#include "world/unit.h"
#include "world/unitlists.h"






uint8_t GetDirection(int dx, int dy) {
    const int h = std::abs(dx);
    const int v = std::abs(dy);
    int vertical, horizontal, diagonal;
    if (dx > 0 && dy < 0) {
        vertical = 0, horizontal = 2, diagonal = 1;
    } else if ((dx > 0 && dy >= 0) || (dx == 0 && dy > 0)) {
        vertical = 4, horizontal = 2, diagonal = 3;
    } else if (dx < 0 && dy > 0) {
        vertical = 4, horizontal = 6, diagonal = 5;
    } else {
        vertical = 0, horizontal = 6, diagonal = 7;
    }
    if ((v >> 1) > h || h == 0) return uint8_t(vertical);
    if ((h >> 1) > v || v == 0) return uint8_t(horizontal);
    return uint8_t(diagonal);
}

uint8_t GetDirection16(int dx, int dy, int32_t unitType) {
    constexpr int32_t kTankPlasma = 124, kArtilleryPlasma = 125, kAlienMissile = 123;
    if (unitType == kTankPlasma || unitType == kArtilleryPlasma) return 0;
    const uint8_t eight = GetDirection(dx, dy);
    return uint8_t(unitType == kAlienMissile ? eight * 4 : eight * 2);
}

UNITINFO* FindTreeAt(int x, int y) {
    if (!IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if ((unit->flags & kTreeCover) && unit->id != kNoUnitId) return unit;
    }
    return nullptr;
}






int16_t getTrainingLevel(const UNITINFO*) { return 0; }

