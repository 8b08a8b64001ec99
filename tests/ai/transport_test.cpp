// The transport of passenger moves, the dump search and the team's pool of carriers on the
// moving kit's map with the real path generator: which moves a transport serves, which units
// a carrier picks up and from how near, where a dump lets a unit out (against a brute-force
// ring walk), what losing the carrier or every passenger does, the pool's production orders
// and its pick-ups and drop-offs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/movetask.h"
#include "ai/pathtasks.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "ai/unitproduction.h"
#include "ai/zoneclearing.h"
#include "tests/ai/movingkit.h"
#include "world/loading.h"
#include "world/pathrequest.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

namespace {

// Shared fixture for the transport tests. It keeps its own references to the moves it hands out
// and a copy of the global unit census, because the tests detach moves from their units and write
// census counts by hand. Both are undone in TearDown, so a test may leave its last moves on the
// units.
class TransportTest : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // The census is a global array that a later test would inherit, so it is copied here,
        // after the kit has set itself up, and written back in TearDown.
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        ClearForbiddenUnitTypes();
    }
    void TearDown() override {
        // A move whose unit was set to null by the test is skipped, since there is no unit left to
        // take it from. The others leave their unit before the references go, so no unit keeps a
        // task into the next test.
        for (SmartPointer& move : fMoves) {
            if (UNITINFO* unit = move.as<TaskMove>()->mover()) unit->removeTask(move.as<Task>(), false);
        }
        fMoves.clear();
        gTaskManager.clear();
        dropReminders();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        ClearForbiddenUnitTypes();
        MovingKit::TearDown();
    }

    /** A move of the unit waiting for a carrier of the type at its square, to be let out at
     *  the drop square; the unit's current task (not in the manager). */
    TaskMove* passenger(UNITINFO* unit, int32_t carrierType, int dropX, int dropY) {
        // The vector holds a counted reference, so the returned raw pointer stays good after the
        // unit drops the move and until fMoves is cleared. Growth of the vector moves the smart
        // pointers, not the tasks.
        fMoves.emplace_back(new TaskMove(unit, fParent, kCautionNormal, MoveSquare{int16_t(dropX), int16_t(dropY)},
                                         RecordMoveCode));
        auto* move = fMoves.back().as<TaskMove>();
        move->transportType = carrierType;
        // The pick-up target is the square where the unit stands now, so place the unit before
        // calling this.
        move->target = MoveSquare{unit->grid_x, unit->grid_y};
        unit->pushTask(move);
        return move;
    }
    /** The unit inside the carrier. */
    static void aboard(UNITINFO* unit, UNITINFO* carrier) {
        // Sets the three things that make a unit cargo: it is off the map, it points to its
        // carrier, and the carrier's load goes up by one. The unit's tasks are untouched, and no
        // transport is told of it.
        unit->setOffMap(true);
        unit->parent_unit = carrier;
        carrier->storage = int16_t(carrier->storage + 1);
    }
    // Looks only at tasks in the manager's list; a task that merely sits on a unit is not counted.
    // Compare two calls when earlier tasks of the type may still be there.
    static int countOfType(int type) {
        int n = 0;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            n += node->item.as<Task>()->getType() == type;
        }
        return n;
    }

    // Owns the moves made by passenger(). Tests that compare Task::liveCount() must clear it
    // before the final count, or the held moves would show up as left behind.
    std::vector<SmartPointer> fMoves;
    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(TransportTest, WhichMovesATransportServes) {
    water(6, 0, 10, kMapSide);
    // This Tank's move founds the transport, so it is the passenger the later candidates are
    // measured against.
    UNITINFO* first = mover(kTank, kKitGreen, 4, 4);
    TaskMove* firstMove = passenger(first, kSeaTransport, 12, 4);
    SmartPointer held(new TaskTransport(firstMove, kSeaTransport));
    auto* transport = held.as<TaskTransport>();
    // The constructor itself hangs the transport on the passenger's unit as a dependent task;
    // nothing in the test did so. That is why the test has to remove it by hand at its end.
    EXPECT_NE(first->dependent_tasks.findNode(transport), nullptr);
    char text[128];
    UNITINFO* nearer = mover(kTank, kKitGreen, 5, 6);
    UNITINFO* farther = mover(kTank, kKitGreen, 1, 12);
    TaskMove* nearerMove = passenger(nearer, kSeaTransport, 12, 6);
    TaskMove* fartherMove = passenger(farther, kSeaTransport, 12, 12);
    EXPECT_TRUE(transport->canServe(nearerMove)) << "no carrier yet, room for more";
    TaskMove* empty = passenger(mover(kTank, kKitGreen, 3, 3), kSeaTransport, 12, 3);
    // The move is taken off its unit while it still knows the unit; after the null assignment
    // neither this line nor TearDown could find it.
    empty->mover()->removeTask(empty, false);
    empty->unit = nullptr;
    EXPECT_FALSE(transport->canServe(empty)) << "a move without unit";

    UNITINFO* boat = mover(kSeaTransport, kKitGreen, 6, 5);
    // The carrier is assigned directly and the transport is not pushed on the boat, so canServe is
    // tested alone, without the carrier receiving orders.
    transport->carrier = boat;
    // From the boat at (6,5) the nearer Tank is 1 column and 1 row away, the first passenger at
    // (4,4) 2 and 1, and the farther one at (1,12) 5 and 7. So the first passenger loses to the
    // one and beats the other.
    EXPECT_TRUE(transport->canServe(nearerMove)) << "nearer to the empty carrier than every passenger";
    EXPECT_FALSE(transport->canServe(fartherMove)) << "a passenger is nearer";
    // With cargo: a drop square nearer than the new unit wins.
    UNITINFO* cargo = mover(kTank, kKitGreen, 6, 5);
    aboard(cargo, boat);
    // The cargo's move is never added to the transport, so canServe has to find it through what
    // the boat carries. The drop at (7,5) is one column from the boat, against one column and one
    // row for the waiting Tank.
    passenger(cargo, kSeaTransport, 7, 5)->dropSquare = MoveSquare{7, 5};
    EXPECT_FALSE(transport->canServe(nearerMove)) << "the cargo's drop square is nearer";
    cargo->removeTask(CurrentTaskOf(cargo), false);
    // The same cargo now wants to go to (15,15), 9 columns and 10 rows from the boat, so picking
    // up the Tank at (5,6) first costs less.
    passenger(cargo, kSeaTransport, 15, 15)->dropSquare = MoveSquare{15, 15};
    EXPECT_TRUE(transport->canServe(nearerMove));
    boat->storage = CarrierCapacity(boat);
    EXPECT_FALSE(transport->canServe(nearerMove)) << "a full carrier refuses";
    // Back to one unit aboard, so that the next refusal can come only from the lost hits and not
    // from a full hold.
    boat->storage = 1;
    boat->hits = 0;
    EXPECT_FALSE(transport->canServe(nearerMove)) << "a wrecked carrier refuses";
    boat->hits = 10;
    transport->carrier = nullptr;
    // Any non-null task will do to make the transport look as if it waits for a carrier, so it
    // points to itself here. The pointer is cleared again right after the text is checked.
    transport->request = transport;  // a request runs
    EXPECT_STREQ(transport->getStatusText(text), "Transport units: Waiting for Sea Transport.");
    transport->request = nullptr;
    // The passenger list and the Tank's dependent task are the two links between transport and
    // unit, so both are cut before the held reference goes.
    transport->passengers.clear();
    first->removeDependentTask(transport);
}

