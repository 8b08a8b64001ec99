// The library's software mouse cursor.
#include "VRK/mouse.h"

#include <cstring>

#include "VRK/dinput.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/record.h"
#include "VRK/video.h"
#include "VRK/setuplib.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/systime.h"

namespace {

// Keeps the cursor's image, position and button state in gCursor and draws it over the windows.
// mousePoll reads the device and scales the motion; mouseApply, which playback calls too, moves
// the image, derives press, hold and release bits and queues events. Two rings carry those events
// to separate readers, mouseReadButtons and mouseTakeButtonChange. mouseInit has to run first, and
// polls are ignored until mouseShow makes the cursor visible. Functions holding the display mutex
// call others that take it, so it must let the same thread in again.
constexpr int kDefaultSize = 8;
constexpr int kDefaultHot = 1;
// The bits that mark a moment. Held bits are left out, so a button that merely stays down queues
// nothing between repeats.
constexpr int kEdgeBits = kMouseLeftPressed | kMouseRightPressed | kMouseLeftReleased | kMouseRightReleased;

// The default arrow: 1 outline, 15 fill, 0 transparent.
const uint8_t kDefaultPattern[kDefaultSize * kDefaultSize] = {
    1, 1,  1,  1,  1,  1,  1,  0,  //
    1, 15, 15, 15, 15, 15, 1,  0,  //
    1, 15, 15, 15, 15, 1,  1,  0,  //
    1, 15, 15, 15, 15, 1,  1,  0,  //
    1, 15, 15, 15, 15, 15, 1,  1,  //
    1, 15, 1,  1,  15, 15, 15, 1,  //
    1, 1,  1,  1,  1,  15, 15, 1,  //
    0, 0,  0,  0,  1,  1,  1,  1,  //
};
constexpr uint16_t kRgb555CursorOutline = 8456;

// The one cursor's state. Positions are stored for the image corner, so code that deals in hot
// spots adds or subtracts hotX and hotY.
struct CursorState {
    bool started = false;
    volatile int hidden = 1;
    int32_t x = 0, y = 0;  // the image's top-left corner
    const Pixel* image = nullptr;
    int32_t width = 0, height = 0, pitch = 0, hotX = 0, hotY = 0;
    Pixel transparent = 0;
    Pixel* save = nullptr;
    // The size save was allocated for, kept apart from width and height so that mouseSetShape can
    // tell whether the buffer still fits.
    int32_t saveWidth = 0, saveHeight = 0;
    const Pixel* frames = nullptr;
    int32_t frameCount = 0, frame = 0;
    uint32_t delay = 0, lastFrame = 0;
    // The device's own two button bits from the last poll; state below holds the mouseGetButtons
    // bits derived from them.
    int prevRaw = 0;
    int state = 0;
    uint32_t lastLeftPress = 0, lastRightPress = 0;
    double speed = 1.0;
    // Button events for the button layer, oldest first, so that every press and release
    // that any thread's poll saw reaches it once and in order.
    MouseButtonEvent events[kMouseButtonEventQueue] = {};
    int eventHead = 0, eventCount = 0;
    // Button changes for the screen service thread's reader, kept the same way.
    MouseButtonEvent changes[kMouseButtonEventQueue] = {};
    int changeHead = 0, changeCount = 0;
    int readState = 0;   // state bits of the event the button layer read last, until taken
    int takenState = 0;  // the bits mouseTakeButtonEdges gave last
    Pixel defaultImage[kDefaultSize * kDefaultSize] = {};
};

CursorState gCursor;

// Edges are inclusive: x 10 with width 8 gives 10 to 17.
ScreenRect cursorRect() {
    return ScreenRect{gCursor.x, gCursor.y, gCursor.x + gCursor.width - 1, gCursor.y + gCursor.height - 1};
}

// Only the hot spot is held on screen; the image may hang over the edge. With a 640 wide screen
// and hotX 1, x runs from -1 to 638.
void keepHotSpotOnScreen() {
    int32_t hx = gCursor.x + gCursor.hotX, hy = gCursor.y + gCursor.hotY;
    if (hx < 0) gCursor.x = -gCursor.hotX;
    if (hx > videoScreenWidth() - 1) gCursor.x = videoScreenWidth() - 1 - gCursor.hotX;
    if (hy < 0) gCursor.y = -gCursor.hotY;
    if (hy > videoScreenHeight() - 1) gCursor.y = videoScreenHeight() - 1 - gCursor.hotY;
}

void recolourDefault() {
    Pixel outline = windowStandardColor(kRgb555CursorOutline);
    Pixel fill = windowStandardColor(kRgb555White);
    Pixel clear = windowStandardColor(kRgb555Black);
    for (int i = 0; i < kDefaultSize * kDefaultSize; ++i)
        gCursor.defaultImage[i] = kDefaultPattern[i] == 1 ? outline : kDefaultPattern[i] == 15 ? fill : clear;
}

void animationStep() {
    if (!gCursor.frames || gCursor.frameCount <= 0) return;
    uint32_t now = sysTicks();
    // Unsigned subtraction keeps the interval right when the tick counter wraps.
    if (now - gCursor.lastFrame < gCursor.delay) return;
    gCursor.lastFrame = now;
    gCursor.frame = (gCursor.frame + 1) % gCursor.frameCount;
    // Frames lie one after another without gaps, so frame 3 of a 16 by 16 cursor starts 3 * 256 =
    // 768 pixels in. The frame advances while hidden too, but is drawn only when the cursor is
    // visible.
    gCursor.image = gCursor.frames + static_cast<size_t>(gCursor.frame) * gCursor.width * gCursor.height;
    if (!gCursor.hidden) mouseShow();
}

/** Appends an event to a ring of kMouseButtonEventQueue; a full ring merges it into the
 *  newest event, so the latest buttons are never lost. Under the display mutex. */
void ringAppend(MouseButtonEvent* ring, int head, int& count, MouseButtonEvent e) {
    if (count == kMouseButtonEventQueue) {
        // With head 5 and 32 events, the newest sits at (5 + 31) % 32 = 4.
        MouseButtonEvent& newest = ring[(head + count - 1) % kMouseButtonEventQueue];
        // The edges of the event being replaced are carried over, so a press merged with its
        // release still reports both. Position and raw buttons come from the later event.
        e.state |= newest.state & kEdgeBits;
        newest = e;
        return;
    }
    ring[(head + count) % kMouseButtonEventQueue] = e;
    ++count;
}

/** Queues a button event at the hot spot for the button layer and, when the buttons
 *  changed, for the screen reader. Under the display mutex. */
void queueButtonEvent(int raw, int state, bool changed) {
    const MouseButtonEvent e{gCursor.x + gCursor.hotX, gCursor.y + gCursor.hotY, raw, state};
    ringAppend(gCursor.events, gCursor.eventHead, gCursor.eventCount, e);
    if (changed) ringAppend(gCursor.changes, gCursor.changeHead, gCursor.changeCount, e);
}

void stopAnimation() {
    // A non-null frames pointer means animationStep is registered, so a still cursor has nothing
    // to remove.
    if (!gCursor.frames) return;
    gCursor.frames = nullptr;
    gCursor.frameCount = 0;
    inputRemoveBackgroundProcess(animationStep);
}

/** Button bits for one button from its previous state bits and whether it is down now. */
int buttonBits(int prevState, int pressedBit, int heldBit, int releasedBit, bool down, uint32_t now,
               uint32_t* lastPress) {
    // A released bit in prevState does not count as down, so a release lasts for one evaluation
    // and then gives 0.
    bool wasDown = (prevState & (pressedBit | heldBit)) != 0;
    if (wasDown && down) {
        int bits = heldBit;
        // A press at 1000 ms reports pressed. At 1250 the difference is not above 250, so only
        // held is set; at 1251 held and pressed are both set and the next repeat is timed from
        // there.
        if (now - *lastPress > kMouseRepeatMs) {
            bits |= pressedBit;
            *lastPress = now;
        }
        return bits;
    }
    if (wasDown) return releasedBit;
    if (down) {
        *lastPress = now;
        return pressedBit;
    }
    return 0;
}

}  // namespace

