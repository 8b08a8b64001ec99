/*
 * Follows a shot from the aimed state to its effects: recoil, spent movement, damage, missiles,
 * splash, gas clouds and burning trees. fireStep fires when called in STATE_AIMED, and later calls
 * count the recoil down until the unit returns to its stacked orders. A direct shot lands at the
 * end of the recoil, while a rocket launcher sends out a missile unit half way through, which does
 * its damage in missileImpact. Many tests call a single step on units placed by hand; the last one
 * drives the chain with pass().
 */
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/orderstate.h"
#include "world/damage.h"
#include "world/explosions.h"
#include "world/firing.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

#include "tests/world/worldkit.h"

namespace {


class UnitFiring : public WorldKit {
protected:
    // Gives null when no such unit is on the square, so tests use it to show both that a unit is
    // there and that it is gone.
    static UNITINFO* firstOfType(int16_t x, int16_t y, int32_t type) {
        for (UNITINFO* u : unitsAt(x, y)) {
            if (u->unit_type == type) return u;
        }
        return nullptr;
    }
    static UnitValues* valuesOf(UNITINFO* u) { return u->base_values.as<UnitValues>(); }
    /** A red Biobomb Pod's missile standing on the square of a green Tank, aimed at it. */
    static SmartPointer podMissileOnTank(UNITINFO*& target) {
        UNITINFO* pod = place(kBiobombPod, kKitRed, 1, 1);
        target = place(kTank, kKitGreen, 6, 6);
        // The caller gets the SmartPointer, so the missile object stays alive while its own impact
        // takes it off the map.
        SmartPointer missile = CreateUnit(kAlienMissile, kKitRed, 6, 6, 0, kNoUnitId, false);
        missile.as<UNITINFO>()->parent_unit = pod;
        missile.as<UNITINFO>()->fire_target = target;
        return missile;
    }
};

}  // namespace

TEST_F(UnitFiring, RecoilFollowsTheFiringFrames) {
    const struct { int32_t type; int16_t frames; uint8_t recoil; } cases[] = {
        {kAntiAircraftTurret, 2, 18},
        {kIncubator, 1, 6},
        {kTank, 3, 9},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(c.type, kKitRed, 3, 3, ORDER_FIRE, STATE_AIMED);
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        // A frame is eight images, so 3 frames put the death base 24 past the firing base. The
        // recoil is a factor of the type times the frames: 9 x 2 = 18 for the turret, 6 x 1 = 6
        // for the incubator, 3 x 3 = 9 for the tank.
        u->death_image_base = int16_t(u->firing_image_base + 8 * c.frames);
        u->fireStep();
        EXPECT_EQ(u->recoil_delay, c.recoil) << c.type;
        EXPECT_EQ(u->state, STATE_SHOOTING) << c.type;
        remove(u);
    }
}

TEST_F(UnitFiring, EachShotTakesItsShareOfMovement) {
    for (const uint8_t moveAndFire : {uint8_t(0), uint8_t(1)}) {
        UNITINFO* u = place(kFighter, kKitRed, 3, 3);
        ASSERT_EQ(valuesOf(u)->rounds, 3);
        u->max_speed = 12;
        u->speed = 12;
        u->shots = 3;
        u->move_and_fire = moveAndFire;
        // With 3 rounds a shot costs a third of max_speed, 12 / 3 = 4, so speed runs 8, 4, 0. A
        // unit that may move and fire keeps its 12.
        const uint8_t expected[] = {8, 4, 0};
        for (uint8_t speedAfter : expected) {
            // A shot leaves the unit in STATE_SHOOTING, so without this the next fireStep would
            // run the recoil down instead of firing.
            u->resetOrders(ORDER_FIRE, STATE_AIMED);
            u->fireStep();
            EXPECT_EQ(u->speed, moveAndFire ? 12 : speedAfter);
        }
        EXPECT_EQ(u->shots, 0);
        remove(u);
    }
}

