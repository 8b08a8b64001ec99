#include "platform/syswindowfit.h"

#include <algorithm>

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
