// The rendezvous of two computer units on the moving kit's map, played pass by pass on the
// virtual clock: the second unit comes to the first; when it cannot, the first goes to it;
// when neither can, the parent hears failure; a unit that leaves ends it without a word.
#include <gtest/gtest.h>

#include <vector>

#include "ai/movetask.h"
#include "ai/retreattasks.h"
#include "ai/taskmanager.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitlists.h"

namespace {

/** What the parents of the rendezvous were told: (second unit, result). */
std::vector<std::pair<UNITINFO*, int>> gMet;

// The callback carries no data of its own, so results go to the file-level list. The parent is
// dropped, and entries from several meetings are told apart only by the second unit and their
// order.
void recordMeeting(Task*, UNITINFO* second, int result) { gMet.emplace_back(second, result); }

// Walks the unit's whole task list, not just its current task, so a rendezvous lying beneath a
// move is found too.
bool holdsTask(const UNITINFO* unit, int type) {
    for (ListNode* node = unit->tasks.head(); node; node = node->nextNode()) {
        if (node->item.as<Task>()->getType() == type) return true;
    }
    return false;
}

class RendezvousTest : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // The list outlives the fixture. An entry left by an earlier test would make runUntilMet
        // return before its first pass.
        gMet.clear();
        ClearForbiddenUnitTypes();
    }
    void TearDown() override {
        ClearForbiddenUnitTypes();
        MovingKit::TearDown();
    }

    // The returned pointer keeps the task readable after the manager has dropped it, which the
    // tests need for its status text and first(). The first unit is the one meant to wait, the
    // second the one meant to come, so the argument order matters.
    SmartPointer meet(UNITINFO* first, UNITINFO* second) {
        SmartPointer task(new TaskRendezvous(fParent, first, second, recordMeeting));
        gTaskManager.addTask(task.as<Task>());
        return task;
    }

    /** Runs passes until the parent was told, or the limit. */
    void runUntilMet(int limit = 600) {
        // An entry already in the list ends the loop at once, so a test that stages a second
        // meeting clears the list first. Reaching the limit is silent; the caller's check of the
        // list size reports it.
        for (int n = 0; n < limit && gMet.empty(); ++n) loopPass();
    }

    // Not symmetrical: the second unit counts as the one square of its grid position, the first as
    // a whole unit. A building therefore has to be passed first.
    static bool touches(const UNITINFO* first, const UNITINFO* second) {
        return IsSquareAdjacentToUnit(second->grid_x, second->grid_y, first);
    }
};

TEST_F(RendezvousTest, TheSecondUnitComesToTheFirst) {
    UNITINFO* damaged = mover(kTank, kKitGreen, 12, 8);
    UNITINFO* repairer = mover(kRepairUnit, kKitGreen, 2, 8);
    SmartPointer task = meet(damaged, repairer);
    EXPECT_EQ(CurrentTaskOf(damaged), task.as<Task>());
    char text[96];
    EXPECT_STREQ(task.as<Task>()->getStatusText(text), "Bring Repair Unit and Tank together.");
    runUntilMet();
    ASSERT_EQ(gMet.size(), 1u);
    EXPECT_EQ(gMet[0].first, repairer);
    EXPECT_EQ(gMet[0].second, kRendezvousMet);
    EXPECT_TRUE(touches(damaged, repairer));
    EXPECT_EQ(damaged->grid_x, 12) << "the first unit waits";
    // Both task lists are searched to the bottom, so neither the rendezvous nor the move it
    // started may linger under another task.
    for (UNITINFO* unit : {damaged, repairer}) {
        EXPECT_FALSE(holdsTask(unit, kTaskRendezvous));
        EXPECT_FALSE(holdsTask(unit, kTaskMove));
    }
    EXPECT_STREQ(task.as<Task>()->getStatusText(text), "Completed rendezvous task.");
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
}

