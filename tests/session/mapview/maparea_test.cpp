// The map area renderer's layers and order: recorded draws of units by squares and by
// lists, a 2 x 2 unit once, a raised and a lowered bridge, nothing near the rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/colortables.h"
#include "session/mapview/mapterrain.h"
#include "tests/session/mapview/mapkit.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/maparea.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {


/** Records each draw as "<id>" (ground), "<id>a" (drawn at, not ground) or "<id>s"
 *  (shadow) instead of drawing. */
class RecordingArea : public DrawMapArea {
public:
    // The entries stand in call order, so an index in this vector is a place in the drawing order.
    std::vector<std::string> draws;

protected:
    // Replaces the real drawing, so these tests need no unit pictures. The suffix keeps a unit's
    // ground draw apart from its other draws when the strings are compared.
    void drawUnit(UNITINFO* unit, bool ground) override {
        draws.push_back(std::to_string(unit->id) + (ground ? "" : "a"));
    }
    void drawShadow(UNITINFO* unit) override { draws.push_back(std::to_string(unit->id) + "s"); }
};

class MapAreaOrder : public MapKit {
protected:
    // The kit leaves every team's sight counts at 0, so gRevealAll stands in for sight here. It is
    // global and has to be lowered again in TearDown.
    void SetUp() override {
        MapKit::SetUp();
        setMainView(16, 0, kSide * 32, kSide * 32);
        gRevealAll = 1;
        gViewPixels = GetLayoutRegion(kRegionMapView)->pixels;
    }
    void TearDown() override {
        gRevealAll = 0;
        MapKit::TearDown();
    }
    // Gives the string of a plain ground draw, so searching for it passes over the "a" and "s"
    // entries of the same unit.
    static std::string id(const UNITINFO* unit) { return std::to_string(unit->id); }
    /** Makes the unit lists long enough that the squares are walked. */
    static void crowdLists(UNITINFO* filler) {
        // Appends one unit 2 * 8 * 8 = 128 times, twice the 64 squares of the map, which makes
        // walking the squares the shorter way for the renderer.
        for (int i = 0; i < 2 * kSide * kSide; ++i) gEffectUnits.append(filler);
    }
};

