// Creature grazing: the masks of each kind of creature, flight from movers, prey, a pack
// following its leader, wandering within the map's inner squares, and a creature the world
// hands to its survey task.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/airandom.h"
#include "ai/grazing.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "tests/ai/taskkit.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr uint8_t kWild = uint8_t(kAlienTeam);

/** The stream state whose next draw is the value (the generator's step run backwards). */
uint32_t StateBeforeDraw(int32_t draw) {
    // The generator steps as state * 214013 + 2531011 modulo 2^32, and a draw is read from bit 16
    // of the new state upward.
    constexpr uint32_t kMultiplier = 214013, kIncrement = 2531011;
    // An odd number is its own inverse modulo 8, so the start value is right in 3 bits. Each pass
    // doubles that (6, 12, 24, 48), so five passes cover all 32.
    uint32_t inverse = kMultiplier;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
    // The wanted new state has the draw in its upper half and zeros below; taking off the
    // increment and multiplying by the inverse gives the state before it. Draw 32767 aims at
    // 0x7FFF0000.
    return ((uint32_t(draw) << 16) - kIncrement) * inverse;
}

// Fixture for creatures driven by grazing tasks. The play mode and the alien team's random stream
// are global, so both are saved and put back round each test.
class Grazing : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        // Columns and rows run from 0 to 31; the edge cases of the wandering test count on this
        // size.
        makeMap(32, 32);
        fPlayMode = gPlayMode;
        gPlayMode = kPlayTurnBased;
        fStream = ComputerRandom(kAlienTeam).state();
    }
    void TearDown() override {
        // Tasks are finished before the base teardown, while the kit's world still stands.
        WalkList(gTaskManager.tasks, [](SmartObject* item) {
            static_cast<Task*>(item)->finish();
            return false;
        });
        ComputerRandom(kAlienTeam).seed(fStream);
        gPlayMode = fPlayMode;
        TaskKit::TearDown();
    }
    /** A creature with full movement, driven by a new grazing task. */
    UNITINFO* creature(int32_t type, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, kWild, x, y);
        // Without speed a creature makes no decision, and in real time a delay left over would
        // hold it back, so both are set here.
        unit->speed = 10;
        unit->delay_counter = 0;
        NewGrazeModeTask(unit);
        return unit;
    }
    // The cast is unchecked: it holds only while the unit's current task is the one creature()
    // made.
    static TaskGrazeMode* grazing(UNITINFO* unit) { return static_cast<TaskGrazeMode*>(CurrentTaskOf(unit)); }
    // Asks the task directly, without the task manager's reminders; true means that an order was
    // given.
    static bool decide(UNITINFO* unit) { return grazing(unit)->giveOrders(unit); }
    static int16_t scanOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>()->scan; }

    uint8_t fPlayMode = 0;
    uint32_t fStream = 0;
};

TEST_F(Grazing, EachKindOfCreatureHasItsMasks) {
    struct Case {
        int32_t type;
        bool damaged;
        uint32_t prey, alarm;
        uint8_t terrain;
    };
    const Case cases[] = {
        {kKnib, false, kStandalone, kMobileLandUnit | kMobileSeaUnit, 1},
        {kKnib, true, 0, kMobileLandUnit | kMobileSeaUnit, 1},
        {kHopperSeal, false, kMobileSeaUnit, 0, 2},
        {kSnowDevil, false, kMobileLandUnit, 0, 1},
        {kEenok, false, 0, kMobileLandUnit | kMobileSeaUnit, 1},
        {kBabyEenok, false, 0, kMobileLandUnit | kMobileSeaUnit, 1},
    };
    // Damage takes away a Knib's prey but leaves its alarm. Each creature is removed at the end of
    // its pass so that the next one finds square 3,3 empty.
    for (const Case& c : cases) {
        UNITINFO* unit = place(c.type, kWild, 3, 3);
        unit->showing_damage = c.damaged;
        const GrazeMasks masks = GrazeMasksOf(unit);
        EXPECT_EQ(masks.prey, c.prey) << c.type;
        EXPECT_EQ(masks.alarm, c.alarm) << c.type;
        EXPECT_EQ(masks.terrain, c.terrain) << c.type;
        remove(unit);
    }
}

