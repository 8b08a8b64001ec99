/*
 * Sets up a few units of two teams and checks which order and which target a unit gives itself
 * when it looks around. Many tests arrange settings, call lookForTarget and read orders,
 * fire_target or pursuit_target; the others put their question straight to isWorthAttacking,
 * isOnPatrol, FindSquareBesideTarget or the functions that choose a setting. The order of placing
 * matters, since a unit placed later is met earlier in the list. Tests that loop over cases share
 * one world, so they remove their units after each case.
 */
#include "world/autotargets.h"

#include "ai/planner.h"

#include "world/actionmenu.h"
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/reactionkit.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitlists.h"

namespace {

class AutoTarget : public ReactionKit {};

constexpr int32_t kFreeSquareType = kTank;

}  // namespace

TEST_F(AutoTarget, TheFirstCandidateInListOrderIsChosen) {
    UNITINFO* looker = armed(kTank, kKitGreen, 4, 4);
    UNITINFO* building = armed(kPowerPlant, kKitRed, 5, 4);
    building->attack = 0;
    UNITINFO* placedFirst = armed(kTank, kKitRed, 6, 4);
    // The chosen tank is the farthest of the three: the building is 1 square away, the first tank
    // 2 and this one 3. List order decides, not distance.
    UNITINFO* placedLast = armed(kTank, kKitRed, 4, 7);
    // The mobile list holds the unit placed last at its head, and comes before buildings.
    looker->lookForTarget();
    EXPECT_EQ(looker->orders, ORDER_FIRE);
    EXPECT_EQ(looker->fire_target.get(), placedLast);
    EXPECT_NE(looker->fire_target.get(), placedFirst);
    EXPECT_NE(looker->fire_target.get(), building);
}

TEST_F(AutoTarget, AllEngagesANonThreatOnlyWhenNoThreatInRangeFollows) {
    // The repair unit is met first in both passes, but it is only a fallback. The search has to go
    // on through the list, and the tank at (7, 4) takes its place when there is one.
    for (const bool threatFollows : {false, true}) {
        UNITINFO* looker = armed(kTank, kKitGreen, 4, 4, kAutoFireAll);
        UNITINFO* threat = nullptr;
        if (threatFollows) threat = armed(kTank, kKitRed, 7, 4);
        UNITINFO* harmless = armed(kRepairUnit, kKitRed, 5, 4);  // head of the list: found first
        looker->lookForTarget();
        EXPECT_EQ(looker->orders, ORDER_FIRE) << threatFollows;
        EXPECT_EQ(looker->fire_target.get(), threatFollows ? threat : harmless) << threatFollows;
        // The threat is null in the first pass, so it has to be skipped here.
        for (UNITINFO* unit : {looker, threat, harmless}) {
            if (unit) remove(unit);
        }
        gFireQueue.clear();
    }
}

TEST_F(AutoTarget, AnAdvancingUnitPursuesAnEnemyWithinRangePlusFour) {
    const struct {
        int16_t enemyX;
        int32_t expectOrders;
    } cases[] = {{8, ORDER_FIRE}, {12, ORDER_PURSUE}, {14, ORDER_AWAIT}};
    // The looker stands at x = 3, so the enemies are 5, 9 and 11 squares away. Five is within the
    // tank's range, nine only within range plus four, and eleven is beyond both, where the unit
    // keeps its waiting order.
    for (const auto& c : cases) {
        UNITINFO* looker = armed(kTank, kKitRed, 3, 4);
        looker->auto_move = kAutoMoveAdvance;
        UNITINFO* enemy = armed(kTank, kKitGreen, c.enemyX, 4);
        looker->lookForTarget();
        EXPECT_EQ(looker->orders, c.expectOrders) << c.enemyX;
        if (c.expectOrders == ORDER_PURSUE) {
            EXPECT_EQ(looker->pursuit_target.get(), enemy);
        }
        remove(looker);
        remove(enemy);
        gFireQueue.clear();
    }
}

TEST_F(AutoTarget, NoLookOutWhileTheFireDelayRunsOrFiringIsOff) {
    const struct {
        const char* what;
        int16_t fireDelay;
        int32_t autoFire;
        uint8_t shots;
    } cases[] = {{"fire delay", 5, kAutoFireThreats, 1}, {"setting none", 0, kAutoFireNone, 1}, {"no shots", 0, kAutoFireAll, 0}};
    // Each row breaks a single condition while an enemy stands two squares away, so that condition
    // alone must hold the unit back.
    for (const auto& c : cases) {
        UNITINFO* looker = armed(kTank, kKitGreen, 4, 4, c.autoFire);
        looker->fire_delay = c.fireDelay;
        looker->shots = c.shots;
        UNITINFO* enemy = armed(kTank, kKitRed, 6, 4);
        looker->lookForTarget();
        EXPECT_EQ(looker->orders, ORDER_AWAIT) << c.what;
        remove(looker);
        remove(enemy);
    }
}

