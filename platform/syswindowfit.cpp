// Where the game's window opens.
#include "platform/syswindowfit.h"

#include <algorithm>
#include <cstdint>

// Fits the game's frame to a desktop or window and maps the pointer back, in integer arithmetic
// with no shared state. sysFrameArea yields the kind of view rectangle that sysWindowPointToFrame
// takes, while sysWindowFit serves only the opening of the window. Sizes of zero or less give
// fallback results before any division.
SysWindowFit sysWindowFit(const SysArea& usable, const SysBorders& borders, int frameWidth, int frameHeight) {
    // The client area may use what is left of the usable area once the frame is drawn.
    int roomWidth = usable.width - std::max(borders.left, 0) - std::max(borders.right, 0);
    int roomHeight = usable.height - std::max(borders.top, 0) - std::max(borders.bottom, 0);
    if (frameWidth <= 0 || frameHeight <= 0 || roomWidth < frameWidth || roomHeight < frameHeight)
        return {1, false, 0, 0};
    int scale = std::min(roomWidth / frameWidth, roomHeight / frameHeight);
    int clientX = usable.x + std::max(borders.left, 0) + (roomWidth - frameWidth * scale) / 2;
    int clientY = usable.y + std::max(borders.top, 0) + (roomHeight - frameHeight * scale) / 2;
    return {scale, true, clientX, clientY};
}

SysArea sysFrameArea(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {0, 0, 0, 0};
    int w = windowWidth, h = windowHeight;
    // Cross-multiplying in 64 bits compares the aspect ratios without rounding or overflow. For a
    // 640x480 frame in 1920x1080, 921600 > 691200, so the height limits: w = 1080 * 640 / 480 =
    // 1440 and x = 240.
    if (int64_t(w) * frameHeight > int64_t(h) * frameWidth)
        w = int(int64_t(h) * frameWidth / frameHeight);
    else
        h = int(int64_t(w) * frameHeight / frameWidth);
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

void sysWindowPointToFrame(const SysArea& view, int frameWidth, int frameHeight, int x, int y, int* frameX,
                           int* frameY) {
    int fx = 0, fy = 0;
    if (view.width > 0 && view.height > 0 && frameWidth > 0 && frameHeight > 0) {
        fx = int(int64_t(x - view.x) * frameWidth / view.width);
        fy = int(int64_t(y - view.y) * frameHeight / view.height);
        // Left of or above the view, the division rounds towards 0: clamp instead.
        if (x < view.x) fx = 0;
        if (y < view.y) fy = 0;
        // A pointer just right of the view maps to frameWidth itself, one past the last pixel.
        fx = std::clamp(fx, 0, frameWidth - 1);
        fy = std::clamp(fy, 0, frameHeight - 1);
    }
    if (frameX) *frameX = fx;
    if (frameY) *frameY = fy;
}
