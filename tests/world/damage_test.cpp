/*
 * Tests what a hit does to a unit: how the damage is worked out, which weapons do something else
 * instead, and what follows when the unit survives, dies or earns its attacker experience. The
 * tests place units, set their values by hand and call takeHit, or enter further down through
 * ScaleDamageBySplash, destroyUnit, gainExperience or chooseExplosion. Damage depends on a random
 * spread between 50 and 150 percent, so the world generator is seeded wherever an exact takeHit
 * result is compared. Teams, the fire queue, unit type rows, logged texts and the deferred
 * interface update are global state that the tests read or change.
 */
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/ui_fake.h"
#include "session/rules/objectives.h"
#include "world/damage.h"
#include "world/fireorder.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

#include "tests/world/worldkit.h"
#include "tests/world/messagekit.h"

namespace {

// The logged texts are cleared after the base set-up, so a test that expects exactly one text
// counts what its own calls logged.
class UnitDamage : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        ClearShownMessages();
    }

    /** Seeds the world generator so that the next hit's spread draw gives the percent. */
    static void seedForPercent(int percent) {
        // The draw covers 50 to 150, and a percent outside that range would never match, so the
        // search would not end.
        for (uint32_t seed = 0;; ++seed) {
            SeedWorldRandom(seed);
            if (50 + WorldRandomBelow(101) == percent) {
                // The matching draw has already moved the generator on. Seeding again with the
                // same value makes the next draw repeat it, so nothing else may draw before the
                // hit.
                SeedWorldRandom(seed);
                return;
            }
        }
    }
};

}  // namespace

TEST_F(UnitDamage, ExperienceLevels) {
    UNITINFO* u = place(kTank, kKitRed, 1, 1);
    // The rows sit on both sides of the thresholds at 100 and 400, which follow 100 times the
    // level squared: 99 is still level 0, 399 still level 1, and 900 is level 3.
    const struct { int16_t experience, level; } cases[] = {{0, 0}, {99, 0}, {100, 1}, {399, 1}, {400, 2}, {900, 3}};
    for (const auto& c : cases) {
        u->experience = c.experience;
        EXPECT_EQ(GetExperienceLevel(u), c.level) << c.experience;
    }
}

// At 100 percent a hit is worth twice the attack. In the first row attack 6 gives 12 points, the
// shields absorb 10 and the remaining 2 bring the hits from 5 to 3. A point of armor takes off 2
// at this percentage, so attack 10 against armor 2 costs 20 - 4 = 16 hits. A splash of 0 stands
// for a direct hit, other values for the distance from the impact.
TEST_F(UnitDamage, HitTable) {
    const struct {
        const char* what;
        int32_t attackerType;
        uint8_t attackerTeam;
        int16_t attack, splash;
        int percent;
        int16_t shields, armor;
        uint8_t hits;
        int16_t expectShields;
        uint8_t expectHits;
    } cases[] = {
        {"shields before hits", kTank, kKitGreen, 6, 0, 100, 10, 0, 5, 0, 3},
        {"a walker's hit passes the shields", kRoboticWalker, kKitGreen, 6, 0, 100, 10, 0, 5, 10, 0},
        {"shields take a small hit whole", kTank, kKitGreen, 4, 0, 100, 10, 0, 5, 2, 5},
        {"armor reduces what passes the shields", kTank, kKitGreen, 10, 0, 100, 0, 2, 30, 0, 14},
        {"one point passes the highest armor", kTank, kKitGreen, 10, 0, 100, 0, 20, 30, 0, 29},
        {"splash distance 2 scales to 75 percent", kTank, kKitGreen, 10, 2, 100, 0, 0, 30, 0, 15},
        {"splash spares the attacker's own units", kTank, kKitRed, 10, 1, 100, 0, 0, 30, 0, 30},
        {"a direct hit on an own unit is applied", kTank, kKitRed, 10, 0, 100, 0, 0, 30, 0, 10},
        {"damage never exceeds what is there", kTank, kKitGreen, 100, 0, 150, 3, 0, 4, 0, 0},
        {"a huge attack saturates instead of wrapping", kTank, kKitGreen, 30000, 0, 150, 0, 0, 30, 0, 0},
    };
    for (const auto& c : cases) {
        UNITINFO* attacker = place(c.attackerType, c.attackerTeam, 1, 1);
        UNITINFO* target = place(kTank, kKitRed, 2, 1);
        attacker->attack = c.attack;
        target->shield_strength = c.shields;
        target->armor = c.armor;
        target->hits = c.hits;
        // Seeding comes after both units are placed and directly before the hit, so the spread is
        // the first draw that takeHit makes.
        seedForPercent(c.percent);
        target->takeHit(attacker, c.attack, c.splash, 2);
        EXPECT_EQ(target->shield_strength, c.expectShields) << c.what;
        EXPECT_EQ(target->hits, c.expectHits) << c.what;
        // A unit waits for repair when it survives and has lost hits or shields. A destroyed unit
        // and one the splash spared must both lack the flag.
        EXPECT_EQ((target->status & kStatusAwaitingRepair) != 0, c.expectHits > 0 && (c.expectHits != c.hits || c.expectShields != c.shields)) << c.what;
        // Both units go before the next row, which places a fresh pair on the same two squares.
        remove(attacker);
        remove(target);
    }
}

