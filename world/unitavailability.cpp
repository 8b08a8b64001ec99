#include "world/unitavailability.h"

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
