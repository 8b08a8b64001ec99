/** @file attackworld.h The set-up the computer players' attack benchmarks share: a human red
 *  and a computer green that targets it on an empty square map, with the combat maps in use
 *  and green's explored map made. Main thread, once per program. */
#pragma once
#include <cstdint>
#include <vector>

#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "bench/benchworld.h"
#include "world/neighbours.h"

/** Red (slot 0) a human, green (slot 1) a computer team whose target and enemy red is. */
inline void SetUpBenchAttackTeams(int16_t side) {
    LoadBenchUnitTypes();
    SetUpBenchComputerTeams(2, side);
    gTeams[0].kind = kTeamLocalHuman;
    AllocateTeamMaps();
    for (int team = 0; team < 2; ++team) ResetCombatMaps(team);
    ComputerPlayer& green = gComputerPlayers[1];
    green.reset(1);
    green.exploredMap.assign(size_t(side), std::vector<uint8_t>(size_t(side), 0));
    green.targetTeam = 0;
    green.hostileTo[0] = 1;
}

/** Drops every queued reminder unrun. */
inline void DropBenchReminders() {
    gTaskManager.normalQueue.clear();
    gTaskManager.urgentQueue.clear();
}
