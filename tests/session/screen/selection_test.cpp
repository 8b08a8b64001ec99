// The main view's zoom, tilt and centre, whether a unit is in view, selecting units, the
// creatures' team, the frame's deferred updates and the water waves.
#include <gtest/gtest.h>

#include <memory>
#include "world/actionmenu.h"
#include "ui/unitactionmenu.h"
#include "ui/transportmenu.h"
#include "ui/buildmenu.h"

#include <vector>

#include "core/settings.h"
#include "session/screen/selection.h"
#include "session/screen/viewcontrol.h"
#include "session/screen/watereffect.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/session/mapview/mapkit.h"
#include "tests/world/worldkit.h"
#include "ui/controlpanel.h"
#include "world/unitfinders.h"
#include "ui/dirtyrects.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/teams.h"

namespace {

// These tests drive the main view, unit selection and the water waves through their global state,
// with fakes standing in for the game screen and session parts. The first group places units on a
// small test world and checks what the view and selection calls leave in the globals. The wave
// helpers are then tested as plain functions with the random draws passed in. A last fixture runs
// one wave step on a map of water and land and checks that the corner heights come back.
class Selection : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        ResetFakeGameScreen();
        ResetFakeSessionParts();
        gMainView = MapViewState{};
        gRequestedTilt = 0;
        gWaterEffect = WaterEffect{};
    }
    void TearDown() override {
        // The selection refers to a unit of the test world, so it is let go before the base class
        // takes that world down.
        gSelectedUnit.release();
        gMainView = MapViewState{};
        gWaterEffect = WaterEffect{};
        WorldKit::TearDown();
    }
};

// Zoom is held to 4..32 and the requested tilt to 0..45, and the zoom then limits the tilt in use.
// At zoom 5 a request of 30 is stored as 30 but used as 15; at zoom 4 it is used as 0. Keeping the
// request apart from the used value means the limit does not lose it.
TEST_F(Selection, ZoomAndTiltAreClampedAndTheTiltFollowsTheZoom) {
    const struct {
        int32_t zoom, tilt;
        int32_t zoomSet, requested, used;
    } cases[] = {
        {40, 60, 32, 45, 45}, {4, 30, 4, 30, 0}, {5, 30, 5, 30, 15}, {2, -5, 4, 0, 0}, {16, 20, 16, 20, 20},
    };
    for (const auto& c : cases) {
        SetMapView(kViewZoomAndTilt, c.zoom, c.tilt, true);
        EXPECT_EQ(gMainView.zoom, c.zoomSet) << c.zoom << ", " << c.tilt;
        EXPECT_EQ(gRequestedTilt, c.requested) << c.zoom << ", " << c.tilt;
        EXPECT_EQ(gMainView.tilt, c.used) << c.zoom << ", " << c.tilt;
        EXPECT_EQ(gMainView.scale, kViewScaleNumerator / c.zoomSet);
        EXPECT_EQ(gMainView.viewDistance, kViewDistanceNumerator / c.zoomSet);
        EXPECT_EQ(gWaterEffect.active != 0, c.zoomSet >= kWaterEffectZoom) << c.zoom;
    }
}

TEST_F(Selection, AnUnchangedViewChangesNothing) {
    SetMapView(kViewZoomAndTilt, 8, 10, true);
    SetMapView(kViewCentre, 300, 200, false);
    // The count serves as a marker: it stays 3 as long as no call closes the menu. It is set after
    // the two calls above because those do change the view.
    gUnitActionMenu.hotkey_count = 3;  // the action menu's keys go when the menu closes
    gMainDirtyRects.clear();
    SetMapView(kViewZoomAndTilt, 8, 10, false);
    SetMapView(kViewCentre, 300, 200, true);  // the centre: even when forced
    SetMapView(kViewScroll, 0, 0, false);
    EXPECT_EQ(gUnitActionMenu.hotkey_count, 3);
    EXPECT_EQ(gMainDirtyRects.count(), 0);
    // An x of 100000 ends on the last position of the map, with 64 positions to a square, and -5
    // ends on 0. This is a real move, so the menu closes.
    SetMapView(kViewCentre, 100000, -5, false);  // clamped into the map
    EXPECT_EQ(gMainView.centreX, kMapSide * 64 - 1);
    EXPECT_EQ(gMainView.centreY, 0);
    EXPECT_EQ(gUnitActionMenu.hotkey_count, 0) << "the action menu was closed";
}

