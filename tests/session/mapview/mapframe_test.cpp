// The map view's frame, read back headless: range and scan circles, Fog hiding the range
// circle, a disabled unit's path without circles, the drag rectangle at the view's edge,
// the redraw-due gate, the blink, the blank hot-seat frame and one golden frame.
#include <gtest/gtest.h>

#include <cstring>

#include "VRK/window.h"
#include "core/colortables.h"
#include "platform/sysdisplay.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "session/mapview/overlaycells.h"
#include "tests/session/mapview/mapkit.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/maparea.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

constexpr int32_t kZoom = 16;  // 4 world pixels per view pixel

class MapFrame : public MapKit {
protected:
    // seeEverything only fills sight counts that exist already, so it has to follow the base
    // SetUp, which sizes them.
    void SetUp() override {
        MapKit::SetUp();
        setMainView(kZoom, 0, kSide * 32, kSide * 32);
        seeEverything();
        gRevealAll = 1;
    }
    // These switches are globals that would carry over into the next test. The selection is
    // released before the base class takes the world down.
    void TearDown() override {
        gRevealAll = 0;
        gShowRangeCircles = gShowScanCircles = 0;
        gMapDragState = 0;
        gHotSeatPlayers = 0;
        gSelectedUnit.release();
        MapKit::TearDown();
    }
    /** A selected tank of the local team at (2, 2) with range and scan of the given squares. */
    UNITINFO* selectedTank(int16_t range, int16_t scan) {
        UNITINFO* unit = place(kTank, kKitRed, 2, 2);
        // Changes a copy of the values, so the record the unit was placed with keeps its own range
        // and scan.
        auto* values = new UnitValues(*unit->base_values.as<UnitValues>());
        values->range = range;
        values->scan = scan;
        unit->base_values = values;
        gSelectedUnit = unit;
        return unit;
    }
    /** The view pixel of a square's centre. */
    static void squareCentre(int x, int y, int32_t& vx, int32_t& vy) {
        vx = WorldToViewX(gMainView, x * 64 + 32);
        vy = WorldToViewY(gMainView, y * 64 + 32);
    }
    // DrawMapFrame draws only while gMapRedrawDue is set, and a drawn frame can clear it, so the
    // flag is raised anew for each frame.
    static void frame() {
        gMapRedrawDue = 1;
        DrawMapFrame();
    }
};

// With both radii at 2 squares, or 32 view pixels, the scan circle is expected at 33. On the same
// radius one circle would cover the other.
TEST_F(MapFrame, ScanEqualToRangeDrawsTwoCirclesAPixelApart) {
    selectedTank(2, 2);
    gShowRangeCircles = gShowScanCircles = 1;
    frame();
    int32_t vx = 0, vy = 0;
    squareCentre(2, 2, vx, vy);
    const int32_t r = 2 * 64 * 65536 / gMainView.scale;  // 32 view pixels
    EXPECT_EQ(viewPixel(vx + r, vy), RangeCircleColour());
    EXPECT_EQ(viewPixel(vx + r + 1, vy), ScanCircleColour());
    EXPECT_EQ(viewPixel(vx, vy - r), RangeCircleColour());
    EXPECT_EQ(viewPixel(vx, vy - r - 1), ScanCircleColour());
    EXPECT_EQ(gMapRedrawDue, 1) << "the circles' area is redrawn next frame";
    // With Fog on the range circle goes; the scan circle stays.
    gShowOverlay = 1;
    frame();
    EXPECT_NE(viewPixel(vx + r, vy), RangeCircleColour());
    EXPECT_EQ(viewPixel(vx + r + 1, vy), ScanCircleColour());
}

TEST_F(MapFrame, ADisabledUnitShowsItsPathButNoCircle) {
    UNITINFO* unit = selectedTank(2, 2);
    unit->status |= kStatusDisabled;
    // Four steps of one square to the right lead from the tank's square 2 to square 6, the
    // position given to the path.
    auto* path = new GroundPath(6, 2);
    for (int i = 0; i < 4; ++i) path->addStep(1, 0);
    unit->path = path;
    gShowRangeCircles = gShowScanCircles = 1;
    frame();
    int32_t vx = 0, vy = 0;
    squareCentre(2, 2, vx, vy);
    const int32_t r = 2 * 64 * 65536 / gMainView.scale;
    EXPECT_NE(viewPixel(vx + r, vy), RangeCircleColour());
    EXPECT_NE(viewPixel(vx + r + 1, vy), ScanCircleColour());
    int pathPixels = 0;
    // Searches the four squares right of the tank, 16 view pixels each, in a band of 17 rows
    // around the centre line. Any green or red pixel counts as path, so its exact shape is left
    // open.
    for (int32_t x = vx; x < vx + 4 * 16; ++x)
        for (int32_t y = vy - 8; y <= vy + 8; ++y)
            pathPixels += viewPixel(x, y) == gColorGreen || viewPixel(x, y) == gColorRed;
    EXPECT_GT(pathPixels, 0);
}

