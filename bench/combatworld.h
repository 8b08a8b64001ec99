/** @file combatworld.h The computer-player benchmarks' combat world on top of benchworld.h:
 *  computer teams hostile to each other at opponent 4 in simultaneous play, their team maps
 *  open with every square in sight, and units placed seen by all with their shots loaded. */
#pragma once
#include <algorithm>
#include <cstdint>

#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "bench/benchworld.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

/** SetUpBenchComputerTeams, each of the teams hostile to every other slot, opponent 4,
 *  simultaneous play. */
inline void SetUpBenchHostileTeams(int teams, int16_t side) {
    SetUpBenchComputerTeams(teams, side);
    for (int team = 0; team < teams; ++team) {
        for (int other = 0; other < kTeamSlotCount; ++other) gComputerPlayers[team].hostileTo[other] = other != team;
    }
    gSettings.setInt(kSettingOpponent, 4);
    gPlayMode = kPlaySimultaneous;
}

/** The team maps allocated for the map as it stands (its terrain and heights set), every
 *  square in the teams' sight, their combat maps empty. */
inline void OpenBenchCombatMaps(int teams) {
    AllocateTeamMaps();
    for (int team = 0; team < teams; ++team) {
        std::fill(gTeams[team].sight_counts.begin(), gTeams[team].sight_counts.end(), uint8_t(1));
        ResetCombatMaps(team);
    }
}

/** No tasks, path requests or units left; the teams' combat maps empty again. */
inline void ClearBenchUnits(int teams) {
    gTaskManager.clear();
    ClearPathRequests();
    for (SmartList* list : {&gMobileUnits, &gBuildingUnits, &gDrawOrderUnits}) ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
    for (int team = 0; team < teams; ++team) ResetCombatMaps(team);
}

/** A unit of the type made at the square, visible to every team, its shots loaded. */
inline UNITINFO* PlaceBenchUnit(int32_t type, int team, int16_t x, int16_t y) {
    SmartPointer unit = CreateUnit(type, uint8_t(team), x, y, 0, 0, false);
    auto* made = unit.as<UNITINFO>();
    for (int t = 0; t < kTeamSlotCount; ++t) made->visible_to[t] = 1;
    made->shots = uint8_t(std::max<int16_t>(made->base_values.as<UnitValues>()->rounds, 1));
    return made;
}
