// The rectangle helpers and the surface bounds every drawing routine keeps to.
#include <gtest/gtest.h>

#include <vector>

#include "VRK/window.h"
#include "tests/ui/uifixture.h"
#include "ui/drawtarget.h"

namespace {

// Pins down the edge rules that drawing depends on, and checks that drawing is cut to its surface.
// Rect excludes its right and bottom, whereas PointInScreenRect counts both ends as inside. The
// Surface tests create windows and so build on UiTest, since SurfaceBounds finds a window from a
// pointer into its buffer. The LayoutCanvas tests work on plain memory through BufferTarget.
struct IntersectCase {
    Rect a, b;
    bool overlaps;
    Rect expected;  // the result; the untouched rectangle when they do not overlap
};

TEST(RectIntersect, OverlapsAndTouchingEdges) {
    const Rect untouched{7, 7, 9, 9};
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, untouched},  // a.right == b.left
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, untouched},  // a.bottom == b.top
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, untouched},
        {{-5, -5, 1, 1}, {0, 0, 10, 10}, true, {0, 0, 1, 1}},
    };
    for (const IntersectCase& c : cases) {
        // Starting from a known value shows that intersect leaves its object alone when it returns
        // false.
        Rect r = untouched;
        EXPECT_EQ(r.intersect(c.a, c.b), c.overlaps);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        Rect out;
        EXPECT_EQ(IntersectRects(out, c.a, c.b), c.overlaps) << "IntersectRects agrees";
    }
}

