// The computer players' obstacle grids on a 112 x 112 map, with a lake and without water: the
// grids' build from the terrain and the structures, the terrain task computing every square's
// distance in one slice, one structure's square blocked and opened again on a grid crowded
// with structures whose distances are all computed; and the defence reserve's turn end
// against 300 armed enemy units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/benchworld.h"
#include "ai/obstaclemaps.h"
#include "ai/planner.h"
#include "ai/reservetasks.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeams = 2;
constexpr int kEnemyUnits = 300;
/** A budget no run reaches: the benchmarks measure work, not the budget's end. */
constexpr int32_t kAmpleBudgetMs = 1 << 30;

void setUpTeams() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchHostileComputerTeams(kTeams, kSide);
    gSettings.setInt(kSettingOpponent, 3);
    gPlayMode = kPlaySimultaneous;
    gFrameBudgetMs = kAmpleBudgetMs;
}

void clearWorld() {
    gTaskManager.clear();
    gObstacleMaps.free();
    for (SmartList* list : {&gMobileUnits, &gBuildingUnits, &gGroundCoverUnits, &gAirEffectUnits}) ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
}

/** All land, or a lake of a third of the map in its middle. */
void makeTerrain(bool lake) {
    std::fill(gTerrainMap.begin(), gTerrainMap.end(), uint8_t(kTerrainLand));
    if (!lake) return;
    for (int y = kSide / 3; y < 2 * kSide / 3; ++y) {
        for (int x = kSide / 4; x < 3 * kSide / 4; ++x) gTerrainMap[size_t(y) * kSide + size_t(x)] = kTerrainWater;
    }
}

/** A Gun Turret of team 0 on every fourth square of every fourth row. */
void crowd() {
    for (int16_t y = 1; y < kSide; y += 4) {
        for (int16_t x = 1; x < kSide; x += 4) {
            if (gTerrainMap[size_t(y) * kSide + size_t(x)] == kTerrainLand) CreateUnit(kGunTurret, 0, x, y, 0, 0, false);
        }
    }
}

void BM_ObstacleMapsBuild(benchmark::State& state) {
    setUpTeams();
    clearWorld();
    makeTerrain(state.range(0) != 0);
    crowd();
    for (auto _ : state) {
        gObstacleMaps.free();
        gObstacleMaps.build();
        benchmark::DoNotOptimize(gObstacleMaps.value(ObstacleMaps::kLandGrid, 5, 5));
    }
    clearWorld();
}
BENCHMARK(BM_ObstacleMapsBuild)->Arg(1)->Arg(0)->ArgName("lake")->Unit(benchmark::kMicrosecond);

void BM_TerrainTaskWholeMap(benchmark::State& state) {
    setUpTeams();
    clearWorld();
    makeTerrain(state.range(0) != 0);
    crowd();
    gTeams[0].turn_ended = 0;
    for (auto _ : state) {
        gObstacleMaps.free();
        gObstacleMaps.build();
        SmartPointer task(new TaskUpdateTerrain(0));
        gFrameStartTick = GetTicks();
        task.as<TaskUpdateTerrain>()->beginTurn();
        benchmark::DoNotOptimize(task.as<TaskUpdateTerrain>()->column);
    }
    clearWorld();
}
BENCHMARK(BM_TerrainTaskWholeMap)->Arg(1)->Arg(0)->ArgName("lake")->Unit(benchmark::kMicrosecond);

void BM_SetSquareOnACrowdedGrid(benchmark::State& state) {
    setUpTeams();
    clearWorld();
    makeTerrain(true);
    crowd();
    gObstacleMaps.build();
    gFrameStartTick = GetTicks();
    for (int16_t x = 0; x < kSide; ++x) {
        for (int16_t y = 0; y < kSide; ++y) {
            gObstacleMaps.squareDistance(ObstacleMaps::kLandGrid, x, y, false);
            gObstacleMaps.squareDistance(ObstacleMaps::kSeaGrid, x, y, false);
        }
    }
    for (auto _ : state) {
        // A structure on open land goes up and comes down again.
        gObstacleMaps.setSquare(10, 10, 0);
        gObstacleMaps.setSquare(10, 10, ObstacleMaps::kLandFlag);
        state.PauseTiming();
        for (int16_t x = 0; x < 24; ++x) {
            for (int16_t y = 0; y < 24; ++y) gObstacleMaps.squareDistance(ObstacleMaps::kLandGrid, x, y, false);
        }
        state.ResumeTiming();
    }
    clearWorld();
}
BENCHMARK(BM_SetSquareOnACrowdedGrid)->Unit(benchmark::kMicrosecond);

void BM_DefenseReserveEndTurn(benchmark::State& state) {
    setUpTeams();
    clearWorld();
    makeTerrain(true);
    for (int16_t i = 0; i < 12; ++i) CreateUnit(kLightUnitsPlant, 0, int16_t(4 + 3 * (i % 4)), int16_t(4 + 3 * (i / 4)), 0, 0, false);
    const int32_t enemyTypes[] = {kTank, kMissileCrawler, kGunboat, kSubmarine, kFighter, kInfiltrator};
    for (int i = 0; i < kEnemyUnits; ++i) {
        const int32_t type = enemyTypes[i % 6];
        const bool sea = type == kGunboat || type == kSubmarine;
        const int16_t x = int16_t(sea ? 40 + i % 30 : 80 + i % 30), y = int16_t(sea ? 45 + (i / 30) % 20 : 5 + i / 30);
        CreateUnit(type, 1, x, y, 0, 0, false);
    }
    gComputerPlayers[0].targetTeam = 1;
    SmartPointer reserve(new TaskDefenseReserve(0, TaskSquare{10, 10}));
    for (auto _ : state) {
        reserve.as<TaskDefenseReserve>()->endTurn();
        state.PauseTiming();
        // The turn's request task joined the manager; the next turn makes a new one.
        std::vector<SmartPointer> requests;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            requests.emplace_back(item);
            return false;
        });
        for (SmartPointer& request : requests) gTaskManager.removeTask(request.as<Task>());
        state.ResumeTiming();
    }
    reserve.as<Task>()->finish();
    clearWorld();
}
BENCHMARK(BM_DefenseReserveEndTurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
