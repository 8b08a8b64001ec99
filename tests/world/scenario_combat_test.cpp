// Two armed teams on a small map exchange fire, turn after turn, until one unit is
// destroyed; its explosion runs, it leaves every list and index, and rubble is left.
#include "world/gamestate.h"
#include "tests/fakes/ui_fake.h"
#include "world/explosions.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

#include "tests/world/worldkit.h"
#include "tests/world/messagekit.h"

namespace {

class CombatScenario : public WorldKit {
protected:
    // The test runs no turn start of its own, so each call refills the shots from the unit's base
    // values. The target unit and its current square are both filled in before the order is
    // issued.
    static void orderFire(UNITINFO* shooter, UNITINFO* target) {
        shooter->shots = uint8_t(shooter->base_values.as<UnitValues>()->rounds);  // a new turn's shots
        shooter->MoveTo_grid_x = target->grid_x;
        shooter->MoveTo_grid_y = target->grid_y;
        shooter->fire_target = target;
        shooter->issueOrders(ORDER_FIRE, STATE_START);
    }

    // Searches the unit lists, the draw order, the fire queue and both teams' reaction movers; the
    // square and id indexes are not looked at here.
    static bool listedAnywhere(const UNITINFO* unit) {
        for (const SmartList* list : std::initializer_list<const SmartList*>{&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits,
                                      &gDrawOrderUnits, &gFireQueue, &gReactionMovers[kKitRed].list(),
                                      &gReactionMovers[kKitGreen].list()}) {
            if (IsUnitInList(*list, unit)) return true;
        }
        return false;
    }

    static bool idle(const UNITINFO* unit) { return unit->orders == ORDER_AWAIT && unit->state == STATE_READY; }
};

}  // namespace

TEST_F(CombatScenario, TanksExchangeFireUntilOneIsDestroyed) {
    SeedWorldRandom(12345);
    UNITINFO* red = place(kTank, kKitRed, 3, 5);
    UNITINFO* green = place(kTank, kKitGreen, 7, 5);
    red->visible_to[kKitGreen] = 1;
    green->visible_to[kKitRed] = 1;
    // These references keep both tanks alive after the world drops the destroyed one, whose fields
    // are still read further down.
    SmartPointer holdRed(red), holdGreen(green);
    ClearShownMessages();

    UNITINFO* victim = nullptr;
    int turns = 0;
    while (!victim && turns < 100) {
        ++turns;
        orderFire(red, green);
        orderFire(green, red);
        // A round ends once both tanks rest and no shot is queued, or after 200 passes at the
        // latest. A tank at zero hits ends it at once.
        for (int step = 0; step < 200 && !(idle(red) && idle(green) && gFireQueue.count() == 0); ++step) {
            pass();
            if (red->hits == 0 || green->hits == 0) break;
        }
        if (red->hits == 0) victim = red;
        // If both tanks reach zero in the same pass, green counts as the victim and the later
        // check that the survivor has hits left fails.
        if (green->hits == 0) victim = green;
        ASSERT_TRUE(IndexesConsistent()) << "turn " << turns;
    }
    ASSERT_NE(victim, nullptr) << "nobody was destroyed in " << turns << " turns";
    UNITINFO* survivor = victim == red ? green : red;
    EXPECT_GT(turns, 1);
    EXPECT_GT(survivor->hits, 0);
    EXPECT_EQ(gTeams[victim->team].units_lost[kTank], 1);

    // Noted before the explosion runs, because the rubble is expected on this square and under the
    // destroyed tank's id.
    const int16_t x = victim->grid_x, y = victim->grid_y;
    const uint16_t id = victim->id;
    for (int step = 0; step < 50 && listedAnywhere(victim); ++step) pass();
    EXPECT_FALSE(listedAnywhere(victim));
    for (int step = 0; step < 50 && gEffectUnits.count() + gBuildingUnits.count() > 1; ++step) pass();

    std::vector<UNITINFO*> left = unitsAt(x, y);
    ASSERT_EQ(left.size(), 1u);  // the explosion is gone, the rubble stays
    EXPECT_EQ(left[0]->unit_type, kSmallRubble);
    EXPECT_EQ(left[0]->id, id);
    EXPECT_TRUE(IsUnitInList(gGroundCoverUnits, left[0]));
    EXPECT_EQ(gMobileUnits.count(), 1);
    EXPECT_EQ(gMobileUnits.headItem(), survivor);
    EXPECT_TRUE(IndexesConsistent());
    // Green stands at (7, 5) and is never told to move, so the [8,6] in the message is that square
    // counted from one.
    if (victim == green) {
        ASSERT_FALSE(LoggedTexts().empty());
        EXPECT_EQ(LoggedTexts().back(), "Enemy Tank at [8,6] destroyed.");
    }
}