TEST_F(MapAreaOrder, LayersDrawInOrderAndALargeUnitOnce) {
    // The bridges stand against their layer order on purpose: the lowered one in row 6 must be
    // drawn first and the raised one in row 1 last. Sorting by rows alone would give the opposite
    // result. The tank in row 2 and the factory in row 4 then check the order of rows.
    UNITINFO* lowered = place(kBridge, kKitRed, 1, 6);
    UNITINFO* raised = place(kBridge, kKitRed, 1, 1);
    // An image index one above the base is what makes DrawLayerOf take this bridge for a raised
    // one.
    raised->image_index = int16_t(raised->image_base + 1);
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    ASSERT_EQ(DrawLayerOf(lowered), kLayerSlabs);
    ASSERT_EQ(DrawLayerOf(raised), kLayerRaisedBridge);
    ASSERT_EQ(DrawLayerOf(tank), kLayerUnits);
    // The handle keeps the filler alive while the effect list is full of it. The list is emptied
    // at the end of the test, before the handle goes out of scope.
    const SmartPointer holdFiller = CreateUnit(kScout, kKitGreen, 7, 0, 0, 0, true);
    crowdLists(holdFiller.as<UNITINFO>());
    RecordingArea area;
    area.drawRect(Rect{0, 0, kSide * 64, kSide * 64});
    area.releaseLayers();
    // Without this check the count below could pass for the wrong reason: only a walk over squares
    // meets the 2 x 2 factory in several squares and has to leave out the repeats.
    EXPECT_FALSE(area.walkedLists());
    // The lowered bridge under the land units, the raised one over them; within a layer the
    // rows further down are drawn later.
    const std::vector<std::string> got = area.draws;
    EXPECT_EQ(std::count(got.begin(), got.end(), id(factory)), 1) << "a 2 x 2 unit is drawn once";
    const auto position = [&](const std::string& s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
    EXPECT_LT(position(id(lowered)), position(id(tank)));
    EXPECT_LT(position(id(tank)), position(id(factory)));
    EXPECT_LT(position(id(factory)), position(id(raised)));
    gEffectUnits.clear();
}

// With a single tank the lists are shorter than the squares. The first rectangle covers squares 6
// and 7 in both directions, far from the tank at (1, 1). The second covers world pixels 0 to 128,
// squares 0 and 1, and must give exactly one entry, so no second draw or shadow either.
TEST_F(MapAreaOrder, FewUnitsAreDrawnFromTheListsAndNothingFarAway) {
    place(kTank, kKitRed, 1, 1);
    RecordingArea area;
    area.drawRect(Rect{6 * 64, 6 * 64, 8 * 64, 8 * 64});
    EXPECT_TRUE(area.walkedLists());
    EXPECT_TRUE(area.draws.empty());
    area.drawRect(Rect{0, 0, 2 * 64, 2 * 64});
    EXPECT_EQ(area.draws.size(), 1u);
}

// Ground cover gets its layer from the unit type, the other rows from flags and state. Type 59
// shows this: it moves from aircraft to hovering by STATE_GO or by kHovering alone. The more
// special flag wins, so kTreeCover takes a stationary unit out of the common unit layer and
// kExploding turns a missile into an explosion.
TEST_F(MapAreaOrder, LayerTable) {
    const struct {
        int32_t type;
        uint32_t flags;
        int32_t state;
        DrawLayer layer;
    } cases[] = {
        {122, kGroundCover, STATE_READY, kLayerUnderwater},
        {19, kGroundCover, STATE_READY, kLayerPlatforms},
        {13, kGroundCover, STATE_READY, kLayerSlabs},
        {5, kGroundCover, STATE_READY, kLayerRubble},
        {29, kGroundCover, STATE_READY, kLayerMines},
        {11, kGroundCover, STATE_READY, kLayerGroundCover},
        {38, kMobileLandUnit, STATE_READY, kLayerUnits},
        {21, kStationary, STATE_READY, kLayerUnits},
        {130, kStationary | kTreeCover, STATE_READY, kLayerTrees},
        {59, kMobileAirUnit, STATE_READY, kLayerAircraft},
        {59, kMobileAirUnit, STATE_GO, kLayerHovering},
        {59, kMobileAirUnit | kHovering, STATE_READY, kLayerHovering},
        {124, kMissileUnit, STATE_READY, kLayerMissiles},
        {124, kMissileUnit | kExploding, STATE_READY, kLayerExplosions},
    };
    UNITINFO* unit = place(kTank, kKitRed, 3, 3);
    const int32_t type = unit->unit_type;
    const uint32_t flags = unit->flags;
    for (const auto& c : cases) {
        unit->unit_type = c.type;
        unit->flags = c.flags;
        unit->state = c.state;
        EXPECT_EQ(DrawLayerOf(unit), c.layer) << c.type << " " << c.flags;
    }
    // One placed tank serves all the rows, so its own type and flags are put back before the kit
    // takes the world down.
    unit->unit_type = type;
    unit->flags = flags;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The selection frame: corner brackets, thin or three blinking rings, clipped.

class SelectionFramePixels : public ::testing::Test {
protected:
    static constexpr int kW = 16, kH = 12;
    // The test framework builds a new fixture object for each test, so the buffer starts as zeros,
    // which picture() shows as dots.
    Pixel pixels[kW * kH] = {};
    uint16_t white = 0, black = 0;
    Pixel blink = 0;
    void SetUp() override {
        white = gColorWhite, black = gColorBlack, blink = gSelectionBlinkColor;
        // Three known colours, all different and none of them 0, so picture() can give every frame
        // pixel a single letter. The real values were saved just before and return in TearDown.
        gColorWhite = 0x7FFF, gColorBlack = 0x0001, gSelectionBlinkColor = 0x0222;
    }
    void TearDown() override { gColorWhite = white, gColorBlack = black, gSelectionBlinkColor = blink; }
    /** The buffer as rows of W (white), B (black), K (blink colour) and dots. */
    std::string picture() const {
        std::string out;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const Pixel p = pixels[y * kW + x];
                // A question mark stands for a pixel that is neither background nor one of the
                // three frame colours, so a stray colour shows up in the compared text.
                out += p == 0 ? '.' : p == gColorWhite ? 'W' : p == gColorBlack ? 'B' : p == gSelectionBlinkColor ? 'K' : '?';
            }
            out += '\n';
        }
        return out;
    }
};

