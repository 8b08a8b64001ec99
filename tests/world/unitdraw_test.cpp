// Drawing a unit onto a pixel buffer through the sprite blitters, with the sprites of the
// generated resource file, and the damage animation's steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "VRK/blit.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"
#include "tests/world/worldkit.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitdraw.h"

namespace {

// Three map squares of 64 pixels. A unit centred on square (1, 1) stands at 64 + 32 = 96, the
// middle of the buffer, with room for its sprite on both sides.
constexpr int kSide = 192;
constexpr Pixel kWhite = 0xFFFF;
// Applied after a pixel is shifted right by one, it clears bits 15, 10 and 4. White becomes
// (0xFFFF >> 1) & 0x7BEF = 0x7BEF.
constexpr Pixel kShadowMask = 0x7BEF;

// Points the global blit target at a white buffer of its own, so a test can tell what was drawn by
// looking for pixels that changed.
class UnitDrawTest : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // The target is a relative path, so the file lands in the current directory. copy_file
        // throws if one is already there.
        std::filesystem::copy_file(std::filesystem::path(testPath("QEL2_TEST_GAME_DIR")) / "qel2.res", "qel2.res");
        ASSERT_EQ(InitResources(), kResourceOk);
        fBuffer.assign(size_t(kSide) * kSide, kWhite);
        // The target keeps a bare pointer into the vector. Tests may refill the buffer at its
        // present size, but growing it would leave the pointer dangling.
        gBlitTarget.pixels = fBuffer.data();
        gBlitTarget.pitch = kSide;
        gSpriteBlitInput.shadowMask = kShadowMask;
        *gMapView = MapViewState();
    }
    void TearDown() override {
        // The unit types are global and their shadow pointers lead into resource data, so they are
        // cleared before the resources are closed.
        for (UnitType& row : gUnitTypes) row.shadowImages = nullptr;
        gBlitTarget = BlitTarget();
        CloseResources();
        WorldKit::TearDown();
    }
    // Needs the resources open. The borrowed shadow set goes into the global row of the tank type,
    // so it holds for all tanks until TearDown clears it.
    UNITINFO* tankWithShadow() {
        UNITINFO* tank = place(kTank, kKitRed, 1, 1);
        // The generated resource file carries one shadow set, the stasis bubble's.
        UnitType& row = gUnitTypes[kTank];
        row.shadowImagesId = S_BOBBLE;
        row.shadowImages = static_cast<uint8_t*>(GetResourceData(row.shadowImagesId));
        tank->image_index = 0;
        tank->shadow_offset_x = 0;
        tank->shadow_offset_y = 0;
        tank->z = 0;
        return tank;
    }
    // Counts pixels darkened exactly once from white. A second darkening would give 0x39E7, which
    // is not counted.
    int darkened() const {
        int n = 0;
        for (Pixel p : fBuffer) {
            if (p == ((kWhite >> 1) & kShadowMask)) ++n;
        }
        return n;
    }

    ScratchDir fDir;
    // Row by row: pixel (x, y) is at y * kSide + x.
    std::vector<Pixel> fBuffer;
};

TEST_F(UnitDrawTest, AShadowDarkensTheBufferUnderTheUnitOnly) {
    UNITINFO* tank = tankWithShadow();
    ASSERT_NE(gUnitTypes[kTank].shadowImages, nullptr);
    const UnitRect clip{0, 0, kSide, kSide};
    tank->drawOwnShadow(clip);
    const int whole = darkened();
    EXPECT_GT(whole, 0);
    // Nothing lands far from the unit.
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (fBuffer[size_t(y) * kSide + size_t(x)] != kWhite) {
                EXPECT_LT(std::abs(x - tank->x), 64) << x << "," << y;
                EXPECT_LT(std::abs(y - tank->y), 64) << x << "," << y;
            }
        }
    }
    // A clip rectangle of the left half takes part of it away.
    fBuffer.assign(fBuffer.size(), kWhite);
    // The clip ends at the unit's centre column. The shadow reaches to both sides of it, so the
    // count must lie strictly between none and the whole.
    tank->drawOwnShadow(UnitRect{0, 0, tank->x, kSide});
    EXPECT_GT(darkened(), 0);
    EXPECT_LT(darkened(), whole);
}

// Both refusals leave the buffer white, so it needs no refill between them.
TEST_F(UnitDrawTest, AFrozenUnitOrATinyViewDrawsNoShadow) {
    UNITINFO* tank = tankWithShadow();
    const UnitRect clip{0, 0, kSide, kSide};
    tank->status |= kStatusFrozen;
    tank->drawOwnShadow(clip);
    EXPECT_EQ(darkened(), 0);
    // With the frozen bit cleared again, the zoom is the only reason left for drawing nothing.
    tank->status &= uint16_t(~kStatusFrozen);
    gMapView->zoom = 3;
    tank->drawOwnShadow(clip);
    EXPECT_EQ(darkened(), 0);
}