TEST_F(TransportTest, WhichUnitsACarrierPicksUpAndFromHowNear) {
    UNITINFO* apc = mover(kApc, kKitGreen, 2, 2);
    UNITINFO* tank = mover(kTank, kKitGreen, 4, 2);
    UNITINFO* infantry = mover(kInfantry, kKitGreen, 4, 4);
    // The Tank's move does ask for an APC, so the refusal below comes from the kind of unit and
    // not from a move that wants another carrier.
    passenger(tank, kApc, 12, 12);
    passenger(infantry, kApc, 12, 12);
    ReachabilityMap reach(apc, 1, 2, -1);
    EXPECT_FALSE(CanCarrierPickUp(apc, tank, reach)) << "an APC never takes a Tank";
    EXPECT_TRUE(CanCarrierPickUp(apc, infantry, reach));
    UNITINFO* atDrop = mover(kInfantry, kKitGreen, 12, 12);
    passenger(atDrop, kApc, 12, 12);
    EXPECT_FALSE(CanCarrierPickUp(apc, atDrop, reach)) << "already on its drop square";

    // An Air Transport loads on the passenger's square only; a ground carrier from next to it.
    UNITINFO* plane = mover(kAirTransport, kKitGreen, 8, 8);
    // The plane stands on (8,8) and the APC on (2,2). For the plane, (9,8) is one square off and
    // fails while (8,8) loads; for the APC, the diagonal neighbour (3,3) loads while (2,4), two
    // rows away, fails.
    struct Case {
        UNITINFO* carrier;
        int x, y;  // the passenger's square
        bool loads;
    } const cases[] = {
        {plane, 9, 8, false}, {plane, 8, 8, true}, {apc, 3, 3, true}, {apc, 2, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gUnitTypes[c.carrier->unit_type].singularName);
        UNITINFO* unit = mover(kInfantry, kKitGreen, c.x, c.y);
        SmartPointer held(new TaskTransport(passenger(unit, c.carrier->unit_type, 14, 14), c.carrier->unit_type));
        auto* transport = held.as<TaskTransport>();
        transport->carrier = c.carrier;
        c.carrier->pushTask(transport);
        transport->loadUnit(unit);
        // The two kinds of loading leave their trace on different units. The plane itself gets the
        // load order with the passenger as its parent_unit, while for the APC the passenger gets
        // the order to step in. Comparing with c.loads also checks that nothing is ordered in the
        // refused cases.
        if (c.carrier == plane) {
            EXPECT_EQ(plane->parent_unit.get() == unit, c.loads);
            EXPECT_EQ(plane->orders == ORDER_LOAD, c.loads);
        } else {
            EXPECT_EQ(unit->orders == ORDER_MOVE_TO_ENTER, c.loads);
        }
        c.carrier->removeTask(transport, false);
        // Plane and APC serve two cases apiece, so the link and the order left by one case must go
        // before the next, or an old load could pass for a new one.
        c.carrier->parent_unit = nullptr;
        c.carrier->resetOrders(ORDER_AWAIT, STATE_READY);
        transport->carrier = nullptr;
        transport->passengers.clear();
        unit->removeDependentTask(transport);
        unit->removeTask(CurrentTaskOf(unit), false);
        unit->resetOrders(ORDER_AWAIT, STATE_READY);
        remove(unit);
    }
}

