// A computer unit's own attack decision: which known enemy it takes (a filter table, the
// score's ties and the avoidance penalty), whether it fires from where it stands, waits,
// fires at the ground beside an enemy out of range, or turns to another target when no safe
// square to fire from exists; and the assault tasks that carry the decision out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/assaulttasks.h"
#include "ai/combatmaps.h"
#include "ai/killtask.h"
#include "ai/obstaclemaps.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "core/settings.h"
#include "tests/ai/movingkit.h"
#include "world/attackrules.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Green is the side under test and red supplies its targets. The tests lean on globals (known
// enemies, computer player state, turn, settings), so a test that runs several cases has to put
// them back between cases itself.
class UnitAttackKit : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // Hostility is set from green towards red only; the search reads it, and a filter row
        // below turns it off to prove that.
        gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 1;
    }
    void TearDown() override {
        // A fired shot leaves this state at held, which would make the next test's units wait
        // instead of fire.
        gComputerPlayerState = kComputerPlayersIdle;
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        dropReminders();
        MovingKit::TearDown();
    }
    static int16_t rangeOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>()->range; }
    /** A green unit of the type ready to fire. */
    static UNITINFO* gunner(int32_t type, int x, int y) {
        UNITINFO* unit = mover(type, kKitGreen, x, y);
        // Shots are filled from the type's rounds, because a unit's ability to fire depends on
        // them; tests that want an empty or single-shot unit overwrite the field afterwards.
        unit->shots = uint8_t(unit->base_values.as<UnitValues>()->rounds);
        return unit;
    }
    /** A red unit green sees and knows. */
    static UNITINFO* enemy(int32_t type, int x, int y) {
        UNITINFO* unit = mover(type, kKitRed, x, y);
        unit->visible_to[kKitGreen] = 1;
        // The footprint holds the square where green last knew the unit to be, which the search
        // falls back on once the unit is no longer visible.
        unit->combat_footprints[kKitGreen].square = PackSquare(x, y);
        // The search draws its candidates from this list. Loops that place fresh enemies must
        // clear it before they remove the old ones, or it would still name them.
        gComputerPlayers[kKitGreen].knownEnemies.append(unit);
        return unit;
    }
    /** Makes every square the turret reaches deadly for green. */
    static void deadly(UNITINFO* turret) {
        // Sight, shots and the raised attack are all in place before the footprints are updated,
        // so that the update works from the deadly values. Changing them afterwards would leave
        // the threat map on the old ones.
        seesAll(kKitRed);
        turret->shots = uint8_t(turret->base_values.as<UnitValues>()->rounds);
        turret->attack = 120;
        turret->updateCombatFootprints();
    }
    static int waitsOf(const UNITINFO* unit) {
        // The whole task list is walked rather than just the current task, so that a second wait
        // stacked under the first would show up as 2.
        int count = 0;
        for (ListNode* node = unit->tasks.head(); node; node = node->nextNode())
            count += node->item.as<Task>()->getType() == kTaskWaitToAttack;
        return count;
    }
};

// The target search ----------------------------------------------------------------------

