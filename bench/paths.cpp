// Path search on generated 112 x 112 maps (an open plain and a winding maze), each
// without and with 500 mobile units of another team: the passability grid alone, a whole
// search from one corner region to the other (grid, fill and search), and one slice of
// search rounds as the generator runs them per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <cstdlib>
#include <vector>

#include "world/mapstate.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int32_t kTank = 38;
constexpr uint8_t kMover = 0;
constexpr uint8_t kOthers = 1;
constexpr int kRoundsPerSlice = 6;

enum MapKind { kOpenPlain = 0, kMaze = 1 };

/** The world's random generator formula, for a repeatable map. */
uint32_t gBenchSeed = 1;
int draw(int n) {
    gBenchSeed = gBenchSeed * 214013u + 2531011u;
    return int(((gBenchSeed >> 16) & 0x7FFF) * uint32_t(n) / 32768u);
}

std::vector<SmartPointer> gUnits;
SmartPointer gWalker;

void setUpMap(MapKind kind, int units) {
    for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
    ClearUnitList(gMobileUnits);
    gUnits.clear();
    SetMapSize(kSide, kSide);
    gBenchSeed = 1;
    if (kind == kMaze) {
        // A winding maze: walls along every eighth row with a gap at alternate ends, and short
        // spurs off the walls, so that the route runs back and forth across the whole map.
        for (int y = 8, row = 0; y < kSide; y += 8, ++row) {
            const bool gapAtEast = row % 2 == 0;
            for (int x = 0; x < kSide; ++x) {
                const bool gap = gapAtEast ? x >= kSide - 3 : x < 3;
                if (!gap) gTerrainMap[size_t(y) * kSide + size_t(x)] = 8;
            }
            for (int spur = 0; spur < 4; ++spur) {
                const int x = 8 + draw(kSide - 16);
                for (int dy = 1; dy <= 3; ++dy) gTerrainMap[size_t(y - dy) * kSide + size_t(x)] = 8;
            }
        }
    }
    for (int i = 0; i < units; ++i) {
        SmartPointer unit = new UNITINFO(kTank, kOthers, uint16_t(kOthers * 8192 + i + 1), 0);
        auto* u = unit.as<UNITINFO>();
        u->grid_x = int16_t(2 + draw(kSide - 4));
        u->grid_y = int16_t(2 + draw(kSide - 4));
        u->visible_to[kMover] = 1;
        gMobileUnits.append(u);
        gUnits.push_back(unit);
    }
    gWalker = new UNITINFO(kTank, kMover, 1, 0);
    gWalker.as<UNITINFO>()->grid_x = 1;
    gWalker.as<UNITINFO>()->grid_y = 1;
}

std::unique_ptr<PathSearch> startSearch() {
    auto* walker = gWalker.as<UNITINFO>();
    BuildPassabilityGrid(walker, gPathGrid, kBlockOtherTeams, 0, 0, 0, kSide, kSide);
    gPathGrid[1][1] = 2;
    PathFill fill(gPathGrid);
    fill.fill(PackSquare(1, 1));
    const int16_t goal = kSide - 2;
    gPathGrid[goal][goal] = 4;
    return std::make_unique<PathSearch>(gPathGrid, 1, 1, goal, goal,
                                        std::vector<std::pair<int16_t, int16_t>>{{goal, goal}}, false);
}

void BM_PassabilityGrid(benchmark::State& state) {
    setUpMap(MapKind(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        BuildPassabilityGrid(gWalker.as<UNITINFO>(), gPathGrid, kBlockOtherTeams, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(gPathGrid[0]);
    }
}

void BM_WholeRequest(benchmark::State& state) {
    setUpMap(MapKind(state.range(0)), int(state.range(1)));
    int64_t rounds = 0;
    for (auto _ : state) {
        auto search = startSearch();
        while (search->round()) ++rounds;
        SmartPointer path = search->buildPath(kSide - 2, kSide - 2, 0x7FFF);
        benchmark::DoNotOptimize(path.get());
    }
    state.counters["rounds"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
}

void BM_SearchSlice(benchmark::State& state) {
    setUpMap(MapKind(state.range(0)), int(state.range(1)));
    auto search = startSearch();
    for (auto _ : state) {
        for (int i = 0; i < kRoundsPerSlice; ++i) {
            if (!search->round()) {
                state.PauseTiming();
                search = startSearch();
                state.ResumeTiming();
                break;
            }
        }
    }
}

void mapArgs(benchmark::internal::Benchmark* b) {
    for (int kind : {kOpenPlain, kMaze})
        for (int units : {0, 500}) b->Args({kind, units});
    b->ArgNames({"maze", "units"});
}

BENCHMARK(BM_PassabilityGrid)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeRequest)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchSlice)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
