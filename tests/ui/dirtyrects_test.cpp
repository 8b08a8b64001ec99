// Dirty rectangles: the merging rule, the second-view context and presenting nothing when
// nothing is dirty.
#include <gtest/gtest.h>

#include <random>

#include "VRK/window.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "tests/ui/uifixture.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "world/neighbours.h"

namespace {

// Checks how a list of changed rectangles is kept and later shown. The list tests install a main
// view with setView, feed world-pixel rectangles to AddDirtyRect and judge a copy of the list with
// area and anyOverlap, first for chosen cases and then against a per-pixel model. The screen tests
// start a 640 x 480 screen, because they follow region 94 through nested map draws and read back
// what FlushMapView presents. Both groups work on global view state, so the view is set before
// anything is added.
constexpr int32_t kWorld = 2048;

/** A main view over world pixels 0 to 2047 at the scale (16.16 world pixels per view pixel). */
void setView(int32_t scale) {
    // A fresh state drops what an earlier test left in the view. right and bottom are the last
    // pixels inside, so 2047 lets a clipped rectangle end at 2048, since a Rect excludes its own
    // right and bottom.
    gMainView = MapViewState{};
    gMainView.right = kWorld - 1;
    gMainView.bottom = kWorld - 1;
    gMainView.scale = scale;
    gMainView.width = 508;
    gMainView.height = 479;
    gMapView = &gMainView;
}

std::vector<Rect> contents(const Array<Rect>& list) {
    std::vector<Rect> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list[i]);
    return out;
}

int64_t area(const std::vector<Rect>& rects) {
    int64_t a = 0;
    // The sum equals the covered surface only when no two rectangles overlap, so it is checked
    // together with anyOverlap. Widening the first factor makes the product 64 bits wide.
    for (const Rect& r : rects) a += int64_t(r.right - r.left) * (r.bottom - r.top);
    return a;
}

bool anyOverlap(const std::vector<Rect>& rects) {
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const Rect& a = rects[i];
            const Rect& b = rects[j];
            // Strict comparisons let rectangles share an edge: for {0, 0, 10, 10} and {10, 0, 20,
            // 10} the test 10 < 10 is false.
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) return true;
        }
    return false;
}

// At two world pixels per view pixel, 200 wide is 100 in the view, and that overlapping pair
// becomes its 250 x 250 bounding box. 600 wide is 300, and that pair is cut into three pieces of 2
// * 360,000 - 90,000 = 630,000 world pixels together, so the shared part is held once.
TEST(DirtyRects, AddingFollowsTheMergeCutAndJoinRules) {
    constexpr int32_t kZoom32 = 131072;  // two world pixels per view pixel
    const struct {
        const char* what;
        int32_t scale;
        std::vector<Rect> added;
        size_t count;
        int64_t area;
    } cases[] = {
        {"the same rectangle twice", kZoom32, {{10, 10, 50, 50}, {10, 10, 50, 50}}, 1, 1600},
        {"100 x 100 view pixels overlapping: one", kZoom32, {{0, 0, 200, 200}, {50, 50, 250, 250}}, 1, 250 * 250},
        {"300 x 300 view pixels overlapping: pieces", kZoom32, {{0, 0, 600, 600}, {300, 300, 900, 900}}, 3,
         2 * 600 * 600 - 300 * 300},
        {"equal height side by side: joined", kZoom32, {{0, 0, 300, 100}, {300, 0, 700, 100}}, 1, 700 * 100},
        {"equal width one above the other: joined", kZoom32, {{0, 0, 300, 400}, {0, 400, 300, 700}}, 1, 300 * 700},
        {"a rectangle inside an earlier one", kZoom32, {{0, 0, 600, 600}, {100, 100, 200, 200}}, 1, 360000},
        {"an earlier one inside a later one", kZoom32, {{100, 100, 200, 200}, {0, 0, 600, 600}}, 1, 360000},
        {"scale 0 takes nothing", 0, {{0, 0, 100, 100}}, 0, 0},
        {"outside the view: dropped", kZoom32, {{kWorld, 0, kWorld + 50, 50}, {-80, -80, -1, -1}}, 0, 0},
        {"clipped to the view", kZoom32, {{kWorld - 10, -5, kWorld + 50, 20}}, 1, 10 * 20},
    };
    for (const auto& c : cases) {
        setView(c.scale);
        Array<Rect> list(5);
        for (const Rect& r : c.added) AddDirtyRect(r, list);
        const std::vector<Rect> got = contents(list);
        EXPECT_EQ(got.size(), c.count) << c.what;
        EXPECT_EQ(area(got), c.area) << c.what;
        EXPECT_FALSE(anyOverlap(got)) << c.what;
    }
}

