/*
 * Tests how units leave the world: the explosion that plays over them, the moment the victim is
 * removed, the rubble left behind and the clean-up of lists, indexes and team totals. In the
 * normal course destroyUnit gives the victim an explode order, the next pass starts a separate
 * explosion unit whose parent_unit is the victim, and later steps of that explosion remove the
 * victim. Some tests run passes, others call ExplosionStep, StartExplosion or RemoveUnit directly
 * to fix one stage. Units that a test reads after their removal are kept alive in fHeld.
 */
#include "session/rules/objectives.h"
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "world/damage.h"
#include "world/explosions.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

#include "tests/world/worldkit.h"

namespace {


class UnitExplosion : public WorldKit {
protected:
    /** A tank of green destroyed by a red tank, its explosion not yet started. */
    UNITINFO* destroyedTank(int16_t x, int16_t y) {
        UNITINFO* attacker = place(kTank, kKitRed, 1, 1);
        UNITINFO* victim = place(kTank, kKitGreen, x, y, ORDER_AWAIT, STATE_READY);
        // The victim leaves the world during the test, and this reference keeps its memory valid
        // for the checks that follow.
        fHeld.emplace_back(victim);
        victim->destroyUnit(attacker, 0, 0, 2);
        return victim;
    }

    // True as long as one of the six world lists still holds the unit, so a false result proves
    // that removal reached every one of them.
    static bool listed(const UNITINFO* unit) {
        for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits,
                                      &gDrawOrderUnits}) {
            if (IsUnitInList(*list, unit)) return true;
        }
        return false;
    }

    static UNITINFO* firstOfType(int16_t x, int16_t y, int32_t type) {
        for (UNITINFO* u : unitsAt(x, y)) {
            if (u->unit_type == type) return u;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(UnitExplosion, OneImageExplosionRemovesItsVictim) {
    UNITINFO* victim = destroyedTank(5, 5);
    // The id is noted before the explosion runs, because the rubble takes it over once the victim
    // is gone.
    const uint16_t id = victim->id;
    pass();  // the explosion starts; the victim waits
    // Playing the explosion is the work of the new unit. The victim only waits, but its exploding
    // state marks it as dying.
    EXPECT_EQ(victim->orders, ORDER_AWAIT);
    EXPECT_EQ(victim->state, STATE_EXPLODING);
    UNITINFO* explosion = firstOfType(5, 5, kExplosionLand);
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->parent_unit.get(), victim);
    EXPECT_TRUE(gUnitTypes[kExplosionLand].flags & kStationary);  // listed above a land unit
    pass();  // the only image is also the last
    EXPECT_FALSE(listed(victim));
    EXPECT_EQ(firstOfType(5, 5, kExplosionLand), nullptr);
    UNITINFO* rubble = firstOfType(5, 5, kSmallRubble);
    ASSERT_NE(rubble, nullptr);
    EXPECT_EQ(rubble->id, id);  // the rubble takes the victim's id
    EXPECT_EQ(gUnitsById.findUnit(id), rubble);
    EXPECT_TRUE(IndexesConsistent());
}

// The victim goes at the middle between the start and the last image, rounded down. For images 0
// to 3 that is (0 + 3) / 2 = 1, reached in the second step, because the first one still handles
// image 0.
TEST_F(UnitExplosion, VictimGoesHalfWayAndNoLaterThanTheLastImage) {
    const struct { const char* what; int16_t index, last; int stepsUntilRemoved; } cases[] = {
        {"half-way of images 0..3 is image 1", 0, 3, 2},
        {"a start past half-way removes at once", 3, 4, 1},
        {"a single image removes at once", 0, 0, 1},
    };
    for (const auto& c : cases) {
        UNITINFO* victim = place(kTank, kKitGreen, 5, 5, ORDER_AWAIT, STATE_EXPLODING);
        fHeld.emplace_back(victim);
        victim->hits = 0;
        // The scene is built by hand, without destroyUnit, so that the start image can be chosen.
        // The pushed entry stands for an order the victim still had to return to, and removal has
        // to clear it as well.
        victim->prior_orders.append(UnitState{ORDER_AWAIT, STATE_EXPLODING});
        SmartPointer explosionRef = CreateUnit(kExplosionLand, kKitGreen, 5, 5, 0, kNoUnitId, false);
        auto* explosion = explosionRef.as<UNITINFO>();
        explosion->resetOrders(ORDER_EXPLODE, STATE_EXPLODING);
        explosion->parent_unit = victim;
        explosion->image_base = 0;
        explosion->image_index = c.index;
        explosion->image_index_max = c.last;
        int steps = 0;
        // The limit of 10 steps turns a victim that is never removed into a failed comparison and
        // not an endless loop.
        while (listed(victim) && steps < 10) {
            ExplosionStep(explosion);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsUntilRemoved) << c.what;
        EXPECT_EQ(victim->prior_orders.count(), 0) << c.what;  // unwound to an empty stack
        EXPECT_NE(firstOfType(5, 5, kSmallRubble), nullptr) << c.what;
        EXPECT_TRUE(IndexesConsistent()) << c.what;
        // The next row uses the same square, so the rubble and whatever else lies there goes
        // first.
        for (UNITINFO* u : unitsAt(5, 5)) remove(u);
        remove(explosion);
    }
}

TEST_F(UnitExplosion, SurvivorPlaysAHitExplosionAndResumes) {
    UNITINFO* attacker = place(kTank, kKitRed, 1, 1);
    UNITINFO* target = place(kTank, kKitGreen, 4, 4, ORDER_MOVE, STATE_READY);
    // With 10 hits left the call records an ordinary hit. The move order is put aside for the
    // explode order and comes back within a single pass, while the hit explosion plays on its own.
    target->destroyUnit(attacker, 10, 0, 0);
    EXPECT_EQ(target->orders, ORDER_EXPLODE);
    pass();
    EXPECT_EQ(target->orders, ORDER_MOVE);
    EXPECT_EQ(target->state, STATE_READY);
    EXPECT_NE(firstOfType(4, 4, 35), nullptr);  // a hit without shields
    EXPECT_TRUE(listed(target));
}

// A unit that blows itself up has no attacker, yet the pass has to set its hits to 0 and count the
// loss once in both team totals.
TEST_F(UnitExplosion, SelfDestructCountsALoss) {
    UNITINFO* u = place(kTank, kKitRed, 4, 4, ORDER_EXPLODE, STATE_DETONATE);
    fHeld.emplace_back(u);
    pass();
    EXPECT_EQ(u->hits, 0);
    EXPECT_EQ(gTeams[kKitRed].units_lost[kTank], 1);
    EXPECT_EQ(gTeams[kKitRed].event_counts[kStatMobileUnitsLost], 1);
    EXPECT_EQ(u->state, STATE_EXPLODING);
}

// The unit is entered in the places that may refer to it: the selection, the fire queue, the
// reaction movers and a bookmark. The second removal must change nothing and leave the indexes
// consistent.
TEST_F(UnitExplosion, RemovalLeavesEveryListAndIsHarmlessTwice) {
    UNITINFO* u = place(kTank, kKitRed, 3, 3);
    fHeld.emplace_back(u);
    gSelectedUnit = u;
    gFireQueue.append(u);
    gReactionMovers[kKitRed].append(u);
    gTeams[kKitRed].bookmarks[2].followedUnit = u;
    RemoveUnit(u);
    RemoveUnit(u);
    EXPECT_FALSE(listed(u));
    EXPECT_TRUE(gSelectedUnit.isNull());
    EXPECT_FALSE(IsUnitInList(gFireQueue, u));
    EXPECT_FALSE(IsUnitInList(gReactionMovers[kKitRed], u));
    EXPECT_TRUE(gTeams[kKitRed].bookmarks[2].followedUnit.isNull());
    EXPECT_TRUE(unitsAt(3, 3).empty());
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitExplosion, DestroyedCarrierTakesItsCargo) {
    UNITINFO* apc = place(kApc, kKitRed, 6, 6);
    UNITINFO* cargo = place(kScout, kKitRed, 6, 6);
    fHeld.emplace_back(cargo);
    // Placing the cargo entered it in the index by square. A carried unit is not on the map, so
    // that entry is taken out to match the flag set below.
    gUnitsBySquare.removeUnit(cargo);
    cargo->status |= kStatusOffMap;
    cargo->parent_unit = apc;
    // The cargo is found through its parent_unit and counts as a loss of its own, while the rubble
    // on the square comes from the carrier.
    RemoveUnitAndLeaveRubble(apc, true);
    EXPECT_FALSE(listed(cargo));
    EXPECT_EQ(gTeams[kKitRed].units_lost[kScout], 1);
    EXPECT_NE(firstOfType(6, 6, kSmallRubble), nullptr);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitExplosion, MinesAndWaterLeaveNoRubble) {
    UNITINFO* mine = place(29, kKitRed, 2, 2);
    RemoveUnitAndLeaveRubble(mine, true);
    EXPECT_TRUE(unitsAt(2, 2).empty());
    // The square is turned to water before the tank is placed there, so the terrain, and not the
    // type of the unit, is what prevents the rubble.
    gTerrainMap[size_t(4 * gMapWidth + 4)] = kTerrainWater;
    UNITINFO* boat = place(kTank, kKitRed, 4, 4);
    RemoveUnitAndLeaveRubble(boat, true);
    EXPECT_TRUE(unitsAt(4, 4).empty());
}

// StartExplosion rewrites the flags in the shared type row to suit the victim: stationary above a
// land unit, mobile air above a building. After the second call the row no longer matches the
// first explosion, which still sits in gBuildingUnits. Removal by the row would search
// gMobileUnits and leave it behind, so the flags of the unit itself decide.
TEST_F(UnitExplosion, RemovalFollowsTheUnitsOwnFlagsAfterTheRowIsRewritten) {
    UNITINFO* tank = place(kTank, kKitGreen, 2, 2);
    UNITINFO* plant = place(kPowerPlant, kKitGreen, 6, 6);
    tank->explosion_id = kExplosionLand;
    plant->explosion_id = kExplosionLand;
    tank->hits = 10;  // hit explosions: the victims stay
    plant->hits = 10;
    // Both units survive their explosion and need an earlier order on the stack to go back to.
    stack(tank, {{ORDER_AWAIT, STATE_READY}});
    stack(plant, {{ORDER_AWAIT, STATE_READY}});
    StartExplosion(tank);
    UNITINFO* overTank = firstOfType(2, 2, kExplosionLand);
    ASSERT_NE(overTank, nullptr);
    EXPECT_TRUE(IsUnitInList(gBuildingUnits, overTank));
    StartExplosion(plant);
    UNITINFO* overPlant = firstOfType(6, 6, kExplosionLand);
    ASSERT_NE(overPlant, nullptr);
    EXPECT_TRUE(IsUnitInList(gMobileUnits, overPlant));
    EXPECT_TRUE(gUnitTypes[kExplosionLand].flags & kMobileAirUnit);  // the row keeps the last rewrite
    RemoveUnit(overTank);
    RemoveUnit(overPlant);
    EXPECT_FALSE(listed(overTank));
    EXPECT_FALSE(listed(overPlant));
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitExplosion, DestroyedAircraftDiesInItsOwnImages) {
    // The array is static because the global type row keeps pointing to it after the test.
    static const uint8_t kFighterImages[kAnimDataSize] = {8, 0, 8, 8};  // two death images per facing pair
    gUnitTypes[kFighter].animationData = kFighterImages;
    UNITINFO* attacker = place(kTank, kKitGreen, 1, 1);
    UNITINFO* fighter = place(kFighter, kKitRed, 5, 5);
    fHeld.emplace_back(fighter);
    fighter->death_image_base = 16;
    fighter->angle = 2;
    fighter->destroyUnit(attacker, 0, 0, 0);
    pass();
    EXPECT_EQ(fighter->orders, ORDER_EXPLODE);
    EXPECT_EQ(fighter->state, STATE_EXPLODING);
    // Two neighbouring angles share a pair, so angle 2 falls into pair 1. With two images per pair
    // after base 16, the images run from 18 to 19.
    EXPECT_EQ(fighter->image_base, 16 + 1 * 2);
    EXPECT_EQ(fighter->image_index_max, 16 + 2 + 1);
    // The aircraft is its own explosion here, so it stays listed until its last image has played.
    // The bound ends the loop if that never happens.
    for (int i = 0; i < 10 && listed(fighter); ++i) pass();
    EXPECT_FALSE(listed(fighter));
    EXPECT_TRUE(unitsAt(5, 5).empty());  // aircraft leave no rubble
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitExplosion, RemovedStoreTakesItsMaterialAlong) {
    UNITINFO* store = place(1, kKitRed, 3, 3);
    Complex* complex = gTeams[kKitRed].catalogue->complex();
    // The store's own capacity is read from its base values and 7 is added for the rest of the
    // complex, so exactly 7 has to remain once the store is gone.
    const int16_t capacity = store->base_values.as<UnitValues>()->storage;
    complex->material.storage = 10 * 1280;
    complex->material.lastStorage = 10 * 1280;
    complex->material.capacity = int16_t(capacity + 7);
    store->storage = 4;
    RemoveUnit(store);
    // The 4 units held in the store disappear with it, 10 - 4 = 6. The last recorded stock falls
    // by the same amount, so the two stay equal.
    EXPECT_EQ(complex->material.storage, 6 * 1280);
    EXPECT_EQ(complex->material.lastStorage, 6 * 1280);
    EXPECT_EQ(complex->material.capacity, 7);
}

TEST_F(UnitExplosion, TransportTakingAUnitInTakesItAlong) {
    UNITINFO* apc = place(kApc, kKitRed, 6, 6, ORDER_LOAD, STATE_TAKING_IN);
    UNITINFO* partner = place(kScout, kKitRed, 7, 6);
    fHeld.emplace_back(partner);
    // While a transport takes a unit in, its parent_unit points to that unit. The scout is still
    // on its own square, not flagged as off the map, and must nevertheless be removed and counted
    // as lost with the transport.
    apc->parent_unit = partner;
    RemoveUnitAndLeaveRubble(apc, false);
    EXPECT_FALSE(listed(partner));
    EXPECT_TRUE(unitsAt(7, 6).empty());
    EXPECT_EQ(gTeams[kKitRed].units_lost[kScout], 1);
    EXPECT_TRUE(IndexesConsistent());
}
