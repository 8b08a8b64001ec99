// Tests of repair by Repair Units in both play modes, regeneration, the service of units in
// depots, upgrades to the team's values and the out-of-action step of an upgrade.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/world/carrierkit.h"
#include "world/autotargets.h"
#include "world/repair.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {


/** A Repair Unit at (4, 4) repairing the unit at (5, 4). */
struct RepairPair {
    UNITINFO* repairer;
    UNITINFO* target;
};

// Fixture on top of the carrier kit, so that a test can both place units on the map and stow them
// in a depot.
class Repair : public CarrierKit {
protected:
    // Leaves the pair as if the repair had already begun: STATE_READY lets a test call repairStep
    // directly, without startRepair. The hits are written to the units themselves, so the repair
    // rate follows from maxHits, for example 1280 / 10 = 128 ticks a hit.
    static RepairPair makePair(int16_t maxHits, uint8_t hits) {
        UNITINFO* repairer = place(kRepairUnit, kKitRed, 4, 4);
        UNITINFO* target = place(kTank, kKitRed, 5, 4);
        target->max_hits = maxHits;
        target->hits = hits;
        // While ORDER_REPAIR runs, parent_unit names the unit under repair, not a carrier.
        repairer->parent_unit = target;
        repairer->setOrders(ORDER_REPAIR, STATE_READY);
        return {repairer, target};
    }
};

