// The seven screen layouts: the lookup's bounds, layout 1 as layout 0's mirror, which
// regions layouts 2 to 6 have, the map-view rectangles, and the current layout switch.
#include <gtest/gtest.h>

#include <set>

#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"

namespace {

// Compares the layout table with rules and rectangles written out separately here. GetLayoutRegion
// follows gControlPanel.layout at the moment of the call, so the lookup tests change that global
// and go back to layout 0, while the table tests index kScreenLayoutTable directly and depend on
// no current layout. A region that a layout lacks still has an entry, with left at kNoRegion, and
// expectedRegions says which entries a layout must fill.
bool empty(const LayoutRect& r) { return r.left == kNoRegion; }

// Both ends belong to the set, so range(35, 46) holds twelve numbers.
std::set<int> range(int first, int last) {
    std::set<int> s;
    for (int n = first; n <= last; ++n) s.insert(n);
    return s;
}

/** The regions a layout has, from the panel's buttons, sliders, windows and pieces. */
std::set<int> expectedRegions(int layout) {
    // These regions are in every layout; the conditions below add the groups that depend on the
    // panel. Region 9 is in none of the sets, so the table has to leave it empty.
    std::set<int> s = {0, 5, 6, 7, 8, 17, 18, 32, 75, 76, 77, 79, 80, 81, 82, 83, 84, 85, 86, 87, 94, 95, 97};
    s.merge(range(35, 46));
    const bool spyCamControls = layout == 0 || layout == 1 || layout == 3 || layout == 4;
    if (spyCamControls) {
        s.insert({14, 15, 16, 98, 99, 102, 103});
        s.merge(range(106, 117));
    }
    if (layout == 3 || layout == 4) s.insert({100, 101});
    if (layout != 2 && layout != 5) s.merge(range(23, 31));
    if (layout != 6) s.insert({4, 19, 20, 33, 34, 104, 105});
    if (layout == 6) s.merge(range(47, 62));
    return s;
}

TEST(LayoutRegions, TheLookupKnowsRegionsZeroTo117) {
    gControlPanel.layout = 0;
    EXPECT_EQ(GetLayoutRegion(-1), nullptr);
    // 117 is the last valid number, and beyond either end the lookup gives null. A region that is
    // merely absent, such as 9, gives an entry with left at -1 instead.
    EXPECT_EQ(GetLayoutRegion(118), nullptr);
    ASSERT_NE(GetLayoutRegion(0), nullptr);
    ASSERT_NE(GetLayoutRegion(117), nullptr);
    EXPECT_EQ(GetLayoutRegion(117)->left, 178);
    EXPECT_EQ(GetLayoutRegion(0)->right, 640);
    EXPECT_EQ(GetLayoutRegion(0)->bottom, 480);
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        gControlPanel.layout = int16_t(layout);
        EXPECT_EQ(GetLayoutRegion(9)->left, -1) << layout;
        EXPECT_EQ(GetLayoutRegion(0)->right, 640) << layout;
        EXPECT_EQ(GetLayoutRegion(5)->pitch, 640) << layout;
    }
    // The layout is global and would otherwise carry over into the next test.
    gControlPanel.layout = 0;
}

TEST(LayoutRegions, SwitchingTheLayoutChangesTheLookupAtOnce) {
    gControlPanel.layout = 0;
    const DrawTarget* view0 = GetLayoutRegion(kRegionMapView);
    EXPECT_EQ(view0->left, 131);
    gControlPanel.layout = 1;
    EXPECT_EQ(GetLayoutRegion(kRegionMapView)->left, 0);
    EXPECT_EQ(GetLayoutRegion(kRegionMapView)->right, 509);
    gControlPanel.layout = 6;
    EXPECT_EQ(GetLayoutRegion(kRegionMapView)->left, 164);
    EXPECT_EQ(GetLayoutRegion(4)->left, -1);
    gControlPanel.layout = 0;
    // Layout 0's entry has the same address as before the two switches, so a pointer to it still
    // refers to layout 0, whichever layout is current.
    EXPECT_EQ(GetLayoutRegion(kRegionMapView), view0);
}

TEST(LayoutTable, LayoutOneIsLayoutZeroMirrored) {
    const struct {
        int region;
        LayoutRect expected;
    } cases[] = {
        {0, {0, 0, 640, 480}},
        {5, {568, 2, 633, 14}},     // mirrored: 640 - right, 640 - left
        {83, {481, 0, 639, 233}},   // 640 - 0 clamped to 639
        {94, {0, 0, 509, 479}},     // the map view's own rectangle
        {95, {110, 34, 407, 447}},
        {97, {66, 34, 407, 447}},
        {23, {493, 403, 540, 424}},  // the mirror of layout 0's 25: the row keeps its order
        {25, {591, 403, 638, 424}},  // the mirror of 23
        {75, {75, 465, 123, 476}},   // the mirror of 76
        {76, {409, 465, 457, 476}},  // the mirror of 75
        {35, {50, 0, 590, 2}},       // edge strips unchanged
        {44, {0, 50, 2, 430}},
        {9, {-1, -1, -1, -1}},
    };
    // The rule is left = 640 - right and right = 640 - left, with top and bottom unchanged. Layout
    // 0's region 95 runs from 233 to 530, so its mirror runs from 640 - 530 = 110 to 640 - 233 =
    // 407.
    for (const auto& c : cases) {
        const LayoutRect& r = kScreenLayoutTable[1][c.region];
        EXPECT_EQ(r.left, c.expected.left) << c.region;
        EXPECT_EQ(r.top, c.expected.top) << c.region;
        EXPECT_EQ(r.right, c.expected.right) << c.region;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.region;
    }
    // Every other region follows the rule.
    const std::set<int> exceptions = {0, 94, 23, 25, 26, 28, 29, 31, 75, 76};
    for (int n = 0; n < kLayoutRegionCount; ++n) {
        // The skipped regions break the plain rule. Region 94 would come out as 1 to 509 but
        // starts at 0, and region 0 would be clamped to 639 but keeps 640. Regions 23 and 25, like
        // 75 and 76, take each other's mirrored place.
        if (exceptions.count(n) || (n >= kRegionFirstEdgeStrip && n <= kRegionLastEdgeStrip)) continue;
        const LayoutRect& a = kScreenLayoutTable[0][n];
        const LayoutRect& b = kScreenLayoutTable[1][n];
        // An empty entry cannot go through the rule: a right of -1 would give 641, clamped to 639,
        // and the region would seem to exist.
        if (empty(a)) {
            EXPECT_TRUE(empty(b)) << n;
            continue;
        }
        EXPECT_EQ(b.left, std::clamp(640 - a.right, 0, 639)) << n;
        EXPECT_EQ(b.right, std::clamp(640 - a.left, 0, 639)) << n;
        EXPECT_EQ(b.top, a.top) << n;
        EXPECT_EQ(b.bottom, a.bottom) << n;
    }
}