TEST_F(AutoTarget, AComputerTeamEngagesOnlyWhomItsPlayerAttacks) {
    // The entry is indexed by the looking player first and the other team second. The red tank is
    // only two squares away, so the zero here is what holds the fire.
    gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 0;
    UNITINFO* looker = armed(kTank, kKitGreen, 4, 4);
    armed(kTank, kKitRed, 6, 4);
    looker->lookForTarget();
    EXPECT_EQ(looker->orders, ORDER_AWAIT);
}

TEST_F(AutoTarget, ThreatsInSimultaneousPlayEngageOnlyArmedThreats) {
    gPlayMode = kPlaySimultaneous;
    UNITINFO* looker = armed(kTank, kKitRed, 4, 4, kAutoFireThreats);
    UNITINFO* harmless = armed(kRepairUnit, kKitGreen, 6, 4);
    EXPECT_FALSE(looker->isWorthAttacking(harmless));
    UNITINFO* threat = armed(kTank, kKitGreen, 7, 4);
    EXPECT_TRUE(looker->isWorthAttacking(threat));
    // Being a threat depends on the shots left at this moment: the same tank that was worth
    // attacking a line earlier no longer is.
    threat->shots = 0;
    EXPECT_FALSE(looker->isWorthAttacking(threat));
    // Outside simultaneous play, once red has ended its turn, even the tank without shots is worth
    // attacking. The flag is set back at the end because gTeams outlives this test.
    gPlayMode = kPlayEndOfRound;
    gTeams[kKitRed].turn_ended = 1;
    EXPECT_TRUE(looker->isWorthAttacking(threat));
    gTeams[kKitRed].turn_ended = 0;
}

TEST_F(AutoTarget, ThePatrolStateIsFoundOnTheStack) {
    UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
    unit->on_patrol = 1;
    SmartPointer waypoint = new UNITINFO(kTank, kKitRed, kNoUnitId, 0);
    unit->waypoints.append(waypoint.get());
    unit->orders = ORDER_MOVE;
    unit->state = STATE_MOVING;
    EXPECT_FALSE(unit->isOnPatrol());
    // With a plain move as the current order, neither on_patrol nor the waypoint is enough. Only
    // the stacked move in STATE_NEXT_WAYPOINT makes the unit count as patrolling.
    stack(unit, {{ORDER_AWAIT, STATE_READY}, {ORDER_MOVE, STATE_NEXT_WAYPOINT}});
    EXPECT_TRUE(unit->isOnPatrol());
}

TEST_F(AutoTarget, TheSquareBesideATargetIsTheNearestFreeOne) {
    UNITINFO* repairer = armed(kRepairUnit, kKitRed, 2, 4);
    UNITINFO* target = armed(kTank, kKitRed, 5, 4);
    armed(kTank, kKitGreen, 4, 4);  // blocks the nearest square west of the target
    // The map is built after the green tank is placed, so that the tank already counts as an
    // obstacle in it.
    ReachabilityMap reach(repairer, kBlockOtherTeams, 2, -1);
    int16_t x = -1;
    int16_t y = -1;
    ASSERT_TRUE(FindSquareBesideTarget(repairer, target, reach, x, y));
    EXPECT_EQ(x, 4);
    // (4, 3) and (4, 5) are both 5 steps away; the walk from the south-west corner goes
    // north first, and the first of equals wins.
    EXPECT_EQ(y, 3);
}

