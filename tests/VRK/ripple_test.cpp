#include <gtest/gtest.h>

#include <vector>

#include "VRK/ripple.h"
#include "tests/VRK/canvas.h"

namespace {

/** A 5 x 4 field with its one-cell border, two pages, a 5 x 4 picture and output. */
class RippleFixture : public ::testing::Test {
protected:
    static constexpr int kW = 5, kH = 4, kPitch = kW + 2, kPage = kPitch * (kH + 2);
    void SetUp() override {
        fHeights.assign(2 * kPage, 0);
        for (int i = 0; i < kW * kH; ++i) fPicture.push_back(static_cast<Pixel>(i + 1));
        fOutput.assign(kW * kH, 0);
        r.width = kW;
        r.height = kH;
        r.pitch = kPitch;
        r.page = &fPageByte;
        r.pageSize = kPage;
        r.heights = fHeights.data() + kPitch + 1;
        r.dampingShift = &fDamping;
        r.background = fPicture.data();
        r.imageWidth = kW;
        r.imageSize = kW * kH;
        r.output = fOutput.data();
        r.outputPitch = kW;
        setArea(0, 0, kW - 1, kH - 1);
    }
    void setArea(int left, int top, int right, int bottom) {
        r.left = static_cast<int16_t>(left);
        r.top = static_cast<int16_t>(top);
        r.right = static_cast<int16_t>(right);
        r.bottom = static_cast<int16_t>(bottom);
    }
    int16_t& height(int page, int x, int y) { return r.heights[page * kPage + y * kPitch + x]; }

    RippleRecord r;
    std::vector<int16_t> fHeights;
    std::vector<Pixel> fPicture, fOutput;
    uint8_t fPageByte = 0;
    uint8_t fDamping = 3;
};

TEST_F(RippleFixture, FlatFieldReportsNoChange) {
    rippleStep(r);
    EXPECT_EQ(r.left, kRippleNoArea);
    EXPECT_EQ(r.top, kRippleNoArea);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    for (int16_t h : fHeights) EXPECT_EQ(h, 0);
}

TEST_F(RippleFixture, ADisturbanceSpreadsToItsNeighbours) {
    height(0, 2, 1) = 400;
    setArea(2, 1, 2, 1);
    rippleStep(r);
    // Neighbours: 400 / 4 = 100, damped by 100 >> 3 = 12. The centre becomes 0 but counts as
    // changed because it was not 0.
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 2);
    EXPECT_EQ(height(1, 1, 0), 88);
    EXPECT_EQ(height(1, 3, 2), 88);
    EXPECT_EQ(height(1, 2, 1), 0);
    EXPECT_EQ(height(1, 4, 1), 0);
    EXPECT_EQ(height(0, 2, 1), 400);  // the current page is left alone
}

TEST_F(RippleFixture, StepSubtractsTheOtherPageAndHonoursTheMask) {
    height(0, 2, 1) = 400;
    height(1, 1, 1) = 20;
    std::vector<uint8_t> mask(kW * kH, 1);
    mask[1 * kW + 3] = 0;
    r.mask = mask.data();
    rippleStep(r);
    EXPECT_EQ(height(1, 1, 1), 70);  // 100 - 20 = 80, minus 80 >> 3
    EXPECT_EQ(height(1, 3, 1), 0);   // masked
    fPageByte = 1;                   // the caller flips; the next step writes page 0
    rippleStep(r);
    EXPECT_NE(height(0, 2, 1), 400);
}

TEST_F(RippleFixture, RenderCopiesAFlatFieldAndDisplacesASlope) {
    rippleRender(r);
    EXPECT_EQ(fOutput, fPicture);
    // Height 16 at (1, 1) against 0 to its right and below: offset + 2 + 2 x width.
    height(0, 1, 1) = 16;
    rippleRender(r);
    EXPECT_EQ(fOutput[1 * kW + 1], fPicture[(1 + 2) * kW + 1 + 2]);
    EXPECT_EQ(fOutput[0], fPicture[0]);
    // A displacement past the picture is clamped to its last pixel.
    height(0, 4, 3) = 400;
    rippleRender(r);
    EXPECT_EQ(fOutput[3 * kW + 4], fPicture.back());
}

TEST_F(RippleFixture, RenderFillsTheSecondOutputFromTheSecondPicture) {
    std::vector<Pixel> second(kW * kH, 7), out2(kW * kH, 0);
    r.background2 = second.data();
    r.output2 = out2.data();
    setArea(1, 1, 2, 2);
    rippleRender(r);
    EXPECT_EQ(out2[1 * kW + 1], 7);
    EXPECT_EQ(out2[0], 0);  // outside the area
}

}  // namespace
