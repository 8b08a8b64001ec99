// The repair of a computer unit: stations by the unit's kind, the choice between the nearest
// station and the nearest free Repair Unit, the repairers asked for, the way into a station
// and out of it once whole, and what a meeting of unit and repairer reports.
#include <gtest/gtest.h>

#include "ai/activatetask.h"
#include "ai/repairtask.h"
#include "ai/taskmanager.h"
#include "tests/ai/taskkit.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Works on the global census, play mode and turn team, so all three are saved in SetUp and put
// back in TearDown. Tests call the repair's methods directly instead of running passes.
class Repair : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fCensus = gUnitCensus[kKitGreen];
        fPlayMode = gPlayMode;
        fTurnTeam = gTurnTeam;
        gPlayMode = kPlaySimultaneous;
        // Starts from an empty census, so a station, a Repair Unit or a right to build exists for
        // the team only where a test enters it.
        gUnitCensus[kKitGreen] = UnitCensus{};
    }
    void TearDown() override {
        // Tasks still with the manager are finished while fRepairs holds its references. Only then
        // are the repairs let go, the reminders dropped and the globals restored.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        fRepairs.clear();
        dropReminders();
        gUnitCensus[kKitGreen] = fCensus;
        gPlayMode = fPlayMode;
        gTurnTeam = fTurnTeam;
        TaskKit::TearDown();
    }
    /** A damaged green unit of the type. */
    UNITINFO* damaged(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kKitGreen, x, y);
        unit->hits = int16_t(unit->max_hits / 2);
        unit->speed = 10;
        return unit;
    }
    /** A green unit counted in the census. */
    UNITINFO* own(int32_t type, int16_t x, int16_t y) {
        ++gUnitCensus[kKitGreen].count[type];
        return place(type, kKitGreen, x, y);
    }
    // The reference in fRepairs keeps the returned raw pointer valid after the task has finished,
    // so a test can still ask for its status or its units.
    TaskRepair* repair(UNITINFO* unit) {
        auto* task = new TaskRepair(unit);
        fRepairs.emplace_back(task);
        gTaskManager.addTask(task);
        return task;
    }
    /** The unit's values made older than the team's current ones. */
    static void outdate(UNITINFO* unit) {
        auto* values = new UnitValues(*unit->base_values.as<UnitValues>());
        values->armor = int16_t(values->armor - 1);
        unit->base_values = values;
    }

    UnitCensus fCensus;
    uint8_t fPlayMode = 0;
    uint8_t fTurnTeam = 0;
    std::vector<SmartPointer> fRepairs;
};

TEST_F(Repair, StationsByKindAirOverLandOverSea) {
    struct Case {
        int32_t type;
        int32_t first, second;
    };
    // A pair of -1 means that no station takes the type, as for the turret.
    for (const Case c : {Case{kTank, kDepot, kHive}, Case{kFighter, kHangar, kNest}, Case{kGunboat, kDock, kSeaPen},
                         Case{kScout, kDepot, kHive}, Case{kGunTurret, -1, -1}}) {
        const RepairStations stations = RepairStationsFor(c.type);
        EXPECT_EQ(stations.first, c.first) << c.type;
        EXPECT_EQ(stations.second, c.second) << c.type;
    }
}

TEST_F(Repair, TheStationWinsOnlyBelowHalfTheRepairUnitsDistance) {
    struct Case {
        int16_t depotX;
        bool depotChosen;
    };
    // A straight square counts 2 steps, so the Repair Unit 9 columns away is at 18. A depot at
    // column 7 is 10 steps off, and twice 10 is more than 18: the Repair Unit is chosen. At column
    // 6 it is 8 steps off, and twice 8 is less than 18: the depot wins.
    for (const Case c : {Case{7, false}, Case{6, true}}) {
        SCOPED_TRACE(c.depotX);
        UNITINFO* tank = damaged(kTank, 2, 2);
        UNITINFO* depot = own(kDepot, c.depotX, 2);
        UNITINFO* mender = own(kRepairUnit, 11, 2);  // 18 steps
        TaskRepair* task = repair(tank);
        char text[96];
        EXPECT_STREQ(task->getStatusText(text), (std::string("Repair ") + tank->type().singularName).c_str());
        EXPECT_EQ(task->repairerUnit(), c.depotChosen ? depot : mender);
        // The chosen repairer holds the same task as the patient, which marks it as taken;
        // finish() has to release both.
        EXPECT_EQ(task->repairerUnit()->getCurrentTask(), task);
        EXPECT_EQ(tank->getCurrentTask(), task);
        task->finish();
        EXPECT_STREQ(task->getStatusText(text), "Finished repair task.");
        EXPECT_EQ(tank->getCurrentTask(), nullptr);
        EXPECT_EQ(depot->getCurrentTask(), nullptr);
        EXPECT_EQ(mender->getCurrentTask(), nullptr);
        for (UNITINFO* unit : {tank, depot, mender}) remove(unit);
        // Removing the units leaves their counts behind, which would give the second case a depot
        // and a Repair Unit too many.
        gUnitCensus[kKitGreen] = UnitCensus{};
    }
}