TEST(DirtyRects, RandomSequencesNeverOverlapAndCoverEveryPixelAdded) {
    constexpr int32_t kSide = 512;
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        setView(65536 * (1 + int(random() % 4)));
        // setView resets the whole view, so the smaller extent has to be set after it. It must
        // match kSide, because the pixel maps below have one byte for each pixel of that square.
        gMainView.right = kSide - 1;
        gMainView.bottom = kSide - 1;
        Array<Rect> list(5);
        std::vector<uint8_t> wanted(size_t(kSide) * kSide, 0);
        for (int k = 0; k < 25; ++k) {
            // Corners run from -20 to 531 and sizes from 1 to 300, so rectangles can hang over an
            // edge or miss the view.
            const int32_t x = int32_t(random() % (kSide + 40)) - 20, y = int32_t(random() % (kSide + 40)) - 20;
            const int32_t w = 1 + int32_t(random() % 300), h = 1 + int32_t(random() % 300);
            const Rect r{x, y, x + w, y + h};
            AddDirtyRect(r, list);
            for (int32_t py = std::max(y, 0); py < std::min(y + h, kSide); ++py)
                for (int32_t px = std::max(x, 0); px < std::min(x + w, kSide); ++px) wanted[size_t(py) * kSide + px] = 1;
        }
        const std::vector<Rect> got = contents(list);
        ASSERT_FALSE(anyOverlap(got)) << "round " << round;
        std::vector<uint8_t> covered(wanted.size(), 0);
        for (const Rect& r : got)
            for (int32_t py = r.top; py < r.bottom; ++py)
                for (int32_t px = r.left; px < r.right; ++px) covered[size_t(py) * kSide + px] = 1;
        // The check is one-sided: a merge into a bounding box may cover pixels that were not
        // added, so just an added pixel left uncovered fails. Index 1030 is x 6, y 2.
        for (size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i] && !covered[i]) FAIL() << "round " << round << " pixel " << i % kSide << "," << i / kSide;
    }
}

TEST(DirtyRects, TheListIntersectsOnlyWhatOverlaps) {
    setView(65536);
    Array<Rect> list(5);
    AddDirtyRect(Rect{10, 10, 20, 20}, list);
    EXPECT_TRUE(RectListIntersects(list, Rect{15, 15, 30, 30}));
    EXPECT_FALSE(RectListIntersects(list, Rect{20, 10, 30, 20}));  // touching
    EXPECT_FALSE(RectListIntersects(list, Rect{0, 0, 10, 10}));
}

class DirtyScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(StartScreen(), kStartScreenOk);
        gControlPanel.layout = 0;
        setView(65536);
    }
    void TearDown() override {
        sysRunExitHandlers();  // the service thread ends before the library
        UiTest::TearDown();
    }
};

TEST_F(DirtyScreenTest, NestedMapDrawSwapsRegion94Once) {
    DrawTarget* view = GetLayoutRegion(kRegionMapView);
    // Copied by value, because BeginMapDraw changes the region in place while view keeps pointing
    // at it.
    const DrawTarget main = *view;
    const DrawTarget spyCam = *GetPanelWindowRegion(kPanelWindowSpyCam);
    gOverlayView.zoom = 16;
    BeginMapDraw();
    BeginMapDraw();
    EXPECT_EQ(GetMapDrawDepth(), 2);
    EXPECT_EQ(view->left, spyCam.left);
    EXPECT_EQ(view->pixels, spyCam.pixels);
    EXPECT_EQ(gMapView, &gOverlayView);
    // 4194304 / 16 is 262144, four world pixels per view pixel in 16.16.
    EXPECT_EQ(gOverlayView.scale, 4194304 / 16);
    // The depth falls from 2 to 1 and the swap stays; the region and gMapView go back when the
    // outer EndMapDraw brings it to 0.
    EndMapDraw();
    EXPECT_EQ(view->left, spyCam.left);
    EXPECT_EQ(gMapView, &gOverlayView);
    EndMapDraw();
    EXPECT_EQ(view->left, main.left);
    EXPECT_EQ(view->pixels, main.pixels);
    EXPECT_EQ(gMapView, &gMainView);
    EndMapDraw();  // unmatched: nothing
    EXPECT_EQ(GetMapDrawDepth(), 0);
    EXPECT_EQ(view->left, main.left);
}

TEST_F(DirtyScreenTest, NothingIsPresentedWhenTheListsAreEmpty) {
    Pixel* buffer = windowGetBuffer(GetScreenWindow());
    // Writing to the window buffer does not mark anything dirty, so the pattern must stay off the
    // screen until a rectangle is listed.
    std::fill(buffer, buffer + 640 * 480, Pixel(0x0F0F));
    FlushMapView(false);
    const std::vector<uint16_t> frame = sysDisplayReadback();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x0F0F), 0);
    // A dirty rectangle reaches the screen, offset by the map view's corner.
    AddDirtyRect(Rect{0, 0, 10, 10}, gMainDirtyRects);
    FlushMapView(false);
    const std::vector<uint16_t> after = sysDisplayReadback();
    // At scale 65536 the rectangle covers screen columns 131 to 140 and rows 0 to 9. Index 131 is
    // its first pixel, 130 lies just left of the view, and the third index is in row 20, below it.
    EXPECT_EQ(after[131], 0x0F0F);
    EXPECT_EQ(after[130], 0);
    EXPECT_EQ(after[20 * 640 + 131], 0);
    EXPECT_EQ(gMainDirtyRects.count(), 0);
}

}  // namespace
