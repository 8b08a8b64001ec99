// The area searches and their search steps: the ring walk's squares, the first ring above a
// unit on the centre, the end once every ring lies off the map, the hand-over to the nearest
// idle unit, the fallback of a blocked move, a walk cut by the frame budget; the searcher
// types an exploration wants, and the mine search that asks for nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/searchdestination.h"
#include "ai/searchtasks.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

using Squares = std::set<std::pair<int, int>>;

/** A search whose squares are done as the test says; it records what it was asked. */
class ProbeSearch : public TaskAbstractSearch {
public:
    // The square is packed into the one int32 that the searches pass around, x in the low 16 bits
    // and y in the high 16, so (20, 24) travels as 24 * 65536 + 20.
    ProbeSearch(int16_t team, int16_t x, int16_t y) : TaskAbstractSearch(team, PackSquare(x, y), 6000) {}
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return kTaskExplore; }
    // Counts the call and then does the real release through the manager, so a test can check both
    // that the search let go and that the unit ends up without a task.
    void releaseUnit(UNITINFO* unit) override {
        ++released;
        gTaskManager.releaseUnit(unit, false);
    }
    // Unpacks the square through int16_t, so a coordinate below 0 would come back negative and not
    // as a large number. Each question is recorded before it is answered. With allDone set, no
    // square is ever a target and a walk runs to its end; with it cleared, only the squares in
    // done are passed over.
    bool isSquareDone(UNITINFO*, int32_t square) override {
        const std::pair<int, int> at{int16_t(square & 0xFFFF), int16_t(uint32_t(square) >> 16)};
        asked.insert(at);
        return allDone || done.count(at) > 0;
    }
    bool requestUnits() override { return false; }

    Squares asked;
    Squares done;
    bool allDone = true;
    int released = 0;
};

