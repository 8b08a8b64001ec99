/*
 * Follows a team's power and material through the units that change them: power checks before
 * something is used, plants and consumers joining and leaving the totals, and mines paid for from
 * the store and refunded to it. The tests write straight into the red team's Complex, let a unit
 * act and read the totals back. A plant counts towards capacity once added to the team, and
 * towards production once switched on as well. Material is stored in small parts, with 1280 of
 * them making the unit that one mine costs.
 */
#include "multiplayer/gamemessage.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/economykit.h"
#include "world/buildorders.h"
#include "world/power.h"
#include "world/unitcatalogue.h"
#include "world/unitmovement.h"
#include "tests/world/messagekit.h"

namespace {

// The reference leads to the team's current values, so assigning to it changes what the units of
// that type give or need.
class PowerTest : public EconomyKit {
protected:
    /** Red's current values of a type. */
    static UnitValues& valuesOf(int32_t type) { return *GetUnitValues(gTeams[kKitRed], type); }
};

constexpr int32_t kUnit = ResourceLedger::kStorageUnit;
/** A consumer type of the tests, given a need of 6. */
constexpr int32_t kConsumer = kEcoLightPlant;

}  // namespace

TEST_F(PowerTest, CheckAtTheEdgeOfUsablePower) {
    // A need is a negative power value. With 10 already consumed, 16 must be usable for the check
    // to pass.
    valuesOf(kConsumer).power = -6;
    // The warning depends on why the check fails. A capacity of 20 covers the 16 needed, so the
    // plants lack material; a capacity of 15 does not, so more plants are needed. In the last case
    // 16 is usable, but a production of 1 goes entirely to the upkeep of 1.
    const struct {
        const char* what;
        int16_t usable;
        int16_t capacity;
        int16_t production;
        bool passes;
        const char* text;
        uint8_t powerShort;
        uint8_t materialShort;
    } cases[] = {
        {"exactly enough", 16, 20, 5, true, nullptr, 0, 0},
        {"one short, plants idle", 15, 20, 5, false, kPlantsNeedMaterialText, 0, 1},
        {"one short, no plant", 15, 15, 5, false, kMorePowerNeededText, 1, 0},
        {"production only covers the upkeep", 16, 20, 1, false, kPlantsNeedMaterialText, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearShownMessages();
        gDeferredUiUpdate.flags = 0;
        Complex& complex = complexOf(kKitRed);
        // A fresh Complex clears both shortage flags, which would otherwise carry over from the
        // case before.
        complex = Complex();
        complex.power_consumption = 10;
        complex.power_production = 10;  // an upkeep of one unit
        complex.usable_power = c.usable;
        complex.power_capacity = c.capacity;
        complex.material.production = c.production;
        UNITINFO* unit = place(kPowerPlant, kKitRed, 3, 3);
        // The unit starts switched on, so that a failed check can be seen to switch it off.
        unit->status |= kStatusPowerOn;
        EXPECT_EQ(unit->checkPower(kConsumer), c.passes);
        EXPECT_EQ((unit->status & kStatusPowerOn) != 0, c.passes);
        EXPECT_EQ(complex.flag1, c.powerShort);
        EXPECT_EQ(complex.flag2, c.materialShort);
        if (c.text) {
            ASSERT_EQ(LoggedTexts().size(), 1u);
            EXPECT_EQ(LoggedTexts()[0], c.text);
            EXPECT_TRUE(gDeferredUiUpdate.flags & kDeferPlayVoice);
            EXPECT_EQ(gDeferredUiUpdate.firstVoice, kPowerShortVoice);
            // Switched off now, the unit is not warned a second time.
            EXPECT_FALSE(unit->checkPower(kConsumer));
            EXPECT_EQ(LoggedTexts().size(), 1u);
        } else {
            EXPECT_TRUE(LoggedTexts().empty());
        }
        remove(unit);
    }
}

TEST_F(PowerTest, WarningTextsKeepTheirSpacing) {
    // The two blanks in the first text and the three in the second belong to the texts and are
    // compared exactly.
    EXPECT_STREQ(kMorePowerNeededText, "More power needed.  Build more power plants.");
    EXPECT_STREQ(kPlantsNeedMaterialText, "Power plants need more material.   Build more mining stations.");
}

TEST_F(PowerTest, TypeWithoutNeedNeverSwitchesTheUnit) {
    UNITINFO* unit = place(kPowerPlant, kKitRed, 3, 3);
    // A tank needs no power, so the check passes, yet it must not switch on a unit that was off.
    EXPECT_TRUE(unit->checkPower(kTank));
    EXPECT_FALSE(unit->status & kStatusPowerOn);
}

TEST_F(PowerTest, TotalsFollowPlantsAndConsumers) {
    setStores(kKitRed, 0, 10);
    complexOf(kKitRed).material.production = 20;
    UNITINFO* plant = place(kPowerPlant, kKitRed, 3, 3);
    // Joining the team raises capacity and usable power by the plant's 6; production stays 0 until
    // powerUp.
    plant->addToTeamPower();
    EXPECT_EQ(complexOf(kKitRed).power_capacity, 6);
    EXPECT_EQ(complexOf(kKitRed).power_production, 0);
    EXPECT_EQ(complexOf(kKitRed).usable_power, 6);
    plant->powerUp();
    EXPECT_EQ(complexOf(kKitRed).power_production, 6);
    // A running plant shows the image after its base image, and powerDown returns it to the base.
    EXPECT_EQ(plant->image_index, plant->image_base + 1);
    plant->powerUp();  // already on
    EXPECT_EQ(complexOf(kKitRed).power_production, 6);

    UNITINFO* consumer = place(kMiningStation, kKitRed, 6, 6);
    consumer->status |= kStatusDisabled;
    consumer->addToTeamPower();  // a disabled consumer still needs its power
    EXPECT_EQ(complexOf(kKitRed).power_consumption, 2);
    consumer->powerUp();  // switching a consumer on leaves the plants' output alone
    EXPECT_EQ(complexOf(kKitRed).power_production, 6);

    UNITINFO* idle = place(kPowerPlant, kKitRed, 9, 9);
    idle->status |= kStatusDisabled;
    idle->addToTeamPower();  // a disabled plant adds no capacity
    EXPECT_EQ(complexOf(kKitRed).power_capacity, 6);

    plant->powerDown();
    EXPECT_EQ(complexOf(kKitRed).power_production, 0);
    EXPECT_EQ(plant->image_index, plant->image_base);
    // Removal must take off exactly what was added. The disabled plant added no capacity, so
    // removing the first plant alone brings it back to 0.
    plant->removeFromTeamPower();
    consumer->removeFromTeamPower();
    EXPECT_EQ(complexOf(kKitRed).power_capacity, 0);
    EXPECT_EQ(complexOf(kKitRed).power_consumption, 0);
}

TEST_F(PowerTest, PlantWithoutOutputAddsNoCapacityAndDividesByNothing) {
    // With an output of 0, any calculation that divides by it must be passed over; the totals stay
    // 0 although there is material to spare.
    valuesOf(kPowerPlant).power = 0;
    complexOf(kKitRed).material.production = 20;
    UNITINFO* plant = place(kPowerPlant, kKitRed, 3, 3);
    plant->addToTeamPower();
    EXPECT_EQ(complexOf(kKitRed).power_capacity, 0);
    EXPECT_EQ(complexOf(kKitRed).usable_power, 0);
}

TEST_F(PowerTest, MineLaidSteppedOverAndLifted) {
    setStores(kKitRed, 0, 2);
    complexOf(kKitRed).material.storage = kUnit - 1;
    UNITINFO* layer = place(kMinelayer, kKitRed, 3, 3, ORDER_LAY_MINES, STATE_MINES_PLACE);
    stack(layer, {{ORDER_MOVE, STATE_READY}});
    pass();
    EXPECT_TRUE(unitsAt(3, 3).size() == 1u);  // 1279/1280 lays nothing
    // The order switches laying on even when the first mine cannot be paid for, and then hands
    // over to the stacked move.
    EXPECT_EQ(layer->laying_state, 2);
    EXPECT_EQ(layer->orders, ORDER_MOVE);

    // Two units pay for two mines: one is left after square (3, 3) and none after (4, 3). The
    // repeated call on (3, 3) between them costs nothing.
    complexOf(kKitRed).material.storage = 2 * kUnit;
    layer->layMineHere();
    ASSERT_EQ(unitsAt(3, 3).size(), 2u);
    EXPECT_EQ(complexOf(kKitRed).material.storage, kUnit);
    layer->layMineHere();  // the square already holds one
    EXPECT_EQ(unitsAt(3, 3).size(), 2u);

    // The Minelayer's movement lays on every square it enters while laying.
    PlaceUnitAtPixel(layer, 4 * kPixelsPerSquare + 32, 3 * kPixelsPerSquare + 32);
    layer->layMineHere();
    ASSERT_EQ(unitsAt(4, 3).size(), 2u);
    EXPECT_EQ(complexOf(kKitRed).material.storage, 0);
    layer->layMineHere();  // nothing left to pay with
    EXPECT_EQ(unitsAt(4, 3).size(), 2u);

    // The remove state sets laying_state to 1, where the place state set 2. Lifting the mine on
    // the layer's own square puts one unit back into the empty store.
    layer->issueOrders(ORDER_LAY_MINES, STATE_MINES_REMOVE);
    pass();
    EXPECT_EQ(layer->laying_state, 1);
    EXPECT_EQ(unitsAt(4, 3).size(), 1u);
    EXPECT_EQ(complexOf(kKitRed).material.storage, kUnit);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(PowerTest, LiftedMineNeverOverfillsTheStore) {
    // A lifted mine returns one unit, cut off at the capacity. In the third case 1280 + 1000 +
    // 1280 = 3560 exceeds 2 x 1280 = 2560, so 2560 is kept.
    const struct {
        int32_t stored;
        int16_t capacity;
        int32_t expected;
    } cases[] = {
        {2 * kUnit, 2, 2 * kUnit},        // full: nothing back
        {kUnit, 2, 2 * kUnit},            // room for one
        {kUnit + 1000, 2, 2 * kUnit},     // room for part of one
        {0, 0, 0},                        // no store at all
    };
    for (const auto& c : cases) {
        UNITINFO* layer = place(kMinelayer, kKitRed, 5, 5);
        // The store is filled first to pay for the mine; the amounts of the case are set after
        // laying and before lifting.
        complexOf(kKitRed).material.storage = 2 * kUnit;
        complexOf(kKitRed).material.capacity = 2;
        layer->layMineHere();
        complexOf(kKitRed).material.storage = c.stored;
        complexOf(kKitRed).material.capacity = c.capacity;
        layer->liftMineHere();
        EXPECT_EQ(complexOf(kKitRed).material.storage, c.expected) << c.stored << " of " << c.capacity;
        // The mine leaves the square even when the store can take nothing back.
        EXPECT_EQ(unitsAt(5, 5).size(), 1u);
        remove(layer);
    }
}

TEST_F(PowerTest, MinesGoToTheOtherPlayers) {
    gRemotePlay = 1;
    setStores(kKitRed, 2, 4);
    UNITINFO* layer = place(kMinelayer, kKitRed, 3, 3);
    layer->layMineHere();
    // The id is read before the mine is lifted, as the square no longer holds it afterwards. The
    // mine was placed last and so stands first in the list.
    const uint16_t mineId = unitsAt(3, 3)[0]->id;
    layer->liftMineHere();
    // Network mode ends before the checks, so a failing assertion cannot carry it into later
    // tests.
    gRemotePlay = 0;
    EXPECT_EQ(sent(), (Sent{{kMsgMinePlaced, layer->id}, {kMsgMineRemoved, layer->id}}));
    ASSERT_EQ(net().sent.size(), 2u);
    EXPECT_EQ(net().sent[0].i32(0), kLandMine);  // the mine type, its square, its id
    // The type takes four bytes and the square the next four, so the id starts at byte 8.
    EXPECT_EQ(net().sent[0].i16(8), mineId);
    EXPECT_EQ(net().sent[1].i16(0), mineId);
}

TEST_F(PowerTest, LayMinesInAnotherStateOnlyResumes) {
    setStores(kKitRed, 5, 10);
    UNITINFO* layer = place(kMinelayer, kKitRed, 3, 3, ORDER_LAY_MINES, STATE_START);
    layer->laying_state = 2;
    stack(layer, {{ORDER_AWAIT, STATE_READY}});
    pass();
    EXPECT_EQ(layer->laying_state, 2);
    // Five units are in store, so a mine could have been paid for; none is laid because the state
    // is neither placing nor removing. The laying mode is kept and the stacked order resumes.
    EXPECT_EQ(unitsAt(3, 3).size(), 1u);
    EXPECT_EQ(layer->orders, ORDER_AWAIT);
}
