// Ripple effects on the virtual clock: disturbances under a held button, the 40 ms step,
// the mask, and the menu screen's four areas.
#include <gtest/gtest.h>

#include "platform/systime.h"
#include "tests/ui/uifixture.h"
#include "ui/ripple.h"

namespace {

// The ripple area is 24 by 12 pixels, so its valid points run from (0, 0) to (23, 11).
constexpr int16_t kW = 24, kH = 12;
constexpr int kLeft = 1, kRight = 2;

class RippleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Mask pictures: the left half of the area, and one larger than the area.
        std::string half, big;
        // Twelve '1' columns and twelve '.' columns make each row, so the half mask lets ripples
        // through at x 0 to 11 only.
        for (int y = 0; y < kH; ++y) half += std::string(kW / 2, '1') + std::string(kW / 2, '.') + "\n";
        for (int y = 0; y < kH + 4; ++y) big += std::string(kW + 4, '1') + "\n";
        // Newlines separate rows, so the one after the last row has to go.
        half.pop_back();
        big.pop_back();
        addPicture(kPictureA, half);
        addPicture(kPictureB, big);
        openResources();
        fPixels.assign(size_t(kW) * kH, Pixel(9));
        // With origin (0, 0) and a stride equal to the width, field points and buffer positions
        // coincide.
        fRipple.setup(fPixels.data(), nullptr, 0, 0, kW, kH, kW);
        fRipple.stepping = 0;  // the field keeps its heights, so each disturbance can be read
    }
    void TearDown() override {
        fRipple.release();
        UiTest::TearDown();
    }
    /** One step 41 ms after the last. */
    bool stepAt(int32_t x, int32_t y, int buttons) {
        // A step needs more than 40 ms since the last one, so 41 is the shortest advance that is
        // accepted.
        sysClockAdvance(41);
        return fRipple.step(x, y, buttons, 0);
    }
    std::vector<Pixel> fPixels;
    RippleEffect fRipple;
};

TEST_F(RippleTest, HoldingStillMakesOneDisturbance) {
    EXPECT_TRUE(stepAt(5, 5, kLeft));
    EXPECT_EQ(fRipple.height(5, 5), 400);
    // The pointer stays put with the button down, so these steps must not start further rings.
    for (int i = 0; i < 3; ++i) stepAt(5, 5, kLeft);
    EXPECT_EQ(fRipple.height(5, 5), 400);
}

TEST_F(RippleTest, MovingMakesOnePerPointAtMostEveryFortyMs) {
    stepAt(3, 5, kLeft);
    // Radius 2 covers distance 1 but not 2: from x 9 the ring touches 10 and leaves 11 at 0.
    stepAt(9, 5, kLeft);
    EXPECT_EQ(fRipple.height(3, 5), 400);
    EXPECT_EQ(fRipple.height(9, 5), 400);
    EXPECT_EQ(fRipple.height(10, 5), 400) << "radius 2 reaches the neighbours";
    EXPECT_EQ(fRipple.height(11, 5), 0);
    sysClockAdvance(40);
    EXPECT_FALSE(fRipple.step(15, 5, kLeft, 0)) << "40 ms are not enough";
    EXPECT_EQ(fRipple.height(15, 5), 0);
    EXPECT_TRUE(stepAt(15, 5, kLeft));
    EXPECT_EQ(fRipple.height(15, 5), 400);
    stepAt(20, 5, 0);
    EXPECT_EQ(fRipple.height(20, 5), 0) << "no button, no ring";
}

TEST_F(RippleTest, TheRightButtonMakesAWideRing) {
    // From x 2 a radius of 15 covers x 16 but not 17. Both columns lie inside the 24 wide area, so
    // the 0 comes from the radius and not from the border.
    stepAt(2, 2, kRight);
    EXPECT_EQ(fRipple.height(2, 2), 400);
    EXPECT_EQ(fRipple.height(2 + 14, 2), 400) << "radius 15";
    EXPECT_EQ(fRipple.height(2 + 15, 2), 0);
}

TEST_F(RippleTest, NothingOutsideTheMask) {
    fRipple.setMask(kPictureA);
    ASSERT_TRUE(fRipple.hasMask());
    // Column 21 is in the masked-out half. Column 11 is the last one let through, and there the
    // ring's reach to 12 is cut.
    stepAt(kW - 3, 5, kLeft);
    EXPECT_EQ(fRipple.height(kW - 3, 5), 0);
    stepAt(kW / 2 - 1, 5, kLeft);
    EXPECT_EQ(fRipple.height(kW / 2 - 1, 5), 400);
    EXPECT_EQ(fRipple.height(kW / 2, 5), 0) << "the ring stops at the mask's edge";
}

TEST_F(RippleTest, ALargerMaskKeepsThePreviousOne) {
    // The picture is 28 by 16 against an area of 24 by 12. Refusing it changes nothing: no mask
    // stays no mask, and a mask already set stays in force.
    fRipple.setMask(kPictureB);
    EXPECT_FALSE(fRipple.hasMask());
    fRipple.setMask(kPictureA);
    fRipple.setMask(kPictureB);
    ASSERT_TRUE(fRipple.hasMask());
    stepAt(kW - 3, 5, kLeft);
    EXPECT_EQ(fRipple.height(kW - 3, 5), 0) << "the half mask still holds";
    fRipple.setMask(-1);
    EXPECT_FALSE(fRipple.hasMask());
}

TEST_F(RippleTest, AChangeIsDrawnAndReportedInTheTargetsCoordinates) {
    std::vector<Pixel> screen(size_t(64) * 32, Pixel(4));
    RippleEffect r;
    // The area sits at (30, 10) in a buffer 64 pixels wide, so here the stride differs from the
    // area's width.
    r.setup(screen.data(), nullptr, 30, 10, kW, kH, 64);
    sysClockAdvance(41);
    ASSERT_TRUE(r.step(5, 5, kLeft, 0));
    // The ring at 5 reaches columns 3 to 7. The right and bottom edges are exclusive, hence 30 + 8
    // and 10 + 8.
    const Rect changed = r.changedRect();
    EXPECT_EQ(changed.left, 30 + 3);
    EXPECT_EQ(changed.top, 10 + 3);
    EXPECT_EQ(changed.right, 30 + 8);
    EXPECT_EQ(changed.bottom, 10 + 8);
    // Counting the 4s over the whole buffer also catches pixels changed outside the area.
    r.restore();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), Pixel(4)), 64 * 32);
    r.release();
}

TEST_F(RippleTest, AMenuScreenGetsItsFourAreas) {
    std::vector<Pixel> screen(size_t(640) * 480, Pixel(3));
    const DrawTarget target{0, 0, 640, 480, 640, 0, screen.data()};
    MenuRipples menu;
    menu.attach(target, 3413);
    for (int slot = 0; slot < 4; ++slot) ASSERT_NE(menu.effect(slot), nullptr) << slot;
    // Slots run from 0 to 3, and a slot past the last gives null, as each does after release.
    EXPECT_EQ(menu.effect(4), nullptr);
    EXPECT_EQ(menu.effect(2)->x(), 0);
    EXPECT_EQ(menu.effect(3)->x(), 422);
    EXPECT_EQ(menu.effect(1)->y(), 418);
    menu.step();
    menu.release();
    EXPECT_EQ(menu.effect(0), nullptr);
}

}  // namespace
