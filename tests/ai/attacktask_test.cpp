// The attack task: its phases as a table of scripted visibility, points and leader; the
// target review (which targets stay, which join, when attacks merge, the support point);
// the leader, the spotter and the scan it needs; and the square searches of the force's
// moves on tiny fixtures.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "ai/unitrequests.h"
#include "tests/ai/movingkit.h"
#include "world/attackrules.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


// Builds attacks of green on red units and drives single steps of them by hand. attack() creates
// the task and activates a kill task, recruit() gives that kill task a unit, and a test then sets
// phase, sight or leader directly before calling the method it examines. The attacks are held in
// fAttacks, so they stay readable after they end. Census, scores and planner are global and are
// restored in TearDown.
class AttackKit : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // The whole census is copied in one piece, all teams together, because tests clear it and
        // set producible types freely.
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        for (int t = 0; t < kTeamSlotCount; ++t) fScores[t] = gTeams[t].score;
        gComputerPlayers[kKitGreen].targetTeam = kKitRed;
    }
    void TearDown() override {
        // Many tests have already finished their attacks by now, so finish() has to bear being
        // called twice. It runs before the task manager and the planner's slots are emptied.
        for (SmartPointer& attack : fAttacks) attack.as<TaskAttack>()->finish();
        fAttacks.clear();
        dropReminders();
        gTaskManager.clear();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        for (int t = 0; t < kTeamSlotCount; ++t) gTeams[t].score = fScores[t];
        for (SmartPointer& slot : gComputerPlayers[kKitGreen].attackSlots) slot = nullptr;
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        MovingKit::TearDown();
    }
    /** An attack of green on the target, held by the test, with its current kill task. */
    TaskAttack* attack(UNITINFO* target, int16_t priority = 7168) {
        // Set before the attack is built, so that the square green has on record agrees with where
        // the target really stands.
        target->combat_footprints[kKitGreen].square = PackSquare(target->grid_x, target->grid_y);
        fAttacks.emplace_back(new TaskAttack(target, kKitGreen, priority));
        TaskAttack* made = fAttacks.back().as<TaskAttack>();
        // Without this the list of active kill tasks would have no head for killOf() to return.
        made->pickCurrentKillTask();
        return made;
    }
    // Takes the head of the list, so it means the first target's kill task. It needs at least one
    // active kill task: after the last target is dropped it must not be used.
    static TaskKillUnit* killOf(TaskAttack* attack) { return static_cast<TaskKillUnit*>(attack->activeKillTasks.headItem()); }
    /** A green unit working for the attack's first kill task. */
    static UNITINFO* recruit(TaskAttack* attack, int32_t type, int x, int y) {
        UNITINFO* unit = mover(type, kKitGreen, x, y);
        // The unit now works for the kill task, not for the attack itself. Tests use this to see a
        // move: once the unit is on its way, its current task is no longer the kill task.
        killOf(attack)->addUnit(unit);
        return unit;
    }
    std::vector<SmartPointer> fAttacks;
    UnitCensus fCensus[kCensusTeamCount];
    int16_t fScores[kTeamSlotCount] = {};
};

// Phases -----------------------------------------------------------------------------------