TEST_F(UnitFiring, ShotEndsWithTheHitAndThePriorOrders) {
    UNITINFO* shooter = place(kTank, kKitRed, 2, 2, ORDER_FIRE, STATE_AIMED);
    UNITINFO* target = place(kTank, kKitGreen, 5, 2);
    stack(shooter, {{ORDER_AWAIT, STATE_READY}});
    shooter->fire_target = target;
    shooter->FireOn_grid_x = 5;
    shooter->FireOn_grid_y = 2;
    // Shield and hits are added up, since damage taken by the shield alone would leave hits
    // unchanged.
    const int before = target->hits + target->shield_strength;
    shooter->fireStep();
    int steps = 0;
    while (shooter->orders == ORDER_FIRE && steps < 20) {
        shooter->fireStep();
        ++steps;
    }
    EXPECT_EQ(steps, 3);  // recoil 3 counts down to 1, then the shot lands
    EXPECT_EQ(shooter->orders, ORDER_AWAIT);
    EXPECT_LT(target->hits + target->shield_strength, before);
    EXPECT_TRUE(shooter->fire_target.isNull());
    EXPECT_TRUE(IsUnitInList(gReactionMovers[kKitRed], shooter));
}

TEST_F(UnitFiring, MissileLaunchesHalfWayThroughTheRecoil) {
    // The launcher stands at (3, 3). For a target on the next square the missile starts on the
    // launcher's own square, x = 3; for one three squares off it starts one square ahead, at x =
    // 4.
    const struct { int16_t targetX; int16_t startX; } cases[] = {{4, 3}, {6, 4}};
    for (const auto& c : cases) {
        UNITINFO* launcher = place(kRocketLauncher, kKitRed, 3, 3, ORDER_FIRE, STATE_AIMED);
        stack(launcher, {{ORDER_AWAIT, STATE_READY}});
        launcher->FireOn_grid_x = c.targetX;
        launcher->FireOn_grid_y = 3;
        launcher->fireStep();  // recoil 3
        EXPECT_EQ(gEffectUnits.count(), 0);
        launcher->fireStep();  // recoil 2 = (3 + 1) / 2: away it goes
        ASSERT_EQ(gEffectUnits.count(), 1);
        auto* missile = static_cast<UNITINFO*>(gEffectUnits.headItem());
        EXPECT_EQ(missile->unit_type, kMissile);
        EXPECT_EQ(missile->grid_x, c.startX) << c.targetX;
        EXPECT_EQ(missile->MoveTo_grid_x, c.targetX);
        EXPECT_EQ(missile->parent_unit.get(), launcher);
        EXPECT_EQ(missile->orders, ORDER_MOVE);
        EXPECT_EQ(missile->id, kNoUnitId);
        // The next case expects no effect units before its own launch, so the missile has to go as
        // well as the launcher.
        RemoveUnit(missile);
        remove(launcher);
    }
}

TEST_F(UnitFiring, MissileImpactHitsAndBiobombsLeaveAGasCloud) {
    UNITINFO* target = nullptr;
    SmartPointer missileRef = podMissileOnTank(target);
    auto* missile = missileRef.as<UNITINFO>();
    const int16_t armor = target->armor;
    missile->missileImpact();
    EXPECT_LT(target->armor, armor);  // the pod's weapon strips armor
    EXPECT_NE(firstOfType(6, 6, kGasCloud), nullptr);
    EXPECT_EQ(firstOfType(6, 6, kAlienMissile), nullptr);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitFiring, AMissileLaunchedAtTheSquareItStandsOnStrikesAtOnce) {
    // An aircraft over its target: the missile starts on the square it is aimed at. It has no
    // flight to make and strikes in its first move step, rather than wait there (a shot in
    // flight holds every computer team's turn).
    UNITINFO* target = nullptr;
    SmartPointer missileRef = podMissileOnTank(target);
    auto* missile = missileRef.as<UNITINFO>();
    // The target square is the missile's own, so the move has no step to take and one
    // ProcessUnitOrders call must do the whole strike.
    missile->MoveTo_grid_x = 6;
    missile->MoveTo_grid_y = 6;
    missile->setOrders(ORDER_MOVE, STATE_START);
    const int16_t armor = target->armor;
    ProcessUnitOrders(missile);
    EXPECT_LT(target->armor, armor) << "the strike landed";
    EXPECT_EQ(firstOfType(6, 6, kAlienMissile), nullptr) << "the missile is gone";
    EXPECT_EQ(gEffectUnits.count(), 0);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitFiring, TreeInTheWayTakesTheShotOnALowRoll) {
    // 25 is the last roll that goes to the tree and 26 the first that goes to the target, so the
    // pair pins the limit from both sides.
    for (const int roll : {25, 26}) {
        UNITINFO* shooter = place(kTank, kKitRed, 2, 2);
        UNITINFO* target = place(kTank, kKitGreen, 4, 2);
        UNITINFO* tree = place(kTree, kAlienTeam, 4, 2);
        target->shield_strength = 0;
        const uint8_t targetHits = target->hits, treeHits = tree->hits;
        // Looks for a seed whose first draw gives the wanted roll, then seeds again so that
        // resolveShot sees the same draw. This works only while the tree roll is the first random
        // number resolveShot takes; an earlier draw would shift the result.
        for (uint32_t seed = 0;; ++seed) {
            SeedWorldRandom(seed);
            if (WorldRandom() * 100 / kWorldRandomRange + 1 == roll) {
                SeedWorldRandom(seed);
                break;
            }
        }
        shooter->resolveShot(target, 4, 2, 0);
        EXPECT_EQ(tree->hits < treeHits, roll <= 25) << roll;
        EXPECT_EQ(target->hits < targetHits, roll > 25) << roll;
        for (UNITINFO* u : {shooter, target, tree}) remove(u);
    }
}

