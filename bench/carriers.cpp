// The computer teams' support steps on a 112 x 112 map split by a lake 20 squares wide, each
// of which builds a reachability map of its unit: a Sea Transport choosing the next of 40
// Tanks that wait on the western shore for it; a Tank's retreat step out of the reach of 30
// hostile Tanks; and a Fighter's step after the AWACS it escorts. Each runs once per unit
// and turn, or once per reminder, inside the frame budget whose goal is 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/combatworld.h"
#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/retreattasks.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeams = 2;
// The lake covers columns 46 to 65, the east bound being excluded, so 45 is the last land column
// in the west and 66 the first in the east.
constexpr int16_t kLakeWest = 46, kLakeEast = 66;
constexpr int kWaitingMoves = 40;
constexpr int kHostileTanks = 30;

/** A parent that holds its moves and does nothing else. */
class HoldingTask : public Task {
public:
    explicit HoldingTask(int16_t taskTeam) : Task(taskTeam, nullptr, 100) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    // Differs from kTaskMove, so a test for a move task does not match this parent.
    int getType() override { return kTaskMove + 100; }
    void finish() override { gTaskManager.removeTask(this); }
};

void ignoreMoveDone(Task*, UNITINFO*, int) {}

/** Unit types, base values, two hostile computer teams, the lake, once. */
void setUpWorld() {
    // Every benchmark calls this, and the library may run a benchmark function several times, so
    // the flag keeps teams and map from being built again. Only units and tasks are cleared
    // between runs.
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchHostileTeams(kTeams, kSide);
    // The water goes in before the team maps are opened, since those are allocated for the terrain
    // as it stands. Squares are stored row by row: x 46, y 1 is index 112 + 46 = 158.
    for (int y = 0; y < kSide; ++y) {
        for (int x = kLakeWest; x < kLakeEast; ++x) gTerrainMap[size_t(y) * size_t(kSide) + size_t(x)] = kTerrainWater;
    }
    OpenBenchCombatMaps(kTeams);
}

void clearUnits() { ClearBenchUnits(kTeams); }

UNITINFO* place(int32_t type, int team, int x, int y) { return PlaceBenchUnit(type, team, int16_t(x), int16_t(y)); }

void BM_ChoosePassengerOf40WaitingMoves(benchmark::State& state) {
    setUpWorld();
    SmartPointer parent(new HoldingTask(0));
    UNITINFO* boat = place(kSeaTransport, 0, kLakeWest + 8, 50);
    std::vector<SmartPointer> moves;
    for (int i = 0; i < kWaitingMoves; ++i) {
        // Four columns back from the shore and ten rows nine apart: i = 5 gives (44, 19), and the
        // last, i = 39, gives (42, 91).
        UNITINFO* tank = place(kTank, 0, kLakeWest - 1 - i % 4, 10 + (i / 4) * 9);
        moves.emplace_back(new TaskMove(tank, parent.as<Task>(), kCautionNormal,
                                        MoveSquare{int16_t(kLakeEast + 4), tank->grid_y}, ignoreMoveDone));
        auto* move = moves.back().as<TaskMove>();
        move->transportType = kSeaTransport;
        // The drop square is the first land column across the lake, in the tank's own row, four
        // columns short of the move's destination at x 70.
        move->dropSquare = MoveSquare{int16_t(kLakeEast), tank->grid_y};
        tank->pushTask(move);
    }
    SmartPointer held(new TaskTransport(moves.front().as<TaskMove>(), kSeaTransport));
    auto* transport = held.as<TaskTransport>();
    // Starts at 1 because the first move already went to the constructor.
    for (size_t i = 1; i < moves.size(); ++i) transport->passengers.append(moves[i].as<TaskMove>());
    transport->carrier = boat;
    for (auto _ : state) benchmark::DoNotOptimize(transport->choosePassenger());
    state.counters["moves"] = double(transport->passengers.count());
    // The links between transport, boat, moves and tanks are undone by hand before the units are
    // cleared. The counter above has to read the passenger list before it is emptied here.
    transport->carrier = nullptr;
    transport->passengers.clear();
    for (SmartPointer& move : moves) {
        if (UNITINFO* unit = move.as<TaskMove>()->mover()) {
            unit->removeDependentTask(transport);
            unit->removeTask(move.as<Task>(), false);
        }
    }
    moves.clear();
    clearUnits();
}

void BM_RetreatStepOutOfReachOf30HostileTanks(benchmark::State& state) {
    setUpWorld();
    // Six columns by five rows, x 20 to 35 and y 30 to 42, which leaves the retreating tank at
    // (30, 46) four rows below the nearest row.
    for (int i = 0; i < kHostileTanks; ++i) place(kTank, 1, 20 + (i % 6) * 3, 30 + (i / 6) * 3);
    UNITINFO* tank = place(kTank, 0, 30, 46);
    // Rebuilt only once all units stand, so that the threat reported next counts them. A threat of
    // zero there would mean the tank has nothing to retreat from.
    RebuildTeamMaps(false, false);
    state.counters["threat"] = double(gCombatMaps[0].getThreat(tank, tank->grid_x, tank->grid_y));
    int64_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets a new task with the clock stopped, so only retreatStep is timed.
        SmartPointer held(new TaskRetreat(tank, nullptr, 100, kCautionNormal));
        auto* retreat = held.as<TaskRetreat>();
        tank->pushTask(retreat);
        state.ResumeTiming();
        retreat->retreatStep();
        state.PauseTiming();
        // Counted before the manager is cleared below; kAvgIterations later divides the sum by the
        // number of passes.
        moves += gTaskManager.tasks.count();
        // Removes what the step started, moves and path requests alike, so the next pass plans
        // from the same square with empty queues.
        DetachUnitFromMoveTasks(tank);
        tank->removeTask(retreat, false);
        gTaskManager.clear();
        ClearPathRequests();
        state.ResumeTiming();
    }
    state.counters["moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
    clearUnits();
}

void BM_EscortFollowsItsAwacs(benchmark::State& state) {
    setUpWorld();
    // The same block of tanks as in the retreat, but east of the lake at x 80 to 95, while the
    // fighter starts ten columns and ten rows from its AWACS.
    for (int i = 0; i < kHostileTanks; ++i) place(kTank, 1, 80 + (i % 6) * 3, 30 + (i / 6) * 3);
    UNITINFO* awacs = place(kAwacs, 0, 30, 60);
    UNITINFO* fighter = place(kFighter, 0, 20, 50);
    RebuildTeamMaps(false, false);
    SmartPointer held(new TaskEscort(awacs, kFighter));
    auto* escort = held.as<TaskEscort>();
    escort->escortUnit = fighter;
    fighter->pushTask(escort);
    for (auto _ : state) {
        benchmark::DoNotOptimize(escort->followEscorted(fighter));
        state.PauseTiming();
        // Only the moves and requests of the step are dropped. The escort task itself is pushed
        // once before the loop, and held keeps it alive through the clearing of the manager.
        DetachUnitFromMoveTasks(fighter);
        gTaskManager.clear();
        ClearPathRequests();
        state.ResumeTiming();
    }
    // The escort is taken off both the fighter and the AWACS while the two units still exist.
    fighter->removeTask(escort, false);
    escort->escortUnit = nullptr;
    awacs->removeDependentTask(escort);
    clearUnits();
}

}  // namespace

// In microseconds, the 5 ms frame goal reads as 5000.
BENCHMARK(BM_ChoosePassengerOf40WaitingMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RetreatStepOutOfReachOf30HostileTanks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EscortFollowsItsAwacs)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
