// The free starting units of a new game's teams: the clan's two units and, for one clan,
// free purchases (AddStartingPurchases, world/startlocations.cpp); kept apart from the purchase menu so that every team's list can be made
// without the menu.
#include <cstdint>

#include "core/settings.h"
#include "ui/cargomenu.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"

namespace {

/** The clan whose teams start with alien units. */
constexpr int kAlienClan = 9;
/** The free starting units. */
constexpr int32_t kAlienStartingUnits[] = {86, 87};
constexpr int32_t kStartingUnits[] = {36, 45};

/** The team's clan setting (red_team_clan ... magenta_team_clan). */
int clanSetting(int team) {
    return team >= 0 && team < kPlayerTeamCount ? gSettings.getInt(kSettingRedTeamClan + team) : 0;
}

}  // namespace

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
