/*
 * Stateless integer formulas that turn a base's economic figures into a mine count, a material
 * reserve and a shortage verdict.
 */
#include "ai/materialstate.h"

#include <algorithm>

int32_t MiningTarget(int opponent, int32_t e) {
    // With e = 3 the targets run 2, 4, 5, 7, 12 and 2000.
    switch (std::clamp(opponent, 0, 5)) {
    case 0:
        return (e + 1) / 2;
    case 1:
        return e + 1;
    case 2:
        return e * 3 / 2 + 1;
    case 3:
        return 2 * e + 1;
    case 4:
        return 4 * e;
    default:
        return 2000;  // always short of mines: mining is always planned
    }
}

int32_t MaterialThreshold(int32_t demand, int32_t production, int32_t capacity) {
    const int32_t threshold = demand <= production ? 5 : (demand - production) * 20 + 5;
    return std::min(threshold, capacity);
}

bool IsMaterialShort(const MaterialFigures& f) {
    if (f.wanted > f.production + f.plannedRaw + f.storage / 25600) return true;
    // Consumption rounds up, so 41 needs 5 units.
    return f.plannedRaw + f.production - f.plantPower / 5 < (f.powerConsumption + 9) / 10;
}