TEST_F(Repair, AnOutdatedLandUnitNeitherUsesNorAsksForARepairUnit) {
    // The team may build a Repair Unit here, so the missing request below comes from the outdated
    // values and not from a lack of means.
    gUnitCensus[kKitGreen].producible[kRepairUnit] = 1;
    UNITINFO* tank = damaged(kTank, 2, 2);
    outdate(tank);
    UNITINFO* depot = own(kDepot, 12, 2);
    // One square from the Tank against ten for the depot: by distance alone this one would be
    // chosen.
    own(kRepairUnit, 3, 2);
    TaskRepair* task = repair(tank);
    EXPECT_EQ(task->repairerUnit(), depot) << "only a station brings it up to date";
    EXPECT_TRUE(tasksOfType(kTaskCreateUnit).empty());
    EXPECT_FALSE(task->isRepaired());
    // Full hits remove the first reason for repair and leave the second: the armour is still one
    // below the team's current values, so the unit does not count as repaired.
    tank->hits = tank->max_hits;
    EXPECT_FALSE(task->isRepaired()) << "whole but behind its team's values";
}

TEST_F(Repair, AnUpToDateLandUnitAsksForARepairUnitWhereTheTeamHasNone) {
    gUnitCensus[kKitGreen].producible[kRepairUnit] = 1;
    UNITINFO* tank = damaged(kTank, 2, 2);
    // The request exists as soon as the repair is added to the manager; no pass and no call for
    // orders is needed.
    repair(tank);
    ASSERT_EQ(tasksOfType(kTaskCreateUnit).size(), 1u);
    // A second repair asks for none while one is being built.
    repair(damaged(kTank, 4, 4));
    EXPECT_EQ(tasksOfType(kTaskCreateUnit).size(), 1u);
}

TEST_F(Repair, ARepairUnitBusyWithAMoreUrgentTaskIsPassedOver) {
    UNITINFO* tank = damaged(kTank, 2, 2);
    UNITINFO* busy = own(kRepairUnit, 3, 2);
    UNITINFO* idle = own(kRepairUnit, 9, 2);
    // A lower number is more urgent, so 100 keeps the nearer Repair Unit, one square away, from
    // being taken for the repair.
    ScriptTask* urgent = addTask("urgent", kKitGreen, 100);
    busy->pushTask(urgent);
    TaskRepair* task = repair(tank);
    EXPECT_EQ(task->repairerUnit(), idle);
    busy->removeTask(urgent, false);
}

TEST_F(Repair, WithNothingToRepairAtTheUnitWaitsAndNothingIsAsked) {
    UNITINFO* tank = damaged(kTank, 2, 2);
    TaskRepair* task = repair(tank);
    // The emptied census holds neither a repairer nor the right to build one, so the search ends
    // with nothing and no request is made.
    EXPECT_EQ(task->repairerUnit(), nullptr);
    EXPECT_TRUE(tasksOfType(kTaskCreateUnit).empty());
    // No repairer: the unit goes home, and with no structure of its team it stays.
    task->giveOrders(tank);
    EXPECT_EQ(tank->orders, ORDER_AWAIT);
    EXPECT_EQ(tank->grid_x, 2);
    EXPECT_EQ(tank->grid_y, 2);
}

TEST_F(Repair, BesideAStationTheUnitEntersItInItsTeamsTime) {
    UNITINFO* tank = damaged(kTank, 4, 2);
    UNITINFO* depot = own(kDepot, 2, 2);
    TaskRepair* task = repair(tank);
    ASSERT_EQ(task->repairerUnit(), depot);
    // In turn-based play orders are given only in the team's own turn. While red moves the call
    // returns false, and the same call succeeds once green's turn has come.
    gPlayMode = kPlayTurnBased;
    gTurnTeam = kKitRed;
    EXPECT_FALSE(task->giveOrders(tank));
    gTurnTeam = kKitGreen;
    EXPECT_TRUE(task->giveOrders(tank));
    EXPECT_EQ(tank->orders, ORDER_MOVE_TO_ENTER);
    EXPECT_EQ(tank->state, STATE_START);
    // The target is the station's own square, which the Tank at column 4 already touches, so it
    // enters without a move first.
    EXPECT_EQ(tank->MoveTo_grid_x, 2);
    EXPECT_EQ(tank->MoveTo_grid_y, 2);
}