TEST_F(AttackKit, PhasesFollowSightPointsAndTheLeader) {
    // Each row sets a starting phase and its conditions, then makes one call of updatePhase(). The
    // rows also fix which condition wins: too few points sends a transport advance back to
    // waiting, but an engaged unit within reach goes on firing despite the same shortage.
    struct Case {
        const char* name;
        int32_t from;
        bool targetSeen;
        bool enough;        // gathered points reach the needed ones
        bool unitNear;      // a recruit stands within reach of the target
        bool groupSeen;     // red sees a recruit
        bool leaderArrived;
        int32_t expected;
    } cases[] = {
        {"init waits", ATTACK_INIT, true, false, false, false, false, ATTACK_WAIT},
        {"enough points gather", ATTACK_WAIT, false, true, false, false, false, ATTACK_GATHER},
        {"too few points wait again", ATTACK_ADVANCE_TRANSPORT, true, false, false, false, false, ATTACK_WAIT},
        {"an engaged unit in range keeps firing", ATTACK_ENGAGE, true, false, true, true, false, ATTACK_ENGAGE},
        {"an arrived leader advances", ATTACK_GATHER, false, true, false, false, true, ATTACK_ADVANCE},
        {"a waiting leader does not", ATTACK_GATHER, false, true, false, false, false, ATTACK_GATHER},
        {"a unit within reach searches", ATTACK_ADVANCE, false, true, true, true, false, ATTACK_SEARCH},
        {"an unseen search advances again", ATTACK_SEARCH, false, true, false, false, false, ATTACK_ADVANCE},
        {"a seen target is engaged", ATTACK_BOLD_SEARCH, true, true, true, true, false, ATTACK_ENGAGE},
        {"a lost target is searched", ATTACK_ENGAGE, false, true, true, true, false, ATTACK_SEARCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNITINFO* target = mover(kTank, kKitRed, 12, 12);
        TaskAttack* raid = attack(target);
        // Near is (11, 12), one square from the target at (12, 12); otherwise the tank stands at
        // (2, 2), ten columns and ten rows away.
        UNITINFO* tank = recruit(raid, kTank, c.unitNear ? 11 : 2, c.unitNear ? 12 : 2);
        target->visible_to[kKitGreen] = c.targetSeen ? 1 : 0;
        tank->visible_to[kKitRed] = c.groupSeen ? 1 : 0;
        // The destination is the unit's own square, so it counts as standing there and not as
        // being under way to somewhere else.
        tank->AI_destination_x = tank->grid_x, tank->AI_destination_y = tank->grid_y;
        killOf(raid)->pointsNeeded = 1;
        killOf(raid)->pointsGathered = c.enough ? 1 : 0;
        // Replaces the 1 set above: with 0 of 30000 points the force is plainly too weak, while
        // the other rows have 1 of 1 and just meet the need.
        if (!c.enough) killOf(raid)->pointsNeeded = 30000;
        raid->phase = c.from;
        raid->chooseLeader();
        // Set after chooseLeader(), so that choosing a leader cannot overwrite the row's value.
        raid->leaderArrived = c.leaderArrived ? 1 : 0;
        // Without sight a hidden target would mean waiting whatever else the row says, as the next
        // test shows, so this must hold for the rows to test their own condition.
        ASSERT_TRUE(raid->hasSight()) << "a Tank sees as far as a Tank fires";
        raid->updatePhase();
        EXPECT_EQ(raid->phase, c.expected);
        // The attack ends before its units are removed, since it refers to both the target and the
        // tank.
        raid->finish();
        dropReminders();
        remove(tank);
        remove(target);
    }
}

TEST_F(AttackKit, AHiddenTargetWithoutSightMeansWaiting) {
    UNITINFO* target = mover(kTank, kKitRed, 12, 12);
    TaskAttack* raid = attack(target);
    UNITINFO* tank = recruit(raid, kTank, 2, 2);
    // The tank gets its own copy of the values before the scan is changed, so that nothing else
    // holding the same object becomes short-sighted too.
    tank->base_values = new UnitValues(*tank->base_values.as<UnitValues>());
    tank->base_values.as<UnitValues>()->scan = 1;  // a short-sighted tank
    target->visible_to[kKitGreen] = 0;
    raid->phase = ATTACK_ADVANCE;
    EXPECT_FALSE(raid->hasSight());
    raid->updatePhase();
    EXPECT_EQ(raid->phase, ATTACK_WAIT);
    // Finishing the kill task from outside must reach the attack: with no target left it ends
    // itself and keeps no empty shell of a task.
    killOf(raid)->finish();
    EXPECT_TRUE(raid->ended) << "the last kill task gone, the attack is abandoned";
    EXPECT_EQ(raid->activeKillTasks.count(), 0);
}

// Targets ----------------------------------------------------------------------------------

TEST_F(AttackKit, TheTargetReviewKeepsDropsAndPrioritises) {
    // Each row reviews an attack with a single target, so dropping that target ends the attack.
    // The base column is checked only for kept targets: 3328 for a threat to the base, 5376 for a
    // leading team's miner, 7168 otherwise.
    struct Case {
        const char* name;
        int32_t type;
        uint8_t team;
        bool nearGreenBuilding;
        bool redScoresHigher;
        bool kept;
        int16_t base;
    } cases[] = {
        {"an enemy building stays", kLightUnitsPlant, kKitRed, false, false, true, 7168},
        {"a building of another team goes though it was first", kLightUnitsPlant, 2, false, false, false, 7168},
        {"a stronger team's mining station is urgent", kMiningStation, kKitRed, false, true, true, 5376},
        {"a weaker team's mining station is not", kMiningStation, kKitRed, false, false, true, 7168},
        {"a tank far from the base goes", kTank, kKitRed, false, false, false, 7168},
        {"a tank that reaches the base is most urgent", kTank, kKitRed, true, false, true, 3328},
        {"an alien stays", kTank, kAlienTeam, false, false, true, 7168},
        {"an enemy Engineer, a builder the planner attacks, stays", kEngineer, kKitRed, false, false, true, 7168},
        {"another team's Engineer goes", kEngineer, 2, false, false, false, 7168},
    };
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    // Red is both hostile and the target team. Team 2 is given neither role here, which is why its
    // buildings and its Engineer are dropped.
    planner.hostileTo[kKitRed] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNITINFO* target = mover(c.type, c.team, 12, 12);
        // The plant stands either right beside the target, where a tank reaches it, or in the far
        // corner, where it doesn't. This is the only difference between the two rows with a red
        // tank.
        UNITINFO* base = place(kPowerPlant, kKitGreen, c.nearGreenBuilding ? 13 : 1, c.nearGreenBuilding ? 12 : 1);
        gTeams[kKitRed].score = c.redScoresHigher ? 50 : 0;
        gTeams[kKitGreen].score = 10;
        TaskAttack* raid = attack(target);
        gTaskManager.addTask(raid);
        raid->refreshTargets();
        EXPECT_EQ(raid->ended != 0, !c.kept) << "the last target dropped ends the attack";
        // The second condition guards killOf(): an attack that ended against expectation has no
        // kill task left, and the row should fail at the check above, not on a missing task.
        if (c.kept && !raid->ended) {
            EXPECT_EQ(raid->basePriority, c.base);
            EXPECT_TRUE(target->combat_footprints[kKitGreen].attackTaskOf() == raid) << "claimed again";
            // The review must hand the new priority down to the kill task; changing only the
            // attack would leave the two out of step.
            EXPECT_EQ(killOf(raid)->priority, c.base);
        } else {
            EXPECT_TRUE(target->combat_footprints[kKitGreen].attackTaskOf() == nullptr);
        }
        raid->finish();
        dropReminders();
        remove(base);
        remove(target);
    }
}

