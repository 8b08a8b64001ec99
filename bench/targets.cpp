// The computer players' target choices on a 112 x 112 map: 150 computer Tanks against 200
// enemy units the team knows. Each unit's own target search, a sweep of all 150, the planner's
// add-attacks step over the 200 (with ten structures to threaten), and one recruiting pass of
// a kill task over the 150 free Tanks. Each runs within a frame of the game; the frame goal
// is 5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/attacktask.h"
#include "ai/combatmaps.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "bench/attackworld.h"
#include "core/ticks.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kOwnUnits = 150;
constexpr int kEnemies = 200;
constexpr int kStructures = 10;

std::vector<SmartPointer> gHeld;
std::vector<UNITINFO*> gTanks;

/** Green (computer) in the west half, red's 200 units spread over the east half, once. */
void setUpWorld() {
    static bool done = false;
    if (done) return;
    done = true;
    SetUpBenchAttackTeams(kSide);
    ComputerPlayer& green = gComputerPlayers[1];
    green.firstTurn = 0;
    green.fillCounterLists(2);
    for (int i = 0; i < kStructures; ++i) {
        gHeld.push_back(CreateUnit(kPowerPlant, 1, int16_t(4 + 4 * (i % 5)), int16_t(4 + 40 * (i / 5)), 0, 0, false));
    }
    for (int i = 0; i < kOwnUnits; ++i) {
        SmartPointer tank = CreateUnit(kTank, 1, int16_t(10 + 3 * (i % 15)), int16_t(6 + 10 * (i / 15)), 0, 0, false);
        tank.as<UNITINFO>()->speed = 10;
        gTanks.push_back(tank.as<UNITINFO>());
        gHeld.push_back(tank);
    }
    for (int i = 0; i < kEnemies; ++i) {
        const int32_t type = i % 20 == 0 ? kMiningStation : kTank;
        const int16_t x = int16_t(50 + 3 * (i % 20)), y = int16_t(4 + 5 * (i / 20));
        SmartPointer enemy = CreateUnit(type, 0, x, y, 0, 0, false);
        UNITINFO* unit = enemy.as<UNITINFO>();
        if (!unit) continue;
        unit->visible_to[1] = 1;
        unit->combat_footprints[1].square = PackSquare(x, y);
        unit->combat_footprints[1].known = 1;
        if (!green.knownEnemies.findNode(unit)) green.knownEnemies.append(unit);
        gHeld.push_back(enemy);
    }
    for (SmartPointer& unit : gHeld) unit.as<UNITINFO>()->updateCombatFootprints();
    DropBenchReminders();
}

/** One Tank's search within its reach this turn (range + speed), penalizing, as each turn
 *  start asks; range(0) 1: the whole sweep of 150 Tanks. */
void BM_FindAttackTarget(benchmark::State& state) {
    setUpWorld();
    const size_t units = state.range(0) ? gTanks.size() : 1;
    for (auto _ : state) {
        for (size_t i = 0; i < units; ++i) {
            UNITINFO* tank = gTanks[gTanks.size() - 1 - i];  // the eastmost first
            const UnitValues* values = tank->base_values.as<UnitValues>();
            benchmark::DoNotOptimize(FindAttackTarget(tank, int16_t(values->range + tank->speed),
                                                      int16_t(values->scan + tank->speed), true));
        }
    }
    state.counters["units"] = double(units);
    state.counters["enemies"] = double(gComputerPlayers[1].knownEnemies.count());
}

/** The add-attacks step once its attacks run: the slots rebuilt, the target team and the
 *  hostility, and the 200 known enemies checked for threats and economy. */
void BM_AddAttacks(benchmark::State& state) {
    setUpWorld();
    ComputerPlayer& green = gComputerPlayers[1];
    green.addAttacks();  // the first step starts the attacks
    for (auto _ : state) {
        green.addAttacks();
        state.PauseTiming();
        DropBenchReminders();
        state.ResumeTiming();
    }
    int attacks = 0;
    for (const SmartPointer& slot : green.attackSlots) attacks += slot.isNotNull();
    state.counters["attacks"] = attacks;
}

/** One recruiting pass of a kill task against an enemy station over the 150 free Tanks: the
 *  leader's reachability, the nearest wanted Tank found and taken until the points allowed
 *  are gathered. */
void BM_RecruitOverFreeUnits(benchmark::State& state) {
    setUpWorld();
    ComputerPlayer& green = gComputerPlayers[1];
    for (SmartPointer& slot : green.attackSlots) {
        if (Task* attack = slot.as<Task>()) attack->finish();
    }
    gTaskManager.clear();
    // A Mining Station of 250 hits calls for some sixty Tanks.
    UNITINFO* target = green.knownEnemies.head()->item.as<UNITINFO>();
    target->hits = 250;
    SmartPointer attack(new TaskAttack(target, 1, 7168));
    auto* raid = attack.as<TaskAttack>();
    raid->pickCurrentKillTask();
    auto* kill = static_cast<TaskKillUnit*>(raid->activeKillTasks.headItem());
    SmartPointer heldKill(kill);
    const int32_t budget = gFrameBudgetMs;
    gFrameBudgetMs = 1000000;
    int64_t taken = 0;
    for (auto _ : state) {
        gFrameStartTick = GetTicks();
        kill->active = 1;
        kill->recruit();
        state.PauseTiming();
        taken = kill->recruits.count();
        // Every Tank goes free again, so each pass takes from the same 150.
        std::vector<SmartPointer> recruits;
        for (ListNode* node = kill->recruits.head(); node; node = node->nextNode()) recruits.emplace_back(node->item.get());
        for (SmartPointer& unit : recruits) gTaskManager.releaseUnit(unit.as<UNITINFO>(), false);
        DropBenchReminders();
        state.ResumeTiming();
    }
    gFrameBudgetMs = budget;
    state.counters["taken"] = double(taken);
    raid->finish();
    gTaskManager.clear();
}

}  // namespace

BENCHMARK(BM_FindAttackTarget)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddAttacks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecruitOverFreeUnits)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The attacks and their targets hold each other: finishing them lets both go.
    for (SmartPointer& slot : gComputerPlayers[1].attackSlots) {
        if (Task* attack = slot.as<Task>()) attack->finish();
    }
    gTaskManager.clear();
    gComputerPlayers[1].knownEnemies.clear();
    gTanks.clear();
    gHeld.clear();
    return 0;
}