// 10 + 65536 has the same low 16 bits as 10, so it counts as inside: coordinates 65536 apart
// cannot be told from each other here.
TEST(RectContains, RightAndBottomAreOutsideAndValuesAre16Bit) {
    const Rect r{10, 20, 30, 40};
    const struct {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}, {15, 19, false},
        {10 + 65536, 20, true},  // compared as 16-bit values
    };
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// With x = 10 and w = 5 the six columns 10 to 15 are inside and 16 is out. A negative x or width,
// an x or width of 641 or a height of 481 gives false.
TEST(PointInScreenRect, BothEndsInsideAndNothingBeyondTheScreen) {
    const struct {
        int32_t px, py, x, y, w, h;
        bool inside;
    } cases[] = {
        {10, 10, 10, 10, 5, 5, true},    {15, 15, 10, 10, 5, 5, true},   {16, 15, 10, 10, 5, 5, false},
        {9, 12, 10, 10, 5, 5, false},    {0, 0, -1, 0, 5, 5, false},     {0, 0, 0, 0, -1, 5, false},
        {5, 5, 0, 0, 641, 10, false},    {5, 5, 0, 0, 10, 481, false},   {5, 5, 641, 0, 10, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInScreenRect(c.px, c.py, c.x, c.y, c.w, c.h), c.inside)
            << c.px << "," << c.py << " in " << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

// A width of 650 exceeds the 640 of the screen, and the rectangle is refused as a whole, not cut:
// even (0, 0) is outside.
TEST(PointInScreenRect, ARectangleReachingBeyondTheScreenIsFalseEverywhere) {
    for (int32_t px = 0; px < 700; px += 7)
        for (int32_t py = 0; py < 500; py += 7) EXPECT_FALSE(PointInScreenRect(px, py, 0, 0, 650, 480));
}

class Surface : public UiTest {};

TEST_F(Surface, APointerIntoAWindowIsBoundByThatWindowsBuffer) {
    const int32_t w = windowCreate(10, 10, 40, 30, 0, 0);
    ASSERT_GT(w, 0);
    Pixel* buffer = windowGetBuffer(w);
    const Rect fallback{0, 0, 1, 1};
    const Rect at0 = SurfaceBounds(buffer, fallback);
    EXPECT_EQ(at0.left, 0);
    EXPECT_EQ(at0.top, 0);
    EXPECT_EQ(at0.right, 40);
    EXPECT_EQ(at0.bottom, 30);
    // The pointer is at column 7 of row 5 and the bounds are relative to it: seven columns lie to
    // its left, the right end is 40 - 7 = 33 away and the bottom 30 - 5 = 25. The window's place
    // at (10, 10) on the screen plays no part.
    const Rect inside = SurfaceBounds(buffer + 5 * 40 + 7, fallback);
    EXPECT_EQ(inside.left, -7);
    EXPECT_EQ(inside.top, -5);
    EXPECT_EQ(inside.right, 33);
    EXPECT_EQ(inside.bottom, 25);
    Pixel own[4];
    const Rect mine = SurfaceBounds(own, Rect{0, 0, 2, 2});
    EXPECT_EQ(mine.right, 2) << "a buffer of the caller's own keeps the fallback";
}

TEST_F(Surface, FrameRectIsCutToTheWindow) {
    const int32_t w = windowCreate(0, 0, 6, 4, 0, 0);
    ASSERT_GT(w, 0);
    std::fill_n(windowGetBuffer(w), 24, Pixel(0));
    DrawTarget t{0, 0, 6, 4, 6, w, windowGetBuffer(w)};
    // The frame's right side would be at column 7 and its bottom at row 5, both outside the 6 x 4
    // window. They are left out, not moved to the window's edge, so just the top and left sides
    // appear.
    FrameRect(t, Rect{2, 1, 8, 6}, 5);
    EXPECT_EQ(windowPicture(w, 0, 0, 6, 4),
              "......\n"
              "..5555\n"
              "..5...\n"
              "..5...");
}

TEST(LayoutCanvas, DrawingAtFixedPlacesPastASmallWindowKeepsToItsBuffer) {
    // A 6 x 4 "window" inside guard pixels; the layout is 20 x 10.
    constexpr int32_t kW = 6, kH = 4, kGuard = 8;
    std::vector<Pixel> memory(size_t(kGuard + kW * kH + kGuard), Pixel(0x1111));
    Pixel* buffer = memory.data() + kGuard;
    for (int32_t i = 0; i < kW * kH; ++i) buffer[i] = Pixel(0x2222);
    const DrawTarget window = BufferTarget(buffer, kW, kH);
    {
        // The canvas has a block of its own because the buffer is checked after it is destroyed,
        // when the drawing must be back in the window's pixels.
        LayoutCanvas canvas(window, 20, 10);
        const DrawTarget& t = canvas.target();
        ASSERT_GE(t.right - t.left, 20);
        ASSERT_GE(t.bottom - t.top, 10);
        EXPECT_EQ(t.pixels[1 * t.pitch + 1], Pixel(0x2222)) << "the window's pixels are under the drawing";
        // The checkerboard writes pixels with an even x + y. Afterwards (0, 0) and (5, 3) must
        // show the drawing, while (1, 0) must keep the window's old value.
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x)
                if ((x + y) % 2 == 0) t.pixels[y * t.pitch + x] = Pixel(0x3333);
    }
    for (int32_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(memory[size_t(i)], Pixel(0x1111));
        EXPECT_EQ(memory[memory.size() - 1 - size_t(i)], Pixel(0x1111));
    }
    EXPECT_EQ(buffer[0], Pixel(0x3333));
    EXPECT_EQ(buffer[1], Pixel(0x2222));
    EXPECT_EQ(buffer[(kH - 1) * kW + kW - 1], Pixel(0x3333));
}

TEST(LayoutCanvas, AWindowAsLargeAsTheLayoutIsDrawnDirectly) {
    std::vector<Pixel> buffer(20 * 10, Pixel(0));
    const DrawTarget window = BufferTarget(buffer.data(), 20, 10);
    LayoutCanvas canvas(window, 20, 10);
    // No copy is made when the window holds the whole layout: the target points straight at the
    // window's pixels.
    EXPECT_EQ(canvas.target().pixels, buffer.data());
}

}  // namespace