int mouseInit() {
    recolourDefault();
    gCursor.started = false;
    gCursor.hidden = 1;
    gCursor.state = gCursor.prevRaw = 0;
    gCursor.readState = gCursor.takenState = 0;
    mouseFlushButtonEvents();
    {
        DisplayLock lock;
        gCursor.changeHead = gCursor.changeCount = 0;
    }
    // started is still false here, so selecting the default shape draws nothing. It needs the
    // colours set by recolourDefault above.
    if (mouseSetShape(nullptr, 0, 0, 0, 0, 0, 0) != 0) return -1;
    if (!diAcquireMouse()) return -1;
    gCursor.started = true;
    gCursor.x = (videoScreenWidth() - 1) / 2;
    gCursor.y = (videoScreenHeight() - 1) / 2;
    return 0;
}

void mouseExit() {
    DisplayLock lock;
    diUnacquireMouse();
    stopAnimation();
    memFree(gCursor.save);
    gCursor.save = nullptr;
    // Zero sizes make the next mouseSetShape allocate a new save buffer, since no valid shape
    // matches them.
    gCursor.saveWidth = gCursor.saveHeight = 0;
    gCursor.width = gCursor.height = 0;
    gCursor.started = false;
    gCursor.hidden = 1;
}

int mouseSetShape(const Pixel* image, int32_t width, int32_t height, int32_t pitch, int32_t hotX, int32_t hotY,
                  uint32_t transparent) {
    DisplayLock lock;
    if (!image) {
        image = gCursor.defaultImage;
        width = height = pitch = kDefaultSize;
        hotX = hotY = kDefaultHot;
        transparent = windowStandardColor(kRgb555Black);
    }
    if (width <= 0 || height <= 0) return -1;
    bool wasShown = gCursor.started && !gCursor.hidden;
    // Hidden while the old size and position still hold, because mouseHide refreshes the rectangle
    // they describe.
    if (wasShown) mouseHide();
    if (width != gCursor.saveWidth || height != gCursor.saveHeight) {
        // The new buffer is obtained before the old one is freed, so running out of memory leaves
        // the previous cursor intact and visible again.
        auto* save = static_cast<Pixel*>(memAlloc(sizeof(Pixel) * width * height));
        if (!save) {
            if (wasShown) mouseShow();
            return -1;
        }
        memFree(gCursor.save);
        gCursor.save = save;
        gCursor.saveWidth = width;
        gCursor.saveHeight = height;
    }
    gCursor.image = image;
    gCursor.width = width;
    gCursor.height = height;
    gCursor.pitch = pitch;
    gCursor.transparent = static_cast<Pixel>(transparent);
    stopAnimation();
    // Keeps the hot spot where it was: going from hotX 1 to 5 moves the corner 4 pixels left.
    gCursor.x += gCursor.hotX - hotX;
    gCursor.y += gCursor.hotY - hotY;
    gCursor.hotX = hotX;
    gCursor.hotY = hotY;
    keepHotSpotOnScreen();
    if (wasShown) mouseShow();
    return 0;
}

