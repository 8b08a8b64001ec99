// The control panel on the headless screen: its rows by layout, play mode and network game,
// the layout switch, the panel codes kept out of menus, the sliders, the view centring, the
// spy-cam rows and the region table it rewrites.
#include <gtest/gtest.h>

#include <set>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/syssync.h"
#include "tests/fakes/session_fake.h"
#include "tests/ui/screenfixture.h"
#include "session/mapview/mapterrain.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/messagebox.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"

namespace {

// Builds a picture of h rows of w equal characters, joined by line breaks with none after the last
// row: block(2, 2, '5') gives "55", a break, then "55".
std::string block(int w, int h, char index) {
    std::string rows;
    for (int y = 0; y < h; ++y) rows += std::string(size_t(w), index) + (y + 1 < h ? "\n" : "");
    return rows;
}

// Rows 8 to 10 and 29 to 37 get no button from switchLayout alone; the tests below expect the slot
// rows among them only after show(true).
bool isSpyCamRow(int row) { return (row >= 8 && row <= 10) || (row >= 29 && row <= 37); }

constexpr int32_t kKnobZoomLayout0 = 1654;

class ControlPanelTest : public ScreenUiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::set<int32_t> ids;
        for (const PanelButtonRow& row : gPanelButtons)
            for (int kind = 0; kind < 3; ++kind)
                for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
                    // A negative base means the row has no picture in that kind. For kind 0 the
                    // number rises by 2 a layout from layout 0, for kind 1 from layout 3: a base
                    // of 100 gives 100, 102, 104 for layouts 0 to 2, or the same for layouts 3 to
                    // 5. Kind 2 uses the base as it is.
                    const int32_t base = row.pictures[kind];
                    if (base < 0) continue;
                    const int32_t id = kind == 0 ? base + 2 * layout : kind == 1 ? base + 2 * layout - 6 : base;
                    // The loops also pair kinds with layouts that do not use them, so a computed
                    // number can be zero or negative and is dropped. The set absorbs repeats, so
                    // each picture is added once.
                    if (id > 0) ids.insert({id, id + 1});
                }
        for (const PanelButtonRow& row : gPanelTeamButtons) ids.insert({row.pictures[2], row.pictures[2] + 1});
        for (int id = 491; id <= 494; ++id) ids.insert(id);
        for (int id = 713; id <= 720; ++id) ids.insert(id);
        for (int32_t id : ids) addImage(id, block(4, 4, '5'));
        // The knob is a plus sign with its hot spot in the middle, so the centre pixel and the one
        // above it both have colour 6; the knob test reads exactly these two.
        for (int id = 1654; id <= 1664; ++id) addImage(id, ".6.\n666\n.6.", 1, 1);
        for (int id = 3330; id <= 3345; ++id) addPicture(id, block(8, 8, id == 3342 ? '2' : '7'));
        openResources();
        startScreen();
        gGameState = kGameStateTurnInPlay;
        gPlayMode = kPlayTurnBased;
        gRemotePlay = 0;
        gLocalTeam = 0;
        gSpyCamShown = 0;
        for (auto& slot : gTeams[0].bookmarks) slot.used = 0;
        // The copy is taken after startScreen but before any switchLayout, because switching and
        // showing rewrite the table. It is flat: region n of layout l is at l * kLayoutRegionCount
        // + n.
        fPristine.assign(&gScreenLayouts[0][0], &gScreenLayouts[0][0] + kScreenLayoutCount * kLayoutRegionCount);
    }
    // The panel lets go of its buttons and windows before the table is written back. Without the
    // write-back, a region moved by one test would be the starting point of the next.
    void TearDown() override {
        gControlPanel.release();
        gControlPanel.reset(0);
        for (int l = 0; l < kScreenLayoutCount; ++l)
            for (int n = 0; n < kLayoutRegionCount; ++n)
                gScreenLayouts[l][n] = fPristine[size_t(l) * kLayoutRegionCount + size_t(n)];
        gRemotePlay = 0;
        gPlayMode = kPlayTurnBased;
        gGameState = kGameStateTurnInPlay;
        ScreenUiTest::TearDown();
    }
    // Reads the saved copy, so the answer stays the same whatever the panel has done to the live
    // table since SetUp.
    const DrawTarget& pristine(int layout, int region) const {
        return fPristine[size_t(layout) * kLayoutRegionCount + size_t(region)];
    }
    std::vector<DrawTarget> fPristine;
};