TEST_F(UnitAttackKit, EachFilterRulesTheTargetOut) {
    // Each row spoils one thing about an otherwise acceptable target. The opponent setting is 0
    // unless a row names another, which the two disabled rows do: same change, opposite result at
    // 2 and at 3.
    struct Row {
        const char* rule;
        std::function<void(UNITINFO*)> change;
        bool found;
        int32_t opponent = 0;
    };
    const std::vector<Row> rows = {
        {"seen and in reach", [](UNITINFO*) {}, true},
        {"its team is no enemy", [](UNITINFO*) { gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 0; }, false},
        {"off the map", [](UNITINFO* t) { t->status |= kStatusOffMap; }, false},
        {"without hits", [](UNITINFO* t) { t->hits = 0; }, false},
        {"frozen", [](UNITINFO* t) { t->status |= kStatusFrozen; }, false},
        {"not selectable", [](UNITINFO* t) { t->flags &= ~kSelectable; }, false},
        {"exploding", [](UNITINFO* t) { t->state = STATE_EXPLODING; }, false},
        {"unseen beyond the sight radius", [](UNITINFO* t) { t->visible_to[kKitGreen] = 0; }, false},
        {"unseen and stealthy",
         [](UNITINFO* t) {
             t->visible_to[kKitGreen] = 0;
             t->status |= kStatusStealthy;
         },
         false},
        {"disabled below opponent 3", [](UNITINFO* t) { t->status |= kStatusDisabled; }, true, 2},
        {"disabled from opponent 3", [](UNITINFO* t) { t->status |= kStatusDisabled; }, false, 3},
        {"infected", [](UNITINFO* t) { t->infection_timer = 5; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        gSettings.setInt(kSettingOpponent, row.opponent);
        // Set again on each pass, because the "no enemy" row clears it and would otherwise rule
        // out the target in the rows after it.
        gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 1;
        UNITINFO* tank = gunner(kTank, 4, 4);
        UNITINFO* target = enemy(kTank, 6, 4);
        // Kept so that the bit cleared by the "not selectable" row can be put back before the unit
        // is removed.
        const uint32_t flags = target->flags;
        row.change(target);
        // The sight radius 1 only matters for an unseen target.
        UNITINFO* found = FindAttackTarget(tank, 10, 1, false);
        EXPECT_EQ(found == target, row.found);
        target->flags = flags;
        target->status &= ~(kStatusOffMap | kStatusFrozen | kStatusStealthy | kStatusDisabled);
        target->infection_timer = 0;
        // Cleared before the units go, so that the next row's search sees its own target and
        // nothing from this row.
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        remove(target);
        remove(tank);
    }
    gSettings.setInt(kSettingOpponent, 0);
}

TEST_F(UnitAttackKit, AShipFartherFromTheShoreThanALandUnitsRangeIsNotTaken) {
    water(6, 0, kMapSide, kMapSide);
    UNITINFO* tank = gunner(kTank, 4, 4);
    const int range = rangeOf(tank);
    ASSERT_GT(range, 0);
    // The far ship stands in column 6 + range, which must still be on the map.
    ASSERT_LT(6 + range, kMapSide);
    // The nearest land is column 5: a ship range squares out is just reached, one more not.
    UNITINFO* far = enemy(kGunboat, 6 + range, 8);
    EXPECT_EQ(FindAttackTarget(tank, 15, 15, false), nullptr);
    // The far ship is still known during the second search, so this result also shows that it goes
    // on being refused while the nearer one is taken.
    UNITINFO* near = enemy(kGunboat, 5 + range, 8);
    EXPECT_EQ(FindAttackTarget(tank, 15, 15, false), near);
    // The land grid keeps squared distances in its masked bits. The far ship's column is range + 1
    // from the land in column 5 on the same row: with a range of 4 that is 5 squares, stored as
    // 25, against 16 for the largest distance the tank could cover.
    EXPECT_EQ(gObstacleMaps.value(ObstacleMaps::kLandGrid, 6 + range, 8) & ObstacleMaps::kDistanceMask,
              (range + 1) * (range + 1));
    remove(far);
    remove(near);
}

TEST_F(UnitAttackKit, BeyondTheRadiusOrOnASquareTheTeamWatchesNoTargetIsTaken) {
    UNITINFO* tank = gunner(kTank, 4, 4);
    UNITINFO* target = enemy(kTank, 12, 4);
    // The tank is in column 4 and the target in column 12 of the same row, so a radius of 8 just
    // includes it and 7 does not.
    EXPECT_EQ(FindAttackTarget(tank, 7, 20, false), nullptr) << "8 squares off, radius 7";
    EXPECT_EQ(FindAttackTarget(tank, 8, 20, false), target);
    // Unseen where green's sight covers its last known square: it has gone; its footprint is
    // brought up to date.
    target->visible_to[kKitGreen] = 0;
    // Counting every square as watched once makes the target's last known square a watched one,
    // wherever that is.
    std::fill(gTeams[kKitGreen].sight_counts.begin(), gTeams[kKitGreen].sight_counts.end(), uint8_t(1));
    // Zeroed first, so that the 1 read after the search can only have been written by the search.
    target->combat_footprints[kKitGreen].known = 0;
    // The sight radius of 20 covers the 8 squares to the target, so the refusal comes from the
    // watched square and not from the rule for unseen units beyond that radius.
    EXPECT_EQ(FindAttackTarget(tank, 10, 20, false), nullptr);
    EXPECT_EQ(target->combat_footprints[kKitGreen].known, 1);
}

TEST_F(UnitAttackKit, EqualTargetsGoToTheOneWithFewerHits) {
    UNITINFO* tank = gunner(kTank, 4, 4);
    // The weaker unit is once the first and once the second in the known list, and changes squares
    // with it. Neither list order nor position can then explain the choice; 5 hits against 10
    // does.
    for (const bool weakFirst : {true, false}) {
        SCOPED_TRACE(weakFirst);
        UNITINFO* a = enemy(kTank, 6, 4);
        UNITINFO* b = enemy(kTank, 6, 5);
        UNITINFO* weak = weakFirst ? a : b;
        weak->hits = 5;
        (weakFirst ? b : a)->hits = 10;
        EXPECT_EQ(FindAttackTarget(tank, 10, 10, false), weak);
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        remove(a);
        remove(b);
    }
}

TEST_F(UnitAttackKit, EqualTargetsGoToTheLessThreatenedWhereThreatsBelowFourCountNone) {
    UNITINFO* tank = gunner(kTank, 2, 8);
    // Twelve columns from the tank, the turret is no candidate itself. It is here only to threaten
    // the ground around one of the two constructors.
    UNITINFO* turret = enemy(kGunTurret, 14, 2);  // beyond the search radius of 9
    deadly(turret);
    UNITINFO* exposed = enemy(kConstructor, 9, 4);
    UNITINFO* safe = enemy(kConstructor, 2, 15);
    // These two checks pin the setup to both sides of the threshold: a threat of 4 or more counts
    // against a target, a smaller one is treated as none. If unit values change, they fail before
    // the choice itself is tested.
    ASSERT_GE(gCombatMaps[kKitGreen].getThreat(tank, 9, 4), 4);
    ASSERT_LT(gCombatMaps[kKitGreen].getThreat(tank, 2, 15), 4);
    exposed->hits = 5;  // fewer hits do not outweigh the threat
    // The hits are set against the expected answer: judged by hits alone, the exposed constructor
    // with 5 would win over this one with 10.
    safe->hits = 10;
    EXPECT_EQ(FindAttackTarget(tank, 9, 9, false), safe);
}

TEST_F(UnitAttackKit, AnAvoidedTargetIsPenalizedUntilItsCounterRunsOutIn127Searches) {
    UNITINFO* tank = gunner(kTank, 2, 2);
    UNITINFO* avoided = enemy(kPowerPlant, 12, 12);  // more urgent, out of weapon range
    UNITINFO* other = enemy(kConstructor, 12, 2);
    // The baseline: with penalizing on but no avoidance counter set, the plant wins. Later changes
    // in the answer therefore come from the counter.
    ASSERT_EQ(FindAttackTarget(tank, 20, 20, true), avoided);
    // Setting every bit of the mask starts the counter at its full value.
    avoided->aiFlags |= kAiAvoidanceMask;
    // The last argument turns penalizing on. Without it the search neither applies the penalty nor
    // uses up a step, as the unchanged mask below confirms.
    EXPECT_EQ(FindAttackTarget(tank, 20, 20, false), avoided) << "only penalizing searches count the counter";
    EXPECT_EQ(avoided->aiFlags & kAiAvoidanceMask, kAiAvoidanceMask);
    // Each penalizing search has a side effect: it takes one step off the avoided unit's counter.
    // An extra search added to this test would shift the counts checked below.
    for (int search = 1; search <= 126; ++search) {
        EXPECT_EQ(FindAttackTarget(tank, 20, 20, true), other) << search;
    }
    // After 126 searches 2 is left and the next one brings it to 0, so the last step is worth 2.
    // That fits a counter running from 254: 254 - 126 * 2 = 2.
    EXPECT_EQ(avoided->aiFlags & kAiAvoidanceMask, 2u);
    // The penalty is judged on the value before the step: this search starts at 2, still
    // penalizes, and leaves 0. Only the search after it sees no counter.
    EXPECT_EQ(FindAttackTarget(tank, 20, 20, true), other) << "the last step still penalizes";
    EXPECT_EQ(avoided->aiFlags & kAiAvoidanceMask, 0u);
    EXPECT_EQ(FindAttackTarget(tank, 20, 20, true), avoided);
}

// The decision and the order -----------------------------------------------------------------

TEST_F(UnitAttackKit, AUnitFiresAtATargetInRangeWithThePursuitOrder) {
    UNITINFO* tank = gunner(kTank, 4, 4);
    UNITINFO* target = enemy(kTank, 6, 4);
    ASSERT_TRUE(IsSquareInWeaponRange(tank, 6, 4, rangeOf(tank)));
    // With null the unit picks its own target through the search; other tests pass one to skip
    // that choice.
    EXPECT_TRUE(ConsiderAttack(tank, nullptr));
    EXPECT_EQ(tank->orders, ORDER_PURSUE);
    EXPECT_EQ(tank->pursuit_target.get(), target);
    // The pursuit order carries the aimed square in the MoveTo fields, here the target's own
    // column.
    EXPECT_EQ(tank->MoveTo_grid_x, 6);
    EXPECT_EQ(gComputerPlayerState, kComputerPlayersHeld) << "the computer players wait for the shot";
}

TEST_F(UnitAttackKit, UnderHeavyThreatOnlyAUnitHoldingItsPositionFires) {
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding);
        UNITINFO* tank = gunner(kTank, 4, 4);
        UNITINFO* turret = enemy(kGunTurret, 6, 4);
        deadly(turret);
        // The turret has to make the tank's own square dangerous, since that is where it would
        // fire from. Without this check the refusal could have another cause.
        ASSERT_GT(gCombatMaps[kKitGreen].getThreat(tank, 4, 4), 8);
        if (holding) tank->aiFlags |= kAiHoldPosition;
        EXPECT_EQ(ConsiderAttack(tank, turret), holding);
        EXPECT_EQ(tank->orders, holding ? ORDER_PURSUE : ORDER_AWAIT);
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        // Firing sets the state to held; it is put back so that a further pass would again start
        // from a unit free to fire.
        gComputerPlayerState = kComputerPlayersIdle;
        remove(turret);
        remove(tank);
    }
}

