// Facing of vectors, placing on a square, submerged units, service need, sprite reduction,
// and the unit names and marks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/world/worldkit.h"
#include "world/mapstate.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitdraw.h"
#include "world/unithelpers.h"
#include "world/unitvalues.h"

namespace {

// Directions run clockwise from 0, up the map, with y growing downwards: 2 is right, 4 down, 6
// left. A zero vector gives 0. Steep or flat vectors snap to a straight direction, (4, -1) to 2,
// but a slope of 3 to 1 depends on the quadrant: (3, -1) gives the diagonal 1 and (-6, -2) the
// straight 6.
TEST(UnitDirection, EightWayFacing) {
    struct Case {
        int16_t dx, dy;
        uint8_t direction;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 2}, Case{4, -1, 2}, Case{3, -1, 1}, Case{2, -2, 1},
                          Case{1, 3, 3}, Case{-1, 4, 4}, Case{-2, 2, 5}, Case{-6, -2, 6}, Case{-1, -1, 7},
                          Case{0, 5, 4}, Case{0, -5, 0}}) {
        EXPECT_EQ(GetDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
    }
}

// The same turn in sixteen steps, so right is 4 and down is 8. The answer also depends on the unit
// type: (4, -3) gives 2 for type 38, 4 for type 123 and 0 for type 124.
TEST(UnitDirection, SixteenWayFacing) {
    struct Case {
        int16_t dx, dy;
        int32_t type;
        uint8_t direction;
    };
    for (const Case& c : {Case{0, 0, 38, 0}, Case{8, -1, 38, 4}, Case{4, -3, 38, 2}, Case{1, -3, 38, 1},
                          Case{3, -1, 38, 3}, Case{4, -3, 123, 4}, Case{4, -3, 124, 0}, Case{-9, 9, 125, 0},
                          Case{-1, -3, 38, 15}, Case{-3, 1, 38, 11}, Case{3, 1, 38, 5}, Case{1, 3, 38, 7}}) {
        EXPECT_EQ(GetDirection16(c.dx, c.dy, c.type), c.direction) << c.dx << "," << c.dy << " type " << c.type;
    }
}

class UnitHelpersTest : public WorldKit {};

// The factory's block covers columns 3 and 4, pixels 192 to 319, and its centre is 3 * 64 + 32 +
// 31 = 255. A tank is centred on its single square, 6 * 64 + 32 = 416.
TEST_F(UnitHelpersTest, PlaceUnitAtCentresALargeBuildingOnItsBlock) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 1, 1);
    PlaceUnitAt(factory, 3, 5);
    EXPECT_EQ(factory->x, 3 * 64 + 32 + 31);
    EXPECT_EQ(factory->y, 5 * 64 + 32 + 31);
    EXPECT_EQ(factory->grid_x, 3) << "it stays on its first square";
    UNITINFO* tank = place(kTank, kKitRed, 1, 1);
    PlaceUnitAt(tank, 6, 2);
    EXPECT_EQ(tank->x, 6 * 64 + 32);
    EXPECT_EQ(tank->y, 2 * 64 + 32);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitHelpersTest, RelocationAsksWithoutTheUnitAndItsParent) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 2, 2);
    UNITINFO* tank = place(kTank, kKitRed, 6, 6);
    tank->parent_unit = factory;
    // The terrain is stored row by row, so the index is y * width + x.
    gTerrainMap[size_t(6) * size_t(gMapWidth) + 7] = kTerrainWater;  // no tank stands at (7, 6)
    EXPECT_TRUE(CanRelocateUnit(tank, 6, 7, 0));
    EXPECT_FALSE(CanRelocateUnit(tank, 7, 6, 0));
    // The same water square is accepted once 128 is passed as the last argument.
    EXPECT_TRUE(CanRelocateUnit(tank, 7, 6, 128));
    tank->parent_unit.release();
    // The question must leave the unit indexes just as it found them.
    EXPECT_TRUE(IndexesConsistent());
}

// What counts is the kTreeCover flag and not the unit's type, so even a tank is returned once it
// carries the flag.
TEST_F(UnitHelpersTest, TreesAreFoundOnlyWithAGameId) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    EXPECT_EQ(FindTreeAt(4, 4), nullptr);
    tank->flags |= kTreeCover;
    EXPECT_EQ(FindTreeAt(4, 4), tank);
}

TEST_F(UnitHelpersTest, OnlySubmarinesAndAnApcOnWaterAreSubmerged) {
    UNITINFO* apc = place(48, kKitRed, 4, 4);
    EXPECT_FALSE(IsUnitSubmerged(apc));
    // Only the ground under the APC changes, so the terrain alone decides the second answer.
    gTerrainMap[size_t(4 + 4 * gMapWidth)] = kTerrainWater;
    EXPECT_TRUE(IsUnitSubmerged(apc));
    UNITINFO* tank = place(kTank, kKitRed, 5, 5);
    EXPECT_FALSE(IsUnitSubmerged(tank));
}

