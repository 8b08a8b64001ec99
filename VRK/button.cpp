// Buttons and radio groups of the library's windows.
#include "VRK/button.h"

#include <cstring>

#include "VRK/buffer.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"

namespace {

/** Mouse events of one check, derived from the raw buttons (mouseGetButtons bits). */
constexpr int kLeftPress = kMouseLeftPressed, kRightPress = kMouseRightPressed;
constexpr int kLeftHeld = kMouseLeftHeld, kRightHeld = kMouseRightHeld;
constexpr int kLeftRelease = kMouseLeftReleased, kRightRelease = kMouseRightReleased;
constexpr int kRawLeft = 1, kRawRight = 2;

/** Text button layout: text offsets of the up and down images. */
constexpr int32_t kTextUpX = 8, kTextUpY = 3, kTextDownX = 9, kTextDownY = 4;

/** A callback chosen during a check; run when the check is over, so that a callback sees
 *  (and may change) finished button states. */
struct PendingCall {
    // One of callback and refusal is set and the other is null. A refusal takes just the id, so
    // its code is stored as -1.
    ButtonCallback callback;
    ButtonRefusalFn refusal;
    int32_t id, code;
};
// A radio press can queue a release for each other member of the group plus the pressed button's
// own call, which fits here. Calls beyond the limit are dropped by the queue functions.
constexpr int kMaxPendingCalls = kButtonGroupMembers + 4;

// State shared by successive checks, as opposed to the hover and armed buttons, which live in each
// window record. A group slot whose memberCount is 0 is free.
struct ButtonLayer {
    int32_t lastWindow = -1;  // the window that handled the mouse last
    int prevRaw = 0;          // the raw buttons of the previous check
    ButtonGroup groups[kButtonGroups] = {};
    PendingCall calls[kMaxPendingCalls] = {};
    int callCount = 0;
    int32_t dragWindow = -1;  // a drag chosen by the check, run once the mutex is released
    int32_t dragButton = -1;
};

ButtonLayer gLayer;

// Events are edges against the previous check, so one snapshot is taken per check and handed to
// the windows in turn.
struct MouseSnapshot {
    int32_t x, y;  // hot spot, screen coordinates
    int events;
};

void queueCall(ButtonCallback callback, int32_t id, int32_t code) {
    if (callback && gLayer.callCount < kMaxPendingCalls) gLayer.calls[gLayer.callCount++] = {callback, nullptr, id, code};
}

void queueRefusal(ButtonRefusalFn refusal, int32_t id) {
    if (refusal && gLayer.callCount < kMaxPendingCalls) gLayer.calls[gLayer.callCount++] = {nullptr, refusal, id, -1};
}

// Runs with the display mutex still held by the check, after a window has finished its reaction.
void runCalls() {
    PendingCall calls[kMaxPendingCalls];
    int count = gLayer.callCount;
    std::memcpy(calls, gLayer.calls, sizeof(PendingCall) * count);
    // The queue is copied and emptied before the first call, so a callback that starts another
    // check fills a fresh queue and does not repeat or overwrite the calls still to run.
    gLayer.callCount = 0;
    for (int i = 0; i < count; ++i) {
        if (calls[i].callback) calls[i].callback(calls[i].id, calls[i].code);
        if (calls[i].refusal) calls[i].refusal(calls[i].id);
    }
}

/** The code a button gives with its callback: the callback is queued, and the code stays
 *  for inputPoll only with kButtonCodeWithCallback. */
int32_t deliver(const ButtonRecord* b, ButtonCallback callback, int32_t code) {
    // Without a callback the code goes straight to the caller of the check. With one, the callback
    // receives it and the caller gets kInputNone unless the flag asks for both.
    if (!callback) return code;
    queueCall(callback, b->id, code);
    return (b->flags & kButtonCodeWithCallback) ? code : kInputNone;
}

bool isToggle(const ButtonRecord* b) { return (b->flags & kButtonToggle) != 0; }
bool isEnabled(const ButtonRecord* b) { return !(b->flags & kButtonDisabled); }

// The right edge is inclusive, hence the + 1: left 10 and right 29 make 20 pixels. This is also
// the row pitch of the button's images.
int32_t buttonWidth(const ButtonRecord* b) { return b->rect.right - b->rect.left + 1; }

bool contains(const ButtonRecord* b, int32_t x, int32_t y) {
    return x >= b->rect.left && x <= b->rect.right && y >= b->rect.top && y <= b->rect.bottom;
}

/** The image for a look: a toggle that is down shows down for up, a disabled button its
 *  disabled image (the normal one when it has none). */
const Pixel* imageFor(const ButtonRecord* b, int32_t look) {
    // The switch to the down look happens here and not in b->look, so callers can draw a toggle as
    // up without asking for its state. The hover look is not switched.
    if (look == kButtonLookUp && isToggle(b) && (b->flags & kButtonDown)) look = kButtonLookDown;
    const Pixel* normal = look == kButtonLookDown ? b->down : look == kButtonLookHover ? b->hover : b->up;
    if (!isEnabled(b)) {
        const Pixel* disabled = look == kButtonLookDown    ? b->disabledDown
                                : look == kButtonLookHover ? b->disabledHover
                                                           : b->disabledUp;
        if (disabled) return disabled;
    }
    return normal;
}

/** Copies the button's image into its window's buffer, cut to clip (window coordinates). */
void paintButton(WindowRecord* w, ButtonRecord* b, const ScreenRect& clip) {
    const Pixel* image = imageFor(b, b->look);
    if (!image || !w->buffer) return;
    ScreenRect area;
    // A nonzero result means that the two rectangles do not meet, so nothing is painted and
    // b->current stays as it was.
    if (rectIntersect(b->rect, clip, &area) != 0) return;
    int32_t pitch = buttonWidth(b);
    bool transparent = (b->flags & kButtonTransparent) != 0;
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        // Skips the image rows and columns cut off by the clip. A button 20 wide at (10, 5),
        // clipped to start at (13, 7), begins at image pixel 2 x 20 + 3 = 43.
        const Pixel* source = image + (y - b->rect.top) * pitch + (area.left - b->rect.left);
        Pixel* dest = w->buffer + y * w->width + area.left;
        for (int32_t x = 0; x <= area.right - area.left; ++x)
            if (!transparent || source[x] != 0) dest[x] = source[x];
    }
    b->current = image;
}