TEST_F(UnitAttackKit, OutsideItsTurnOrWhileShotsArePendingAUnitDoesNotFire) {
    UNITINFO* tank = gunner(kTank, 4, 4);
    UNITINFO* target = enemy(kTank, 6, 4);
    // Outside its own turn the unit is refused outright: the call returns false and no order is
    // given. That differs from the waiting case below, which returns true.
    gTurnTeam = kKitRed;
    EXPECT_FALSE(AttackTarget(tank, target)) << "red's turn";
    EXPECT_EQ(tank->orders, ORDER_AWAIT);
    gTurnTeam = kKitGreen;
    // Two separate reasons to wait, one per pass: first a delayed reaction on the tank with the
    // players idle, then no delay but the players held. Either one is enough.
    for (const bool delayed : {true, false}) {
        SCOPED_TRACE(delayed);
        tank->delayed_reaction = delayed ? 1 : 0;
        gComputerPlayerState = delayed ? kComputerPlayersIdle : kComputerPlayersHeld;
        // True means that the attack was taken on, not that a shot was fired: the order stays at
        // await and a wait task carries the attack until firing is possible.
        EXPECT_TRUE(AttackTarget(tank, target));
        EXPECT_EQ(tank->orders, ORDER_AWAIT) << "it waits";
        ASSERT_NE(CurrentTaskOf(tank), nullptr);
        EXPECT_EQ(CurrentTaskOf(tank)->getType(), kTaskWaitToAttack);
        EXPECT_EQ(CurrentTaskOf(tank)->priority, 9728);
    }
    EXPECT_EQ(waitsOf(tank), 1) << "a second wait ends at once";
    // The wait holds while a shot is queued, then lets the unit fire and ends.
    tank->delayed_reaction = 0;
    gComputerPlayerState = kComputerPlayersIdle;
    // Both earlier causes are lifted, so the queue alone holds the wait now. What matters is that
    // it is not empty; the target serves as a handy entry.
    gFireQueue.append(target);
    auto* wait = static_cast<TaskWaitToAttack*>(CurrentTaskOf(tank));
    // The wait may leave the unit's task list during its own poll; this reference keeps the object
    // alive until the test is done with it.
    SmartPointer held(wait);
    EXPECT_FALSE(wait->poll());
    EXPECT_EQ(waitsOf(tank), 1);
    gFireQueue.clear();
    // The poll returns false both while waiting and when it is finished, so the result tells
    // nothing apart. The task count and the tank's order do.
    EXPECT_FALSE(wait->poll());
    EXPECT_EQ(waitsOf(tank), 0);
    EXPECT_EQ(tank->orders, ORDER_PURSUE);
    EXPECT_EQ(tank->pursuit_target.get(), target);
}

