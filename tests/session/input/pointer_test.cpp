#include <gtest/gtest.h>

#include "session/input/gameinput.h"
#include "session/mapview/mapterrain.h"
#include "tests/session/input/inputkit.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "world/mapview.h"

namespace {

class PointerSquareTest : public InputKit {
protected:
    static ProjectedCorner corner(int x, int y) { return gProjectedCorners[size_t(y) * (kSide + 1) + size_t(x)]; }
    /** The screen point of a view pixel of the main view. */
    static void toScreen(int32_t vx, int32_t vy, int32_t* sx, int32_t* sy) {
        const DrawTarget* r = GetLayoutRegion(kRegionMapView);
        *sx = r->left + vx;
        *sy = r->top + vy;
    }
};

struct PointRow {
    int32_t tilt;
    int16_t squareX, squareY;  ///< the square whose corners give the point
    int where;                 ///< 0 its centre, 1 the middle of its lower edge, 2 of its right edge
    int16_t expectX, expectY;
};

// A point inside a square finds it; a point on an edge two squares share goes to the nearer
// (lower) row, and between columns to the left one.
const PointRow kPointRows[] = {
    {0, 3, 4, 0, 3, 4},  {0, 3, 4, 1, 3, 5},  {0, 3, 4, 2, 3, 4},  {0, 0, 0, 0, 0, 0},
    {22, 3, 4, 0, 3, 4}, {22, 3, 4, 1, 3, 5}, {22, 3, 4, 2, 3, 4}, {22, 6, 6, 0, 6, 6},
};

TEST_F(PointerSquareTest, TheProjectedCornersDecide) {
    for (const PointRow& row : kPointRows) {
        SCOPED_TRACE(testing::Message() << "tilt " << row.tilt << " square " << row.squareX << "," << row.squareY
                                        << " at " << row.where);
        setMainView(16, row.tilt, kSide * 32, kSide * 32);
        const ProjectedCorner a = corner(row.squareX, row.squareY), b = corner(row.squareX + 1, row.squareY);
        const ProjectedCorner c = corner(row.squareX + 1, row.squareY + 1), d = corner(row.squareX, row.squareY + 1);
        int32_t vx = 0, vy = 0;
        if (row.where == 0) {
            vx = (a.x + b.x + c.x + d.x) / 4;
            vy = (a.y + b.y + c.y + d.y) / 4;
        } else if (row.where == 1) {
            vx = (c.x + d.x) / 2;
            vy = (c.y + d.y) / 2;
        } else {
            vx = (b.x + c.x) / 2;
            vy = (b.y + c.y) / 2;
        }
        int32_t sx = 0, sy = 0;
        toScreen(vx, vy, &sx, &sy);
        int16_t x = -1, y = -1;
        ASSERT_TRUE(PointerToMapSquare(sx, sy, kRegionMapView, &x, &y));
        EXPECT_EQ(x, row.expectX);
        EXPECT_EQ(y, row.expectY);
    }
}

TEST_F(PointerSquareTest, APointOffTheMapHasNoSquare) {
    setMainView(16, 0, kSide * 32, kSide * 32);
    const ProjectedCorner last = corner(kSide, kSide);
    int32_t sx = 0, sy = 0;
    toScreen(last.x + 5, last.y + 5, &sx, &sy);
    int16_t x = -1, y = -1;
    EXPECT_FALSE(PointerToMapSquare(sx, sy, kRegionMapView, &x, &y));
}

TEST_F(PointerSquareTest, TheRegionUnderThePointer) {
    const DrawTarget* view = GetLayoutRegion(kRegionMapView);
    ASSERT_TRUE(view);
    gGameInput.pointerX = (view->left + view->right) / 2;
    gGameInput.pointerY = (view->top + view->bottom) / 2;
    EXPECT_EQ(RegionAtPointer(), kRegionMapView);
    gGameInput.pointerX = -5;
    gGameInput.pointerY = -5;
    EXPECT_EQ(RegionAtPointer(), 97) << "no region holds it";
}

}  // namespace