/** The expected drop square of the dump: the first free square walking the rings round the
 *  carrier side by side (north side upwards from the south-west corner, then east, south and
 *  west, the corner last). */
MoveSquare expectedDrop(int cx, int cy, const std::vector<std::vector<bool>>& free) {
    // Starts at ring 1, so the carrier's own square is never a candidate. On a 16 by 16 map no
    // square is more than 15 away from a carrier on it, so ring 15 is the last that can hold one.
    for (int r = 1; r < 16; ++r) {
        std::vector<MoveSquare> ring;
        // The walk begins one square above the south-west corner, and the last loop ends on that
        // corner, so no square comes twice. For r = 1 it visits (cx-1,cy), (cx-1,cy-1), (cx,cy-1),
        // (cx+1,cy-1), (cx+1,cy), (cx+1,cy+1), (cx,cy+1), (cx-1,cy+1): four sides of 2r squares.
        for (int y = cy + r - 1; y >= cy - r; --y) ring.push_back({int16_t(cx - r), int16_t(y)});
        for (int x = cx - r + 1; x <= cx + r; ++x) ring.push_back({int16_t(x), int16_t(cy - r)});
        for (int y = cy - r + 1; y <= cy + r; ++y) ring.push_back({int16_t(cx + r), int16_t(y)});
        for (int x = cx + r - 1; x >= cx - r; --x) ring.push_back({int16_t(x), int16_t(cy + r)});
        for (const MoveSquare& s : ring) {
            // The bounds are tested before the lookup, because a negative coordinate cast to
            // size_t would index far outside the vectors.
            if (s.x >= 0 && s.y >= 0 && s.x < 16 && s.y < 16 && free[size_t(s.x)][size_t(s.y)]) return s;
        }
    }
    return MoveSquare{};
}

