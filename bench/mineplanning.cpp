// The mine planning of a computer team on a 112 x 112 map: a base of 30 structures (2 x 2
// plants and factories in rows, a Gun Turret after each), at a mine share of 50 %. One pass
// as at every turn start once the marks stand, and one that marks anew.
#include <benchmark/benchmark.h>

#include "bench/benchworld.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeam = 0;
constexpr int kStructures = 30;

ComputerPlayer& planner() { return gComputerPlayers[kTeam]; }

/** The base, once: rows of large structures five squares apart, a Gun Turret beside each. */
void setUpBase() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchComputerTeams(1, kSide);
    gPlayMode = kPlaySimultaneous;
    const int32_t large[] = {kPowerPlant, kLightUnitsPlant, kResearchCenter, kHeavyUnitsPlant, kStorageUnit};
    for (int i = 0; i < kStructures; ++i) {
        const int16_t x = int16_t(40 + (i % 6) * 5), y = int16_t(40 + (i / 6) * 5);
        CreateUnit(i % 2 ? kGunTurret : large[(i / 2) % 5], uint8_t(kTeam), x, y, 0, 0, false);
    }
    planner().reset(int16_t(kTeam));
    planner().exploredMap.assign(size_t(kSide), std::vector<uint8_t>(size_t(kSide), 0));
    planner().gridColumns = kSide;
    planner().minePercent = 50;
}

void clearMarks() {
    for (std::vector<uint8_t>& column : planner().exploredMap) {
        for (uint8_t& square : column) square &= uint8_t(~kSquareMineWanted);
    }
}

int countMarks() {
    int marks = 0;
    for (const std::vector<uint8_t>& column : planner().exploredMap) {
        for (uint8_t square : column) marks += (square & kSquareMineWanted) != 0;
    }
    return marks;
}

void BM_PlanMinesWithTheMarksStanding(benchmark::State& state) {
    setUpBase();
    planner().planMines();
    for (auto _ : state) planner().planMines();
    state.counters["marks"] = countMarks();
}

void BM_PlanMinesMarkingAnew(benchmark::State& state) {
    setUpBase();
    for (auto _ : state) {
        state.PauseTiming();
        clearMarks();
        state.ResumeTiming();
        planner().planMines();
    }
    state.counters["marks"] = countMarks();
}

}  // namespace

BENCHMARK(BM_PlanMinesWithTheMarksStanding)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanMinesMarkingAnew)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