// Calls the scaling directly, so the percentage is an argument and no seeding is needed. The raw
// damage is attack times percent, and dividing by 50 comes last: 10 x 100 / 50 = 20. With attack
// 300 at 150 percent the raw 45,000 is held at 32,767, which gives 655. In the armor row, shields
// of 5 absorb 5 points and the armor outweighs the rest, yet one point still passes, which makes
// 6.
TEST_F(UnitDamage, ScalingClampsInsteadOfWrapping) {
    UNITINFO* attacker = place(kTank, kKitGreen, 1, 1);
    UNITINFO* target = place(kTank, kKitRed, 2, 1);
    target->shield_strength = 0;
    target->armor = 0;
    const struct { int16_t attack, shields, armor, distance, percent, expect; } cases[] = {
        {10, 0, 0, 7, 100, 8},        // beyond distance 5: 40 percent
        {10, 0, 0, 0, 100, 20},       // distance 0: no scaling
        {10, 30, 0, 0, 100, 20},      // shields worth more than the damage: raw / 50
        {10, 5, 20, 0, 100, 6},       // armor as high as the rest: shield / 50 + 1
        {300, 0, 0, 0, 150, 655},     // 45,000 would wrap below 0 in 16 bits
        {10, 1000, 0, 0, 100, 20},    // shields x 50 beyond 16 bits still absorb
        {10, 0, 30000, 0, 150, 1},    // armor x percent beyond 16 bits: one point passes
    };
    for (const auto& c : cases) {
        attacker->attack = c.attack;
        target->shield_strength = c.shields;
        target->armor = c.armor;
        EXPECT_EQ(ScaleDamageBySplash(attacker, target, c.distance, c.percent), c.expect)
            << c.attack << " " << c.shields << " " << c.armor << " " << c.distance;
    }
}

TEST_F(UnitDamage, SubmarinesTakeHalfFromGroundAttackPlanes) {
    UNITINFO* plane = place(60, kKitGreen, 1, 1);
    UNITINFO* sub = place(55, kKitRed, 2, 1);
    plane->attack = 10;
    sub->shield_strength = 0;
    sub->armor = 0;
    // Attack 10 at 100 percent would give 20 against another target. This pair of types halves it
    // to 10.
    EXPECT_EQ(ScaleDamageBySplash(plane, sub, 0, 100), 10);
}

TEST_F(UnitDamage, StasisSparesBuildingsAndKeepsTheLongerHit) {
    UNITINFO* gun = place(kStasisProjector, kKitGreen, 1, 1);
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    // The strength of this weapon is a number of turns and not damage, so a building that cannot
    // be frozen keeps both its timer and its flag clear.
    factory->takeHit(gun, 3, 0, 0);
    EXPECT_EQ(factory->frozen_timer, 0);
    EXPECT_FALSE(factory->status & kStatusFrozen);

    UNITINFO* tank = place(kTank, kKitRed, 2, 1);
    ResetObjectives();
    // The tally is read after the reset and before the first hit, so the later difference comes
    // from the three hits alone.
    const int32_t counted = gObjectives.unitCount[kKitRed];
    tank->takeHit(gun, 3, 0, 0);
    EXPECT_EQ(tank->frozen_timer, 3 * kTicksPerTurn);
    EXPECT_TRUE(tank->status & kStatusFrozen);
    // Freezing takes the longer of the remaining and the new time and does not add them: 2 turns
    // leave the 3 in place, while 5 turns replace them.
    tank->takeHit(gun, 2, 0, 0);
    EXPECT_EQ(tank->frozen_timer, 3 * kTicksPerTurn);
    tank->takeHit(gun, 5, 0, 0);
    EXPECT_EQ(tank->frozen_timer, 5 * kTicksPerTurn);
    EXPECT_EQ(gObjectives.unitCount[kKitRed], counted - 1);  // frozen once: out of the tallies
}

