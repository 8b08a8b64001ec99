// The computer players' attacks on a 112 x 112 map: a turn of three attacks of ten Tanks each
// against a guarded enemy outpost (every unit's step towards the target, every follower's
// formation square and each leader's staging square), and the examination of twenty zones by
// a zone task. Each runs within a frame of the game; the frame goal is 5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/attacktask.h"
#include "ai/combatmaps.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "bench/attackworld.h"
#include "core/ticks.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kAttacks = 3;
constexpr int kUnitsPerAttack = 10;
constexpr int kZones = 20;

std::vector<SmartPointer> gAttacks;
std::vector<SmartPointer> gHeld;

/** Green (computer) with three forces in the west, red with an outpost in the east, once. */
void setUpWorld() {
    static bool done = false;
    if (done) return;
    done = true;
    SetUpBenchAttackTeams(kSide);
    for (int a = 0; a < kAttacks; ++a) {
        const int16_t ty = int16_t(20 + 35 * a);
        SmartPointer target = CreateUnit(kMiningStation, 0, 100, ty, 0, 0, false);
        for (int g = 0; g < 3; ++g) gHeld.push_back(CreateUnit(kGunTurret, 0, int16_t(96 + g), int16_t(ty + 3), 0, 0, false));
        UNITINFO* station = target.as<UNITINFO>();
        station->combat_footprints[1].square = PackSquare(station->grid_x, station->grid_y);
        station->visible_to[1] = 1;
        gHeld.push_back(target);
        SmartPointer attack(new TaskAttack(station, 1, 7168));
        auto* raid = attack.as<TaskAttack>();
        raid->pickCurrentKillTask();
        auto* kill = static_cast<TaskKillUnit*>(raid->activeKillTasks.headItem());
        for (int i = 0; i < kUnitsPerAttack; ++i) {
            SmartPointer tank = CreateUnit(kTank, 1, int16_t(8 + 2 * (i % 5)), int16_t(ty - 4 + 2 * (i / 5)), 0, 0, false);
            tank.as<UNITINFO>()->speed = 10;
            kill->addUnit(tank.as<UNITINFO>());
            gHeld.push_back(tank);
        }
        raid->phase = ATTACK_ADVANCE;
        raid->chooseLeader();
        gAttacks.push_back(attack);
    }
    for (SmartPointer& unit : gHeld) unit.as<UNITINFO>()->updateCombatFootprints();
    DropBenchReminders();
}

/** Which searches a benchmark turn runs: bit 0 staging, bit 1 formation, bit 2 steps. */
void BM_AttackTurnOfThreeAttacks(benchmark::State& state) {
    setUpWorld();
    const int64_t parts = state.range(0);
    for (auto _ : state) {
        for (SmartPointer& attack : gAttacks) {
            auto* raid = attack.as<TaskAttack>();
            UNITINFO* head = raid->leaderUnit();
            if (parts & 1) raid->findStagingSquare(head, kCautionNormal);
            raid->forEachRecruit([&](UNITINFO* unit, TaskKillUnit* kill) {
                if (unit == head) return false;
                if (parts & 2) raid->findFormationSquare(unit);
                if (parts & 4) raid->stepTowards(kill, unit, raid->getLeaderDestination(), kCautionNormal);
                return false;
            });
        }
        state.PauseTiming();
        // The moves the steps started are dropped: every turn plans from the same squares.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            auto* task = static_cast<Task*>(item);
            if (task->getType() == kTaskMove || task->getType() == kTaskFindPath) task->finish();
            return false;
        });
        DropBenchReminders();
        state.ResumeTiming();
    }
    state.counters["units"] = double(kAttacks * kUnitsPerAttack);
}

void BM_TwentyZonesExamined(benchmark::State& state) {
    setUpWorld();
    SmartPointer requester(new TaskAttack(gHeld.front().as<UNITINFO>(), 1, 7168));
    gTaskManager.tasks.append(requester);
    SmartPointer zoneTask(new TaskClearZone(1, kZoneLandAndSeaUnits, 384));
    TaskClearZone& zones = *zoneTask.as<TaskClearZone>();
    std::vector<SmartPointer> made;
    for (int z = 0; z < kZones; ++z) {
        UNITINFO* owner = gHeld[size_t(4 + z % kUnitsPerAttack)].as<UNITINFO>();
        made.push_back(new Zone(owner, requester.as<Task>(), int16_t(30 + 3 * (z % 10)), int16_t(10 + 40 * (z / 10)),
                                int16_t(33 + 3 * (z % 10)), int16_t(13 + 40 * (z / 10))));
        // A busy unit in each zone keeps it open, so every examination walks all twenty.
        SmartPointer busy = CreateUnit(kTank, 1, int16_t(31 + 3 * (z % 10)), int16_t(11 + 40 * (z / 10)), 0, 0, false);
        busy.as<UNITINFO>()->orders = 2;
        busy.as<UNITINFO>()->state = 3;
        gHeld.push_back(busy);
        zones.zones.append(made.back());
    }
    for (auto _ : state) benchmark::DoNotOptimize(zones.examineZones());
    state.counters["zones"] = double(zones.zones.count());
    zones.zones.clear();
    gTaskManager.tasks.remove(requester);
    requester.as<Task>()->finish();
}

}  // namespace

BENCHMARK(BM_AttackTurnOfThreeAttacks)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyZonesExamined)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The attacks and their units hold each other: finishing them lets both go.
    for (SmartPointer& attack : gAttacks) attack.as<Task>()->finish();
    gAttacks.clear();
    gTaskManager.clear();
    gHeld.clear();
    return 0;
}