TEST_F(AttackKit, ANearbyArmedEnemyJoinsAndSixTargetsAskForSupportOnce) {
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    UNITINFO* target = mover(kLightUnitsPlant, kKitRed, 8, 8);
    // The plant itself is unarmed, so it is a target but no danger; the tanks around it are the
    // armed enemies that join.
    target->attack = 0;
    std::vector<UNITINFO*> guards;
    for (int i = 0; i < 5; ++i) {
        // The guards stand at (9, 7), (10, 7), (11, 7), (9, 8) and (10, 8), all within three
        // columns and one row of the plant at (8, 8). Each needs its footprint square set, as
        // mover() alone does not record it.
        guards.push_back(mover(kTank, kKitRed, 9 + (i % 3), 7 + i / 3));
        guards.back()->combat_footprints[kKitGreen].square = PackSquare(guards.back()->grid_x, guards.back()->grid_y);
        planner.knownEnemies.append(guards.back());
    }
    // Seven columns and eight rows from the plant, but listed and armed like the guards, so
    // distance alone keeps it out.
    UNITINFO* far = mover(kTank, kKitRed, 15, 0);
    far->combat_footprints[kKitGreen].square = PackSquare(15, 0);
    planner.knownEnemies.append(far);
    TaskAttack* raid = attack(target);
    gTaskManager.addTask(raid);
    // The counter is shared by the whole program, so the test compares with its value before the
    // turn instead of expecting 1.
    const int32_t asked = SupportAttackRequests();
    raid->beginTurn();
    EXPECT_EQ(raid->activeKillTasks.count(), 6) << "the station and its five guards";
    EXPECT_TRUE(far->combat_footprints[kKitGreen].attackTaskOf() == nullptr) << "too far to join";
    for (UNITINFO* guard : guards) EXPECT_TRUE(guard->combat_footprints[kKitGreen].attackTaskOf() == raid);
    EXPECT_EQ(SupportAttackRequests(), asked + 1);
    // The attack still has six targets on the second turn, so only its memory of having asked
    // stops a second request.
    raid->beginTurn();
    EXPECT_EQ(SupportAttackRequests(), asked + 1) << "asked once only";
}

TEST_F(AttackKit, AnAttackMeetingATargetOfALikeAttackMergesIntoIt) {
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    UNITINFO* first = mover(kLightUnitsPlant, kKitRed, 7, 8);
    UNITINFO* second = mover(kLightUnitsPlant, kKitRed, 9, 8);
    // Two rows below and one column beside each of the plants at (7, 8) and (9, 8), so it lies
    // equally near to both attacks.
    UNITINFO* guard = mover(kTank, kKitRed, 8, 10);
    // A private copy again: the longer range belongs to this guard and must not change other
    // tanks.
    guard->base_values = new UnitValues(*guard->base_values.as<UnitValues>());
    guard->base_values.as<UnitValues>()->range = 8;  // a long gun: both stations are near it
    guard->combat_footprints[kKitGreen].square = PackSquare(8, 10);
    planner.knownEnemies.append(guard);
    TaskAttack* keeper = attack(first);
    TaskAttack* joiner = attack(second);
    gTaskManager.addTask(keeper);
    gTaskManager.addTask(joiner);
    planner.attackSlots[0] = keeper;
    planner.attackSlots[1] = joiner;
    // The order matters: the keeper reviews first and claims the guard, so that the joiner then
    // meets a target already held by another attack.
    keeper->refreshTargets();
    ASSERT_TRUE(guard->combat_footprints[kKitGreen].attackTaskOf() == keeper);
    // Both attacks get the same domains, which makes them alike and so able to merge.
    keeper->domainMask = joiner->domainMask = kAttackLand | kAttackAir;
    joiner->refreshTargets();
    EXPECT_TRUE(joiner->ended);
    EXPECT_TRUE(planner.attackSlots[1].isNull()) << "the absorbed attack left its slot";
    EXPECT_TRUE(planner.attackSlots[0].get() == keeper);
    // The keeper now has its own plant, the guard, and the plant taken over from the joiner.
    EXPECT_EQ(keeper->activeKillTasks.count(), 3);
    EXPECT_TRUE(second->combat_footprints[kKitGreen].attackTaskOf() == keeper);
    // An absorbed attack may still be abandoned or finished by others. Neither call may take away
    // the targets that now belong to the keeper.
    joiner->abandon();  // harmless when repeated
    joiner->finish();
    EXPECT_EQ(keeper->activeKillTasks.count(), 3);
    dropReminders();
}

TEST_F(AttackKit, LandOrSeaGoesByTheCounterTypesAndTheForceAtHand) {
    gComputerPlayers[kKitGreen].reset(kKitGreen);
    // The reset above also clears what SetUp put into the planner, so the target team has to be
    // set again.
    gComputerPlayers[kKitGreen].targetTeam = kKitRed;
    // Both a sea type and a land type can be built, so production alone does not settle the choice
    // between land and sea.
    gUnitCensus[kKitGreen].producible[kCorvette] = 1;
    gUnitCensus[kKitGreen].producible[kTank] = 1;
    UNITINFO* tank = mover(kTank, kKitRed, 12, 12);
    TaskAttack* raid = attack(tank);
    EXPECT_TRUE(raid->preferLand()) << "nothing sea-only is sent against a tank";
    raid->finish();
    // Puts water under the turret's square (12, 2), while the first target at (12, 12) stood on
    // land.
    water(0, 0, kMapSide, 5);
    UNITINFO* turret = mover(kGunTurret, kKitRed, 12, 2);
    TaskAttack* naval = attack(turret);
    EXPECT_FALSE(naval->preferLand()) << "a turret in the water, and no land forces or base on its shore";
    // The corvette is in the same water as the turret, so the force at hand must confirm the
    // choice of sea, not turn it round.
    UNITINFO* corvette = mover(kCorvette, kKitGreen, 2, 2);
    EXPECT_FALSE(naval->preferLand()) << "the corvette at hand";
    naval->finish();
    remove(corvette);
}