// The searches read their world from globals: map, settings, turn state, frame budget, census and
// the green planner's maps. SetUp saves what a test may change and TearDown puts it back, so a new
// test that alters another global has to be matched in both.
class Search : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        makeMap(48, 48);
        fOpponent = gSettings.getInt(kSettingOpponent);
        gSettings.setInt(kSettingOpponent, 0);
        fPlayMode = gPlayMode;
        gPlayMode = kPlayTurnBased;
        fTurnTeam = gTurnTeam;
        gTurnTeam = kKitGreen;
        fBudget = gFrameBudgetMs;
        // Large enough that the clock does not cut a walk short; the one test about the budget
        // lowers it itself.
        gFrameBudgetMs = 1000000;
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        ComputerPlayer& planner = gComputerPlayers[kKitGreen];
        // The planner's maps are indexed [x][y], with the outer vector as wide as the map, while
        // the terrain map is one flat array by rows. They are sized for the 48 by 48 map and do
        // not follow a later makeMap.
        planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
        planner.mineMap.assign(size_t(gMapWidth), std::vector<int8_t>(size_t(gMapHeight), 0));
    }
    void TearDown() override {
        // Tasks end first, while the planner's maps and the census still hold the test's state;
        // TaskKit's own teardown comes last, mirroring SetUp. The callback returns false to keep
        // the walk going to the end of the list.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        dropReminders();
        gComputerPlayers[kKitGreen].exploredMap.clear();
        gComputerPlayers[kKitGreen].mineMap.clear();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        gFrameBudgetMs = fBudget;
        gTurnTeam = fTurnTeam;
        gPlayMode = fPlayMode;
        gSettings.setInt(kSettingOpponent, fOpponent);
        TaskKit::TearDown();
    }
    /** A search the manager holds. */
    ProbeSearch* probe(int16_t x, int16_t y) {
        auto* search = new ProbeSearch(kKitGreen, x, y);
        gTaskManager.addTask(search);
        // Reminders queued so far are thrown away, so that the search moves only when the test
        // calls it.
        dropReminders();
        return search;
    }
    UNITINFO* scout(int16_t x, int16_t y) {
        UNITINFO* unit = place(kScout, kKitGreen, x, y);
        unit->speed = 10;
        return unit;
    }
    /** A search step that has not begun, set on the ring of the radius east of the unit (or
     *  west, when that is off the map). */
    static TaskSearchDestination* ringWalker(TaskAbstractSearch* search, UNITINFO* unit, int r) {
        // Fills in by hand the state a step would have in the middle of its search, so a test can
        // walk one chosen ring without starting the step. One of the two squares r east or r west
        // of the unit has to be on the map.
        auto* step = new TaskSearchDestination(search, unit, 0);
        // Directions run from 0 to 7, with 2 for east and 6 for west. A unit at x 47 with radius 1
        // would start at 48, off the map, so it gets 6 and starts at 46.
        const int d = unit->grid_x + r < gMapWidth ? 2 : 6;
        step->seed = TaskSquare{int16_t(unit->grid_x + (d == 2 ? r : -r)), unit->grid_y};
        step->walker[0] = step->walker[1] = step->seed;
        // Both walkers leave the same seed at right angles to the line from the unit, in opposite
        // ways, so that together they cover the ring. East (2) gives 4 and 0, west (6) gives 0 and
        // 4; the mask wraps 8 and 12 back into range.
        step->direction[0] = int16_t((d + 2) & 7);
        step->direction[1] = int16_t((d + 6) & 7);
        step->side = 0;
        step->turn = 1;
        step->radius = step->lastRadius = int16_t(r);
        step->ringOpen = 0;
        step->ringSteps = 0;
        return step;
    }
    // Covers x0 to x1 - 1 and y0 to y1 - 1; the end values are not included.
    static void water(int x0, int y0, int x1, int y1) {
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
        }
    }
    // Finds the ring by testing every square of the map, without using any of the walk's stepping,
    // so it can serve as an independent answer to compare the walk with.
    static Squares ringOnMap(int cx, int cy, int r) {
        Squares squares;
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) {
                // The halving rounds down, so two step distances share each ring: 6 and 7 both
                // belong to radius 3.
                if (StepDistance(x - cx, y - cy) / 2 == r) squares.insert({x, y});
            }
        }
        return squares;
    }
    // Returns the tasks in the manager's list order as plain pointers that hold nothing, so they
    // are good only while something else keeps the tasks.
    static std::vector<Task*> tasksOfType(int type) {
        std::vector<Task*> found;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            if (static_cast<Task*>(item)->getType() == type) found.push_back(static_cast<Task*>(item));
            return false;
        });
        return found;
    }

    int32_t fOpponent = 0;
    uint8_t fPlayMode = 0;
    int16_t fTurnTeam = 0;
    int32_t fBudget = 0;
    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(Search, ARingWalkVisitsExactlyTheOnMapSquaresOfItsRadius) {
    // Two opposite corners, two edges and the middle, so that rings are cut by the map on
    // different sides. From (47, 47) the walk also has to start on the west side.
    const std::pair<int, int> places[] = {{0, 0}, {47, 47}, {0, 20}, {20, 47}, {24, 24}};
    for (const auto& [cx, cy] : places) {
        UNITINFO* unit = scout(int16_t(cx), int16_t(cy));
        for (int r = 1; r <= 20; ++r) {
            SmartPointer search(new ProbeSearch(kKitGreen, 10, 10));
            const Squares& asked = search.as<ProbeSearch>()->asked;
            SmartPointer step(ringWalker(search.as<ProbeSearch>(), unit, r));
            // A true result means the walk has more to do, so it is called until it returns false.
            while (step.as<TaskSearchDestination>()->walkRing()) {
            }
            EXPECT_EQ(asked, ringOnMap(cx, cy, r)) << "at " << cx << "," << cy << " radius " << r;
            EXPECT_EQ(step.as<TaskSearchDestination>()->ringOpen, asked.empty() ? 0 : 1);
            // This step was never listed with the manager or pushed on the unit, so its links are
            // cut by hand before its pointer lets it go and before the unit is removed below.
            step.as<TaskSearchDestination>()->parent = nullptr;
            step.as<TaskSearchDestination>()->unit = nullptr;
        }
        remove(unit);
    }
}

