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