TEST_F(UnitAttackKit, AreaFireBesideATargetOutOfRangeNeedsOpponentTwo) {
    // A Tank given a blast radius of 2.
    UNITINFO* gun = gunner(kTank, 2, 8);
    // The values are copied before the blast radius is changed, so that the change stays with this
    // gun and does not reach other holders of the same object, such as the target tank's type.
    SmartPointer blast(new UnitValues(*gun->base_values.as<UnitValues>()));
    blast.as<UnitValues>()->attack_radius = 2;
    gun->base_values = blast;
    const int16_t range = rangeOf(gun), radius = gun->base_values.as<UnitValues>()->attack_radius;
    // One column out of range on the same row. With a range of 4 the target stands in column 7,
    // the aimed square is column 6, and the one square between them lies inside the blast radius
    // of 2.
    UNITINFO* target = enemy(kTank, 2 + range + 1, 8);
    ASSERT_FALSE(IsSquareInWeaponRange(gun, target->grid_x, target->grid_y, range));
    gSettings.setInt(kSettingOpponent, 1);
    EXPECT_FALSE(AttackTarget(gun, target));
    EXPECT_EQ(gun->orders, ORDER_AWAIT);
    gSettings.setInt(kSettingOpponent, 2);
    EXPECT_TRUE(AttackTarget(gun, target));
    EXPECT_EQ(gun->orders, ORDER_PURSUE);
    // A pursuit order without a target is how fire at a square is expressed; the MoveTo fields
    // then say where the shot goes.
    EXPECT_EQ(gun->pursuit_target.get(), nullptr) << "it fires at the ground";
    EXPECT_EQ(gun->MoveTo_grid_x, 2 + range) << "the blast square nearest the target within range";
    EXPECT_EQ(gun->MoveTo_grid_y, 8);
    EXPECT_LE(target->grid_x - gun->MoveTo_grid_x, radius);
}