TEST_F(TransportTest, ADumpLetsTheUnitOutOnTheFirstFreeSquareOfTheRings) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        RandomStream draws(seed);
        // Draws of 0 to 9 put the carrier between 3 and 12 on both axes, so the block of three
        // squares around it, filled below, spans at most 0 to 15 and stays on the map.
        const int cx = 3 + int(draws.below(10)), cy = 3 + int(draws.below(10));
        UNITINFO* apc = mover(kApc, kKitGreen, cx, cy);
        UNITINFO* cargo = mover(kInfantry, kKitGreen, 0, 0);
        TaskMove* move = passenger(cargo, kApc, 15, 15);
        aboard(cargo, apc);
        // Own units hold most squares near the carrier; the free ones are where it may let out.
        std::vector<std::vector<bool>> free(16, std::vector<bool>(16, true));
        std::vector<UNITINFO*> blockers;
        for (int x = cx - 3; x <= cx + 3; ++x) {
            for (int y = cy - 3; y <= cy + 3; ++y) {
                // About three squares in ten stay free, so the answer often lies past the first
                // ring. The carrier's square is skipped before a number is drawn for it. Squares
                // outside the block stay free, so even a fully blocked one leaves an answer on
                // ring 4.
                if (!IsOnMap(x, y) || (x == cx && y == cy) || draws.below(10) < 3) continue;
                blockers.push_back(mover(kTank, kKitGreen, x, y));
                free[size_t(x)][size_t(y)] = false;
            }
        }
        SmartPointer held(new TaskTransport(move, kApc));
        SmartPointer dump(new TaskDump(held.as<Task>(), move, apc));
        // Adding the dump to the manager runs the whole search: the checks below follow with no
        // turn or reminder in between.
        gTaskManager.addTask(dump.as<Task>());
        const MoveSquare expected = expectedDrop(cx, cy, free);
        EXPECT_EQ(move->dropSquare, expected);
        // Having written the drop square into the move, the dump has nothing more to do: it must
        // be gone from the carrier and from the manager, and its status text shows that it has let
        // go of its move too.
        EXPECT_EQ(CurrentTaskOf(apc), nullptr) << "the dump left the carrier";
        EXPECT_EQ(gTaskManager.tasks.findNode(dump.get()), nullptr);
        char text[96];
        EXPECT_STREQ(dump.as<Task>()->getStatusText(text), "Dump unit task, null move.");
        held.as<TaskTransport>()->passengers.clear();
        cargo->removeDependentTask(held.as<Task>());
        // The next seed may put its units on the same squares, so blockers, cargo and carrier all
        // leave the map before the loop goes on.
        for (UNITINFO* blocker : blockers) remove(blocker);
        cargo->removeTask(move, false);
        remove(cargo);
        remove(apc);
        gTaskManager.clear();
    }
}