int mouseSetAnimatedShape(const Pixel* frames, int32_t frameCount, int32_t firstFrame, int32_t width, int32_t height,
                          int32_t hotX, int32_t hotY, uint32_t transparent, uint32_t delayMs) {
    if (!frames || frameCount <= 0 || firstFrame < 0 || firstFrame >= frameCount) return -1;
    const Pixel* first = frames + static_cast<size_t>(firstFrame) * width * height;
    // This also stops an earlier animation, so the fields below are set afterwards and
    // animationStep is not registered twice. The pitch is the width because frames are packed.
    if (mouseSetShape(first, width, height, width, hotX, hotY, transparent) != 0) return -1;
    gCursor.frames = frames;
    gCursor.frameCount = frameCount;
    gCursor.frame = firstFrame;
    gCursor.delay = delayMs;
    gCursor.lastFrame = sysTicks();
    inputAddBackgroundProcess(animationStep);
    return 0;
}

void mouseShow() {
    if (!gCursor.started || !gCursor.image) return;
    DisplayLock lock;
    ScreenRect r = cursorRect();
    ScreenRect screen{0, 0, videoScreenWidth() - 1, videoScreenHeight() - 1}, on;
    if (rectIntersect(r, screen, &on) != 0) {
        // Nothing of the image is on screen, but the cursor still counts as shown, so polls keep
        // moving it.
        gCursor.hidden = 0;
        return;
    }
    // The part of the image cut off at the left and top. With x -1 and width 8, ox is 1 and 7
    // columns are drawn.
    int32_t ox = on.left - r.left, oy = on.top - r.top;
    int32_t w = on.right - on.left + 1, h = on.bottom - on.top + 1;
    // A hidden cursor has no old image beneath it, so its opaque pixels can go directly over the
    // screen.
    if (gCursor.hidden && gCursorBlitKeyed) {
        gCursorBlitKeyed(gCursor.image, gCursor.pitch, gCursor.height, ox, oy, w, h, on.left, on.top,
                         gCursor.transparent);
    } else if (gCursor.save && gCursorBlit) {
        // A visible cursor is redrawn by composing the windows and the image in save first, so the
        // screen gets the finished picture in one blit. Rows in save are w pixels apart, the
        // clipped width, not saveWidth.
        windowComposeUnderCursor(on, gCursor.save);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                Pixel p = gCursor.image[(oy + y) * gCursor.pitch + ox + x];
                if (p != gCursor.transparent) gCursor.save[y * w + x] = p;
            }
        gCursorBlit(gCursor.save, w, h, 0, 0, w, h, on.left, on.top);
    }
    gCursor.hidden = 0;
}

