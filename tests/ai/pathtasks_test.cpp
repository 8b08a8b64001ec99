// Task path requests: whatever happens to a request, exactly one of the asking task's two
// callbacks runs, and the waiting task has left the manager and the unit afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/pathrequest.h"
#include "world/unitpath.h"

namespace {

/** What the callbacks were told. */
struct Answer {
    std::string what;
    bool stored = false;
    int32_t square = 0;
};
// The callbacks are plain functions and cannot carry state, so their answers meet here: the size
// is the number of callbacks that ran, and the order is the order they ran in. Clear it before a
// new count begins.
std::vector<Answer> gAnswers;

// Tells a finished search without a way from a request that was given up: a null path still
// arrives here and is noted as "none", while "failed" comes from the other callback.
void found(Task*, TaskPathRequest*, int32_t square, GroundPath* path, bool stored) {
    gAnswers.push_back({path ? "path" : "none", stored, square});
}
void failed(Task*, TaskPathRequest*) { gAnswers.push_back({"failed"}); }

class FindPathTest : public MovingKit {
protected:
    /** Asks for a path of the unit to the square for the parent. */
    SmartPointer ask(UNITINFO* unit, int x, int y, bool mayUseStored = false) {
        SmartPointer request(new TaskPathRequest(unit, kTaskPathTerrain, int16_t(x), int16_t(y)));
        request.as<TaskPathRequest>()->mayUseStoredPath = mayUseStored ? 1 : 0;
        request.as<TaskPathRequest>()->withoutTransport = mayUseStored ? 1 : 0;
        FindPathForTask(fParent, request.as<TaskPathRequest>(), found, failed);
        return request;
    }
    static void runGenerator() {
        // A search may need several calls, so this makes more than enough of them; calls made
        // after the answer find nothing to do and must not answer again.
        for (int i = 0; i < 50; ++i) RunPathGenerator();
    }
};

TEST_F(FindPathTest, ExactlyOneCallbackAndTheTaskLeaves) {
    enum Event { kSearch, kNewerRequest, kUnitRemoved, kFinished };
    struct Case {
        const char* what;
        int destX;
        Event event;
        // The words in the order they must arrive. Asking again gives up the first request before
        // the second finds its path, hence "failed" and then "path".
        std::vector<std::string> answers;
    } const cases[] = {
        {"a path", 8, kSearch, {"path"}},
        {"no path: the destination is water", 12, kSearch, {"none"}},
        {"cancelled by a newer request", 8, kNewerRequest, {"failed", "path"}},
        {"the unit removed", 8, kUnitRemoved, {"failed"}},
        {"the task finished", 8, kFinished, {"failed"}},
    };
    water(12, 0, 16, 16);
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gAnswers.clear();
        ask(tank, c.destX, 4);
        ASSERT_EQ(tank->tasks.count(), 1);
        EXPECT_EQ(CurrentTaskOf(tank)->getType(), kTaskFindPath);
        Task* waiting = CurrentTaskOf(tank);
        char text[64];
        // The text counts squares from one: destination 8,4 reads as "[9,5]".
        EXPECT_STREQ(waiting->getStatusText(text), ("Find Path to [" + std::to_string(c.destX + 1) + ",5]").c_str());
        // The events come before the generator has run, so they meet a request that is still
        // unanswered. The newer one goes to row 5 for the same unit.
        if (c.event == kNewerRequest) ask(tank, c.destX, 5);
        if (c.event == kUnitRemoved) tank->clearTasks();
        if (c.event == kFinished) waiting->finish();
        runGenerator();
        std::vector<std::string> told;
        for (const Answer& answer : gAnswers) told.push_back(answer.what);
        EXPECT_EQ(told, c.answers);
        EXPECT_EQ(gTaskManager.tasks.count(), 0);
        EXPECT_EQ(tank->tasks.count(), 0);
        EXPECT_EQ(QueuedPathRequestCount(), 0);
    }
}

TEST_F(FindPathTest, AStoredPathAnswersWithoutASearch) {
    UNITINFO* scout = mover(kTank, kKitGreen, 2, 4, 2);
    SmartArray steps(5, sizeof(PathStep));
    // Twelve steps east of 2,4 end at 14,4, so the goal 13,4 used below lies on the path itself.
    for (int i = 0; i < 12; ++i) {
        const PathStep east{1, 0};
        steps.append(&east);
    }
    gComputerPlayers[kKitGreen].addStoredPath(new StoredPath(scout, -1, steps));
    gAnswers.clear();
    ask(scout, 13, 4, true);
    RunPathGenerator();
    ASSERT_EQ(gAnswers.size(), 1u);
    EXPECT_EQ(gAnswers[0].what, "path");
    EXPECT_TRUE(gAnswers[0].stored);
    EXPECT_EQ(gAnswers[0].square, PackSquare(2, 4)) << "the stored path's start";
    EXPECT_FALSE(IsPathSearchRunning());
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
    // Without leave to use stored paths the generator searches.
    gAnswers.clear();
    ask(scout, 13, 4, false);
    runGenerator();
    ASSERT_EQ(gAnswers.size(), 1u);
    EXPECT_FALSE(gAnswers[0].stored);
    // The planner records are global, so a path left here would be offered to later tests.
    gComputerPlayers[kKitGreen].storedPaths.clear();
}