TEST_F(TransportTest, LosingTheCarrierGivesEveryPassengerUpAndNoPassengerReleasesIt) {
    // The block below bounds the smart pointers declared in the test, so their references are gone
    // when the count is taken again. A task still alive then is held by something the code under
    // test failed to release.
    const int32_t liveBefore = Task::liveCount();
    {
        UNITINFO* boat = mover(kSeaTransport, kKitGreen, 6, 6);
        water(5, 0, 9, kMapSide);
        UNITINFO* tank = mover(kTank, kKitGreen, 4, 4);
        UNITINFO* infantry = mover(kInfantry, kKitGreen, 4, 8);
        TaskMove* byBoat = passenger(tank, kSeaTransport, 12, 4);
        // This move asks for an APC although it joins a sea transport. It gives the two passengers
        // different ends when the boat is lost: the sea move forgets its carrier type, while the
        // APC move starts planning a path.
        TaskMove* byApc = passenger(infantry, kApc, 12, 8);
        SmartPointer held(new TaskTransport(byBoat, kSeaTransport));
        auto* transport = held.as<TaskTransport>();
        gTaskManager.tasks.append(transport);
        transport->addPassenger(byApc);
        // Only the passenger given to the constructor is linked by it, so the second unit's
        // dependent task is added by hand.
        infantry->addDependentTask(transport);
        transport->carrier = boat;
        boat->pushTask(transport);
        // Clearing the boat's tasks is how the transport learns of the loss; everything checked
        // below happens inside this call.
        boat->clearTasks();  // the carrier is lost
        EXPECT_EQ(transport->passengers.count(), 0);
        EXPECT_EQ(byBoat->transportType, -1) << "forgets its carrier";
        Task* planning = CurrentTaskOf(infantry);
        ASSERT_NE(planning, nullptr);
        // The assertion on the type has to come first, because the next line casts the task to
        // TaskFindPath without a check.
        ASSERT_EQ(planning->getType(), kTaskFindPath) << "the APC move plans for the Air Transport";
        // The path request searches for a proxy unit in place of the Infantry, and that proxy's
        // type tells which carrier the path is planned for.
        const UNITINFO* standIn = static_cast<TaskFindPath*>(planning)->request.as<TaskPathRequest>()->proxy_unit.as<UNITINFO>();
        ASSERT_NE(standIn, nullptr);
        EXPECT_EQ(standIn->unit_type, kAirTransport);
        EXPECT_EQ(tank->dependent_tasks.findNode(transport), nullptr);
        EXPECT_EQ(infantry->dependent_tasks.findNode(transport), nullptr);
        EXPECT_EQ(gTaskManager.tasks.findNode(transport), nullptr);
        gTaskManager.clear();
        ClearPathRequests();

        // No passenger left: the carrier is let go and the transport ends.
        UNITINFO* other = mover(kTank, kKitGreen, 2, 2);
        TaskMove* gone = passenger(other, kSeaTransport, 12, 2);
        SmartPointer second(new TaskTransport(gone, kSeaTransport));
        auto* idle = second.as<TaskTransport>();
        gTaskManager.tasks.append(idle);
        idle->addUnit(boat);  // becomes the carrier and chooses at once
        EXPECT_EQ(idle->carrierUnit(), boat);
        // The move leaves its unit and forgets it, as an ended move would. The transport still
        // lists it, so choosePassenger must find it useless, return false and release the boat.
        other->removeTask(gone, false);
        gone->unit = nullptr;
        EXPECT_FALSE(idle->choosePassenger());
        EXPECT_EQ(idle->carrierUnit(), nullptr);
        EXPECT_NE(CurrentTaskOf(boat), idle);
        EXPECT_EQ(gTaskManager.tasks.findNode(idle), nullptr);
        other->removeDependentTask(idle);
        for (UNITINFO* unit : {tank, infantry, other}) unit->clearTasks();
        // The moves must go inside the block, as fMoves is a member and would otherwise keep them
        // alive past the live count below.
        fMoves.clear();
        gTaskManager.clear();
        dropReminders();
    }
    EXPECT_EQ(Task::liveCount(), liveBefore) << "no task left behind";
}

// The pool ---------------------------------------------------------------------------------