TEST_F(UnitHelpersTest, ADamagedUnitNeedsServiceAWholeOneDoesNot) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->hits = uint8_t(tank->max_hits);
    EXPECT_FALSE(tank->isOutdated());
    // One missing hit is enough.
    tank->hits = uint8_t(tank->max_hits - 1);
    EXPECT_TRUE(tank->isOutdated());
}

// A sprite set of one 4 x 2 image: row 0 draws pixels 1-4 in columns 0-3, row 1 skips one
// and draws two.
std::vector<uint8_t> smallSpriteSet() {
    std::vector<uint8_t> s = {1, 0, 9, 9};           // count 1, two header bytes
    s.insert(s.end(), {8, 0, 0, 0});                 // image at offset 8
    s.insert(s.end(), {4, 0, 2, 0, 3, 0, 1, 0});     // 4 x 2, hot spot (3, 1)
    s.insert(s.end(), {8, 0, 0, 0, 16, 0, 0, 0});    // row offsets from the rows' start (16)
    s.insert(s.end(), {0, 4, 1, 2, 3, 4, 255, 0});   // row 0 at 24
    s.insert(s.end(), {1, 2, 5, 6, 255, 0});         // row 1 at 32
    return s;
}

TEST(SpriteScaling, HalvesAnImageKeepingEveryOtherPixelAndRow) {
    const std::vector<uint8_t> source = smallSpriteSet();
    size_t size = 0;
    // The result is a new array that the caller frees with delete[], and its length comes back
    // through size. Halving 4 x 2 gives 2 x 1: row 0 keeps pixels 1 and 3, and row 1 is dropped.
    uint8_t* scaled = ScaleSpriteSet(source.data(), source.size(), &size, false, 2);
    ASSERT_NE(scaled, nullptr);
    const std::vector<uint8_t> expected = {1, 0, 9, 9,  8, 0, 0, 0,  2, 0, 1, 0, 1, 0, 0, 0,
                                           4, 0, 0, 0, 0, 2, 1, 3, 255, 0};
    EXPECT_EQ(std::vector<uint8_t>(scaled, scaled + size), expected);
    delete[] scaled;
}

TEST(SpriteScaling, AMalformedSetIsRefused) {
    std::vector<uint8_t> source = smallSpriteSet();
    source[24] = 0;
    source[25] = 200;  // a run longer than the set
    // Any value but 0 would do here; it shows that a refusal also sets the size to 0.
    size_t size = 7;
    EXPECT_EQ(ScaleSpriteSet(source.data(), source.size(), &size, false, 2), nullptr);
    EXPECT_EQ(size, 0u);
    // Six bytes end in the middle of the image's offset, so the set is refused before any row is
    // read.
    EXPECT_EQ(ScaleSpriteSet(source.data(), 6, &size, false, 2), nullptr);
}

TEST(UnitMark, RomanNumerals) {
    struct Case {
        int value;
        const char* text;
    };
    for (const Case& c : {Case{1, "I"}, Case{3, "III"}, Case{4, "IV"}, Case{9, "IX"}, Case{14, "XIV"},
                          Case{40, "XL"}, Case{90, "XC"}, Case{400, "CD"}, Case{900, "CM"}}) {
        EXPECT_EQ(RomanNumeral(c.value), c.text) << c.value;
    }
}

class UnitNameTest : public WorldKit {};

TEST_F(UnitNameTest, NamesCarryTheUpgradeMarkExceptForAliens) {
    buildPlainCatalogue(kAlienTeam);
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->unit_id = 4;
    // A copy, because raising the attack in the catalogue's own values would move the base that
    // the mark is measured against.
    SmartPointer upgraded = new UnitValues(*gUnitCatalogues[kAlienTeam].baseValues(kTank));
    auto* values = upgraded.as<UnitValues>();
    tank->base_values = upgraded;
    EXPECT_EQ(tank->getDisplayName(), "Mk I Tank 4");
    ASSERT_GT(values->attack, 0);
    // Just over a fifth above the base, so an attack of 10 would become 13. That is enough for Mk
    // II.
    values->attack = int16_t(values->attack * 12 / 10 + 1);
    EXPECT_EQ(tank->getDisplayName(), "Mk II Tank 4");
    tank->setName("Rex");
    EXPECT_EQ(tank->getDisplayName(), "Mk II Rex");
    // An empty name brings back the type's name and the unit's number.
    tank->setName("");
    EXPECT_EQ(tank->getName(), "Tank 4");
    tank->team = kAlienTeam;
    EXPECT_EQ(tank->getDisplayName(), "Tank 4");
    // The team was changed only in the field, so it is put back before the fixture takes the unit
    // away.
    tank->team = kKitRed;
}

TEST_F(UnitNameTest, TrainingLevels) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    struct Case {
        int16_t training, level;
    };
    // The level rises more slowly than the training, 10 giving 8 and 40 giving 18, and negative
    // training counts as none.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{10, 8}, Case{40, 18}, Case{-5, 0}}) {
        tank->training = c.training;
        EXPECT_EQ(tank->getTrainingLevel(), c.level) << c.training;
    }
}

}  // namespace