/** Draws the button in a look: into the buffer, and on screen when show is set. A look
 *  without an image draws nothing and leaves the button as it was. */
void drawButton(WindowRecord* w, ButtonRecord* b, int32_t look, bool show) {
    int32_t old = b->look;
    // The new look is stored before painting because paintButton picks its image from b->look. The
    // old one is put back when there is no image for it.
    b->look = look;
    if (!imageFor(b, look)) {
        b->look = old;
        return;
    }
    paintButton(w, b, b->rect);
    // The whole button rectangle is shown through the window, so the buffer has to be painted
    // first.
    if (show) windowDrawRect(w->id, b->rect);
}

/** The look a button rests in when the mouse is not on it (a down toggle shows down). */
void drawResting(WindowRecord* w, ButtonRecord* b) { drawButton(w, b, kButtonLookUp, true); }

/** The button loses the hover: its exit code (none when disabled), redrawn resting. */
int32_t loseHover(WindowRecord* w, ButtonRecord* h) {
    // The hover is cleared here but the exit callback is not queued; callers pass the result on to
    // exitDelivery for that.
    int32_t code = isEnabled(h) ? h->exitCode : kInputNone;
    w->hoverButton = nullptr;
    drawResting(w, h);
    return code;
}

/** The code of a lost hover, with the exit callback (run with -1 when there is no code). */
int32_t exitDelivery(ButtonRecord* h, int32_t code) {
    if (!isEnabled(h)) return kInputNone;
    return deliver(h, h->onExit, code);
}

WindowRecord* windowAt(int slot) { return windowGet(windowAtSlot(slot)); }

// Takes the button out of its group and keeps the group's count of down buttons right. Without a
// group it does nothing, so deletion and regrouping can call it freely.
void leaveGroup(ButtonRecord* b) {
    ButtonGroup* g = b->group;
    if (!g) return;
    for (int32_t i = 0; i < g->memberCount; ++i) {
        if (g->members[i] != b) continue;
        // Closes the gap so that members stay packed: removing index 1 of 4 moves the two pointers
        // behind it.
        std::memmove(&g->members[i], &g->members[i + 1], sizeof(ButtonRecord*) * (g->memberCount - i - 1));
        --g->memberCount;
        break;
    }
    if ((b->flags & kButtonDown) && g->numDown > 0) --g->numDown;
    // Clearing the last member's group also resets its limit and refusal callback, and makes the
    // slot available to buttonGroupCreate.
    if (g->memberCount == 0) *g = ButtonGroup{};
    b->group = nullptr;
    // The radio flag means something only inside a group; left set, it would make the button
    // release its partners in a plain group it joins later.
    b->flags &= ~kButtonRadio;
}

/** The group check before a button goes down; true and the button marked down, or false
 *  (refused, the refusal callback queued). */
bool goDown(ButtonRecord* b) {
    ButtonGroup* g = b->group;
    if (g) {
        // A radio button is never refused: the members that are down are released first, each
        // redrawn and its release callback queued. Their release codes go to those callbacks alone
        // and are not returned by the check.
        if (b->flags & kButtonRadio) {
            for (int32_t i = 0; i < g->memberCount; ++i) {
                ButtonRecord* m = g->members[i];
                if (m == b || !(m->flags & kButtonDown)) continue;
                // The flag is cleared before drawing, since imageFor would otherwise still choose
                // the down image for a toggle.
                m->flags &= ~kButtonDown;
                if (g->numDown > 0) --g->numDown;
                int32_t partnerWindow = -1;
                // Group members may sit in different windows, so the window to redraw is looked up
                // for each one.
                buttonFind(m->id, &partnerWindow);
                if (WindowRecord* pw = windowGet(partnerWindow)) drawButton(pw, m, kButtonLookUp, true);
                queueCall(m->onRelease, m->id, m->releaseCode);
            }
        } else if (g->numDown >= g->maxDown) {
            queueRefusal(g->refusal, b->id);
            return false;
        }
        // A button that is already down has been counted, so numDown rises just on the change from
        // up to down.
        if (!(b->flags & kButtonDown)) ++g->numDown;
    }
    b->flags |= kButtonDown;
    return true;
}

