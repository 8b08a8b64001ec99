/*
 * Checks what the start of a turn does to a unit. beginTurn gives back shots and speed and runs
 * down the timers for freezing, disabling, infection and gas clouds. Timers count ticks, 1280 to a
 * turn: turn-based play takes a whole turn at once, real-time play takes gGameSpeed ticks per
 * step. The clocks depend on each other, since a freeze holds back the disable timer and a
 * disabled unit's infection waits.
 */
#include "session/rules/objectives.h"
#include "world/turnstart.h"

#include <functional>

#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/reactionkit.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

class TurnStart : public ReactionKit {};

constexpr int kEventDisableEnded = 6;
constexpr int kEventStasisEnded = 8;
/** Real-time steps worth of ticks in these tests: four steps make a turn. */
constexpr int16_t kTestGameSpeed = kTicksPerTurn / 4;

// Counts both spawn types, so callers check how many hatched without depending on which kind came
// out.
int countSpawnsOf(uint8_t team) {
    int count = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit->team == team && (unit->unit_type == kSpawn || unit->unit_type == kPsiSpawn)) ++count;
    }
    return count;
}

}  // namespace

TEST_F(TurnStart, ShotsSpeedSpottingAndTheSkipMarkComeBack) {
    UNITINFO* tank = armed(kTank, kKitRed, 4, 4);
    tank->shots = 0;
    tank->speed = 1;
    // 1280 ticks are one turn, so a single beginTurn brings the spotting down to 0.
    tank->spotted_by[kKitGreen] = 1280;
    tank->status |= kStatusSkipped;
    tank->beginTurn();
    EXPECT_EQ(tank->shots, 1);
    EXPECT_EQ(tank->speed, tank->max_speed);
    EXPECT_EQ(tank->spotted_by[kKitGreen], 0);
    EXPECT_EQ(tank->status & kStatusSkipped, 0);
}

// The leader stores the lowest max_speed in the group plus one: of 8 and 5 the lowest is 5, giving
// 6. Other members store 0.
TEST_F(TurnStart, AGroupLeaderSetsTheGroupSpeedFromItsSlowestMember) {
    UNITINFO* leader = armed(kTank, kKitRed, 4, 4);
    UNITINFO* member = armed(kScout, kKitRed, 5, 4);
    leader->max_speed = 8;
    member->max_speed = 5;
    // A value other than 0, so that the 0 expected below must have been written by beginTurn.
    member->group_speed = 9;
    SmartList group;
    group.append(leader);
    group.append(member);
    leader->group = &group;
    member->group = &group;
    leader->beginTurn();
    member->beginTurn();
    EXPECT_EQ(leader->group_speed, 6);
    EXPECT_EQ(member->group_speed, 0);
    // The list is a local variable, so both pointers are cleared before it goes out of scope;
    // otherwise the units would point at a dead list.
    leader->group = nullptr;
    member->group = nullptr;
}

TEST_F(TurnStart, TimersRunOutOverTurnsAndRealTimeSteps) {
    const struct {
        const char* what;
        std::function<void(UNITINFO*)> start;
        std::function<bool(UNITINFO*)> over;
        // Turns until over() first holds. Real time multiplies this by the steps in a turn.
        int turns;
    } cases[] = {
        {"frozen for 3 turns", [](UNITINFO* u) { u->status |= kStatusFrozen; u->frozen_timer = 3 * kTicksPerTurn; },
         [](UNITINFO* u) { return !(u->status & kStatusFrozen); }, 3},
        {"disabled for 2560 ticks", [](UNITINFO* u) { u->status |= kStatusDisabled; u->disabled_timer = 2560; },
         [](UNITINFO* u) { return !(u->status & kStatusDisabled); }, 2},
        {"infected for 2 turns", [](UNITINFO* u) { u->infection_timer = 2 * kTicksPerTurn; u->infecting_team = kKitGreen; },
         // Ordered to explode; in real time the explosion also begins within that step.
         [](UNITINFO* u) { return u->orders == ORDER_EXPLODE || u->state == STATE_EXPLODING; }, 2},
    };
    for (const bool realTime : {false, true}) {
        gPlayMode = realTime ? kPlayRealTime : kPlayTurnBased;
        gGameSpeed = kTestGameSpeed;
        // 1280 / 320 gives 4 steps, so the 3-turn freeze takes 3 advances by turns and 12 in real
        // time.
        const int stepsPerTurn = realTime ? kTicksPerTurn / kTestGameSpeed : 1;
        for (const auto& c : cases) {
            UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
            SmartPointer keep(unit);  // an exploding unit leaves the lists
            c.start(unit);
            int advances = 0;
            // The cap lies above the longest expected run of 12, so a timer that does not end
            // fails the check below instead of looping forever.
            while (!c.over(unit) && advances < 20) {
                if (realTime) {
                    pass();
                } else {
                    unit->beginTurn();
                }
                ++advances;
            }
            EXPECT_EQ(advances, c.turns * stepsPerTurn) << c.what << (realTime ? " in real time" : " by turns");
            // An infected unit leaves spawns behind, so the list of mobile units is emptied before
            // the next case. The loop takes the head afresh each time because removal changes the
            // list.
            remove(unit);
            while (gMobileUnits.head()) remove(gMobileUnits.head()->item.as<UNITINFO>());
        }
    }
}