TEST_F(Search, AUnitOnTheCentreSearchesTowardTheSquareAboveIt) {
    ProbeSearch* search = probe(20, 20);
    // With done left empty, the very first square asked about is accepted, so the step stays on
    // its first ring.
    search->allDone = false;
    UNITINFO* unit = scout(20, 20);
    search->addUnit(unit);
    // Unit and centre coincide, so there is no offset to take a direction from; the checks below
    // pin the choice for that case, one square up.
    LaunchSearchStep(search, unit, 0);
    auto steps = tasksOfType(kTaskSearchDestination);
    ASSERT_EQ(steps.size(), 1u);
    auto* step = static_cast<TaskSearchDestination*>(steps[0]);
    EXPECT_EQ(step->seed.x, 20);
    EXPECT_EQ(step->seed.y, 19);
    EXPECT_EQ(step->radius, 1);
    char text[64];
    EXPECT_STREQ(step->getStatusText(text), "Find search square (radius 1)");
    // The first square found is moved to.
    EXPECT_EQ(tasksOfType(kTaskMove).size(), 1u);
    // One step per search a turn.
    EXPECT_EQ(search->active, 0);
}

TEST_F(Search, RingsGrowOffTheMapAndThenTheSearchLetsTheUnitGo) {
    makeMap(16, 16);
    ProbeSearch* search = probe(8, 3);
    UNITINFO* unit = scout(8, 8);
    // allDone is still true here, so no ring yields a target and the step keeps widening until a
    // whole ring lies off the map.
    search->addUnit(unit);
    LaunchSearchStep(search, unit, 0);
    EXPECT_EQ(search->released, 1);
    EXPECT_EQ(search->searchers.count(), 0);
    EXPECT_EQ(unit->getCurrentTask(), nullptr);
    EXPECT_TRUE(tasksOfType(kTaskSearchDestination).empty());
    // Every square of the map was asked about.
    EXPECT_EQ(search->asked.size(), size_t(16 * 16 - 1));
}

TEST_F(Search, TheNearestIdleUnitOfTheTypeTakesTheSearchOver) {
    ProbeSearch* search = probe(4, 24);
    search->allDone = false;
    // Everything from column 16 east is done, so the scout at x 30, searching west toward the
    // centre, meets its first open square 15 columns away. The scout at 17 is only 2 away from it
    // and the one at 20 is 5 away.
    for (int x = 16; x < 48; ++x) {
        for (int y = 0; y < 48; ++y) search->done.insert({x, y});
    }
    UNITINFO* far = scout(30, 24);
    UNITINFO* nearer = scout(20, 24);
    UNITINFO* nearest = scout(17, 24);
    place(kTank, kKitGreen, 16, 24);  // another type: never
    search->addUnit(far);
    // Adding the step also starts it, so the search, the hand-over and the move order have all
    // happened when addTask returns. The extra pointer keeps the step alive for the checks.
    auto* step = new TaskSearchDestination(search, far, 0);
    SmartPointer held(step);
    gTaskManager.addTask(step);
    // The first square found, (15, 24), lies far from the first scout: the nearest takes over.
    EXPECT_EQ(step->searcher(), nearest);
    EXPECT_TRUE(nearest->tasks.findNode(step) != nullptr) << "the step goes on with it";
    EXPECT_EQ(tasksOfType(kTaskMove).size(), 1u);
    EXPECT_EQ(far->getCurrentTask(), nullptr);
    EXPECT_EQ(search->searchers.count(), 1);
    EXPECT_EQ(search->searchers.headItem(), nearest);
    EXPECT_EQ(nearer->getCurrentTask(), nullptr) << "the one between let go again";
}

