// The spy cam: slot search, the button table, deleting the last camera, and the second
// view's zoom and centre limits.
#include <gtest/gtest.h>

#include "session/mapview/mapframe.h"
#include "session/mapview/spycam.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/mapview/mapkit.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "world/neighbours.h"
#include "world/teams.h"

namespace {

// Checks the second map view, whose cameras live in eight bookmark slots of the local team's
// record. Adding a camera picks a slot, shows the view and stores its zoom and centre there; later
// changes reach both the live view and the shown slot; deleting the last camera hides the view.
// The fixture sets up the map and the main view first, because a location camera starts from the
// main view's centre, and tests mark slots as used directly.
class SpyCam : public MapKit {
protected:
    void SetUp() override {
        MapKit::SetUp();
        setMainView(16, 0, kSide * 32, kSide * 32);
        ResetFakeGameScreen();
        gFakeSelectedUnits.clear();
        local().bookmarks_shown = 1;
    }
    static TeamRecord& local() { return gTeams[gLocalTeam]; }
    static void use(std::initializer_list<int> slots) {
        for (int s : slots) local().bookmarks[s].used = 1;
    }
};

TEST_F(SpyCam, AddTakesTheFirstFreeSlotFromTheGivenOneWrapping) {
    use({0, 1, 5, 6, 7});
    // The search runs through 5, 6 and 7, wraps to 0 and 1, all in use, and stops at 2. A null
    // unit makes a location camera.
    AddSpyCam(gLocalTeam, 5, nullptr);
    EXPECT_EQ(local().current_bookmark, 2);
    EXPECT_EQ(local().bookmarks[2].used, 1);
    EXPECT_EQ(gSpyCamShown, 1);
    EXPECT_EQ(gOverlayView.zoom, 18);  // a location camera starts at zoom 18 on the main view's centre
    EXPECT_EQ(local().bookmarks[2].zoom, 18);
    EXPECT_EQ(local().bookmarks[2].value1, gOverlayView.centreX);
}

TEST_F(SpyCam, WithEveryslotInUseAddDoesNothing) {
    use({0, 1, 2, 3, 4, 5, 6, 7});
    // A value other than the requested slot 0 shows that the failed add leaves the current camera
    // alone.
    local().current_bookmark = 3;
    AddSpyCam(gLocalTeam, 0, nullptr);
    EXPECT_EQ(local().current_bookmark, 3);
    const SpyCamButtonStates s = SpyCamButtonTable(gLocalTeam);
    EXPECT_FALSE(s.areaAndUnitEnabled);
    EXPECT_TRUE(s.cycleEnabled);
    EXPECT_TRUE(s.slotPressed[3]);
    EXPECT_FALSE(s.slotPressed[2]);
}

TEST_F(SpyCam, TheButtonTableFollowsTheSlotsInUse) {
    const struct {
        std::initializer_list<int> used;
        bool area, cycle, del, shown;
    } cases[] = {
        {{}, true, false, false, false},
        {{4}, true, false, true, true},
        {{1, 4}, true, true, true, true},
        {{0, 1, 2, 3, 4, 5, 6, 7}, false, true, true, true},
    };
    for (const auto& c : cases) {
        for (ViewBookmark& b : local().bookmarks) b.used = 0;
        use(c.used);
        local().bookmark_flag = 1;
        const SpyCamButtonStates s = SpyCamButtonTable(gLocalTeam);
        EXPECT_EQ(s.areaAndUnitEnabled, c.area) << c.used.size();
        EXPECT_EQ(s.cycleEnabled, c.cycle) << c.used.size();
        EXPECT_EQ(s.deleteEnabled, c.del) << c.used.size();
        // The flag is set in all rows, yet Cycle shows as pressed only where at least two slots
        // are in use, as there is nothing to cycle through otherwise.
        EXPECT_EQ(s.cyclePressed, c.cycle) << c.used.size();
        EXPECT_EQ(s.shown, c.shown) << c.used.size();
    }
}

TEST_F(SpyCam, DeletingTheOnlyCameraShowsTheSelectedUnitAgain) {
    UNITINFO* unit = place(kTank, kKitRed, 2, 2);
    gSelectedUnit = unit;
    AddSpyCam(gLocalTeam, 4, nullptr);
    ASSERT_EQ(local().current_bookmark, 4);
    DeleteSpyCam(gLocalTeam, 4);
    // The option to show cameras stays on; the view is hidden because no slot is left in use.
    EXPECT_EQ(local().bookmarks_shown, 1);
    EXPECT_EQ(local().current_bookmark, 0);
    EXPECT_EQ(gSpyCamShown, 0);
    // Selected again (panel window 8 shows the unit's picture).
    EXPECT_EQ(gSelectedUnit.get(), unit);
}

TEST_F(SpyCam, ZoomIsLimitedAndARepeatWithoutForceRedrawsNothing) {
    AddSpyCam(gLocalTeam, 0, nullptr);
    SetSpyCamView(kSpyCamZoom, 40, 0, 0);
    EXPECT_EQ(gOverlayView.zoom, 32);
    EXPECT_EQ(gOverlayView.viewDistance, 2000);
    SetSpyCamView(kSpyCamZoom, 0, 0, 0);
    EXPECT_EQ(gOverlayView.zoom, 4);
    EXPECT_EQ(gOverlayView.scale, kViewScaleNumerator / 4);
    // Emptied so that the count belongs to the next call alone: asking for zoom 4 again adds
    // nothing until the last argument forces it.
    gOverlayDirtyRects.clear();
    SetSpyCamView(kSpyCamZoom, 4, 0, 0);
    EXPECT_EQ(gOverlayDirtyRects.count(), 0);
    SetSpyCamView(kSpyCamZoom, 4, 0, 1);
    EXPECT_GT(gOverlayDirtyRects.count(), 0);
}

TEST_F(SpyCam, AViewWiderThanTheMapIsClampedToIt) {
    AddSpyCam(gLocalTeam, 0, nullptr);
    SetSpyCamView(kSpyCamZoom, 4, 0, 1);  // 16 world pixels per view pixel: wider than 8 squares
    SetSpyCamView(kSpyCamCentre, 0, 0, 1);
    const MapViewState& v = gOverlayView;
    const int32_t hw = (v.centreViewX * v.scale) >> 16;
    // Centring at 0 asks for the left limit hw, but the right limit, 511 - hw on 8 squares, is
    // smaller for so wide a view, and it wins. The edges are then cut to 0 and 511.
    EXPECT_EQ(v.centreX, kSide * 64 - 1 - hw);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, kSide * 64 - 1);
    EXPECT_EQ(v.bottom, kSide * 64 - 1);
    EXPECT_EQ(local().bookmarks[0].view[2], kSide * 64 - 1);  // stored in the shown slot
}

}  // namespace

namespace {

TEST_F(SpyCam, TheFrameFollowsTheWatchedUnit) {
    local().bookmarks[1].zoom = 32;  // a unit camera starts from the slot's stored zoom
    UNITINFO* unit = place(kTank, kKitRed, 3, 3);
    unit->visible_to[gLocalTeam] = 1;
    AddSpyCam(gLocalTeam, 1, unit);
    ASSERT_EQ(gSpyCamUnit.get(), unit);
    EXPECT_EQ(gOverlayView.centreX, unit->x);
    // The unit moves one square of 64 units; the frame must recentre on it, update the stored
    // centre and leave the draw depth balanced at 0.
    unit->x = int16_t(unit->x + 64);
    gMapRedrawDue = 1;
    DrawSpyCamFrame();
    EXPECT_EQ(gOverlayView.centreX, unit->x);
    EXPECT_EQ(local().bookmarks[1].value1, unit->x);
    EXPECT_EQ(GetMapDrawDepth(), 0);
}

}  // namespace
