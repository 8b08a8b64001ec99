// The planner's unit events and square notes: what the team's units see and what happens to
// units. The replanning of bases on new deposits, the mine suspicion from minelayers and
// sighted mines, and the attacks on economic units are not part of this build yet: those
// notes change nothing; units leaving the game and enemies spotted keep the planner's lists
// true, and the outdated test serves the repair decision.
#include "ai/planner.h"

#include "world/building.h"
#include "world/computerplayer.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


}  // namespace

void ComputerPlayer::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    if (unit->team == team) {
        attackUnits.remove(unit);
    } else {
        knownEnemies.remove(unit);
    }
}

void ComputerPlayer::enemySpotted(UNITINFO* unit) {
    if (!unit || unit->team == team) return;
    const bool mine = unit->unit_type == kLandMine || unit->unit_type == kSeaMine;
    if ((unit->flags & (kGroundCover | kTreeCover)) && !mine) return;
    UpdateCombatFootprint(unit, uint32_t(PackSquare(unit->grid_x, unit->grid_y)), team);
    if (knownEnemies.contains(unit)) return;
    knownEnemies.append(unit);
}

// Will replan the nearest base when a newly seen square holds a deposit; the square is
// marked explored.
void ComputerPlayer::noteSquareSeen(uint32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(exploredMap.size()) || y < 0 || y >= int(exploredMap[size_t(x)].size())) return;
    exploredMap[size_t(x)][size_t(y)] |= kSquareExplored;
}

void ComputerPlayer::noteSquareSwept(uint32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return;
    mineMap[size_t(x)][size_t(y)] = -1;
}

void ComputerPlayer::forgetSweptSquare(uint32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return;
    if (mineMap[size_t(x)][size_t(y)] < 0) mineMap[size_t(x)][size_t(y)] = 0;
}

// Least form for the mine searches: the knowledge notes that raise the bytes complete it.
int16_t ComputerPlayer::mineSuspicion(uint32_t square) const {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return 0;
    return mineMap[size_t(x)][size_t(y)];
}

// Will raise the mine suspicion at the minelayer's square and start a mine search.
void ComputerPlayer::noteMinelayer(UNITINFO*) {}

bool ComputerPlayer::isUnitOutdated(const UNITINFO* unit) const {
    if (!unit || unit->team >= kTeamSlotCount) return false;
    const UnitValues* built = unit->base_values.as<UnitValues>();
    const UnitValues* now = GetUnitValues(gTeams[unit->team], unit->unit_type);
    if (!built || !now || built == now) return false;
    if (unit->flags & kRegeneratingUnit) return false;
    const int32_t type = unit->unit_type;
    if (type == kConstructor || type == kMinelayer || type == kEngineer || type == kBulldozer) return false;
    return built->range < now->range || built->hits * 13 < now->hits * 10 || built->armor * 12 < now->armor * 10 ||
           built->attack * 13 < now->attack * 10 || built->speed * 13 < now->speed * 10 ||
           built->rounds < now->rounds || built->scan * 12 < now->scan * 10;
}
