// The build-time rule that the menus and the computer player share: its own small file, so
// that test programs taking the menus from elsewhere still link it alone.
#include "core/settings.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

int16_t GetBuildTurns(int32_t unitType, int team) {
    if (gSettings.getInt(kSettingQuickBuild) != 0) return 1;
    if (team < 0 || team >= kTeamSlotCount) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], unitType);
    const int t = values ? values->turns : 0;
    if (gTeams[team].kind != kTeamComputer) return int16_t(t);
    // The opponent setting is read at each use: it may change during the game.
    switch (gSettings.getInt(kSettingOpponent)) {
    case 0: return int16_t(t * 5 / 4);
    case 4: return int16_t((4 * t + 2) / 5);
    case 5: return int16_t((2 * t + 1) / 3);
    default: return int16_t(t);
    }
}
