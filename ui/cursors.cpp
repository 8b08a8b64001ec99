// The game's 28 mouse cursors, drawn by the library's software cursor.
#include "ui/cursors.h"

#include <algorithm>

#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "ui/imagedraw.h"

// Turns the cursor pictures into 16-bit pixel blocks at loading and hands a block to the library
// mouse when the current number changes. DrawCursorBar paints into the same blocks, so a bar stays
// part of the picture until the next call paints over it. The first pixel of a block is its
// transparent colour, for the shape and for the blank part of the bar.
CursorImage gCursors[kCursorCount];

namespace {

int gCurrentCursor = kCursorNone;

/** Narrowest cursor and lowest frame that hold the bar. */
constexpr int32_t kBarMinWidth = kCursorBarX + kCursorBarLength;
// The bar's last row is 32 + 3 - 1 = 34, so a frame needs 35 rows, the same number as the bar's
// length.
constexpr int32_t kBarMinFrameHeight = kCursorBarLength;

void loadCursor(CursorImage& cursor, int16_t pictureId) {
    cursor = CursorImage{};
    ImageResource* picture = LoadImageResourceIfPresent(pictureId);
    if (!picture) return;
    const int32_t w = picture->width, h = picture->height;
    if (w > 0 && h > 0 && picture->colors) {
        cursor.width = w;
        cursor.hotX = picture->xOffset;
        cursor.hotY = picture->yOffset;
        cursor.frames = 1;
        cursor.frameHeight = h;
        // The test is strict: 40 x 80 stays one frame, while 40 x 120 becomes 3 frames of 40 rows.
        if (h > 2 * w) {  // a vertical strip of square frames
            cursor.frames = int16_t(h / w);
            cursor.frameHeight = h / cursor.frames;
        }
        cursor.pixels = std::make_unique<Pixel[]>(size_t(w) * size_t(h));
        ExpandPalettedPixels(picture->pixels(), cursor.pixels.get(), picture->colors, w * h);
    }
    memFree(picture);
}

}  // namespace

void LoadCursors() {
    for (int n = 0; n < kCursorCount; ++n) loadCursor(gCursors[n], CursorResourceId(n));
    gCurrentCursor = kCursorNone;
}

void SetCursorShape(int n) {
    if (n == gCurrentCursor) return;
    // The number is stored before the checks, so a number without pixels becomes current while the
    // library keeps its previous shape.
    gCurrentCursor = n;
    if (n < 0 || n >= kCursorCount) return;
    const CursorImage& c = gCursors[n];
    if (!c.pixels) return;
    const Pixel transparent = c.pixels[0];
    if (c.frames < 2)
        mouseSetShape(c.pixels.get(), c.width, c.frameHeight, c.width, c.hotX, c.hotY, transparent);
    else
        mouseSetAnimatedShape(c.pixels.get(), c.frames, 0, c.width, c.frameHeight, c.hotX, c.hotY, transparent,
                              kCursorFrameMs);
}

int GetCursorShape() { return gCurrentCursor; }

void DrawCursorBar(int32_t value, int32_t loss, int32_t maximum, int n) {
    if (n < 0 || n >= kCursorCount) return;
    CursorImage& c = gCursors[n];
    if (!c.pixels || c.width < kBarMinWidth || c.frameHeight < kBarMinFrameHeight) return;
    int32_t green = 0, red = 0;
    if (maximum != 0) {
        // With value 60, loss 20 and maximum 100, green is 35 * 40 / 100 = 14 and red is 35 * 60 /
        // 100 - 14 = 7, which leaves 14 pixels transparent.
        loss = std::min(loss, value);
        green = std::clamp<int32_t>(kCursorBarLength * (value - loss) / maximum, 0, kCursorBarLength);
        red = std::clamp<int32_t>(kCursorBarLength * value / maximum - green, 0, kCursorBarLength - green);
    }
    const Pixel transparent = c.pixels[0];
    const Pixel greenPixel = PixelFromRgb(0, 255, 0);
    const Pixel redPixel = PixelFromRgb(255, 0, 0);
    for (int frame = 0; frame < c.frames; ++frame) {
        for (int32_t row = 0; row < kCursorBarHeight; ++row) {
            Pixel* line = c.pixels.get() + (size_t(frame) * c.frameHeight + kCursorBarY + row) * c.width + kCursorBarX;
            for (int32_t x = 0; x < kCursorBarLength; ++x)
                line[x] = x < green ? greenPixel : x < green + red ? redPixel : transparent;
        }
    }
    mouseShow();
}

int EdgeScrollClass(int region) {
    switch (region) {
    case 35: return 2;
    case 36: case 37: return 3;
    case 38: return 4;
    case 39: case 40: return 5;
    case 41: return 6;
    case 42: case 43: return 7;
    case 44: return 8;
    case 45: case 46: return 9;
    default: return kCursorPointer;
    }
}
