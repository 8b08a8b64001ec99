// Two computer teams at work through their time slices, as the game session's per-frame tick
// will run them: on a small generated map each team's test task takes the team's free units
// and steps one of them a square per reminder within the team's home area, in a direction
// drawn from the team's own random stream. Green wakes its task urgently, blue normally, so
// the teams interleave two to one; each step costs time on the virtual clock, so every slice
// overruns its budget by at most one reminder and the rest waits for the next pass; while a
// red rocket flies at a green tank, nothing steps. The same seeds give the same moves. (The
// home areas lie out of each other's sight and the opponent setting is 0, so no spotting or
// retreat reminder comes between the steps.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/airandom.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "tests/ai/taskkit.h"
#include "world/directions.h"
#include "world/orderstate.h"
#include "world/pathrequest.h"
#include "world/terrain.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr uint8_t kBlue = 2;
constexpr int16_t kSide = 24;
constexpr int kUnitsPerTeam = 3;
constexpr int kPasses = 60;
/** The pass at which red's rocket is launched. */
constexpr int kShotPass = 20;
/** Virtual milliseconds one step takes. */
constexpr uint32_t kStepCost = 5;

/** A square area: left, top, right, bottom (exclusive). */
struct Area {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
/** The home areas of green and blue, and red's corner. */
constexpr Area kGreenHome{1, 1, 6, 6};
constexpr Area kBlueHome{1, 17, 6, 23};
constexpr Area kRedCorner{16, 1, 23, 9};

/** A computer team's stepper: it wants every free mobile unit of its team and, at each turn
 *  end, steps its next unit one square within the home area and wakes itself again. */
class StepperTask : public Task {
public:
    StepperTask(int16_t taskTeam, Area home, bool wakeUrgently, std::vector<std::string>& steps)
        : Task(taskTeam, nullptr, 100), fHome(home), fUrgent(wakeUrgently), fSteps(steps) {}
    int16_t getMemoryUse() override { return int16_t(fUnits.memorySize()); }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return kTaskMove; }
    bool wantsUnit(UNITINFO* unit) override { return (unit->flags & kMobileLandUnit) != 0; }
    void addUnit(UNITINFO* unit) override {
        fUnits.append(unit);
        unit->pushTask(this);
    }
    void unitRemoved(UNITINFO* unit) override { fUnits.remove(unit); }
    void beginTurn() override { scheduleTurnEnd(fUrgent); }
    void endTurn() override {
        if (fUnits.count() == 0) return;
        const int index = fNext++ % fUnits.count();
        auto* unit = static_cast<UNITINFO*>(fUnits.itemAt(index));
        const DirectionOffset step = gDirectionOffsets[ComputerRandom(team).below(kDirectionCount)];
        const int x = unit->grid_x + step.dx;
        const int y = unit->grid_y + step.dy;
        if (fHome.contains(x, y) && GetEffectiveTerrain(x, y) == kTerrainLand &&
            !gUnitsBySquare.findUnitsAt(int16_t(x), int16_t(y))) {
            PlaceUnitAt(unit, int16_t(x), int16_t(y));
        }
        fSteps.push_back(std::to_string(team) + ":" + std::to_string(index) + "@" + std::to_string(unit->grid_x) + "," +
                         std::to_string(unit->grid_y));
        sysClockAdvance(kStepCost);
        scheduleTurnEnd(fUrgent);
    }
    void finish() override {
        SmartList units(fUnits);
        fUnits.clear();
        for (ListNode* node = units.head(); node; node = node->nextNode()) {
            gTaskManager.releaseUnit(node->item.as<UNITINFO>(), false);
        }
        gTaskManager.removeTask(this);
    }

private:
    SmartList fUnits;
    Area fHome;
    bool fUrgent;
    std::vector<std::string>& fSteps;
    int fNext = 0;
};

/** What one slice saw. */
struct Slice {
    bool held = false;       ///< a shot flew or combat ran when it began
    size_t steps = 0;        ///< steps it made
    uint32_t used = 0;       ///< milliseconds since the frame start when it ended
    int waiting = 0;         ///< reminders left queued
};

