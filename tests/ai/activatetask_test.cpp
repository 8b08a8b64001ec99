// Bringing a unit out of its factory or finished structure: the ring of squares tried, the
// three forms of orders, and the one zone asked when own units stand all round.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/activatetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "tests/ai/taskkit.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unittype.h"

namespace {

// Keeps a SmartPointer to each task a test makes, so that tearDown can finish those still running.
// Simultaneous play is forced because in turn-based play orders are held back during another
// team's turn.
class Activate : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fPlayMode = gPlayMode;
        fTurnTeam = gTurnTeam;
        gPlayMode = kPlaySimultaneous;
    }
    void TearDown() override {
        for (SmartPointer& task : fActivations) {
            // A task whose activated() is already null has ended itself and is not finished a
            // second time.
            if (auto* activate = task.as<TaskActivate>(); activate && activate->activated()) activate->finish();
        }
        fActivations.clear();
        ComputerPlayer& planner = gComputerPlayers[kKitGreen];
        // Units blocking a ring make the planner create its zone task, which would otherwise
        // outlive the test.
        if (Task* zones = planner.landZoneTask.as<Task>()) zones->finish();
        planner.landZoneTask = nullptr;
        dropReminders();
        gPlayMode = fPlayMode;
        gTurnTeam = fTurnTeam;
        TaskKit::TearDown();
    }
    // The pointer is stored before the task is added, so the task stays alive even if it ends at
    // once. Adding it already gives the first orders, which is why tests check them right after
    // this call.
    TaskActivate* activate(UNITINFO* unit, UNITINFO* carrier) {
        auto* task = new TaskActivate(unit, nullptr, carrier);
        fActivations.emplace_back(task);
        gTaskManager.addTask(task);
        return task;
    }
    /** A green tank held inside the carrier. */
    UNITINFO* inside() {
        UNITINFO* tank = place(kTank, kKitGreen, 14, 14);
        // The flag, not the position, is what makes the tank count as held inside.
        tank->status |= kStatusOffMap;
        return tank;
    }
    /** Every ring square sorted by the walk's order, worked out from its place on the border. */
    static std::vector<std::pair<int, int>> bruteRing(int cx, int cy, int s) {
        // The ring round a square of side s has (s + 2)² - s² = 4 (s + 1) squares: 8 for side 1,
        // 12 for side 2. That is why the tests' arrays hold 12.
        const int perimeter = 4 * (s + 1);
        std::vector<std::pair<int, std::pair<int, int>>> keyed;
        for (int x = cx - 1; x <= cx + s; ++x) {
            for (int y = cy - 1; y <= cy + s; ++y) {
                if (x >= cx && x < cx + s && y >= cy && y < cy + s) continue;
                if (!IsOnMap(x, y)) continue;
                int key;
                // Keys count clockwise from the south-west corner: up the west column, along the
                // north row, down the east column, back along the south row. The order of the
                // branches settles the corners, so each belongs to one side. With (5, 5) and side
                // 2, (4, 7) gets 0, (4, 4) gets 3, (7, 4) gets 6 and (7, 7) gets 9.
                if (x == cx - 1) {
                    key = cy + s - y;
                } else if (y == cy - 1) {
                    key = s + 1 + x - (cx - 1);
                } else if (x == cx + s) {
                    key = 2 * (s + 1) + y - (cy - 1);
                } else {
                    key = 3 * (s + 1) + cx + s - x;
                }
                // Shifts the start by one square, so key 1 sorts first and the south-west corner
                // last: for side 2, key 0 becomes 11.
                keyed.push_back({(key + perimeter - 1) % perimeter, {x, y}});
            }
        }
        std::sort(keyed.begin(), keyed.end());
        std::vector<std::pair<int, int>> squares;
        for (auto& entry : keyed) squares.push_back(entry.second);
        return squares;
    }

    std::vector<SmartPointer> fActivations;
    uint8_t fPlayMode = 0;
    uint8_t fTurnTeam = 0;
};

TEST_F(Activate, TheRingStartsNorthOfTheSouthWestCornerAndEndsOnIt) {
    struct Case {
        int x, y, side;
    };
    // Holders at the edge lose the ring squares that are off the map, such as those with x or y of
    // -1 round (0, 0). The remaining squares must keep their order.
    for (const Case c : {Case{5, 5, 1}, Case{5, 5, 2}, Case{0, 0, 2}, Case{15, 15, 1}, Case{14, 0, 2}}) {
        TaskSquare ring[12];
        const int count = ActivationRing(int16_t(c.x), int16_t(c.y), c.side, ring);
        std::vector<std::pair<int, int>> walked;
        for (int i = 0; i < count; ++i) walked.push_back({ring[i].x, ring[i].y});
        EXPECT_EQ(walked, bruteRing(c.x, c.y, c.side)) << c.x << "," << c.y << " side " << c.side;
    }
    TaskSquare ring[12];
    ASSERT_EQ(ActivationRing(5, 5, 2, ring), 12);
    EXPECT_EQ(ring[0].x, 4);
    EXPECT_EQ(ring[0].y, 6);
    EXPECT_EQ(ring[11].x, 4);
    EXPECT_EQ(ring[11].y, 7);
}