TEST_F(Grazing, TheTaskLeadsTheCreaturesListAndShowsRadiusNought) {
    UNITINFO* eenok = creature(kEenok, 10, 10);
    ASSERT_NE(grazing(eenok), nullptr);
    EXPECT_EQ(grazing(eenok)->getType(), kTaskGrazeMode);
    EXPECT_EQ(grazing(eenok)->getPriority(), 6144);
    char text[64];
    EXPECT_STREQ(grazing(eenok)->getStatusText(text), "Auto Survey (radius 0)");
    EXPECT_EQ(grazing(eenok)->home.x, 10);
    // No movement left: no decision.
    eenok->speed = 0;
    EXPECT_FALSE(decide(eenok));
}

TEST_F(Grazing, ACreatureFleesFromTheMeanOffsetOfTheMovers) {
    UNITINFO* eenok = creature(kEenok, 10, 10);
    // The two movers lie at offsets (2,0) and (0,2), mean (1,1), so the creature goes to 10 - 1 =
    // 9 on both axes. Counting the standing tank at (-2,-2) would bring the mean to nought.
    place(kTank, kKitRed, 12, 10, ORDER_MOVE);
    place(kTank, kKitRed, 10, 12, ORDER_MOVE);
    place(kTank, kKitRed, 8, 8);  // standing: no alarm
    ASSERT_TRUE(decide(eenok));
    EXPECT_EQ(eenok->orders, ORDER_MOVE);
    EXPECT_EQ(eenok->MoveTo_grid_x, 9);
    EXPECT_EQ(eenok->MoveTo_grid_y, 9);
}

TEST_F(Grazing, FlightStopsShortOfTheMapsEdge) {
    UNITINFO* eenok = creature(kEenok, 1, 1);
    place(kTank, kKitRed, 3, 3, ORDER_MOVE);
    ASSERT_TRUE(decide(eenok));
    // 1 - 2 would be off the map: kept on column and row 1 (the creature stands there, so
    // the first free square round it is taken).
    EXPECT_GE(eenok->MoveTo_grid_x, 0);
    // The bounds 0 to 2 are the block of squares round 1,1; which of them is taken is left open.
    EXPECT_GE(eenok->MoveTo_grid_y, 0);
    EXPECT_LE(eenok->MoveTo_grid_x, 2);
    EXPECT_LE(eenok->MoveTo_grid_y, 2);
}

TEST_F(Grazing, ASnowDevilHuntsTheNearestPreyWithinReach) {
    UNITINFO* devil = creature(kSnowDevil, 10, 10);
    UNITINFO* far = place(kTank, kKitRed, 14, 14);   // squared distance 32: too far
    UNITINFO* near = place(kTank, kKitRed, 13, 10);  // 9
    // At squared distance 1 it stands nearer than the tank, so only the team rule keeps it out of
    // the choice.
    UNITINFO* wild = place(kEenok, kWild, 11, 10);   // its own team: never prey
    (void)far;
    (void)wild;
    ASSERT_TRUE(decide(devil));
    EXPECT_EQ(devil->orders, ORDER_PURSUE);
    EXPECT_EQ(devil->state, STATE_START);
    EXPECT_EQ(devil->pursuit_target.get(), near);
}

TEST_F(Grazing, ADamagedKnibHuntsNothingAndWanders) {
    UNITINFO* knib = creature(kKnib, 10, 10);
    knib->showing_damage = 1;
    UNITINFO* tank = place(kTank, kKitRed, 11, 10);
    // An unhurt Knib's prey mask is kStandalone, so the tank must carry that flag to count as prey
    // later on.
    tank->flags |= kStandalone;
    ASSERT_TRUE(decide(knib));
    EXPECT_EQ(knib->orders, ORDER_MOVE);
    EXPECT_EQ(knib->pursuit_target.get(), nullptr);
    EXPECT_EQ(knib->delay_counter, 0) << "a damaged creature keeps no delay";
    // Unhurt it goes for the tank.
    knib->showing_damage = 0;
    // The first decision left a move order; the creature is made idle again before it decides
    // anew.
    knib->orders = ORDER_AWAIT;
    ASSERT_TRUE(decide(knib));
    EXPECT_EQ(knib->orders, ORDER_PURSUE);
    EXPECT_EQ(knib->pursuit_target.get(), tank);
}

