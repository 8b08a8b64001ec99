// The input event queues.
#include "platform/sysinput.h"

#include "platform/sysexit.h"

#include <SDL.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/keymap.h"
#include "platform/sysdisplay.h"
#include "platform/sysvideo_internal.h"

namespace {

constexpr size_t kMaxQueuedKeys = 1024;     // far more than a player can type between polls
constexpr size_t kMaxQueuedWindowEvents = 64;

std::mutex gInputMutex;  // guards every queue and the mouse state
std::deque<SysKeyEvent> gKeys;
std::deque<SysWindowEvent> gWindowEvents;
int gMouseDx = 0, gMouseDy = 0;
int gMouseDown = 0;     // buttons down now
int gMouseLatched = 0;  // buttons that went down since the last read
std::atomic<int> gLockOverride{-1};

const std::thread::id kLoadThread = std::this_thread::get_id();
std::atomic<bool> gPumpSeen{false};
std::thread::id gPumpThread;

SDL_Window* gWatchedWindow = nullptr;
bool gRelativeMouse = false;
// In a window the game's cursor stands where the desktop pointer is: motion events only
// mark that the pointer moved, and the pump then maps its place into the frame.
bool gPointerMoved = false;
bool gPointerFresh = false;  // a mapped place waits for sysMousePointer
int gPointerX = 0, gPointerY = 0;

void pushKey(uint8_t key, bool pressed) {
    if (key == 0 || gKeys.size() >= kMaxQueuedKeys) return;
    gKeys.push_back({key, pressed});
}

void pushWindowEvent(SysWindowEventKind kind) {
    if (gWindowEvents.size() >= kMaxQueuedWindowEvents) return;
    gWindowEvents.push_back({kind});
}

void mouseButton(int button, bool pressed) {
    int bit = 1 << button;
    if (pressed) {
        gMouseDown |= bit;
        gMouseLatched |= bit;
    } else {
        gMouseDown &= ~bit;
    }
}

/** Relative motion, as an exclusive mouse behaves, only for a full-screen window that has
 *  the focus; a window on the desktop follows the desktop pointer and never holds it. */
void setRelativeMouse(bool on) {
    if (on && gWatchedWindow && !(SDL_GetWindowFlags(gWatchedWindow) & SDL_WINDOW_FULLSCREEN)) on = false;
    if (on == gRelativeMouse || !sysDisplayIsReal()) return;
    gRelativeMouse = SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0 && on;
}

/** Takes the desktop pointer's place into the frame once a pump saw it move. */
void mapPointer() {
    if (!gPointerMoved) return;
    gPointerMoved = false;
    if (gRelativeMouse || !gWatchedWindow) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    int fx = 0, fy = 0;
    if (!sysDisplayPointerToFrame(x, y, &fx, &fy)) return;
    std::lock_guard<std::mutex> lock(gInputMutex);
    gPointerX = fx;
    gPointerY = fy;
    gPointerFresh = true;
}

void handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) break;  // the library repeats held keys itself
        pushKey(sysKeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        if (gRelativeMouse) {
            gMouseDx += e.motion.xrel;
            gMouseDy += e.motion.yrel;
        } else {
            gPointerMoved = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) mouseButton(0, e.type == SDL_MOUSEBUTTONDOWN);
        if (e.button.button == SDL_BUTTON_RIGHT) mouseButton(1, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            pushWindowEvent(SysWindowEventKind::Activate);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pushWindowEvent(SysWindowEventKind::Deactivate);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            pushWindowEvent(SysWindowEventKind::Paint);
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        pushWindowEvent(SysWindowEventKind::Close);
        break;
    default:
        break;
    }
}

}  // namespace

void sysVideoWindowOpened(SDL_Window* window) { gWatchedWindow = window; }

void sysVideoWindowClosed() {
    gWatchedWindow = nullptr;
    gRelativeMouse = false;
    gPointerMoved = false;
}

void sysPumpEvents() {
    if (!gPumpSeen.exchange(true)) gPumpThread = std::this_thread::get_id();
    // No lock is held while SDL talks to the display: a lost display ends the program from
    // inside SDL_PollEvent, and the exit handlers take these locks.
    SDL_Event e;
    while ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && !sysDisplayLost() && SDL_PollEvent(&e)) {
        {
            std::lock_guard<std::mutex> lock(gInputMutex);
            handleSdlEvent(e);
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setRelativeMouse(true);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setRelativeMouse(false);
    }
    mapPointer();
    sysDisplayPresent();
    // A quit signal closes the window once, as the window's own close button does.
    static bool quitDelivered = false;
    if (sysQuitSignalled() && !quitDelivered) {
        quitDelivered = true;
        std::lock_guard<std::mutex> lock(gInputMutex);
        pushWindowEvent(SysWindowEventKind::Close);
    }
}

bool sysIsMainThread() {
    auto self = std::this_thread::get_id();
    return gPumpSeen.load() ? self == gPumpThread : self == kLoadThread;
}

bool sysKeyNext(SysKeyEvent* event) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    if (gKeys.empty()) return false;
    if (event) *event = gKeys.front();
    gKeys.pop_front();
    return true;
}

void sysKeyFlush() {
    std::lock_guard<std::mutex> lock(gInputMutex);
    gKeys.clear();
}

int sysKeyLockState() {
    int forced = gLockOverride.load();
    if (forced >= 0) return forced;
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) return 0;
    SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_CAPS) ? 1 : 0) | ((mod & KMOD_NUM) ? 2 : 0) | ((mod & KMOD_SCROLL) ? 4 : 0);
}

void sysMouseRead(int* dx, int* dy, int* buttons) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    if (dx) *dx = gMouseDx;
    if (dy) *dy = gMouseDy;
    if (buttons) *buttons = gMouseDown | gMouseLatched;
    gMouseDx = gMouseDy = 0;
    gMouseLatched = 0;
}

bool sysMousePointer(int* x, int* y) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    if (!gPointerFresh) return false;
    gPointerFresh = false;
    if (x) *x = gPointerX;
    if (y) *y = gPointerY;
    return true;
}

void sysInjectMousePointer(int x, int y) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    gPointerX = x;
    gPointerY = y;
    gPointerFresh = true;
}

bool sysWindowEventNext(SysWindowEvent* event) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    if (gWindowEvents.empty()) return false;
    if (event) *event = gWindowEvents.front();
    gWindowEvents.pop_front();
    return true;
}

void sysInjectKey(uint8_t key, bool pressed) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    pushKey(key, pressed);
}

void sysInjectMouseMotion(int dx, int dy) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    gMouseDx += dx;
    gMouseDy += dy;
}

void sysInjectMouseButton(int button, bool pressed) {
    if (button < 0 || button > 1) return;
    std::lock_guard<std::mutex> lock(gInputMutex);
    mouseButton(button, pressed);
}

void sysInjectWindowEvent(SysWindowEventKind kind) {
    std::lock_guard<std::mutex> lock(gInputMutex);
    pushWindowEvent(kind);
}

void sysInjectLockState(int state) { gLockOverride.store(state); }

void sysInputReset() {
    std::lock_guard<std::mutex> lock(gInputMutex);
    gKeys.clear();
    gWindowEvents.clear();
    gMouseDx = gMouseDy = gMouseDown = gMouseLatched = 0;
    gPointerFresh = false;
}