TEST_F(UnitDamage, FrozenUnitTakesNoDamage) {
    UNITINFO* attacker = place(kTank, kKitGreen, 1, 1);
    UNITINFO* target = place(kTank, kKitRed, 2, 1);
    // The flag is set directly, without a stasis hit, so only the check for a frozen target is
    // exercised. Shields must stay as they were too, not just the hits.
    target->status |= kStatusFrozen;
    const uint8_t hits = target->hits;
    const int16_t shields = target->shield_strength;
    target->takeHit(attacker, 50, 0, 0);
    EXPECT_EQ(target->hits, hits);
    EXPECT_EQ(target->shield_strength, shields);
}

TEST_F(UnitDamage, InfectionOnlyOnceAndOnlyOnLivingUnits) {
    UNITINFO* incubator = place(kIncubator, kKitGreen, 1, 1);
    UNITINFO* living = place(kTank, kKitRed, 2, 1);
    // The flag is added to this one unit and not to its type, so the tank placed further down
    // still counts as a machine.
    living->type_flags2 |= kLiving;
    const uint8_t hits = living->hits;
    living->takeHit(incubator, 4, 0, 0);
    EXPECT_EQ(living->infection_timer, kInfectionTicks);
    EXPECT_EQ(living->infecting_team, kKitGreen);
    EXPECT_EQ(living->hits, hits);
    // If the second hit restarted the infection, this 100 would be replaced by kInfectionTicks.
    living->infection_timer = 100;
    living->takeHit(incubator, 4, 0, 0);
    EXPECT_EQ(living->infection_timer, 100);  // already infected: nothing at all
    EXPECT_EQ(living->hits, hits);

    UNITINFO* machine = place(kTank, kKitRed, 3, 1);
    // Without shields the hit has to show in the hits, which the comparison below relies on.
    machine->shield_strength = 0;
    machine->takeHit(incubator, 4, 0, 0);
    EXPECT_EQ(machine->infection_timer, 0);
    // The value compared with was read from the living tank. It serves here because both units are
    // placed as the same type and start with equal hits.
    EXPECT_LT(machine->hits, hits);  // an ordinary hit
}

TEST_F(UnitDamage, ArmorWeaponStripsArmorNotBelowZero) {
    UNITINFO* pod = place(78, kKitGreen, 1, 1);
    UNITINFO* target = place(kTank, kKitRed, 2, 1);
    target->armor = 8;
    target->takeHit(pod, 6, 0, 0);
    EXPECT_EQ(target->armor, 2);
    // Half of 6 is 3, more than the 2 points of armor left, so the armor stops at 0 and does not
    // become -1.
    target->takeHit(pod, 6, 1, 0);  // a splash takes half
    EXPECT_EQ(target->armor, 0);
}

// Killing a unit of equal strength is worth 100 points, exactly the threshold of level 1. The
// level adds a tenth of the base values, here 1 to the attack and 3 to the maximum, and the
// current hits rise by the same 3, from 20 to 23.
TEST_F(UnitDamage, EqualUnitsGainOneHundredAndLevelUp) {
    UNITINFO* killer = place(kTank, kKitRed, 1, 1);
    UNITINFO* victim = place(kTank, kKitGreen, 2, 1);
    killer->type_flags2 |= kGainsExperience;
    killer->hits = 20;
    killer->gainExperience(victim);
    EXPECT_EQ(killer->experience, 100);
    EXPECT_EQ(GetExperienceLevel(killer), 1);
    EXPECT_EQ(killer->attack, 11);   // a tenth of the base attack 10
    EXPECT_EQ(killer->max_hits, 33);
    EXPECT_EQ(killer->hits, 23);     // hits rise with max_hits
    ASSERT_EQ(LoggedTexts().size(), 1u);
    // The text counts squares from one, so the tank on (1, 1) is reported at [2,2].
    EXPECT_EQ(LoggedTexts()[0], "Tank at [2,2] has increased in experience.");
}