TEST_F(TurnStart, AFrozenUnitShowsItsTurnsLeftAndThawsBackIntoAction) {
    gPlayMode = kPlayRealTime;
    UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
    unit->status |= kStatusFrozen;
    unit->frozen_timer = 2 * kTicksPerTurn;
    unit->damage_pending = 1;
    gSelectedUnit = unit;
    // Read before the thaw, so that the comparison at the end shows just what the thaw adds.
    const int32_t counted = gObjectives.unitCount[kKitRed];
    gDeferredUiUpdate.flags = 0;
    // The turns shown fit rounding to the nearest: 2560 - 200 = 2360 ticks is about 1.84 turns and
    // shows 2, while 2360 - 640 = 1720 is about 1.34 and shows 1. The panel is refreshed when the
    // shown figure changes, not on each step.
    EXPECT_TRUE(unit->freezeStep(200));  // 2360 ticks still show 2 turns: no refresh
    EXPECT_EQ(gDeferredUiUpdate.flags & kDeferRefreshSelectedPanel, 0u);
    EXPECT_TRUE(unit->freezeStep(640));  // 1720 ticks show 1
    EXPECT_NE(gDeferredUiUpdate.flags & kDeferRefreshSelectedPanel, 0u);
    // The step is longer than the 1720 ticks left, and the timer stops at 0 instead of going
    // negative.
    EXPECT_TRUE(unit->freezeStep(2000));  // thaws: the result is still true for this step
    EXPECT_EQ(unit->status & kStatusFrozen, 0);
    EXPECT_EQ(unit->frozen_timer, 0);
    EXPECT_EQ(unit->damage_pending, 0);
    EXPECT_EQ(unit->fire_delay, 1);
    EXPECT_TRUE(IsUnitInList(gReactionMovers[kKitRed], unit));
    // Back in the tallies, yet not counted as built again.
    EXPECT_EQ(gObjectives.unitCount[kKitRed], counted + 1);
    EXPECT_EQ(gTeams[kKitRed].event_counts[kStatMobileUnitsBuilt], 0);
    // With the freeze over there is nothing to step, so the result turns false and the caller may
    // go on to the other clocks.
    EXPECT_FALSE(unit->freezeStep(1280));
}

// The step that thaws a unit still counts as a frozen one, so beginTurn leaves the disable timer
// untouched. A unit frozen and disabled for one turn each is therefore out of action for two
// turns, and it rejoins the reaction list after the second.
TEST_F(TurnStart, AThawingUnitDoesNotAdvanceItsDisableClock) {
    UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
    unit->status |= kStatusFrozen | kStatusDisabled;
    unit->frozen_timer = kTicksPerTurn;
    unit->disabled_timer = kTicksPerTurn;
    unit->beginTurn();
    EXPECT_EQ(unit->status & kStatusFrozen, 0);
    EXPECT_EQ(unit->disabled_timer, kTicksPerTurn);
    EXPECT_FALSE(IsUnitInList(gReactionMovers[kKitRed], unit));  // still disabled
    // Cleared between the turns so that the 1 below can come from the recovery alone.
    gObjectivesChanged = 0;
    unit->beginTurn();
    EXPECT_EQ(unit->status & kStatusDisabled, 0);
    EXPECT_EQ(gObjectivesChanged, 1);  // the recovery was counted
    EXPECT_TRUE(IsUnitInList(gReactionMovers[kKitRed], unit));
}

TEST_F(TurnStart, MissionRulesAndTheAlienTeamKeepAUnitDisabled) {
    UNITINFO* never = armed(kTank, kKitRed, 4, 4);
    never->status |= kStatusDisabled;
    // One tick left would run out in any turn, so the bits that remain below are kept by the
    // mission flag and by the alien team, not by the timer.
    never->disabled_timer = 1;
    never->missionFlags = kMissionNeverRecover;
    UNITINFO* alien = armed(kTank, kAlienTeam, 6, 6);
    alien->status |= kStatusDisabled;
    alien->disabled_timer = 1;
    never->beginTurn();
    alien->beginTurn();
    EXPECT_NE(never->status & kStatusDisabled, 0);
    EXPECT_NE(alien->status & kStatusDisabled, 0);
}

