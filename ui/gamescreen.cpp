#include "ui/gamescreen.h"

#include <mutex>

#include "VRK/pixel.h"
#include "core/arrays.h"

namespace {

constexpr int16_t kMouseQueueGrowStep = 5;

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

/** The layout table: region 0 is the whole screen in every layout, the rest empty, until
 *  the screen start-up fills in the layouts' rectangles and binds them to its window. */
struct LayoutTable {
    DrawTarget regions[kScreenLayoutCount][kLayoutRegionCount];
    LayoutTable() {
        for (auto& layout : regions) {
            for (DrawTarget& region : layout) region = DrawTarget{-1, -1, -1, -1, kScreenWidth, 0, nullptr};
            layout[0] = DrawTarget{0, 0, kScreenWidth, kScreenHeight, kScreenWidth, 0, nullptr};
        }
    }
};
LayoutTable gLayouts;
/** The current layout (the control panel chooses it). */
constexpr int kCurrentLayout = 0;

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

void SetLastMouseButtons(uint8_t buttons) {
    MouseQueue& q = mouseQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.lastButtons = buttons;
}

DrawTarget* GetLayoutRegion(int region) {
    if (region < 0 || region >= kLayoutRegionCount) return nullptr;
    return &gLayouts.regions[kCurrentLayout][region];
}
