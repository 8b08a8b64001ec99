// The building-site searches of a base on a 112 x 112 map: a base of 30 structures (2 x 2
// plants and factories in rows with small structures between), a few known deposits
// round it; one full search for a factory's site and one for a gun turret's.
#include <benchmark/benchmark.h>

#include "bench/benchworld.h"
#include "ai/combatmaps.h"
#include "ai/sitesearch.h"
#include "ai/taskmanager.h"
#include "world/deposits.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unitcatalogue.h"
#include "world/mapstate.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeam = 0;
constexpr int kStructures = 30;

SmartList gBase;
SmartList gPlanned;

/** The base, once: rows of large structures three squares apart, a small one after each. */
void setUpBase() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchComputerTeams(1, kSide);
    gPlayMode = kPlaySimultaneous;
    AllocateTeamMaps();
    ResetCombatMaps(kTeam);
    ResetMineralDeposits();
    const int32_t large[] = {kPowerPlant, kLightUnitsPlant, kResearchCenter, kHeavyUnitsPlant, kStorageUnit};
    for (int i = 0; i < kStructures; ++i) {
        const int16_t x = int16_t(40 + (i % 6) * 5), y = int16_t(40 + (i / 6) * 5);
        SmartPointer unit = CreateUnit(large[i % 5], uint8_t(kTeam), x, y, 0, 0, false);
        gBase.append(unit.get());
    }
    for (int i = 0; i < 12; ++i) {
        const int16_t x = int16_t(20 + (i * 17) % 70), y = int16_t(15 + (i * 29) % 80);
        AddMineralDeposit(i % 3 ? kDepositMaterial : kDepositGold, x, y, 6);
        gSquareTeamBits[x][y] |= uint8_t(1 << kTeam);
    }
}

BaseSiteInfo baseInfo() {
    BaseSiteInfo info;
    info.team = kTeam;
    info.structures = &gBase;
    info.planned = &gPlanned;
    info.centre = int32_t(PackSquare(52, 50));
    info.attackFocus = int32_t(PackSquare(100, 100));
    return info;
}

void BM_FindSiteForAFactory(benchmark::State& state) {
    setUpBase();
    int found = 0;
    for (auto _ : state) {
        BuildingSiteSearch search(baseInfo());
        int32_t site = 0;
        found += search.findSite(kLightUnitsPlant, nullptr, &site, 0);
        benchmark::DoNotOptimize(site);
    }
    state.counters["found"] = found > 0;
}

void BM_FindDefenceSite(benchmark::State& state) {
    setUpBase();
    int found = 0;
    for (auto _ : state) {
        BuildingSiteSearch search(baseInfo());
        int32_t site = 0;
        found += search.findDefenceSite(kGunTurret, nullptr, &site, 5, 0);
        benchmark::DoNotOptimize(site);
    }
    state.counters["found"] = found > 0;
}

}  // namespace

BENCHMARK(BM_FindSiteForAFactory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDefenceSite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
