// The unit census's producible marks and the builder table's services.
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/worldkit.h"
#include "world/unitavailability.h"
#include "world/unitcensus.h"

namespace {

constexpr int kConstructor = 36;
constexpr int kLightPlant = 15;
constexpr int kHeavyPlant = 16;
constexpr int kTank = 38;
constexpr int kScout = 37;
constexpr int kEngineer = 45;
constexpr int kGunTurret = 22;
constexpr int kLightBreeder = 65;
constexpr int kShockTank = 91;
constexpr int kIncubator = 95;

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
    std::vector<int> producibleTypes() const {
        std::vector<int> types;
        for (int t = 0; t < kCensusTypeCount; ++t) {
            if (fCensus.producible[t]) types.push_back(t);
        }
        return types;
    }
    UnitCensus fCensus;
};

std::vector<int32_t> listOf(const SmartArray& array) {
    std::vector<int32_t> types;
    for (int i = 0; i < array.count(); ++i) types.push_back(array.at<int32_t>(i));
    return types;
}

TEST_F(UnitCensusTest, AConstructorReachesEverythingItsFactoriesBuild) {
    fCensus.addUnit(kConstructor);
    EXPECT_EQ(fCensus.count[kConstructor], 1);
    for (int type : {kLightPlant, kHeavyPlant, kScout, kEngineer, kGunTurret, kTank, kConstructor, 59, 52}) {
        EXPECT_EQ(fCensus.producible[type], 1) << type;
    }
    // Nothing of the alien table: the cycle through the Heavy Units Plant ended.
    for (int type : {kLightBreeder, kShockTank, kIncubator, 96, 97}) EXPECT_EQ(fCensus.producible[type], 0) << type;
}

TEST_F(UnitCensusTest, OnlyTheLastProducerOfATypeRecounts) {
    fCensus.addUnit(kLightPlant);
    fCensus.addUnit(kLightPlant);
    const std::vector<int> withPlants = producibleTypes();
    EXPECT_EQ(fCensus.producible[kGunTurret], 1);  // through the Engineer
    fCensus.removeUnit(kLightPlant);
    EXPECT_EQ(producibleTypes(), withPlants);
    fCensus.removeUnit(kLightPlant);
    EXPECT_TRUE(producibleTypes().empty());
    fCensus.removeUnit(kLightPlant);
    EXPECT_EQ(fCensus.count[kLightPlant], 0);
}

TEST_F(UnitCensusTest, AForbiddenTypeIsNeverMarkedNorProducesThroughIt) {
    gForbiddenUnitTypes[kHeavyPlant] = 1;
    fCensus.addUnit(kConstructor);
    EXPECT_EQ(fCensus.producible[kHeavyPlant], 0);
    EXPECT_EQ(fCensus.producible[kTank], 0);
    EXPECT_EQ(fCensus.producible[kScout], 1);
}

TEST_F(UnitCensusTest, TheSpawnRuleTouchesOnlyPsiSpawnAndSpawn) {
    fCensus.producible[96] = 1;
    fCensus.producible[97] = 1;
    fCensus.addUnit(kTank);  // no Incubator: the marks stay
    EXPECT_EQ(fCensus.producible[96], 1);
    fCensus.addUnit(kIncubator);  // an Incubator without a Shock Tank or alien Scout
    std::vector<int> expected;
    EXPECT_EQ(producibleTypes(), expected);
    fCensus.addUnit(kLightBreeder);  // alien Scouts and Incubators
    EXPECT_EQ(fCensus.producible[96], 1);
    EXPECT_EQ(fCensus.producible[97], 1);
    UnitCensus withoutRule = fCensus;
    withoutRule.producible[96] = withoutRule.producible[97] = 0;
    for (int t = 0; t < kCensusTypeCount; ++t) {
        if (t != 96 && t != 97) {
            EXPECT_EQ(withoutRule.producible[t], fCensus.producible[t]) << t;
        }
    }
    fCensus.removeUnit(kLightBreeder);  // recount: the owned Incubator keeps the rule on
    EXPECT_EQ(fCensus.producible[96], 0);
    EXPECT_EQ(fCensus.producible[85], 0);
}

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
    const Case cases[] = {{36, 16}, {0, 45}, {5, -1}, {45, 15}, {107, 67}, {86, 66}, {-1, -1}, {200, -1}};
    for (const Case& c : cases) EXPECT_EQ(BuilderOfType(c.type), c.builder) << c.type;
}

TEST_F(UnitCensusTest, BuildableTypesLeaveForbiddenTypesOut) {
    EXPECT_EQ(listOf(BuildableTypes(kHeavyPlant)), (std::vector<int32_t>{36, 44, 38, 39, 40, 41, 109, 110}));
    gForbiddenUnitTypes[kTank] = 7;
    EXPECT_FALSE(IsUnitTypeBuildable(kTank));
    EXPECT_EQ(listOf(BuildableTypes(kHeavyPlant)), (std::vector<int32_t>{36, 44, 39, 40, 41, 109, 110}));
    EXPECT_TRUE(listOf(BuildableTypes(kTank)).empty());
    ClearForbiddenUnitTypes();
    EXPECT_TRUE(IsUnitTypeBuildable(kTank));
    EXPECT_FALSE(IsUnitTypeBuildable(-1));
    EXPECT_FALSE(IsUnitTypeBuildable(kCensusTypeCount));
    EXPECT_EQ(BuildableTypes(kLightBreeder).count(), 5);
}

}  // namespace
