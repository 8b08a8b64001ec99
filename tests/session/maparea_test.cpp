// The map area renderer's layers and order: recorded draws of units by squares and by
// lists, a 2 x 2 unit once, a raised and a lowered bridge, nothing near the rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/session/mapkit.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/maparea.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

// The unit type placed twice below, once lowered and once raised, to land in two different layers.
constexpr int32_t kBridgeType = 27;

/** Records each draw as "<id>" (ground), "<id>a" (drawn at, not ground) or "<id>s"
 *  (shadow) instead of drawing. */
class RecordingArea : public DrawMapArea {
public:
    // Entries stand in draw order and add up over successive drawRect calls, as nothing here
    // clears them.
    std::vector<std::string> draws;

protected:
    void drawUnit(UNITINFO* unit, bool ground) override {
        draws.push_back(std::to_string(unit->id) + (ground ? "" : "a"));
    }
    void drawShadow(UNITINFO* unit) override { draws.push_back(std::to_string(unit->id) + "s"); }
};

// Sets up a flat, fully revealed main view over the kit's map, so that neither tilt nor hidden
// squares affect which units are drawn. The reveal flag is global and is cleared before the kit is
// torn down.
class MapAreaOrder : public MapKit {
protected:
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
    static std::string id(const UNITINFO* unit) { return std::to_string(unit->id); }
    /** Makes the unit lists long enough that the squares are walked. */
    static void crowdLists(UNITINFO* filler) {
        // The same unit is appended again and again: the length of the list matters, not its
        // contents. It reaches twice the number of map squares, which makes walking the squares
        // the shorter way.
        for (int i = 0; i < 2 * kSide * kSide; ++i) gEffectUnits.append(filler);
    }
};

TEST_F(MapAreaOrder, LayersDrawInOrderAndALargeUnitOnce) {
    UNITINFO* lowered = place(kBridgeType, kKitRed, 1, 6);
    UNITINFO* raised = place(kBridgeType, kKitRed, 1, 1);
    // An image one past the base marks the bridge as raised and moves it from kLayerSlabs to
    // kLayerRaisedBridge.
    raised->image_index = int16_t(raised->image_base + 1);
    UNITINFO* tank = place(kKitTank, kKitRed, 2, 2);
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    // The layers are confirmed first, so a failure in the order checks below points to the drawing
    // and not to the classification.
    ASSERT_EQ(DrawLayerOf(lowered), kLayerSlabs);
    ASSERT_EQ(DrawLayerOf(raised), kLayerRaisedBridge);
    ASSERT_EQ(DrawLayerOf(tank), kLayerUnits);
    // The smart pointer keeps the filler alive while the effect list refers to it.
    const SmartPointer holdFiller = CreateUnit(kKitScout, kKitGreen, 7, 0, 0, 0, true);
    crowdLists(holdFiller.as<UNITINFO>());
    RecordingArea area;
    // The rectangle is in map pixels, 64 to a square, and covers the whole map.
    area.drawRect(Rect{0, 0, kSide * 64, kSide * 64});
    area.releaseLayers();
    // Confirms that the squares were walked. That is the way a 2 x 2 unit could be met once for
    // each square it covers.
    EXPECT_FALSE(area.walkedLists());
    // The lowered bridge under the land units, the raised one over them; within a layer the
    // rows further down are drawn later.
    const std::vector<std::string> got = area.draws;
    EXPECT_EQ(std::count(got.begin(), got.end(), id(factory)), 1) << "a 2 x 2 unit is drawn once";
    const auto position = [&](const std::string& s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
    // Layers outrank rows: the lowered bridge in row 6 comes first and the raised one in row 1
    // comes last. Between them the tank in row 2 precedes the factory in row 4.
    EXPECT_LT(position(id(lowered)), position(id(tank)));
    EXPECT_LT(position(id(tank)), position(id(factory)));
    EXPECT_LT(position(id(factory)), position(id(raised)));
    // The list is global, so the filler entries must go before the next test draws.
    gEffectUnits.clear();
}

TEST_F(MapAreaOrder, FewUnitsAreDrawnFromTheListsAndNothingFarAway) {
    place(kKitTank, kKitRed, 1, 1);
    RecordingArea area;
    // Covers squares 6 and 7 both ways, well clear of the tank at (1,1).
    area.drawRect(Rect{6 * 64, 6 * 64, 8 * 64, 8 * 64});
    EXPECT_TRUE(area.walkedLists());
    EXPECT_TRUE(area.draws.empty());
    // Nothing was recorded by the first draw, so the single entry counted next comes from this
    // one, whose squares 0 and 1 include the tank.
    area.drawRect(Rect{0, 0, 2 * 64, 2 * 64});
    EXPECT_EQ(area.draws.size(), 1u);
}

// Ground cover is sorted by type, as the first six rows share flags and state. Type 59 moves from
// aircraft to hovering by either STATE_GO or the kHovering flag, and type 124 moves from missiles
// to explosions by kExploding.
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
    // One real unit is rewritten for each row, so type, flags and state are the only things that
    // vary.
    UNITINFO* unit = place(kKitTank, kKitRed, 3, 3);
    const int32_t type = unit->unit_type;
    const uint32_t flags = unit->flags;
    for (const auto& c : cases) {
        unit->unit_type = c.type;
        unit->flags = c.flags;
        unit->state = c.state;
        EXPECT_EQ(DrawLayerOf(unit), c.layer) << c.type << " " << c.flags;
    }
    // The unit gets back the type and flags it was placed with before the kit is torn down.
    unit->unit_type = type;
    unit->flags = flags;
}

}  // namespace