class SlicingScenario : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        gGameSpeed = 4;
        gTeams[kBlue].kind = kTeamComputer;
        gSettings.setInt(kSettingOpponent, 0);
    }
    void TearDown() override {
        clearWorld();
        gGameSpeed = 0;
        TaskKit::TearDown();
    }

    /** Takes every unit out of the game and empties the task manager. */
    static void clearWorld() {
        gTaskManager.clear();
        ClearPathRequests();
        for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits}) {
            ClearUnitList(*list);
        }
        gFireQueue.clear();
        gUnitsBySquare.clear();
        gUnitsById.clear();
        gTaskManager.clear();
        gCombatActive = 0;
        gComputerPlayerState = kComputerPlayersIdle;
        gTaskManager.urgentRun = 0;
    }

    /** A map of land with lakes drawn from the seed. */
    static void generateMap(uint32_t seed) {
        makeMap(kSide, kSide);
        RandomStream terrain(seed);
        for (int lake = 0; lake < 4; ++lake) {
            const int x0 = terrain.below(kSide - 4), y0 = terrain.below(kSide - 4);
            const int w = 2 + terrain.below(3), h = 2 + terrain.below(3);
            for (int x = x0; x < x0 + w; ++x) {
                for (int y = y0; y < y0 + h; ++y) gTerrainMap[size_t(y) * kSide + size_t(x)] = kTerrainWater;
            }
        }
    }

    /** A unit of the type for the team on the first free land square of the area, row by
     *  row, from the given row on. */
    static UNITINFO* placeOnLand(int32_t type, uint8_t team, const Area& area, int fromRow = 0) {
        for (int y = area.top + fromRow; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (gTerrainMap[size_t(y) * kSide + size_t(x)] == kTerrainLand &&
                    !gUnitsBySquare.findUnitsAt(int16_t(x), int16_t(y))) {
                    return place(type, team, int16_t(x), int16_t(y));
                }
            }
        }
        return nullptr;
    }

    /** One computer players' slice of the pass, recorded. */
    void slice(std::vector<std::string>& steps) {
        Slice seen;
        seen.held = gEffectUnits.count() > 0 || gFireQueue.count() > 0 || gCombatActive;
        const size_t before = steps.size();
        ComputerPlayersTick();
        seen.steps = steps.size() - before;
        seen.used = GetTicks() - gFrameStartTick;
        seen.waiting = gTaskManager.urgentQueue.count() + gTaskManager.normalQueue.count();
        fSlices.push_back(seen);
    }

    /** The game from the seed; the steps the tasks made, in order. */
    std::vector<std::string> play(uint32_t seed) {
        clearWorld();
        fSlices.clear();
        fShotFlew = false;
        generateMap(seed);
        gGameSeed = seed;
        SeedWorldRandom(seed);
        ResetComputerPlayers();
        sysClockSetVirtual(true, 5000);
        fSteps.clear();
        std::vector<std::string>& steps = fSteps;
        std::vector<UNITINFO*> movers;
        for (int i = 0; i < kUnitsPerTeam; ++i) {
            movers.push_back(placeOnLand(kTank, kKitGreen, kGreenHome));
            movers.push_back(placeOnLand(kTank, kBlue, kBlueHome));
        }
        UNITINFO* launcher = placeOnLand(kRocketLauncher, kKitRed, kRedCorner);
        UNITINFO* target = placeOnLand(kTank, kKitGreen, kRedCorner, 5);
        for (UNITINFO* unit : movers) EXPECT_NE(unit, nullptr);
        EXPECT_TRUE(launcher && target);
        if (!launcher || !target) return steps;
        gTaskManager.addTask(new StepperTask(kKitGreen, kGreenHome, true, steps));
        gTaskManager.addTask(new StepperTask(kBlue, kBlueHome, false, steps));
        for (UNITINFO* unit : movers) gTaskManager.releaseUnit(unit, false);

        bool before = true;
        for (int pass = 0; pass < kPasses; ++pass) {
            sysClockAdvance(kStepMs);
            gFrameStartTick = GetTicks();
            if (pass == kShotPass) {
                launcher->shots = uint8_t(launcher->base_values.as<UnitValues>()->rounds);
                launcher->MoveTo_grid_x = target->grid_x;
                launcher->MoveTo_grid_y = target->grid_y;
                launcher->fire_target = target;
                launcher->speed = 0;  // with movement left a shooter is reminded to move on
                launcher->issueOrders(ORDER_FIRE, STATE_START);
            }
            ProcessAllUnits();
            if (gEffectUnits.count() > 0) fShotFlew = true;
            // As the session's tick: a slice before the path generator every other pass,
            // and one after it on every pass, all within the one frame budget.
            if (before) slice(steps);
            before = !before;
            RunPathGenerator();
            slice(steps);
        }
        return steps;
    }

    std::vector<Slice> fSlices;
    std::vector<std::string> fSteps;  ///< the steps of the last game, filled by the tasks
    bool fShotFlew = false;
};

TEST_F(SlicingScenario, TwoComputerTeamsShareTheFrameBudget) {
    const std::vector<std::string> steps = play(31);
    ASSERT_GT(steps.size(), 60u);
    EXPECT_TRUE(fShotFlew);

    // Two green steps before each blue one, once both are under way.
    std::string teams;
    for (const std::string& step : steps) teams += step[0] == '1' ? 'G' : 'B';
    const size_t firstBlue = teams.find('B');
    ASSERT_NE(firstBlue, std::string::npos);
    for (size_t i = firstBlue + 1; i + 3 <= teams.size(); i += 3) EXPECT_EQ(teams.substr(i, 3), "GGB") << "at step " << i;
    EXPECT_GT(std::count(teams.begin(), teams.end(), 'B'), 20);

    int held = 0, overrun = 0;
    for (size_t i = 0; i < fSlices.size(); ++i) {
        const Slice& s = fSlices[i];
        if (s.held) {
            ++held;
            EXPECT_EQ(s.steps, 0u) << "slice " << i << " stepped while a shot flew";
        }
        // No slice holds the frame past its budget by more than one reminder.
        EXPECT_LT(s.used, uint32_t(gFrameBudgetMs) + kStepCost) << "slice " << i;
        if (s.steps > 0 && s.used >= uint32_t(gFrameBudgetMs) && s.waiting > 0) ++overrun;
    }
    EXPECT_GT(held, 0);
    EXPECT_GT(overrun, 10);  // the rest waited for the next pass, and the pattern held across
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(SlicingScenario, TheSameSeedsGiveTheSameMoves) {
    const std::vector<std::string> first = play(31);
    const std::vector<std::string> again = play(31);
    EXPECT_EQ(first, again);
    EXPECT_NE(play(32), first);
}

}  // namespace
