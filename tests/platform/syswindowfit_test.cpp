#include <gtest/gtest.h>

#include "platform/syswindowfit.h"

namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 480;

struct FitCase {
    SysArea usable;
    SysBorders borders;
    SysWindowFit expected;
};

}  // namespace

TEST(WindowFit, OpensAtTheLargestWholeMultipleCentredOnTheUsableArea) {
    const SysBorders none{0, 0, 0, 0};
    const FitCase cases[] = {
        {{0, 0, 1024, 768}, none, {1, true, 192, 144}},
        {{0, 0, 1280, 1024}, none, {2, true, 0, 32}},
        {{0, 0, 1920, 1080}, none, {2, true, 320, 60}},
        {{0, 0, 3840, 2160}, none, {4, true, 640, 120}},
        {{0, 0, 800, 600}, none, {1, true, 80, 60}},
        {{0, 0, 640, 480}, none, {1, true, 0, 0}},
        // Smaller than the frame: 1x, and the window manager places it.
        {{0, 0, 600, 400}, none, {1, false, 0, 0}},
        {{0, 0, 640, 479}, none, {1, false, 0, 0}},
    };
    for (const FitCase& c : cases) {
        SysWindowFit fit = sysWindowFit(c.usable, c.borders, kFrameWidth, kFrameHeight);
        EXPECT_EQ(fit.scale, c.expected.scale) << c.usable.width << "x" << c.usable.height;
        EXPECT_EQ(fit.placed, c.expected.placed) << c.usable.width << "x" << c.usable.height;
        if (c.expected.placed) {
            EXPECT_EQ(fit.x, c.expected.x) << c.usable.width << "x" << c.usable.height;
            EXPECT_EQ(fit.y, c.expected.y) << c.usable.width << "x" << c.usable.height;
        }
    }
}

TEST(WindowFit, LeavesRoomForTheBordersAndTheDisplaysPlaceOnTheDesktop) {
    const FitCase cases[] = {
        // A title bar that no longer lets 2x fit on a 1280 x 1024 area less a panel.
        {{0, 28, 1280, 996}, {30, 2, 2, 2}, {1, true, 320, 28 + 30 + (964 - 480) / 2}},
        // 2x still fits a 1920 x 1080 area with a panel and borders.
        {{0, 0, 1920, 1040}, {24, 1, 1, 1}, {2, true, 1 + (1918 - 1280) / 2, 24 + (1015 - 960) / 2}},
        // A second display to the right of the first, and one above it.
        {{1920, 0, 1024, 768}, {0, 0, 0, 0}, {1, true, 1920 + 192, 144}},
        {{-200, -1080, 1920, 1080}, {0, 0, 0, 0}, {2, true, -200 + 320, -1080 + 60}},
        // The borders alone make a 640 x 480 area too small.
        {{0, 0, 640, 480}, {20, 0, 0, 0}, {1, false, 0, 0}},
        // Borders the system reports as unknown (negative) count as none.
        {{0, 0, 1024, 768}, {-1, -1, -1, -1}, {1, true, 192, 144}},
    };
    for (const FitCase& c : cases) {
        SysWindowFit fit = sysWindowFit(c.usable, c.borders, kFrameWidth, kFrameHeight);
        EXPECT_EQ(fit.scale, c.expected.scale) << c.usable.x << "," << c.usable.y;
        EXPECT_EQ(fit.placed, c.expected.placed) << c.usable.x << "," << c.usable.y;
        if (!c.expected.placed) continue;
        EXPECT_EQ(fit.x, c.expected.x) << c.usable.x << "," << c.usable.y;
        EXPECT_EQ(fit.y, c.expected.y) << c.usable.x << "," << c.usable.y;
        // The whole window, borders included, lies inside the usable area.
        EXPECT_GE(fit.x - std::max(c.borders.left, 0), c.usable.x);
        EXPECT_GE(fit.y - std::max(c.borders.top, 0), c.usable.y);
        EXPECT_LE(fit.x + kFrameWidth * fit.scale + std::max(c.borders.right, 0), c.usable.x + c.usable.width);
        EXPECT_LE(fit.y + kFrameHeight * fit.scale + std::max(c.borders.bottom, 0), c.usable.y + c.usable.height);
    }
}

TEST(WindowPointer, MapsTheDesktopPointerIntoTheFrameThroughScaleAndBorders) {
    struct PointCase {
        int windowWidth, windowHeight;  // the client area
        int x, y;                       // the pointer in it
        int frameX, frameY;             // the frame pixel the game's cursor takes
    };
    const PointCase cases[] = {
        // Scale 1, no borders: the same pixel; the last column and row; outside, the edge.
        {640, 480, 0, 0, 0, 0},
        {640, 480, 321, 200, 321, 200},
        {640, 480, 639, 479, 639, 479},
        {640, 480, 700, -5, 639, 0},
        {640, 480, -40, 900, 0, 479},
        // Scale 2, no borders: every two window pixels one frame pixel.
        {1280, 960, 0, 0, 0, 0},
        {1280, 960, 1, 1, 0, 0},
        {1280, 960, 641, 480, 320, 240},
        {1280, 960, 1279, 959, 639, 479},
        {1280, 960, 1280, 960, 639, 479},
        // Scale 1 with borders left and right (a wide window): 80 black columns on each side.
        {800, 480, 80, 0, 0, 0},
        {800, 480, 400, 240, 320, 240},
        {800, 480, 719, 479, 639, 479},
        {800, 480, 10, 100, 0, 100},    // on the left border
        {800, 480, 790, 100, 639, 100},  // on the right border
        // Scale 2 with borders above and below (a tall window): 60 black rows on each side.
        {1280, 1080, 640, 60, 320, 0},
        {1280, 1080, 640, 540, 320, 240},
        {1280, 1080, 640, 30, 320, 0},
        {1280, 1080, 640, 1070, 320, 479},
        {1280, 1080, 1279, 1019, 639, 479},
    };
    for (const PointCase& c : cases) {
        SysArea view = sysFrameArea(c.windowWidth, c.windowHeight, kFrameWidth, kFrameHeight);
        int fx = -1, fy = -1;
        sysWindowPointToFrame(view, kFrameWidth, kFrameHeight, c.x, c.y, &fx, &fy);
        EXPECT_EQ(fx, c.frameX) << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
        EXPECT_EQ(fy, c.frameY) << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
    }
}

TEST(WindowPointer, TheFrameAreaKeepsTheAspectCentred) {
    SysArea wide = sysFrameArea(800, 480, kFrameWidth, kFrameHeight);
    EXPECT_EQ(wide.x, 80);
    EXPECT_EQ(wide.y, 0);
    EXPECT_EQ(wide.width, 640);
    EXPECT_EQ(wide.height, 480);
    SysArea tall = sysFrameArea(1280, 1080, kFrameWidth, kFrameHeight);
    EXPECT_EQ(tall.x, 0);
    EXPECT_EQ(tall.y, 60);
    EXPECT_EQ(tall.width, 1280);
    EXPECT_EQ(tall.height, 960);
    SysArea none = sysFrameArea(0, 0, kFrameWidth, kFrameHeight);
    EXPECT_EQ(none.width, 0);
}
