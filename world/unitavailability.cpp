// Which unit types may be built in the current game and which builder builds which type.
#include "world/unitavailability.h"

#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unittype.h"

uint32_t gForbiddenUnitTypes[kCensusTypeCount] = {};

namespace {

/** The builder table: records of (builder type, n, the n types it builds). */
constexpr int16_t kBuilderTable[] = {
    36, 10, 28, 15, 16, 17, 14, 20, 2, 3, 4, 18,                //
    45, 11, 1, 21, 0, 22, 23, 24, 25, 27, 19, 26, 13,           //
    15, 10, 37, 45, 49, 50, 51, 47, 42, 43, 46, 48,             //
    16, 8, 36, 44, 38, 39, 40, 41, 109, 110,                    //
    14, 8, 52, 53, 54, 55, 56, 57, 58, 108,                     //
    17, 5, 59, 60, 61, 62, 111,                                 //
    86, 10, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,             //
    87, 11, 74, 75, 63, 77, 79, 76, 78, 80, 81, 82, 83,         //
    65, 5, 85, 87, 95, 88, 89,                                  //
    66, 7, 86, 90, 91, 92, 93, 94, 84,                          //
    68, 6, 98, 99, 101, 100, 103, 102,                          //
    67, 4, 104, 105, 106, 107,                                  //
};
constexpr int kBuilderTableSize = int(sizeof(kBuilderTable) / sizeof(kBuilderTable[0]));
static_assert(kBuilderTableSize == 119, "the builder table holds 119 values");

/** Calls visit(builder, first listed type's index, n) for each record until it returns true. */
template <class Visit>
void forEachRecord(Visit visit) {
    for (int i = 0; i + 1 < kBuilderTableSize; i += 2 + kBuilderTable[i + 1]) {
        if (visit(kBuilderTable[i], i + 2, int(kBuilderTable[i + 1]))) return;
    }
}

}  // namespace

bool IsUnitTypeBuildable(int32_t type) {
    return type >= 0 && type < kCensusTypeCount && gForbiddenUnitTypes[type] == 0;
}

void ClearForbiddenUnitTypes() {
    for (uint32_t& flag : gForbiddenUnitTypes) flag = 0;
}

int16_t BuilderOfType(int32_t type) {
    int16_t found = -1;
    forEachRecord([&](int16_t builder, int first, int n) {
        for (int k = 0; k < n; ++k) {
            if (kBuilderTable[first + k] == type) {
                found = builder;
                return true;
            }
        }
        return false;
    });
    return found;
}

SmartArray BuildableTypes(int32_t builder) {
    SmartArray types(5, sizeof(int32_t));
    forEachRecord([&](int16_t recordBuilder, int first, int n) {
        if (recordBuilder != builder) return false;
        for (int k = 0; k < n; ++k) {
            const int32_t type = kBuilderTable[first + k];
            if (IsUnitTypeBuildable(type)) types.append(&type);
        }
        return true;
    });
    return types;
}

bool CanPlaceUnitAt(int team, int32_t unitType, int16_t x, int16_t y, int flags) {
    if (x < 0 || y < 0 || x >= gMapWidth || y >= gMapHeight) return false;
    const bool anySquare = flags == kPlaceAnySquare;
    const uint32_t moveFlags = uint32_t(flags);
    if (!anySquare && GetSquareMoveCost(unitType, team, x, y, moveFlags) == kMoveCostBlocked) return false;
    const uint32_t typeFlags = IsValidUnitType(unitType) ? gUnitTypes[unitType].flags : 0;
    if (!(typeFlags & kStationary) || !(typeFlags & kBuilding)) return true;
    // A 2 x 2 structure needs its whole footprint on the map, even where any square will do.
    if (x + 1 >= gMapWidth || y + 1 >= gMapHeight) return false;
    if (anySquare) return true;
    return GetSquareMoveCost(unitType, team, x + 1, y, moveFlags) != kMoveCostBlocked &&
           GetSquareMoveCost(unitType, team, x, y + 1, moveFlags) != kMoveCostBlocked &&
           GetSquareMoveCost(unitType, team, x + 1, y + 1, moveFlags) != kMoveCostBlocked;
}

namespace {

/** Whether the unit is entered under its own square in the square index. */
bool isIndexedAtItsSquare(UNITINFO* unit) {
    const SmartList* units = gUnitsBySquare.findUnitsAt(unit->grid_x, unit->grid_y);
    return units && units->findNode(unit) != nullptr;
}

}  // namespace

int CanUnitStandAt(const UNITINFO* unit, int16_t x, int16_t y, int32_t unitType) {
    if (!unit) return 0;
    if (unit->flags & kStationary) return 1;
    // The unit does not block its own test; it goes back into the index only where it was.
    UNITINFO* self = const_cast<UNITINFO*>(unit);
    SmartPointer held(self);
    const bool indexed = isIndexedAtItsSquare(self);
    if (indexed) gUnitsBySquare.removeUnit(self);
    const bool fits = CanPlaceUnitAt(unit->team, unitType, x, y, int(kBlockAllUnits));
    if (indexed) gUnitsBySquare.addUnit(self, false);
    return fits ? 1 : 0;
}