// Runs through the combinations of layout, play mode and network flag without releasing the panel
// between them, so a button left over from the previous combination fails the check as surely as a
// missing one.
TEST_F(ControlPanelTest, EachLayoutShowsItsRowsPictureAndCodes) {
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        for (uint8_t mode : {kPlayTurnBased, kPlayRealTime}) {
            for (int network : {0, 1}) {
                gPlayMode = mode;
                gRemotePlay = network;
                gControlPanel.switchLayout(layout);
                const std::string where = "layout " + std::to_string(layout) + " mode " + std::to_string(mode) +
                                          " network " + std::to_string(network);
                const int kind = layout <= 2 ? 0 : layout <= 5 ? 1 : 2;
                const bool realTime = mode == kPlayRealTime;
                EXPECT_EQ(gControlPanel.kind, kind) << where;
                EXPECT_EQ(gControlPanel.shown, kind == 2 ? 2 : 1) << where;
                // Layout 6 has one picture for both modes; the others have one for each. Layout 4
                // shows 3334 in real time and 3340 in turn-based play.
                const int32_t picture = layout == 6 ? 3345 : realTime ? 3330 + layout : 3336 + layout;
                EXPECT_EQ(gControlPanel.panelPicture, picture) << where;
                for (int row = 0; row < kPanelButtonRows; ++row) {
                    const PanelButtonRow& r = gPanelButtons[row];
                    // A row gets a button when the layout's kind has a picture for it and its
                    // region is on screen in the untouched table, where a left of -1 marks an
                    // absent region. Kind 2 has none of these rows.
                    bool expected = kind != 2 && !isSpyCamRow(row) && r.pictures[kind] >= 0;
                    // End Turn is judged by play mode and not by its own region, since the panel
                    // gives it the place of region 105 in turn-based play.
                    if (row == kRowEndTurn)
                        expected = expected && !realTime;
                    else
                        expected = expected && pristine(layout, r.region).left >= 0;
                    // This has to be an ASSERT: the lines after it use the button, and a wrong
                    // null must stop the test first.
                    ASSERT_EQ(r.button != nullptr, expected) << where << " row " << row;
                    if (!r.button) continue;
                    EXPECT_EQ(r.button->releaseCode(), r.region + kPanelCodeBase) << where << " row " << row;
                    // Rows 0 to 10 send a code of their own on the press: region 5 gives 0x7005
                    // going down and 1005 on release. Later rows send the same code for both.
                    EXPECT_EQ(r.button->pressCode(), row <= 10 ? 0x7000 + r.region : r.region + kPanelCodeBase)
                        << where << " row " << row;
                }
                EXPECT_STREQ(gControlPanel.captionOf(kRowGoal), network ? "Chat" : "Goal") << where;
                for (int row = 0; row < kPanelTeamRows; ++row) {
                    const PanelButtonRow& r = gPanelTeamButtons[row];
                    ASSERT_EQ(r.button != nullptr, kind == 2) << where << " team row " << row;
                    if (!r.button) continue;
                    EXPECT_EQ(r.button->releaseCode(), r.region + kPanelTeamCodeBase);
                    // The local team is 0 throughout, so only the first team button may be down.
                    EXPECT_EQ(r.button->pressed(), row == gLocalTeam) << where << " team row " << row;
                }
            }
        }
    }
}

// Layout 6 leaves End Turn without a button and with its region at -1, so layout 0 has to bring
// back both and not just redraw the picture.
TEST_F(ControlPanelTest, SwitchingFromSixToZeroInTurnBasedPlayBringsEndTurn) {
    gControlPanel.switchLayout(6);
    EXPECT_EQ(gPanelButtons[kRowEndTurn].button, nullptr);
    EXPECT_EQ(GetLayoutRegion(kRegionEndTurn)->left, -1);
    gControlPanel.switchLayout(0);
    EXPECT_EQ(gControlPanel.panelPicture, 3336);
    ASSERT_NE(gPanelButtons[kRowEndTurn].button, nullptr);
    EXPECT_EQ(GetLayoutRegion(kRegionEndTurn)->left, pristine(0, 105).left);
    EXPECT_EQ(gPanelButtons[kRowEndTurn].button->releaseCode(), 1003);
}