// The view's square bounds are inclusive at both ends. The factory covers its own square and the
// next one right and down, so at 1, 1 it reaches 2, 2 and is in view, while at 0, 1 it stops at
// column 1 and is not.
TEST_F(Selection, UnitsAreInViewByTheirSquares) {
    gMainView.squareLeft = 2;
    gMainView.squareTop = 2;
    gMainView.squareRight = 5;
    gMainView.squareBottom = 5;
    const struct {
        int32_t type;
        int16_t x, y;
        bool in;
    } cases[] = {
        {kTank, 2, 2, true},     {kTank, 5, 5, true},     {kTank, 1, 3, false},
        {kTank, 6, 5, false},    {kKitFactory, 1, 1, true},  {kKitFactory, 0, 1, false},
        {kKitFactory, 5, 5, true},  {kKitFactory, 6, 2, false},
    };
    for (const auto& c : cases) {
        UNITINFO* u = place(c.type, kKitRed, c.x, c.y);
        EXPECT_EQ(IsUnitInView(u), c.in) << c.type << " at " << c.x << ", " << c.y;
        remove(u);
    }
}

TEST_F(Selection, SelectingNothingAnEnemyOrAConstructor) {
    // The unit's team must be both the local one and the one on turn for the own-unit menus
    // checked below.
    gLocalTeam = kKitRed;
    gTurnTeam = kKitRed;
    gPanelButtons[kRowEndTurn].button = std::make_unique<Button>(int16_t(0), int16_t(0), int16_t(8), int16_t(8));
    gPanelButtons[kRowEndTurn].button->setPressed(true);
    SelectUnit(nullptr);
    EXPECT_FALSE(gSelectedUnit.get());
    EXPECT_TRUE(gPanelButtons[kRowEndTurn].button->pressed()) << "the End Turn toggle is left alone";
    gPanelButtons[kRowEndTurn].button.reset();
    UNITINFO* enemy = place(kTank, kKitGreen, 3, 3);
    SelectUnit(enemy);
    EXPECT_EQ(gSelectedUnit.get(), enemy);
    EXPECT_EQ(gMobileBuildMenu, nullptr);  // no build menu for another team's unit
    UNITINFO* constructor = place(36, kKitRed, 4, 4);
    SelectUnit(constructor);
    EXPECT_EQ(gSelectedUnit.get(), constructor);
    EXPECT_NE(gMobileBuildMenu, nullptr) << "an own constructor gets its build menu";
    // Menus are closed between selections so that the next check cannot pass on a menu left open
    // by the previous one.
    CloseBuildMenus();
    UNITINFO* transport = place(48, kKitRed, 6, 6);
    UNITINFO* cargo = place(kTank, kKitRed, 6, 6);
    // The status flag and the parent link together make the tank cargo, rather than a second unit
    // standing on the transport's square.
    cargo->status |= kStatusOffMap;  // aboard the transport
    cargo->parent_unit = transport;
    SelectUnit(transport);
    EXPECT_TRUE(IsTransportActivateMenuOpen());
    CloseBuildMenus();
}

TEST_F(Selection, CreaturesAlwaysJoinTheAlienSlot) {
    gControlPanel.kind = 0;
    // The units are asked for on the red team, yet must end up in the alien slot. The tank
    // afterwards is the control: an ordinary type keeps the team it was given.
    for (int32_t type : {136, 139, 141}) {
        UNITINFO* u = PlaceNewUnit(kKitRed, type, 3, 3, 0);
        ASSERT_TRUE(u) << type;
        EXPECT_EQ(u->team, kAlienTeam) << type;
        remove(u);
    }
    UNITINFO* tank = PlaceNewUnit(kKitRed, kTank, 4, 4, 0);
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->team, kKitRed);
}

