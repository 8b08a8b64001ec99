/*
 * Drives the orders that build, hand over and clear things, by putting units into a given order
 * and state, running passes and checking what they became. The link through parent_unit is the
 * thread to follow: a factory and the unit it holds point at each other, and a finished building
 * points at the builder that has to leave it. Passes move the order state along, while the work of
 * a turn is done by processBuildTurn, which the tests call themselves where work has to progress.
 */
#include <string>

#include "session/rules/objectives.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/economykit.h"
#include "world/buildorders.h"
#include "world/power.h"
#include "world/unitfinders.h"
#include "world/unitmovement.h"
#include "tests/world/messagekit.h"

namespace {

class BuildOrdersTest : public EconomyKit {
protected:
    /** A red factory at (2, 2) holding a finished Scout, ordered to place it at (1, 1). */
    static UNITINFO* factoryHoldingScout(UNITINFO** scoutOut) {
        UNITINFO* factory = place(kEcoLightPlant, kKitRed, 2, 2);
        UNITINFO* scout = place(kScout, kKitRed, 2, 2);
        // The status bits, the two links and the storage count of 1 describe the same fact from
        // both sides, so they are set together; placing the unit has to undo both sides.
        scout->status |= kStatusOffMap | kStatusBeingBuilt;
        scout->parent_unit = factory;
        factory->parent_unit = scout;
        factory->storage = 1;
        factory->MoveTo_grid_x = 1;
        factory->MoveTo_grid_y = 1;
        // The sequence matters: ORDER_BUILD goes in first and ORDER_ACTIVATE over it, so that the
        // factory has building to return to once the Scout is placed.
        factory->resetOrders(ORDER_BUILD, STATE_BUILT);
        factory->setOrders(ORDER_ACTIVATE, STATE_READY);
        *scoutOut = scout;
        return factory;
    }
};


}  // namespace

