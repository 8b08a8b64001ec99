// A square mark over the main map view goes to the screen at once, at the view region's
// place, and only where the square's centre lies in the view.
#include <gtest/gtest.h>

#include <algorithm>

#include "VRK/window.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "tests/ui/uifixture.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "world/building.h"
#include "world/mapview.h"
#include "world/neighbours.h"

namespace {

class SquareMarkTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(StartScreen(), kStartScreenOk);
        gControlPanel.layout = 0;
        fView = gMainView;
        gMainView = MapViewState{};
        SetViewZoom(gMainView, 32);  // 32 view pixels a square: square (x, y) at 32x to 32x + 31
        gMainView.width = gMainView.height = 320;
        gMainView.centreX = gMainView.centreY = 5 * 64;
        gMainView.centreViewX = gMainView.centreViewY = 160;
        gMainView.clipRight = gMainView.clipBottom = 319;
        gMapView = &gMainView;
    }
    void TearDown() override {
        gMainView = fView;
        sysRunExitHandlers();  // the service thread ends before the library
        UiTest::TearDown();
    }
    MapViewState fView;
};

TEST_F(SquareMarkTest, TheMarkReachesTheScreenAtOnceWhereItsSquareIsInView) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    ASSERT_NE(region, nullptr);
    ASSERT_NE(region->pixels, nullptr);
    constexpr uint16_t kShade = 0x07E0;
    DrawSquareMark(uint32_t(PackSquare(2, 3)), kSquareMarkLowThreat, kShade);
    const std::vector<uint16_t> frame = sysDisplayReadback();
    // Style 0 points north: its tip is 5 view pixels above the centre (80, 112).
    const int tipX = region->left + 2 * 32 + 16, tipY = region->top + 3 * 32 + 16 - 5;
    EXPECT_EQ(frame[size_t(tipY) * 640 + size_t(tipX)], kShade);
    EXPECT_EQ(region->pixels[ptrdiff_t(tipY - region->top) * region->pitch + (tipX - region->left)], kShade);
    // A square whose centre lies outside the view draws nothing.
    DrawSquareMark(uint32_t(PackSquare(10, 3)), kSquareMarkLowThreat, 0x001F);
    const std::vector<uint16_t> after = sysDisplayReadback();
    EXPECT_EQ(std::count(after.begin(), after.end(), uint16_t(0x001F)), 0);
}

}  // namespace