TEST_F(UnitDamage, ExperienceGuardsAndSaturation) {
    UNITINFO* killer = place(kTank, kKitRed, 1, 1);
    UNITINFO* victim = place(kTank, kKitGreen, 2, 1);
    killer->type_flags2 |= kGainsExperience;
    // With a multiplier of 0 the killer's own strength is 0, and the experience formula divides by
    // that strength.
    killer->base_values.as<UnitValues>()->experience_multiplier = 0;
    killer->gainExperience(victim);
    EXPECT_EQ(killer->experience, 0);  // no strength to divide by: no experience
    killer->base_values.as<UnitValues>()->experience_multiplier = 10;

    // Another 100 points would give 32,860, beyond the 16-bit field, so the sum is held at its
    // maximum.
    killer->experience = 32760;
    killer->gainExperience(victim);
    EXPECT_EQ(killer->experience, 32767);  // saturates

    // A level gained with max_hits rising by 40: the 8-bit hits stop at 255.
    killer->base_values.as<UnitValues>()->hits = 200;
    // Here 399 + 100 = 499 reaches level 2. The maximum is worked out from the base, 200 + 2 x 20
    // = 240, so it rises by 40 from the 200 set below, and hits of 250 + 40 = 290 have to stop at
    // 255.
    killer->experience = 399;
    killer->max_hits = 200;
    killer->hits = 250;
    killer->gainExperience(victim);
    EXPECT_EQ(GetExperienceLevel(killer), 2);
    EXPECT_EQ(killer->max_hits, 240);
    EXPECT_EQ(killer->hits, 255);
}

TEST_F(UnitDamage, DestructionCountsNotifiesAndExplodes) {
    UNITINFO* attacker = place(kTank, kKitRed, 1, 1);
    UNITINFO* victim = place(kTank, kKitGreen, 2, 1, ORDER_MOVE, STATE_MOVING);
    attacker->type_flags2 |= kGainsExperience;
    victim->visible_to[kKitRed] = 1;
    // The victim waits in the fire queue and among its team's reaction movers. Destruction has to
    // take it out of both, or a dying unit would still be asked to act.
    gFireQueue.append(victim);
    gReactionMovers[kKitGreen].append(victim);
    victim->destroyUnit(attacker, 0, 0, 6);
    EXPECT_EQ(victim->hits, 0);
    EXPECT_EQ(gTeams[kKitGreen].units_lost[kTank], 1);
    EXPECT_FALSE(IsUnitInList(gFireQueue, victim));
    EXPECT_FALSE(IsUnitInList(gReactionMovers[kKitGreen], victim));
    EXPECT_EQ(victim->orders, ORDER_EXPLODE);
    EXPECT_EQ(victim->state, STATE_START);
    EXPECT_EQ(victim->explosion_id, 31);  // a destroyed land unit
    EXPECT_EQ(attacker->experience, 100);
    EXPECT_EQ(gTeams[kKitGreen].event_counts[kStatMobileUnitsLost], 1);
    ASSERT_FALSE(LoggedTexts().empty());
    // The attacker reaches level 1 with these 100 points, and gaining a level logs a text of its
    // own, so the test looks at the last text and does not count them.
    EXPECT_EQ(LoggedTexts().back(), "Enemy Tank at [3,2] destroyed.");
}

// A hit can only lower hits and shields, so an outcome above the current values in both, 20 over
// 10 and 5 over 2, is taken as out of date and dropped. With shields falling to 1 the same 20 hits
// are stored as given.
TEST_F(UnitDamage, StaleOutcomeRaisingBothIsIgnored) {
    UNITINFO* attacker = place(kTank, kKitGreen, 1, 1);
    UNITINFO* target = place(kTank, kKitRed, 2, 1);
    target->hits = 10;
    target->shield_strength = 2;
    target->destroyUnit(attacker, 20, 5, 0);
    EXPECT_EQ(target->hits, 10);
    EXPECT_EQ(target->shield_strength, 2);
    target->destroyUnit(attacker, 20, 1, 0);  // only one rises: applied
    EXPECT_EQ(target->hits, 20);
    EXPECT_EQ(target->shield_strength, 1);
}

