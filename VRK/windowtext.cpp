// Text in library windows: windowPrint and windowPrintLines draw with the current font
// through the font module's text pointers.
#include "VRK/font.h"
#include "VRK/window.h"

namespace {

/** Fills a rectangle of the window's buffer, clipped to it. */
void fillRow(WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height, Pixel pixel) {
    // Clips by starting at 0 yet still ending at x + width: x = -3 with width 10 fills columns 0
    // to 6. A zero or negative size fills nothing.
    for (int32_t row = y < 0 ? 0 : y; row < y + height && row < w->height; ++row)
        for (int32_t col = x < 0 ? 0 : x; col < x + width && col < w->width; ++col)
            w->buffer[row * w->width + col] = pixel;
}

// Tests the four font pointers together, because the print functions call them with no further
// check.
bool fontsReady() { return gTextToBuffer && gTextHeight && gTextWidth && gTextFixedWidth; }

}  // namespace

// Refuses what does not fit instead of cutting it, except at the right edge under kPrintClipWidth.
// The root has no buffer, so printing to it does nothing.
void windowPrint(int32_t id, const char* text, int32_t width, int32_t x, int32_t y, uint32_t colorAndFlags) {
    WindowRecord* w = windowGet(id);
    if (!w || !w->buffer || !text || !fontsReady()) return;
    // Width 0 means as wide as the text measures. It is settled before the edge test, so a
    // measured width must fit too.
    if (width == 0) width = (colorAndFlags & kPrintAltWidth) ? gTextFixedWidth(text) : gTextWidth(text);
    if (x < 0 || y < 0) return;
    if (x + width > w->width) {
        if (!(colorAndFlags & kPrintClipWidth)) return;
        // In a window 200 wide, x = 150 with width 80 reaches 230, so the width is cut to 50; at x
        // = 200 nothing is left and the call ends.
        width = w->width - x;
        if (width <= 0) return;
    }
    int32_t height = gTextHeight();
    if (y + height > w->height) return;
    if (!(colorAndFlags & kPrintNoClear)) fillRow(w, x, y, width, height, static_cast<Pixel>(w->color));
    // The mask drops the show, no-clear and clip bits, which are handled here, and passes on the
    // colour bits and kPrintAltWidth (0x40000).
    gTextToBuffer(w->buffer + y * w->width + x, text, width, w->width, colorAndFlags & 0xFFFFFF);
    if (colorAndFlags & kPrintShowNow) windowDrawRect(id, ScreenRect{x, y, x + width, y + height});
}

int windowPrintLines(int32_t id, const char* const* lines, int32_t count, int32_t width, int32_t x, int32_t y,
                     uint32_t colorAndFlags) {
    WindowRecord* w = windowGet(id);
    if (!w || !w->buffer || !lines || !fontsReady()) return 0;
    int32_t height = gTextHeight();
    for (int32_t i = 0; i < count; ++i) {
        // The row follows from the index, so a line that windowPrint refuses still takes up its
        // height.
        int32_t lineY = y + i * height;
        if (lines[i] && lines[i][0]) {
            windowPrint(id, lines[i], width, x, lineY, colorAndFlags);
            continue;
        }
        // A null or empty line becomes a two-pixel separator, dark above light: with height 10 it
        // lies at lineY + 5 and lineY + 6.
        int32_t sepY = lineY + height / 2;
        // Width 0 has no text to measure here, so the separator runs to the window's right edge.
        int32_t sepWidth = width ? width : w->width - x;
        fillRow(w, x, sepY, sepWidth, 1, windowStandardColor(kRgb555DarkEdge));
        fillRow(w, x, sepY + 1, sepWidth, 1, windowStandardColor(kRgb555LightEdge));
    }
    return 0;
}
