// The computer players' work in the logic passes of a computer turn, on a 112 x 112 map with
// 2, 4 and 6 computer teams, each with a base (power, mining, a factory) and an army, placed
// from a fixed seed: every team's turn starts, then passes of the computer players' time
// slice (the frame budget of a game pass, `gFrameBudgetMs` 36 of the pass's 41 ms) run until
// every turn has ended. Reported per turn: its passes, its whole time, the mean and the
// longest pass (the goal: no pass over the budget by more than one reminder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/benchworld.h"
#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kArmy = 40;
constexpr int kMaxPasses = 5000;
constexpr int32_t kBudgetMs = 36;
constexpr uint32_t kSeed = 4242;

std::vector<SmartPointer> gUnits;

/** The teams' bases and armies on a fresh map, each team in its own part of it. */
void setUpWorld(int teams) {
    static bool loaded = false;
    if (!loaded) LoadBenchUnitTypes();
    loaded = true;
    gTaskManager.clear();
    gUnits.clear();
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) ClearUnitList(*list);
    SetUpBenchComputerTeams(teams, kSide);
    SeedWorldRandom(kSeed);
    RandomStream draws(kSeed);
    for (int team = 0; team < teams; ++team) {
        const int baseX = (team % 3) * 36 + 4, baseY = (team / 3) * 56 + 4;
        const auto at = [&](int dx, int dy) { return std::pair<int16_t, int16_t>(int16_t(baseX + dx), int16_t(baseY + dy)); };
        for (const auto& [type, dx, dy] : {std::tuple{kPowerPlant, 0, 0}, {kPowerPlant, 0, 3}, {kMiningStation, 3, 0},
                                           {kLightUnitsPlant, 3, 3}}) {
            const auto [x, y] = at(dx, dy);
            gUnits.push_back(CreateUnit(type, uint8_t(team), x, y, 0, 0, false));
        }
        gUnits.push_back(CreateUnit(kConstructor, uint8_t(team), at(6, 0).first, at(6, 0).second, 0, 0, false));
        gUnits.push_back(CreateUnit(kEngineer, uint8_t(team), at(6, 1).first, at(6, 1).second, 0, 0, false));
        for (int i = 0; i < kArmy; ++i) {
            const int32_t type = i % 10 == 0 ? kScout : i % 3 == 0 ? kAssaultGun : kTank;
            const auto [x, y] = at(8 + int(draws.below(20)), 6 + int(draws.below(40)));
            gUnits.push_back(CreateUnit(type, uint8_t(team), x, y, 0, 0, false));
        }
    }
    gSettings.setInt(kSettingOpponent, 3);
    gPlayMode = kPlaySimultaneous;
    gGameState = kGameStateTurnInPlay;
    gTurnNumber = 1;
    ResetComputerPlayers();
}

bool everyTurnEnded(int teams) {
    for (int team = 0; team < teams; ++team)
        if (!gTeams[team].turn_ended) return false;
    return true;
}

void BM_ComputerTurnPasses(benchmark::State& state) {
    const int teams = int(state.range(0));
    setUpWorld(teams);
    gFrameBudgetMs = kBudgetMs;
    double passes = 0, turnMs = 0, longestMs = 0, meanMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++gTurnNumber;
        for (int team = 0; team < teams; ++team) gTeams[team].turn_ended = 0;
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            UNITINFO* unit = node->item.as<UNITINFO>();
            unit->speed = uint8_t(unit->max_speed);
        }
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        for (int team = 0; team < teams; ++team) StartComputerTurn(team);
        int pass = 0;
        double longest = 0;
        for (; pass < kMaxPasses && !everyTurnEnded(teams); ++pass) {
            const auto begun = std::chrono::steady_clock::now();
            gFrameStartTick = GetTicks();
            ClearComputerTeamsBusy();
            ComputerPlayersTick();
            CheckComputerTurnEnd();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
        }
        const double whole = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        passes += pass;
        turnMs += whole;
        longestMs = std::max(longestMs, longest);
        meanMs += pass > 0 ? whole / pass : 0;
    }
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["teams"] = double(teams);
    state.counters["passes"] = passes / runs;
    state.counters["turn_ms"] = turnMs / runs;
    state.counters["mean_pass_ms"] = meanMs / runs;
    state.counters["longest_pass_ms"] = longestMs;
    state.counters["budget_ms"] = double(kBudgetMs);
    gTaskManager.clear();
}

}  // namespace

BENCHMARK(BM_ComputerTurnPasses)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