TEST_F(TurnStart, AnUpgradedBuildingGetsItsArmorBackADisabledUnitDoesNot) {
    for (const uint16_t bit : {uint16_t(kStatusUpgrading), uint16_t(kStatusDisabled)}) {
        UNITINFO* unit = armed(kPowerPlant, kKitRed, 4, 4);
        const int16_t baseArmor = unit->base_values.as<UnitValues>()->armor;
        unit->armor = 1;
        unit->status |= bit;
        // Upgrading runs on the same timer as disabling, so one turn ends either state. Armor goes
        // back to its base value for the upgrade and stays at 1 for the disabled building.
        unit->disabled_timer = kTicksPerTurn;
        unit->beginTurn();
        EXPECT_EQ(unit->status & bit, 0) << bit;
        EXPECT_EQ(unit->armor, bit == kStatusUpgrading ? baseArmor : 1) << bit;
        remove(unit);
    }
}

// The number is base hits divided by 8, rounded down, with a minimum of one: 30 gives 3, 20 gives
// 2, and 7 would give 0 but still hatches 1.
TEST_F(TurnStart, AnInfectedUnitHatchesOneSpawnPerEightBaseHits) {
    for (const auto& [baseHits, spawns] : {std::pair<int16_t, int>{30, 3}, {20, 2}, {7, 1}}) {
        // The hits are set in the infecting team's catalogue, not in that of the infected unit's
        // owner.
        gTeams[kKitGreen].catalogue->baseValues(kTank)->hits = baseHits;
        UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
        unit->infection_timer = 100;
        unit->infecting_team = kKitGreen;
        unit->beginTurn();
        EXPECT_EQ(countSpawnsOf(kKitGreen), spawns) << baseHits;
        EXPECT_EQ(unit->orders, ORDER_EXPLODE);
        EXPECT_EQ(unit->state, STATE_DETONATE);
        EXPECT_EQ(unit->damage_pending, 1);
        remove(unit);
        while (gMobileUnits.head()) remove(gMobileUnits.head()->item.as<UNITINFO>());
    }
}

TEST_F(TurnStart, AnInfectionInsideCarriersHatchesOnTheOutermostOne) {
    UNITINFO* ship = armed(kAlienEscort, kKitRed, 9, 9);
    UNITINFO* transport = armed(kApc, kKitRed, 9, 9);
    UNITINFO* unit = armed(kTank, kKitRed, 9, 9);
    // Puts the transport in the ship and the tank in the transport. The inner units get square (0,
    // 0), so a spawn found at (9, 9) shows that hatching used the position of the outermost
    // carrier.
    for (auto [inner, outer] : {std::pair{transport, ship}, std::pair{unit, transport}}) {
        inner->status |= kStatusOffMap;
        inner->parent_unit = outer;
        inner->grid_x = 0;
        inner->grid_y = 0;
    }
    unit->infection_timer = 1;
    unit->infecting_team = kKitGreen;
    unit->infectionStep(kTicksPerTurn);
    EXPECT_EQ(ship->orders, ORDER_EXPLODE);
    EXPECT_EQ(unit->orders, ORDER_EXPLODE);
    // The carrier in between gets no explode order; the infected unit and the outermost carrier
    // do.
    EXPECT_EQ(transport->orders, ORDER_AWAIT);
    int onShipSquare = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const auto* spawn = node->item.as<UNITINFO>();
        if (spawn->team == kKitGreen && spawn->grid_x == 9 && spawn->grid_y == 9) ++onShipSquare;
    }
    EXPECT_GE(onShipSquare, 1);
}

TEST_F(TurnStart, AnInfectionWaitsWhileTheUnitIsDisabled) {
    UNITINFO* unit = armed(kTank, kKitRed, 4, 4);
    // 100 ticks is less than a turn, so without the disabled state this unit would hatch at once.
    // Both the timer and the orders stay as they were.
    unit->infection_timer = 100;
    unit->infecting_team = kKitGreen;
    unit->status |= kStatusDisabled;
    unit->disabled_timer = 5 * kTicksPerTurn;
    unit->beginTurn();
    EXPECT_EQ(unit->infection_timer, 100);
    EXPECT_EQ(unit->orders, ORDER_AWAIT);
}

TEST_F(TurnStart, AGasCloudAgesThroughItsStagesAndIsGone) {
    UNITINFO* cloud = place(kGasCloud, kKitGreen, 3, 3);
    ASSERT_NE(cloud, nullptr);
    // Keeps the cloud alive after it leaves the lists, so that the last check can still use the
    // pointer.
    SmartPointer keep(cloud);
    cloud->angle = 0;
    cloud->dissipation_delay = kGasCloudStageTicks;
    // The angle field holds the cloud's stage. The delay is set once before the loop, yet each
    // turn moves on one stage, so beginTurn must start it again. The cloud stays listed through
    // its last stage and goes on the turn after.
    for (uint8_t stage = 1; stage <= kGasCloudLastStage; ++stage) {
        cloud->beginTurn();
        EXPECT_EQ(cloud->angle, stage);
        EXPECT_EQ(listedCount(cloud), 1);
    }
    cloud->beginTurn();
    EXPECT_EQ(listedCount(cloud), 0);
}