TEST_F(UnitDrawTest, TheBodyIsDrawnInItsColoursAndAFrozenUnitInItsBubble) {
    UNITINFO* tank = tankWithShadow();
    // The frozen tank is drawn with the stasis bubble's images as well, so both types need theirs
    // loaded.
    for (int32_t type : {kTank, kStasisBubble}) {
        UnitType& row = gUnitTypes[type];
        row.images = static_cast<uint8_t*>(GetResourceData(row.imagesId));
        ASSERT_NE(row.images, nullptr) << type;
    }
    const UnitRect clip{0, 0, kSide, kSide};
    tank->drawAt(clip);
    int drawn = 0;
    for (Pixel p : fBuffer) drawn += p != kWhite;
    EXPECT_GT(drawn, 0);
    // The tank does have shadow images here, so a count of 0 shows that drawAt leaves them to
    // drawOwnShadow.
    EXPECT_EQ(darkened(), 0) << "drawAt draws no shadow";
    std::vector<Pixel> plain = fBuffer;
    fBuffer.assign(fBuffer.size(), kWhite);
    tank->status |= kStatusFrozen;
    tank->drawAt(clip);
    EXPECT_NE(fBuffer, plain) << "the bubble covers the body";
    // These pointers lead into resource data too, and TearDown clears only the shadow ones.
    for (UnitType& row : gUnitTypes) row.images = nullptr;
}

TEST(UnitDrawPlacement, AFrameOutsideTheClipIsNotDrawn) {
    *gMapView = MapViewState();
    SpriteFrame frame;
    frame.width = 8;
    frame.height = 8;
    // The return value says whether anything is left to draw; the extent to draw is left in
    // gSpriteBlitInput. At (10, 20) the 8 x 8 frame lies wholly inside the clip, so no row or
    // column is cut.
    EXPECT_FALSE(GetSpriteScreenRect(500, 500, 0, frame, 2, UnitRect{0, 0, 100, 100}, 0));
    ASSERT_TRUE(GetSpriteScreenRect(10, 20, 0, frame, 2, UnitRect{0, 0, 100, 100}, 0));
    EXPECT_EQ(gSpriteBlitInput.rows, 8);
    EXPECT_EQ(gSpriteBlitInput.columns, 8);
    EXPECT_EQ(gSpriteBlitInput.skipColumns, 0);
}

class UnitDamageAnimationTest : public WorldKit {};

TEST_F(UnitDamageAnimationTest, SmokeMovesEveryThirdStepAndWraps) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    gSettings.setInt(90, 1);
    gPlayMode = 0;
    gTurnNumber = 1;
    // Far beyond the current turn, so the burning does not end during the test.
    tank->burn_time = 100;
    tank->showing_damage = 1;
    tank->damage_base = 3;
    tank->damage_index = 3;
    tank->damage_max = 5;
    tank->damage_delay = 0;
    std::vector<int> frames;
    for (int step = 0; step < 7; ++step) {
        tank->animateDamage(1);
        frames.push_back(tank->damage_index);
    }
    // A step with the delay at 0 moves the image and sets the delay to 2, so two steps pass before
    // the next move. damage_max is exclusive: after 4 comes 5, which wraps to the base, 3.
    EXPECT_EQ(frames, (std::vector<int>{4, 4, 4, 3, 3, 3, 4}));
    gSettings.setInt(90, 0);
    // The seventh step has just moved the image, so the delay is cleared to make the next step due
    // at once. That step restarts the delay even though the image stays.
    tank->damage_delay = 0;
    tank->animateDamage(1);
    EXPECT_EQ(tank->damage_index, 4) << "with effects off the smoke stays";
    EXPECT_EQ(tank->damage_delay, 2);
}

TEST_F(UnitDamageAnimationTest, ASpinningTurretWrapsToItsFirstFiringImage) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    tank->firing_image_base = 16;
    tank->image_index_max = 18;
    tank->turret_image_index = 17;
    std::vector<int> frames;
    for (int step = 0; step < 3; ++step) {
        tank->spinTurret();
        frames.push_back(tank->turret_image_index);
    }
    // Here the maximum is inclusive, unlike damage_max: image 18 is shown before the turret goes
    // back to 16.
    EXPECT_EQ(frames, (std::vector<int>{18, 16, 17}));
}

// A unit is met through its body or its shadow. A rectangle starting on the body's right edge,
// 140, still meets it, while one ending on the shadow's left edge, 90, does not.
TEST_F(UnitDamageAnimationTest, ScreenRectanglesMeetByTheirBounds) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    tank->image_rect = UnitRect{100, 100, 140, 140};
    tank->shadow_rect = UnitRect{90, 110, 130, 150};
    EXPECT_TRUE(tank->intersectsScreenRect(UnitRect{140, 140, 200, 200}));
    EXPECT_FALSE(tank->intersectsScreenRect(UnitRect{141, 100, 200, 200}));
    EXPECT_TRUE(tank->intersectsScreenRect(UnitRect{0, 145, 95, 160})) << "the shadow reaches there";
    EXPECT_FALSE(tank->intersectsScreenRect(UnitRect{0, 0, 90, 200})) << "right edges are exclusive";
}

TEST_F(UnitDamageAnimationTest, RubbleStopsSmokingWhenItsBurningEnds) {
    UNITINFO* rubble = place(6, kKitRed, 2, 2);
    gPlayMode = 0;
    // The turn equals burn_time, which is already enough to end the smoke in a single step.
    gTurnNumber = 5;
    rubble->showing_damage = 1;
    rubble->burn_time = 5;
    rubble->animateDamage(1);
    EXPECT_EQ(rubble->showing_damage, 0);
}

}  // namespace