TEST_F(UnitAttackKit, AnInfiltratorStealsADisabledTargetAndDisablesAnyOther) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        UNITINFO* agent = gunner(kInfiltrator, 4, 4);
        agent->shots = 1;
        UNITINFO* target = enemy(kTank, 5, 4);
        ASSERT_TRUE(target->flags & kElectronicUnit);
        if (disabled) target->status |= kStatusDisabled;
        EXPECT_TRUE(AttackTarget(agent, target));
        EXPECT_EQ(agent->orders, disabled ? ORDER_STEAL : ORDER_DISABLE);
        // Steal and disable keep their victim in fire_target, unlike the pursuit order, which uses
        // pursuit_target.
        EXPECT_EQ(agent->fire_target.get(), target);
        // Only the bounds are checked: for these orders the field is not compared with the
        // target's column, as it is for a pursuit.
        EXPECT_GE(agent->MoveTo_grid_x, 0);
        EXPECT_LE(agent->MoveTo_grid_x, 100);
        target->status &= ~kStatusDisabled;
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        // Back to idle, so that a state left by the first pass cannot turn the second attack into
        // a wait.
        gComputerPlayerState = kComputerPlayersIdle;
        remove(target);
        remove(agent);
    }
}

TEST_F(UnitAttackKit, WithoutASafeSquareTheUnitAvoidsTheTargetAndTakesOneInRange) {
    UNITINFO* tank = gunner(kTank, 2, 8);
    UNITINFO* turret = enemy(kPowerPlant, 12, 8);  // more urgent, out of range
    UNITINFO* near = enemy(kConstructor, 3, 10);
    // Every square is reserved for a zone being cleared: none to fire at the plant from.
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    // The map is indexed by column first, then row, so the outer size is the width.
    planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), kSquareZoneReserved));
    // Range plus speed is the search radius here: the ground the tank can cover by moving and then
    // firing. The check proves that the plant really is the first choice, so that the later switch
    // comes from the lack of a square.
    ASSERT_EQ(FindAttackTarget(tank, int16_t(rangeOf(tank) + tank->speed), 20, true), turret);
    // One call goes through the whole fallback: the plant is chosen, no square to fire at it from
    // is found, the plant is marked as avoided, and a second choice within range is fired at from
    // where the tank stands.
    EXPECT_TRUE(ConsiderAttack(tank, nullptr));
    EXPECT_EQ(turret->aiFlags & kAiAvoidanceMask, kAiAvoidanceMask) << "the plant is avoided";
    EXPECT_TRUE(tank->aiFlags & kAiNoAttackSquare) << "the tank looks within its range from now on";
    EXPECT_EQ(tank->orders, ORDER_PURSUE);
    EXPECT_EQ(tank->pursuit_target.get(), near);
    // This is a penalizing search, so it passes over the plant because of the counter set above
    // and uses up one step of it.
    EXPECT_EQ(FindAttackTarget(tank, int16_t(rangeOf(tank) + tank->speed), 20, true), near)
        << "later searches avoid the plant";
    planner.exploredMap.clear();
}