TEST_F(Selection, ADeferredSelectionOfAUnitRemovedInTheStepSelectsNothing) {
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    gDeferredUiUpdate.unit = tank;
    gDeferredUiUpdate.soundUnit = tank;
    gDeferredUiUpdate.request(kDeferSelectHeldUnit | kDeferPlayUnitSound);
    // The unit goes away between the request and its application, so apply() must not select it or
    // play its sound.
    remove(tank);
    gDeferredUiUpdate.apply();
    EXPECT_FALSE(gSelectedUnit.get());
    // Applying uses up the flags and both held units even when nothing could be selected, so a
    // later apply() does not repeat the request.
    EXPECT_EQ(gDeferredUiUpdate.flags, 0u);
    EXPECT_FALSE(gDeferredUiUpdate.unit.get());
    EXPECT_FALSE(gDeferredUiUpdate.soundUnit.get());
    // A living unit queued the same way does get selected, which shows that the empty result above
    // came from the removal.
    UNITINFO* scout = place(kScout, kKitRed, 5, 5);
    gDeferredUiUpdate.unit = scout;
    gDeferredUiUpdate.request(kDeferSelectHeldUnit);
    gDeferredUiUpdate.apply();
    EXPECT_EQ(gSelectedUnit.get(), scout);
}

// With no unit left that can act, the selection falls back on the team's mining station, else
// its first unit; a team without units ends with nothing selected.
TEST_F(Selection, AutoSelectWithNothingLeftToActFallsBackOnTheTeamsFirstUnit) {
    gLocalTeam = kKitRed;
    gSettings.setInt(kSettingAutoSelect, 1);
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    tank->status |= kStatusSkipped;
    gSelectedUnit = tank;
    // No shots and no speed, on top of the skipped flag, leave the tank unable to act; the
    // assertion below confirms this before the fallback is tested.
    tank->shots = 0;
    tank->speed = 0;
    ASSERT_FALSE(CanUnitStillAct(tank));
    AdvanceAutoSelect(tank);
    EXPECT_EQ(gSelectedUnit.get(), tank);
    // The fallback looks at the local team, not at the team of the unit passed in, so the red tank
    // is not chosen again.
    gLocalTeam = kKitGreen;  // no units
    AdvanceAutoSelect(tank);
    EXPECT_EQ(gSelectedUnit.get(), nullptr);
}

// The six directions form a ring, and a draw of 0, 1 or 2 turns by -1, 0 or +1. So 0 with draw 0
// wraps to 5, and 5 with draw 2 wraps to 0.
TEST(WaterWave, TurnsByAtMostOneStep) {
    EXPECT_EQ(TurnWaveDirection(0, 0), 5);
    EXPECT_EQ(TurnWaveDirection(0, 1), 0);
    EXPECT_EQ(TurnWaveDirection(5, 2), 0);
    EXPECT_EQ(TurnWaveDirection(3, 0), 2);
}

// Even directions start along a whole edge: 0 the top, 2 the right, 4 the bottom. Odd ones start
// within a quarter of the window: 1 upper right, 3 lower right, 5 lower left. For direction 1, a
// draw of 10 moves both coordinates from 20, 20 to 30, 30.
TEST(WaterWave, StartsWhereItCrossesTheViewFirst) {
    const WaveWindow v{10, 20, 30, 40};  // middle 20, 30
    const struct {
        int32_t direction, draw;
        int32_t x, y;
    } cases[] = {
        {0, 0, 10, 20}, {0, 20, 30, 20}, {1, 0, 20, 20}, {1, 10, 30, 30}, {2, 0, 30, 20}, {2, 20, 30, 40},
        {3, 0, 20, 30}, {3, 10, 30, 40}, {4, 0, 10, 40}, {4, 20, 30, 40}, {5, 0, 10, 30}, {5, 10, 20, 40},
    };
    for (const auto& c : cases) {
        // The -1 lies outside the window, so a coordinate the function failed to write would show.
        int32_t x = -1, y = -1;
        WaveStartVertex(c.direction, v, c.draw, c.draw, &x, &y);
        EXPECT_EQ(x, c.x) << c.direction << " " << c.draw;
        EXPECT_EQ(y, c.y) << c.direction << " " << c.draw;
    }
}

