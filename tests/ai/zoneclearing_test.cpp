// The zone task: which zones are cleared, failed or waited for; how idle units are pushed
// out one at a time (a single step beside them, a path from a stepping stone farther on),
// which squares they may be pushed onto, the frame budget, and zones whose requester left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "core/ticks.h"
#include "tests/ai/movingkit.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/unitvalues.h"

namespace {


/** A task that asks for zones and records the answers. */
class Requester : public Task {
public:
    // Belongs to green like the zone task and has no parent. Each answer is appended to answers,
    // so a test can tell no answer yet from a failure, and can count them.
    Requester() : Task(kKitGreen, nullptr, 500) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return kTaskMove; }
    void finish() override { gTaskManager.removeTask(this); }
    void requestFinished(SmartObject*, bool success) override { answers.push_back(success); }
    std::vector<bool> answers;
};

// Puts a requester and a land and sea zone task for green into the manager. The tests then call
// endTurn by hand for one work step, or loopPass repeatedly when units have to travel.
class ZoneKit : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        ComputerPlayer& planner = gComputerPlayers[kKitGreen];
        // Sized to the map and filled with zeros, so no square is marked as reserved before a zone
        // is added. The first index is x and the second y.
        planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
        fRequester = new Requester;
        gTaskManager.addTask(fRequester.as<Task>());
        fZones = new TaskClearZone(kKitGreen, kZoneLandAndSeaUnits, 384);
        gTaskManager.addTask(fZones.as<Task>());
        // Adding the tasks may have queued work; it is dropped so that the first step happens when
        // the test asks for it.
        dropReminders();
    }
    void TearDown() override {
        // Both references are released before the base fixture tears down what the tasks worked
        // on.
        fZones = nullptr;
        fRequester = nullptr;
        MovingKit::TearDown();
    }
    TaskClearZone* zones() const { return fZones.as<TaskClearZone>(); }
    Requester* requester() const { return fRequester.as<Requester>(); }
    /** A zone over the rectangle for the unit, handed to the zone task. */
    Zone* ask(UNITINFO* unit, int16_t left, int16_t top, int16_t right, int16_t bottom, bool strict = false) {
        // Right and bottom lie just outside the zone: (4, 4, 6, 5) covers the squares (4, 4) and
        // (5, 4). The local pointer lets go on return, so the result is good only while the zone
        // task still holds the zone.
        SmartPointer zone(new Zone(unit, requester(), left, top, right, bottom));
        // Set before the zone is handed over, so the zone task sees the strictness from the start.
        zone.as<Zone>()->strict = strict ? 1 : 0;
        zones()->addZone(zone.as<Zone>());
        return zone.as<Zone>();
    }
    static bool reserved(int x, int y) {
        return (gComputerPlayers[kKitGreen].exploredMap[size_t(x)][size_t(y)] & kSquareZoneReserved) != 0;
    }
    SmartPointer fRequester;
    SmartPointer fZones;
};