void goUp(ButtonRecord* b) {
    // Returning early for a button that is up keeps the group's count from being lowered twice.
    if (!(b->flags & kButtonDown)) return;
    b->flags &= ~kButtonDown;
    if (b->group && b->group->numDown > 0) --b->group->numDown;
}

void freeImages(ButtonRecord* b) {
    // Images passed to buttonCreate belong to the caller; those made by buttonCreateText belong to
    // the button. The disabled images are not freed here in either case.
    if (b->flags & kButtonCallerImages) return;
    const Pixel* owned[3] = {b->up, b->down, b->hover};
    for (int i = 0; i < 3; ++i) {
        bool seen = false;
        // One image may serve several looks, so a pointer met earlier in the array is skipped and
        // each block is freed once.
        for (int j = 0; j < i; ++j) seen = seen || owned[j] == owned[i];
        if (owned[i] && !seen) memFree(const_cast<Pixel*>(owned[i]));
    }
}

void unlinkAndFree(WindowRecord* w, ButtonRecord* b) {
    if (b->previous)
        b->previous->next = b->next;
    else
        w->buttons = b->next;
    if (b->next) b->next->previous = b->previous;
    // The window's hover and armed pointers are cleared before the record is freed, because the
    // next check reads them.
    if (w->hoverButton == b) w->hoverButton = nullptr;
    if (w->armedButton == b) w->armedButton = nullptr;
    // Has to come before memFree: the group would otherwise keep a pointer to a freed record, and
    // the button's flags are needed to correct numDown.
    leaveGroup(b);
    freeImages(b);
    memFree(b);
}

// Gives the lowest id that no button has: with 1, 2 and 4 in use the result is 3. The id of a
// deleted button is therefore given out again, so callers should not keep ids past deletion.
int32_t freeButtonId() {
    int32_t id = 1;
    while (buttonFind(id, nullptr)) ++id;
    return id;
}

/** Links a new button into its window and draws it. The id, or -1. */
int32_t addButton(WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height, const int32_t codes[4],
                  const Pixel* up, const Pixel* down, const Pixel* hover, uint32_t flags) {
    auto* b = static_cast<ButtonRecord*>(memAlloc(sizeof(ButtonRecord)));
    if (!b) return -1;
    *b = ButtonRecord{};
    // The down state and the options on how a toggle switches are dropped for plain buttons, which
    // go down only while pressed.
    if (!(flags & kButtonToggle)) flags &= ~(kButtonToggleOnPress | kButtonStayDown | kButtonDown);
    // Radio behaviour needs a group, so the flag is set by buttonMakeRadioGroup and not accepted
    // from the caller.
    flags &= ~kButtonRadio;
    b->id = freeButtonId();
    b->flags = flags;
    // Right and bottom are inclusive: x 10 with width 20 gives right 29.
    b->rect = ScreenRect{x, y, x + width - 1, y + height - 1};
    b->enterCode = codes[0];
    b->exitCode = codes[1];
    b->pressCode = codes[2];
    b->releaseCode = codes[3];
    b->rightPressCode = b->rightReleaseCode = kInputNone;
    b->up = up;
    b->down = down;
    b->hover = hover;
    b->look = kButtonLookUp;
    // New buttons go to the front of the list. The mouse search walks from the front and
    // buttonPaintWindow paints from the back, so where buttons overlap the newest is both on top
    // and first to react.
    b->next = w->buttons;
    if (w->buttons) w->buttons->previous = b;
    w->buttons = b;
    // Drawn as up, yet a toggle created with kButtonDown shows its down image, because imageFor
    // switches it.
    drawButton(w, b, kButtonLookUp, true);
    return b->id;
}

bool fits(const WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The sums are exclusive ends: in a window 100 wide, a button 20 wide fits up to x 80.
    return width > 0 && height > 0 && x >= 0 && y >= 0 && x + width <= w->width && y + height <= w->height;
}

// Ids of 0 and below are refused, in line with the searches and checks, which begin at slot 1.
WindowRecord* userWindow(int32_t id) { return id > 0 && windowIsStarted() ? windowGet(id) : nullptr; }

