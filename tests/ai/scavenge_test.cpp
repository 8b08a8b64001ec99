// A computer team's scavenging: a Bulldozer is asked for only for safe rubble the team sees,
// one request at a time, never when Bulldozers may not be built; a Bulldozer held goes to the
// nearest safe rubble it can clear.
#include <gtest/gtest.h>

#include <vector>

#include "ai/cleartasks.h"
#include "ai/combatmaps.h"
#include "ai/scavenge.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "tests/ai/movingkit.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

// Fixture for scavenging decisions: it lets green produce Bulldozers, creates green's scavenge
// task, and gives tests rubble whose visibility and danger they set themselves. Tests then call
// beginTurn or giveOrders directly and read the resulting tasks and pending flags. The census and
// forbidden entry are globals, so SetUp saves them and TearDown puts them back.
class Scavenging : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        fCensus = gUnitCensus[kKitGreen];
        fForbidden = gForbiddenUnitTypes[kBulldozer];
        gUnitCensus[kKitGreen].producible[kBulldozer] = 1;
        seesAll(kKitRed);  // red would see a Bulldozer anywhere
        fTask = NewScavengeTask(kKitGreen);
        // Clear what is left from creating the task, so a pending flag found set later comes from
        // the test's own calls.
        dropReminders();
        scavenge()->turnEndPending = 0;
        scavenge()->turnStartPending = 0;
    }
    void TearDown() override {
        // Let go of the task while the kit's world still stands; the base TearDown runs last.
        fTask = nullptr;
        gForbiddenUnitTypes[kBulldozer] = fForbidden;
        gUnitCensus[kKitGreen] = fCensus;
        MovingKit::TearDown();
    }
    TaskScavenge* scavenge() const { return fTask.as<TaskScavenge>(); }
    /** Rubble of red on the square, seen by green or not. */
    UNITINFO* rubble(int16_t x, int16_t y, bool seen = true) {
        UNITINFO* unit = place(kSmallRubble, kKitRed, x, y);
        // Written in both cases, so the result doesn't depend on what placing the unit left there.
        unit->visible_to[kKitGreen] = seen ? 1 : 0;
        return unit;
    }
    /** An enemy weapon covers the square. */
    static void threaten(int x, int y) {
        CombatMaps& maps = gCombatMaps[kKitGreen];
        // No enemy unit is needed: the threat goes straight into green's maps. At damage x 8 /
        // cover, 100 over 1 gives 800 for an unarmoured unit.
        maps.surfaceThreatFromSurface.at(x, y) = PairGrid::Cell{100, 1};
        maps.antiSurfaceCover.at(x, y) = 1;
    }

    SmartPointer fTask;
    UnitCensus fCensus;
    uint32_t fForbidden = 0;
};

// Each piece of rubble fails for one reason: (3, 3) is safe but unseen, (5, 5) is seen but
// threatened.
TEST_F(Scavenging, WithoutSafeRubbleInSightOnlyTheTurnEndIsKeptGoing) {
    char text[64];
    EXPECT_STREQ(scavenge()->getStatusText(text), "Scavenge materials");
    rubble(3, 3, false);
    rubble(5, 5);
    threaten(5, 5);
    scavenge()->beginTurn();
    EXPECT_TRUE(tasksOfType(kTaskObtainUnits).empty());
    EXPECT_EQ(scavenge()->requestPending, 0);
    EXPECT_EQ(scavenge()->turnEndPending, 1);
}

// The rubble is seen and safe, leaving the forbidden entry as the reason for no request. Here the
// turn end isn't kept pending either.
TEST_F(Scavenging, NoBulldozerIsAskedForWhereNoneMayBeBuilt) {
    rubble(5, 5);
    gForbiddenUnitTypes[kBulldozer] = 1;
    ASSERT_FALSE(IsUnitTypeBuildable(kBulldozer));
    scavenge()->beginTurn();
    EXPECT_TRUE(tasksOfType(kTaskObtainUnits).empty());
    EXPECT_EQ(scavenge()->turnEndPending, 0);
}