TEST_F(TransportTest, ThePoolOrdersAirTransportsAndApcsForTheArmy) {
    // Rows one and three have the same 30 land units and no counted plane, so the empty carrier in
    // the pool is what stops the order. Rows four and five differ by one Infantry: two waiting
    // bring one APC, a single one brings none.
    struct Case {
        const char* what;
        int landUnits;
        int airTransports;  // owned (census)
        bool emptyOneInPool;
        int infantry;
        int expectedAir, expectedApcs;
    } const cases[] = {
        {"30 land units, no air transport", 30, 0, false, 0, 1, 0},
        {"10 land units and one air transport", 10, 1, false, 0, 0, 0},
        {"an empty one in the pool", 30, 0, true, 0, 0, 0},
        {"two Infantry and no APC", 2, 1, false, 2, 0, 1},
        {"one Infantry", 1, 1, false, 1, 0, 0},
    };
    // Marks the Air Transport as producible for the team, since the census set up by the kit is
    // not relied on for it. The old value returns with the census in TearDown.
    gUnitCensus[kKitGreen].producible[kAirTransport] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UNITINFO*> placed;
        for (int i = 0; i < c.landUnits; ++i) {
            // The Infantry come first and Tanks fill the rest, in rows of 16 from row 10 down:
            // with 30 units the last one, i = 29, stands at (13,11).
            placed.push_back(mover(i < c.infantry ? kInfantry : kTank, kKitGreen, i % 16, 10 + i / 16));
        }
        // The count is written by hand after the units are placed; no plane stands on the map for
        // it.
        gUnitCensus[kKitGreen].count[kAirTransport] = int16_t(c.airTransports);
        SmartPointer held(new TaskAssistMove(kKitGreen));
        auto* pool = held.as<TaskAssistMove>();
        gTaskManager.tasks.append(pool);
        if (c.emptyOneInPool) {
            placed.push_back(mover(kAirTransport, kKitGreen, 1, 1));
            pool->carriers.append(placed.back());
        }
        pool->beginTurn();
        int air = 0, apcs = 0;
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            Task* task = node->item.as<Task>();
            // The manager also holds the pool and maybe other tasks, so the type is checked before
            // the cast to TaskCreateUnit.
            if (task->getType() != kTaskCreateUnit) continue;
            const int32_t type = static_cast<TaskCreateUnit*>(task)->unitType;
            air += type == kAirTransport;
            apcs += type == kApc;
        }
        EXPECT_EQ(air, c.expectedAir);
        EXPECT_EQ(apcs, c.expectedApcs);
        pool->carriers.clear();
        gTaskManager.clear();
        dropReminders();
        for (UNITINFO* unit : placed) remove(unit);
    }
}