TEST_F(BuildOrdersTest, HeldUnitJoinsTheMapAndTheFactoryGoesOn) {
    UNITINFO* scout = nullptr;
    UNITINFO* factory = factoryHoldingScout(&scout);
    // One more entry on the build list gives the factory something to go on with after it has
    // handed out the held unit.
    addBuild(factory, kScout);
    setStores(kKitRed, 20, 100);
    pass();
    EXPECT_FALSE(scout->status & kStatusOffMap);
    // The square comes from the factory's MoveTo fields, not from (2, 2), where the Scout was
    // created.
    EXPECT_EQ(scout->grid_x, 1);
    EXPECT_EQ(scout->grid_y, 1);
    EXPECT_EQ(scout->orders, ORDER_SCALE);
    EXPECT_EQ(scout->state, STATE_GROW);
    EXPECT_EQ(factory->storage, 0);
    EXPECT_TRUE(factory->parent_unit.isNull());
    EXPECT_EQ(factory->orders, ORDER_BUILD);  // on with the next entry
    EXPECT_EQ(factory->state, STATE_READY);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(BuildOrdersTest, CarriedUnitGoesBackToItsOriginalTeam) {
    UNITINFO* scout = nullptr;
    factoryHoldingScout(&scout);
    // With this bit set, placing the unit also hands it to original_team; the bit has to be gone
    // afterwards.
    scout->status |= 0x1000;
    scout->original_team = kKitGreen;
    pass();
    EXPECT_EQ(scout->team, kKitGreen);
    EXPECT_FALSE(scout->status & 0x1000);
    // Counted as a capture by the original team from the holder's.
    EXPECT_EQ(gTeams[kKitGreen].event_counts[kStatMobileUnitsCaptured], 1);
    EXPECT_EQ(gTeams[kKitRed].event_counts[kStatMobileUnitsCaptured], -1);
}

TEST_F(BuildOrdersTest, BuildingWaitsForItsBuilderToLeave) {
    // The station at (4, 4) also covers column and row 5, so a builder at (5, 5) stands on it and
    // one at (8, 5) does not. Neither revealed nor removed means that the building goes on
    // waiting.
    const struct {
        const char* what;
        int16_t builderX;
        uint8_t builderHits;
        bool revealed;
        bool removed;
    } cases[] = {
        {"builder still on it", 5, 10, false, false},
        {"builder destroyed on it", 5, 0, false, true},
        {"builder destroyed elsewhere", 8, 0, true, false},
        {"builder walked off", 8, 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* building = place(kMiningStation, kKitRed, 4, 4);
        building->status |= kStatusOffMap | kStatusBeingBuilt;
        UNITINFO* builder = place(kConstructor, kKitRed, c.builderX, 5);
        builder->hits = c.builderHits;
        building->parent_unit = builder;
        // Keeps a reference, because the building may be taken out of the world by the next call
        // and is still read below.
        SmartPointer keep(building);
        RevealFinishedBuilding(building);
        EXPECT_EQ(!(building->status & kStatusOffMap), c.revealed);
        EXPECT_EQ(building->orders == ORDER_SCALE, c.revealed);
        EXPECT_EQ(unitsAt(4, 4).empty(), c.removed);
        // The cases share the same squares, so what is left of one must go before the next; a
        // building already removed must not be removed twice.
        if (!c.removed) remove(building);
        remove(builder);
    }
}

TEST_F(BuildOrdersTest, EngineerSkipsTheTapeSteps) {
    setStores(kKitRed, 40, 100);
    givePower(kKitRed);
    UNITINFO* engineer = place(kEngineer, kKitRed, 4, 4);
    addBuild(engineer, kMiningStation, 4, 4);
    engineer->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    EXPECT_EQ(engineer->orders, ORDER_BUILD);
    EXPECT_EQ(engineer->state, STATE_WORKING);
    // Passes alone do not advance the work; four full turns bring it to STATE_BUILT. The checks
    // after this stop the test before a missing building is used.
    for (int turn = 0; turn < 4; ++turn) engineer->processBuildTurn(nullptr, kTicksPerTurn);
    ASSERT_EQ(engineer->state, STATE_BUILT);
    UNITINFO* building = engineer->parent_unit.as<UNITINFO>();
    ASSERT_NE(building, nullptr);
    // Three passes lead from STATE_BUILT to ORDER_MOVE. Checking after each one catches a tape
    // order that would be gone again by the end.
    for (int step = 0; step < 3; ++step) {
        pass();
        EXPECT_NE(engineer->orders, ORDER_POSITION_TAPE) << "step " << step;
    }
    EXPECT_EQ(engineer->orders, ORDER_MOVE);
    // The link has turned round: the engineer lets go of the building, and the building now points
    // at the engineer it waits for.
    EXPECT_TRUE(engineer->parent_unit.isNull());
    EXPECT_EQ(building->parent_unit.get(), engineer);
    EXPECT_EQ(FindConstructionSiteAt(kKitRed, 4, 4), nullptr);
}

TEST_F(BuildOrdersTest, ShortOfMaterialTheBuilderWaitsAndTellsWhenItStarts) {
    givePower(kKitRed);
    setStores(kKitRed, 0, 100);
    complexOf(kKitRed).material.production = 2;
    UNITINFO* builder = place(kConstructor, kKitRed, 3, 3);
    addBuild(builder, kPowerPlant, 3, 3);
    gSelectedUnit = builder;
    builder->issueOrders(ORDER_BUILD, STATE_START);
    pass();
    EXPECT_EQ(builder->orders, ORDER_BUILD);
    EXPECT_EQ(builder->state, STATE_WAIT_RESOURCES);
    // flag2 goes with the shortage: 1 while the builder waits for material, 0 again once work has
    // started.
    EXPECT_EQ(complexOf(kKitRed).flag2, 1);
    EXPECT_TRUE(LoggedTexts().empty());
    pass();  // still short: it keeps waiting
    EXPECT_EQ(builder->state, STATE_WAIT_RESOURCES);

    setStores(kKitRed, 40, 100);
    pass();
    EXPECT_EQ(builder->state, STATE_WORKING);
    // Exactly one text shows that the waiting passes logged nothing and the start was told once.
    ASSERT_EQ(LoggedTexts().size(), 1u);
    EXPECT_EQ(LoggedTexts()[0], "Power Plant 1 will be available in 4 turns.");
    EXPECT_EQ(complexOf(kKitRed).flag2, 0);
}

TEST_F(BuildOrdersTest, BulldozerClearsRubbleAndCollectsItsMaterial) {
    setStores(kKitRed, 0, 100);
    UNITINFO* rubble = place(kSmallRubble, kKitRed, 4, 4);
    rubble->storage = 3;
    UNITINFO* dozer = place(kBulldozer, kKitRed, 4, 4);
    addBuild(dozer, kSmallRubble, 4, 4);
    dozer->issueOrders(ORDER_CLEAR, STATE_START);
    pass();
    EXPECT_EQ(dozer->orders, ORDER_CLEAR);
    EXPECT_EQ(dozer->state, STATE_RESUME);
    // The job is one turn long, so the single processBuildTurn call below finishes it.
    EXPECT_EQ(dozer->build_time, kTicksPerTurn);
    EXPECT_NE(FindConstructionSiteAt(kKitRed, 4, 4), nullptr);
    pass();
    EXPECT_EQ(dozer->state, STATE_GO);
    dozer->processBuildTurn(nullptr, kTicksPerTurn);
    // The rubble's 3 units arrive in the finer unit of the ledger, hence the factor.
    EXPECT_EQ(complexOf(kKitRed).material.storage, 3 * ResourceLedger::kStorageUnit);
    // Back to STATE_START rather than idle, so that the next pass looks for more rubble; finding
    // none, it ends in ORDER_AWAIT.
    EXPECT_EQ(dozer->state, STATE_START);
    EXPECT_TRUE(dozer->parent_unit.isNull());
    const std::vector<UNITINFO*> left = unitsAt(4, 4);
    EXPECT_EQ(left, std::vector<UNITINFO*>{dozer});  // rubble, tape and cones are gone
    pass();
    EXPECT_EQ(dozer->orders, ORDER_AWAIT);  // nothing more to clear
}