TEST_F(Activate, AFactoryLetsItsUnitOutAndABuilderStepsOff) {
    UNITINFO* factory = place(kKitFactory, kKitGreen, 6, 6);
    UNITINFO* tank = inside();
    TaskActivate* task = activate(tank, factory);
    // A unit inside cannot act for itself, so the factory takes the order, with the tank as its
    // parent_unit and the first ring square as the tank's destination.
    EXPECT_EQ(factory->orders, ORDER_ACTIVATE);
    EXPECT_EQ(factory->state, 1);
    EXPECT_EQ(factory->parent_unit.as<UNITINFO>(), tank);
    TaskSquare ring[12];
    ActivationRing(factory->grid_x, factory->grid_y, 2, ring);
    EXPECT_EQ(tank->MoveTo_grid_x, ring[0].x);
    EXPECT_EQ(tank->MoveTo_grid_y, ring[0].y);
    EXPECT_EQ(task->zone.get(), nullptr);

    UNITINFO* site = place(kKitFactory, kKitGreen, 2, 10);
    // This builder is on the map and still has its build order, so it takes the activate order
    // itself, in state 3 instead of the factory's 1.
    UNITINFO* builder = place(kConstructor, kKitGreen, 12, 2, ORDER_BUILD, 0);
    activate(builder, site);
    EXPECT_EQ(builder->orders, ORDER_ACTIVATE);
    EXPECT_EQ(builder->state, 3);
}

TEST_F(Activate, NothingIsOrderedInAnotherTeamsTurn) {
    gPlayMode = kPlayTurnBased;
    gTurnTeam = kKitRed;
    UNITINFO* factory = place(kKitFactory, kKitGreen, 6, 6);
    activate(inside(), factory);
    EXPECT_NE(factory->orders, ORDER_ACTIVATE);
}

TEST_F(Activate, OwnUnitsAllRoundAskOneZoneOnlyWhileNoneIsPending) {
    UNITINFO* factory = place(kTank, kKitGreen, 6, 6);  // a 1 x 1 holder
    TaskSquare ring[12];
    const int count = ActivationRing(factory->grid_x, factory->grid_y, 1, ring);
    // Fills all 8 squares round the holder with own units, which could move away, so asking for a
    // zone makes sense.
    for (int i = 0; i < count; ++i) place(kTank, kKitGreen, ring[i].x, ring[i].y);
    UNITINFO* tank = inside();
    TaskActivate* task = activate(tank, factory);
    auto* zone = task->zone.as<Zone>();
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->squareCount(), 1);
    // The zone asks for the first square of the ring and no other; one free square is enough to
    // let the unit out.
    EXPECT_EQ(zone->squareAt(0), int32_t(PackSquare(ring[0].x, ring[0].y)));
    task->step();
    EXPECT_EQ(task->zone.get(), zone) << "no second zone while one is pending";
    // A zone that failed asks no new one within its own report.
    task->requestFinished(zone, false);
    EXPECT_EQ(task->zone.get(), nullptr);
    EXPECT_NE(factory->orders, ORDER_ACTIVATE);
}

TEST_F(Activate, AnImpassableRingOrdersNothingAndAsksNoZone) {
    UNITINFO* factory = place(kKitFactory, kKitGreen, 6, 6);
    TaskSquare ring[12];
    const int count = ActivationRing(factory->grid_x, factory->grid_y, 2, ring);
    // Unlike own units, water cannot be asked to move, so a zone would be pointless here.
    for (int i = 0; i < count; ++i) gTerrainMap[size_t(ring[i].y) * size_t(gMapWidth) + size_t(ring[i].x)] = kTerrainWater;
    TaskActivate* task = activate(inside(), factory);
    EXPECT_NE(factory->orders, ORDER_ACTIVATE);
    EXPECT_EQ(task->zone.get(), nullptr);
}

TEST_F(Activate, AUnitOutOfItsCarrierEndsTheTask) {
    UNITINFO* factory = place(kKitFactory, kKitGreen, 6, 6);
    // Placed on the map and never marked as inside, so there is nothing left to bring out. The
    // task still becomes the tank's current one and lets go of it when giveOrders finds this.
    UNITINFO* tank = place(kTank, kKitGreen, 2, 2);
    TaskActivate* task = activate(tank, factory);
    EXPECT_TRUE(tank->isCurrentTask(task));
    EXPECT_FALSE(task->giveOrders(tank));
    EXPECT_EQ(task->activated(), nullptr);
    EXPECT_FALSE(tank->isCurrentTask(task));
}

}  // namespace
