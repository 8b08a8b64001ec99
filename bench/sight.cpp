// Line of sight and team coverage on a 112 x 112 map of rolling hills: one scan at radii
// 3 to 24 with and without heights, the coverage refresh of one unit moving one square
// among six teams, and the rebuild of every team's maps with six teams of 150 mobile units
// and 300 buildings each.
#include <benchmark/benchmark.h>

#include <vector>

#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/lineofsight.h"
#include "world/mapstate.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeams = 6;
constexpr int kUnitsPerTeam = 150;
constexpr int kBuildingsPerTeam = 300;
constexpr int16_t kUnitScan = 8;
constexpr int16_t kBuildingScan = 3;
constexpr int16_t kHillHeight = 120;

uint32_t gBenchSeed = 1;
int draw(int n) {
    gBenchSeed = gBenchSeed * 214013u + 2531011u;
    return int(((gBenchSeed >> 16) & 0x7FFF) * uint32_t(n) / 32768u);
}

/** Rolling hills: random corner heights, each averaged with its neighbours twice. */
void makeHills() {
    const int side = kSide + 1;
    std::vector<int> heights(size_t(side * side));
    for (int& h : heights) h = draw(kHillHeight);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> smooth(heights.size());
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                int sum = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
                        sum += heights[size_t(ny * side + nx)];
                        ++count;
                    }
                }
                smooth[size_t(y * side + x)] = sum / count;
            }
        }
        heights.swap(smooth);
    }
    gCornerHeights.assign(heights.begin(), heights.end());
}

class CountingVisitor : public LineOfSightClass {
public:
    void visitSquare(uint32_t, int32_t highest, int32_t slope) override { seen += slope >= highest ? 1 : 0; }
    int64_t seen = 0;
};

std::vector<SmartPointer> gUnits;
SmartPointer gUnitValues;
SmartPointer gBuildingValues;
UNITINFO* gMover = nullptr;

UNITINFO* addUnit(int32_t type, uint8_t team, int16_t x, int16_t y, const SmartPointer& values) {
    SmartPointer unit = new UNITINFO(type, team, NextUnitId(team), 0);
    auto* u = unit.as<UNITINFO>();
    u->base_values = values;
    u->x = int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2);
    u->y = int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2);
    u->grid_x = x;
    u->grid_y = y;
    gUnitsBySquare.addUnit(u, false);
    AddUnitToLists(u, 0);
    gUnits.push_back(unit);
    return u;
}

/** The map and, with units, six teams of mobile units and buildings with their coverage. */
void setUpWorld(bool withUnits) {
    static bool tablesReady = false;
    if (!tablesReady) {
        for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
        tablesReady = true;
    }
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits}) {
        ClearUnitList(*list);
    }
    gDrawOrderUnits.clear();
    gUnitsBySquare.clear();
    gUnits.clear();
    gMover = nullptr;
    SetMapSize(kSide, kSide);
    gBenchSeed = 1;
    makeHills();
    gAllSquaresVisible = 0;
    for (int t = 0; t < kTeamSlotCount; ++t) gTeams[t].kind = t < kTeams ? (t == 0 ? kTeamLocalHuman : kTeamComputer) : kTeamNone;
    AllocateTeamMaps();
    for (TeamCoverageLayers& layers : gTeamLayers) layers.reset();
    if (!withUnits) return;
    auto* unitValues = new UnitValues();
    unitValues->scan = kUnitScan;
    gUnitValues = unitValues;
    auto* buildingValues = new UnitValues();
    buildingValues->scan = kBuildingScan;
    gBuildingValues = buildingValues;
    for (int t = 0; t < kTeams; ++t) {
        for (int i = 0; i < kUnitsPerTeam; ++i) {
            addUnit(kTank, uint8_t(t), int16_t(draw(kSide)), int16_t(draw(kSide)), gUnitValues);
        }
        for (int i = 0; i < kBuildingsPerTeam; ++i) {
            addUnit(kPowerPlant, uint8_t(t), int16_t(draw(kSide)), int16_t(draw(kSide)), gBuildingValues);
        }
    }
    gMover = addUnit(kTank, 0, kSide / 2, kSide / 2, gUnitValues);
    RebuildTeamMaps(false, true);
}

void BM_Scan(benchmark::State& state) {
    setUpWorld(false);
    const int radius = int(state.range(0));
    const bool heights = state.range(1) != 0;
    CountingVisitor visitor;
    visitor.scan(PackSquare(kSide / 2, kSide / 2), 24, false);  // the rays are built once, before timing
    for (auto _ : state) {
        visitor.scan(PackSquare(kSide / 2, kSide / 2), radius, heights);
        benchmark::DoNotOptimize(visitor.seen);
    }
}
BENCHMARK(BM_Scan)
    ->ArgNames({"radius", "heights"})
    ->ArgsProduct({{3, 5, 8, 12, 16, 24}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_MoveRefresh(benchmark::State& state) {
    setUpWorld(true);
    int16_t x = kSide / 2;
    for (auto _ : state) {
        x = int16_t(x == kSide / 2 ? kSide / 2 + 1 : kSide / 2);
        // Only the square index follows the step here; the drawing order is not the
        // coverage's and is left alone.
        gUnitsBySquare.removeUnit(gMover);
        gMover->grid_x = x;
        gMover->x = int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2);
        gUnitsBySquare.addUnit(gMover, false);
        CoverageUnitMoved(gMover);
        // The game's reaction pass empties these lists every step.
        for (IndexedList& movers : gReactionMovers) movers.clear();
    }
}
BENCHMARK(BM_MoveRefresh)->Unit(benchmark::kMicrosecond);

void BM_RebuildAllTeamMaps(benchmark::State& state) {
    setUpWorld(true);
    for (auto _ : state) RebuildTeamMaps(false, false);
    state.counters["units"] = double(gUnits.size());
}
BENCHMARK(BM_RebuildAllTeamMaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
