// The unit action menu on the headless game screen: its layout inside the view, the flip at
// the right edge, its buttons' actions and the pixels it leaves when it closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VRK/window.h"
#include "tests/ui/screenfixture.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "ui/unitactionmenu.h"
#include "world/actionmenu.h"
#include "world/mapview.h"
#include "world/unit.h"

namespace {

// At file scope because the menu takes a plain function that cannot capture the fixture; the
// set-up zeroes it for each test.
int gActionRuns = 0;
void countAction(void*, UNITINFO*) { ++gActionRuns; }

constexpr int kFaceW = 20, kFaceH = 12;

// Puts a unit on a started game screen whose view is cut down to 200 x 100 pixels at (100, 100),
// so that layout limits are reached with small numbers.
class ActionPopup : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        std::string face, pressed;
        for (int y = 0; y < kFaceH; ++y) {
            face += (y ? "\n" : "") + std::string(kFaceW, '4');
            pressed += (y ? "\n" : "") + std::string(kFaceW, '5');
        }
        face[0] = pressed[0] = '.';  // the colour key
        addImage(kActionButtonUp, face);
        addImage(kActionButtonDown, pressed);
        openResources();
        startScreen();
        gMainView.scale = 65536;
        gMainView.centreX = gMainView.centreY = 0;
        gMainView.centreViewX = gMainView.centreViewY = 0;
        // Cosine 65536 with sine 0 leaves the map unrotated, so a unit's x and y carry over
        // directly: x = 20 lies at screen column 120.
        gMainView.cosine = 65536;
        gMainView.sine = 0;
        gMainView.zoom = 32;
        gMapView = &gMainView;
        DrawTarget& view = *GetLayoutRegion(kRegionUncoveredView);
        // The layout region is shared by the whole program, so the tear-down puts this copy back
        // for the tests that follow.
        saved = view;
        view.left = 100;
        view.top = 100;
        view.right = 300;
        view.bottom = 200;
        unit = new UNITINFO(38, 0, kNoUnitId, 0);
        gUnitActionMenu = UnitActionMenu();
        gActionRuns = 0;
    }
    void TearDown() override {
        // Closes the menu before its unit is released. The second argument of 1 also drops the
        // hotkeys, which a 0 would leave for the next test.
        CloseUnitActionMenu(0, 1);
        *GetLayoutRegion(kRegionUncoveredView) = saved;
        unit.release();
        ScreenUiTest::TearDown();
    }
    // The label table has ten entries, so n must not exceed 10. The buttons are numbered from 1.
    void addActions(int n) {
        static const char* const labels[] = {"A Attack", "B Build", "C Clear", "D Done", "E Enter",
                                             "F Fire",   "G Go",    "H Hold",  "I Info", "J Jump"};
        for (int i = 0; i < n; ++i)
            AddActionButton(&gUnitActionMenu, false, labels[i], uint8_t(i + 1), countAction, true, true);
    }
    UNITINFO* u() { return unit.as<UNITINFO>(); }

    DrawTarget saved;
    SmartPointer unit;
};

// Ten faces of 12 pixels need 120 rows and the view has 100, so the buttons can stay inside only
// by overlapping.
TEST_F(ActionPopup, TenActionsInASmallViewStayWithinItsBounds) {
    addActions(10);
    u()->x = 20;
    u()->y = 95;  // near the view's bottom
    OpenUnitActionMenu(u());
    const UnitActionPopup& p = gUnitActionPopup;
    ASSERT_EQ(p.count, 10);
    EXPECT_EQ(p.screen.bottom - p.screen.top, 100) << "as tall as the view";
    EXPECT_GE(p.screen.top, 100);
    EXPECT_LE(p.screen.bottom, 200);
    for (int i = 0; i < 10; ++i) {
        const Rect r = p.buttons[i]->getRect();
        EXPECT_GE(r.top, p.screen.top) << i;
        EXPECT_LE(r.bottom, p.screen.bottom) << i;
    }
    EXPECT_LT(p.buttons[1]->getRect().top, p.buttons[0]->getRect().bottom) << "the buttons overlap";
}

TEST_F(ActionPopup, AtTheRightEdgeTheMenuMovesToTheUnitsOtherSide) {
    struct Case {
        int16_t x;
        int32_t left;
    };
    // Width 24: beside the unit while it fits, else on the other side (x - zoom - width).
    for (const Case& c : {Case{20, 100 + 52}, Case{160, 100 + 192 - 32 - 24}}) {
        addActions(2);  // the unit's code fills the record before each opening
        u()->x = c.x;
        u()->y = 40;
        OpenUnitActionMenu(u());
        EXPECT_EQ(gUnitActionPopup.screen.left, c.left) << c.x;
        CloseUnitActionMenu(0, 0);
    }
}

TEST_F(ActionPopup, AButtonRunsItsActionAndClosingRestoresThePixelsExactly) {
    addActions(3);
    u()->x = 20;
    u()->y = 40;
    const int32_t screen = GetScreenWindow();
    // The menu starts at column 152 and is 24 wide, so this rectangle of columns 150 to 179 spans
    // its full width.
    const std::string before = windowPicture(screen, 150, 110, 30, 50);
    OpenUnitActionMenu(u());
    ASSERT_EQ(gUnitActionPopup.count, 3);
    // Proves that the menu really draws inside the compared rectangle; without this, the
    // comparison after closing could pass on pixels that were never touched.
    EXPECT_NE(windowPicture(screen, 150, 110, 30, 50), before);
    const Rect second = gUnitActionPopup.buttons[1]->getRect();
    // Five pixels in from the corner lies well inside the 20 x 12 face.
    click(second.left + 5, second.top + 5);
    EXPECT_EQ(gActionRuns, 1);
    CloseUnitActionMenu(1, 0);
    EXPECT_EQ(gUnitActionPopup.count, 0);
    EXPECT_EQ(gUnitActionMenu.hotkey_count, 3) << "keys without the second argument stay";
    EXPECT_EQ(windowPicture(screen, 150, 110, 30, 50), before);
    // Closing also marks layout region 1 as unused by setting its left edge to -1.
    EXPECT_EQ(GetLayoutRegion(1)->left, -1);
    CloseUnitActionMenu(0, 1);
    EXPECT_EQ(gUnitActionMenu.hotkey_count, 0);
}

}  // namespace
