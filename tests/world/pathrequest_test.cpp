/*
 * Runs the path request queue from end to end: a tank is placed waiting for a path, a request is
 * queued for it, the generator runs, and the tank's path and state and the queue length are
 * checked. Where a map is drawn, that comes first, because the start and goal squares are read
 * from it. RunPathGenerator works within the frame budget, while RunPathGeneratorRounds takes a
 * number of rounds and so can leave a search half done. The queue, budget and sounds are globals
 * reset by the fixture; tests that change the network flag or selected unit put them back.
 */
#include <gtest/gtest.h>

#include "core/ticks.h"
#include "media/soundmanager.h"
#include "world/gamestate.h"
#include "tests/world/pathkit.h"
#include "world/pathrequest.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"

namespace {

class PathGeneratorTest : public PathKit {
protected:
    /** Voice requests waiting in the sound manager's queue. */
    static int queuedVoices() {
        int n = 0;
        for (const SoundRequest& r : gSoundManager.queue()) n += r.type == kSoundVoice;
        return n;
    }
    void SetUp() override {
        PathKit::SetUp();
        // The queue is global, so requests left by an earlier test would be counted and served
        // here.
        ClearPathRequests();
        gFrameBudgetMs = 36;
        gSoundManager.stopAll();
    }
    void TearDown() override {
        ClearPathRequests();
        PathKit::TearDown();
    }
    /** A tank of the team ordered to move to the square and waiting for its path. */
    UNITINFO* mover(uint8_t team, int x, int y, int toX, int toY) {
        UNITINFO* unit = place(kTank, team, int16_t(x), int16_t(y), ORDER_MOVE, STATE_WAIT_PATH);
        unit->MoveTo_grid_x = int16_t(toX);
        unit->MoveTo_grid_y = int16_t(toY);
        unit->hits = 10;
        // The await order beneath the move gives the tank something to return to when the move
        // ends without a path.
        stack(unit, {{ORDER_AWAIT, STATE_READY}});
        return unit;
    }
    static GroundPath* pathOf(UNITINFO* unit) { return unit->path.as<GroundPath>(); }
    // Two routes lead from (0, 0) to (10, 4): along the top and down the right edge, or down the
    // left edge and through the pocket in the middle. The rows are built once and shared by the
    // tests.
    static const std::vector<std::string>& maze() {
        static const std::vector<std::string> rows{
            "S..#.......",
            ".#.#.#####.",
            ".#...#...#.",
            ".#####.#.#.",
            ".......#..G"};
        return rows;
    }
};

// The request is accepted, and one run takes it off the queue. A trip of no length gives no path
// and counts as one failure, and the tank must not be left waiting.
TEST_F(PathGeneratorTest, StartEqualsDestinationIsAnsweredAtOnceWithNoPath) {
    UNITINFO* tank = mover(kKitRed, 3, 3, 3, 3);
    ASSERT_TRUE(RequestUnitPath(tank, 0, false));
    RunPathGenerator();
    EXPECT_EQ(QueuedPathRequestCount(), 0);
    EXPECT_EQ(CurrentPathRequest(), nullptr);
    EXPECT_FALSE(tank->path);
    EXPECT_EQ(tank->path_failures, 1);
    EXPECT_NE(tank->state, STATE_WAIT_PATH);
}

TEST_F(PathGeneratorTest, NeighbourSquareIsOneStepOrNone) {
    draw({"S~.", "..."});
    UNITINFO* open = mover(kKitRed, 0, 0, 1, 1);
    RequestUnitPath(open, 0, false);
    RunPathGenerator();
    ASSERT_TRUE(pathOf(open));
    // Directions run clockwise from 0 for north, so 3 is south-east, the one step from (0, 0) to
    // (1, 1).
    EXPECT_EQ(directions(pathOf(open)), "3");
    EXPECT_EQ(open->state, STATE_GO);

    // The water square (1, 0) is right beside this tank; being adjacent does not excuse a
    // destination from being passable.
    UNITINFO* blocked = mover(kKitRed, 2, 0, 1, 0);
    RequestUnitPath(blocked, 0, false);
    RunPathGenerator();
    EXPECT_FALSE(blocked->path);
}

TEST_F(PathGeneratorTest, DeliversTheRouteThroughAMaze) {
    draw(maze());
    UNITINFO* tank = mover(kKitRed, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(tank, 0, false);
    RunPathGenerator();
    ASSERT_TRUE(pathOf(tank));
    EXPECT_EQ(endOf(pathOf(tank), fStartX, fStartY), std::make_pair(fGoalX, fGoalY));
    EXPECT_EQ(tank->state, STATE_GO);
    EXPECT_EQ(pathOf(tank)->x_end, fGoalX);
}

TEST_F(PathGeneratorTest, SlicedSearchEqualsOneSearch) {
    draw(maze());
    UNITINFO* whole = mover(kKitRed, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(whole, 0, false);
    RunPathGenerator();
    ASSERT_TRUE(pathOf(whole));
    // The route is kept as text because the first tank is removed before the second takes its
    // square, so both searches face the same map.
    const std::string once = directions(pathOf(whole));
    remove(whole);

    UNITINFO* sliced = mover(kKitRed, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(sliced, 0, false);
    int passes = 0;
    // The limit of 1000 passes ends the loop if the search never finishes; the tank then has no
    // path and the assertion below fails.
    while (sliced->state == STATE_WAIT_PATH && passes < 1000) {
        RunPathGeneratorRounds(1);
        ++passes;
    }
    ASSERT_TRUE(pathOf(sliced));
    EXPECT_GT(passes, 3) << "the search spread over several passes";
    EXPECT_EQ(directions(pathOf(sliced)), once);
}

TEST_F(PathGeneratorTest, NothingRunsOnceTheFrameBudgetIsSpent) {
    draw(maze());
    UNITINFO* tank = mover(kKitRed, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(tank, 0, false);
    // With a budget of 36 ms the frame appears to have begun 37 ms ago, so no time is left when
    // the generator starts. Unsigned arithmetic keeps the difference right even when the tick
    // count is below 37.
    gFrameStartTick = GetTicks() - uint32_t(gFrameBudgetMs) - 1;
    RunPathGenerator();
    EXPECT_EQ(QueuedPathRequestCount(), 1);
    EXPECT_EQ(tank->state, STATE_WAIT_PATH);
}

TEST_F(PathGeneratorTest, HumanRequestAbandonsAComputerSearchWhichRunsOnceAfterIt) {
    draw(maze());
    UNITINFO* computer = mover(kKitGreen, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(computer, 0, false);
    // Two rounds start the computer's search without finishing it, which is the condition for
    // abandoning it; the assertion makes sure of that.
    RunPathGeneratorRounds(2);
    ASSERT_TRUE(IsPathSearchRunning());
    UNITINFO* human = mover(kKitRed, 0, 4, 6, 4);
    RequestUnitPath(human, 0, false);
    EXPECT_FALSE(IsPathSearchRunning());
    EXPECT_EQ(QueuedPathRequestCount(), 2) << "the abandoned request is queued once";
    // One run answers one request here: the human's goes first although it was queued later, and
    // the computer's tank goes on waiting until the second run.
    RunPathGenerator();
    EXPECT_TRUE(human->path);
    EXPECT_EQ(computer->state, STATE_WAIT_PATH);
    EXPECT_EQ(QueuedPathRequestCount(), 1);
    RunPathGenerator();
    EXPECT_TRUE(computer->path);
    EXPECT_EQ(QueuedPathRequestCount(), 0);
}

TEST_F(PathGeneratorTest, SecondRequestOfAWaitingUnitCancelsTheFirst) {
    draw(maze());
    UNITINFO* tank = mover(kKitGreen, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(tank, 0, false);
    tank->state = STATE_WAIT_PATH;
    // A second entry for the same tank would make the count 2, so the count shows the replacement
    // where HasPathRequest alone could not.
    RequestUnitPath(tank, 0, false);
    EXPECT_EQ(QueuedPathRequestCount(), 1);
    EXPECT_TRUE(HasPathRequest(tank));
}

TEST_F(PathGeneratorTest, CancellingTheRunningSearchHaltsTheWaitingUnit) {
    draw(maze());
    UNITINFO* tank = mover(kKitRed, fStartX, fStartY, fGoalX, fGoalY);
    RequestUnitPath(tank, 0, false);
    // The request must already be a running search, so that cancelling has to stop the search as
    // well as drop the request and release the tank from waiting.
    RunPathGeneratorRounds(2);
    ASSERT_TRUE(IsPathSearchRunning());
    CancelUnitPathRequests(tank);
    EXPECT_FALSE(IsPathSearchRunning());
    EXPECT_FALSE(HasPathRequest(tank));
    EXPECT_NE(tank->state, STATE_WAIT_PATH);
}

TEST_F(PathGeneratorTest, NetworkGameSkipsThreePassesAfterAFactoryRequest) {
    draw(maze());
    gRemotePlay = 1;
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 2);
    ASSERT_NE(factory, nullptr);
    RequestFactoryExitPath(factory, 0, 4);
    EXPECT_TRUE(factory->status & kStatusExitPathPending);
    // Passes 0, 1 and 2 leave the request in the queue; the fourth run, after the loop, serves it.
    for (int pass = 0; pass < 3; ++pass) {
        RunPathGenerator();
        EXPECT_EQ(QueuedPathRequestCount(), 1) << pass;
    }
    RunPathGenerator();
    EXPECT_EQ(QueuedPathRequestCount(), 0);
    gRemotePlay = 0;
}

TEST_F(PathGeneratorTest, BlockedDestinationIsApproachedToTheNearestReachableGoal) {
    // The destination (7, 2) is water with blocked squares at (6, 2), (6, 3) and (7, 3), so it can
    // be approached only from the row above.
    draw({"S.......",
          "........",
          "......#~",
          "......##"});
    // Goal distance 3 with other teams blocking: a square next to the destination will do;
    // of (6, 1) and (7, 1) the one nearer the water square (7, 2) is kept.
    UNITINFO* tank = mover(kKitRed, fStartX, fStartY, 7, 2);
    RequestUnitPath(tank, kBlockOtherTeams, false);
    RunPathGenerator();
    ASSERT_TRUE(pathOf(tank));
    EXPECT_EQ(endOf(pathOf(tank), fStartX, fStartY), std::make_pair(7, 1));
}

TEST_F(PathGeneratorTest, NoPathThreeTimesPlaysTheVoiceForTheLocalTeam) {
    draw({"S..~G"});
    UNITINFO* tank = mover(kKitRed, fStartX, fStartY, fGoalX, fGoalY);
    for (int i = 0; i < 3; ++i) {
        // A failed request takes the tank out of its waiting move, so order and state are set
        // again before each try.
        tank->orders = ORDER_MOVE;
        tank->state = STATE_WAIT_PATH;
        RequestUnitPath(tank, 0, false);
        RunPathGenerator();
    }
    EXPECT_EQ(tank->path_failures, 3);
    EXPECT_FALSE(tank->path);
    EXPECT_EQ(queuedVoices(), 0) << "only for the selected unit or an enter order";
    // The fourth failure differs from the third in that the tank is now selected, so the one voice
    // queued is owed to the selection.
    gSelectedUnit = tank;
    tank->orders = ORDER_MOVE;
    tank->state = STATE_WAIT_PATH;
    RequestUnitPath(tank, 0, false);
    RunPathGenerator();
    gSelectedUnit = nullptr;
    EXPECT_EQ(queuedVoices(), 1);
}

}  // namespace