MouseSnapshot readMouse() {
    int32_t x = 0, y = 0, raw = 0;
    mouseReadButtons(&x, &y, &raw);
    int prev = gLayer.prevRaw, events = 0;
    // Compares the button now and at the previous check: down now but not before is a press, down
    // both times is held, down just before is a release, and up both times adds no event.
    if (raw & kRawLeft)
        events |= (prev & kRawLeft) ? kLeftHeld : kLeftPress;
    else if (prev & kRawLeft)
        events |= kLeftRelease;
    if (raw & kRawRight)
        events |= (prev & kRawRight) ? kRightHeld : kRightPress;
    else if (prev & kRawRight)
        events |= kRightRelease;
    // From here on a button that is still down counts as held, so a second call in the same check
    // would lose the press.
    gLayer.prevRaw = raw;
    return MouseSnapshot{x, y, events};
}

/** Step 7 of a check: the enabled button under the hot spot reacts to the events. Sets the
 *  chosen code and callback; returns the button (or null when none is under the mouse). */
ButtonRecord* reactOnButton(WindowRecord* w, ButtonRecord* start, const MouseSnapshot& s, int32_t lx, int32_t ly,
                            int32_t* code, ButtonCallback* callback, bool* chosen) {
    ButtonRecord* b = nullptr;
    // The search starts at the hovered button when there is one, so it keeps the mouse even if
    // another button nearer the front covers the spot. Disabled buttons are passed over, which
    // lets an enabled one behind them react.
    for (ButtonRecord* c = start ? start : w->buttons; c; c = c->next)
        if (isEnabled(c) && contains(c, lx, ly)) {
            b = c;
            break;
        }
    if (!b) return nullptr;
    auto choose = [&](int32_t theCode, ButtonCallback theCallback) {
        *code = theCode;
        *callback = theCallback;
        *chosen = true;
    };
    bool press = (s.events & (kLeftPress | kRightPress)) != 0;
    bool release = (s.events & (kLeftRelease | kRightRelease)) != 0;
    if (press) {
        // When both mouse buttons go down in the same check, the left one decides.
        bool right = !(s.events & kLeftPress);
        // The button ignores the right mouse button but is still returned, so the caller does not
        // take the press for one on the window's background.
        if (right && !(b->flags & kButtonRightButton)) return b;
        // A press counts only on a button that already has the hover or is armed. Since the hover
        // is gained in a check without button events, a press arriving before that has no effect.
        if (b != w->hoverButton && b != w->armedButton) return b;
        // Arming ties the later release to this press; a release over a button that is not armed
        // is ignored.
        w->hoverButton = w->armedButton = b;
        int32_t pressCode = right ? b->rightPressCode : b->pressCode;
        ButtonCallback onPress = right ? b->onRightPress : b->onPress;
        // A plain button goes down and gives its press code at once; its release code follows when
        // the mouse button is let go.
        if (!isToggle(b)) {
            if (goDown(b)) {
                choose(pressCode, onPress);
                drawButton(w, b, kButtonLookDown, true);
            } else {
                w->armedButton = nullptr;  // refused: its release must not count either
            }
        } else if (!(b->flags & kButtonToggleOnPress)) {
            // This toggle switches on release, so the press changes only its look and gives no
            // code.
            drawButton(w, b, kButtonLookDown, true);
        } else if (!(b->flags & kButtonDown)) {
            if (goDown(b)) {
                choose(pressCode, onPress);
                drawButton(w, b, kButtonLookDown, true);
            }
        } else if (!(b->flags & kButtonStayDown)) {
            // Pressing a toggle that is already down raises it and gives the release code, unless
            // kButtonStayDown holds it, as suits a choice that only another button should undo.
            goUp(b);
            choose(right ? b->rightReleaseCode : b->releaseCode, right ? b->onRightRelease : b->onRelease);
            drawButton(w, b, kButtonLookUp, true);
        }
    } else if (release && b == w->armedButton) {
        bool right = !(s.events & kLeftRelease);
        int32_t pressCode = right ? b->rightPressCode : b->pressCode;
        int32_t releaseCode = right ? b->rightReleaseCode : b->releaseCode;
        ButtonCallback onPress = right ? b->onRightPress : b->onPress;
        ButtonCallback onRelease = right ? b->onRightRelease : b->onRelease;
        w->hoverButton = b;
        w->armedButton = nullptr;
        // For a toggle that switches on release, the release gives the press code when it goes
        // down and the release code when it comes up.
        if (isToggle(b) && !(b->flags & kButtonToggleOnPress)) {
            if (!(b->flags & kButtonDown)) {
                if (goDown(b))
                    choose(pressCode, onPress);
                else
                    drawButton(w, b, kButtonLookUp, true);
            } else if (!(b->flags & kButtonStayDown)) {
                // The state changes before the redraw at the end of this branch, because the up
                // look shows the down image as long as the flag is set.
                goUp(b);
                choose(releaseCode, onRelease);
            }
        } else if (!isToggle(b)) {
            // Has no effect on a button that is not marked down, so the group count stays right.
            goUp(b);
            choose(releaseCode, onRelease);
        }
        // The mouse is still on the button after the release, so it takes the hover look if it has
        // an image for it. Otherwise the up look is used, which shows a down toggle as down.
        drawButton(w, b, b->hover ? kButtonLookHover : kButtonLookUp, true);
    } else if (!w->hoverButton && s.events == 0) {
        // The hover is gained only while no mouse button is pressed, held or just released, so
        // dragging across buttons does not light them up.
        w->hoverButton = b;
        choose(b->enterCode, b->onEnter);
        drawButton(w, b, kButtonLookHover, true);
    }
    return b;
}

