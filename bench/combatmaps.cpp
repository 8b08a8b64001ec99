// The combat maps and the computer players' moves on a 112 x 112 map of uneven ground with
// six computer teams: the footprint update of an armed unit (range 10, its fire needing a
// line of sight) moving a square, on all six teams' maps; a team-map rebuild with 900 armed
// units; one square's threat and a 20 x 20 threat window; and a frame of 6 teams x 20 units
// taking move steps (their step targets, walks and path requests) in the frame budget they
// share with the path generator, whose share must stay well under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/combatworld.h"
#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "world/building.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeams = 6;
constexpr int16_t kRange = 10;
constexpr int kRebuildUnits = 900;
constexpr int kMoversPerTeam = 20;
/** A budget no run reaches: the benchmarks measure work, not the budget's end. */
constexpr int32_t kAmpleBudgetMs = 1 << 30;

/** Unit types, base values (tanks reach 10 squares), six hostile computer teams, once. */
void setUpTeams() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchHostileTeams(kTeams, kSide);
    for (int team = 0; team < kTeams; ++team) gTeams[team].catalogue->currentValues(kTank)->range = kRange;
    // Uneven ground, so that the scans that test sight compare real slopes.
    gCornerHeights.assign(size_t(kSide + 1) * size_t(kSide + 1), 0);
    for (int y = 0; y <= kSide; ++y) {
        for (int x = 0; x <= kSide; ++x) gCornerHeights[size_t(y) * size_t(kSide + 1) + size_t(x)] = int16_t((x * 7 + y * 13) % 48);
    }
    OpenBenchCombatMaps(kTeams);
}

void clearUnits() { ClearBenchUnits(kTeams); }

UNITINFO* armed(int team, int16_t x, int16_t y) { return PlaceBenchUnit(kTank, team, x, y); }

void BM_FootprintUpdateOfAMovingArmedUnit(benchmark::State& state) {
    setUpTeams();
    UNITINFO* tank = armed(0, 50, 50);
    bool east = false;
    for (auto _ : state) {
        const uint32_t square = uint32_t(PackSquare(int16_t(east ? 51 : 50), int16_t(50)));
        for (int team = 0; team < kTeams; ++team) tank->combat_footprints[team].update(tank, square, team);
        east = !east;
    }
    state.counters["teams"] = double(kTeams);
    clearUnits();
}

void BM_TeamMapRebuildWith900ArmedUnits(benchmark::State& state) {
    setUpTeams();
    for (int i = 0; i < kRebuildUnits; ++i) armed(i % kTeams, int16_t((i * 29) % kSide), int16_t((i * 41 + i / kSide) % kSide));
    for (auto _ : state) RebuildTeamMaps(false, false);
    state.counters["units"] = double(gMobileUnits.count());
    clearUnits();
}

void BM_ThreatOfOneSquareAndAWindow(benchmark::State& state) {
    setUpTeams();
    for (int i = 0; i < 60; ++i) armed(1 + i % (kTeams - 1), int16_t(40 + (i * 7) % 30), int16_t(40 + (i * 11) % 30));
    UNITINFO* target = armed(0, 55, 55);
    target->updateCombatFootprints();
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) node->item.as<UNITINFO>()->updateCombatFootprints();
    const CombatMaps& maps = gCombatMaps[0];
    ShortGrid window;
    const bool wholeWindow = state.range(0) != 0;
    for (auto _ : state) {
        if (wholeWindow) {
            maps.buildThreatGrid(target, window, 45, 45, 65, 65);
            benchmark::DoNotOptimize(window.at(10, 10));
        } else {
            benchmark::DoNotOptimize(maps.getThreat(target, 55, 55));
        }
    }
    clearUnits();
}

void BM_AFrameOfMoveSteps(benchmark::State& state) {
    setUpTeams();
    std::vector<SmartPointer> moves;
    std::vector<UNITINFO*> movers;
    for (int team = 0; team < kTeams; ++team) {
        for (int i = 0; i < kMoversPerTeam; ++i) {
            UNITINFO* tank = armed(team, int16_t(4 + team * 18), int16_t(4 + i * 5));
            tank->max_speed = 10;
            tank->speed = 10;
            movers.push_back(tank);
            moves.push_back(StartMoveTask(tank, nullptr, 0, int16_t(100 - team * 14), int16_t(100 - i * 4), nullptr));
        }
    }
    // The plans: every path found once, so that each frame below takes steps.
    gFrameBudgetMs = kAmpleBudgetMs;
    for (int n = 0; n < 200 && (QueuedPathRequestCount() > 0 || IsPathSearchRunning()); ++n) {
        gFrameStartTick = GetTicks();
        RunPathGenerator();
        gTaskManager.runReminders();
    }
    gFrameBudgetMs = 36;
    for (auto _ : state) {
        state.PauseTiming();
        for (UNITINFO* tank : movers) {
            tank->speed = 10;
            tank->orders = ORDER_AWAIT;
            tank->state = STATE_READY;
            tank->path = nullptr;
            ScheduleMoveFinished(tank, false);
        }
        state.ResumeTiming();
        gFrameStartTick = GetTicks();
        ComputerPlayersTick();
        RunPathGenerator();
    }
    state.counters["movers"] = double(movers.size());
    moves.clear();
    clearUnits();
}

}  // namespace

BENCHMARK(BM_FootprintUpdateOfAMovingArmedUnit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeamMapRebuildWith900ArmedUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreatOfOneSquareAndAWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AFrameOfMoveSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
