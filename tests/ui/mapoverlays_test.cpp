// The map overlays on the headless screen: the minimap's unit pixels, the selected unit's
// exit-square marker, the second view's drawing target and the dirty squares' deposits.
#include <gtest/gtest.h>

#include "core/colortables.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "tests/ui/screenfixture.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/unit.h"

namespace {

// The fixture keeps its units in fUnits, the list the tests hand to PlotMinimapUnits(), and reads
// the result back from the minimap's own pixels. The view and minimap flags are globals, so
// SetUp() gives them known values before a test changes one.
class MapOverlayTest : public ScreenUiTest {
protected:
    void SetUp() override {
        // Goes straight to UiTest::SetUp(), because the marker images must be added before
        // openResources() and startScreen() run.
        UiTest::SetUp();
        for (int f = 0; f < 5; ++f) addImage(BLDMRK1 + f, "44\n44", 1, 1);
        openResources();
        startScreen();
        gControlPanel.layout = 0;
        gLocalTeam = 1;
        gRevealAll = 1;
        gDoubledMinimap = 0;
        gCombatOnlyMinimap = 0;
    }
    void TearDown() override {
        // The selection is a global that outlives the test; a unit left in it would still be
        // selected when the next test starts.
        gSelectedUnit.release();
        fUnits.clear();
        gRevealAll = 0;
        ScreenUiTest::TearDown();
    }
    // Puts a new unit into fUnits and returns it for further changes. Tests do not delete it: the
    // list holds it until it is cleared.
    UNITINFO* unit(int16_t x, int16_t y, uint8_t team, uint32_t flags) {
        auto* u = new UNITINFO();
        u->grid_x = x;
        u->grid_y = y;
        u->team = team;
        u->flags = flags;
        fUnits.append(u);
        return u;
    }
    /** The minimap's pixel (in panel window 12's target). */
    static Pixel minimapAt(int32_t x, int32_t y) {
        const DrawTarget* m = GetPanelWindowRegion(kPanelWindowMinimap);
        // The pitch counts pixels, not bytes, since it goes straight into a Pixel index. Rows may
        // be wider than the minimap, so kMinimapSize must not stand in for it.
        return m->pixels[ptrdiff_t(y) * m->pitch + x];
    }
    // The tests count pixels by colour, so what an earlier plot left behind would be counted again
    // without this.
    static void clearMinimap() {
        const DrawTarget* m = GetPanelWindowRegion(kPanelWindowMinimap);
        for (int32_t y = 0; y < kMinimapSize; ++y)
            for (int32_t x = 0; x < kMinimapSize; ++x) m->pixels[ptrdiff_t(y) * m->pitch + x] = 0;
    }
    static int countMinimap(Pixel colour) {
        int n = 0;
        for (int32_t y = 0; y < kMinimapSize; ++y)
            for (int32_t x = 0; x < kMinimapSize; ++x) n += minimapAt(x, y) == colour;
        return n;
    }
    SmartList fUnits;
};

TEST_F(MapOverlayTest, MinimapUnitsAreBlocksOrDotsAndStayInside) {
    // Each case plots one unit of team 2. Undoubled, the unit at (5, 7) fills (5, 7) to (6, 8),
    // which makes 4 pixels. The unit at (200, 300) is pulled back to (110, 110) and fills 110 and
    // 111 both ways.
    const struct {
        int16_t x, y;
        uint32_t flags;
        uint8_t doubled;
        int32_t px, py;  // the block's or dot's corner
        int pixels;
    } cases[] = {
        {5, 7, kSelectable, 0, 5, 7, 4},
        {5, 7, kSelectable, 1, 5, 7, 1},                 // doubled: one pixel a unit
        {5, 7, kSelectable | kBuilding, 1, 5, 7, 4},     // buildings stay 2 x 2
        {200, 300, kSelectable, 0, 110, 110, 4},         // clamped at 110
        {3, 3, 0, 0, 3, 3, 0},                           // neither selectable nor cover
    };
    for (const auto& c : cases) {
        fUnits.clear();
        clearMinimap();
        gDoubledMinimap = c.doubled;
        unit(c.x, c.y, 2, c.flags);
        PlotMinimapUnits(fUnits);
        const Pixel colour = Pixel(gTeamColors[2]);
        EXPECT_EQ(countMinimap(colour), c.pixels) << c.x << "," << c.y << " doubled " << int(c.doubled);
        if (c.pixels) {
            EXPECT_EQ(minimapAt(c.px, c.py), colour) << c.x << "," << c.y;
        }
        // The count alone would accept a block in the wrong place; the corner and its diagonal
        // neighbour settle where it lies.
        if (c.pixels == 4) {
            EXPECT_EQ(minimapAt(c.px + 1, c.py + 1), colour) << c.x << "," << c.y;
        }
    }
}

TEST_F(MapOverlayTest, FiringUnitsShowWhiteAndTheCombatMinimapOnlyArmedOnes) {
    UNITINFO* firing = unit(10, 10, 2, kSelectable);
    firing->orders = ORDER_FIRE;
    unit(20, 20, 2, kSelectable);
    clearMinimap();
    PlotMinimapUnits(fUnits);
    EXPECT_EQ(minimapAt(10, 10), Pixel(gColorWhite));
    EXPECT_EQ(minimapAt(20, 20), Pixel(gTeamColors[2]));
    // The second unit's team-coloured pixels from the first pass would spoil the count below.
    clearMinimap();
    gCombatOnlyMinimap = 1;
    PlotMinimapUnits(fUnits);
    EXPECT_EQ(countMinimap(Pixel(gTeamColors[2])), 0) << "unarmed units are left out";
}

TEST_F(MapOverlayTest, TheExitMarkerShowsEachFrameForThreeCalls) {
    AnimateSelectionMarker();
    EXPECT_EQ(gExitMarker, nullptr) << "no selected unit, no marker";
    UNITINFO* carrier = unit(4, 4, 1, kSelectable);
    UNITINFO* cargo = unit(4, 4, 1, kSelectable);
    // Cargo is a unit off the map whose parent_unit is its carrier; this state, together with the
    // local team, brings up the marker.
    cargo->status |= kStatusOffMap;
    cargo->parent_unit = carrier;
    gSelectedUnit = cargo;
    std::vector<int16_t> frames;
    for (int call = 0; call < 11; ++call) {
        AnimateSelectionMarker();
        ASSERT_NE(gExitMarker, nullptr);
        frames.push_back(ExitMarkerFrame());
    }
    // The frame equals the call number, counted from 1, divided by 3: calls 1 and 2 give 0, call 3
    // gives 1 and calls 9 to 11 give 3. That is why frame 0 shows for only two calls.
    EXPECT_EQ(frames, (std::vector<int16_t>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
    cargo->team = 2;  // another team's unit shows no exit squares
    AnimateSelectionMarker();
    EXPECT_EQ(gExitMarker, nullptr);
    cargo->parent_unit.release();
}

TEST_F(MapOverlayTest, TheSecondViewDrawsIntoTheSpyCamWindow) {
    const DrawTarget* spyCam = GetPanelWindowRegion(kPanelWindowSpyCam);
    ASSERT_NE(spyCam, nullptr);
    DrawOverlayViewAreas();
    EXPECT_EQ(gViewPixels, spyCam->pixels);
    EXPECT_EQ(gViewPitch, spyCam->pitch);
    // Once the panel made its windows, the spy-cam window is a library window of its own.
    gControlPanel.createPanelWindow(kPanelWindowSpyCam);
    const DrawTarget* own = GetPanelWindowRegion(kPanelWindowSpyCam);
    // The window's own region starts at 0 because it is measured from the window's corner, not
    // from the screen's.
    EXPECT_EQ(own->left, 0);
    DrawOverlayViewAreas();
    EXPECT_EQ(gViewPixels, own->pixels);
    // Without a spy-cam region (and so without its window) nothing is drawn.
    gViewPixels = nullptr;
    // This is a reference into the shared layout, so the change reaches later users of region 7
    // until the saved copy is put back. A left edge of -1 marks a region that is not there.
    DrawTarget& region = *GetLayoutRegion(7);
    const DrawTarget saved = region;
    region.left = -1;
    gControlPanel.createPanelWindow(kPanelWindowSpyCam);
    EXPECT_EQ(gControlPanel.windows[kPanelWindowSpyCam].libraryWindow, 0);
    DrawOverlayViewAreas();
    EXPECT_EQ(gViewPixels, nullptr);
    region = saved;
}

TEST_F(MapOverlayTest, DirtySquaresAreMarkedWithAMarginAndHandedOnByRuns) {
    gMapWidth = gMapHeight = 8;
    gMainView.scale = 65536;
    gMainView.left = gMainView.top = 0;
    gMainView.right = gMainView.bottom = 64 * 8 - 1;
    Array<Rect> list{4};
    // The rectangle spans 192 to 256 by 128 to 192 with right and bottom exclusive. If 256
    // counted, column 4 would be dirty too and the margin would reach column 5, which the loop
    // expects unmarked.
    list.append(Rect{64 * 3, 64 * 2, 64 * 4, 64 * 3});  // square (3, 2)
    DirtySquareGrid grid;
    PrepareDirtySquares(grid, list);
    ASSERT_NE(grid.columns, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // One square of margin on each side of (3, 2) gives columns 2 to 4 and rows 1 to 3.
            const bool inMargin = x >= 2 && x <= 4 && y >= 1 && y <= 3;
            EXPECT_EQ(grid.marked(x, y), inMargin) << x << "," << y;
        }
    DrawDirtyDeposits(grid);  // no deposits on this map: nothing to draw, nothing read past
    grid.free();
    EXPECT_EQ(grid.columns, nullptr);
}

}  // namespace
