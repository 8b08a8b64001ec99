// Path search on generated 112 x 112 maps (an open plain, a winding maze, a lake to go
// around, a sea band that an amphibious unit crosses, and a goal walled in by rock), each
// without and with 500 mobile units of another team: the passability grid alone, the
// reachability fill alone, the search alone, a whole search from one corner region to the
// other (grid, fill and search), one slice of search rounds as the generator runs them per
// frame, and the frames the generator needs to answer 50 queued requests.
#include <benchmark/benchmark.h>

#include <memory>
#include <cstdlib>
#include <vector>

#include "core/ticks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/pathrequest.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"

namespace {

constexpr int16_t kSide = 112;
constexpr uint8_t kRock = 8;
constexpr uint8_t kWater = 2;
constexpr int kQueuedRequests = 50;
constexpr uint8_t kMover = 0;
constexpr uint8_t kOthers = 1;
constexpr int kRoundsPerSlice = 6;

enum MapKind { kOpenPlain = 0, kMaze = 1, kLake = 2, kAmphibious = 3, kUnreachable = 4 };

/** The world's random generator formula, for a repeatable map. */
uint32_t gBenchSeed = 1;
int draw(int n) {
    gBenchSeed = gBenchSeed * 214013u + 2531011u;
    return int(((gBenchSeed >> 16) & 0x7FFF) * uint32_t(n) / 32768u);
}

std::vector<SmartPointer> gUnits;
SmartPointer gWalker;

uint8_t& terrainAt(int x, int y) { return gTerrainMap[size_t(y) * kSide + size_t(x)]; }

/** The terrain of the map kinds other than the open plain. */
void drawTerrain(MapKind kind) {
    switch (kind) {
    case kMaze:
        // A winding maze: walls along every eighth row with a gap at alternate ends, and short
        // spurs off the walls, so that the route runs back and forth across the whole map.
        for (int y = 8, row = 0; y < kSide; y += 8, ++row) {
            const bool gapAtEast = row % 2 == 0;
            for (int x = 0; x < kSide; ++x) {
                const bool gap = gapAtEast ? x >= kSide - 3 : x < 3;
                if (!gap) terrainAt(x, y) = kRock;
            }
            for (int spur = 0; spur < 4; ++spur) {
                const int x = 8 + draw(kSide - 16);
                for (int dy = 1; dy <= 3; ++dy) terrainAt(x, y - dy) = kRock;
            }
        }
        break;
    case kLake: {
        // A round lake in the middle, wider than the diagonal's detour around its rim.
        const int c = kSide / 2;
        const int r = kSide * 3 / 8;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) terrainAt(x, y) = kWater;
        break;
    }
    case kAmphibious:
        // A sea band across the whole map: the walker has to swim a third of the way.
        for (int y = 0; y < kSide; ++y)
            for (int x = kSide / 3; x < 2 * kSide / 3; ++x) terrainAt(x, y) = kWater;
        break;
    case kUnreachable:
        // The goal corner is walled off by a ring of rock.
        for (int i = kSide - 6; i < kSide; ++i) {
            terrainAt(i, kSide - 6) = kRock;
            terrainAt(kSide - 6, i) = kRock;
        }
        break;
    default:
        break;
    }
}

void setUpMap(MapKind kind, int units) {
    for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
    ClearUnitList(gMobileUnits);
    gUnits.clear();
    SetMapSize(kSide, kSide);
    gBenchSeed = 1;
    drawTerrain(kind);
    for (int i = 0; i < units; ++i) {
        SmartPointer unit = new UNITINFO(kTank, kOthers, uint16_t(kOthers * 8192 + i + 1), 0);
        auto* u = unit.as<UNITINFO>();
        u->grid_x = int16_t(2 + draw(kSide - 4));
        u->grid_y = int16_t(2 + draw(kSide - 4));
        u->visible_to[kMover] = 1;
        gMobileUnits.append(u);
        gUnits.push_back(unit);
    }
    gWalker = new UNITINFO(kind == kAmphibious ? kApc : kTank, kMover, 1, 0);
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

void BM_FillOnly(benchmark::State& state) {
    setUpMap(MapKind(state.range(0)), int(state.range(1)));
    BuildPassabilityGrid(gWalker.as<UNITINFO>(), gPathGrid, kBlockOtherTeams, 0, 0, 0, kSide, kSide);
    const MapByteGrid built = gPathGrid;
    for (auto _ : state) {
        state.PauseTiming();
        gPathGrid = built;
        gPathGrid[1][1] = 2;
        state.ResumeTiming();
        PathFill fill(gPathGrid);
        fill.fill(PackSquare(1, 1));
        benchmark::DoNotOptimize(gPathGrid[0]);
    }
}

void BM_SearchOnly(benchmark::State& state) {
    setUpMap(MapKind(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto search = startSearch();
        state.ResumeTiming();
        while (search->round()) {
        }
        SmartPointer path = search->buildPath(kSide - 2, kSide - 2, 0x7FFF);
        benchmark::DoNotOptimize(path.get());
    }
}

/** Frames of the given budget (ms) that the generator needs for 50 queued requests of
 *  walkers spread over the west edge, bound for the east edge. */
void BM_QueuedRequests(benchmark::State& state) {
    setUpMap(MapKind(state.range(0)), 500);
    const int32_t budget = int32_t(state.range(1));
    int64_t frames = 0;
    std::vector<SmartPointer> walkers;
    for (auto _ : state) {
        state.PauseTiming();
        ClearPathRequests();
        walkers.clear();
        for (int i = 0; i < kQueuedRequests; ++i) {
            SmartPointer w = new UNITINFO(gWalker.as<UNITINFO>()->unit_type, kMover, uint16_t(1000 + i), 0);
            auto* u = w.as<UNITINFO>();
            u->hits = 10;
            u->grid_x = 1;
            u->grid_y = int16_t(1 + (i * 2) % (kSide - 2));
            u->x = int16_t(u->grid_x * 64 + 32);
            u->y = int16_t(u->grid_y * 64 + 32);
            u->orders = ORDER_MOVE;
            u->state = STATE_WAIT_PATH;
            QueuePathRequest(new PathRequest(u, kBlockOtherTeams, int16_t(kSide - 2), int16_t(kSide - 2 - (i * 3) % 40)));
            walkers.push_back(w);
        }
        gFrameBudgetMs = budget;
        state.ResumeTiming();
        while (QueuedPathRequestCount() > 0 || CurrentPathRequest()) {
            gFrameStartTick = GetTicks();
            RunPathGenerator();
            ++frames;
        }
    }
    ClearPathRequests();
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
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
    for (int kind : {kOpenPlain, kMaze, kLake, kAmphibious, kUnreachable})
        for (int units : {0, 500}) b->Args({kind, units});
    b->ArgNames({"map", "units"});
}

void queueArgs(benchmark::internal::Benchmark* b) {
    for (int kind : {kOpenPlain, kMaze, kLake, kAmphibious, kUnreachable})
        for (int budgetMs : {4, 36}) b->Args({kind, budgetMs});
    b->ArgNames({"map", "budget_ms"});
}

BENCHMARK(BM_PassabilityGrid)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeRequest)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillOnly)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchOnly)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchSlice)->Apply(mapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueuedRequests)->Apply(queueArgs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
