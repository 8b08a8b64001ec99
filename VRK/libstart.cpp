#include "VRK/libstart.h"

#include "VRK/video.h"
#include "VRK/window.h"

namespace {

uint8_t gBlackPalette[768] = {};

}  // namespace

int libStartFileLayer() { return 0; }

int libStartFonts() { return 0; }

void libStopFonts() {}

int libStartColors() { return 0; }

void libStopColors() {}

const uint8_t* libCurrentPalette() {
    const uint8_t* p = videoGetPalette();
    return p ? p : gBlackPalette;
}

int32_t libPauseBox() {
    constexpr int32_t kBoxWidth = 96, kBoxHeight = 64;
    int32_t id = windowCreate((kScreenWidth - kBoxWidth) / 2, (kScreenHeight - kBoxHeight) / 2, kBoxWidth, kBoxHeight,
                              kWindowColorDefault, kWindowStayOnTop | kWindowModal);
    if (id < 0) return -1;
    windowDrawFrame(id);
    windowShow(id);
    return id;
}
