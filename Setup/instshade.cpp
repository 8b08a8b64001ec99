// The installer's look: lines, rectangles and bevels shaded through the colour module's
// intensity table, and the translucent windows the panels and status boxes use.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Setup/instutil.h"
#include "Setup/window.h"
#include "VRK/color.h"

namespace {

// Draws by changing the brightness of pixels already there, through a table lookup for each pixel,
// instead of painting fixed colours. Lines make up rectangles, and nested rectangles make up
// bevels. A translucent window copies what lies behind it, darkens the copy and gets a raised
// frame; a button takes its two images from the window under it. The drawing functions do not
// clip, so callers must keep coordinates inside the buffer.
constexpr int kLevelShift = 9;  // 16.16 intensity to a level: 1.0 gives 128
constexpr float kRaised = 1.3f, kSunken = 0.8f;
constexpr int kShadedFrameDepth = 3;
constexpr int kBlack555 = 0;

// The table holds kColorCount levels for each colour index. The result replaces the pixel, so
// shading it twice compounds the effect.
void shadePixel(uint8_t* p, int level) { *p = gColorIntensityTable[*p * kColorCount + level]; }

}  // namespace

// The factor becomes 16.16 fixed point and is then shifted: 0.6 gives 39321, then 76; 0.8 gives
// 102. Clamping keeps the lookup within the row of one colour.
int instShadeLevel(float factor) {
    const int level = static_cast<int>(factor * 65536.0f) >> kLevelShift;
    return std::clamp(level, 0, kColorCount - 1);
}

void instShadeLine(uint8_t* buffer, int32_t pitch, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float factor) {
    if (!buffer) return;
    const int level = instShadeLevel(factor);
    const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // An integer line walk with both end points included; dy is kept negative so that one error
    // term serves both axes. From (0,0) to (3,1) the error starts at 2 and the pixels are (0,0),
    // (1,0), (2,1) and (3,1).
    int32_t error = dx + dy;
    for (;;) {
        shadePixel(buffer + static_cast<ptrdiff_t>(y1) * pitch + x1, level);
        if (x1 == x2 && y1 == y2) break;
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

void instShadeRect(uint8_t* buffer, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height,
                   float topLeft, float bottomRight) {
    if (width <= 0 || height <= 0) return;
    // The far edges are inclusive, hence the minus one. The sides share their corner pixels, which
    // are therefore shaded more than once.
    const int32_t right = x + width - 1, bottom = y + height - 1;
    instShadeLine(buffer, pitch, x, y, right, y, topLeft);
    instShadeLine(buffer, pitch, x, y, x, bottom, topLeft);
    instShadeLine(buffer, pitch, x, bottom, right, bottom, bottomRight);
    instShadeLine(buffer, pitch, right, y, right, bottom, bottomRight);
}

void instShadeBevel(uint8_t* buffer, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height, int depth,
                    float topLeft, float bottomRight) {
    // Each ring moves in by one pixel and loses two in size: depth 3 on 10 by 8 shades 10x8, 8x6
    // and 6x4. Rings that shrink to nothing are ignored by instShadeRect.
    for (int i = 0; i < depth; ++i)
        instShadeRect(buffer, pitch, x + i, y + i, width - 2 * i, height - 2 * i, topLeft, bottomRight);
}

int instOpenShadedWindow(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, float brightness,
                         uint32_t windowFlags) {
    if (!name) return 0;
    // The buffer and size behind must be fetched now, because after winPush the same calls answer
    // for the new window.
    const uint8_t* behind = winGetBuffer();
    const int32_t behindWidth = winGetWidth(), behindHeight = winGetHeight();
    if (winCreate(name, x, y, width, height, gColorIndexTable[kBlack555], windowFlags) < 0) return 0;
    if (winPush(name) < 0) return 0;
    uint8_t* pixels = winGetBuffer();
    // The part of the window behind that lies under the new one (the rest stays black).
    if (behind)
        for (int32_t row = 0; row < height; ++row)
            for (int32_t col = 0; col < width; ++col) {
                const int32_t bx = x + col, by = y + row;
                if (bx >= 0 && by >= 0 && bx < behindWidth && by < behindHeight)
                    pixels[row * width + col] = behind[by * behindWidth + bx];
            }
    const int level = instShadeLevel(brightness);
    // The whole area is shaded before the bevel, so the frame lightens and darkens the already
    // dimmed picture.
    for (int32_t i = 0; i < width * height; ++i) shadePixel(pixels + i, level);
    instShadeBevel(pixels, width, 0, 0, width, height, kShadedFrameDepth, kRaised, kSunken);
    winPop();
    return 1;
}

int instCreateBevelButton(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                          int32_t windowWidth) {
    if (width <= 0 || height <= 0 || !winAddButton(name, x, y, width, height, flags | kWinButtonCallerPaints))
        return 0;
    // Takes the background from the current window, so that window must be pushed and already
    // painted. windowWidth serves as its row length; button pixels outside it become 0.
    const uint8_t* pixels = winGetBuffer();
    const int32_t windowHeight = winGetHeight();
    std::vector<uint8_t> sunken(static_cast<size_t>(width) * height), raised(sunken.size());
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col) {
            const int32_t wx = x + col, wy = y + row;
            const bool inside = pixels && wx >= 0 && wy >= 0 && wx < windowWidth && wy < windowHeight;
            sunken[row * width + col] = raised[row * width + col] = inside ? pixels[wy * windowWidth + wx] : 0;
        }
    constexpr int kButtonBevelDepth = 2;
    // Both images start from the same background and differ only in the swapped tones: a dark
    // upper left edge looks pressed, a light one raised.
    instShadeBevel(sunken.data(), width, 0, 0, width, height, kButtonBevelDepth, kSunken, kRaised);
    instShadeBevel(raised.data(), width, 0, 0, width, height, kButtonBevelDepth, kRaised, kSunken);
    return winSetButtonImages(name, sunken.data(), raised.data(), nullptr, width, height, width);
}