/** One window's reaction to the mouse snapshot: 0 when it handled the mouse, -1 when not. */
int checkWindow(WindowRecord* w, const MouseSnapshot& s, int32_t* outCode) {
    *outCode = kInputNone;
    if (w->flags & kWindowHidden) return -1;
    const ScreenRect& r = w->rect;
    bool inside = s.x >= r.left && s.x <= r.right && s.y >= r.top && s.y <= r.bottom;
    if (!inside) {
        ButtonRecord* h = w->hoverButton;
        if (!h) return -1;
        int32_t code = loseHover(w, h);
        // Without an exit code the exit callback is still queued, but the answer is -1, so windows
        // further down can react to the mouse in this same check.
        if (code == kInputNone) {
            exitDelivery(h, kInputNone);
            return -1;
        }
        gLayer.lastWindow = w->id;
        *outCode = exitDelivery(h, code);
        // A check returns one code, so an exit code ends it here and the window now under the
        // mouse gets its turn at the next check.
        return 0;
    }
    // Button rectangles are relative to the window: screen x 130 in a window whose left is 100
    // becomes 30.
    int32_t lx = s.x - r.left, ly = s.y - r.top;
    if ((s.events & kLeftPress) && !(w->flags & kWindowNoRaise)) windowShow(w->id);
    // With no mouse button down or just released, the press that armed a button is over, even if
    // it was let go elsewhere. Clearing it keeps a later release from counting for the old button.
    if (s.events == 0) w->armedButton = nullptr;

    ButtonRecord* h = w->hoverButton;
    // Leaving a button takes a whole check: its exit code is the result now, and the button the
    // mouse has moved to gains the hover later.
    if (h && !contains(h, lx, ly)) {
        *outCode = exitDelivery(h, loseHover(w, h));
        gLayer.lastWindow = w->id;
        return 0;
    }
    if (!h) {
        ButtonRecord* a = w->armedButton;
        // The mouse was dragged off the armed button and has come back. The button regains the
        // hover and gives its enter code, and a release on it in a later check counts as usual.
        if (a && isEnabled(a) && contains(a, lx, ly)) {
            w->hoverButton = a;
            drawResting(w, a);
            *outCode = deliver(a, a->onEnter, a->enterCode);
            gLayer.lastWindow = w->id;
            return 0;
        }
        // The mouse may pass straight from a window to another one above it. The upper window then
        // ends the check before the lower one is asked, so the lower window's old hover is taken
        // away from here.
        WindowRecord* last = gLayer.lastWindow != w->id ? windowGet(gLayer.lastWindow) : nullptr;
        if (last && last->id > 0 && last->hoverButton) {
            ButtonRecord* lh = last->hoverButton;
            last->armedButton = nullptr;
            *outCode = exitDelivery(lh, loseHover(last, lh));
            return 0;
        }
    }

    int32_t code = kInputNone;
    ButtonCallback callback = nullptr;
    bool chosen = false;
    ButtonRecord* b = reactOnButton(w, h, s, lx, ly, &code, &callback, &chosen);
    bool press = (s.events & (kLeftPress | kRightPress)) != 0;
    // The drag is only noted here and runs after the mutex is released. A press made while the
    // other mouse button is held does not start one.
    if (b && (b->flags & kButtonDragsWindow) && press && !(s.events & (kLeftHeld | kRightHeld))) {
        gLayer.dragWindow = w->id;
        gLayer.dragButton = b->id;
    } else if (!b && (w->flags & kWindowDraggable) && press) {
        gLayer.dragWindow = w->id;
        // No button started this drag, so there is none to redraw afterwards.
        gLayer.dragButton = -1;
    }
    gLayer.lastWindow = w->id;
    if (chosen) *outCode = deliver(b, callback, code);
    // A visible window under the mouse handles it even where it has no button, so windows below it
    // are not reached by a click on its background.
    return 0;
}

/** A drag chosen by a check runs here, without the display mutex, so that the other
 *  threads that draw or poll the mouse are not held up while the window follows the mouse. */
void runPendingDrag() {
    int32_t window = gLayer.dragWindow, button = gLayer.dragButton;
    // Both fields are cleared before the drag runs, so a check made meanwhile starts without a
    // pending drag and this one is not repeated.
    gLayer.dragWindow = gLayer.dragButton = -1;
    if (window < 0) return;
    windowDrag(window);
    mouseFlushButtonEvents();  // the drag has consumed the mouse; its release still shows
    if (button < 0) return;
    DisplayLock lock;
    int32_t owner = -1;
    // The button is looked up again by id, because it may have been deleted while the mutex was
    // free during the drag.
    ButtonRecord* b = buttonFind(button, &owner);
    if (WindowRecord* w = windowGet(owner); b && w) drawButton(w, b, kButtonLookUp, true);
}

