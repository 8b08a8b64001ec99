// The computer teams' planners on a 112 x 112 map with six computer teams of 150 units each:
// the turn start of all six at their first turn (difficulty 4: every enemy unit's combat
// footprint is refreshed) and at a later turn, one pass of the turn-end check, and the
// recount of a team's census. A turn start runs outside the frame budget; its cost per team
// is what a player waits when a computer turn begins (the frame goal is 5 ms).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchworld.h"
#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeams = 6;
constexpr int kUnitsPerTeam = 150;

/** Unit types, base values, six computer teams of 150 units each, once. */
void setUpWorld() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchComputerTeams(kTeams, kSide);
    static std::vector<SmartPointer> units;
    for (int team = 0; team < kTeams; ++team) {
        const int baseX = (team % 3) * 36 + 2, baseY = (team / 3) * 56 + 2;
        for (int i = 0; i < kUnitsPerTeam; ++i) {
            const int32_t type = i % 15 == 0 ? kLightUnitsPlant : i % 5 == 0 ? kPowerPlant : kTank;
            const int16_t x = int16_t(baseX + (i % 15) * 2), y = int16_t(baseY + (i / 15) * 3);
            units.push_back(CreateUnit(type, uint8_t(team), x, y, 0, 0, false));
        }
    }
}

void startAllTurns() {
    for (int team = 0; team < kTeams; ++team) StartComputerTurn(team);
}

void BM_FirstTurnStartAtDifficulty4(benchmark::State& state) {
    setUpWorld();
    gSettings.setInt(kSettingOpponent, 4);
    gPlayMode = kPlaySimultaneous;
    for (auto _ : state) {
        state.PauseTiming();
        ResetComputerPlayers();
        state.ResumeTiming();
        startAllTurns();
    }
    state.counters["teams"] = double(kTeams);
    gTaskManager.clear();
}

void BM_LaterTurnStart(benchmark::State& state) {
    setUpWorld();
    gSettings.setInt(kSettingOpponent, 4);
    gPlayMode = kPlaySimultaneous;
    ResetComputerPlayers();
    startAllTurns();
    for (auto _ : state) {
        state.PauseTiming();
        gTaskManager.normalQueue.clear();
        gTaskManager.urgentQueue.clear();
        WalkList(gMobileUnits, [](SmartObject* item) {
            static_cast<UNITINFO*>(item)->aiFlags = 0;
            return false;
        });
        state.ResumeTiming();
        startAllTurns();
    }
    state.counters["teams"] = double(kTeams);
    gTaskManager.clear();
}

void BM_TurnEndCheckPerPass(benchmark::State& state) {
    setUpWorld();
    gSettings.setInt(kSettingOpponent, 4);
    gPlayMode = kPlaySimultaneous;
    gGameState = kGameStateTurnInPlay;
    ResetComputerPlayers();
    startAllTurns();
    for (auto _ : state) {
        for (ComputerPlayer& planner : gComputerPlayers) {
            planner.busyThisFrame = 0;
            planner.endTurnCounter = 1;  // between the counter's steps: the common pass
        }
        CheckComputerTurnEnd();
    }
    gTaskManager.clear();
}

void BM_CensusRecount(benchmark::State& state) {
    setUpWorld();
    for (auto _ : state) gUnitCensus[0].recount();
    state.counters["units"] = double(kUnitsPerTeam);
}

}  // namespace

BENCHMARK(BM_FirstTurnStartAtDifficulty4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaterTurnStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnEndCheckPerPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CensusRecount)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