// When the head of a group dies, the next member becomes the head, and the interface is asked to
// select that unit later through the deferred update.
TEST_F(UnitDamage, DestroyedLeaderHandsTheGroupOn) {
    UNITINFO* attacker = place(kTank, kKitGreen, 1, 1);
    UNITINFO* leader = place(kTank, kKitRed, 3, 3);
    UNITINFO* follower = place(kTank, kKitRed, 4, 3);
    auto* group = new SmartList;
    group->append(leader);
    group->append(follower);
    leader->group = group;
    follower->group = group;
    leader->destroyUnit(attacker, 0, 0, 0);
    EXPECT_EQ(group->headItem(), follower);
    EXPECT_EQ(gDeferredUiUpdate.unit.get(), follower);
    EXPECT_TRUE(gDeferredUiUpdate.flags & kDeferSelectHeldUnit);
    remove(leader);
    remove(follower);
    gDeferredUiUpdate.flags = 0;
    // The global update still refers to the follower. Dropping that reference keeps the unit from
    // lasting into later tests.
    gDeferredUiUpdate.unit.release();
}

// The rows show the order of the checks. Hits of 0 come first, so a dead tank with 5 shields left
// still gets 31. An electric attacker comes next, so 3 shields give 117 and not 119. Remaining
// shields come third, and 35 is left for a plain hit.
TEST_F(UnitDamage, ExplosionChoice) {
    static const uint8_t kEightFacings[kAnimDataSize] = {3, 1, 8};
    const struct {
        const char* what;
        int32_t type;
        uint8_t hits;
        int16_t shields;
        int32_t attackerType;
        int32_t expect;
    } cases[] = {
        {"destroyed building", kKitFactory, 0, 0, kTank, 34},
        {"destroyed land unit", kTank, 0, 5, kTank, 31},
        {"destroyed aircraft", kFighter, 0, 0, kTank, 32},
        {"destroyed ship", 53, 0, 0, kTank, 33},
        {"destroyed other", kPowerPlant, 0, 0, kTank, 31},
        {"destroyed alien land unit", 84, 0, 0, kTank, 112},
        {"electric hit on a building", kKitFactory, 10, 0, kShockTank, 118},
        {"electric hit on a unit", kTank, 10, 3, kShockTank, 117},
        {"hit on shields, building", kKitFactory, 10, 3, kTank, 120},
        {"hit on shields, unit", kTank, 10, 3, kTank, 119},
        {"hit without shields", kTank, 10, 0, kTank, 35},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(c.type, kKitRed, 6, 6);
        u->hits = c.hits;
        u->shield_strength = c.shields;
        u->chooseExplosion(c.attackerType, 3);
        EXPECT_EQ(u->explosion_id, c.expect) << c.what;
        remove(u);
    }
    // The type table keeps this pointer after the test body ends, which is why the array is
    // static.
    gUnitTypes[35].animationData = kEightFacings;
    UNITINFO* u = place(kTank, kKitRed, 6, 6);
    // Shields of 0 lead to explosion 35, the type whose animation row was just replaced.
    u->shield_strength = 0;
    u->chooseExplosion(kTank, -3);  // a negative facing counts modulo 8
    // Facing -3 becomes 5 modulo 8, so the start frame is 3 x 1 x 5 = 15.
    EXPECT_EQ(u->explosion_start_frame, 3 * 1 * 5);
}

// Smoke depends on the share of hits left: 30 of 50 is 60 percent and shows none, 20 of 50 is 40
// percent and does. The display is worked out anew at each call, so a maximum of 0 also switches
// off smoke that was already showing.
TEST_F(UnitDamage, SmokeShowsBelowHalfHits) {
    UNITINFO* u = place(kKitFactory, kKitRed, 4, 4);
    static const uint8_t kSmoke[kAnimDataSize] = {4, 10, 2, 3};
    gUnitTypes[kSmokeTrail].animationData = kSmoke;
    u->max_hits = 50;
    u->hits = 30;
    u->updateDamageDisplay();
    EXPECT_FALSE(u->showing_damage);
    u->hits = 20;  // 40 percent: cycle 10 x 12 / 50 = 2
    u->updateDamageDisplay();
    EXPECT_TRUE(u->showing_damage);
    EXPECT_EQ(u->damage_base, 4 * 2);
    EXPECT_EQ(u->damage_max, 4 * 3);
    u->max_hits = 0;  // no division by a zero maximum
    u->updateDamageDisplay();
    EXPECT_FALSE(u->showing_damage);
}