/** Looks up a button; null (and no window) when the library is not started. */
ButtonRecord* findButton(int32_t id, WindowRecord** window) {
    int32_t owner = -1;
    ButtonRecord* b = windowIsStarted() ? buttonFind(id, &owner) : nullptr;
    if (window) *window = b ? windowGet(owner) : nullptr;
    return b;
}

void fillImage(Pixel* image, int32_t count, Pixel colour) {
    for (int32_t i = 0; i < count; ++i) image[i] = colour;
}

}  // namespace

void buttonInit() {
    DisplayLock lock;
    // Forgets groups, queued calls and mouse history but does not touch button records. Buttons
    // already in a group would keep pointers to emptied slots, so this has to run before groups
    // are made.
    gLayer = ButtonLayer{};
}

void buttonDarken(Pixel* pixels, int32_t width, int32_t height, int32_t pitch) {
    if (!pixels) return;
    // One-byte pixels are palette indexes and go through the intensity table; wider pixels hold
    // the colour itself and are darkened one by one.
    if constexpr (sizeof(Pixel) == 1) {
        bufferDarken(pixels, width, height, pitch);
    } else {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels[y * pitch + x] = videoDarkenPixel(pixels[y * pitch + x]);
    }
}

int32_t buttonCreate(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t enterCode,
                     int32_t exitCode, int32_t pressCode, int32_t releaseCode, const Pixel* up, const Pixel* down,
                     const Pixel* hover, uint32_t flags) {
    WindowRecord* w = userWindow(window);
    // The up image is the resting look, so down or hover images without it are refused. With no
    // images at all the button draws nothing but still reacts to the mouse.
    if (!w || ((down || hover) && !up) || !fits(w, x, y, width, height)) return -1;
    DisplayLock lock;
    const int32_t codes[4] = {enterCode, exitCode, pressCode, releaseCode};
    // The flag marks the images as the caller's, so they are not copied or freed with the button
    // and must stay valid as long as it uses them.
    return addButton(w, x, y, width, height, codes, up, down, hover, flags | kButtonCallerImages);
}

int32_t buttonCreateText(int32_t window, int32_t x, int32_t y, int32_t enterCode, int32_t exitCode,
                         int32_t pressCode, int32_t releaseCode, const char* text, uint32_t flags) {
    WindowRecord* w = userWindow(window);
    // The text functions are called through pointers, which are tested first so that the call
    // fails cleanly when no font is selected.
    if (!w || !text || !gTextWidth || !gTextHeight || !gTextToBuffer) return -1;
    int32_t width = gTextWidth(text) + kTextButtonExtraWidth;
    int32_t height = gTextHeight() + kTextButtonExtraHeight;
    if (!fits(w, x, y, width, height)) return -1;
    size_t bytes = sizeof(Pixel) * width * height;
    auto* up = static_cast<Pixel*>(memAlloc(bytes));
    auto* down = static_cast<Pixel*>(memAlloc(bytes));
    if (!up || !down) {
        memFree(up);
        memFree(down);
        return -1;
    }
    Pixel background = static_cast<Pixel>(w->color);
    Pixel ink = windowStandardColor(kRgb555ButtonText);
    Pixel light = windowStandardColor(kRgb555LightEdge), dark = windowStandardColor(kRgb555DarkEdge);
    Pixel black = windowStandardColor(kRgb555Black);
    fillImage(up, width * height, background);
    fillImage(down, width * height, background);
    // Only the up image is darkened, and before its text and edges are drawn, so those keep their
    // full colours.
    buttonDarken(up, width, height, width);
    // The text starts 3 rows down and 8 pixels in: in an image 50 wide that is pixel 3 x 50 + 8 =
    // 158. The width limit is reduced by the same 8 pixels so the text ends within the row.
    gTextToBuffer(up + kTextUpY * width + kTextUpX, text, width - kTextUpX, width, ink | kTextShadow);
    bufferDrawBevel(up, width, 2, 2, width - 3, height - 3, light, dark);
    bufferDrawBevel(up, width, 1, 1, width - 2, height - 2, light, dark);
    bufferDrawRect(up, width, 0, 0, width - 1, height - 1, black);
    // The down text sits one pixel further right and lower, and the bevels below swap light and
    // dark, which together make the button look pushed in.
    gTextToBuffer(down + kTextDownY * width + kTextDownX, text, width - kTextDownX, width, ink | kTextShadow);
    bufferDrawBevel(down, width, 2, 2, width - 3, height - 3, dark, light);
    bufferDrawBevel(down, width, 1, 1, width - 2, height - 2, dark, light);
    bufferDrawRect(down, width, 0, 0, width - 1, height - 1, black);
    DisplayLock lock;
    const int32_t codes[4] = {enterCode, exitCode, pressCode, releaseCode};
    // With the caller flag removed, freeImages releases both images when the button is deleted.
    int32_t id = addButton(w, x, y, width, height, codes, up, down, nullptr, flags & ~kButtonCallerImages);
    // The button was not created, so nothing else owns the two images and they are freed here.
    if (id < 0) {
        memFree(up);
        memFree(down);
    }
    return id;
}