TEST_F(Repair, ARepairUnitBesideTheUnitIsOrderedToRepairIt) {
    UNITINFO* tank = damaged(kTank, 4, 2);
    UNITINFO* mender = own(kRepairUnit, 5, 2);
    TaskRepair* task = repair(tank);
    ASSERT_EQ(task->repairerUnit(), mender);
    // The call names the patient, yet the order goes to the Repair Unit, with the patient as its
    // target in parent_unit.
    EXPECT_TRUE(task->giveOrders(tank));
    EXPECT_EQ(mender->orders, ORDER_REPAIR);
    EXPECT_EQ(mender->parent_unit.as<UNITINFO>(), tank);
}

TEST_F(Repair, RepairedInsideAStationTheUnitComesOutThenTheTaskEnds) {
    UNITINFO* depot = own(kDepot, 6, 6);
    UNITINFO* tank = damaged(kTank, 6, 6);
    // The stay inside is staged by hand: the status bit takes the Tank off the map, and
    // parent_unit names the depot that holds it.
    tank->status |= kStatusOffMap;
    tank->parent_unit = depot;
    TaskRepair* task = repair(tank);
    EXPECT_TRUE(task->giveOrders(tank)) << "waiting inside";
    EXPECT_TRUE(tasksOfType(kTaskActivate).empty());
    tank->hits = tank->max_hits;
    EXPECT_TRUE(task->giveOrders(tank));
    ASSERT_EQ(tasksOfType(kTaskActivate).size(), 1u);
    Task* out = tasksOfType(kTaskActivate)[0];
    tank->removeTask(out, false);  // the repair is the unit's task again while the child runs
    EXPECT_TRUE(task->giveOrders(tank));
    EXPECT_EQ(tasksOfType(kTaskActivate).size(), 1u) << "one child at a time";
    out->finish();
    // The way out is also played by hand: back on the map, no parent, and on column 8 outside the
    // depot. The next call for orders finds the Tank whole and outside and ends the task.
    tank->status &= uint16_t(~kStatusOffMap);
    tank->parent_unit = nullptr;
    tank->grid_x = 8;
    EXPECT_TRUE(task->giveOrders(tank));
    EXPECT_EQ(task->repairedUnit(), nullptr);
    EXPECT_TRUE(tasksOfType(kTaskRepair).empty());
    EXPECT_EQ(depot->getCurrentTask(), nullptr);
    EXPECT_EQ(tank->getCurrentTask(), nullptr);
}

TEST_F(Repair, AFailedMeetingDropsTheRepairerAndAMeetingDoneAsksForOrders) {
    UNITINFO* tank = damaged(kTank, 2, 2);
    UNITINFO* mender = own(kRepairUnit, 9, 9);
    TaskRepair* task = repair(tank);
    ASSERT_EQ(task->repairerUnit(), mender);
    // Cleared so that the check below proves the callback set it again.
    task->turnEndPending = 0;
    // Result 0 keeps the repairer and only asks for new orders; result 2, further down, releases
    // it.
    TaskRepair::RepairRendezvousDone(task, tank, 0);
    EXPECT_EQ(task->turnEndPending, 1);
    EXPECT_EQ(task->repairerUnit(), mender);
    TaskRepair::RepairRendezvousDone(task, tank, 2);
    EXPECT_EQ(task->repairerUnit(), nullptr);
    EXPECT_EQ(mender->getCurrentTask(), nullptr);
}

TEST_F(Repair, TheUnitsLossEndsTheTaskAndTheRepairersLossOnlyDropsIt) {
    UNITINFO* tank = damaged(kTank, 2, 2);
    UNITINFO* mender = own(kRepairUnit, 9, 9);
    TaskRepair* task = repair(tank);
    task->unitRemoved(mender);
    EXPECT_EQ(task->repairerUnit(), nullptr);
    EXPECT_FALSE(tasksOfType(kTaskRepair).empty());
    // The Repair Unit still stands on the map and in the census, so with its task list empty it
    // can be chosen a second time.
    mender->clearTasks();
    task->chooseRepairer();
    ASSERT_EQ(task->repairerUnit(), mender);
    task->unitRemoved(tank);
    EXPECT_TRUE(tasksOfType(kTaskRepair).empty());
    EXPECT_EQ(mender->getCurrentTask(), nullptr);
}

}  // namespace
