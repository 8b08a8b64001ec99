// The installer build's debug window (see dialog.h); nothing in the game's build.
#include "VRK/dialog.h"

#if VRK_SETUP_BUILD

#include "VRK/buffer.h"
#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/window.h"

namespace {

constexpr int32_t kTextAreaWidth = 282;
constexpr int32_t kTextAreaHeight = 135;
constexpr int32_t kTitleWidth = 284;
constexpr int32_t kCloseButtonBottom = 178;
constexpr int32_t kScrollSpan = 133;  // rows below the first line that move up on a scroll
constexpr uint32_t kTransparentText = kPrintNoClear;

// The window's id, -1 while there is none, and the pen position in window pixels where the next
// character's top left corner goes.
struct DebugWindow {
    int32_t id = -1;
    int32_t x = kDebugTextLeft, y = kDebugTextTop;
    bool printing = false;  // a debug line printed while drawing one is dropped
};

DebugWindow gDebug;

// Creates and draws the window on first use. The id is stored only once creation succeeds, so
// after a failure the next print tries again; the pen starts at the top left of the text area.
bool open() {
    int32_t id = windowCreate(kDebugWindowX, kDebugWindowY, kDebugWindowWidth, kDebugWindowHeight,
                              kWindowColorDefault, kDebugWindowFlags);
    if (id < 0) return false;
    gDebug.id = id;
    WindowRecord* w = windowGet(id);
    const int32_t h = gTextHeight();
    windowDrawFrame(id);
    windowFill(id, 8, 8, kTitleWidth, h, kColorGrey);
    windowPrint(id, "Debug", 0, (kDebugWindowWidth - gTextWidth("Debug")) / 2, 8, kColorText | kTransparentText);
    dialogDrawBevel(w, 8, 8, kDebugWrapX, h + 8, false);
    windowFill(id, kDebugTextLeft, kDebugTextTop, kTextAreaWidth, kTextAreaHeight, kColorGrey);
    dialogDrawBevel(w, 8, 25, kDebugWrapX, h + 145, false);
    gDebug.x = kDebugTextLeft;
    gDebug.y = kDebugTextTop;
    const int32_t closeWidth = gTextWidth("Close") + kTextButtonExtraWidth;
    int32_t close = buttonCreateText(id, (kDebugWindowWidth - closeWidth) / 2, kCloseButtonBottom - h, -1, -1, -1, -1,
                                     "Close", 0);
    buttonSetCallbacks(close, nullptr, nullptr, nullptr, debugWindowClose);
    buttonCreate(id, 8, 8, kTitleWidth, h, -1, -1, -1, -1, nullptr, nullptr, nullptr, kButtonDragsWindow);
    return true;
}

/** Moves the text area up one line and clears the line the cursor comes to. */
void scrollUp(WindowRecord* w, int32_t h) {
    // Source and destination overlap, the source lying h rows lower. A font 133 or more pixels
    // high leaves no rows to move, so only the clearing below is done.
    if (kScrollSpan - h > 0)
        bufferCopy(w->buffer + (kDebugTextTop + h) * w->width + kDebugTextLeft, kTextAreaWidth, kScrollSpan - h,
                   w->width, w->buffer + kDebugTextTop * w->width + kDebugTextLeft, w->width);
    // The pen moves up with the text first, because the fill clears the line at the new pen
    // position.
    gDebug.y -= h;
    windowFill(gDebug.id, kDebugTextLeft, gDebug.y, kTextAreaWidth, h, kColorGrey);
}

}  // namespace

// Prints at the pen, wrapping character by character. Gives 0 when printed or dropped as a nested
// call, and -1 without window manager, font functions or window.
int debugWindowPrint(const char* text) {
    if (!windowIsStarted() || !gTextHeight || !gTextCharWidth || !gTextSpacing || !gTextWidth) return -1;
    if (gDebug.printing) return 0;
    // Set before open() so that a debug line printed during the drawing returns at once instead of
    // re-entering; both later exits clear it.
    gDebug.printing = true;
    if (gDebug.id < 0 && !open()) {
        gDebug.printing = false;
        return -1;
    }
    WindowRecord* w = windowGet(gDebug.id);
    const int32_t h = gTextHeight();
    // With a height of 0 scrollUp would not move the pen, and the scroll loop below could run
    // forever.
    for (const char* p = text ? text : ""; *p && h > 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const int32_t width = gTextCharWidth(c);
        if (c == '\n' || gDebug.x + width > kDebugWrapX) {
            gDebug.x = kDebugTextLeft;
            gDebug.y += h;
        }
        while (gDebug.y + h > kDebugScrollY) scrollUp(w, h);
        if (c == '\n') continue;
        const char one[2] = {static_cast<char>(c), '\0'};
        windowPrint(gDebug.id, one, 0, gDebug.x, gDebug.y, kColorText | kTransparentText);
        gDebug.x += width + gTextSpacing();
    }
    // The window is shown once, after the whole text is in its buffer.
    windowDraw(gDebug.id);
    gDebug.printing = false;
    return 0;
}

// Release callback of the Close button. With the id back at -1, the next print opens a fresh,
// empty window.
void debugWindowClose(int32_t, int32_t) {
    windowDelete(gDebug.id);
    gDebug.id = -1;
}

// Resets id, pen and printing flag without deleting the window, unlike debugWindowClose.
void debugWindowForget() { gDebug = DebugWindow{}; }

int32_t debugWindowId() { return gDebug.id >= 0 && windowGet(gDebug.id) ? gDebug.id : -1; }

void debugWindowCursor(int32_t* x, int32_t* y) {
    if (x) *x = gDebug.x;
    if (y) *y = gDebug.y;
}

#endif