TEST_F(TransportTest, ThePoolLoadsANearUnitDrivesToAFarOneAndLetsCargoOutByDistance) {
    SmartPointer held(new TaskAssistMove(kKitGreen));
    auto* pool = held.as<TaskAssistMove>();
    gTaskManager.tasks.append(pool);
    UNITINFO* apc = mover(kApc, kKitGreen, 5, 5);
    pool->addUnit(apc);
    EXPECT_TRUE(pool->canReleaseUnit(apc));
    // A stuck Infantry next to it is taken in at once.
    UNITINFO* near = mover(kInfantry, kKitGreen, 6, 6);
    // With no movement left the Infantry cannot even take the step into the carrier. The pool has
    // to give it some, which the speed check below confirms.
    near->speed = 0;
    passenger(near, kApc, 14, 14);
    EXPECT_TRUE(pool->giveOrders(apc));
    EXPECT_EQ(near->orders, ORDER_MOVE_TO_ENTER);
    EXPECT_GE(near->speed, 2) << "given the step's movement";
    // Takes the first Infantry out of the running: without a move and with movement again, it
    // cannot be chosen over the farther one below.
    near->removeTask(CurrentTaskOf(near), false);
    near->resetOrders(ORDER_AWAIT, STATE_READY);
    near->speed = 10;
    // A farther one: the carrier drives next to it.
    UNITINFO* far = mover(kInfantry, kKitGreen, 12, 5);
    far->speed = 0;
    passenger(far, kApc, 14, 14);
    EXPECT_TRUE(pool->giveOrders(apc));
    bool drives = false;
    // The whole task list is searched, as the drive need not be the carrier's current task.
    for (ListNode* node = apc->tasks.head(); node; node = node->nextNode()) {
        const Task* task = node->item.as<Task>();
        if (const_cast<Task*>(task)->getType() == kTaskMove) {
            const MoveSquare to = static_cast<const TaskMove*>(task)->destination;
            // The goal must lie close to the Infantry at (12,5) and nearer to the carrier at (5,5)
            // than the Infantry is. A goal of (11,5) passes with 6 columns against 7, whereas the
            // Infantry's own square fails the second test.
            drives = StepDistance(to.x - 12, to.y - 5) <= 3 && StepDistance(to.x - 5, to.y - 5) < StepDistance(12 - 5, 0);
        }
    }
    EXPECT_TRUE(drives);
    // Cancels the drive and its path request, so the next giveOrders decides afresh with the
    // carrier still on (5,5).
    DetachUnitFromMoveTasks(apc);
    ClearPathRequests();
    // Cargo whose drop square is nearer than the pick-up is let out first, next to the carrier.
    UNITINFO* cargo = mover(kInfantry, kKitGreen, 0, 0);
    aboard(cargo, apc);
    // The drop at (5,6) is one row from the carrier while the far Infantry, still waiting, is
    // seven columns off, so letting out wins over picking up.
    passenger(cargo, kApc, 5, 6)->dropSquare = MoveSquare{5, 6};
    EXPECT_FALSE(pool->canReleaseUnit(apc)) << "a carrier with cargo stays";
    EXPECT_TRUE(pool->giveOrders(apc));
    // Letting out is an order to the carrier: parent_unit names the cargo to release and MoveTo
    // the square it goes to.
    EXPECT_EQ(apc->orders, ORDER_ACTIVATE);
    EXPECT_EQ(apc->parent_unit.get(), cargo);
    EXPECT_EQ(apc->MoveTo_grid_x, 5);
    EXPECT_EQ(apc->MoveTo_grid_y, 6);
    apc->resetOrders(ORDER_AWAIT, STATE_READY);
    apc->parent_unit = cargo;  // the carrier's link to its cargo while it carries
    // An own unit on the drop square: one zone is asked of the planner instead.
    UNITINFO* blocker = mover(kTank, kKitGreen, 5, 6);
    // Counted beforehand so that zones asked for by earlier steps of this test do not enter the
    // comparison.
    const int zonesBefore = countOfType(kTaskClearZone);
    pool->unloadAt(apc, cargo, 5, 6);
    EXPECT_NE(apc->orders, ORDER_ACTIVATE);
    EXPECT_LE(countOfType(kTaskClearZone) - zonesBefore, 1);
    remove(blocker);
    pool->finish();
    EXPECT_EQ(CurrentTaskOf(apc), nullptr);
}

// Re-entrancy --------------------------------------------------------------------------------

