// The thin device layer under the keyboard and the mouse.
#include "VRK/dinput.h"

#include <atomic>
#include <mutex>

#include "platform/sysinput.h"

namespace {

// Acquire flags and the batch of key events taken from the system layer but not yet handed out.
struct DeviceState {
    bool created = false;
    std::atomic<bool> mouseAcquired{false};
    std::atomic<bool> keyboardAcquired{false};
    std::mutex keyMutex;  // the local event array
    DiKeyEvent local[kDiKeyBufferSize];
    // Unread events are local[readPos] up to local[count - 1]; equal values mean the batch is used
    // up. Both change under keyMutex.
    int readPos = 0, count = 0;
};

DeviceState gDi;

}  // namespace

// Returns 1 only on the call that creates the layer; a repeat returns 0 and leaves the state
// alone.
int diInit() {
    if (gDi.created) return 0;
    gDi.created = true;
    gDi.mouseAcquired = false;
    gDi.keyboardAcquired = false;
    std::lock_guard<std::mutex> lock(gDi.keyMutex);
    gDi.readPos = gDi.count = 0;
    return 1;
}

void diExit() {
    gDi.keyboardAcquired = false;
    gDi.mouseAcquired = false;
    gDi.created = false;
}

int diAcquireMouse() {
    if (!gDi.created) return 0;
    // exchange returns the old flag, so only the call that turns it from false to true discards
    // motion.
    if (!gDi.mouseAcquired.exchange(true)) {
        int dx, dy, buttons;
        sysMouseRead(&dx, &dy, &buttons);  // motion made while released does not count
    }
    return 1;
}

int diUnacquireMouse() {
    if (!gDi.created) return 0;
    gDi.mouseAcquired = false;
    return 1;
}

int diAcquireKeyboard() {
    if (!gDi.created) return 0;
    if (!gDi.keyboardAcquired.exchange(true)) sysKeyFlush();  // the buffer starts empty
    return 1;
}

int diUnacquireKeyboard() {
    if (!gDi.created) return 0;
    gDi.keyboardAcquired = false;
    return 1;
}

// Acquires the mouse itself, so a read after diUnacquireMouse takes it again.
int diReadMouse(DiMouseState* state) {
    if (!state || !diAcquireMouse()) return 0;
    int dx, dy, buttons;
    sysMouseRead(&dx, &dy, &buttons);
    state->dx = dx;
    state->dy = dy;
    // Keeps the two lowest button bits: 7 becomes 3.
    state->buttons = buttons & 3;
    int x = 0, y = 0;
    state->absolute = sysMousePointer(&x, &y);
    state->x = x;
    state->y = y;
    return 1;
}

int diFlushKeyboard() {
    if (!diAcquireKeyboard()) return 0;
    sysKeyFlush();
    std::lock_guard<std::mutex> lock(gDi.keyMutex);
    gDi.readPos = gDi.count = 0;
    return 1;
}

// Unlike diReadMouse, this never acquires: it returns 0 until diAcquireKeyboard or diFlushKeyboard
// has run.
int diReadKey(DiKeyEvent* event) {
    if (!event || !gDi.created || !gDi.keyboardAcquired) return 0;
    std::lock_guard<std::mutex> lock(gDi.keyMutex);
    // Refills only once the batch is drained, so events keep their order; with 3 fetched, the next
    // 2 calls skip the system queue.
    if (gDi.readPos >= gDi.count) {
        gDi.readPos = gDi.count = 0;
        SysKeyEvent e;
        while (gDi.count < kDiKeyBufferSize && sysKeyNext(&e)) gDi.local[gDi.count++] = DiKeyEvent{e.key, e.pressed};
        if (gDi.count == 0) return 0;
    }
    *event = gDi.local[gDi.readPos++];
    return 1;
}
