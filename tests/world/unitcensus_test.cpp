// The unit census's producible marks, the builder table's services and whether a type may
// stand on a square.
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/worldkit.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"

namespace {


// Gives each test an empty census of its own, apart from the global one. The table of forbidden
// types is global and affects which marks are set, so it is cleared both before and after a test.
class UnitCensusTest : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        ClearForbiddenUnitTypes();
        fCensus.clear();
    }
    void TearDown() override {
        ClearForbiddenUnitTypes();
        WorldKit::TearDown();
    }
    // Lists the marked types in ascending order, so two states of the census can be compared with
    // ==.
    std::vector<int> producibleTypes() const {
        std::vector<int> types;
        for (int t = 0; t < kCensusTypeCount; ++t) {
            if (fCensus.producible[t]) types.push_back(t);
        }
        return types;
    }
    UnitCensus fCensus;
};

// Copies the array out in its own order, which lets the tests check the order as well as the
// contents.
std::vector<int32_t> listOf(const SmartArray& array) {
    std::vector<int32_t> types;
    for (int i = 0; i < array.count(); ++i) types.push_back(array.at<int32_t>(i));
    return types;
}

// Marks spread along the builder table: the Constructor marks the factories, and these mark what
// they build. The Heavy Units Plant builds Constructors again, so the walk has to stop at types it
// has already marked.
TEST_F(UnitCensusTest, AConstructorReachesEverythingItsFactoriesBuild) {
    fCensus.addUnit(kConstructor);
    EXPECT_EQ(fCensus.count[kConstructor], 1);
    for (int type : {kLightUnitsPlant, kHeavyUnitsPlant, kScout, kEngineer, kGunTurret, kTank, kConstructor, kFighter, kEscort}) {
        EXPECT_EQ(fCensus.producible[type], 1) << type;
    }
    // Nothing of the alien table: the cycle through the Heavy Units Plant ended.
    for (int type : {kLightBreeder, kShockTank, kIncubator, kPsiSpawn, kSpawn}) EXPECT_EQ(fCensus.producible[type], 0) << type;
}

TEST_F(UnitCensusTest, OnlyTheLastProducerOfATypeRecounts) {
    fCensus.addUnit(kLightUnitsPlant);
    fCensus.addUnit(kLightUnitsPlant);
    const std::vector<int> withPlants = producibleTypes();
    EXPECT_EQ(fCensus.producible[kGunTurret], 1);  // through the Engineer
    // One plant is left, so the marks must stay as they were. The next removal takes the last one
    // and clears them.
    fCensus.removeUnit(kLightUnitsPlant);
    EXPECT_EQ(producibleTypes(), withPlants);
    fCensus.removeUnit(kLightUnitsPlant);
    EXPECT_TRUE(producibleTypes().empty());
    // Removing a type that is no longer owned leaves the count at 0 instead of taking it below.
    fCensus.removeUnit(kLightUnitsPlant);
    EXPECT_EQ(fCensus.count[kLightUnitsPlant], 0);
}

// The ban also cuts the path through the type: tanks come from the Heavy Units Plant and lose
// their mark with it, while Scouts are still reached through the Light Units Plant.
TEST_F(UnitCensusTest, AForbiddenTypeIsNeverMarkedNorProducesThroughIt) {
    gForbiddenUnitTypes[kHeavyUnitsPlant] = 1;
    fCensus.addUnit(kConstructor);
    EXPECT_EQ(fCensus.producible[kHeavyUnitsPlant], 0);
    EXPECT_EQ(fCensus.producible[kTank], 0);
    EXPECT_EQ(fCensus.producible[kScout], 1);
}

TEST_F(UnitCensusTest, TheSpawnRuleTouchesOnlyPsiSpawnAndSpawn) {
    // Set by hand, so that the checks show which additions leave the two marks alone and which
    // clear them. 96 and 97 are the two spawn types.
    fCensus.producible[96] = 1;
    fCensus.producible[97] = 1;
    fCensus.addUnit(kTank);  // no Incubator: the marks stay
    EXPECT_EQ(fCensus.producible[96], 1);
    fCensus.addUnit(kIncubator);  // an Incubator without a Shock Tank or alien Scout
    // Left empty on purpose: the Incubator adds no marks of its own, and the rule takes away the
    // two set by hand.
    std::vector<int> expected;
    EXPECT_EQ(producibleTypes(), expected);
    // The breeder makes both an Incubator and an alien Scout reachable, so the rule's condition is
    // met and both spawn marks return.
    fCensus.addUnit(kLightBreeder);  // alien Scouts and Incubators
    EXPECT_EQ(fCensus.producible[96], 1);
    EXPECT_EQ(fCensus.producible[97], 1);
    UnitCensus withoutRule = fCensus;
    withoutRule.producible[96] = withoutRule.producible[97] = 0;
    for (int t = 0; t < kCensusTypeCount; ++t) {
        if (t != kPsiSpawn && t != kSpawn) {
            EXPECT_EQ(withoutRule.producible[t], fCensus.producible[t]) << t;
        }
    }
    fCensus.removeUnit(kLightBreeder);  // recount: the owned Incubator keeps the rule on
    EXPECT_EQ(fCensus.producible[96], 0);
    EXPECT_EQ(fCensus.producible[85], 0);
}