TEST_F(AutoTarget, ARepairUnitGoesToTheNearestDamagedGroundFriend) {
    UNITINFO* repairer = armed(kRepairUnit, kKitRed, 2, 2);
    UNITINFO* far = armed(kTank, kKitRed, 8, 2);
    UNITINFO* frozen = armed(kTank, kKitRed, 4, 2);
    UNITINFO* plane = armed(kFighter, kKitRed, 3, 3);
    // All three friends are at half strength, so damage does not tell them apart. The fighter is
    // adjacent and the frozen tank 2 squares away, yet both must be passed over for the tank 6
    // squares away.
    for (UNITINFO* unit : {far, frozen, plane}) unit->hits = uint8_t(unit->max_hits / 2);
    frozen->status |= kStatusFrozen;
    // The mark is set here so that the last check can show it being cleared once the repairer
    // takes the job.
    far->status |= kStatusAwaitingRepair;
    ChooseAutoMove(repairer, kAutoMoveRepair);
    EXPECT_EQ(repairer->auto_move, kAutoMoveRepair);
    EXPECT_EQ(repairer->orders, ORDER_REPAIR);
    EXPECT_EQ(repairer->state, STATE_START);
    EXPECT_EQ(repairer->parent_unit.get(), far);
    EXPECT_EQ(far->status & kStatusAwaitingRepair, 0);
}

TEST_F(AutoTarget, ChoosingAFireSettingLooksOut) {
    UNITINFO* looker = armed(kTank, kKitRed, 4, 4, kAutoFireNone);
    UNITINFO* enemy = armed(kTank, kKitGreen, 6, 4);
    ChooseAutoFire(looker, kAutoFireNone);
    EXPECT_EQ(looker->orders, ORDER_AWAIT);
    // The count of 1 plays the part of an open menu's keys. Choosing no fire above gave no order
    // although the enemy was already two squares away, so the order below comes from the new
    // setting.
    gUnitActionMenu.hotkey_count = 1;
    ChooseAutoFire(looker, kAutoFireThreats);
    EXPECT_EQ(gUnitActionMenu.hotkey_count, 0) << "the choice closed the menu and its keys";
    EXPECT_EQ(looker->orders, ORDER_FIRE);
    EXPECT_EQ(looker->fire_target.get(), enemy);
}

TEST_F(AutoTarget, AnAdvancingUnitWithoutRangeLooksEightSquaresOut) {
    UnitValues* values = gTeams[kKitRed].catalogue->baseValues(kScout);
    values->range = 0;
    // From x = 2 an enemy at 10 is exactly eight squares away and is pursued, while one at 11 is
    // nine away and is not. Range plus four would reach only four squares here, so a range of zero
    // needs its own rule.
    for (const auto& [enemyX, pursues] : {std::pair<int16_t, bool>{10, true}, {11, false}}) {
        UNITINFO* looker = armed(kScout, kKitRed, 2, 4);
        // The scout gets an attack and a shot by hand, because a unit without shots does not look
        // out at all.
        looker->attack = 1;
        looker->shots = 1;
        looker->auto_move = kAutoMoveAdvance;
        UNITINFO* enemy = armed(kTank, kKitGreen, enemyX, 4);
        looker->lookForTarget();
        EXPECT_EQ(looker->orders, pursues ? ORDER_PURSUE : ORDER_AWAIT) << enemyX;
        remove(looker);
        remove(enemy);
    }
}

TEST_F(AutoTarget, StealingLeavesALoadedCarrierAlone) {
    for (const int16_t load : {int16_t(1), int16_t(0)}) {
        UNITINFO* spy = armed(kInfiltrator, kKitRed, 4, 4, kAutoFireSteal);
        spy->attack = 1;
        spy->shots = 1;
        UNITINFO* carrier = armed(kApc, kKitGreen, 5, 4);
        // The carrier stands on the next square in both passes, so its load alone decides between
        // waiting and stealing.
        carrier->storage = load;
        spy->lookForTarget();
        EXPECT_EQ(spy->orders, load ? ORDER_AWAIT : ORDER_STEAL) << load;
        if (!load) {
            EXPECT_EQ(spy->fire_target.get(), carrier);
        }
        remove(spy);
        remove(carrier);
    }
}

TEST_F(AutoTarget, APursuingUnitKeepsItsTargetInRange) {
    UNITINFO* hunter = armed(kTank, kKitRed, 4, 4);
    UNITINFO* chased = armed(kTank, kKitGreen, 7, 4);
    UNITINFO* nearer = armed(kTank, kKitGreen, 5, 4);  // heads the list
    // The unit is put into a running pursuit by hand. List order would pick the nearer tank, so
    // this shows that the pursued target is tried first, and that the pursuit turns into fire once
    // it is in range.
    hunter->orders = ORDER_PURSUE;
    hunter->state = STATE_READY;
    hunter->pursuit_target = chased;
    hunter->lookForTarget();
    EXPECT_EQ(hunter->orders, ORDER_FIRE);
    EXPECT_EQ(hunter->fire_target.get(), chased);
    EXPECT_NE(hunter->fire_target.get(), nearer);
}