TEST_F(Repair, RealTimeRepairGainsOneHitPer128TicksOfWork) {
    gPlayMode = kPlayRealTime;
    // In real time each repairStep is worth gGameSpeed ticks, so the six steps make 384 ticks, or
    // three hits at 128 each.
    gGameSpeed = 64;
    const RepairPair pair = makePair(10, 2);
    std::vector<int> hits;
    for (int step = 0; step < 6; ++step) {
        pair.repairer->repairStep();
        hits.push_back(pair.target->hits);
    }
    // Each 64-tick step buys a hit whose other half is paid by waiting the next step.
    EXPECT_EQ(hits, (std::vector<int>{3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(pair.repairer->orders, ORDER_REPAIR);
}

TEST_F(Repair, TurnModeRepairIsLimitedByTheSlowerSide) {
    const RepairPair pair = makePair(10, 2);
    // A whole turn of speed counts as 1280 ticks of work. The repairer has half of it left and the
    // target all, so the smaller share, 640 ticks, sets the limit: 5 hits, from 2 to 7.
    pair.repairer->speed = uint8_t(pair.repairer->max_speed / 2);
    pair.target->speed = uint8_t(pair.target->max_speed);
    const int16_t targetFull = pair.target->max_speed;
    pair.repairer->repairStep();
    EXPECT_EQ(pair.target->hits, 7);  // 640 ticks at 128 a hit
    EXPECT_EQ(pair.repairer->speed, 0);
    // The added 640 is half the divisor and rounds the target's cost to the nearest whole: a full
    // speed of 5 gives 3840 / 1280 = 3 and leaves 2.
    EXPECT_EQ(pair.target->speed, targetFull - (640 * targetFull + 640) / 1280);
    EXPECT_EQ(pair.repairer->orders, ORDER_AWAIT);  // one repair per order
    EXPECT_EQ(pair.repairer->prior_orders.count(), 0);
}

TEST_F(Repair, AFullyRepairedTargetEndsTheOrderOnce) {
    gPlayMode = kPlayRealTime;
    // One step is worth ten hits here while one is missing, so the gain must stop at the maximum.
    gGameSpeed = 1280;
    UNITINFO* keeper = place(kScout, kKitRed, 8, 8);
    (void)keeper;
    const RepairPair pair = makePair(10, 9);
    pair.repairer->prior_orders.clear();
    // Two entries show how often the order ends. One end takes ORDER_AWAIT and leaves the move
    // behind; a second would take the move as well and empty the stack.
    pair.repairer->prior_orders.append(UnitState{ORDER_MOVE, STATE_READY});
    pair.repairer->prior_orders.append(UnitState{ORDER_AWAIT, STATE_READY});
    pair.repairer->repairStep();
    EXPECT_EQ(pair.target->hits, 10);
    EXPECT_EQ(pair.repairer->orders, ORDER_AWAIT);
    EXPECT_EQ(pair.repairer->prior_orders.count(), 1);
}

TEST_F(Repair, AMovingTargetEndsTheRepair) {
    const RepairPair pair = makePair(10, 2);
    // Order and state are written directly, so the target counts as moving without needing a path.
    pair.target->orders = ORDER_MOVE;
    pair.target->state = STATE_MOVING;
    pair.repairer->repairStep();
    EXPECT_EQ(pair.repairer->orders, ORDER_AWAIT);
    EXPECT_EQ(pair.target->hits, 2);
}

struct TicksCase {
    int32_t maximum;
    int32_t perHit;
    int32_t perShieldPoint;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of TicksCase;
// failures then show the maximum instead of raw bytes.
void PrintTo(const TicksCase& c, std::ostream* os) { *os << "maximum " << c.maximum; }

class RepairRates : public testing::TestWithParam<TicksCase> {};

TEST_P(RepairRates, NeverDivideByZeroOrGiveZeroSteps) {
    EXPECT_EQ(RepairTicksPerHit(GetParam().maximum), GetParam().perHit);
    // Shield points come from 12800 / (maximum * 3), rounded down: a maximum of 10 gives 12800 /
    // 30 = 426.
    EXPECT_EQ(RegenerationTicksPerPoint(12800, GetParam().maximum, 3), GetParam().perShieldPoint);
}

// A maximum of zero or less counts as 1, hence 1280 and 4266 for both 0 and -5. A large one would
// round down to 0 ticks and is held at 1: 1280 / 2000 gives 1, while 12800 / 6000 still gives 2.
INSTANTIATE_TEST_SUITE_P(Repair, RepairRates,
                         testing::Values(TicksCase{10, 128, 426}, TicksCase{0, 1280, 4266}, TicksCase{2000, 1, 2},
                                         TicksCase{32767, 1, 1}, TicksCase{-5, 1280, 4266}));

TEST_F(Repair, RepairOfAUnitWithoutMaximumHitsEndsCleanly) {
    gPlayMode = kPlayRealTime;
    const RepairPair pair = makePair(0, 0);
    // The hits lie above the maximum of 0, so nothing is left to repair: the order has to end
    // without lowering them.
    pair.target->hits = 1;
    pair.repairer->repairStep();
    EXPECT_EQ(pair.target->hits, 1);
    EXPECT_EQ(pair.repairer->orders, ORDER_AWAIT);
}

TEST_F(Repair, RegenerationOfAPlainMobileUnitRestoresShieldsOnly) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->max_shields = 6;
    tank->shield_strength = 0;
    tank->hits = 5;
    tank->regenerateTurn();
    // The points fall at ticks 0 and 711 of the turn's 1280; the third would be due at 1422, so
    // 142 ticks of waiting carry over.
    EXPECT_EQ(tank->shield_strength, 2);  // a point per 711 ticks, the rest waited
    EXPECT_EQ(tank->hits, 5);
    tank->shield_strength = 6;
    // Without the leftover wait and with full shields, hits are all that could still grow, which
    // shows that a tank does not heal by itself.
    tank->regeneration_delay = 0;
    tank->regenerateTurn();
    EXPECT_EQ(tank->hits, 5);
}

TEST_F(Repair, BuildingsHealInTenTurns) {
    UNITINFO* plant = place(kPowerPlant, kKitRed, 4, 4);
    plant->shield_strength = plant->max_shields;
    plant->max_hits = 20;
    plant->hits = 1;
    int turns = 0;
    // At 12800 / 20 = 640 ticks a hit, a turn restores two: nine turns bring 1 to 19 and the tenth
    // reaches 20. The bound of 20 turns stops the loop should healing stall.
    while (plant->hits < plant->max_hits && turns < 20) {
        plant->regenerateTurn();
        ++turns;
    }
    EXPECT_EQ(turns, 10);
}

TEST_F(Repair, HugeShieldMaximaRegenerateWithoutAZeroStep) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->max_shields = 30000;
    tank->shield_strength = 0;
    // 12800 / 90000 rounds down to 0 and is raised to one tick a point, so 100 ticks give 100
    // points.
    tank->regenerate(100);
    EXPECT_EQ(tank->shield_strength, 100);
}

TEST_F(Repair, ShieldsAboveTheirMaximumFallBack) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->max_shields = 6;
    tank->shield_strength = 9;
    tank->regenerateTurn();
    // The excess wears off at the pace of regeneration, two points a turn for a maximum of 6,
    // rather than being cut to the maximum at once.
    EXPECT_EQ(tank->shield_strength, 7);
}

TEST_F(Repair, ADepotRestoresArmorAndLetsTheUnitOut) {
    gPlayMode = kPlayRealTime;
    UNITINFO* depot = place(kDepot, kKitRed, 4, 4);
    UNITINFO* tank = stow(depot, kTank);
    const int16_t fullArmor = tank->armor;
    tank->armor = 1;
    tank->repair_delay = 50;
    // The first 40 ticks are used up by the delay, 50 to 10, and restore nothing. The second call
    // outlasts the remaining 10, restores all the armor in one go and leaves the delay at 0.
    tank->serviceInParent(40);
    EXPECT_EQ(tank->armor, 1);
    EXPECT_EQ(tank->repair_delay, 10);
    tank->serviceInParent(40);
    EXPECT_EQ(tank->armor, fullArmor);
    EXPECT_EQ(tank->repair_delay, 0);
    EXPECT_EQ(depot->orders, ORDER_ACTIVATE);
    // A depot that is to let a unit out names it in parent_unit, together with ORDER_ACTIVATE.
    EXPECT_EQ(depot->parent_unit.get(), tank);
}

TEST_F(Repair, UpgradingKeepsTheBetterOfOldAndNewValues) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    // The tank gets its own copy of the values, so the edits below do not reach the object it was
    // placed with.
    auto* own = new UnitValues(*tank->base_values.as<UnitValues>());
    own->armor = 20;
    own->attack = 3;
    tank->base_values = own;
    auto* current = new UnitValues(*own);
    current->armor = 10;
    current->attack = 15;
    current->hits = int16_t(own->hits + 5);
    gTeams[kKitRed].catalogue->setCurrentValues(kTank, current);
    const uint8_t hitsBefore = tank->hits;
    tank->upgradeToTeamValues();
    const auto* now = tank->base_values.as<UnitValues>();
    // Neither set is better throughout, so the result is a third object taking the higher value
    // field by field; writing into the team's object would change it for its other users.
    EXPECT_NE(now, current);
    EXPECT_EQ(now->armor, 20);
    EXPECT_EQ(now->attack, 15);
    EXPECT_EQ(tank->attack, 15);
    // Current hits rise by the gain in maximum hits, so damage taken before the upgrade remains.
    EXPECT_EQ(tank->hits, hitsBefore + 5);
}

