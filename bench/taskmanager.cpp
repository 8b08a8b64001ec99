// The computer players' task manager on a 112 x 112 map with six computer teams: a run of
// 10,000 queued reminders, the placing of 150 free units among 300 tasks, the turn start of
// 300 tasks, and an idle time slice. The tasks do nothing themselves, so what is measured
// is the manager's own cost, the share of the frame budget it leaves to the tasks.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchworld.h"
#include "ai/reminders.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kTeams = 6;
constexpr int kTasks = 300;
constexpr int kFreeUnits = 150;
constexpr int kReminders = 10000;
/** A budget no run reaches: the benchmarks measure work, not the budget's end. */
constexpr int32_t kAmpleBudgetMs = 1 << 30;

/** A task that wants every unit of its team and keeps none (the unit stays free, so every
 *  iteration places the same units again). */
class IdleTask : public Task {
public:
    IdleTask(int16_t taskTeam, int16_t x, int16_t y) : Task(taskTeam, nullptr, int16_t(100 + x)), fX(x), fY(y) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return serial % 50 == 0 ? kTaskTransport : kTaskMove; }
    void getBounds(TaskBounds* bounds) override { *bounds = TaskBounds{fX, fY, fX + 1, fY + 1}; }
    bool wantsUnit(UNITINFO*) override { return true; }
    void beginTurn() override {}
    void endTurn() override {}
    void finish() override { gTaskManager.removeTask(this); }

private:
    int16_t fX;
    int16_t fY;
};

/** Unit types, base values and six computer teams, once. */
void setUpTeams() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadBenchUnitTypes();
    SetUpBenchComputerTeams(kTeams, kSide);
}

/** 300 tasks spread over the teams and the map. */
void addTasks() {
    gTaskManager.clear();
    for (int i = 0; i < kTasks; ++i) {
        gTaskManager.addTask(new IdleTask(int16_t(i % kTeams), int16_t((i * 37) % kSide), int16_t((i * 53) % kSide)));
    }
    gTaskManager.urgentQueue.clear();
    gTaskManager.normalQueue.clear();
}

/** Units spread over the map, idle, for the slice's look at who is moving. */
std::vector<SmartPointer> placeUnits(int count) {
    std::vector<SmartPointer> units;
    for (int i = 0; i < count; ++i) {
        units.push_back(CreateUnit(kTank, uint8_t(i % kTeams), int16_t((i * 29) % kSide), int16_t((i * 41 + i / kSide) % kSide),
                                   0, 0, false));
    }
    return units;
}

void clearUnits(std::vector<SmartPointer>& units) {
    units.clear();
    for (SmartList* list : {&gMobileUnits, &gDrawOrderUnits}) ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
}

void BM_RunTenThousandReminders(benchmark::State& state) {
    setUpTeams();
    addTasks();
    std::vector<Task*> tasks;
    for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) tasks.push_back(node->item.as<Task>());
    gFrameBudgetMs = kAmpleBudgetMs;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kReminders; ++i) {
            Task* task = tasks[size_t(i % kTasks)];
            task->turnEndPending = 0;
            gTaskManager.addReminder(new RemindTurnEnd(task), i % 3 == 0);
        }
        gFrameStartTick = GetTicks();
        state.ResumeTiming();
        gTaskManager.runReminders();
    }
    state.counters["reminders"] = double(kReminders);
    gFrameBudgetMs = 36;
    gTaskManager.clear();
}

void BM_FindTasksForFreeUnits(benchmark::State& state) {
    setUpTeams();
    addTasks();
    std::vector<SmartPointer> units = placeUnits(kFreeUnits);
    for (auto _ : state) {
        for (SmartPointer& unit : units) gTaskManager.findTaskForUnit(unit.as<UNITINFO>());
    }
    state.counters["units"] = double(kFreeUnits);
    gTaskManager.clear();
    clearUnits(units);
}

void BM_BeginTeamTurns(benchmark::State& state) {
    setUpTeams();
    addTasks();
    for (auto _ : state) {
        for (int team = 0; team < kTeams; ++team) gTaskManager.beginTeamTurn(team);
        state.PauseTiming();
        gTaskManager.normalQueue.clear();
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            node->item.as<Task>()->turnStartPending = 0;
        }
        state.ResumeTiming();
    }
    state.counters["tasks"] = double(kTasks);
    gTaskManager.clear();
}

void BM_IdleTimeSlice(benchmark::State& state) {
    setUpTeams();
    addTasks();
    std::vector<SmartPointer> units = placeUnits(kTeams * kFreeUnits);
    gPlayMode = kPlaySimultaneous;
    gComputerPlayerState = kComputerPlayersIdle;
    for (auto _ : state) {
        gFrameStartTick = GetTicks();
        ComputerPlayersTick();
    }
    state.counters["units"] = double(gMobileUnits.count());
    gPlayMode = kPlayTurnBased;
    gTaskManager.clear();
    clearUnits(units);
}

}  // namespace

BENCHMARK(BM_RunTenThousandReminders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindTasksForFreeUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeginTeamTurns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTimeSlice)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