TEST_F(Grazing, PackMembersFollowTheLeaderToSquaresOfTheirOwn) {
    UNITINFO* leader = creature(kEenok, 10, 10);
    UNITINFO* first = creature(kBabyEenok, 12, 12);
    UNITINFO* second = creature(kBabyEenok, 13, 12);
    first->joinPack(leader);
    second->joinPack(leader);
    // The leader has not decided yet, so its goal is written by hand for the members to follow.
    leader->MoveTo_grid_x = 5;
    leader->MoveTo_grid_y = 5;
    ASSERT_TRUE(decide(first));
    // The leader's own square is its: the first free square of the block round it.
    EXPECT_EQ(first->MoveTo_grid_x, 4);
    EXPECT_EQ(first->MoveTo_grid_y, 4);
    EXPECT_GE(first->delay_counter, 8);
    // The first member already holds 4,4 as its goal, so the second gets the next square down the
    // same column: the block is searched column by column.
    ASSERT_TRUE(decide(second));
    EXPECT_EQ(second->MoveTo_grid_x, 4);
    EXPECT_EQ(second->MoveTo_grid_y, 5);
    // The leader wandering cuts the members' delays to a quarter.
    first->delay_counter = 40;
    // 40 / 4 = 10. The delay was set by hand because the member's own decision left one known only
    // to be at least 8.
    ASSERT_TRUE(decide(leader));
    EXPECT_EQ(first->delay_counter, 10);
}

TEST_F(Grazing, ACreatureAmidUnsuitableTerrainStaysPut) {
    for (size_t i = 0; i < gTerrainMap.size(); ++i) gTerrainMap[i] = kTerrainWater;
    UNITINFO* eenok = creature(kEenok, 10, 10);
    // The map is stored row by row, so this is row 10, column 10: the creature's own square is the
    // only land, and there is nowhere to go.
    gTerrainMap[size_t(10) * size_t(gMapWidth) + 10] = kTerrainLand;
    EXPECT_FALSE(decide(eenok));
    EXPECT_EQ(eenok->orders, ORDER_AWAIT);
}

TEST_F(Grazing, WanderingDrawsWithinTheInnerSquaresOfTheRoamingRange) {
    struct Case {
        int16_t x;
        int32_t draw;
        int16_t column;
    };
    // The scan serves as the roaming range r. The expected columns 10 - r and 10 + r - 1 hold only
    // while r is at most 9; beyond that the lower one would meet the edge rule.
    const int16_t r = scanOf(place(kEenok, kWild, 0, 0));
    const Case cases[] = {
        {10, 0, int16_t(10 - r)},
        {10, 32767, int16_t(10 + r - 1)},
        {1, 0, 1},                          // never the edge column 0
        {30, 32767, 30},                    // never the edge column 31
    };
    for (const Case& c : cases) {
        UNITINFO* eenok = creature(kEenok, c.x, 16);
        // Seeded right before the decision because the column takes the first draw; a draw in
        // between would shift the result. The row and the delay use later draws, so only their
        // ranges are checked.
        ComputerRandom(kAlienTeam).seed(StateBeforeDraw(c.draw));
        ASSERT_TRUE(decide(eenok));
        EXPECT_EQ(eenok->MoveTo_grid_x, c.column) << c.x << " " << c.draw;
        EXPECT_GE(eenok->MoveTo_grid_y, 16 - r);
        EXPECT_LT(eenok->MoveTo_grid_y, 16 + r);
        EXPECT_GE(eenok->delay_counter, 16);
        EXPECT_LT(eenok->delay_counter, 64);
        grazing(eenok)->finish();
        remove(eenok);
    }
}

TEST_F(Grazing, InRealTimeACreatureWaitsOutItsDelay) {
    gPlayMode = kPlayRealTime;
    UNITINFO* eenok = creature(kEenok, 10, 10);
    // Each refused decision takes one off the counter, 2 to 1 to 0, and the third finds it at
    // nought and gives an order.
    eenok->delay_counter = 2;
    EXPECT_FALSE(decide(eenok));
    EXPECT_FALSE(decide(eenok));
    EXPECT_EQ(eenok->delay_counter, 0);
    EXPECT_TRUE(decide(eenok));
}

TEST_F(Grazing, TheWorldHandsAnIdleCreatureToItsSurvey) {
    UNITINFO* eenok = place(kEenok, kKitRed, 10, 10);
    eenok->surveying = 1;
    eenok->speed = 10;
    // The pass turns the surveying red unit into one of the alien team and gives it its grazing
    // task.
    pass();
    ASSERT_NE(CurrentTaskOf(eenok), nullptr);
    EXPECT_EQ(CurrentTaskOf(eenok)->getType(), kTaskGrazeMode);
    EXPECT_EQ(eenok->team, kWild);
    // The frame is dated to now, and the decision then comes through the manager's reminders
    // instead of a direct call.
    gFrameStartTick = GetTicks();
    gTaskManager.runReminders();
    EXPECT_EQ(eenok->orders, ORDER_MOVE);
    // Removing the creature ends its task.
    remove(eenok);
    EXPECT_EQ(gTaskManager.tasks.count(), 0);
}

}  // namespace