TEST_F(Repair, UpgradingToStrictlyBetterValuesSharesThem) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    auto* current = new UnitValues(*tank->base_values.as<UnitValues>());
    current->attack = int16_t(current->attack + 1);
    gTeams[kKitRed].catalogue->setCurrentValues(kTank, current);
    tank->upgradeToTeamValues();
    // Attack is higher and the rest equal, so there is nothing to merge and the tank can point at
    // the team's own object.
    EXPECT_EQ(tank->base_values.get(), current);
}

TEST_F(Repair, TakingOutOfActionKeepsPowerOrdersWithAnEmptyStack) {
    UNITINFO* plant = place(kPowerPlant, kKitRed, 4, 4, ORDER_POWER_OFF, STATE_START);
    plant->takeOutOfAction(kStatusUpgrading);
    EXPECT_EQ(plant->orders, ORDER_POWER_OFF);
    EXPECT_TRUE(plant->status & kStatusUpgrading);
    // Being out of action still shows in the status although the order stays: the upgrading bit is
    // set and the coverage bits are cleared.
    EXPECT_EQ(plant->status & kStatusCoverageOnMaps, 0);
}

TEST_F(Repair, StartingAnUpgradeTakesTheBuildingOutOfAction) {
    UNITINFO* plant = place(kPowerPlant, kKitRed, 4, 4);
    plant->setOrders(ORDER_UPGRADE, STATE_START);
    pass();
    EXPECT_EQ(plant->disabled_timer, kUpgradeOutOfActionTicks);
    EXPECT_TRUE(plant->status & kStatusUpgrading);
    EXPECT_EQ(plant->orders, ORDER_AWAIT);
}