TEST_F(Search, ABlockedMoveFallsBackToTheRingSquareWithinTheReach) {
    ProbeSearch* search = probe(4, 24);
    UNITINFO* unit = scout(20, 24);
    search->addUnit(unit);
    auto* step = ringWalker(search, unit, 3);
    step->reach = 4;
    SmartPointer held(step);
    // Appended to the list directly, not through addTask, which would start the step and overwrite
    // the ring set up above.
    gTaskManager.tasks.append(step);
    unit->pushTask(step);
    // With side 1 the second walker's square is the one in use, and the fallback has to go there,
    // not to the seed at (23, 24). The goal distance of the new move is the step's reach of 4.
    step->walker[1] = TaskSquare{28, 22};
    step->side = 1;
    TaskSearchDestination::onMoveResult(step, unit, kMoveNoWay);
    auto moves = tasksOfType(kTaskMove);
    ASSERT_EQ(moves.size(), 1u);
    auto* fallback = static_cast<TaskMove*>(moves[0]);
    EXPECT_EQ(fallback->destination.x, 28);
    EXPECT_EQ(fallback->destination.y, 22);
    EXPECT_EQ(fallback->goalDistance, 4);
    EXPECT_EQ(fallback->goalFlag, 1);
    EXPECT_EQ(fallback->caution, kCautionHighest);
    // Any other end of the move ends the step.
    fallback->finish();
    // The step has to leave both the manager's list and the unit's own; left in either, it would
    // still count as the unit's work.
    TaskSearchDestination::onMoveResult(step, unit, kMoveStopped);
    EXPECT_TRUE(tasksOfType(kTaskSearchDestination).empty());
    EXPECT_FALSE(unit->tasks.findNode(step) != nullptr);
}

TEST_F(Search, AWalkCutByTheFrameBudgetResumesWhereItStopped) {
    UNITINFO* unit = scout(24, 24);
    ProbeSearch* search = probe(4, 4);
    search->addUnit(unit);
    auto* step = ringWalker(search, unit, 12);
    SmartPointer held(step);
    gTaskManager.tasks.append(step);
    unit->pushTask(step);
    // Even with no time at all a call gets through 21 squares before it stops, so a slow frame
    // delays a search but cannot stall it.
    gFrameBudgetMs = 0;
    EXPECT_TRUE(step->walkRing());
    EXPECT_EQ(step->turnEndPending, 1);
    EXPECT_EQ(search->asked.size(), 21u);
    EXPECT_EQ(step->squaresStepped, 21);
    // The reminder goes on with the same ring.
    gFrameBudgetMs = 1000000;
    dropReminders();
    // Plays the reminder by hand: the real ones are dropped, the pending mark is cleared and the
    // turn end is called directly.
    step->turnEndPending = 0;
    step->endTurn();
    const Squares ring = ringOnMap(24, 24, 12);
    // Checked one way only, because all squares count as done and the step may go on to wider
    // rings after this one.
    for (const auto& square : ring) EXPECT_TRUE(search->asked.count(square)) << square.first << "," << square.second;
}

// Exploring -------------------------------------------------------------------------------