TEST_F(UnitFiring, SplashReachesTheDiscOfItsRadius) {
    // Radius 1 covers the 3 x 3 block around (6, 6), corners included, which makes 9. The 21 for
    // radius 2 is the 5 x 5 block without its four corners, 25 - 4.
    const struct { int16_t radius; int expectHit; } cases[] = {{1, 9}, {2, 21}};
    for (const auto& c : cases) {
        UNITINFO* shooter = place(kTank, kKitRed, 0, 0);
        valuesOf(shooter)->attack_radius = c.radius;
        shooter->attack = 100;
        std::vector<UNITINFO*> targets;
        // The 7 x 7 field goes one square past the larger radius, so splash that reaches too far
        // would raise the count.
        for (int16_t x = 3; x <= 9; ++x) {
            for (int16_t y = 3; y <= 9; ++y) targets.push_back(place(kScout, kKitGreen, x, y));
        }
        const uint8_t fullHits = targets[0]->hits;
        shooter->splashDamage(6, 6);
        int hit = 0;
        for (UNITINFO* t : targets) hit += t->hits < fullHits ? 1 : 0;
        EXPECT_EQ(hit, c.expectHit) << c.radius;
        valuesOf(shooter)->attack_radius = 0;
        for (UNITINFO* t : targets) remove(t);
        remove(shooter);
    }
}

TEST_F(UnitFiring, GasCloudLivesFourStages) {
    UNITINFO* cloud = place(kGasCloud, kKitRed, 5, 5);
    // Counts the calls that return false, each given a full turn of ticks. The fourth returns true
    // and takes the cloud off its square, so the pointer is not used after the loop.
    int stages = 0;
    while (!cloud->dissipateStep(kTicksPerTurn) && stages < 10) ++stages;
    EXPECT_EQ(stages, 3);  // the fourth stage ends it
    EXPECT_EQ(firstOfType(5, 5, kGasCloud), nullptr);
}

TEST_F(UnitFiring, AttackReach) {
    UNITINFO* tank = place(kTank, kKitRed, 1, 1);   // range 5, rounds 1
    EXPECT_EQ(GetAttackReach(tank), 5);
    UNITINFO* fighter = place(kFighter, kKitRed, 2, 1);  // range 4, rounds 3, move and fire
    // 24 divides evenly by 2 and by 3. While the fighter may move and fire, half its movement is
    // added to the range: 4 + 12 = 16.
    fighter->max_speed = 24;
    EXPECT_EQ(GetAttackReach(fighter), 4 + 12);
    // Without the flag, one round's share of movement is held back for the shot: 24 / 3 = 8 is
    // kept, 16 is left, and the reach is 4 + 16 = 20.
    fighter->move_and_fire = 0;
    EXPECT_EQ(GetAttackReach(fighter), 4 + 2 * 24 / 3);
}

TEST_F(UnitFiring, FireDelayRunsDownAndAGasCloudStrikesItsSquare) {
    gPlayMode = kPlayRealTime;
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    tank->fire_delay = 100;
    tank->fireDelayStep(60);
    EXPECT_EQ(tank->fire_delay, 40);
    tank->fireDelayStep(39);  // at 1 or below it is over
    EXPECT_EQ(tank->fire_delay, 0);

    UNITINFO* creator = place(kBiobombPod, kKitRed, 1, 1);
    UNITINFO* victim = place(kTank, kKitGreen, 5, 5);
    UNITINFO* cloud = place(kGasCloud, kKitRed, 5, 5);
    cloud->parent_unit = creator;
    // At 0 the cloud is due, so this one call strikes the tank on its square and then sets the
    // delay back to a full turn.
    cloud->fire_delay = 0;
    victim->shield_strength = 0;
    const uint8_t hits = victim->hits;
    cloud->fireDelayStep(10);
    EXPECT_LT(victim->hits, hits);
    EXPECT_EQ(cloud->fire_delay, kTicksPerTurn);
}