TEST_F(ControlPanelTest, APanelCodeCannotReachARunningMenu) {
    gControlPanel.switchLayout(0);
    const DrawTarget& files = pristine(0, gPanelButtons[0].region);
    ASSERT_GT(gPanelButtons[0].button->libraryId(), 0);
    // The screen's own window lies under this point, so the click reaches the button through it
    // and not through a separate panel window.
    EXPECT_EQ(windowAtPoint(files.left + 2, files.top + 2), GetScreenWindow());
    EXPECT_TRUE(gPanelButtons[0].button->enabled());
    EXPECT_EQ(click(files.left + 2, files.top + 2), (std::vector<int32_t>{0x7005, 1005}));
    std::vector<int32_t> inMenu;
    // The test never switches the buttons itself: the loop must turn them off before it calls the
    // handler and on again when it ends, which the same click before, during and after shows.
    RunModalLoop(kModalMessageBox, [&](int32_t, ModalLoop&) {
        EXPECT_EQ(gControlPanel.buttonsEnabled, 0);
        inMenu = click(files.left + 2, files.top + 2);
        return false;
    });
    EXPECT_TRUE(inMenu.empty()) << "the panel's buttons are off inside the menu";
    EXPECT_EQ(gControlPanel.buttonsEnabled, 1);
    EXPECT_EQ(click(files.left + 2, files.top + 2), (std::vector<int32_t>{0x7005, 1005}));
}

TEST_F(ControlPanelTest, SliderValuesAlongTheTracks) {
    gControlPanel.switchLayout(0);
    const DrawTarget zoom = pristine(0, 18), tilt = pristine(0, 20);
    const int32_t zx = (zoom.left + zoom.right) / 2, tx = (tilt.left + tilt.right) / 2;
    const int32_t zoomLength = zoom.bottom - zoom.top, tiltLength = tilt.bottom - tilt.top;
    const struct {
        int32_t y;
        // The zoom value falls from 32 to 4, 28 steps along the track, in whole-number division.
        // On a track 56 long, 28 down gives 32 - 28 * 28 / 56 = 18.
        int value;
    } zooms[] = {
        {zoom.top, 32}, {zoom.bottom, 4}, {zoom.top + zoomLength / 2, 32 - (zoomLength / 2) * 28 / zoomLength},
        {zoom.bottom + 40, 4}, {zoom.top - 40, 32},  // a drag past either end
    };
    for (const auto& z : zooms) EXPECT_EQ(SliderValueInRegion(zx, z.y, 18), z.value) << "y " << z.y;
    const struct {
        int32_t y;
        int value;
    } tilts[] = {
        {tilt.top, 45}, {tilt.bottom, 0}, {tilt.top + tiltLength / 3, 45 - (tiltLength / 3) * 45 / tiltLength},
        {tilt.bottom + 9, 0},
    };
    for (const auto& t : tilts) EXPECT_EQ(SliderValueAt(tx, t.y), t.value) << "y " << t.y;
    // A horizontal track reads from the left; a track of no length gives the top value.
    DrawTarget& track = *GetLayoutRegion(18);
    // This writes to the live table, which TearDown restores. The track is now 56 wide and 10
    // high, so x = 128 is halfway and gives 18 again.
    track.left = 100, track.right = 156, track.top = 10, track.bottom = 20;
    EXPECT_EQ(SliderValueInRegion(100, 15, 18), 32);
    EXPECT_EQ(SliderValueInRegion(156, 15, 18), 4);
    EXPECT_EQ(SliderValueInRegion(128, 15, 18), 18);
    // With both lengths zero the usual formula would divide by zero, so this case needs an answer
    // of its own.
    track.right = 100, track.bottom = 10;
    EXPECT_EQ(SliderValueInRegion(128, 15, 18), 32);
}