TEST_F(Search, AnExplorationWantsTheScoutingTypesItsOpponentSettingAllows) {
    struct Case {
        int32_t opponent;
        std::vector<int32_t> wanted;
    };
    // Each list is in rising type order, as the loop below collects it, since vectors compare
    // position by position. Setting 2 adds the two submarines to the list for 0, and 3 adds the
    // Infiltrator and the Psi Spawn.
    const Case cases[] = {
        {0, {kScout, kEscort, kAwacs, kAlienScout, kAlienEscort, kAlienAwacs}},
        {2, {kScout, kEscort, kSubmarine, kAwacs, kAlienScout, kAlienEscort, kAlienSubmarine, kAlienAwacs}},
        {3, {kScout, kInfiltrator, kEscort, kSubmarine, kAwacs, kAlienScout, kPsiSpawn, kAlienEscort, kAlienSubmarine,
             kAlienAwacs}},
    };
    gUnitCensus[kKitGreen].clear();
    // Every type can be built, so only the opponent setting decides what is left out.
    for (int type = 0; type < kCensusTypeCount; ++type) gUnitCensus[kKitGreen].producible[type] = 1;
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.opponent);
        // The wanted types are settled when the task is constructed, so the setting and the census
        // have to be in place before this line.
        TaskExplore explore(kKitGreen, PackSquare(5, 5));
        std::vector<int32_t> wanted;
        for (int type = 0; type < kCensusTypeCount; ++type) {
            if (explore.wanted[type]) wanted.push_back(type);
        }
        EXPECT_EQ(wanted, c.wanted) << "opponent " << c.opponent;
    }
    // A type the team neither builds nor has is not wanted.
    gUnitCensus[kKitGreen].clear();
    // One existing Escort is enough without being able to build more. The setting is still 3 from
    // the last case, which allows the Scout too, so only the census can rule it out.
    gUnitCensus[kKitGreen].count[kEscort] = 1;
    TaskExplore explore(kKitGreen, PackSquare(5, 5));
    EXPECT_TRUE(explore.wanted[kEscort]);
    EXPECT_FALSE(explore.wanted[kScout]);
}

TEST_F(Search, ThreeScoutsExploreAtOnceAndOneOfEveryOtherType) {
    gUnitCensus[kKitGreen].producible[kScout] = 1;
    gUnitCensus[kKitGreen].producible[kEscort] = 1;
    auto* explore = static_cast<TaskExplore*>(NewExploreTask(kKitGreen, 5, 5));
    dropReminders();
    char text[32];
    EXPECT_STREQ(explore->getStatusText(text), "Explore map.");
    EXPECT_EQ(explore->getPriority(), 6144);
    for (int i = 0; i < 3; ++i) {
        UNITINFO* unit = scout(int16_t(2 + i), 2);
        EXPECT_TRUE(explore->wantsUnit(unit));
        explore->addUnit(unit);
        EXPECT_EQ(CurrentTaskOf(unit), explore);
    }
    EXPECT_FALSE(explore->wantsUnit(scout(9, 2)));
    // Rows 10 to 19 become water, so that the Escorts stand on their own terrain.
    water(0, 10, 48, 20);
    UNITINFO* escort = place(kEscort, kKitGreen, 5, 12);
    EXPECT_TRUE(explore->wantsUnit(escort));
    explore->addUnit(escort);
    EXPECT_FALSE(explore->wantsUnit(place(kEscort, kKitGreen, 7, 12)));
    EXPECT_FALSE(explore->wantsUnit(place(kTank, kKitGreen, 7, 2)));
    // A searcher whose search ran out is let go, and its type is not wanted again.
    explore->releaseUnit(escort);
    EXPECT_EQ(escort->getCurrentTask(), nullptr);
    // No Escort is searching now, so the place is free; the refusal comes from the type itself
    // having been struck off.
    EXPECT_FALSE(explore->wantsUnit(place(kEscort, kKitGreen, 9, 12)));
}