TEST_F(TransportTest, ACarrierDestroyedAsTheTransportLetsItGoEndsTheTransportOnce) {
    // The transport lets its carrier go when it chooses and finds no passenger, and when it
    // finishes. The release clears the carrier's tasks, and the task beneath the transport
    // destroys the carrier there (as any task the release reaches may): the transport, told
    // of the loss in the middle of its own release, ends once and leaves nothing behind.
    for (const bool byChoosing : {true, false}) {
        SCOPED_TRACE(byChoosing ? "choosing" : "finishing");
        // Taken anew in both passes, so a task left over from one way of release is not blamed on
        // the other.
        const int32_t liveBefore = Task::liveCount();
        {
            water(6, 0, 10, kMapSide);
            UNITINFO* boat = mover(kSeaTransport, kKitGreen, 6, 6);
            UNITINFO* tank = mover(kTank, kKitGreen, 4, 10);
            TaskMove* byBoat = passenger(tank, kSeaTransport, 12, 10);
            // Stands in for any task that reacts to losing its unit. Its hook destroys the boat in
            // the middle of the release.
            SmartPointer beneath(new ScriptTask("beneath", kKitGreen, 100));
            beneath.as<ScriptTask>()->onUnitRemoved = [boat](UNITINFO*) {
                // Destroying the boat may lead back into this hook, and the hits check keeps it
                // from destroying the boat twice.
                if (boat->hits > 0) boat->destroyUnit(nullptr, 0, 0, 0);
            };
            // Pushed before the transport so that it lies beneath it; the release of the transport
            // then reaches it while the transport is still letting go.
            boat->pushTask(beneath.as<Task>());
            SmartPointer held(new TaskTransport(byBoat, kSeaTransport));
            auto* transport = held.as<TaskTransport>();
            gTaskManager.tasks.append(transport);
            transport->carrier = boat;
            boat->pushTask(transport);
            if (byChoosing) {
                // In this pass the list holds a move without a unit, so the choice fails. In the
                // other pass the passenger is still valid and finish() has to give it up as well.
                tank->removeTask(byBoat, false);
                byBoat->unit = nullptr;  // the passenger's move has ended
                EXPECT_FALSE(transport->choosePassenger());
            } else {
                transport->finish();
            }
            // Shows that the hook really ran; without it the checks below would pass without any
            // re-entry having taken place.
            EXPECT_EQ(boat->hits, 0) << "destroyed in its release";
            EXPECT_EQ(boat->tasks.count(), 0);
            EXPECT_EQ(transport->carrierUnit(), nullptr);
            EXPECT_EQ(transport->current(), nullptr);
            EXPECT_EQ(transport->passengers.count(), 0);
            EXPECT_EQ(gTaskManager.tasks.findNode(transport), nullptr);
            tank->removeDependentTask(transport);
            tank->clearTasks();
            fMoves.clear();
            gTaskManager.clear();
            ClearPathRequests();
            dropReminders();
        }
        EXPECT_EQ(Task::liveCount(), liveBefore) << "no task left behind";
    }
}

TEST_F(TransportTest, APassengerLostWhileBoardingLeavesTheListAndTheCarrierIsLetGoAtOnce) {
    const int32_t liveBefore = Task::liveCount();
    {
        water(6, 0, 10, kMapSide);
        UNITINFO* boat = mover(kSeaTransport, kKitGreen, 6, 6);
        // The Tank stands right beside the boat at (6,6), so the first giveOrders can have it step
        // aboard with no drive beforehand.
        UNITINFO* tank = mover(kTank, kKitGreen, 5, 6);
        TaskMove* byBoat = passenger(tank, kSeaTransport, 12, 6);
        byBoat->dropSquare = MoveSquare{11, 6};
        SmartPointer held(new TaskTransport(byBoat, kSeaTransport));
        auto* transport = held.as<TaskTransport>();
        gTaskManager.tasks.append(transport);
        transport->carrier = boat;
        boat->pushTask(transport);
        ASSERT_TRUE(transport->giveOrders(boat));
        ASSERT_EQ(tank->orders, ORDER_MOVE_TO_ENTER) << "the Tank steps aboard";
        ASSERT_EQ(transport->current(), byBoat);

        // The Tank is under way but not yet counted as cargo, so the transport must drop it from
        // both the list and the current passenger.
        tank->destroyUnit(nullptr, 0, 0, 0);  // lost on its step
        EXPECT_EQ(transport->passengers.count(), 0);
        EXPECT_EQ(transport->current(), nullptr);
        // The carrier waited for the Tank: it is reminded at once, chooses again and, with no
        // passenger left, is let go rather than waiting for the turn's end.
        EXPECT_NE(gTaskManager.tasks.findNode(transport), nullptr);
        // The loss only leaves a reminder, which is why the transport was still in the manager a
        // line earlier. Running the reminders makes it choose again, find nobody and end.
        gTaskManager.runReminders();
        EXPECT_EQ(gTaskManager.tasks.findNode(transport), nullptr);
        EXPECT_EQ(transport->carrierUnit(), nullptr);
        EXPECT_NE(CurrentTaskOf(boat), transport);
        EXPECT_EQ(boat->storage, 0);
        boat->clearTasks();
        fMoves.clear();
        gTaskManager.clear();
        ClearPathRequests();
        dropReminders();
    }
    EXPECT_EQ(Task::liveCount(), liveBefore) << "no task left behind";
}

}  // namespace
