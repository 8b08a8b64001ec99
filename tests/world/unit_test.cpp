/*
 * Checks the state a UNITINFO has right after it is built. The typed constructor works out most
 * fields from the unit type, the team's current values, the angle and the play mode, so the tests
 * change those inputs first and then build a unit. Others cover the empty constructor, copying,
 * and types or teams that are out of range. Units on the stack are used where no map position is
 * needed, and CreateUnit where one is.
 */
#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/unitvalues.h"

namespace {
/** Animation data: 8 body, 8 turret and 4 firing images, then turret offsets. */
const uint8_t kAnimation[kAnimDataSize] = {8, 8, 4, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}  // namespace

TEST_F(WorldTest, ATypedUnitTakesItsTeamsCurrentValues) {
    SmartPointer held = CreateUnit(kTank, 0, 4, 4, 3, 0, false);
    const UNITINFO& tank = *held.as<UNITINFO>();
    const UnitValues& values = *GetUnitValues(gTeams[0], 38);
    // Comparing addresses shows that the unit refers to the team's own values object and not to a
    // copy of it.
    EXPECT_EQ(tank.base_values.get(), &values);
    EXPECT_EQ(tank.max_hits, values.hits);
    EXPECT_EQ(tank.hits, values.hits);
    EXPECT_EQ(tank.shots, values.rounds);
    EXPECT_EQ(tank.max_speed, values.speed);
    EXPECT_EQ(tank.flags, gUnitTypes[38].flags | 0x8000u);  // red team bit
    EXPECT_EQ(tank.orders, ORDER_AWAIT);
    EXPECT_EQ(tank.state, STATE_READY);
    EXPECT_EQ(tank.brightness, 255);
    EXPECT_EQ(tank.dissipation_delay, 1280);
    EXPECT_EQ(tank.coverage_square_x, -1);
    // Squares are 64 units wide and a small unit stands in the middle: 4 * 64 + 32 = 288.
    EXPECT_EQ(tank.x, 4 * 64 + 32);
    EXPECT_EQ(tank.grid_y, 4);
}

// A large building covers two squares each way, 128 units, so its centre lies 63 units in: x = 4 *
// 64 + 63 = 319 and y = 6 * 64 + 63 = 447.
TEST_F(WorldTest, ALargeBuildingStandsAtTheCentreOfItsBlock) {
    SmartPointer depot = CreateUnit(kDepot, 0, 4, 6, 0, 0, false);
    EXPECT_EQ(depot.as<UNITINFO>()->x, 4 * 64 + 63);
    EXPECT_EQ(depot.as<UNITINFO>()->y, 6 * 64 + 63);
}

// Both conditions are needed, the type and the team: the same type built for team 0 starts
// enabled.
TEST_F(WorldTest, AnAlienRegeneratingTypeStartsDisabledOnlyOnTheAlienTeam) {
    UNITINFO alien(92, kAlienTeam, kNoUnitId, 0);  // Lightning Cannon regenerates
    UNITINFO human(92, 0, kNoUnitId, 0);
    EXPECT_TRUE(alien.status & kStatusDisabled);
    EXPECT_FALSE(human.status & kStatusDisabled);
    EXPECT_TRUE(alien.flags & kAlienLifeFormUnit);
}

TEST_F(WorldTest, HiddenTypesAreStealthyAndSeenOnlyByTheirTeam) {
    // With the whole map visible an ordinary unit is seen by every team, as the tank at the end
    // shows, so any team that misses a unit here does so because of its type.
    gAllSquaresVisible = 1;
    const int stealthy[] = {49, 76, 96};
    for (int type : stealthy) EXPECT_TRUE(UNITINFO(type, 0, kNoUnitId, 0).status & kStatusStealthy) << type;
    // This list differs from the stealthy one: type 76 is stealthy without being hidden, and 29,
    // 30, 55 and 100 are hidden without being checked for stealth.
    const int hidden[] = {29, 30, 49, 55, 96, 100};
    for (int type : hidden) {
        UNITINFO unit(type, 2, kNoUnitId, 0);
        for (int team = 0; team < kTeamSlotCount; ++team) EXPECT_EQ(unit.visible_to[team], team == 2) << type;
    }
    UNITINFO tank(38, 2, kNoUnitId, 0);
    for (int team = 0; team < kTeamSlotCount; ++team) EXPECT_EQ(tank.visible_to[team], 1);
}

TEST_F(WorldTest, WalkingUnitsLastImageDoesNotDependOnTheAngle) {
    gUnitTypes[50].animationData = kAnimation;   // Infantry walks
    gUnitTypes[38].animationData = kAnimation;   // Tank does not
    // A walking unit's last image is 8 + 8 - 1 = 15 at angle 0 and at angle 5. The tank's depends
    // on the angle: 8 + 5 - 1 = 12.
    EXPECT_EQ(UNITINFO(50, 0, kNoUnitId, 0).image_index_max, 8 + 8 - 1);
    EXPECT_EQ(UNITINFO(50, 0, kNoUnitId, 5).image_index_max, 8 + 8 - 1);
    UNITINFO tank(38, 0, kNoUnitId, 5);
    EXPECT_EQ(tank.image_index_max, 8 + 5 - 1);
    // The image groups follow one another, so each base is the sum of the counts before it: turret
    // at 8, firing at 8 + 8 = 16, and the death images at 16 + 4 = 20.
    EXPECT_EQ(tank.turret_image_base, 8);
    EXPECT_EQ(tank.firing_image_base, 16);
    EXPECT_EQ(tank.death_image_base, 20);
    EXPECT_EQ(tank.turret_image_index, 8 + 5);
}

TEST_F(WorldTest, TurnDelaysStartOnlyInRealTimePlay) {
    UnitValues* values = GetUnitValues(gTeams[0], 38);
    // Changes the team's shared values, so it affects the units built after this line.
    values->speed = 8;
    EXPECT_EQ(UNITINFO(38, 0, kNoUnitId, 0).turn_delay, 0);
    gPlayMode = kPlayRealTime;
    UNITINFO fast(38, 0, kNoUnitId, 0);
    EXPECT_EQ(fast.turn_delay, 40);
    EXPECT_EQ(fast.turret_turn_delay, 20);
    // A speed of 0 still gives a turning delay, 20, instead of none.
    values->speed = 0;
    EXPECT_EQ(UNITINFO(38, 0, kNoUnitId, 0).turn_delay, 20);
    UNITINFO cloud(126, 0, kNoUnitId, 0);
    // A turn's 1280 ticks are divided by the number of rounds, which spaces the shots evenly over
    // the turn.
    EXPECT_EQ(cloud.fire_delay, 1280 / GetUnitValues(gTeams[0], 126)->rounds);
}

// Both modes are chosen in the constructor from who plays the team, the type and the play mode.
// Real time raises a human tank's auto_fire from 1 to 2, but type 100 stays at 1.
TEST_F(WorldTest, DefaultAutoModesFollowTheTeamKindAndType) {
    struct Case {
        int team;
        int type;
        uint8_t playMode;
        int32_t autoMove;
        int32_t autoFire;
    };
    const Case cases[] = {
        {1, 38, kPlayTurnBased, 2, 2},  // computer tank
        {1, 36, kPlayTurnBased, 0, 2},  // computer constructor: unarmed
        {1, 49, kPlayTurnBased, 2, 3},  // computer infiltrator
        {1, 55, kPlayTurnBased, 2, 0},  // computer submarine
        {0, 38, kPlayTurnBased, 0, 1},  // human tank
        {0, 38, kPlayRealTime, 0, 2},
        {0, 36, kPlayTurnBased, 1, 1},  // human constructor
        {0, 76, kPlayTurnBased, 1, 3},  // human EW Pod
        {0, 100, kPlayRealTime, 0, 1},  // human alien submarine
    };
    for (const Case& c : cases) {
        // Must come before the unit is built, because the constructor reads it.
        gPlayMode = c.playMode;
        UNITINFO unit(c.type, uint8_t(c.team), kNoUnitId, 0);
        EXPECT_EQ(unit.auto_move, c.autoMove) << c.type;
        EXPECT_EQ(unit.auto_fire, c.autoFire) << c.type;
    }
}

TEST_F(WorldTest, AnEmptyUnitWaitsForItsReader) {
    UNITINFO unit;
    // The type is -1 because 0 is a valid type. The class id is already right before anything has
    // been read in.
    EXPECT_EQ(unit.unit_type, -1);
    EXPECT_EQ(unit.notify_tasks, 1);
    EXPECT_EQ(unit.build_rate, 1);
    EXPECT_EQ(unit.coverage_square_x, -1);
    EXPECT_EQ(unit.getClassId(), gUnitInfoClassId);
}

TEST_F(WorldTest, ACopySharesReferencesButKeepsNoStackFootprintsOrName) {
    SmartPointer held = CreateUnit(kTank, 0, 4, 4, 0, 0, false);
    UNITINFO& source = *held.as<UNITINFO>();
    source.prior_orders.append(UnitState{2, 1});
    // The array belongs to the source. If a copy took over the pointer, two units would refer to
    // the same memory.
    source.name = new char[4]{'A', 'b', 'c', 0};
    source.blocked_timer = 256;
    source.combat_footprints[1].known = 1;
    const int16_t live = UNITINFO::liveCount();
    {
        // The inner block ends the copy's life before the checks that follow. The copy carries the
        // source's id without owning it, so its destruction must not free that id.
        UNITINFO copy(source);
        EXPECT_EQ(UNITINFO::liveCount(), live + 1);
        EXPECT_EQ(copy.base_values.get(), source.base_values.get());
        EXPECT_EQ(copy.hits, source.hits);
        EXPECT_EQ(copy.id, source.id);
        EXPECT_EQ(copy.prior_orders.count(), 0);
        EXPECT_EQ(copy.name, nullptr);
        EXPECT_EQ(copy.blocked_timer, 0);
        EXPECT_EQ(copy.combat_footprints[1].known, 0);
        // No handle holds a copy on the stack, and the source's count is not carried over.
        EXPECT_EQ(copy.refCount(), 0);
    }
    // The snapshot's end leaves the source's id held.
    EXPECT_TRUE(IsUnitIdInUse(source.id));
    EXPECT_EQ(UNITINFO::liveCount(), live);
}

TEST_F(WorldTest, InvalidTypesOrTeamsMakeNoUnit) {
    EXPECT_TRUE(CreateUnit(142, 0, 1, 1, 0, 0, false).isNull());
    EXPECT_TRUE(CreateUnit(-1, 0, 1, 1, 0, 0, false).isNull());
    EXPECT_TRUE(CreateUnit(kTank, 7, 1, 1, 0, 0, false).isNull());
    // A constructor cannot return null as CreateUnit does, so a bad type leaves unit_type at -1
    // and the id passed in is not registered.
    UNITINFO stray(500, 0, 0x1234, 0);
    EXPECT_EQ(stray.unit_type, -1);
    EXPECT_FALSE(IsUnitIdInUse(0x1234));
}