// The rectangle's right and bottom are drawn too: columns 1 to 13 and rows 1 to 9. The arms match
// a quarter of that size rounded down, 13 / 4 = 3 pixels across and 9 / 4 = 2 down.
TEST_F(SelectionFramePixels, AThinFrameIsFourWhiteCorners) {
    DrawSelectionFrame(pixels, kW, Rect{1, 1, 13, 9}, Rect{0, 0, kW, kH}, 0);
    EXPECT_EQ(picture(),
              "................\n"
              ".WWW.......WWW..\n"
              ".W...........W..\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              ".W...........W..\n"
              ".WWW.......WWW..\n"
              "................\n"
              "................\n");
}

// From outside in the rings are blink colour, white and black. Each starts one pixel further in
// but ends at the same column and row as the outer one, so the arms across measure 4, 3 and 2
// pixels and those down 3, 2 and 1.
TEST_F(SelectionFramePixels, AThickFrameAlternatesItsRingsAndShortensTheirArms) {
    DrawSelectionFrame(pixels, kW, Rect{0, 0, 15, 11}, Rect{0, 0, kW, kH}, 1);
    EXPECT_EQ(picture(),
              "KKKK........KKKK\n"
              "KWWW........WWWK\n"
              "KWBB........BBWK\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "KWBB........BBWK\n"
              "KWWW........WWWK\n"
              "KKKK........KKKK\n");
}

// The arms keep the length of the whole frame, 3 across and 2 down, and are cut afterwards. The
// lower left arm covers columns -1 to 1 and leaves two pixels; the upper right one covers rows -1
// and 0 and leaves one.
TEST_F(SelectionFramePixels, AFrameAcrossTheBufferEdgeDrawsOnlyWhatLiesInside) {
    // The left and top lines lie outside and are not drawn; the arms reaching in are cut.
    DrawSelectionFrame(pixels, kW, Rect{-1, -1, 11, 7}, Rect{0, 0, kW, kH}, 0);
    EXPECT_EQ(picture(),
              "...........W....\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "...........W....\n"
              "WW.......WWW....\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n");
}

// ---------------------------------------------------------------------------------------
// A changed square: the squares around it, cut at the map's edges, are redrawn.

class SquareInvalidation : public MapKit {
protected:
    // At zoom 4 the whole map takes only 8 * 4 = 32 view pixels a side, so it is the map's edge
    // that cuts the rectangles. The queue is emptied because the test expects exactly one entry.
    void SetUp() override {
        MapKit::SetUp();
        setMainView(4, 0, kSide * 32, kSide * 32);
        gSquareRedrawRects.clear();
        gBordersDirty = 0;
    }
};

TEST_F(SquareInvalidation, TheFourCornersRedrawTheirSquaresInsideTheMap) {
    constexpr int32_t s = 64, end = MapKit::kSide * s;
    // The queued area is the square with its ring of neighbours, right and bottom exclusive.
    // Square (3, 4) gives 128 to 320 across and 192 to 384 down, three squares each way. In a
    // corner one row and one column fall away, so (7, 0) ends at 512 and not at 576.
    const struct {
        int16_t x, y;
        Rect queued;
    } cases[] = {
        {0, 0, {0, 0, 2 * s, 2 * s}},
        {kSide - 1, 0, {end - 2 * s, 0, end, 2 * s}},
        {0, kSide - 1, {0, end - 2 * s, 2 * s, end}},
        {kSide - 1, kSide - 1, {end - 2 * s, end - 2 * s, end, end}},
        {3, 4, {2 * s, 3 * s, 5 * s, 6 * s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        gSquareRedrawRects.clear();
        gBordersDirty = 0;
        // The square is packed with y in the upper 16 bits and x in the lower, so (3, 4) becomes
        // 0x00040003.
        InvalidateMapSquare(uint32_t(c.y) << 16 | uint16_t(c.x));
        ASSERT_EQ(gSquareRedrawRects.count(), 1);
        const Rect& r = gSquareRedrawRects[0];
        EXPECT_EQ(r.left, c.queued.left);
        EXPECT_EQ(r.top, c.queued.top);
        EXPECT_EQ(r.right, c.queued.right);
        EXPECT_EQ(r.bottom, c.queued.bottom);
        EXPECT_EQ(gBordersDirty, 1);
    }
}