TEST_F(ControlPanelTest, TheZoomKnobSitsAlongItsTrackAndStopsAtItsEnds) {
    gControlPanel.switchLayout(0);
    gMapWidth = gMapHeight = 8;
    const DrawTarget win = pristine(0, 17), track = pristine(0, 18);
    const int32_t length = track.bottom - track.top;
    // The knob is drawn in the pixels of the zoom window, so positions from the region table,
    // which are on the screen, have the corner of region 17 taken off.
    const int32_t knobX = (track.left + track.right) / 2 - win.left;
    const struct {
        int value;
        // The slider formula turned round: (32 - value) * length / 28. A value of 18 lies 14 steps
        // down, half the track; 60 and -3 are held at the ends.
        int32_t along;
    } cases[] = {{32, 0}, {4, length}, {18, 14 * length / 28}, {60, 0}, {-3, length}};
    const PanelWindow& w = gControlPanel.windows[kPanelWindowZoom];
    ASSERT_NE(w.libraryWindow, 0);
    for (const auto& c : cases) {
        gControlPanel.drawSecondSliderKnob(c.value);
        const int32_t knobY = track.top + c.along - win.top;
        EXPECT_EQ(w.target.pixels[knobY * w.target.pitch + knobX], Pixel(6)) << "value " << c.value;
        EXPECT_EQ(w.target.pixels[(knobY - 1) * w.target.pitch + knobX], Pixel(6)) << "value " << c.value;
    }
}

// The map is 40 by 30 squares of 64 world pixels, 2560 by 1920, so its last pixel is (2559, 1919).
// Asking for a centre at or far past a corner must leave that corner pixel exactly on the edge of
// the uncovered region.
TEST_F(ControlPanelTest, CentringStopsAtTheUncoveredRegionsEdge) {
    gControlPanel.switchLayout(0);
    gMapWidth = 40;
    gMapHeight = 30;
    gMainView.scale = 65536 * 2;  // two world pixels a view pixel
    gControlPanel.drawSecondSliderKnob(16);
    gControlPanel.centerViewOn(0, 0);
    const DrawTarget view = pristine(0, kRegionMapView), uncovered = pristine(0, kRegionUncoveredView);
    // WorldToViewX counts from the left of the map view, so the view's own position is added to
    // compare with a region on the screen.
    EXPECT_EQ(WorldToViewX(gMainView, 0) + view.left, uncovered.left);
    EXPECT_EQ(WorldToViewY(gMainView, 0) + view.top, uncovered.top);
    gControlPanel.centerViewOn(100000, 100000);
    EXPECT_EQ(WorldToViewX(gMainView, 40 * 64 - 1) + view.left, uncovered.right);
    EXPECT_EQ(WorldToViewY(gMainView, 30 * 64 - 1) + view.top, uncovered.bottom);
    // Corners are shared by neighbouring squares, so 40 by 30 squares have 41 by 31 of them, 1271
    // in all.
    EXPECT_EQ(gProjectedCorners.size(), size_t(41 * 31));  // the terrain projected for the view
}

TEST_F(ControlPanelTest, CrossedLimitsTakeTheLowerLimitFirst) {
    gControlPanel.switchLayout(0);
    gMapWidth = gMapHeight = 2;  // smaller than the uncovered view
    gMainView.scale = 65536;
    gControlPanel.drawSecondSliderKnob(32);
    // The rest only means something when the limits have crossed. A map of 128 by 128 world pixels
    // cannot fill the uncovered view, which pushes the lower limit above the upper.
    ASSERT_GT(gControlPanel.minCentreX, gControlPanel.maxCentreX);
    // One coordinate is too low and the other too high, yet both end on the upper limit: -500 is
    // raised to the lower limit and then cut to the upper. Clamping in the opposite order would
    // end on the lower limit.
    gControlPanel.centerViewOn(-500, 5000);
    EXPECT_EQ(gMainView.centreX, gControlPanel.maxCentreX);
    EXPECT_EQ(gMainView.centreY, gControlPanel.maxCentreY);
}