// The stored path a request takes is the one a plain walk over every stored path chooses:
// the lowest cost (steps to the path halved, plus how far its nearest point to the goal
// stays off it), the first stored among equals, none when every one is too far off.
TEST_F(FindPathTest, AStoredPathIsChosenAsAWalkOverEveryPathChoosesIt) {
    uint32_t seed = 99;
    // A fixed seed makes each run draw the same sequence, so a failing round can be repeated. The
    // shift drops the low bits, which repeat after short cycles in a generator of this kind.
    auto draw = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(below));
    };
    UNITINFO* tank = mover(kTank, kKitGreen, 0, 0, 2);
    ComputerPlayer& green = gComputerPlayers[kKitGreen];
    // Random walks from distinct start squares, so that the answer's square names the path.
    std::vector<int32_t> starts;
    for (int i = 0; i < 60; ++i) {
        int x = 0, y = 0;
        do {
            x = draw(gMapWidth), y = draw(gMapHeight);
        } while (std::find(starts.begin(), starts.end(), PackSquare(int16_t(x), int16_t(y))) != starts.end());
        starts.push_back(PackSquare(int16_t(x), int16_t(y)));
        // The unit is put on the start square first, since a stored path takes its start from
        // where the unit stands.
        tank->grid_x = int16_t(x), tank->grid_y = int16_t(y);
        SmartArray steps(5, sizeof(PathStep));
        // Tries 3 to 42 steps of -1, 0 or 1 on each axis. A step off the map is skipped but still
        // uses up its try, so a walk can be shorter than the number drawn.
        for (int n = 3 + draw(40); n > 0; --n) {
            const PathStep step{int8_t(draw(3) - 1), int8_t(draw(3) - 1)};
            if (x + step.dx < 0 || y + step.dy < 0 || x + step.dx >= gMapWidth || y + step.dy >= gMapHeight) continue;
            x += step.dx, y += step.dy;
            steps.append(&step);
        }
        green.addStoredPath(new StoredPath(tank, -1, steps));
    }
    int reused = 0;
    for (int round = 0; round < 200; ++round) {
        const int fromX = draw(gMapWidth), fromY = draw(gMapHeight), toX = draw(gMapWidth), toY = draw(gMapHeight);
        tank->grid_x = int16_t(fromX), tank->grid_y = int16_t(fromY);
        const int32_t from = PackSquare(int16_t(fromX), int16_t(fromY)), to = PackSquare(int16_t(toX), int16_t(toY));
        const int32_t distance = StepDistanceBetween(from, to) / 2;
        int32_t expected = -1, bestCost = 0;
        if (distance >= tank->max_speed) {
            for (ListNode* node = green.storedPaths.head(); node; node = node->nextNode()) {
                const StoredPath* stored = node->item.as<StoredPath>();
                const int32_t nearUnit = stored->nearestPoint(from, stored->startSquare());
                const int32_t toPath = StepDistanceBetween(from, nearUnit);
                const int32_t offGoal = StepDistanceBetween(to, stored->nearestPoint(to, nearUnit)) / 2;
                // Both parts are held against a third of the distance separately. With a distance
                // of 30 the limit is 10: parts of 9 and 9 pass at cost 18, while 10 and 0 do not.
                // Below a distance of 3 the limit is 0 and rejects every path.
                if (offGoal >= distance / 3 || toPath / 2 >= distance / 3) continue;
                // bestCost means nothing until expected is set, hence the first test. The strict
                // comparison leaves the earlier path in place on a tie.
                if (expected < 0 || toPath / 2 + offGoal < bestCost) {
                    expected = stored->startSquare();
                    bestCost = toPath / 2 + offGoal;
                }
            }
        }
        SCOPED_TRACE(round);
        gAnswers.clear();
        SmartPointer request(new TaskPathRequest(tank, kTaskPathTerrain, int16_t(toX), int16_t(toY)));
        request.as<TaskPathRequest>()->withoutTransport = 1;
        request.as<TaskPathRequest>()->mayUseStoredPath = 1;
        FindPathForTask(fParent, request.as<TaskPathRequest>(), found, failed);
        runGenerator();
        ASSERT_EQ(gAnswers.size(), 1u);
        EXPECT_EQ(gAnswers[0].stored, expected >= 0);
        if (expected >= 0) EXPECT_EQ(gAnswers[0].square, expected);
        reused += expected >= 0;
    }
    // Were no round to expect a stored path, the comparisons above would hold without proving
    // anything; more than 20 of the 200 must.
    EXPECT_GT(reused, 20) << "the table reaches the stored paths";
    green.storedPaths.clear();
}

}  // namespace