// The view's world rectangle starts at 0, so the left edge at -40 must not appear, while the other
// three do. They are probed at their midpoints, in the colour shared with the scan circle.
TEST_F(MapFrame, ADragRectangleAcrossTheViewEdgeDrawsOnlyItsInnerEdges) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    gDragRect = Rect{-40, 100, 300, 200};  // its left lies outside the view's world rectangle
    DrawDragRectangle(*region);
    const int32_t l = WorldToViewX(gMainView, -40), r = WorldToViewX(gMainView, 300);
    const int32_t t = WorldToViewY(gMainView, 100), b = WorldToViewY(gMainView, 200);
    const Pixel yellow = ScanCircleColour();
    EXPECT_EQ(viewPixel((l + r) / 2, t), yellow);
    EXPECT_EQ(viewPixel((l + r) / 2, b), yellow);
    EXPECT_EQ(viewPixel(r, (t + b) / 2), yellow);
    EXPECT_NE(viewPixel(l, (t + b) / 2), yellow);
    // The view's world rectangle ends at 511, so a rectangle from 600 on has no edge to draw.
    gDragRect = Rect{600, 100, 700, 200};  // wholly outside
    std::memset(region->pixels, 0, size_t(region->pitch) * 2);
    DrawDragRectangle(*region);
    EXPECT_NE(viewPixel(WorldToViewX(gMainView, 650), WorldToViewY(gMainView, 100)), yellow);
}

TEST_F(MapFrame, NothingIsPresentedWhenNothingIsDirty) {
    Pixel* buffer = windowGetBuffer(GetScreenWindow());
    // Fills the window buffer with a marker that the display does not show yet. Finding it in a
    // readback therefore proves that the window was presented.
    std::fill(buffer, buffer + 640 * 480, Pixel(0x0F0F));
    gMapRedrawDue = 0;
    AddDirtyRect(Rect{0, 0, 64, 64}, gMainDirtyRects);  // dirty, but not due
    DrawMapFrame();
    const std::vector<uint16_t> shown = sysDisplayReadback();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0x0F0F), 0);
    // Nothing in the test raises gMapRedrawDue after this, so the next frame depends on
    // InvalidateMapArea to make it due.
    InvalidateMapArea(UnitRect{0, 0, 63, 63}, 0);
    DrawMapFrame();
    EXPECT_EQ(gMapRedrawDue, 0);
    EXPECT_EQ(gMainDirtyRects.count(), 0);
    const std::vector<uint16_t> after = sysDisplayReadback();
    EXPECT_GT(std::count(after.begin(), after.end(), 0x0F0F), 0) << "the rest of the window came along";
}

TEST_F(MapFrame, TheSelectionFrameColourSwitchesEveryFiveDrawnFrames) {
    // The countdown starts at a known 5: four drawn frames leave the colour alone, the call that
    // is not due does not count, and the fifth drawn frame switches it. No unit has to be selected
    // for the count to run.
    gSelectionBlinkCountdown = 5;
    const Pixel first = gSelectionBlinkColor;
    for (int i = 0; i < 4; ++i) frame();
    DrawMapFrame();  // not due: not counted
    EXPECT_EQ(gSelectionBlinkColor, first);
    frame();
    EXPECT_NE(gSelectionBlinkColor, first);
}

// During the starting state the map is drawn only when the turn belongs to the local team. The
// probe at 33 is the scan radius of 32 plus the one pixel that keeps it off the equal range. The
// dirty list must be emptied even for the blank frame.
TEST_F(MapFrame, AnotherTeamsHotSeatStartLeavesTheMapUndrawn) {
    selectedTank(2, 2);
    gShowScanCircles = 1;
    gHotSeatPlayers = 1;
    gGameState = kGameStateStarting;
    gTurnTeam = kKitGreen;
    frame();
    int32_t vx = 0, vy = 0;
    squareCentre(2, 2, vx, vy);
    EXPECT_NE(viewPixel(vx + 33, vy), ScanCircleColour());
    EXPECT_EQ(gMainDirtyRects.count(), 0) << "presented all the same";
    gTurnTeam = gLocalTeam;
    frame();
    EXPECT_EQ(viewPixel(vx + 33, vy), ScanCircleColour());
}

// Each pixel is mixed in before the multiplication, so the order of pixels counts as well as their
// values. The unsigned product wraps on overflow, which is well defined.
uint64_t frameHash(const std::vector<uint16_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : pixels) h = (h ^ p) * 1099511628211ull;
    return h;
}

TEST_F(MapFrame, GoldenFrameAtZoom32Tilt22) {
    setMainView(32, 22, kSide * 32, kSide * 32);
    // Columns 0 to 4 are seen and 5 to 7 are not, so the frame holds both sides of the fog edge.
    // ApplyFogSetting comes after the counts and the overlay switch are set.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) gTeams[gLocalTeam].sight_counts[size_t(y) * kSide + x] = x < 5 ? 1 : 0;
    gShowOverlay = 1;
    gShowGrid = 1;
    selectedTank(2, 3);
    gShowScanCircles = 1;
    ApplyFogSetting();
    DrawMapFrame();
    // The hash covers the whole display, so a change to any drawn part can break it, and it does
    // not tell which pixel differs.
    EXPECT_EQ(frameHash(sysDisplayReadback()), 6192593580893811555ull);
}

}  // namespace