TEST_F(UnitFiring, BurningTreeHurtsWhatStandsOnItAndReachesTheTreesAround) {
    UNITINFO* tree = place(kTree, kAlienTeam, 4, 4);
    UNITINFO* neighbour = place(kTree, kAlienTeam, 5, 4);
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tree->attack = 60;
    tank->shield_strength = 0;
    const uint8_t tankHits = tank->hits, treeHits = neighbour->hits;
    tree->burnStep();
    EXPECT_LT(tank->hits, tankHits);
    // A tree brought to 0 is not destroyed: it is set burning and keeps its hits.
    EXPECT_EQ(neighbour->hits, treeHits);
    EXPECT_EQ(neighbour->orders, ORDER_AWAIT);
    EXPECT_NE(firstOfType(5, 4, kTree), nullptr);
}

TEST_F(UnitFiring, RealTimeDelayBetweenShots) {
    gPlayMode = kPlayRealTime;
    // An ordinary weapon waits 640 divided by its rounds, 640 / 2 = 320. The two fast kinds get
    // twice that, 1280 / 2 = 640. For 0 rounds the divisor is taken as 1, which gives 640 and
    // avoids a division by zero.
    const struct { const char* what; int32_t type; int16_t rounds; int16_t delay; } cases[] = {
        {"ordinary weapon: half a turn per round", kTank, 2, 320},
        {"fast-firing weapon kind", 93, 2, 640},
        {"rapid-fire bit of the second flags", kBiobombPod, 2, 640},
        {"no rounds counts as one", kTank, 0, 640},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(c.type, kKitRed, 3, 3, ORDER_FIRE, STATE_AIMED);
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        const int16_t rounds = valuesOf(u)->rounds;
        valuesOf(u)->rounds = c.rounds;
        u->fireStep();
        EXPECT_EQ(u->fire_delay, c.delay) << c.what;
        valuesOf(u)->rounds = rounds;
        remove(u);
    }
}

TEST_F(UnitFiring, MissileShotOnTheStepClock) {
    UNITINFO* target = place(kTank, kKitGreen, 6, 3);
    UNITINFO* launcher = place(kRocketLauncher, kKitRed, 3, 3, ORDER_FIRE, STATE_START);
    UNITINFO* waiting = place(kTank, kKitRed, 3, 6, ORDER_FIRE, STATE_START);
    for (UNITINFO* u : {launcher, waiting}) {
        stack(u, {{ORDER_AWAIT, STATE_READY}});
        u->MoveTo_grid_x = 6;
        u->MoveTo_grid_y = 3;
    }
    launcher->angle = 2;  // already facing east
    launcher->fire_target = target;
    gFireQueue.append(launcher);  // first in the queue
    launcher->replaceOrders(ORDER_FIRE, STATE_FIRE_QUEUED);
    launcher->FireOn_grid_x = 6;
    launcher->FireOn_grid_y = 3;
    // One row per pass. The launcher already faces its target; a turn would add passes between
    // release and firing. The missile stays on the effect list after the launcher is done.
    const struct { int32_t state; int missiles; } expected[] = {
        {STATE_RESUME, 0},    // released by the queue
        {STATE_SHOOTING, 0},  // aimed and fired: recoil 3
        {STATE_SHOOTING, 1},  // recoil 2: the missile is launched
        {STATE_SHOOTING, 1},  // recoil 1
        {STATE_READY, 1},     // recoil over: prior orders
    };
    for (const auto& e : expected) {
        pass();
        EXPECT_EQ(launcher->state, e.state);
        EXPECT_EQ(gEffectUnits.count(), e.missiles);
    }
    pass();
    EXPECT_EQ(waiting->state, STATE_FIRE_QUEUED);  // the missile in flight holds the queue
    auto* missile = static_cast<UNITINFO*>(gEffectUnits.headItem());
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->fire_target.get(), target);
    const int before = target->hits + target->shield_strength;
    // Called directly in place of the rest of the flight. The impact takes the missile off the
    // effect list, and that frees the queue for the waiting tank.
    missile->missileImpact();  // the end of its flight
    EXPECT_LT(target->hits + target->shield_strength, before);
    EXPECT_EQ(gEffectUnits.count(), 0);
    for (int i = 0; i < 10 && waiting->state == STATE_FIRE_QUEUED; ++i) pass();
    EXPECT_NE(waiting->state, STATE_FIRE_QUEUED);
}