// Leader and spotter -------------------------------------------------------------------------

TEST_F(AttackKit, WhoMayLead) {
    UNITINFO* target = mover(kTank, kKitRed, 12, 12);
    TaskAttack* raid = attack(target);
    UNITINFO* tank = recruit(raid, kTank, 2, 2);
    const UnitValues* values = tank->base_values.as<UnitValues>();
    target->visible_to[kKitGreen] = 1;
    EXPECT_TRUE(raid->canLead(tank)) << "any unit leads against a seen target";
    // From here the target is hidden, so a leader has to find it, and the unit's own sight begins
    // to matter.
    target->visible_to[kKitGreen] = 0;
    const bool light = values->turns <= 4;
    // The sight needed is the range, or 10 for a slowly built unit with a short range. Range 6 and
    // 9 build turns need a scan of 10, range 6 and 6 turns a scan of 6, range 12 a scan of 12.
    // Working from the live values keeps the test valid when the unit table changes.
    const bool sees = values->scan >= (values->range < 10 && values->turns > 7 ? 10 : values->range);
    EXPECT_EQ(raid->canLead(tank), light || sees) << "a hidden target needs the scan";
    UNITINFO* scout = mover(kScout, kKitGreen, 3, 3);
    raid->spotter = scout;
    EXPECT_FALSE(raid->canLead(tank)) << "with a spotter only the spotter leads a search";
    EXPECT_TRUE(raid->canLead(scout));
    tank->hits = 0;
    // The target is seen again, which by itself would let any unit lead, so the refusal can come
    // only from the missing hits.
    target->visible_to[kKitGreen] = 1;
    EXPECT_FALSE(raid->canLead(tank)) << "a wreck never leads";
    tank->hits = 10;
    // The scout was never given the attack as its task, so it is taken out again before teardown
    // finishes the attack.
    raid->spotter = nullptr;
}

TEST_F(AttackKit, TheNearestLeaderWinsAndTheSpottersDistanceCountsTwice) {
    UNITINFO* target = mover(kTank, kKitRed, 12, 12);
    target->visible_to[kKitGreen] = 1;
    TaskAttack* raid = attack(target);
    // Seven rows from the target, squared 49. The scout is five rows away, squared 25, but as the
    // spotter it counts double, 50, so the tank wins by one.
    UNITINFO* tank = recruit(raid, kTank, 12, 5);   // 49 away
    UNITINFO* scout = mover(kScout, kKitGreen, 12, 7);  // 25 away, counts 50
    raid->spotter = scout;
    // The spotter works for the attack itself, not for a kill task. That is why leaderTask becomes
    // the attack once the scout leads.
    scout->pushTask(raid);
    EXPECT_EQ(raid->chooseLeader(), tank);
    EXPECT_TRUE(raid->leaderTask.get() == killOf(raid));
    EXPECT_NE(tank->dependent_tasks.findNode(raid), nullptr) << "the leader knows the attack waits on it";
    // A leader who can no longer lead is replaced at the next choice, and the attack must then
    // also leave the old leader's dependent tasks, or it would go on waiting for the tank.
    tank->hits = 0;  // the tank cannot lead now
    EXPECT_EQ(raid->chooseLeader(), scout);
    EXPECT_TRUE(raid->leaderTask.get() == raid);
    EXPECT_EQ(tank->dependent_tasks.findNode(raid), nullptr);
    tank->hits = 10;
}