TEST_F(UnitAttackKit, ATargetInReachOfASafeSquareSendsTheUnitOnAnAssault) {
    UNITINFO* tank = gunner(kTank, 2, 8);
    // Three columns beyond range on the same row, so the tank must move before it can fire. With a
    // range of 4 it starts 7 columns away.
    UNITINFO* target = enemy(kConstructor, 2 + rangeOf(tank) + 3, 8);
    ASSERT_TRUE(ConsiderAttack(tank, nullptr));
    Task* assault = CurrentTaskOf(tank);
    ASSERT_NE(assault, nullptr);
    ASSERT_EQ(assault->getType(), kTaskAssault);
    EXPECT_EQ(assault->priority, 768);
    EXPECT_EQ(assault->getCautionLevel(tank), kCautionNone) << "an assault never retreats";
    char text[128];
    // The status text counts squares from 1 while the grid counts from 0: row 8 is shown as 9, and
    // the column is raised by one as well.
    EXPECT_EQ(std::string(assault->getStatusText(text)),
              "Assault Constructor at [" + std::to_string(target->grid_x + 1) + ",9]");
    const auto* task = static_cast<TaskAssault*>(assault);
    EXPECT_EQ(tank->AI_destination_x, task->assaultX);
    EXPECT_TRUE(IsSquareInWeaponRange(tank, target->grid_x, target->grid_y, rangeOf(tank)) ||
                task->assaultX != tank->grid_x);
    // The move there, then the shot from the square; the task ends.
    SmartPointer held(assault);
    // The loop stops as soon as the assault has left the tank's list; 400 passes is only an upper
    // limit, so the check after it tells a finished assault from one that ran out of passes. The
    // held reference keeps assaultX readable afterwards.
    for (int n = 0; n < 400 && tank->tasks.findNode(assault); ++n) loopPass();
    EXPECT_FALSE(tank->tasks.findNode(assault));
    EXPECT_EQ(tank->grid_x, task->assaultX);
    EXPECT_EQ(tank->pursuit_target.get(), target);
}

TEST_F(UnitAttackKit, AnAssaultThatArrivesOutOfRangeEndsWithoutAnOrder) {
    UNITINFO* tank = gunner(kTank, 2, 8);
    UNITINFO* target = enemy(kConstructor, 14, 8);
    // The assault square is the tank's own, so the task counts as arrived at once, while the
    // target 12 columns off is still out of range.
    SmartPointer assault(new TaskAssault(tank, target, 2, 8));
    gTaskManager.addTask(assault.as<Task>());
    ASSERT_TRUE(tank->isCurrentTask(assault.as<Task>()));
    assault.as<Task>()->endTurn();
    EXPECT_FALSE(tank->tasks.findNode(assault.as<Task>()));
    EXPECT_EQ(tank->orders, ORDER_AWAIT);
    // A failed move ends it too.
    SmartPointer second(new TaskAssault(tank, target, 5, 8));
    gTaskManager.addTask(second.as<Task>());
    // The callback is called directly with a failed result, which tests the handling of the
    // failure without having to block a path.
    AssaultMoveDone(second.as<Task>(), tank, kMoveNoWay);
    EXPECT_FALSE(tank->tasks.findNode(second.as<Task>()));
    // A move that ended where it began is not asked for again.
    SmartPointer third(new TaskAssault(tank, target, 5, 8));
    gTaskManager.addTask(third.as<Task>());
    auto* stuck = third.as<TaskAssault>();
    // Recording the present square as the start of the last move stands for a move that got
    // nowhere. Asking again from the same square would repeat without end, so the task ends
    // instead.
    stuck->movedFromX = tank->grid_x;
    stuck->movedFromY = tank->grid_y;
    stuck->endTurn();
    EXPECT_FALSE(tank->tasks.findNode(stuck));
    EXPECT_EQ(CurrentTaskOf(tank), nullptr) << "no move was started";
    dropReminders();
}