TEST_F(Scavenging, OneBulldozerRequestAtATimeForTheFirstSafeRubble) {
    rubble(4, 4);
    threaten(4, 4);
    rubble(9, 6);
    rubble(2, 2);
    rubble(6, 8, false);
    // The first rubble of the ground-cover list that green sees and that is safe.
    TaskSquare first{-1, -1};
    // The expected square is read from the list itself, so the test doesn't assume placement order
    // is list order. With (4, 4) threatened and (6, 8) unseen, it is (9, 6) or (2, 2).
    for (ListNode* node = gGroundCoverUnits.head(); node && first.x < 0; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->visible_to[kKitGreen] && !(unit->grid_x == 4 && unit->grid_y == 4)) first = {unit->grid_x, unit->grid_y};
    }
    scavenge()->beginTurn();
    std::vector<Task*> requests = tasksOfType(kTaskObtainUnits);
    ASSERT_EQ(requests.size(), 1u);
    auto* request = AsUnitRequest(requests[0]);
    EXPECT_TRUE(request->wishes(kBulldozer));
    EXPECT_FALSE(request->wishes(kAlienBulldozer)) << "green can have no alien Bulldozer";
    EXPECT_EQ(request->site.x, first.x) << "the first safe rubble in list order";
    EXPECT_EQ(request->site.y, first.y);
    EXPECT_EQ(scavenge()->requestPending, 1);
    EXPECT_EQ(scavenge()->turnEndPending, 0);
    // The first request is still outstanding, so a second turn start must not add another.
    scavenge()->beginTurn();
    EXPECT_EQ(tasksOfType(kTaskObtainUnits).size(), 1u);
    // Holds a reference so the request outlives finish() and can still be passed to childFinished,
    // which clears requestPending.
    SmartPointer held(request);
    request->finish();
    scavenge()->childFinished(request);
    EXPECT_EQ(scavenge()->requestPending, 0);
    scavenge()->beginTurn();
    EXPECT_EQ(tasksOfType(kTaskObtainUnits).size(), 1u) << "asked again once the first request ended";
}

// From (2, 2), the rubble at (7, 2) is 5 columns away and (12, 12) is 10 away both ways; the two
// closer pieces are ruled out by sight and threat.
TEST_F(Scavenging, AHeldBulldozerGoesToTheNearestSafeRubbleItCanClear) {
    UNITINFO* dozer = mover(kBulldozer, kKitGreen, 2, 2);
    rubble(3, 2, false);   // nearest, unseen
    rubble(4, 4);          // near, under fire
    threaten(4, 4);
    rubble(12, 12);
    rubble(7, 2);          // the one
    scavenge()->addUnit(dozer);
    EXPECT_FALSE(scavenge()->isNeeded());
    EXPECT_EQ(dozer->getCurrentTask(), scavenge());
    EXPECT_TRUE(scavenge()->giveOrders(dozer));
    std::vector<Task*> clearings = tasksOfType(kTaskRemoveRubble);
    ASSERT_EQ(clearings.size(), 1u);
    auto* clearing = static_cast<TaskRemoveRubble*>(clearings[0]);
    EXPECT_EQ(clearing->squareX(), 7);
    EXPECT_EQ(clearing->squareY(), 2);
    EXPECT_EQ(clearing->workerUnit(), dozer);
    EXPECT_EQ(clearing->priority, kScavengePriority);
    // The clearing task has replaced the scavenge task as the Bulldozer's current one.
    EXPECT_EQ(dozer->getCurrentTask(), clearing);
}

TEST_F(Scavenging, WithoutRubbleItCanReachTheBulldozerGetsNoOrders) {
    rubble(4, 4);
    threaten(4, 4);
    UNITINFO* dozer = mover(kBulldozer, kKitGreen, 2, 2);
    scavenge()->addUnit(dozer);
    EXPECT_FALSE(scavenge()->giveOrders(dozer));
    EXPECT_TRUE(tasksOfType(kTaskRemoveRubble).empty());
    // Losing its only Bulldozer makes the task want one again, the reverse of what addUnit does.
    scavenge()->unitRemoved(dozer);
    EXPECT_TRUE(scavenge()->isNeeded());
}

}  // namespace
