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