// An Incubator marks nothing by itself, yet losing the last one must still trigger a recount
// because the spawn rule depends on owning one.
TEST_F(UnitCensusTest, LosingTheLastIncubatorRecounts) {
    fCensus.addUnit(kIncubator);
    fCensus.producible[kTank] = 1;  // a stale mark that a recount drops
    fCensus.removeUnit(kIncubator);
    EXPECT_EQ(fCensus.producible[kTank], 0);
}

TEST_F(UnitCensusTest, BuilderOfTypeFindsTheFirstRecord) {
    struct Case {
        int32_t type;
        int16_t builder;
    };
    // A type without a builder gives -1, as 5 does, and so do numbers outside the table such as -1
    // and 200. One lookup goes back a single step: 0 is built by 45, and 45 in turn by 15.
    const Case cases[] = {{36, 16}, {0, 45}, {5, -1}, {45, 15}, {107, 67}, {86, 66}, {-1, -1}, {200, -1}};
    for (const Case& c : cases) EXPECT_EQ(BuilderOfType(c.type), c.builder) << c.type;
}

TEST_F(UnitCensusTest, BuildableTypesLeaveForbiddenTypesOut) {
    // The order is that of the builder table and not numeric, so 44 comes before 38.
    EXPECT_EQ(listOf(BuildableTypes(kHeavyUnitsPlant)), (std::vector<int32_t>{36, 44, 38, 39, 40, 41, 109, 110}));
    // Any value other than 0 forbids a type, not just 1. Type 38 drops out of the list and the
    // others keep their order.
    gForbiddenUnitTypes[kTank] = 7;
    EXPECT_FALSE(IsUnitTypeBuildable(kTank));
    EXPECT_EQ(listOf(BuildableTypes(kHeavyUnitsPlant)), (std::vector<int32_t>{36, 44, 39, 40, 41, 109, 110}));
    EXPECT_TRUE(listOf(BuildableTypes(kTank)).empty());
    ClearForbiddenUnitTypes();
    EXPECT_TRUE(IsUnitTypeBuildable(kTank));
    // Numbers below 0 or at the type count are refused rather than used as an index.
    EXPECT_FALSE(IsUnitTypeBuildable(-1));
    EXPECT_FALSE(IsUnitTypeBuildable(kCensusTypeCount));
    EXPECT_EQ(BuildableTypes(kLightBreeder).count(), 5);
}

TEST_F(UnitCensusTest, PlacementOnTheMapAndOnAllFourSquaresOfALargeBuilding) {
    const int16_t last = kMapSide - 1;
    // Squares are stored row by row, so the index is y * width + x.
    gTerrainMap[size_t(6) * size_t(gMapWidth) + 7] = kTerrainWater;  // (7, 6)
    struct Case {
        const char* what;
        int32_t type;
        int16_t x, y;
        int flags;
        bool fits;
    } const cases[] = {
        {"off the map to the left", kTank, -1, 3, 0, false},
        {"off the map at the bottom", kTank, 3, kMapSide, 0, false},
        {"any square still on the map", kTank, 3, kMapSide, kPlaceAnySquare, false},
        {"a tank on land", kTank, 3, 3, 0, true},
        {"a tank on water", kTank, 7, 6, 0, false},
        {"any square takes water", kTank, 7, 6, kPlaceAnySquare, true},
        {"a factory at the last column", kLightUnitsPlant, last, 3, 0, false},
        {"a factory at the last row", kLightUnitsPlant, 3, last, 0, false},
        {"a factory at the last column, any square", kLightUnitsPlant, last, 3, kPlaceAnySquare, false},
        {"a factory one square in", kLightUnitsPlant, int16_t(last - 1), int16_t(last - 1), 0, true},
        {"a factory over water to its south-east", kLightUnitsPlant, 6, 5, 0, false},
        {"a factory over water, any square", kLightUnitsPlant, 6, 5, kPlaceAnySquare, true},
        {"a one-square building at the corner", kGunTurret, last, last, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CanPlaceUnitAt(kKitRed, c.type, c.x, c.y, c.flags), c.fits) << c.what;
}

// The unit being tested must not count as an obstacle to itself, so it has to be left out of the
// square index during the test and then be put back in the same place.
TEST_F(UnitCensusTest, AUnitDoesNotBlockItsOwnStandingTest) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    UNITINFO* other = place(kTank, kKitRed, 5, 4);
    EXPECT_NE(CanUnitStandAt(tank, 4, 4, kTank), 0) << "its own square";
    EXPECT_EQ(CanUnitStandAt(tank, 5, 4, kTank), 0) << "another unit stands there";
    EXPECT_TRUE(IndexesConsistent()) << "back in the index where it was";
    remove(other);
    // A unit outside the index stays outside it.
    gUnitsBySquare.removeUnit(tank);
    EXPECT_NE(CanUnitStandAt(tank, 4, 4, kTank), 0);
    EXPECT_EQ(gUnitsBySquare.findUnitsAt(4, 4), nullptr);
    gUnitsBySquare.addUnit(tank, false);
    UNITINFO* plant = place(kPowerPlant, kKitRed, 9, 9);
    // Puts water on the tested square (10, 9), which a tank could not enter, so the result below
    // must come from the unit being a structure.
    gTerrainMap[size_t(9) * size_t(gMapWidth) + 10] = kTerrainWater;
    EXPECT_NE(CanUnitStandAt(plant, 10, 9, kTank), 0) << "a structure always stands";
}

}  // namespace
