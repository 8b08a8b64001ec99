// The free starting units of a new game's teams: the clan's two units and, for one clan,
// free purchases; kept apart from the purchase menu so that every team's list can be made
// without the menu.
#include <cstdint>

#include "core/settings.h"
#include "ui/cargomenu.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"

namespace {

/** The clan whose teams start with alien units, and the one with free purchases. */
constexpr int kAlienClan = 9;
constexpr int kFreePurchaseClan = 8;
/** The free starting units, and the types of the free purchases. */
constexpr int32_t kAlienStartingUnits[] = {86, 87};
constexpr int32_t kStartingUnits[] = {36, 45};
constexpr int32_t kFreePurchaseFirst = 45;
constexpr int32_t kFreePurchaseSecond = 36;

/** The team's clan setting (red_team_clan ... magenta_team_clan). */
int clanSetting(int team) {
    return team >= 0 && team < kPlayerTeamCount ? gSettings.getInt(kSettingRedTeamClan + team) : 0;
}

}  // namespace

int AddStartingPurchases(int team, SmartArray& list) {
    if (clanSetting(team) != kFreePurchaseClan || team < 0 || team >= kTeamSlotCount) return 0;
    int32_t budget = ((gSettings.getInt(kSettingStartGold) / 3) + 18) / 3;
    const UnitValues* first = GetUnitValues(gTeams[team], kFreePurchaseFirst);
    const UnitValues* second = GetUnitValues(gTeams[team], kFreePurchaseSecond);
    const int32_t p45 = first ? first->turns : 0;
    const int32_t p36 = second ? second->turns : 0;
    if (p45 <= 0) return 0;  // a free type would never use the budget up
    int added = 0;
    while (budget >= p45) {
        if (!list.append(&kFreePurchaseFirst)) break;  // the list is full
        ++added;
        budget -= p45;
        if (budget >= p36) {
            if (!list.append(&kFreePurchaseSecond)) break;
            ++added;
            budget -= p36;
        }
    }
    return added;
}

int InitPurchaseList(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return 0;
    StartLocation& start = gStartLocations[team];
    start.gold = 0;
    gTeams[team].gold_spent = 0;
    if (start.cargo.data())
        start.cargo.data()->clear();
    else
        start.cargo = SmartArray(StartLocation::kStartCargoGrowStep, StartLocation::kStartCargoEntrySize);
    const int32_t* units = clanSetting(team) == kAlienClan ? kAlienStartingUnits : kStartingUnits;
    for (int i = 0; i < 2; ++i) start.cargo.append(&units[i]);
    AddStartingPurchases(team, start.cargo);
    return start.cargo.count();
}