TEST_F(ControlPanelTest, SpyCamSlotRowsAreOnOnlyWithTheirSlotInUse) {
    gControlPanel.switchLayout(0);
    // Only the third slot is in use, so exactly one slot row, the first plus 2, may be enabled.
    gTeams[0].bookmarks[2].used = 1;
    gControlPanel.show(true);
    for (int row = kRowFirstSpyCamSlot; row <= kRowLastSpyCamSlot; ++row) {
        ASSERT_NE(gPanelButtons[row].button, nullptr) << row;
        EXPECT_EQ(gPanelButtons[row].button->enabled(), row == kRowFirstSpyCamSlot + 2) << row;
        EXPECT_EQ(gPanelButtons[row].button->releaseCode(), gPanelButtons[row].button->pressCode());
    }
    EXPECT_NE(gControlPanel.windows[kPanelWindowSpyCamZoom].libraryWindow, 0);
    EXPECT_EQ(GetLayoutRegion(kRegionPopup)->left, pristine(0, kRegionUncoveredWithGroups).left);
    // Enabling again keeps the slot rows of unused slots off while no spy cam is shown.
    gControlPanel.disableButtons();
    gSpyCamShown = 1;
    // Turning the buttons on again must not enable every slot row; each still follows the used
    // flag of its slot, here with gSpyCamShown at 1.
    gControlPanel.enableButtons();
    for (int row = kRowFirstSpyCamSlot; row <= kRowLastSpyCamSlot; ++row)
        EXPECT_EQ(gPanelButtons[row].button->enabled(), row == kRowFirstSpyCamSlot + 2) << row;
    gControlPanel.show(false);
    for (int row = kRowFirstSpyCamSlot; row <= kRowCycle; ++row) EXPECT_EQ(gPanelButtons[row].button, nullptr);
    EXPECT_EQ(gControlPanel.windows[kPanelWindowSpyCamZoom].libraryWindow, 0);
}

// Both directions of show are tried, each with a fresh popup. Showing the spy-cam rows moves the
// popup region, so a popup still up would no longer match its region.
TEST_F(ControlPanelTest, ShowingHidesAShownPopupFirst) {
    gControlPanel.switchLayout(0);
    ShowMessage("Popup", 0, 0, 0, 0);
    ASSERT_TRUE(gMessagePopupShown);
    gControlPanel.show(true);
    EXPECT_FALSE(gMessagePopupShown);
    ShowMessage("Popup", 0, 0, 0, 0);
    gControlPanel.show(false);
    EXPECT_FALSE(gMessagePopupShown);
    EXPECT_EQ(GetLayoutRegion(kRegionPopup)->left, -1) << "flag and region agree";
}

TEST_F(ControlPanelTest, TheRegionTableReturnsToItsPristineForm) {
    gControlPanel.switchLayout(0);
    gControlPanel.show(true);
    gControlPanel.show(false);
    // Layout 3 is left for 4 with its spy-cam rows still shown and the game state changed, so the
    // switch itself has to undo the changes made to layout 3.
    gControlPanel.switchLayout(3);
    gControlPanel.show(true);
    gGameState = kGameStateSetup;
    gControlPanel.switchLayout(4);
    EXPECT_EQ(GetLayoutRegion(kRegionMapView)->left, 96) << "the set-up screen's view";
    gGameState = kGameStateTurnInPlay;
    gControlPanel.switchLayout(6);
    gControlPanel.switchLayout(4);
    gControlPanel.switchLayout(3);
    gControlPanel.hide();
    // Every layout is compared, not just the current one, since a change left behind in a layout
    // would only show when the game returned to it. The pixels field is compared as a pointer.
    for (int l = 0; l < kScreenLayoutCount; ++l) {
        for (int n = 0; n < kLayoutRegionCount; ++n) {
            if (n == kRegionEndTurn) continue;  // End Turn takes region 105's place in turn-based play
            const DrawTarget& now = gScreenLayouts[l][n];
            const DrawTarget& was = pristine(l, n);
            EXPECT_TRUE(now.left == was.left && now.top == was.top && now.right == was.right &&
                        now.bottom == was.bottom && now.pixels == was.pixels)
                << "layout " << l << " region " << n;
        }
    }
}

TEST_F(ControlPanelTest, LayoutZeroLooksAsItDid) {
    gControlPanel.switchLayout(0);
    const Pixel* screen = GetLayoutRegion(kRegionWholeScreen)->pixels;
    uint64_t h = 1469598103934665603ull;
    // Each pixel is mixed in by exclusive-or and then a multiplication that wraps at 64 bits, so
    // both colours and their order count. The screen is read as one run, which relies on its rows
    // having no gap between them.
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) h = (h ^ screen[i]) * 1099511628211ull;
    EXPECT_EQ(h, 17707350491410970130ull);
}

}  // namespace