TEST(LayoutTable, EachLayoutHasTheRegionsOfItsPanel) {
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        std::set<int> present;
        for (int n = 0; n < kLayoutRegionCount; ++n)
            if (!empty(kScreenLayoutTable[layout][n])) present.insert(n);
        // Comparing whole sets catches a region too many as well as a missing one.
        EXPECT_EQ(present, expectedRegions(layout)) << "layout " << layout;
    }
}

TEST(LayoutTable, EveryRegionLiesOnTheScreenAndThePanelOffTheUncoveredView) {
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        const LayoutRect& open = kScreenLayoutTable[layout][kRegionUncoveredView];
        // Region 0 is left out because its right and bottom are 640 and 480, past the 639 and 479
        // allowed here.
        for (int n = 1; n < kLayoutRegionCount; ++n) {
            const LayoutRect& r = kScreenLayoutTable[layout][n];
            if (empty(r)) continue;
            EXPECT_TRUE(0 <= r.left && r.left <= r.right && r.right <= 639) << layout << " " << n;
            EXPECT_TRUE(0 <= r.top && r.top <= r.bottom && r.bottom <= 479) << layout << " " << n;
            // The map view and its uncovered parts share pixels with the open area, and the edge
            // strips run along the screen's border, so these are checked for lying on the screen
            // but not for standing apart from the open area.
            const bool viewOrEdge = n == kRegionMapView || n == kRegionUncoveredView ||
                                    n == kRegionUncoveredWithGroups ||
                                    (n >= kRegionFirstEdgeStrip && n <= kRegionLastEdgeStrip);
            if (viewOrEdge) continue;
            // Touching rows count as apart: the panel's bottom strip starts on the view's
            // last row in layout 0.
            const bool apart = r.right <= open.left || open.right <= r.left || r.bottom <= open.top ||
                               open.bottom <= r.top;
            EXPECT_TRUE(apart) << "layout " << layout << " region " << n;
        }
    }
}

TEST(LayoutTable, TheMapViewAndItsUncoveredPartsAsTabled) {
    const LayoutRect views[kScreenLayoutCount][3] = {
        {{131, 0, 639, 479}, {233, 34, 530, 447}, {233, 34, 574, 447}},
        {{0, 0, 509, 479}, {110, 34, 407, 447}, {66, 34, 407, 447}},
        {{0, 0, 639, 479}, {155, 80, 639, 479}, {155, 80, 639, 479}},
        {{0, 0, 639, 479}, {233, 43, 545, 445}, {233, 43, 639, 445}},
        {{0, 0, 639, 479}, {90, 43, 406, 445}, {0, 43, 406, 445}},
        {{0, 0, 639, 479}, {156, 93, 639, 479}, {156, 93, 639, 479}},
        {{164, 0, 639, 479}, {227, 0, 470, 449}, {191, 0, 639, 448}},
    };
    // The order must match the three columns of views: regions 94, 95 and 97.
    const int regions[3] = {kRegionMapView, kRegionUncoveredView, kRegionUncoveredWithGroups};
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        for (int k = 0; k < 3; ++k) {
            const LayoutRect& r = kScreenLayoutTable[layout][regions[k]];
            const LayoutRect& e = views[layout][k];
            EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
                << "layout " << layout << " region " << regions[k];
        }
        // Edge strips are the same everywhere.
        for (int n = kRegionFirstEdgeStrip; n <= kRegionLastEdgeStrip; ++n)
            EXPECT_EQ(kScreenLayoutTable[layout][n].left, kScreenLayoutTable[0][n].left) << layout << " " << n;
    }
}

TEST(PanelWindows, WithoutWindowsARegionOfTheCurrentLayoutStandsIn) {
    gControlPanel.layout = 0;
    // Pointers are compared, not just coordinates: with no windows made, the panel lookup hands
    // back the layout's own entry.
    EXPECT_EQ(GetPanelWindowRegion(kPanelWindowSpyCam), GetLayoutRegion(7));
    EXPECT_EQ(GetPanelWindowRegion(kPanelWindowMinimap), GetLayoutRegion(32));
    // A known panel window whose region is empty gives an entry with left at -1, whereas a number
    // outside the list gives null, so a caller has two cases to test for.
    EXPECT_EQ(GetPanelWindowRegion(3)->left, -1);  // region 78 is empty everywhere
    EXPECT_EQ(GetPanelWindowRegion(14), nullptr);
    EXPECT_EQ(GetPanelWindowRegion(-1), nullptr);
}

}  // namespace
