// Unit decorations of the map area renderer, read back from the view: the waiting mark at
// zoom 32, the disabled icon, the hit bar (and none without maximum hits and shields), and
// the selection frame.
#include <gtest/gtest.h>

#include "core/colortables.h"
#include "core/resourceids.h"
#include "tests/session/mapview/mapkit.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/maparea.h"
#include "world/neighbours.h"
#include "world/orders.h"

namespace {

// The test resource's palette maps index i to pixel i, so the digits in the pictures below come
// back as these same values. Each decoration has its own digit, which tells the two apart in the
// view.
constexpr Pixel kMarkPixel = 2;
constexpr Pixel kDisabledPixel = 3;

class Decorations : public MapKit {
protected:
    // The base SetUp comes first because it creates the library that addImage writes to, and both
    // pictures must be added before openResources writes and opens the file. The view pointers are
    // set here because the hit bar test calls DrawUnitStatus directly, without a DrawMapArea.
    void SetUp() override {
        MapKit::SetUp();
        addImage(BULB, ".2.\n222\n.2.", 1, 1);
        addImage(IL_DSBLD, ".33\n333\n333");
        openResources();
        gRevealAll = 1;
        const DrawTarget* region = GetLayoutRegion(kRegionMapView);
        gViewPixels = region->pixels;
        gViewPitch = region->pitch;
    }
    void TearDown() override {
        gRevealAll = 0;
        gShowStatus = gShowHits = 0;
        gSelectedUnit.release();
        MapKit::TearDown();
    }
    /** Renders the whole map through the renderer. */
    static void render() {
        DrawMapArea area;
        area.drawRect(Rect{0, 0, kSide * 64, kSide * 64});
        area.releaseLayers();
    }
    static int32_t viewX(int32_t x) { return WorldToViewX(gMainView, x); }
    static int32_t viewY(int32_t y) { return WorldToViewY(gMainView, y); }
};

// ORDER_MOVE with STATE_ROUTE makes the unit a waiting one. The picture's hot spot (1, 1) is
// expected one pixel right of and below the unit's position, so +2, +1 meets the right arm and +2,
// +2 an empty corner of the plus.
TEST_F(Decorations, AWaitingUnitGetsItsMarkUnscaledAtZoom32) {
    setMainView(32, 0, kSide * 32, kSide * 32);
    UNITINFO* unit = place(kTank, kKitRed, 2, 2, ORDER_MOVE, STATE_ROUTE);
    render();
    EXPECT_EQ(viewPixel(viewX(unit->x) + 1, viewY(unit->y) + 1), kMarkPixel);
    EXPECT_EQ(viewPixel(viewX(unit->x) + 2, viewY(unit->y) + 1), kMarkPixel);  // a 3 x 3 plus
    EXPECT_NE(viewPixel(viewX(unit->x) + 2, viewY(unit->y) + 2), kMarkPixel);
}

TEST_F(Decorations, ADisabledUnitShowsItsIconInTheFootprint) {
    setMainView(32, 0, kSide * 32, kSide * 32);
    UNITINFO* unit = place(kTank, kKitRed, 3, 3);
    unit->status |= kStatusDisabled;
    gShowStatus = 1;
    render();
    const int32_t left = viewX(unit->x - 31), right = viewX(unit->x + 31);
    const int32_t top = viewY(unit->y - 31), bottom = viewY(unit->y + 31);
    // The icon's first pixel is clear, so the middle of the footprint has to fall on one of its
    // eight filled pixels.
    EXPECT_EQ(viewPixel((left + right) / 2, (top + bottom) / 2), kDisabledPixel);
}

// Hits and shield count together against the sum of their maxima: 10 of 10 is green, 4 of 16 red,
// 5 of 16 yellow. Maxima of 0 give no bar at all.
TEST_F(Decorations, TheHitBarShowsHitsAndShieldsOfTheMaximum) {
    setMainView(32, 0, kSide * 32, kSide * 32);
    UNITINFO* unit = place(kTank, kKitRed, 3, 3);
    gShowHits = 1;
    const struct {
        int16_t hits, maxHits, shield, maxShield;
        Pixel fill;  // 0: no bar
    } cases[] = {
        {10, 10, 0, 0, gColorGreen},
        {2, 10, 2, 6, gColorRed},
        {5, 10, 0, 6, gColorYellow},
        {0, 0, 0, 0, 0},
    };
    const int32_t left = viewX(unit->x - 31), top = viewY(unit->y - 31);
    const int32_t barLeft = left + 8 * 65536 / gMainView.scale, barTop = top + 6 * 65536 / gMainView.scale;
    for (const auto& c : cases) {
        // Wipes the bar of the previous case; otherwise the last case, which expects 0, would read
        // old pixels.
        for (int32_t y = top; y < top + 40; ++y)
            for (int32_t x = left; x < left + 40; ++x) gViewPixels[y * gViewPitch + x] = 0;
        unit->hits = uint8_t(c.hits);
        unit->max_hits = c.maxHits;
        unit->shield_strength = c.shield;
        unit->max_shields = c.maxShield;
        DrawUnitStatus(unit);
        EXPECT_EQ(viewPixel(barLeft + 1, barTop + 1), c.fill) << c.hits << "/" << c.maxHits;
        // The bar's corner belongs to its black border, while the fill starts one pixel further
        // in.
        EXPECT_EQ(viewPixel(barLeft, barTop), c.fill ? gColorBlack : 0) << c.hits << "/" << c.maxHits;
    }
}

TEST_F(Decorations, TheSelectedUnitIsFramedByCornerBrackets) {
    setMainView(32, 0, kSide * 32, kSide * 32);
    UNITINFO* unit = place(kTank, kKitRed, 3, 3);
    gSelectedUnit = unit;
    render();
    const int32_t left = viewX(unit->x - 31), top = viewY(unit->y - 31);
    const int32_t right = viewX(unit->x + 31) + 1;
    EXPECT_EQ(viewPixel(left, top), gSelectionBlinkColor);
    // The second ring is white, but turns black while the blink colour is itself white, so
    // neighbouring rings stay distinct.
    EXPECT_EQ(viewPixel(left + 1, top + 1), gSelectionBlinkColor == gColorWhite ? gColorBlack : gColorWhite);
    EXPECT_EQ(viewPixel(right, top), gSelectionBlinkColor);
    EXPECT_EQ(viewPixel((left + right) / 2, top), 0) << "brackets, not a whole frame";
}

}  // namespace