// The same two units stand in the zone in each row, and only the second one's orders, state and
// speed and the strictness change. Zero answers means the zone stays listed and is tried again
// later; one answer means it has ended.
TEST_F(ZoneKit, ZonesAreClearedFailedOrWaitedFor) {
    struct Case {
        const char* name;
        int32_t orders;
        int32_t state;
        bool strict;
        uint8_t speed;
        int answers;      // answers given by one work step
        bool success;
    } cases[] = {
        {"a building constructor fails it", ORDER_BUILD, 5, false, 10, 1, false},
        {"a constructor waiting to build is waited for", ORDER_BUILD, 28, false, 10, 0, false},
        {"a moving unit is waited for", ORDER_MOVE, STATE_MOVING, false, 10, 0, false},
        {"a moving unit fails a strict zone", ORDER_MOVE, STATE_MOVING, true, 10, 1, false},
        {"a slow unit fails a strict zone", ORDER_AWAIT, STATE_READY, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requester()->answers.clear();
        UNITINFO* own = mover(kTank, kKitGreen, 4, 4);
        UNITINFO* other = mover(kConstructor, kKitGreen, 5, 4);
        other->orders = c.orders, other->state = c.state, other->speed = c.speed;
        ask(own, 4, 4, 6, 5, c.strict);
        EXPECT_TRUE(reserved(5, 4));
        zones()->endTurn();
        ASSERT_EQ(int(requester()->answers.size()), c.answers);
        if (c.answers) EXPECT_EQ(requester()->answers[0], c.success);
        if (c.answers) EXPECT_FALSE(reserved(5, 4)) << "an ended zone frees its squares";
        EXPECT_EQ(zones()->zones.count(), c.answers ? 0 : 1);
        // A zone still waited for would be left over for the next row, so the task is ended and
        // added again. The fixture's reference keeps it alive in between.
        zones()->finish();
        gTaskManager.addTask(zones());
        dropReminders();
        remove(other);
        remove(own);
    }
}

// The zone is one square, (4, 4), and the unit in it is the one the zone was made for, which does
// not count as being in the way.
TEST_F(ZoneKit, AZoneHoldingOnlyItsOwnUnitIsClearAtOnce) {
    UNITINFO* own = mover(kTank, kKitGreen, 4, 4);
    ask(own, 4, 4, 5, 5);
    zones()->endTurn();
    ASSERT_EQ(requester()->answers.size(), 1u);
    EXPECT_TRUE(requester()->answers[0]);
    EXPECT_EQ(zones()->state, kZoneWaiting);
}

TEST_F(ZoneKit, AUnitOfAnotherTeamFailsTheZone) {
    UNITINFO* own = mover(kTank, kKitGreen, 4, 4);
    mover(kTank, kKitRed, 5, 4);
    ask(own, 4, 4, 6, 5);
    zones()->endTurn();
    ASSERT_EQ(requester()->answers.size(), 1u);
    EXPECT_FALSE(requester()->answers[0]);
}

// The idle tank at (5, 4) is in a zone one row high, so the square to its north, (5, 3), is
// already outside. One step does it, and the zone task holds the tank until the move is over.
TEST_F(ZoneKit, AnIdleUnitBesideTheZoneStepsOutAndTheZoneIsThenClear) {
    UNITINFO* own = mover(kTank, kKitGreen, 4, 4);
    UNITINFO* idle = mover(kTank, kKitGreen, 5, 4);
    ask(own, 4, 4, 6, 5);
    zones()->endTurn();
    EXPECT_TRUE(requester()->answers.empty());
    EXPECT_EQ(zones()->state, kZoneMoving) << "a one-step move, no path search";
    EXPECT_EQ(CurrentTaskOf(idle), zones());
    EXPECT_EQ(idle->orders, ORDER_MOVE);
    EXPECT_EQ(idle->MoveTo_grid_x, 5);
    EXPECT_EQ(idle->MoveTo_grid_y, 3) << "the first neighbour in direction order: north";
    // The limit on passes makes a move that never ends show up as a failed check below instead of
    // a hanging test.
    for (int n = 0; n < 100 && requester()->answers.empty(); ++n) loopPass();
    ASSERT_EQ(requester()->answers.size(), 1u);
    EXPECT_TRUE(requester()->answers[0]);
    EXPECT_FALSE(idle->grid_x == 5 && idle->grid_y == 4);
    EXPECT_EQ(CurrentTaskOf(idle), nullptr) << "given back";
}

// The tank at (1, 0) has the map edge above, the zone's own unit to the west and busy units below,
// so only (2, 0) is open. That is still inside the zone, which ends before x 3, so the target
// becomes (3, 0), two squares away and too far for a single step.
TEST_F(ZoneKit, AFreeZoneSquareIsOnlyASteppingStoneAndTheFartherSquareNeedsAPath) {
    UNITINFO* own = mover(kTank, kKitGreen, 0, 0);
    UNITINFO* idle = mover(kTank, kKitGreen, 1, 0);
    // Busy units close the row below; the zone's free square (2, 0) leads on to (3, 0).
    for (int x = 0; x < 3; ++x) {
        UNITINFO* busy = mover(kTank, kKitGreen, x, 1);
        busy->orders = ORDER_MOVE, busy->state = STATE_MOVING;
    }
    ask(own, 0, 0, 3, 1);
    zones()->endTurn();
    EXPECT_EQ(zones()->state, kZoneWaitingForPath);
    EXPECT_EQ(idle->MoveTo_grid_x, 3);
    EXPECT_EQ(idle->MoveTo_grid_y, 0);
    ASSERT_NE(CurrentTaskOf(idle), nullptr);
    EXPECT_EQ(CurrentTaskOf(idle)->getType(), kTaskFindPath) << "two squares away: a path is asked for";
    for (int n = 0; n < 200 && requester()->answers.empty(); ++n) loopPass();
    ASSERT_EQ(requester()->answers.size(), 1u);
    EXPECT_TRUE(requester()->answers[0]);
    EXPECT_EQ(idle->grid_x, 3);
}

TEST_F(ZoneKit, CarefulUnitsAreNeverPushedIntoFireButHoldersIgnoreIt) {
    seesAll(kKitRed);
    UNITINFO* turret = mover(kGunTurret, kKitRed, 9, 4);
    turret->visible_to[kKitGreen] = 1;
    turret->shots = uint8_t(turret->base_values.as<UnitValues>()->rounds);
    turret->attack = 120;
    // Called after the attack and shots are set, so that the threat the planner sees is worked out
    // from these values.
    turret->updateCombatFootprints();
    struct Case {
        const char* name;
        bool holds;
        bool pushed;
    } cases[] = {{"an unarmed unit stays out of fire", false, false}, {"a holder ignores threats", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNITINFO* own = mover(kTank, kKitGreen, 4, 4);
        // A wall of busy units leaves only squares east, under the turret's fire.
        std::vector<UNITINFO*> wall;
        for (int y = 3; y <= 5; ++y) {
            for (int x = 3; x <= 5; ++x) {
                // Leaves out the own unit's square and the whole of column 5. That makes five busy
                // tanks: three in column 3, and (4, 3) and (4, 5) in column 4. The idle unit at
                // (5, 4) can therefore still go north, south or east.
                if ((x == 4 && y == 4) || (x == 5 && y == 4) || x == 5) continue;
                wall.push_back(mover(kTank, kKitGreen, x, y));
                wall.back()->orders = ORDER_MOVE, wall.back()->state = STATE_MOVING;
            }
        }
        UNITINFO* idle = mover(kScout, kKitGreen, 5, 4);
        // Without an attack the Scout counts as unarmed and keeps out of fire. The hold flag, set
        // in the second row only, turns that care off, and the same squares then become
        // acceptable.
        idle->attack = 0;
        if (c.holds) idle->aiFlags |= kAiHoldPosition;
        ask(own, 4, 4, 6, 5);
        zones()->endTurn();
        EXPECT_EQ(CurrentTaskOf(idle) == zones(), c.pushed);
        // Ends the zone in either outcome and gives back a pushed unit before it is removed; the
        // task is then added again for the next row.
        zones()->finish();
        gTaskManager.addTask(zones());
        dropReminders();
        for (UNITINFO* unit : wall) remove(unit);
        remove(idle);
        remove(own);
    }
}

TEST_F(ZoneKit, NothingHappensOutsideTheTeamsTurnAndABudgetCutResumes) {
    UNITINFO* first = mover(kTank, kKitGreen, 2, 2);
    UNITINFO* second = mover(kTank, kKitGreen, 8, 8);
    ask(first, 2, 2, 3, 3);
    ask(second, 8, 8, 9, 9);
    // Neither zone needs any unit moved, so both could be answered at once; the turn team alone
    // holds them back.
    gTurnTeam = kKitRed;
    zones()->endTurn();
    EXPECT_TRUE(requester()->answers.empty()) << "red's turn";
    gTurnTeam = kKitGreen;
    gFrameBudgetMs = 0;
    // The frame began 5 ticks ago with a budget of 0, so it is already overspent when the step
    // starts. One zone is answered even so, which means that a step makes some progress however
    // late it comes, and the pending flag keeps the second zone from being forgotten.
    gFrameStartTick = GetTicks() - 5;
    zones()->endTurn();
    EXPECT_EQ(requester()->answers.size(), 1u) << "one zone, then the budget is spent";
    EXPECT_EQ(zones()->state, kZoneWaiting);
    EXPECT_TRUE(zones()->turnEndPending) << "it goes on in a later slice";
    gFrameBudgetMs = 1000000;
    gFrameStartTick = GetTicks();
    // The reminder for the later slice is dropped, so the second answer comes from the direct call
    // that follows.
    dropReminders();
    zones()->endTurn();
    EXPECT_EQ(requester()->answers.size(), 2u);
}

TEST_F(ZoneKit, AZoneWhoseRequesterLeftIsDroppedUnreported) {
    UNITINFO* own = mover(kTank, kKitGreen, 4, 4);
    mover(kTank, kKitGreen, 5, 4)->orders = ORDER_MOVE;
    ask(own, 4, 4, 6, 5);
    // Takes the requester out of the manager while the fixture still refers to it, so its empty
    // answers can be read. The zone is given up although a unit is still in it, and its squares
    // are freed.
    requester()->finish();
    zones()->endTurn();
    EXPECT_TRUE(requester()->answers.empty());
    EXPECT_EQ(zones()->zones.count(), 0);
    EXPECT_FALSE(reserved(5, 4));
}

TEST_F(ZoneKit, StatusTextsNameTheKindAndTheState) {
    char text[96];
    EXPECT_STREQ(zones()->getStatusText(text), "Clear land / sea zones: waiting");
    // Built on the stack and not added to the manager, since the text, type and progress depend
    // just on the kind and on the state set by hand.
    TaskClearZone air(kKitGreen, kZoneAirUnits, 64);
    air.state = kZoneWaitingForPath;
    EXPECT_STREQ(air.getStatusText(text), "Clear air zones: waiting for path");
    EXPECT_EQ(air.getType(), kTaskClearZone);
    EXPECT_TRUE(air.isInProgress());
}

}  // namespace