TEST_F(AttackKit, TheNeededScanGoesToAirOrSurfaceByTheTargetsWeapon) {
    struct Case {
        const char* name;
        int32_t type;
        bool air;
    } cases[] = {
        {"a tank cannot hit an AWACS", kTank, false},
        {"a fighter can", kFighter, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the table against the game's own attack rules first; if those changed, the row
        // would fail here and not with a puzzling scan value.
        ASSERT_EQ(CanTypeAttackType(c.type, kAwacs), c.air);
        UNITINFO* target = mover(c.type, kKitRed, 12, 12);
        gUnitCensus[kKitGreen].clear();
        TaskAttack* raid = attack(target);
        const NeededScan needed = raid->getNeededScan();
        // One square more than the target's range, so that it can be seen from outside its fire:
        // range 6 asks for a scan of 7. It is wanted from the air or the surface, and the other
        // value stays 0.
        const int16_t wanted = int16_t(target->base_values.as<UnitValues>()->range + 1);
        EXPECT_EQ(needed.air, c.air ? wanted : 0);
        EXPECT_EQ(needed.surface, c.air ? 0 : wanted);
        raid->finish();
        remove(target);
    }
}

TEST_F(AttackKit, ASpotterIsTakenBeforeOneIsRequested) {
    // The domain decides which types may spot, and the rows come in pairs: with a fitting unit
    // owned it is taken and nothing is requested; with none owned the types are requested in the
    // order listed.
    struct Case {
        const char* name;
        uint32_t domain;
        std::vector<int32_t> owned;
        int32_t taken;                   // -1: none
        std::vector<int32_t> requested;  // in order
    } cases[] = {
        {"land takes its Scout", kAttackLand | kAttackAir, {kScout}, kScout, {}},
        {"land asks for a Scout", kAttackLand | kAttackAir, {}, -1, {kScout}},
        {"sea takes an Escort", kAttackSea | kAttackAir, {kEscort}, kEscort, {}},
        {"sea asks for an Escort and an AWACS", kAttackSea | kAttackAir, {}, -1, {kEscort, kAwacs}},
        {"air asks for AWACS", kAttackAir, {}, -1, {kAwacs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNITINFO* target = mover(kPowerPlant, kKitRed, 12, 12);
        target->attack = 0;
        gUnitCensus[kKitGreen].clear();
        // All four scanning types can be built in each row, so a type that is not requested was
        // passed over because of the domain.
        for (int32_t type : {kScout, kEscort, kAwacs, kScanner}) gUnitCensus[kKitGreen].producible[type] = 1;
        std::vector<UNITINFO*> mine;
        for (int32_t type : c.owned) {
            mine.push_back(mover(type, kKitGreen, 2, 2 + int(mine.size())));
            // The count is set by hand beside creating the unit, because the census was just
            // cleared and has to agree with what green owns.
            gUnitCensus[kKitGreen].count[type] = 1;
        }
        TaskAttack* raid = attack(target);
        // Overrides the domain the attack found for itself, and must come before findSpotter(),
        // which goes by it.
        raid->domainMask = c.domain;
        raid->findSpotter();
        EXPECT_EQ(raid->spotterUnit() ? raid->spotterUnit()->unit_type : -1, c.taken);
        if (raid->spotterUnit()) EXPECT_EQ(CurrentTaskOf(raid->spotterUnit()), raid);
        std::vector<int32_t> asked;
        for (int i = 0; i < raid->requestedTypes.count(); ++i) asked.push_back(raid->requestedTypes.at<int32_t>(i));
        EXPECT_EQ(asked, c.requested);
        // The spotter search runs repeatedly in an attack's life; a type already on the list must
        // not be requested again.
        raid->findSpotter();
        EXPECT_EQ(raid->requestedTypes.count(), int16_t(c.requested.size())) << "each type asked for once";
        raid->finish();
        dropReminders();
        gTaskManager.clear();
        for (UNITINFO* unit : mine) remove(unit);
        remove(target);
    }
}

// Two attacks of one base priority whose kill tasks are much more urgent than it: each one's
// comparison window finds the other less urgent, so neither may take the other's spotter
// (they took it back and forth without end, each loss starting the loser's turn again). A
// spotter held by a plainly less urgent attack is still taken.
TEST_F(AttackKit, AnAttackTakesNoSpotterFromAnAttackAsUrgentAsItself) {
    gUnitCensus[kKitGreen].clear();
    gUnitCensus[kKitGreen].producible[kScout] = 1;
    gUnitCensus[kKitGreen].count[kScout] = 1;
    UNITINFO* scout = mover(kScout, kKitGreen, 2, 2);
    UNITINFO* first = mover(kPowerPlant, kKitRed, 12, 12);
    UNITINFO* second = mover(kPowerPlant, kKitRed, 18, 18);
    first->attack = second->attack = 0;
    TaskAttack* holding = attack(first);
    TaskAttack* other = attack(second);
    // The kill tasks at 3577 are far more urgent than the base priority of 7168. This gap makes
    // each attack see the other as less urgent when it compares.
    for (TaskAttack* raid : {holding, other}) {
        raid->domainMask = kAttackLand | kAttackAir;
        killOf(raid)->priority = 3577;
    }
    ASSERT_EQ(holding->getPriority(), other->getPriority());
    // These two checks prove that the trap is set: the priorities are equal, yet both comparisons
    // come out above 0. Judged by the comparison alone, each attack could take the scout from the
    // other.
    ASSERT_GT(holding->comparePriority(other->getPriority()), 0) << "the base priority's window";
    ASSERT_GT(other->comparePriority(holding->getPriority()), 0);
    holding->findSpotter();
    ASSERT_EQ(holding->spotterUnit(), scout);
    other->findSpotter();
    EXPECT_EQ(holding->spotterUnit(), scout);
    EXPECT_EQ(other->spotterUnit(), nullptr);
    // A less urgent attack's spotter is taken.
    TaskAttack* urgent = attack(mover(kPowerPlant, kKitRed, 22, 4), 3000);
    urgent->domainMask = kAttackLand | kAttackAir;
    urgent->findSpotter();
    EXPECT_EQ(urgent->spotterUnit(), scout);
    EXPECT_EQ(holding->spotterUnit(), nullptr);
    dropReminders();
}

// Square searches --------------------------------------------------------------------------------

TEST_F(AttackKit, AStepTowardsTheGoalAvoidsThreatsAndReservedSquares) {
    UNITINFO* target = mover(kTank, kKitRed, 14, 8);
    target->visible_to[kKitGreen] = 1;
    TaskAttack* raid = attack(target);
    UNITINFO* tank = recruit(raid, kTank, 1, 8);
    raid->phase = ATTACK_ADVANCE;
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
    // The first index is the column, the second the row. The reserved square (8, 8) lies on the
    // straight line from the tank at (1, 8) to the goal at (11, 8), so the step has to avoid it on
    // purpose.
    planner.exploredMap[8][8] |= kSquareZoneReserved;
    EXPECT_TRUE(raid->stepTowards(killOf(raid), tank, PackSquare(11, 8), kCautionNormal));
    const int x = tank->AI_destination_x, y = tank->AI_destination_y;
    EXPECT_FALSE(x == 8 && y == 8) << "a reserved square";
    // The tank starts ten columns from the goal. The test asks only for a gain, not for a certain
    // square, because several squares may serve equally well.
    EXPECT_LT(StepDistance(11 - x, 8 - y), StepDistance(11 - 1, 0)) << "nearer the goal";
    EXPECT_NE(CurrentTaskOf(tank), killOf(raid)) << "it is on its way";
    gTaskManager.clear();
    dropReminders();
}

TEST_F(AttackKit, TheStagingSquareIsOnTheLeadersOwnGroundOutOfSight) {
    struct Case {
        const char* name;
        int32_t type;
        bool hidden;
        int x, y;  // the leader
    } cases[] = {
        {"a land leader, seen", kTank, false, 1, 8},
        {"a land leader, hidden", kTank, true, 1, 8},
        {"a sea leader", kEscort, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        water(0, 0, kMapSide, 4);
        UNITINFO* target = mover(kTank, kKitRed, 14, 8);
        target->visible_to[kKitGreen] = c.hidden ? 0 : 1;
        // For the sea leader the target is moved up into the strip of water, row 2, before the
        // attack is built, so that ships can approach it.
        if (c.type == kEscort) target->grid_y = 2, target->combat_footprints[kKitGreen].square = PackSquare(14, 2);
        TaskAttack* raid = attack(target);
        UNITINFO* head = recruit(raid, c.type, c.x, c.y);
        // Red does not see the leader at the start, so its position has not been given away before
        // it moves to the staging square.
        head->visible_to[kKitRed] = 0;
        raid->phase = ATTACK_GATHER;
        raid->domainMask = c.type == kEscort ? kAttackSea | kAttackAir : kAttackLand | kAttackAir;
        if (c.hidden) {
            // Red sees the eastern half.
            for (int x = 8; x < kMapSide; ++x) {
                // The counts lie row by row in one flat array: square (8, 2) is at 2 * kMapSide +
                // 8. Red sees columns 8 and up, so the staging square must be in a column below 8.
                for (int y = 0; y < kMapSide; ++y) gTeams[kKitRed].sight_counts[size_t(y) * kMapSide + size_t(x)] = 1;
            }
        }
        raid->findStagingSquare(head, kCautionHighest);
        const int sx = head->AI_destination_x, sy = head->AI_destination_y;
        EXPECT_NE(sx, head->grid_x) << "it moves on";
        const uint8_t terrain = GetTerrain(sx, sy);
        // A leader must stay on ground it can use: the Escort on water, the tank on land, even
        // where the other kind would be nearer to the target.
        EXPECT_EQ(terrain, c.type == kEscort ? kTerrainWater : kTerrainLand);
        if (c.hidden) EXPECT_LT(sx, 8) << "out of red's sight";
        // Cleared for the next row, which would otherwise inherit red's sight over the eastern
        // half.
        std::fill(gTeams[kKitRed].sight_counts.begin(), gTeams[kKitRed].sight_counts.end(), uint8_t(0));
        raid->finish();
        dropReminders();
        remove(head);
        remove(target);
        water(0, 0, 0, 0);
        for (uint8_t& square : gTerrainMap) square = kTerrainLand;
    }
}

TEST_F(AttackKit, FollowersStepWhenFarAndTakeAFormationSquareWhenNear) {
    UNITINFO* target = mover(kTank, kKitRed, 15, 15);
    target->visible_to[kKitGreen] = 1;
    TaskAttack* raid = attack(target);
    UNITINFO* head = recruit(raid, kTank, 8, 8);
    // Leader and leader task are set together by hand: the two belong to each other, and the
    // leader's task here is the kill task it was recruited for.
    raid->leader = head;
    raid->leaderTask = killOf(raid);
    // With no speed left the leader cannot move on, so its destination (8, 8) stays the fixed
    // point the followers gather around.
    head->speed = 0;  // the leader stays put
    head->AI_destination_x = 8, head->AI_destination_y = 8;
    UNITINFO* near = recruit(raid, kTank, 5, 8);
    raid->findFormationSquare(near);
    const int fx = near->AI_destination_x, fy = near->AI_destination_y;
    EXPECT_LE(StepDistance(fx - 8, fy - 8), 3) << "beside the leader's destination";
    // The leader is going to be on that square, so a follower sent there would be blocked by it.
    EXPECT_FALSE(fx == 8 && fy == 8) << "not the leader's own square";
    // A second follower leaves the first one's formation square alone.
    UNITINFO* other = recruit(raid, kTank, 5, 9);
    raid->findFormationSquare(other);
    EXPECT_FALSE(other->AI_destination_x == fx && other->AI_destination_y == fy);
    // A follower slower than half its step distance to the leader steps straight on.
    UNITINFO* far = recruit(raid, kTank, 1, 0);
    far->base_values = new UnitValues(*far->base_values.as<UnitValues>());
    // The follower is seven columns and eight rows from the leader with a speed of 2, far beyond
    // what it covers in a turn, so it takes a plain step and looks for no formation square yet.
    far->base_values.as<UnitValues>()->speed = 2;
    raid->phase = ATTACK_ADVANCE;
    near->AI_destination_x = 0, near->AI_destination_y = 0;
    EXPECT_TRUE(raid->orderUnit(killOf(raid), far));
    EXPECT_NE(CurrentTaskOf(far), killOf(raid)) << "it is on its way";
    EXPECT_LT(StepDistance(far->AI_destination_x - 8, far->AI_destination_y - 8), StepDistance(7, 8));
    gTaskManager.clear();
    dropReminders();
}

TEST_F(AttackKit, AnEngagingUnitFollowsTheLeaderWhenItsBestAttackSquareIsTooDangerous) {
    seesAll(kKitRed);
    UNITINFO* turret = mover(kGunTurret, kKitRed, 12, 8);
    turret->visible_to[kKitGreen] = 1;
    // Fully loaded, so that the turret counts as able to fire with everything it has.
    turret->shots = uint8_t(turret->base_values.as<UnitValues>()->rounds);
    turret->attack = 120;  // its fire makes every square it reaches deadly
    // Has to follow the changes to the shots and the attack, so that the footprints reflect the
    // new strength.
    turret->updateCombatFootprints();
    TaskAttack* raid = attack(turret);
    UNITINFO* head = recruit(raid, kTank, 2, 2);
    UNITINFO* tank = recruit(raid, kTank, 2, 8);
    raid->leader = head;
    raid->leaderTask = killOf(raid);
    head->AI_destination_x = 2, head->AI_destination_y = 2;
    raid->phase = ATTACK_ENGAGE;
    AttackSquareFinder finder(tank, false);
    const int16_t speed = tank->base_values.as<UnitValues>()->speed, range = tank->base_values.as<UnitValues>()->range;
    // The search reaches as far as the unit can drive and then fire, unless that sum is 10 or
    // more; then only the range is used. Speed 5 and range 4 give 9, whose square 81 is below 100;
    // speed 6 and range 4 give 100, so the radius is 4.
    const int16_t radius = (speed + range) * (speed + range) >= 100 ? range : int16_t(speed + range);
    ASSERT_TRUE(finder.find(PackSquare(12, 8), radius));
    // Together with the check above this shows why the unit holds back: a firing square does
    // exist, but it is too dangerous. With no square at all the test would prove something else.
    ASSERT_GT(finder.bestThreat, 8) << "every square in reach of the turret is under its fire";
    head->speed = 0;  // the leader stays put
    raid->orderUnit(killOf(raid), tank);
    // The tank starts six rows below the leader's destination (2, 2), so any smaller distance
    // means it drew closer to the leader instead of heading for the turret.
    EXPECT_LT(StepDistance(tank->AI_destination_x - 2, tank->AI_destination_y - 2), StepDistance(0, 6))
        << "it follows the leader";
    gTaskManager.clear();
    dropReminders();
}

// Support -----------------------------------------------------------------------------------

/** Type-24 tasks the manager lists whose parent is the task. */
int requestsOf(const Task* task) {
    int n = 0;
    for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
        Task* listed = node->item.as<Task>();
        // Matching the parent leaves out requests made for other tasks, so a test can count what
        // one support task has open.
        n += listed->getType() == kTaskObtainUnits && listed->parent.get() == task;
    }
    return n;
}

TEST_F(AttackKit, TheSupportAsksARepairUnitOnlyForALandAttackAndAgainWhenTheRequestEndsEmpty) {
    UNITINFO* target = mover(kTank, kKitRed, 12, 12);
    TaskAttack* raid = attack(target);
    recruit(raid, kTank, 2, 2);
    // The Repair Unit can be built from the start, so when no request follows, the reason is the
    // domain.
    gUnitCensus[kKitGreen].producible[kRepairUnit] = 1;
    // The smart pointer keeps the support task alive to the end of the test, so its fields can
    // still be read after finish().
    SmartPointer held(new TaskSupportAttack(raid, kSupportAttackPriority));
    auto* support = held.as<TaskSupportAttack>();
    char text[32];
    EXPECT_STREQ(support->getStatusText(text), "Support attack.");
    EXPECT_TRUE(support->isNeeded());
    // The three domains without land must leave no trace, neither a wished type nor a listed
    // request.
    for (uint32_t domain : {kAttackSea, kAttackAir, kAttackSea | kAttackAir}) {
        support->review(domain);
        EXPECT_EQ(support->requestedSupportType, -1) << "domain " << domain;
        EXPECT_EQ(requestsOf(support), 0);
    }
    support->review(kAttackLand | kAttackAir);
    EXPECT_EQ(support->requestedSupportType, kRepairUnit);
    EXPECT_EQ(support->supportDomain, kAttackLand | kAttackAir);
    support->review(kAttackLand);
    EXPECT_EQ(requestsOf(support), 1) << "one request at a time";
    // The request ends without a Repair Unit: the next review asks again.
    TaskObtainUnits* request = AsUnitRequest(support->request.as<Task>());
    ASSERT_NE(request, nullptr);
    // Emptying the wish list before the turn ends makes the request finish without having brought
    // a unit. The support has to notice this and go back to -1, or it would wait forever for a
    // request that is gone.
    request->wishList.data()->clear();
    request->endTurn();
    EXPECT_EQ(support->requestedSupportType, -1);
    EXPECT_EQ(requestsOf(support), 0);
    support->review(kAttackLand);
    EXPECT_EQ(support->requestedSupportType, kRepairUnit);
    EXPECT_EQ(requestsOf(support), 1);
    // A Repair Unit joining ends the wish; without the attack a unit is let go at once.
    UNITINFO* repairer = mover(kRepairUnit, kKitGreen, 3, 3);
    support->addUnit(repairer);
    EXPECT_EQ(support->requestedSupportType, -1);
    EXPECT_EQ(CurrentTaskOf(repairer), support);
    EXPECT_EQ(repairer->AI_destination_x, 0);
    // The request from the second asking is still the support's own, so finishing must end it as
    // well as release the repairer; otherwise a unit would be obtained for nobody.
    support->finish();
    EXPECT_EQ(CurrentTaskOf(repairer), nullptr) << "released";
    EXPECT_EQ(requestsOf(support), 0) << "its request ends with it";
    EXPECT_FALSE(support->isNeeded());
    UNITINFO* late = mover(kRepairUnit, kKitGreen, 4, 3);
    // A unit may still arrive after the support has finished. It must not be kept, as nobody would
    // release it later.
    support->addUnit(late);
    EXPECT_EQ(support->units.count(), 0);
    gTaskManager.clear();
    dropReminders();
}

TEST_F(AttackKit, AnArmedSpotterWithoutASquareToFireFromStaysTheSpotter) {
    // The only water is a small corner pond, which confines the Escort there, far from a target at
    // (15, 15).
    water(0, 0, 2, 2);
    UNITINFO* target = mover(kTank, kKitRed, 15, 15);  // far inland: no water square reaches it
    target->visible_to[kKitGreen] = 1;
    TaskAttack* raid = attack(target);
    UNITINFO* head = recruit(raid, kTank, 8, 8);
    raid->leader = head;
    raid->leaderTask = killOf(raid);
    UNITINFO* escort = mover(kEscort, kKitGreen, 0, 0);
    // The case needs an armed spotter; an unarmed one would have no firing square to look for.
    if (escort->attack == 0) escort->attack = 10;
    raid->spotter = escort;
    escort->pushTask(raid);
    raid->phase = ATTACK_ENGAGE;
    AttackSquareFinder finder(escort, false);
    const UnitValues* values = escort->base_values.as<UnitValues>();
    // Confirms the premise: even driving at full speed and then firing at full range, the Escort
    // finds no square to attack from.
    ASSERT_FALSE(finder.find(PackSquare(15, 15), int16_t(values->speed + values->range)));
    // The attack itself is passed as the unit's task, not a kill task, because that is whom a
    // spotter works for.
    raid->orderUnit(raid, escort);
    EXPECT_EQ(raid->spotterUnit(), escort) << "let go, the attack would take it back at once, and again";
    EXPECT_EQ(CurrentTaskOf(escort), raid);
    gTaskManager.clear();
    dropReminders();
}

TEST_F(AttackKit, TheSupportLetsGoOfUnitsOutsideTheDomainOrSeeingFartherThanTheForce) {
    UNITINFO* target = mover(kTank, kKitRed, 12, 12);
    TaskAttack* raid = attack(target);
    recruit(raid, kTank, 2, 2);
    // The tank is the only recruit, so the force's best scan is that one tank's, and the units
    // below are measured against it.
    const int16_t best = raid->getBestScan();
    ASSERT_GT(best, 0);
    SmartPointer held(new TaskSupportAttack(raid, kSupportAttackPriority));
    auto* support = held.as<TaskSupportAttack>();
    // A unit whose needed sight the force's scan does not meet, and one whose it does.
    UNITINFO* farSighted = nullptr;
    UNITINFO* fitting = nullptr;
    // Tries types until one unit needs more sight than the force has and one doesn't, and removes
    // the rest. Choosing by value instead of naming types keeps the test valid if the unit table
    // changes.
    for (int32_t type : {kTank, kAssaultGun, kRocketLauncher, kMissileCrawler, kScout, kRepairUnit, kScanner}) {
        UNITINFO* unit = mover(type, kKitGreen, 4, 4 + (type % 8));
        if (!farSighted && NeededSightOf(unit) > best) {
            farSighted = unit;
        } else if (!fitting && NeededSightOf(unit) <= best) {
            fitting = unit;
        } else {
            remove(unit);
        }
    }
    ASSERT_NE(farSighted, nullptr);
    ASSERT_NE(fitting, nullptr);
    support->addUnit(farSighted);
    support->addUnit(fitting);
    // Both candidates are land units, so in a land attack only the needed sight can separate them,
    // and the one beyond the force's scan is let go.
    support->review(kAttackLand);
    EXPECT_EQ(support->units.count(), 1);
    EXPECT_EQ(support->units.headItem(), fitting);
    EXPECT_NE(CurrentTaskOf(farSighted), support);
    // The fitting unit stayed a moment ago; now only the domain has changed, so its leaving is due
    // to that.
    support->review(kAttackSea);
    EXPECT_EQ(support->units.count(), 0) << "a land unit leaves a sea attack's support";
    support->finish();
    gTaskManager.clear();
    dropReminders();
}

TEST_F(AttackKit, NeededSightFollowsBuildTurnsRangeAndStealth) {
    // The rule by hand against each type's values.
    for (int32_t type : {kTank, kScout, kRocketLauncher, kMissileCrawler, kSubmarine, kInfiltrator, kFighter}) {
        UNITINFO* unit = mover(type, kKitGreen, 5, 5);
        const UnitValues* v = unit->base_values.as<UnitValues>();
        ASSERT_NE(v, nullptr);
        int16_t expected = v->range;
        // The order of the branches matters. A unit built in 4 turns or fewer needs its own scan,
        // even if its range is long. Next, a range of 10 or more, or being a Submarine, means the
        // range counts. Only then do 8 or more build turns raise the need to 10: range 6 with 9
        // turns gives 10, with 6 turns it stays 6.
        if (v->turns <= 4) {
            expected = v->scan;
        } else if (v->range >= 10 || type == kSubmarine) {
            expected = v->range;
        } else if (v->turns >= 8) {
            expected = 10;
        }
        EXPECT_EQ(NeededSightOf(unit), expected) << gUnitTypes[type].singularName;
        // Only these units can be affected by stealth, which cancels the raise to 10: range 6 with
        // 9 turns falls back from 10 to 6. The others already go by scan or range in the earlier
        // branches.
        if (v->turns > 4 && v->range < 10 && type != kSubmarine) {
            unit->status |= kStatusStealthy;
            EXPECT_EQ(NeededSightOf(unit), v->range) << "stealthy " << gUnitTypes[type].singularName;
        }
        remove(unit);
    }
}

}  // namespace

