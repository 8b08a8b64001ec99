// Least forms of the computer-player front end that the game reaches before the front-end
// work builds it: a computer team plans nothing of its own yet and ends its turn as soon as
// its turn is in play and its units stand still.
#include "ai/placeholders.h"

#include "ai/taskmanager.h"
#include "world/gamestate.h"
#include "world/teams.h"

// Starts the team planner's turn once the planner has turn behaviour.
void StartComputerTurn(int) {}

// Ends a computer team's turn once its planner is done; until planners plan, at once.
void CheckComputerTurnEnd() {
    if (gGameState != kGameStateTurnInPlay && gGameState != kGameStateTurnEnded) return;
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        if (gTeams[team].kind != kTeamComputer || gTeams[team].turn_ended) continue;
        if (gPlayMode == kPlayTurnBased && team != gTurnTeam) continue;
        if (AreUnitsMoving()) return;
        EndTurn(team);
        return;  // one team a pass
    }
}

// What the game world tells and asks the computer player, before the front end and the
// combat maps answer it: a computer team learns nothing and sees no danger.
#include "ai/combatmaps.h"
#include "world/computerplayer.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitlists.h"

// Masks the squares threatened for the unit once the combat maps hold threats.
void MaskThreatenedSquares(MapByteGrid&, UNITINFO*, int32_t, int, int, int, int) {}
// Whether the square is dangerous once the combat maps hold threats.
bool IsSquareDangerousForUnit(UNITINFO*, int, int, int32_t) { return false; }
// Balances the computer team's power consumers once its base manager runs.
void BalanceTeamPower(int) {}
// Whether a mining building there adds to the team's mining: a mining building always, a
// platform when a deposit the team has seen lies beside it.
bool IsUsefulMiningSite(int32_t unitType, int team, int x, int y) {
    if (unitType == 28 || unitType == 64) return true;  // Mining Station, Material Harvester
    if (unitType != 19 && unitType != 81) return false;  // Water Platform, Platform
    for (int sx = x - 1; sx <= x + 1; ++sx)
        for (int sy = y - 1; sy <= y + 1; ++sy) {
            if (!gSquareDeposit.contains(sx, sy) || gSquareDeposit[sx][sy] == 0) continue;
            if (gSquareTeamBits.contains(sx, sy) && (gSquareTeamBits[sx][sy] & (1 << team))) return true;
        }
    return false;
}
// Whether the computer team attacks the target's team once its planner decides it: always.
bool ShouldComputerAttack(int, const UNITINFO*) { return true; }
// Starts a wild creature's survey task once the survey task exists.
void StartAutoSurvey(UNITINFO*) {}
// The planners learn of spotted and removed units once they keep lists.
void NotifyUnitSpotted(UNITINFO*, int) {}
void NotifyUnitRemoved(UNITINFO*) {}
// The planners' mine-sweep and exploration marks once they keep them.
void ForgetSweptSquare(uint32_t, int) {}
void NoteSquareSeenByComputer(uint32_t, int) {}
void NoteSquareSweptForMines(int, int16_t, int16_t) {}
// The combat maps: sized, and units' footprints added and removed, once they hold grids.
void ResetCombatMaps(int team) {
    if (team >= 0 && team < kCombatTeamCount) gCombatMaps[team].team = int16_t(team);
}
void UpdateCombatFootprint(UNITINFO*, uint32_t, int) {}
void RemoveCombatFootprint(UNITINFO*, int) {}
int16_t GetCombatThreat(int team, const UNITINFO* unit, int16_t x, int16_t y) {
    if (team < 0 || team >= kCombatTeamCount) return 0;
    return gCombatMaps[team].getThreat(unit, x, y);
}
// Whether the unit could stand on the square as the type: every square of its footprint on
// the map and free of buildings and other ground units.
int CanUnitStandAt(const UNITINFO* unit, int16_t x, int16_t y, int32_t unitType) {
    if (unitType < 0 || unitType >= kUnitTypeCount) return 0;
    const int side = (gUnitTypes[unitType].flags & kBuilding) ? 2 : 1;
    for (int dx = 0; dx < side; ++dx)
        for (int dy = 0; dy < side; ++dy) {
            if (!IsOnMap(x + dx, y + dy)) return 0;
            const SmartList* here = gUnitsBySquare.findUnitsAt(int16_t(x + dx), int16_t(y + dy));
            for (ListNode* node = here ? here->head() : nullptr; node; node = node->nextNode()) {
                const auto* other = node->item.as<UNITINFO>();
                if (!other || other == unit) continue;
                if (other->flags & (kBuilding | kStationary | kMobileLandUnit | kMobileSeaUnit)) return 0;
            }
        }
    return 1;
}
// Whether a unit of the type may stand at the square (flags 128 skips the test).
bool CanPlaceUnitAt(int, int32_t unitType, int16_t x, int16_t y, int flags) {
    if (flags & 128) return true;
    return CanUnitStandAt(nullptr, x, y, unitType) != 0;
}