void mouseHide() {
    if (!gCursor.started || gCursor.hidden) return;
    DisplayLock lock;
    // Set before the refresh, so that mouseIsHidden already answers 1 while the windows are
    // redrawn.
    gCursor.hidden = 1;
    windowRefreshScreenRect(cursorRect());
}

void mousePoll() {
    if (!gAppActive) return;
    DisplayLock lock;
    // Tested under the mutex, since mouseExit clears started while holding it.
    if (!gCursor.started || gCursor.hidden) return;
    DiMouseState s{0, 0, 0};
    // A failed read counts as no motion and both buttons up, so a button that was held gets its
    // release.
    if (!diReadMouse(&s)) s = DiMouseState{0, 0, 0};
    // The cast drops fractions: a motion of 3 at speed 0.5 moves the cursor 1 pixel.
    int32_t dx = static_cast<int32_t>(s.dx * gCursor.speed), dy = static_cast<int32_t>(s.dy * gCursor.speed);
    if (s.absolute) {
        // The desktop pointer's place: the hot spot goes exactly there, whatever the speed.
        dx = s.x - (gCursor.x + gCursor.hotX);
        dy = s.y - (gCursor.y + gCursor.hotY);
    }
    if (recordIsPlaying()) {
        if (recordLiveMouse(dx != 0 || dy != 0, s.buttons != 0)) return;
        // During playback live input is ignored unless it asks for a stop. Passing the previous
        // buttons with no motion lets a played press go on to held and repeat.
        dx = dy = 0;
        s.buttons = gCursor.prevRaw;
    }
    mouseApply(dx, dy, s.buttons);
}

void mouseApply(int32_t dx, int32_t dy, int32_t raw) {
    DisplayLock lock;
    if (!gCursor.started || gCursor.hidden) return;
    bool moved = dx != 0 || dy != 0;
    bool changed = raw != gCursor.prevRaw;
    // Holds and repeats are not recorded; only motion and button changes are, and playback derives
    // the rest again.
    if ((moved || changed) && recordIsRecording()) recordAppendMouse(dx, dy, raw);
    // Reached on the poll after a release, where it clears the released bit. A button still down
    // goes on below, because its repeat needs timing.
    if (!moved && !changed && raw == 0) {
        gCursor.state = 0;
        gCursor.prevRaw = raw;
        return;
    }
    uint32_t now = sysTicks();
    int prev = gCursor.state;
    int state = buttonBits(prev, kMouseLeftPressed, kMouseLeftHeld, kMouseLeftReleased, (raw & 1) != 0, now,
                           &gCursor.lastLeftPress);
    state |= buttonBits(prev, kMouseRightPressed, kMouseRightHeld, kMouseRightReleased, (raw & 2) != 0, now,
                        &gCursor.lastRightPress);
    gCursor.state = state;
    gCursor.prevRaw = raw;
    if (moved) {
        ScreenRect old = cursorRect();
        gCursor.x += static_cast<int16_t>(dx);
        gCursor.y += static_cast<int16_t>(dy);
        keepHotSpotOnScreen();
        // The old place is restored before the image is drawn at the new one; the other way round
        // would wipe the overlap.
        windowRefreshScreenRect(old);
        mouseShow();
    }
    // Queued after the move, so the event carries the hot spot's new position. A repeat has edge
    // bits but no change, so it reaches the button layer's ring alone.
    if (changed || (state & kEdgeBits)) queueButtonEvent(raw, state, changed);
}