TEST_F(UnitAttackKit, AnInfiltratorWithoutShotsGivesNoOrderAndIsLeftFreeToRetreat) {
    UNITINFO* agent = gunner(kInfiltrator, 4, 4);
    agent->shots = 0;
    UNITINFO* target = enemy(kTank, 5, 4);
    // The target is adjacent, so the missing shots are what stops the agent. The false result
    // tells the caller that no attack was taken on.
    EXPECT_FALSE(ConsiderAttack(agent, target));
    EXPECT_EQ(agent->orders, ORDER_AWAIT);
    EXPECT_EQ(agent->fire_target.get(), nullptr);
}

TEST_F(UnitAttackKit, AnInfiltratorGoesToTheNearestFreeSquareBesideItsTarget) {
    UNITINFO* agent = gunner(kInfiltrator, 2, 4);
    agent->shots = 1;
    UNITINFO* target = enemy(kConstructor, 6, 4);  // unarmed: no square is threatened
    ASSERT_TRUE(IsAgentAttack(agent, target));
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
    struct Row {
        const char* name;
        // Map squares as column and row, marked as reserved before the decision and so closed to
        // the agent.
        std::vector<std::pair<int, int>> reserved;
        int x, y;  // the assault's square
    };
    const std::vector<Row> rows = {
        {"the fewest steps: straight in front", {}, 5, 4},
        {"the near side reserved: the first flank in scan order", {{5, 3}, {5, 4}, {5, 5}}, 6, 3},
        {"all but the far side reserved: its middle", {{5, 3}, {5, 4}, {5, 5}, {6, 3}, {6, 5}}, 7, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Wiped for each row, since the reservations are added with an or and would otherwise pile
        // up from row to row.
        for (auto& column : planner.exploredMap) std::fill(column.begin(), column.end(), uint8_t(0));
        for (const auto& [x, y] : row.reserved) planner.exploredMap[size_t(x)][size_t(y)] |= kSquareZoneReserved;
        ASSERT_TRUE(ConsiderAttack(agent, target));
        Task* assault = CurrentTaskOf(agent);
        ASSERT_NE(assault, nullptr);
        ASSERT_EQ(assault->getType(), kTaskAssault);
        const auto* task = static_cast<TaskAssault*>(assault);
        EXPECT_EQ(task->assaultX, row.x);
        EXPECT_EQ(task->assaultY, row.y);
        EXPECT_TRUE(IsSquareAdjacentToUnit(task->assaultX, task->assaultY, target));
        // The assault is ended before it moves the agent, so each row decides afresh from the
        // square (2, 4).
        assault->finish();
        dropReminders();
    }
    planner.exploredMap.clear();
}

// The sweep over the team's units --------------------------------------------------------------

TEST_F(UnitAttackKit, AfterABudgetCutTheSweepResumesWithTheUnitItStoppedAt) {
    for (int i = 0; i < 3; ++i) gunner(kTank, 4, 2 + 2 * i);
    enemy(kTank, 6, 4);
    std::vector<UNITINFO*> tanks;
    // The expected order is read from the list the sweep walks, not assumed from the order in
    // which the tanks were placed.
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
        if (node->item.as<UNITINFO>()->team == kKitGreen) tanks.push_back(node->item.as<UNITINFO>());
    ASSERT_EQ(tanks.size(), 3u);
    auto* sweep = static_cast<TaskCheckAssaults*>(NewCheckAssaultsTask(kKitGreen));
    SmartPointer held(sweep);
    dropReminders();
    // The pass is cut with the cursor on the second tank.
    sweep->unitCursor = tanks[1];
    const int32_t budget = gFrameBudgetMs;
    // A budget of 0 is used up before the first unit is looked at. It is restored right after the
    // call, because the next pass needs time to work.
    gFrameBudgetMs = 0;
    sweep->checkUnits();
    gFrameBudgetMs = budget;
    EXPECT_EQ(sweep->cursor(), tanks[1]) << "the cut unit keeps its place";
    for (UNITINFO* tank : tanks) EXPECT_EQ(tank->orders, ORDER_AWAIT);
    // The next pass takes it up there, not at the head of the list.
    sweep->checkUnits();
    EXPECT_EQ(tanks[0]->orders, ORDER_AWAIT);
    EXPECT_EQ(tanks[1]->orders, ORDER_PURSUE);
    // A pass ends with the unit that fires, and the cursor then rests on the one after it, where
    // the next pass begins.
    EXPECT_EQ(sweep->cursor(), tanks[2]);
    sweep->finish();
    dropReminders();
}


TEST_F(UnitAttackKit, TheSweepLetsEachUnitInTurnAttackAndSurvivesItsUnitsLeaving) {
    std::vector<UNITINFO*> tanks;
    for (int i = 0; i < 3; ++i) gunner(kTank, 4, 2 + 2 * i);
    UNITINFO* target = enemy(kTank, 6, 4);
    auto* sweep = static_cast<TaskCheckAssaults*>(NewCheckAssaultsTask(kKitGreen));
    SmartPointer held(sweep);
    char text[64];
    EXPECT_STREQ(sweep->getStatusText(text), "Advance to attack nearby enemies.");
    dropReminders();
    // The sweep's order is the list's.
    tanks.clear();
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
        if (node->item.as<UNITINFO>()->team == kKitGreen) tanks.push_back(node->item.as<UNITINFO>());
    sweep->active = 1;
    sweep->checkUnits();
    EXPECT_EQ(tanks[0]->orders, ORDER_PURSUE) << "the first unit fired";
    EXPECT_EQ(tanks[1]->orders, ORDER_AWAIT) << "the pass ended there";
    EXPECT_EQ(sweep->cursor(), tanks[1]);
    // The unit under the cursor is destroyed: the cursor moves on.
    sweep->unitDestroyed(tanks[1]);
    // Only the notice is given; the tank itself stays in the list. The cursor steps past it, so
    // the sweep is not left pointing at a unit that is going away.
    EXPECT_EQ(sweep->cursor(), tanks[2]);
    // The first shot left the players held. Without this reset the third tank would be given a
    // wait and not the pursuit order checked below.
    gComputerPlayerState = kComputerPlayersIdle;
    sweep->checkUnits();
    EXPECT_EQ(tanks[2]->orders, ORDER_PURSUE) << "no unit is starved";
    EXPECT_EQ(tanks[2]->pursuit_target.get(), target);
    // A spent budget stops the pass before any unit and queues the next.
    sweep->active = 1;
    // A null cursor makes the pass start at the head of the list; as no unit is handled, the
    // cursor ends on the first tank, ready for the next pass.
    sweep->unitCursor = nullptr;
    const int32_t budget = gFrameBudgetMs;
    gFrameBudgetMs = 0;
    sweep->checkUnits();
    gFrameBudgetMs = budget;
    EXPECT_EQ(sweep->cursor(), tanks[0]);
    // The pending flag is what brings the sweep back for the units it did not reach.
    EXPECT_EQ(sweep->turnEndPending, 1);
    sweep->finish();
}

TEST_F(UnitAttackKit, TheSweepFollowsAUnitThatTookOffIntoTheAirList) {
    UNITINFO* first = gunner(kTank, 4, 2);
    UNITINFO* flier = gunner(kTank, 4, 6);
    auto* sweep = static_cast<TaskCheckAssaults*>(NewCheckAssaultsTask(kKitGreen));
    SmartPointer held(sweep);
    dropReminders();
    sweep->unitCursor = flier;
    // It takes off: out of the mobile list, hovering in the air list.
    SmartPointer keep(flier);
    // Between the two lists the unit belongs to neither, so the reference above has to keep it
    // alive.
    gMobileUnits.remove(flier);
    gAirEffectUnits.append(flier);
    const uint32_t flags = flier->flags;
    // The sweep needs both signs of flight: membership of the air list and the hovering flag,
    // since it takes up only hovering units there.
    flier->flags |= kHovering;
    sweep->unitDestroyed(flier);  // the cursor moves on as when its unit leaves the game
    EXPECT_EQ(sweep->cursor(), nullptr) << "found in the air list, where no unit follows it";
    // With the flier gone this is the last green unit in the mobile list, so stepping past it must
    // cross over into the air list.
    sweep->unitCursor = first;
    sweep->unitDestroyed(first);
    EXPECT_EQ(sweep->cursor(), flier) << "after the mobile units, the hovering ones";
    // The flier goes back to its old list with its old flags, so that the teardown finds the units
    // as they were set up.
    gAirEffectUnits.remove(flier);
    gMobileUnits.append(flier);
    flier->flags = flags;
    sweep->finish();
}

}  // namespace