int buttonSetDisabledImages(int32_t id, const Pixel* up, const Pixel* down, const Pixel* hover) {
    DisplayLock lock;
    WindowRecord* w;
    ButtonRecord* b = findButton(id, &w);
    if (!b) return -1;
    b->disabledUp = up;
    b->disabledDown = down;
    b->disabledHover = hover;
    // An enabled button does not show these images, so it needs no redraw. A null image falls back
    // to the normal one for that look.
    if (!isEnabled(b)) drawButton(w, b, b->look, true);
    return 0;
}

int buttonSetImages(int32_t id, const Pixel* up, const Pixel* down, const Pixel* hover, int refresh) {
    DisplayLock lock;
    WindowRecord* w;
    ButtonRecord* b = findButton(id, &w);
    // Text buttons are refused: they own their images, and replacing the pointers would lose the
    // memory and later free the caller's.
    if (!b || !(b->flags & kButtonCallerImages) || ((down || hover) && !up)) return -1;
    b->up = up;
    b->down = down;
    b->hover = hover;
    // The new set may lack an image for the current look, in which case the button falls back to
    // up.
    int32_t look = imageFor(b, b->look) ? b->look : kButtonLookUp;
    drawButton(w, b, look, refresh != 0);
    return 0;
}

int buttonSetCallbacks(int32_t id, ButtonCallback enter, ButtonCallback exit, ButtonCallback press,
                       ButtonCallback release) {
    DisplayLock lock;
    ButtonRecord* b = findButton(id, nullptr);
    if (!b) return -1;
    // All four callbacks are replaced together, so a null removes the earlier one. Those for the
    // right mouse button are left alone.
    b->onEnter = enter;
    b->onExit = exit;
    b->onPress = press;
    b->onRelease = release;
    return 0;
}

int buttonIsDown(int32_t id) {
    DisplayLock lock;
    ButtonRecord* b = findButton(id, nullptr);
    // Plain buttons answer 0 even while the mouse holds them down.
    return (b && isToggle(b) && (b->flags & kButtonDown)) ? 1 : 0;
}

int buttonDelete(int32_t id) {
    DisplayLock lock;
    WindowRecord* w;
    ButtonRecord* b = findButton(id, &w);
    if (!b) return -1;
    unlinkAndFree(w, b);
    return 0;
}

int buttonEnable(int32_t id) {
    DisplayLock lock;
    WindowRecord* w;
    ButtonRecord* b = findButton(id, &w);
    if (!b) return -1;
    b->flags &= ~kButtonDisabled;
    drawButton(w, b, b->look, true);
    return 0;
}

int buttonDisable(int32_t id) {
    int32_t exitCode = kInputNone;
    {
        DisplayLock lock;
        WindowRecord* w;
        ButtonRecord* b = findButton(id, &w);
        if (!b) return -1;
        b->flags |= kButtonDisabled;
        int32_t look = b->look;
        if (w->hoverButton == b) {
            // The code is read directly, since loseHover gives none once the disabled flag is set.
            // The exit callback is not run on this path.
            exitCode = b->exitCode;
            w->hoverButton = nullptr;
            look = kButtonLookUp;
        }
        drawButton(w, b, look, true);
    }
    inputPushCode(exitCode);  // outside the mutex: the pause key would open its loop here
    return 0;
}

int buttonSetDown(int32_t id, int down, int deliverCode) {
    int32_t code = kInputNone;
    {
        DisplayLock lock;
        WindowRecord* w;
        ButtonRecord* b = findButton(id, &w);
        if (!b || !isToggle(b)) return -1;
        bool isDown = (b->flags & kButtonDown) != 0;
        if (down && !isDown) {
            b->flags |= kButtonDown;
            // The button is counted in its group directly, without goDown's limit or the release
            // of radio partners.
            if (b->group) ++b->group->numDown;
            code = b->pressCode;
        } else if (!down && isDown) {
            goUp(b);
            code = b->releaseCode;
        } else {
            // The button is already in the wanted state, so nothing is redrawn and no code is
            // pushed.
            return 0;
        }
        drawButton(w, b, w->hoverButton == b && b->hover ? kButtonLookHover : kButtonLookUp, true);
    }
    // Pushed after the mutex is released, as in buttonDisable. The press and release callbacks are
    // not run for a change made by the program.
    if (deliverCode) inputPushCode(code);
    return 0;
}

