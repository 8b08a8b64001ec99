#include "world/standins_worldgen.h"

#include "world/mapstate.h"
#include "world/orderhandlers.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {
constexpr int32_t kLargeTape = 7;
constexpr int32_t kSmallTape = 8;
constexpr uint32_t kBlockAllUnitsFlag = 2;

bool isFreeFor(int32_t unitType, int team, int x, int y) {
    return GetSquareMoveCost(unitType, team, x, y, kBlockAllUnitsFlag) != 0;
}

inline uint32_t pack(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }
}  // namespace

// Owned by the terrain module.
bool FindFreeSquareAround(int32_t unitType, UNITINFO* unit, int16_t& x, int16_t& y, int16_t maxRadius,
                          int16_t sideBase, int mode) {
    if (mode != 0) return false;
    const int team = unit ? unit->team : 0;
    int cx = x - 1, cy = y - 1;
    for (int k = 1; k <= maxRadius; ++k, --cx, --cy) {
        int px = cx, py = cy;
        const int side = sideBase + 2 * k;
        static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& step : kSteps) {
            for (int i = 0; i < side; ++i) {
                if (IsOnMap(px, py) && isFreeFor(unitType, team, px, py)) {
                    x = int16_t(px);
                    y = int16_t(py);
                    return true;
                }
                px += step[0];
                py += step[1];
            }
        }
        x = int16_t(px);
        y = int16_t(py);
    }
    return false;
}

// Owned by the terrain module.
uint32_t FindPlacementSquare(int32_t unitType, int team, uint32_t square, int16_t radius) {
    const int x0 = int16_t(square & 0xFFFF), y0 = int16_t(square >> 16);
    const bool large = IsValidUnitType(unitType) && (gUnitTypes[unitType].flags & kBuilding);
    auto free = [&](int x, int y) {
        const int right = large ? gMapWidth - 1 : gMapWidth;
        const int bottom = large ? gMapHeight - 1 : gMapHeight;
        if (x < 0 || y < 0 || x >= right || y >= bottom) return false;
        if (!isFreeFor(unitType, team, x, y)) return false;
        return !large || (isFreeFor(unitType, team, x + 1, y) && isFreeFor(unitType, team, x, y + 1) &&
                          isFreeFor(unitType, team, x + 1, y + 1));
    };
    if (free(x0, y0)) return square;
    static constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int k = 1; k <= radius - 1; ++k) {
        int px = x0 - k, py = y0 + k;
        for (const auto& step : kSteps) {
            for (int i = 0; i < 2 * k; ++i) {
                px += step[0];
                py += step[1];
                if (free(px, py)) return pack(px, py);
            }
        }
    }
    return square;
}

// Owned by the unit finders module.
UNITINFO* FindUnitWithFlagsAt(int16_t x, int16_t y, uint32_t mask) {
    if (!IsOnMap(x, y)) return nullptr;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if ((unit->unit_type == kLargeTape || unit->unit_type == kSmallTape) && unit->parent_unit.isNotNull()) {
            unit = unit->parent_unit.as<UNITINFO>();
        }
        if ((unit->flags & mask) && (unit->flags & kSelectable) && !(unit->status & kStatusOffMap) &&
            unit->id != kNoUnitId) {
            return unit;
        }
    }
    return nullptr;
}

// Owned by the unit finders module.
UNITINFO* FindUnitOfTypeAt(int32_t unitType, int16_t x, int16_t y) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit->unit_type == unitType) return unit;
    }
    return nullptr;
}

// Owned by the placement module.
void UNITINFO::updateMiningRates() { SumMineralsAround(grid_x, grid_y, &raw_mining, &gold_mining, true, team); }

// Owned by the movement groups module.
void UNITINFO::joinPack(UNITINFO* leader) {
    if (!leader) return;
    if (!leader->pack) {
        leader->pack = new SmartList;
        leader->pack->append(leader);
    }
    if (leader == this) return;
    pack = leader->pack;
    pack->append(this);
}

// Owned by the movement groups module.
void UNITINFO::leavePack() {
    SmartList* list = pack;
    if (!list || !list->findNode(this)) return;
    SmartPointer held(this);
    pack = nullptr;
    list->remove(this);
    if (list->count() == 0) {
        delete list;
    } else if (list->count() == 1) {
        static_cast<UNITINFO*>(list->itemAt(0))->leavePack();
    }
}
