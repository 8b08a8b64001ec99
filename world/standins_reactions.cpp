#include "world/standins_reactions.h"

#include "world/mapstate.h"
#include "world/orderhandlers.h"
#include "world/unit.h"

namespace {
constexpr int32_t kFarAway = 0x7FFF;
constexpr int32_t kMinReach = 2;
constexpr int32_t kLandMine = 29;
constexpr int32_t kSeaMine = 30;
}  // namespace







// owned by the carriers module
void changeTeam(UNITINFO* unit, int team) { unit->team = uint8_t(team); }
// owned by the repair and upgrade module
void upgradeToTeamValues(UNITINFO*) {}