TEST_F(Repair, ARepairerNotBesideItsTargetGoesThere) {
    UNITINFO* repairer = place(kRepairUnit, kKitRed, 1, 1);
    UNITINFO* target = place(kTank, kKitRed, 8, 8);
    target->hits = 3;
    target->status |= kStatusAwaitingRepair;
    repairer->parent_unit = target;
    repairer->setOrders(ORDER_REPAIR, STATE_START);
    repairer->startRepair();
    EXPECT_EQ(repairer->orders, ORDER_MOVE);
    EXPECT_EQ(target->status & kStatusAwaitingRepair, 0);
    // An offset of at most 1 on both axes accepts whichever side of the target the repairer picks.
    EXPECT_LE(std::abs(repairer->MoveTo_grid_x - 8), 1);
    EXPECT_LE(std::abs(repairer->MoveTo_grid_y - 8), 1);
}

TEST_F(Repair, ARepairOfAnotherTeamsUnitIsRefused) {
    UNITINFO* repairer = place(kRepairUnit, kKitRed, 4, 4);
    UNITINFO* enemy = place(kTank, kKitGreen, 5, 4);
    repairer->parent_unit = enemy;
    repairer->setOrders(ORDER_REPAIR, STATE_START);
    repairer->startRepair();
    // A refusal also clears the link to the enemy unit, so no later step finds it as a target.
    EXPECT_TRUE(repairer->parent_unit.isNull());
    EXPECT_EQ(repairer->orders, ORDER_AWAIT);
}

TEST_F(Repair, ADamagedUnitCallsTheNearestIdleRepairUnit) {
    UNITINFO* far = place(kRepairUnit, kKitRed, 12, 12);
    UNITINFO* near = place(kRepairUnit, kKitRed, 6, 4);
    // Both units are set to repair automatically, which leaves the distance to decide: 2 squares
    // against 8 on each axis.
    far->auto_move = kAutoMoveRepair;
    near->auto_move = kAutoMoveRepair;
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->status |= kStatusAwaitingRepair;
    tank->callRepairUnit();
    EXPECT_EQ(near->orders, ORDER_REPAIR);
    EXPECT_EQ(near->parent_unit.get(), tank);
    EXPECT_EQ(far->orders, ORDER_AWAIT);
    EXPECT_EQ(tank->status & kStatusAwaitingRepair, 0);
}

TEST_F(Repair, RegenerationOfAUnitWaitingForRepairCallsARepairUnitOnce) {
    UNITINFO* repairer = place(kRepairUnit, kKitRed, 6, 4);
    repairer->auto_move = kAutoMoveRepair;
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->max_shields = 6;
    tank->shield_strength = 0;
    tank->status |= kStatusAwaitingRepair;
    // The turn's regeneration also acts on the standing request for repair, and the flag is
    // cleared along with the call.
    tank->regenerateTurn();
    EXPECT_EQ(repairer->orders, ORDER_REPAIR);
    EXPECT_EQ(repairer->parent_unit.get(), tank);
    EXPECT_EQ(tank->status & kStatusAwaitingRepair, 0);
}

TEST_F(Repair, AComputerUnitInADepotStaysInsideAfterService) {
    gPlayMode = kPlayRealTime;
    UNITINFO* depot = place(kDepot, kKitGreen, 4, 4);
    UNITINFO* tank = stow(depot, kTank);
    tank->hits = 3;
    tank->serviceInParent(40);
    EXPECT_EQ(tank->hits, tank->max_hits);
    EXPECT_TRUE(tank->status & kStatusOffMap);
    // In the red depot a finished service leads to ORDER_ACTIVATE; for green the depot keeps
    // waiting and the tank stays off the map.
    EXPECT_EQ(depot->orders, ORDER_AWAIT);
}

TEST_F(Repair, AServicedUnitNeverWrapsItsDelay) {
    UNITINFO* depot = place(kDepot, kKitRed, 4, 4);
    depot->orders = ORDER_ACTIVATE;  // placing another unit: the service waits
    UNITINFO* tank = stow(depot, kTank);
    tank->repair_delay = 30;
    tank->serviceInParent(40);
    EXPECT_EQ(tank->repair_delay, 30);
    depot->orders = ORDER_AWAIT;
    // The first call would take 30 - 40 below zero, so the delay has to stop at 0; the many
    // further calls check that it stays there.
    for (int i = 0; i < 1000; ++i) tank->serviceInParent(40);
    EXPECT_EQ(tank->repair_delay, 0);
}

}  // namespace