int buttonGroupCreate(int32_t count, const int32_t* ids, int32_t maxDown, ButtonRefusalFn refusal) {
    if (!windowIsStarted() || !ids || count <= 0 || count > kButtonGroupMembers) return -1;
    DisplayLock lock;
    ButtonRecord* members[kButtonGroupMembers];
    // All ids are resolved, and a free slot is found, before a button leaves its old group, so a
    // failed call changes no membership.
    for (int32_t i = 0; i < count; ++i) {
        members[i] = findButton(ids[i], nullptr);
        if (!members[i]) return -1;
    }
    ButtonGroup* g = nullptr;
    for (ButtonGroup& candidate : gLayer.groups)
        if (candidate.memberCount == 0) {
            g = &candidate;
            break;
        }
    if (!g) return -1;
    for (int32_t i = 0; i < count; ++i) leaveGroup(members[i]);
    *g = ButtonGroup{};
    g->maxDown = maxDown;
    g->refusal = refusal;
    for (int32_t i = 0; i < count; ++i) {
        ButtonRecord* b = members[i];
        if (b->group == g) continue;  // the same id twice
        b->group = g;
        g->members[g->memberCount++] = b;
        // Buttons already down are counted even beyond maxDown; further ones are then refused
        // until enough have come up.
        if (b->flags & kButtonDown) ++g->numDown;
    }
    return 0;
}

int buttonMakeRadioGroup(int32_t count, const int32_t* ids) {
    if (buttonGroupCreate(count, ids, 1, nullptr) != 0) return -1;
    DisplayLock lock;
    ButtonRecord* first = findButton(ids[0], nullptr);
    ButtonGroup* g = first->group;
    // The flag is set after the group is made, because leaving an old group clears it. From then
    // on goDown releases the partners instead of checking the limit.
    for (int32_t i = 0; i < g->memberCount; ++i) g->members[i]->flags |= kButtonRadio;
    return 0;
}

ButtonRecord* buttonFind(int32_t id, int32_t* window) {
    // Set first, so that the caller reads -1 on each path that finds nothing.
    if (window) *window = -1;
    if (!windowIsStarted() || id <= 0) return nullptr;
    // Callers often hold the mutex already, so the lock must allow nesting. The returned record
    // stays valid only until the button is deleted, which is why callers keep their own lock while
    // using it.
    DisplayLock lock;
    for (int slot = 1; slot < windowCount(); ++slot) {
        WindowRecord* w = windowAt(slot);
        if (!w) continue;
        for (ButtonRecord* b = w->buttons; b; b = b->next)
            if (b->id == id) {
                if (window) *window = w->id;
                return b;
            }
    }
    return nullptr;
}

int32_t buttonCheckWindows() {
    if (!windowIsStarted()) return kInputNone;
    int32_t code = kInputNone;
    {
        DisplayLock lock;
        MouseSnapshot s = readMouse();
        // Windows are asked from the highest slot down, and the first that handles the mouse ends
        // the check. Slot 0 is left out.
        for (int slot = windowCount() - 1; slot >= 1; --slot) {
            WindowRecord* w = windowAt(slot);
            if (!w) continue;
            int answer = checkWindow(w, s, &code);
            runCalls();
            if (answer == 0) break;
            // A visible modal window keeps the mouse from those below it even when it did not
            // handle it; a hidden one does not block.
            if ((w->flags & kWindowModal) && !(w->flags & kWindowHidden)) break;
        }
    }
    runPendingDrag();
    return code;
}

int buttonCheckWindow(int32_t window, int32_t* code) {
    WindowRecord* w = userWindow(window);
    // Set before the window is tested, so the caller finds kInputNone even when the call fails.
    if (code) *code = kInputNone;
    if (!w) return -1;
    int answer;
    int32_t result = kInputNone;
    {
        DisplayLock lock;
        // This reads the mouse anew and updates the shared button history, so a press seen here
        // appears as held in the next check of either kind.
        answer = checkWindow(w, readMouse(), &result);
        runCalls();
    }
    runPendingDrag();
    if (code) *code = result;
    return answer;
}

void buttonPaintWindow(WindowRecord* w, const ScreenRect& piece) {
    if (!w || !w->buffer || !w->buttons) return;
    // The piece comes in screen coordinates, while paintButton clips in window coordinates.
    ScreenRect clip{piece.left - w->rect.left, piece.top - w->rect.top, piece.right - w->rect.left,
                    piece.bottom - w->rect.top};
    // Walks to the oldest button and paints back towards the newest, so that later buttons cover
    // earlier ones.
    ButtonRecord* b = w->buttons;
    while (b->next) b = b->next;
    for (; b; b = b->previous) paintButton(w, b, clip);
}

void buttonDeleteAll(WindowRecord* w) {
    if (!w) return;
    DisplayLock lock;
    while (w->buttons) unlinkAndFree(w, w->buttons);
    w->hoverButton = w->armedButton = nullptr;
    // The window is forgotten as the last one to handle the mouse, so the next check does not look
    // for a hover in it.
    if (gLayer.lastWindow == w->id) gLayer.lastWindow = -1;
}
