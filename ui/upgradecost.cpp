// The gold price of one upgrade step of a unit type's attribute: steep in how far the team's
// current value lies above the type's base value.
#include <cmath>
#include <cstdint>

#include "core/settings.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {

/** Per attribute (attack, rounds, range, shields, armor, hits, speed, scan), the price
 *  factor. */
constexpr int32_t kUpgradeFactors[kUpgradeAttributeCount] = {4, 4, 8, 2, 4, 2, 8, 4};
constexpr double kUpgradeExponent = 7.5;
constexpr int16_t kLeastUpgradeCost = 1;

/** trunc(factor x (value / base)^7.5), clamped to the 32-bit range; 0 for a base below 1. */
int32_t priceAt(int32_t factor, int32_t value, int32_t base) {
    if (base < 1) return 0;
    const double price = factor * std::pow(double(value) / double(base), kUpgradeExponent);
    if (!(price < double(INT32_MAX))) return INT32_MAX;
    if (price < double(INT32_MIN)) return INT32_MIN;
    return int32_t(std::trunc(price));
}

}  // namespace

int16_t ComputeUpgradeCost(const TeamRecord& team, int unitType, int attribute) {
    if (!team.catalogue || unitType < 0 || unitType >= kUnitTypeCount || attribute < 0 ||
        attribute >= kUpgradeAttributeCount)
        return kLeastUpgradeCost;
    const UnitValues* baseValues = team.catalogue->baseValues(unitType);
    const UnitValues* currentValues = team.catalogue->currentValues(unitType);
    if (!baseValues || !currentValues) return kLeastUpgradeCost;
    const int32_t base = baseValues->attribute(attribute);
    const int32_t current = currentValues->attribute(attribute);
    const int32_t factor = kUpgradeFactors[attribute];
    const int32_t step = UpgradeStepFor(attribute, int16_t(base));
    const int32_t now = priceAt(factor, current, base);
    const int32_t next = priceAt(factor, current + step, base);
    int32_t cost = int16_t(uint32_t(next) - uint32_t(now));  // the difference is kept in 16 bits
    if (team.kind == kTeamComputer) {
        switch (gSettings.getInt(kSettingOpponent)) {
        case 0: cost = 5 * cost / 4; break;
        case 4: cost = 4 * cost / 5; break;
        case 5: cost = 2 * cost / 3; break;
        default: break;
        }
    }
    return int16_t(cost < kLeastUpgradeCost ? kLeastUpgradeCost : cost);
}
