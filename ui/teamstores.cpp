// A team's material and gold kept twice, as the totals of its Complex and as the storage of
// its storage buildings: changes go to both. Also the per-game reset of a team record.
#include <algorithm>
#include <cstdint>

#include "core/smartobject.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

constexpr int32_t kStoresMaterial = 1;  // a type's storage kind: material
constexpr int32_t kStoresGold = 2;      // gold
constexpr int32_t kUnit = ResourceLedger::kStorageUnit;

/** Adds whole units to the ledger's total, never below 0; what is left to spread over the
 *  buildings (less the part that the empty total could not give). */
int32_t addToTotal(ResourceLedger& ledger, int32_t units) {
    const int64_t total = int64_t(ledger.storage) + int64_t(units) * kUnit;
    if (total >= 0) {
        ledger.storage = int32_t(std::min<int64_t>(total, INT32_MAX));
        return units;
    }
    ledger.storage = 0;
    return units - int32_t(total / kUnit);
}

/** Moves as much of the amount as fits into (or out of) one building's storage. */
void spreadInto(UNITINFO& building, int32_t& amount) {
    const UnitValues* values = building.base_values.as<UnitValues>();
    const int32_t capacity = values ? values->storage : 0;
    const int32_t stored = building.storage;
    if (amount > 0) {
        const int32_t moved = std::clamp(capacity - stored, 0, amount);
        building.storage = int16_t(stored + moved);
        amount -= moved;
    } else if (amount < 0) {
        const int32_t moved = std::clamp(stored, 0, -amount);
        building.storage = int16_t(stored - moved);
        amount += moved;
    }
}

}  // namespace

void AddToTeamStores(Complex* complex, int16_t materialUnits, int16_t goldUnits) {
    if (!complex) return;
    int32_t material = addToTotal(complex->material, materialUnits);
    int32_t gold = addToTotal(complex->gold, goldUnits);

    const UNITINFO* selected = gSelectedUnit.as<UNITINFO>();
    const int32_t selectedKind = selected ? selected->type().storageKind : 0;
    const bool refreshUnitPanel =
        (selectedKind == kStoresMaterial && materialUnits != 0) || (selectedKind == kStoresGold && goldUnits != 0);

    for (ListNode* node = gBuildingUnits.head(); node && (material != 0 || gold != 0); node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (!unit || TeamComplex(unit->team) != complex) continue;
        const int32_t kind = unit->type().storageKind;
        if (kind == kStoresMaterial)
            spreadInto(*unit, material);
        else if (kind == kStoresGold)
            spreadInto(*unit, gold);
    }

    // The selected unit's values panel shows its stores; the local team's economy panel its
    // totals.
    if (refreshUnitPanel) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    if (selected && selected->team == gLocalTeam) gDeferredUiUpdate.request(kDeferRefreshEconomy);
}

void ClearTeamBlock(int team) {
    if (team < 0 || team >= kTeamSlotCount) return;
    TeamRecord& record = gTeams[team];
    for (auto& row : record.upgrade_targets)
        for (int16_t& target : row) target = 0;
    record.bookmarks_shown = 0;
    record.bookmark_flag = 0;
    record.current_bookmark = 0;
    for (ViewBookmark& slot : record.bookmarks) {
        slot.used = 0;
        slot.zoom = 0;
        slot.followedUnit.release();
        slot.value1 = 0;
        slot.value2 = 0;
        for (int32_t& edge : slot.view) edge = 0;
        slot.value3 = 0;
    }
}