TEST_F(RendezvousTest, WhenTheMoverCannotGoTheWaiterGoesAndWhenNeitherCanTheParentHearsFailure) {
    // A Gunboat cannot come ashore: the Tank goes down to the water's edge instead.
    water(0, 0, 3, kMapSide);
    UNITINFO* boat = mover(kGunboat, kKitGreen, 3, 8);
    UNITINFO* tank = mover(kTank, kKitGreen, 12, 8);
    // The Tank is passed as the waiter and the boat as the comer. The boat cannot reach a square
    // beside the Tank, so the roles are swapped and the Tank ends up next to a boat that has not
    // moved.
    meet(tank, boat);
    runUntilMet();
    ASSERT_EQ(gMet.size(), 1u);
    EXPECT_EQ(gMet[0].second, kRendezvousMet);
    EXPECT_EQ(boat->grid_x, 3) << "the boat stays at sea";
    EXPECT_TRUE(touches(tank, boat));

    // Two Tanks on either side of a channel, and no carrier to be had: failure at once.
    gMet.clear();
    water(6, 0, 9, kMapSide);
    // A carrier could lift a Tank over the channel and turn the expected failure into a meeting.
    // The ban is global and stays until TearDown clears it.
    gForbiddenUnitTypes[kAirTransport] = 1;
    UNITINFO* west = mover(kTank, kKitGreen, 5, 3);
    UNITINFO* east = mover(kTank, kKitGreen, 11, 3);
    SmartPointer apart = meet(west, east);
    // Only 20 passes are allowed here, against the 600 of runUntilMet, because the failure has to
    // come from finding no way and not from a long wait.
    for (int n = 0; n < 20 && gMet.empty(); ++n) loopPass();
    ASSERT_EQ(gMet.size(), 1u);
    EXPECT_EQ(gMet[0].first, east);
    EXPECT_EQ(gMet[0].second, kRendezvousFailed);
    EXPECT_FALSE(holdsTask(west, kTaskRendezvous));
    EXPECT_FALSE(holdsTask(east, kTaskRendezvous));
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
}

TEST_F(RendezvousTest, AStationaryFirstUnitLetsTheMoveOutliveTheTurn) {
    UNITINFO* depot = place(kKitFactory, kKitGreen, 12, 2);
    // The Tank starts 11 columns and 12 rows from the depot and runs out of speed before it
    // arrives, so the meeting has to span several turns.
    UNITINFO* tank = mover(kTank, kKitGreen, 1, 14, 4);
    ASSERT_EQ(depot->max_speed, 0);
    SmartPointer task = meet(depot, tank);
    EXPECT_FALSE(holdsTask(depot, kTaskRendezvous)) << "a unit that cannot move never takes it";
    TaskMove* move = nullptr;
    // Runs until the Tank's speed is used up and remembers the move seen as its current task on
    // the way. The move is the rendezvous's own, so this is how the test gets hold of it.
    for (int n = 0; n < 400 && tank->speed > 0; ++n) {
        loopPass();
        Task* current = CurrentTaskOf(tank);
        if (current && current->getType() == kTaskMove) move = static_cast<TaskMove*>(current);
    }
    ASSERT_NE(move, nullptr);
    // With the flag at 0 the move is not closed by endTeamTurn below. Were it set, the Tank would
    // stop halfway and the rendezvous would lose its move.
    EXPECT_EQ(move->endAtTurnEnd, 0);
    // Taken before the turn ends, so that mover() can still be read afterwards even if the move
    // had finished and been let go.
    SmartPointer held(move);
    gTaskManager.endTeamTurn(kKitGreen);
    for (int n = 0; n < 20; ++n) loopPass();
    EXPECT_TRUE(gMet.empty());
    EXPECT_NE(move->mover(), nullptr) << "the move goes on into the next turn";
    // Up to eight further turns are played, each with a bounded number of passes; the loop stops
    // at the turn in which the units meet.
    for (int turn = 0; turn < 8 && gMet.empty(); ++turn) {
        newTurn(kKitGreen);
        runUntilMet(400);
    }
    ASSERT_EQ(gMet.size(), 1u);
    EXPECT_EQ(gMet[0].second, kRendezvousMet);
    EXPECT_TRUE(touches(depot, tank));
}

TEST_F(RendezvousTest, AUnitThatLeavesEndsItWithoutAWord) {
    for (bool firstLeaves : {false, true}) {
        SCOPED_TRACE(firstLeaves ? "the first leaves" : "the second leaves");
        UNITINFO* one = mover(kTank, kKitGreen, 14, 8, 4);
        UNITINFO* two = mover(kTank, kKitGreen, 1, 8, 4);
        SmartPointer task = meet(one, two);
        // Three passes let the rendezvous get under way while the units, 13 columns apart at the
        // start, are still far from meeting.
        for (int n = 0; n < 3; ++n) loopPass();
        (firstLeaves ? one : two)->clearTasks();
        UNITINFO* other = firstLeaves ? two : one;
        // Checked before another pass runs: clearing one unit's tasks must release its partner
        // within the same call.
        EXPECT_FALSE(holdsTask(other, kTaskRendezvous));
        // A late report would surface during these passes, so the empty list afterwards shows that
        // the parent is never told.
        for (int n = 0; n < 200; ++n) loopPass();
        EXPECT_TRUE(gMet.empty());
        EXPECT_EQ(static_cast<TaskRendezvous*>(task.as<Task>())->first(), nullptr);
        EXPECT_EQ(gTaskManager.tasks.findNode(task.get()), nullptr);
        gTaskManager.clear();
        remove(one);
        remove(two);
    }
}