// On a side of 40 the turning points are 4 and 36. A wave past one is mirrored about it and its
// velocity reversed: 3 becomes 2*4 - 3 = 5, and 37 becomes 2*36 - 37 = 35. A wave exactly on 4 or
// 36 goes on unchanged.
TEST(WaterWave, TurnsBackAtTheMapsEdges) {
    const struct {
        int32_t position, velocity;
        int32_t newPosition, newVelocity;
    } cases[] = {
        {3, -1, 5, 1}, {4, -1, 4, -1}, {37, 1, 35, -1}, {36, 1, 36, 1}, {20, 0, 20, 0},
    };
    for (const auto& c : cases) {
        int32_t p = c.position, v = c.velocity;
        ReflectWave(40, &p, &v);
        EXPECT_EQ(p, c.newPosition) << c.position << " " << c.velocity;
        EXPECT_EQ(v, c.newVelocity) << c.position << " " << c.velocity;
    }
}

class WaterWaveOnMap : public MapKit {
protected:
    void SetUp() override {
        MapKit::SetUp();
        setMainView(16, 0, kSide * 32, kSide * 32);
        // Heights belong to square corners, so there is one more per row and column than there are
        // squares. A uniform 7 makes any raised corner stand out.
        gCornerHeights.assign(size_t(kSide + 1) * (kSide + 1), 7);
        // Water in the left five columns, land beyond.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) gTerrainMap[size_t(y) * kSide + x] = x < 5 ? kTerrainWater : kTerrainLand;
        gWaterEffect = WaterEffect{};
        gWaterEffect.reset();
        gWaterEffect.intensity = 15;
    }
    void TearDown() override {
        gWaterEffect = WaterEffect{};
        MapKit::TearDown();
    }
};

TEST_F(WaterWaveOnMap, RaisesOnlyWaterCornersAndPutsThemBack) {
    const std::vector<int16_t> before = gCornerHeights;
    WaterEffect& w = gWaterEffect;
    w.active = 1;
    // The wave is set by hand, with the pattern matching its direction, so the result does not
    // depend on random draws. It sits near the shore at column 5, where the check on land corners
    // matters.
    w.direction = 2;
    for (int i = 0; i < kWaveSize; ++i)
        for (int j = 0; j < kWaveSize; ++j) w.pattern[i][j] = kWavePatterns[2][i][j];
    w.positionX = 3;
    w.positionY = 4;
    w.velocityX = 1;
    w.velocityY = 0;
    w.delay = 0;
    w.stamp = 0;
    w.step();
    ASSERT_TRUE(w.heightsAltered);
    int changed = 0;
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x) {
            const bool moved = gCornerHeights[size_t(y) * (kSide + 1) + x] != before[size_t(y) * (kSide + 1) + x];
            if (moved) ++changed;
            if (!IsWaterVertex(x, y)) EXPECT_FALSE(moved) << "shore or land vertex " << x << ", " << y;
        }
    // Without this the loop above would also pass if the step had moved nothing at all.
    EXPECT_GT(changed, 0);
    // Clearing must restore the exact old heights, since the wave writes into the same array that
    // holds the map's real terrain.
    w.clear();
    EXPECT_EQ(gCornerHeights, before);
    EXPECT_FALSE(w.heightsAltered);
}

}  // namespace