void mouseGetPosition(int32_t* x, int32_t* y) {
    if (x) *x = gCursor.x + gCursor.hotX;
    if (y) *y = gCursor.y + gCursor.hotY;
}

void mouseSetPosition(int32_t x, int32_t y) {
    if (x < 0) x = 0;
    if (x > videoScreenWidth() - 1) x = videoScreenWidth() - 1;
    if (y < 0) y = 0;
    if (y > videoScreenHeight() - 1) y = videoScreenHeight() - 1;
    // Changes the stored position without drawing. playSync puts mouseHide and mouseShow around
    // the call so that no image stays at the old place.
    gCursor.x = x - gCursor.hotX;
    gCursor.y = y - gCursor.hotY;
}

int mouseGetButtons() { return gCursor.state; }

int mouseIsHidden() { return gCursor.hidden; }

int mouseIsInitialized() { return gCursor.started ? 1 : 0; }

void mouseReadButtons(int32_t* x, int32_t* y, int32_t* state) {
    DisplayLock lock;
    // The answer when the ring is empty. Its state of 0 also clears readState, so an old edge is
    // not reported again.
    MouseButtonEvent e{gCursor.x + gCursor.hotX, gCursor.y + gCursor.hotY, gCursor.prevRaw, 0};
    if (gCursor.eventCount > 0) {
        e = gCursor.events[gCursor.eventHead];
        gCursor.eventHead = (gCursor.eventHead + 1) % kMouseButtonEventQueue;
        --gCursor.eventCount;
    }
    gCursor.readState = e.state;
    if (x) *x = e.x;
    if (y) *y = e.y;
    // Callers get the raw device bits here; the press and release bits go through
    // mouseTakeButtonEdges.
    if (state) *state = e.raw;
}

int mouseTakeButtonChange(MouseButtonEvent* out) {
    DisplayLock lock;
    if (gCursor.changeCount == 0) return 0;
    if (out) *out = gCursor.changes[gCursor.changeHead];
    gCursor.changeHead = (gCursor.changeHead + 1) % kMouseButtonEventQueue;
    --gCursor.changeCount;
    return 1;
}

void mouseFlushButtonEvents() {
    DisplayLock lock;
    // The changes ring is left alone, since it belongs to the other reader; mouseInit empties that
    // one itself.
    gCursor.eventHead = gCursor.eventCount = 0;
}

int mouseCursorTouches(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!gCursor.started) return 0;
    ScreenRect r = cursorRect();
    // Tests the whole image rectangle with inclusive edges, transparent pixels included, whether
    // or not the cursor is hidden.
    return (r.left <= right && left <= r.right && r.top <= bottom && top <= r.bottom) ? 1 : 0;
}

int mouseHotSpotIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!gCursor.started) return 0;
    int32_t hx = gCursor.x + gCursor.hotX, hy = gCursor.y + gCursor.hotY;
    return (hx >= left && hx <= right && hy >= top && hy <= bottom) ? 1 : 0;
}

void mouseGetCursorRect(ScreenRect* out) {
    if (out) *out = cursorRect();
}

int mouseTakeButtonEdges() {
    DisplayLock lock;
    // A second call before the next mouseReadButtons gives 0, and mouseLastButtonEvent then gives
    // 0 as well.
    gCursor.takenState = gCursor.readState;
    gCursor.readState = 0;
    return gCursor.takenState;
}

int mouseLastButtonEvent() { return gCursor.takenState; }

#if VRK_SETUP_BUILD
// The installer's build lets the program scale the device's motion.
void mouseSetSpeed(double factor) {
    // Both limits are excluded; a factor outside them leaves the speed as it was.
    if (factor > 0.0 && factor < 2.0) gCursor.speed = factor;
}

double mouseGetSpeed() { return gCursor.speed; }
#endif
