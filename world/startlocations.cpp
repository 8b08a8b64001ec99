// The teams' start records, written by the game start and read by the world's set-up, and
// the free purchases of the clan that gets them (the purchase menu and the computer player).
#include "world/neighbours.h"

#include "core/settings.h"
#include "core/settingstable.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

StartLocation gStartLocations[kStartLocationCount];

namespace {

/** The clan whose teams get free purchases. */
constexpr int kFreePurchaseClan = 8;

}  // namespace

int AddStartingPurchases(int team, SmartArray& list) {
    if (team < 0 || team >= kPlayerTeamCount || gSettings.getInt(kSettingRedTeamClan + team) != kFreePurchaseClan)
        return 0;
    int32_t budget = ((gSettings.getInt(kSettingStartGold) / 3) + 18) / 3;
    const int32_t first = kEngineer, second = kConstructor;
    const UnitValues* firstValues = GetUnitValues(gTeams[team], first);
    const UnitValues* secondValues = GetUnitValues(gTeams[team], second);
    const int32_t firstCost = firstValues ? firstValues->turns : 0;
    const int32_t secondCost = secondValues ? secondValues->turns : 0;
    if (firstCost <= 0) return 0;  // a free type would never use the budget up
    int added = 0;
    while (budget >= firstCost) {
        if (!list.append(&first)) break;  // the list is full
        ++added;
        budget -= firstCost;
        if (budget >= secondCost) {
            if (!list.append(&second)) break;
            ++added;
            budget -= secondCost;
        }
    }
    return added;
}