/** The square chosen next to a one-square unit and a large building, from movers all round,
 *  against the nearest of every square around the target that the mover may enter. */
TEST_F(RendezvousTest, TheSquareNextToATargetIsTheNearestFreeOne) {
    // The ring is the count of squares touching the target from outside: 3 x 3 - 1 = 8 for one
    // square, 4 x 4 - 4 = 12 for a building of 2 x 2.
    struct Case {
        int32_t targetType;
        int ring;  // squares around it
    } const cases[] = {{kTank, 8}, {kKitFactory, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ring);
        UNITINFO* target = c.targetType == kTank ? mover(kTank, kKitGreen, 8, 8) : place(c.targetType, kKitGreen, 8, 8);
        // A blocker on one square of the ring, water on another.
        UNITINFO* blocker = mover(kTank, kKitGreen, 7, 7);
        // The shift by one column keeps the water on the ring's corner: square (9, 7) beside the
        // Tank, (10, 7) beside the wider building.
        water(9 + (c.ring == 12), 7, 10 + (c.ring == 12), 8);
        int around = 0;
        for (int x = 0; x < kMapSide; ++x) {
            for (int y = 0; y < kMapSide; ++y) {
                // The target's own squares are taken out by hand, so the count does not depend on
                // whether the adjacency test accepts them.
                const bool onTarget = x >= 8 && y >= 8 && x < 8 + (c.ring == 12 ? 2 : 1) && y < 8 + (c.ring == 12 ? 2 : 1);
                around += IsSquareAdjacentToUnit(x, y, target) && !onTarget;
            }
        }
        EXPECT_EQ(around, c.ring);
        for (int mx = 0; mx < kMapSide; mx += 3) {
            for (int my = 0; my < kMapSide; my += 5) {
                if (IsSquareAdjacentToUnit(mx, my, target) || (mx == 7 && my == 7)) continue;
                // A cost of 0 means the Tank cannot enter the square, so no walker is set down
                // there.
                if (GetSquareMoveCost(kTank, kKitGreen, mx, my, 0) == 0) continue;
                UNITINFO* walker = mover(kTank, kKitGreen, mx, my);
                for (uint32_t flags : {uint32_t(2), uint32_t(1)}) {
                    // The largest 16-bit value, so the first enterable square of the ring replaces
                    // it.
                    int16_t bestDistance = 32767;
                    for (int x = 0; x < kMapSide; ++x) {
                        for (int y = 0; y < kMapSide; ++y) {
                            const bool onTarget = x >= 8 && y >= 8 && x < 8 + (c.ring == 12 ? 2 : 1) &&
                                                  y < 8 + (c.ring == 12 ? 2 : 1);
                            if (!IsSquareAdjacentToUnit(x, y, target) || onTarget) continue;
                            if (GetSquareMoveCost(kTank, kKitGreen, x, y, flags) == 0) continue;
                            bestDistance = std::min(bestDistance, StepDistance(x - mx, y - my));
                        }
                    }
                    int16_t x = -1, y = -1;
                    ASSERT_TRUE(FindSquareNextTo(walker, target, flags, x, y));
                    // Distances are compared and not squares, since two squares of the ring can be
                    // equally near and either is a right answer.
                    EXPECT_EQ(StepDistance(x - mx, y - my), bestDistance) << mx << "," << my << " flags " << flags;
                    EXPECT_NE(GetSquareMoveCost(kTank, kKitGreen, x, y, flags), 0);
                    // The blocker's square is ruled out only under flags 2; under flags 1 the
                    // expected distance simply follows whatever the move cost allows.
                    if (flags == 2) {
                        EXPECT_FALSE(x == 7 && y == 7) << "the blocker square";
                    }
                }
                remove(walker);
            }
        }
        remove(blocker);
        remove(target);
        // A fresh map takes away the water of this case before the next target is placed on the
        // same squares.
        makeMap(kMapSide, kMapSide);
        AllocateTeamMaps();
    }
}

}  // namespace
