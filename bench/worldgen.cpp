// A whole new world on a 112 x 112 map: deposits and wind, the neutral flags, six starting
// bases with cargo, trees and level-2 wildlife, as the game start runs them; and the
// creatures' worst case alone: land creatures on a mostly-water map, where every group
// search walks the whole map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchworld.h"
#include "core/resources.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/wildlife.h"
#include "world/worldgen.h"

namespace {

constexpr int16_t kSide = 112;
constexpr uint16_t kGrassColour = 0x2C84;
constexpr uint16_t kWaterColour = 0x001F;

std::vector<uint16_t> gColours(size_t(kMaxMapSquares), 0);

void setTerrain(int x, int y, uint8_t kind) {
    const size_t i = size_t(y) * kSide + size_t(x);
    gTerrainMap[i] = kind;
    gColours[i] = kind == kTerrainLand ? kGrassColour : kWaterColour;
}

/** Unit types, base values and six teams' catalogues, once. */
void setUpTeams() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    gMinimapColors = gColours.data();
}

/** Takes every unit out of the game and gives the teams fresh records. */
void clearWorld() {
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) node->item.as<UNITINFO>()->leavePack();
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits}) {
        ClearUnitList(*list);
    }
    gDrawOrderUnits.clear();
    gUnitsBySquare.clear();
    gUnitsById.clear();
    ResetBenchTeams(kPlayerTeamCount);
}

/** Land with lakes every 28 squares, six starts on a ring, two tanks and a scout each. */
void makeContinent() {
    SetMapSize(kSide, kSide);
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            const bool lake = (x % 28) >= 14 && (x % 28) < 22 && (y % 28) >= 16 && (y % 28) < 24;
            setTerrain(x, y, lake ? kTerrainWater : kTerrainLand);
        }
    }
    const int16_t starts[6][2] = {{10, 10}, {56, 8}, {100, 10}, {10, 100}, {56, 102}, {100, 100}};
    for (int team = 0; team < kPlayerTeamCount; ++team) {
        StartLocation& start = gStartLocations[team];
        start = StartLocation();
        start.x = starts[team][0];
        start.y = starts[team][1];
        start.gold = 100;
        for (int32_t type : {kTank, kTank, kScout}) start.cargo.append(&type);
    }
}

/** Water everywhere but for 3 x 3 islands, too small for a 4 x 4 land block. */
void makeArchipelago() {
    SetMapSize(kSide, kSide);
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            const bool island = (x % 20) >= 8 && (x % 20) < 11 && (y % 20) >= 8 && (y % 20) < 11;
            setTerrain(x, y, island ? kTerrainLand : kTerrainWater);
        }
    }
}

void BM_NewWorld(benchmark::State& state) {
    setUpTeams();
    makeContinent();
    gSettings.setInt(kSettingVictoryType, 2);
    gSettings.setInt(kSettingFlagStart, 1);
    uint32_t seed = 1;
    int64_t units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearWorld();
        gGameSeed = seed++;
        state.ResumeTiming();
        PlaceResourceDeposits();
        PlaceFlags();
        for (int team = kPlayerTeamCount - 1; team >= 0; --team) CreateStartingUnits(team);
        PlantTrees();
        PlaceAlienCreatures(2);
        state.PauseTiming();
        units += gBuildingUnits.count() + gMobileUnits.count() + gGroundCoverUnits.count();
        state.ResumeTiming();
    }
    state.counters["units"] = benchmark::Counter(double(units), benchmark::Counter::kAvgIterations);
    clearWorld();
}

void BM_PlaceResourceDeposits(benchmark::State& state) {
    setUpTeams();
    makeContinent();
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        clearWorld();
        gGameSeed = seed++;
        state.ResumeTiming();
        PlaceResourceDeposits();
    }
    state.counters["deposits"] = double(gMineralDeposits.count() - 1);
    clearWorld();
}

/** Runs the step on a cleared world each iteration and reports the units it made. */
template <class Step>
void runOnClearedWorld(benchmark::State& state, const char* counter, Step&& step) {
    int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearWorld();
        state.ResumeTiming();
        step();
        made += gBuildingUnits.count() + gGroundCoverUnits.count() + gMobileUnits.count();
    }
    state.counters[counter] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    clearWorld();
}

void BM_PlantTrees(benchmark::State& state) {
    setUpTeams();
    makeContinent();
    runOnClearedWorld(state, "trees", [] { PlantTrees(); });
}

void BM_CreaturesOnMostlyWater(benchmark::State& state) {
    setUpTeams();
    makeArchipelago();
    gSettings.setInt(kSettingWorld, 5);  // Snow Devils too
    runOnClearedWorld(state, "creatures", [] { PlaceAlienCreatures(2); });
    gSettings.setInt(kSettingWorld, 0);
}

BENCHMARK(BM_NewWorld)->Unit(benchmark::kMillisecond);

/** The units' share of a logic pass on the new world of six computer teams (about 1,100
 *  units): every unit processed once; beside it, a frame's copy. */
void BM_UnitsPassOnANewWorld(benchmark::State& state) {
    setUpTeams();
    makeContinent();
    gSettings.setInt(kSettingVictoryType, 2);
    gSettings.setInt(kSettingFlagStart, 1);
    clearWorld();
    gGameSeed = 1;
    PlaceResourceDeposits();
    PlaceFlags();
    for (int team = kPlayerTeamCount - 1; team >= 0; --team) CreateStartingUnits(team);
    PlantTrees();
    PlaceAlienCreatures(2);
    // A few passes first, as play would have run them.
    for (int pass = 0; pass < 50; ++pass) ProcessAllUnits();
    for (auto _ : state) ProcessAllUnits();
    state.counters["units"] = double(gBuildingUnits.count() + gMobileUnits.count() + gGroundCoverUnits.count());
    clearWorld();
}
BENCHMARK(BM_UnitsPassOnANewWorld)->Unit(benchmark::kMicrosecond);

/** The reference: one 640 x 480 frame of 16-bit pixels copied. */
void BM_FrameCopy(benchmark::State& state) {
    std::vector<uint16_t> from(640 * 480, 0x1234), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceResourceDeposits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlantTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreaturesOnMostlyWater)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