TEST_F(Search, WithoutSearchersAnExplorationRequestsItsWantedTypesOnce) {
    gUnitCensus[kKitGreen].clear();
    gUnitCensus[kKitGreen].producible[kAwacs] = 1;
    gUnitCensus[kKitGreen].producible[kScout] = 1;
    auto* explore = static_cast<TaskExplore*>(NewExploreTask(kKitGreen, 5, 5));
    explore->endTurn();
    auto requests = tasksOfType(kTaskObtainUnits);
    ASSERT_EQ(requests.size(), 1u);
    auto* request = static_cast<TaskObtainUnits*>(requests[0]);
    EXPECT_TRUE(request->wishes(kScout));
    EXPECT_TRUE(request->wishes(kAwacs));
    EXPECT_EQ(explore->pending, 1);
    explore->endTurn();
    EXPECT_EQ(tasksOfType(kTaskObtainUnits).size(), 1u) << "one request while one is pending";
    // Only the count of pending requests drops here; the request stays in the manager's list until
    // it is finished below, which the later count of one relies on.
    explore->childFinished(request);
    EXPECT_EQ(explore->pending, 0);
    explore->childFinished(request);
    EXPECT_EQ(explore->pending, 0) << "never below 0";
    request->finish();
    // A team that can field nothing asks with an empty request.
    gUnitCensus[kKitGreen].clear();
    auto* idle = static_cast<TaskExplore*>(NewExploreTask(kKitGreen, 5, 5));
    idle->endTurn();
    requests = tasksOfType(kTaskObtainUnits);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(static_cast<TaskObtainUnits*>(requests[0])->wishList.count(), 0);
}

TEST_F(Search, AnExploredOrForeignSquareIsDone) {
    water(10, 0, 20, 48);
    // A shore square at (30, 5), which is foreign to the land unit and the ship alike, so both
    // cases expect it to be done.
    gTerrainMap[size_t(5) * size_t(gMapWidth) + 30] = kTerrainShore;
    auto* explore = static_cast<TaskExplore*>(NewExploreTask(kKitGreen, 5, 5));
    UNITINFO* land = scout(2, 2);
    UNITINFO* sea = place(kEscort, kKitGreen, 12, 2);
    struct Case {
        UNITINFO* unit;
        int x, y;
        bool done;
    };
    // Set as a bit, since a square's entry holds flags.
    gComputerPlayers[kKitGreen].exploredMap[3][3] |= kSquareExplored;
    const Case cases[] = {
        {land, 2, 5, false}, {land, 12, 5, true}, {land, 30, 5, true}, {land, 3, 3, true},
        {sea, 12, 5, false}, {sea, 2, 5, true},   {sea, 30, 5, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(explore->isSquareDone(c.unit, PackSquare(int16_t(c.x), int16_t(c.y))), c.done) << c.x << "," << c.y;
    }
}

// The mine search -------------------------------------------------------------------------

TEST_F(Search, AMineSearchSweepsSuspectedSquaresAndNeverAsksForSearchers) {
    auto* mines = static_cast<TaskFindMines*>(NewFindMinesTask(kKitGreen, 5, 5));
    char text[48];
    EXPECT_STREQ(mines->getStatusText(text), "Look for enemy land/sea mines");
    EXPECT_EQ(mines->getPriority(), 7424);
    auto& mineMap = gComputerPlayers[kKitGreen].mineMap;
    mineMap[4][4] = 20;
    mineMap[5][4] = -1;
    // A null unit will do because the answer comes from the mine map alone: a value above 0 is
    // still to be swept, while 0 and -1 are done.
    EXPECT_FALSE(mines->isSquareDone(nullptr, PackSquare(4, 4)));
    EXPECT_TRUE(mines->isSquareDone(nullptr, PackSquare(5, 4)));
    EXPECT_TRUE(mines->isSquareDone(nullptr, PackSquare(6, 4)));
    // Many suspected squares call for searchers, yet none is asked for.
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) mineMap[size_t(x)][size_t(y)] = 10;
    }
    UNITINFO* unit = scout(30, 30);
    mines->addUnit(unit);
    // Ten are wanted and one is there, so the turn below runs with a real shortage; without it,
    // the absence of a request would prove nothing.
    EXPECT_EQ(mines->wantedSearchers(), 10);
    mines->beginTurn();
    mines->endTurn();
    EXPECT_TRUE(tasksOfType(kTaskObtainUnits).empty());
    EXPECT_EQ(mines->pending, 0);
    // Its searchers take one square at a time.
    ASSERT_TRUE(mines->giveOrders(unit));
    auto steps = tasksOfType(kTaskSearchDestination);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(static_cast<TaskSearchDestination*>(steps[0])->reach, 1);
}

}  // namespace
