// The game screen: its start-up.
#include "ui/gamescreen.h"

#include <cstring>
#include <mutex>

#include "VRK/mouse.h"
#include "VRK/pixel.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "core/arrays.h"
#include "platform/sysexit.h"
#include "ui/controlpanel.h"

namespace {

constexpr int16_t kMouseQueueGrowStep = 5;
/** Button changes the poll takes from the library per pass (the library keeps at most as
 *  many). */
constexpr int kButtonChangesPerPass = kMouseButtonEventQueue;

/** The queue and the button state last seen, under one lock. */
struct MouseQueue {
    std::mutex lock;
    Array<MouseEvent> events{kMouseQueueGrowStep};
    uint8_t lastButtons = 0;
};

MouseQueue& mouseQueue() {
    static MouseQueue queue;
    return queue;
}

/** Appends the events of one flags value; the caller holds the queue lock. */
void applyFlagsLocked(MouseQueue& q, int flags, int32_t x, int32_t y) {
    if (flags & kMouseLeftHeld) flags |= kMouseLeftPressed;
    if (flags & kMouseRightHeld) flags |= kMouseRightPressed;
    const auto seen = uint8_t(flags);
    if (seen == q.lastButtons) return;
    const auto ex = int16_t(x), ey = int16_t(y);
    const uint8_t changed = seen ^ q.lastButtons;
    if (changed & kMouseLeftPressed)
        q.events.append(MouseEvent{(seen & kMouseLeftPressed) ? kMouseLeftDown : kMouseLeftUp, ex, ey});
    if (changed & kMouseRightPressed)
        q.events.append(MouseEvent{(seen & kMouseRightPressed) ? kMouseRightDown : kMouseRightUp, ex, ey});
    q.lastButtons = seen;
}

}  // namespace

DrawTarget gScreenLayouts[kScreenLayoutCount][kLayoutRegionCount] = {};
intptr_t gScreenMainWindow = 0;

namespace {

/** The regions' rectangles from the table, not yet bound to a window. */
struct LayoutInit {
    LayoutInit() {
        for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
            for (int n = 0; n < kLayoutRegionCount; ++n) {
                const LayoutRect& r = kScreenLayoutTable[layout][n];
                gScreenLayouts[layout][n] = DrawTarget{r.left, r.top, r.right, r.bottom, kScreenWidth, 0, nullptr};
            }
        }
    }
};
const LayoutInit gLayoutInit;

int32_t gScreenWindow = -1;

}  // namespace

void QueueMouseEvent(const MouseEvent& event) {
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.events.append(event);
}

bool PopMouseEvent(MouseEvent* out) {
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.events.count() == 0) return false;
    if (out) *out = q.events[0];
    q.events.removeAt(0);
    return true;
}

void ClearMouseEvents() {
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.events.clear();
    q.lastButtons = 0;
}

uint8_t LastMouseButtons() {
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.lastButtons;
}

void ApplyMouseButtonFlags(int flags, int32_t x, int32_t y) {
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    applyFlagsLocked(q, flags, x, y);
}

void PollMouseButtons() {
    // What the library saw, read under the display mutex; the queue lock is taken only
    // after it is released.
    MouseButtonEvent changes[kButtonChangesPerPass];
    int count = 0;
    int flags = 0;
    int32_t x = 0, y = 0;
    {
        DisplayLock display;
        while (count < kButtonChangesPerPass && mouseTakeButtonChange(&changes[count])) ++count;
        flags = mouseGetButtons();
        mouseGetPosition(&x, &y);
    }
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    for (int i = 0; i < count; ++i) applyFlagsLocked(q, changes[i].state, changes[i].x, changes[i].y);
    applyFlagsLocked(q, flags, x, y);
}

DrawTarget* GetLayoutRegion(int region) {
    if (region < 0 || region >= kLayoutRegionCount) return nullptr;
    const int layout = gControlPanel.layout;
    if (layout < 0 || layout >= kScreenLayoutCount) return nullptr;
    return &gScreenLayouts[layout][region];
}

namespace {
/** The regions let go of the window's buffer when the program's exit handlers delete the
 *  window: nothing draws through a freed buffer, and a screen started again binds afresh. */
void unbindScreenRegions() {
    gScreenWindow = -1;
    gScreenMainWindow = 0;  // messages go to the system's box again
    for (auto& layout : gScreenLayouts)
        for (DrawTarget& region : layout) region.pixels = nullptr;
}
}  // namespace

int BindScreenRegions(int32_t window) {
    if (window < 0) return kStartScreenNoWindow;
    Pixel* buffer = windowGetBuffer(window);
    if (!buffer) return kStartScreenNoBuffer;
    sysAtExit(unbindScreenRegions);
    gScreenWindow = window;
    for (auto& layout : gScreenLayouts) {
        for (DrawTarget& region : layout) {
            region.window = window;
            // An empty region gets no pixels: its corner would lie before the buffer.
            region.pixels = region.left < 0 || region.top < 0
                                ? nullptr
                                : buffer + ptrdiff_t(region.top) * kScreenWidth + region.left;
        }
    }
    return kStartScreenOk;
}

int32_t GetScreenWindow() { return gScreenWindow; }

void ClearScreen() {
    const DrawTarget* screen = GetLayoutRegion(kRegionWholeScreen);
    if (!screen || !screen->pixels) return;
    std::memset(screen->pixels, 0, sizeof(Pixel) * size_t(screen->right) * size_t(screen->bottom));
    windowDraw(screen->window);
}
