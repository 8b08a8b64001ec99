// The window manager: up to 50 rectangular windows in a z-order on the 640x480 screen.
#include "VRK/window.h"

#include <cstring>

#include "VRK/button.h"
#include "VRK/dialog.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/libstart.h"
#include "VRK/memory.h"
#include "VRK/menu.h"
#include "VRK/mouse.h"
#include "VRK/record.h"
#include "VRK/video.h"
#include "VRK/winmain.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "platform/syssync.h"

namespace {

// Keeps windows as records with their own pixel buffers, stacked in gTable.slots from the
// background at slot 0 to the topmost, and composes the screen from them. Fills and prints change
// a window's buffer; a refresh then takes a rectangle, cuts away what higher windows cover, and
// sends the remaining pieces to gWindowBlit or into a caller's buffer. Ids stay fixed while slots
// move, so a change of order must be followed by reindex before anything is drawn. A title has to
// be set before windowInit, windows can be made once that succeeds, and windowExit takes
// everything down.
constexpr size_t kTitleMax = 256;
constexpr uint32_t kBackgroundColor = 0;
constexpr int kFrameShadeWidth = 5;
constexpr uint32_t kDragReleaseBits = 0x30;

// Slots 0 to count - 1 are filled without gaps, and a higher slot lies in front of a lower one.
// windowCreate and windowShow keep windows with kWindowStayOnTop above the others.
struct WindowTable {
    WindowRecord* slots[kMaxWindows] = {};
    int count = 0;
    int index[kMaxWindows];  // id -> slot, -1 for a free id
    bool started = false;
    bool shuttingDown = false;
    // True while refreshFromAll runs; it stops each window's refresh from showing the cursor
    // again.
    bool refreshAll = false;
    uint32_t libraryFlags = 0;
    VideoStopFn videoStop = nullptr;
    // Once set, windowSetTitle ignores new titles and windowInit refuses to start, until
    // windowExit clears it.
    bool anotherInstance = false;
    SysNamedMutex* titleMutex = nullptr;
    char title[kTitleMax] = {};
    bool titleSet = false;
};

WindowTable gTable;
// The background, id 0 in slot 0. It is a static record without a pixel buffer, so it must not go
// through freeWindowRecord.
WindowRecord gRoot;

/** The running display's rectangle (its size is the video start-up's). */
ScreenRect screenRect() { return ScreenRect{0, 0, videoScreenWidth() - 1, videoScreenHeight() - 1}; }

// Gives -1 for an id out of range, for a free id, and for any id before windowInit has finished.
// The background gives 0, which is why callers that must spare it test for slot <= 0.
int slotOf(int32_t id) {
    if (!gTable.started || id < 0 || id >= kMaxWindows) return -1;
    return gTable.index[id];
}

WindowRecord* recordOf(int32_t id) {
    int slot = slotOf(id);
    return slot < 0 ? nullptr : gTable.slots[slot];
}

// Clearing the whole index first is what releases the id of a deleted window.
void reindex() {
    for (int& i : gTable.index) i = -1;
    for (int s = 0; s < gTable.count; ++s) gTable.index[gTable.slots[s]->id] = s;
}

bool touchesCursor(const ScreenRect& r) {
    return !mouseIsHidden() && mouseCursorTouches(r.left, r.top, r.right, r.bottom);
}

// The lock keeps a thread that is composing or blitting from reading the buffer as it is freed.
// The record's slot is not touched here, so the caller must remove the pointer from gTable.slots.
void freeWindowRecord(WindowRecord* w) {
    DisplayLock lock;
    buttonDeleteAll(w);
    menuBarFree(w->menuBar);
    w->menuBar = nullptr;
    memFree(w->buffer);
    memFree(w);
}

/** Copies a piece of a window buffer (or the background) to the destination buffer, whose
 *  rows are as wide as destRect, or to the screen when dest is null. */
void copyPiece(const WindowRecord* w, const RectNode& piece, const ScreenRect& destRect, Pixel* dest) {
    // Rectangle edges are inclusive: left 10 and right 19 make 10 pixels.
    int32_t pw = piece.right - piece.left + 1;
    int32_t ph = piece.bottom - piece.top + 1;
    // The background has no buffer to copy from, so a block of its colour is made for the piece
    // and freed afterwards.
    if (w->id == 0) {
        auto* fill = static_cast<Pixel*>(memAlloc(sizeof(Pixel) * pw * ph));
        if (!fill) return;  // no memory for the background piece: skip it
        for (int32_t i = 0; i < pw * ph; ++i) fill[i] = static_cast<Pixel>(kBackgroundColor);
        if (dest) {
            int32_t destPitch = destRect.right - destRect.left + 1;
            for (int32_t y = 0; y < ph; ++y)
                std::memcpy(dest + (piece.top - destRect.top + y) * destPitch + (piece.left - destRect.left),
                            fill + y * pw, sizeof(Pixel) * pw);
        } else {
            gWindowBlit(fill, pw, ph, 0, 0, pw, ph, piece.left, piece.top);
        }
        memFree(fill);
        return;
    }
    // Turns screen coordinates into buffer coordinates: a piece at 130 in a window whose left edge
    // is 100 starts at column 30.
    int32_t sx = piece.left - w->rect.left;
    int32_t sy = piece.top - w->rect.top;
    if (dest) {
        int32_t destPitch = destRect.right - destRect.left + 1;
        for (int32_t y = 0; y < ph; ++y)
            std::memcpy(dest + (piece.top - destRect.top + y) * destPitch + (piece.left - destRect.left),
                        w->buffer + (sy + y) * w->width + sx, sizeof(Pixel) * pw);
    } else {
        gWindowBlit(w->buffer, w->width, w->height, sx, sy, pw, ph, piece.left, piece.top);
    }
}

/** The one drawing routine: shows the part of rect that no higher window covers, from
 *  window w, to the screen (dest null) or into dest. */
void windowRefreshRect(WindowRecord* w, const ScreenRect& rect, Pixel* dest) {
    if (w->flags & kWindowHidden) return;
    ScreenRect area;
    // A nonzero result means the two rectangles do not overlap, so there is nothing to draw.
    if (rectIntersect(w->rect, rect, &area) != 0) return;
    RectNode* list = rectNodeAlloc();
    if (!list) return;
    list->left = area.left;
    list->top = area.top;
    list->right = area.right;
    list->bottom = area.bottom;
    list->next = nullptr;
    int slot = gTable.index[w->id];
    // Each visible window above cuts its rectangle out of the list, which may split a piece into
    // several. The list becomes null when the area is fully covered, and the loop then ends early.
    for (int s = slot + 1; s < gTable.count && list; ++s) {
        const WindowRecord* above = gTable.slots[s];
        if (!(above->flags & kWindowHidden)) rectListSubtract(&list, above->rect);
    }
    // Straight to the screen, the cursor's rectangle is left out so the windows do not paint over
    // it. A caller's buffer gets those pixels too, since it may be meant for the area under the
    // cursor.
    if (!dest && !mouseIsHidden() && list) {
        ScreenRect cursor;
        mouseGetCursorRect(&cursor);
        rectListSubtract(&list, cursor);
    }
    for (RectNode* piece = list; piece; piece = piece->next) {
        if (w->id != 0)
            buttonPaintWindow(w, ScreenRect{piece->left, piece->top, piece->right, piece->bottom});
        copyPiece(w, *piece, rect, dest);
    }
    rectListFree(list);
    // Brings the cursor's area up to date, as it was cut out above. During refreshFromAll this is
    // left to the caller, so the cursor is not redrawn once per window.
    if (!dest && !gTable.refreshAll && touchesCursor(rect)) mouseShow();
}

// Each window draws only what no higher window covers, so the pieces do not overlap and a pixel is
// not painted first by one window and then by another. Callers may already hold the display lock,
// and the blits below take it too, so the lock must allow nesting on one thread.
void refreshFromAll(const ScreenRect& rect, Pixel* dest) {
    DisplayLock lock;
    // The old value is put back rather than false, so a nested call does not end the outer one's
    // suppression.
    bool was = gTable.refreshAll;
    gTable.refreshAll = true;
    for (int s = 0; s < gTable.count; ++s) windowRefreshRect(gTable.slots[s], rect, dest);
    gTable.refreshAll = was;
}

// The cursor is shown once, after the windows beneath it are up to date.
void redrawUncovered(const ScreenRect& oldRect) {
    refreshFromAll(oldRect, nullptr);
    if (touchesCursor(oldRect)) mouseShow();
}

/** The window's rectangle placed at (x, y), clamped to the screen with the alignment rule. */
void placeWindow(WindowRecord* w, int32_t x, int32_t y) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // Adding 2 here and clearing the low two bits below rounds to the nearest multiple of 4: 5
    // goes to 4 and 6 goes to 8.
    if (w->flags & kWindowAlign4) x += 2;
    if (x + w->width > videoScreenWidth()) x = videoScreenWidth() - w->width;
    if (y + w->height > videoScreenHeight()) y = videoScreenHeight() - w->height;
    // Masking comes after the right-edge clamp and only moves left, so the window still fits: at
    // width 101 on a 640 screen, 539 becomes 536. This relies on the window being no larger than
    // the screen, which windowCreate checks.
    if (w->flags & kWindowAlign4) x &= ~3;
    w->rect = ScreenRect{x, y, x + w->width - 1, y + w->height - 1};
}

#if VRK_SETUP_BUILD
/** The six interface colours (RGB555) that the colour values 257 to 262 name. */
constexpr uint16_t rgb555(int red, int green, int blue) { return static_cast<uint16_t>(red << 10 | green << 5 | blue); }
const uint16_t kDefaultInterfaceColors[kInterfaceColorCount] = {rgb555(10, 10, 10), rgb555(15, 15, 15),
                                                                rgb555(8, 8, 8),    rgb555(20, 20, 20),
                                                                rgb555(31, 31, 11), rgb555(31, 0, 0)};
// Filled from the defaults by windowInit, so colours set before it are replaced.
uint16_t gInterfaceColors[kInterfaceColorCount] = {};

/** The window pattern: new windows of the window colour are tiled with it (null: none). */
struct WindowPattern {
    // Owned here; windowSetPattern frees it when the pattern is replaced or removed.
    Pixel* pixels = nullptr;
    int32_t width = 0, height = 0;
};
WindowPattern gPattern;

// The pattern starts at the window's top left corner and wraps by remainder, so with a pattern 64
// wide column 70 takes pattern column 6. A pattern must be set, as an empty one has width and
// height 0 to divide by.
void tilePattern(WindowRecord* w) {
    for (int32_t y = 0; y < w->height; ++y)
        for (int32_t x = 0; x < w->width; ++x)
            w->buffer[y * w->width + x] = gPattern.pixels[(y % gPattern.height) * gPattern.width + x % gPattern.width];
}
#endif

// Named colour values are looked up and converted to the display's format; any other value is
// taken as a finished display pixel and merely narrowed.
Pixel colorToPixel(uint32_t color) {
    if (color == kWindowColorDefault) return windowStandardColor(kRgb555WindowColor);
#if VRK_SETUP_BUILD
    if (color >= kColorGrey && color <= kColorRed) return windowStandardColor(gInterfaceColors[color - kColorGrey]);
#endif
    return static_cast<Pixel>(color);
}

/** The largest colour value windowFill takes. */
#if VRK_SETUP_BUILD
constexpr uint32_t kLastColorValue = kColorRed;
#else
constexpr uint32_t kLastColorValue = kWindowColorDefault;
#endif

// Clips by working out exclusive end positions: x -5 with width 20 fills columns 0 to 14. A
// rectangle wholly outside the window leaves the loops empty.
void fillRect(WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height, Pixel pixel) {
    int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int32_t x1 = x + width > w->width ? w->width : x + width;
    int32_t y1 = y + height > w->height ? w->height : y + height;
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t col = x0; col < x1; ++col) w->buffer[row * w->width + col] = pixel;
}

// Drops points outside the buffer, which lets outline and bevel run along edges without clipping
// of their own.
void putPixel(WindowRecord* w, int32_t x, int32_t y, Pixel pixel) {
    if (x >= 0 && y >= 0 && x < w->width && y < w->height) w->buffer[y * w->width + x] = pixel;
}

// The corners may come in either order, and both end points are part of the outline.
void outline(WindowRecord* w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel pixel) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int32_t x = x1; x <= x2; ++x) {
        putPixel(w, x, y1, pixel);
        putPixel(w, x, y2, pixel);
    }
    for (int32_t y = y1; y <= y2; ++y) {
        putPixel(w, x1, y, pixel);
        putPixel(w, x2, y, pixel);
    }
}

// The columns are drawn after the rows, so the lower left corner ends in topLeft and the upper
// right corner in bottomRight. An inset too large for the window draws nothing.
void bevel(WindowRecord* w, int32_t inset, Pixel topLeft, Pixel bottomRight) {
    int32_t l = inset, t = inset, r = w->width - 1 - inset, b = w->height - 1 - inset;
    if (l > r || t > b) return;
    for (int32_t x = l; x <= r; ++x) {
        putPixel(w, x, t, topLeft);
        putPixel(w, x, b, bottomRight);
    }
    for (int32_t y = t; y <= b; ++y) {
        putPixel(w, l, y, topLeft);
        putPixel(w, r, y, bottomRight);
    }
}

/** Darkens a rectangle of the buffer to half brightness. */
void darken(WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Each pass halves what is in the buffer, so a pixel covered by two calls ends at about a
    // quarter. Callers must keep their rectangles apart.
    for (int32_t row = y; row < y + height; ++row)
        for (int32_t col = x; col < x + width; ++col)
            if (col >= 0 && row >= 0 && col < w->width && row < w->height)
                w->buffer[row * w->width + col] = videoDarkenPixel(w->buffer[row * w->width + col]);
}

// Runs at process exit; if windowExit was already called, started is false and the teardown is
// skipped.
void windowExitAtExit() { windowExit(); }

// Printing calls through these four font pointers, so text is drawn only when each of them is set.
bool fontsReady() { return gTextToBuffer && gTextHeight && gTextWidth && gTextFixedWidth; }

}  // namespace

bool windowIsStarted() { return gTable.started; }

// The first title also names a mutex that marks the running program. If that name already exists,
// another copy is running and the title is refused. Later calls change only the text, while the
// mutex keeps the first name.
void windowSetTitle(const char* title) {
    if (!title) return;
    if (!gTable.titleMutex && !gTable.anotherInstance) {
        bool existed = false;
        SysNamedMutex* m = sysNamedMutexCreate(title, true, &existed);
        if (!m || existed) {
            sysNamedMutexClose(m);
            gTable.anotherInstance = true;
            return;
        }
        gTable.titleMutex = m;
    }
    if (gTable.anotherInstance) return;
    std::strncpy(gTable.title, title, kTitleMax - 1);
    // strncpy adds no terminator when the title fills the space, so the last byte is set here; up
    // to 255 characters are kept.
    gTable.title[kTitleMax - 1] = '\0';
    gTable.titleSet = true;
    // Before the display exists the title is just stored, and videoSetMode passes it on when it
    // opens the window.
    if (gMainWindow) sysDisplaySetTitle(gTable.title);
}

const char* windowGetTitle() { return gTable.title; }

// Starts the layers in order of need: files, fonts, video, colours, input, then the window table.
// The stop function passed in is ignored, and videoExit is used for the teardown.
int windowInit(VideoStartFn videoStart, VideoStopFn, uint32_t libraryFlags) {
    // Given up before any check, so the instance mutex is gone whichever result is returned.
    sysNamedMutexClose(gInstanceMutex);
    gInstanceMutex = nullptr;
    if (gTable.anotherInstance) return kWindowInitAnotherCopy;
    if (!gTable.titleSet) return kWindowInitNoTitle;
    if (gTable.started) return kWindowInitAlreadyStarted;

    for (int& i : gTable.index) i = -1;
    if (libStartFileLayer() != 0) return kWindowInitNoFileLayer;
    if (libStartFonts() != 0) return kWindowInitNoFonts;
    // A missing start function counts as a failed video start.
    int video = videoStart ? videoStart() : -1;
    if (video == -1) return kWindowInitVideoFailed;
    if (video == 8) return kWindowInitVideo8;
    gTable.videoStop = videoExit;
    if (libStartColors() != 0) {
        videoExit();
        return kWindowInitNoMemory;
    }
    debugRegisterExit();
    if (inputInit(0x200) != 0) return kWindowInitNoInput;
    buttonInit();
    menuInit();

    gRoot = WindowRecord{};
    gRoot.id = 0;
    // The background takes the running display's size, so it has to be built after the video
    // start.
    gRoot.rect = screenRect();
    gRoot.width = videoScreenWidth();
    gRoot.height = videoScreenHeight();
    gRoot.color = kBackgroundColor;
    gTable.slots[0] = &gRoot;
    gTable.count = 1;
    reindex();
    gTable.libraryFlags = libraryFlags;
#if VRK_SETUP_BUILD
    std::memcpy(gInterfaceColors, kDefaultInterfaceColors, sizeof gInterfaceColors);
#endif
    // Set last: until now id lookups give -1 and screen refreshes return at once, including the
    // one the video start triggers through its palette.
    gTable.started = true;
    gTable.shuttingDown = false;
    sysAtExit(windowExitAtExit);
    return kWindowInitOk;
}

void windowExit() {
    // Stops a second entry while the teardown is under way, for example from something it calls.
    if (gTable.shuttingDown) return;
    gTable.shuttingDown = true;
    if (gTable.started) {
        menuExit();
        // Goes from the top down and ends at slot 1, because slot 0 is the static gRoot.
        for (int s = gTable.count - 1; s >= 1; --s) {
            freeWindowRecord(gTable.slots[s]);
            gTable.slots[s] = nullptr;
        }
        gTable.slots[0] = nullptr;
        gTable.count = 0;
        for (int& i : gTable.index) i = -1;
        if (gTable.videoStop) gTable.videoStop();
        inputExit();
        rectListFreeAll();
        libStopFonts();
        libStopColors();
#if VRK_SETUP_BUILD
        windowSetPattern(nullptr, 0, 0);
        debugWindowForget();
#endif
        gTable.started = false;
    }
    // Outside the started block, so the mutex is also released when a title was set but windowInit
    // did not finish. A new title is needed before the next start.
    sysNamedMutexClose(gTable.titleMutex);
    gTable.titleMutex = nullptr;
    gTable.titleSet = false;
    gTable.anotherInstance = false;
    gTable.shuttingDown = false;
}

// Returns the new id, or -1 when the table is full, the size is not between 1 and the screen's, or
// memory runs out. The background counts towards kMaxWindows.
int32_t windowCreate(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, uint32_t flags) {
    if (!gTable.started || gTable.count >= kMaxWindows) return -1;
    if (width <= 0 || height <= 0 || width > videoScreenWidth() || height > videoScreenHeight()) return -1;
    auto* w = static_cast<WindowRecord*>(memAlloc(sizeof(WindowRecord)));
    if (!w) return -1;
    *w = WindowRecord{};
    w->buffer = static_cast<Pixel*>(memAlloc(sizeof(Pixel) * width * height));
    if (!w->buffer) {
        memFree(w);
        return -1;
    }
    // Takes the lowest free id, starting at 1 as 0 is the background. One must be free because the
    // count was checked above. Ids of deleted windows are used again, so a caller must not hold on
    // to one after windowDelete.
    int32_t id = 1;
    while (id < kMaxWindows && gTable.index[id] != -1) ++id;
    w->id = id;
    w->width = width;
    w->height = height;
    if (flags & kWindowAddLibraryFlags) flags |= gTable.libraryFlags;
    w->flags = flags;
    w->color = colorToPixel(color);

    int slot = gTable.count++;
    gTable.slots[slot] = w;
    // An ordinary window sinks below the stay-on-top windows: with background, A and T in the
    // slots, a new B first lands in slot 3, then changes places with T and ends in slot 2.
    if (!(flags & kWindowStayOnTop)) {
        while (slot > 1 && (gTable.slots[slot - 1]->flags & kWindowStayOnTop)) {
            gTable.slots[slot] = gTable.slots[slot - 1];
            gTable.slots[slot - 1] = w;
            --slot;
        }
    }
    reindex();
    windowFill(id, 0, 0, width, height, w->color);
#if VRK_SETUP_BUILD
    // Only windows that asked for the standard colour get the pattern; an explicit colour stays
    // plain.
    if (color == kWindowColorDefault && gPattern.pixels) tilePattern(w);
#endif
    // Marked hidden for the move so that windowMove clamps and aligns the position without
    // drawing. The caller's flags are put back afterwards, and the new window reaches the screen
    // with a later draw or show.
    w->flags = flags | kWindowHidden;
    windowMove(id, x, y);
    w->flags = flags;
    return id;
}

void windowDelete(int32_t id) {
    int slot = slotOf(id);
    // Refuses the background as well as unknown ids.
    if (slot <= 0) return;
    WindowRecord* w = gTable.slots[slot];
    // The rectangle and visibility are read now because the record is gone after the next step.
    ScreenRect old = w->rect;
    bool wasVisible = !(w->flags & kWindowHidden);
    freeWindowRecord(w);
    for (int s = slot; s < gTable.count - 1; ++s) gTable.slots[s] = gTable.slots[s + 1];
    gTable.slots[--gTable.count] = nullptr;
    reindex();
    // Comes after the table is closed up and reindexed, so the deleted window no longer covers
    // what lies beneath it.
    if (wasVisible) redrawUncovered(old);
}

void windowShow(int32_t id) {
    int slot = slotOf(id);
    if (slot <= 0) return;
    WindowRecord* w = gTable.slots[slot];
    if (w->flags & kWindowHidden) {
        w->flags &= ~kWindowHidden;
        // A window already on top returns just below, so it has to be drawn here; one that gets
        // raised is drawn at the end.
        if (slot == gTable.count - 1) windowDraw(id);
    }
    if (slot == gTable.count - 1 || (w->flags & kWindowBackground)) return;
    bool onTop = (w->flags & kWindowStayOnTop) != 0;
    int target = slot;
    while (target + 1 < gTable.count && (onTop || !(gTable.slots[target + 1]->flags & kWindowStayOnTop))) ++target;
    // target is the highest slot the window may take, below any stay-on-top windows unless it is
    // one itself. With background, A, B and T, showing A gives background, B, A and T.
    for (int s = slot; s < target; ++s) gTable.slots[s] = gTable.slots[s + 1];
    gTable.slots[target] = w;
    reindex();
    // Needs the new index, because the refresh finds the windows above through the window's slot.
    windowDraw(id);
}

void windowMove(int32_t id, int32_t x, int32_t y) {
    WindowRecord* w = recordOf(id);
    if (!w || id == 0) return;
    ScreenRect old = w->rect;
    placeWindow(w, x, y);
    // A hidden window just gets its new position, with nothing to draw or uncover.
    if (w->flags & kWindowHidden) return;
    windowDraw(id);
    // Drawn at the new place first, then the old area is refreshed; where the two overlap, the
    // window repaints itself.
    redrawUncovered(old);
}

void windowDrag(int32_t id) {
    WindowRecord* w = recordOf(id);
    if (!w || id == 0) return;
    windowShow(id);
    auto pollOnce = [] {
        inputRunBackground();
        if (recordTick() != 3) mousePoll();
    };
    // Polls once before the loop so that its first test and the starting position use current
    // mouse state.
    pollOnce();
    int32_t lastX, lastY;
    mouseGetPosition(&lastX, &lastY);
    while (!(mouseGetButtons() & kDragReleaseBits)) {
        int32_t x, y;
        mouseGetPosition(&x, &y);
        if (x != lastX || y != lastY) {
            ScreenRect old = w->rect;
            // The window moves by the mouse's change in position, so the point that was grabbed
            // stays under it: a mouse move from 200 to 207 takes a left edge of 50 to 57.
            int32_t nx = w->rect.left + (x - lastX), ny = w->rect.top + (y - lastY);
            if (nx < 0) nx = 0;
            if (ny < 0) ny = 0;
            if (nx + w->width > videoScreenWidth()) nx = videoScreenWidth() - w->width;
            if (ny + w->height > videoScreenHeight()) ny = videoScreenHeight() - w->height;
            w->rect = ScreenRect{nx, ny, nx + w->width - 1, ny + w->height - 1};
            windowDraw(id);
            // Repaints just the strips the window has left, not its whole old rectangle, which
            // keeps each step of the drag small.
            RectNode* rest = rectListDifference(old, w->rect);
            for (RectNode* p = rest; p; p = p->next) refreshFromAll(ScreenRect{p->left, p->top, p->right, p->bottom}, nullptr);
            rectListFree(rest);
            lastX = x;
            lastY = y;
        }
        mouseGetPosition(&lastX, &lastY);
        pollOnce();
        // Background work run by the poll may have called windowExit, which frees w, so it must
        // not be touched after this.
        if (!gTable.started) return;
    }
    // Alignment is left out during the drag so the window follows the mouse pixel by pixel; the
    // final move rounds the left edge to a multiple of 4.
    if ((w->flags & kWindowAlign4) && (w->rect.left & 3)) windowMove(id, w->rect.left, w->rect.top);
}

void windowDraw(int32_t id) {
    WindowRecord* w = recordOf(id);
    if (!w) return;
    DisplayLock lock;
    windowRefreshRect(w, w->rect, nullptr);
}

// The rectangle is relative to the window, with inclusive edges; parts outside the window are cut
// off by the refresh.
void windowDrawRect(int32_t id, const ScreenRect& r) {
    WindowRecord* w = recordOf(id);
    if (!w) return;
    DisplayLock lock;
    windowRefreshRect(w, ScreenRect{r.left + w->rect.left, r.top + w->rect.top, r.right + w->rect.left,
                                    r.bottom + w->rect.top},
                      nullptr);
}

void windowRefreshScreenRect(const ScreenRect& rect) {
    if (!gTable.started) return;
    DisplayLock lock;
    refreshFromAll(rect, nullptr);
    if (touchesCursor(rect)) mouseShow();
}

// Draws the windows into dest without the cursor. The rows of dest must be exactly as wide as
// rect, and its top left pixel stands for the top left of rect.
void windowComposeUnderCursor(const ScreenRect& rect, Pixel* dest) {
    if (!gTable.started || !dest) return;
    refreshFromAll(rect, dest);
}

WindowRecord* windowGet(int32_t id) { return recordOf(id); }

// Null for an unknown id and also for the background, which has no buffer.
Pixel* windowGetBuffer(int32_t id) {
    WindowRecord* w = recordOf(id);
    return w ? w->buffer : nullptr;
}

int32_t windowGetWidth(int32_t id) {
    WindowRecord* w = recordOf(id);
    return w ? w->width : -1;
}

int32_t windowGetHeight(int32_t id) {
    WindowRecord* w = recordOf(id);
    return w ? w->height : -1;
}

int windowGetRect(int32_t id, ScreenRect* out) {
    WindowRecord* w = recordOf(id);
    if (!w || !out) return -1;
    *out = w->rect;
    return 0;
}

int32_t windowAtPoint(int32_t x, int32_t y) {
    if (!gTable.started) return -1;
    // Searches from the top, so the front window wins where several overlap; a point on none of
    // them belongs to the background, id 0.
    for (int s = gTable.count - 1; s >= 1; --s) {
        const ScreenRect& r = gTable.slots[s]->rect;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return gTable.slots[s]->id;
    }
    return 0;
}

void windowGetRgbMasks(uint32_t* red, uint32_t* green, uint32_t* blue) { videoGetRgbMasks(red, green, blue); }

// Includes the background, so a started table without other windows gives 1.
int windowCount() { return gTable.started ? gTable.count : 0; }

// Slots follow the stacking order, so slot 0 gives the background and the last slot the front
// window. The answer changes when windows are raised or deleted.
int32_t windowAtSlot(int slot) {
    if (!gTable.started || slot < 0 || slot >= gTable.count) return -1;
    return gTable.slots[slot]->id;
}

void windowFill(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    WindowRecord* w = recordOf(id);
    if (!w || !w->buffer || color > kLastColorValue) return;
    fillRect(w, x, y, width, height, colorToPixel(color));
}

void windowDrawOutline(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    WindowRecord* w = recordOf(id);
    if (!w || !w->buffer) return;
    outline(w, x1, y1, x2, y2, colorToPixel(color));
}

// Paints into the buffer alone; a draw must follow to show it. Calling it twice darkens the border
// twice.
void windowDrawFrame(int32_t id) {
    WindowRecord* w = recordOf(id);
    if (!w || !w->buffer) return;
    darken(w, 0, 0, w->width, kFrameShadeWidth);
    darken(w, 0, w->height - kFrameShadeWidth, w->width, kFrameShadeWidth);
    // The side strips start below the top strip and end above the bottom one, so no corner is
    // halved twice. In a window 200 high they run from row 5 for 190 rows.
    darken(w, 0, kFrameShadeWidth, kFrameShadeWidth, w->height - 2 * kFrameShadeWidth);
    darken(w, w->width - kFrameShadeWidth, kFrameShadeWidth, kFrameShadeWidth, w->height - 2 * kFrameShadeWidth);
    Pixel light = windowStandardColor(kRgb555LightEdge), dark = windowStandardColor(kRgb555DarkEdge);
    outline(w, 0, 0, w->width - 1, w->height - 1, windowStandardColor(kRgb555Black));
    // The outer bevel is light at the top left, and the inner one, on the first pixels inside the
    // darkened band, has the colours swapped. Together they make the band look like a raised rim.
    bevel(w, 1, light, dark);
    bevel(w, kFrameShadeWidth, dark, light);
}

Pixel windowStandardColor(uint16_t rgb555) { return videoPixelFromRgb555(rgb555); }

void windowPrint(int32_t id, const char* text, int32_t width, int32_t x, int32_t y, uint32_t colorAndFlags) {
    WindowRecord* w = windowGet(id);
    if (!w || !w->buffer || !text || !fontsReady()) return;
#if VRK_SETUP_BUILD
    colorAndFlags = windowTextColor(colorAndFlags);
#endif
    // Width 0 means the text's own width, measured by one of the two font routines.
    if (width == 0) width = (colorAndFlags & kPrintAltWidth) ? gTextFixedWidth(text) : gTextWidth(text);
    if (x < 0 || y < 0) return;
    // Text too wide for the window is dropped unless kPrintClipWidth is set: at x 600 in a window
    // 640 wide, a width of 100 then becomes 40.
    if (x + width > w->width) {
        if (!(colorAndFlags & kPrintClipWidth)) return;
        width = w->width - x;
        if (width <= 0) return;
    }
    int32_t height = gTextHeight();
    // Height is not clipped: a line that would pass the bottom edge is left out whole.
    if (y + height > w->height) return;
    // w->color is already a display pixel, so it goes to fillRect without another conversion.
    if (!(colorAndFlags & kPrintNoClear)) fillRect(w, x, y, width, height, static_cast<Pixel>(w->color));
    gTextToBuffer(w->buffer + y * w->width + x, text, width, w->width, colorAndFlags & 0xFFFFFF);
    if (colorAndFlags & kPrintShowNow) windowDrawRect(id, ScreenRect{x, y, x + width, y + height});
}

int windowPrintLines(int32_t id, const char* const* lines, int32_t count, int32_t width, int32_t x, int32_t y,
                     uint32_t colorAndFlags) {
    WindowRecord* w = windowGet(id);
    if (!w || !w->buffer || !lines || !fontsReady()) return 0;
    int32_t height = gTextHeight();
    for (int32_t i = 0; i < count; ++i) {
        int32_t lineY = y + i * height;
        if (lines[i] && lines[i][0]) {
            windowPrint(id, lines[i], width, x, lineY, colorAndFlags);
            continue;
        }
        // A null or empty line becomes a separator, a dark row over a light one at the middle of
        // the line. With y 10 and text height 12, entry 2 starts at 34 and its dark row is at 40.
        int32_t sepY = lineY + height / 2;
        // Width 0 runs the separator from x to the window's right edge.
        int32_t sepWidth = width ? width : w->width - x;
        fillRect(w, x, sepY, sepWidth, 1, windowStandardColor(kRgb555DarkEdge));
        fillRect(w, x, sepY + 1, sepWidth, 1, windowStandardColor(kRgb555LightEdge));
    }
    return 0;
}

#if VRK_SETUP_BUILD

Pixel windowColorPixel(uint32_t color) { return colorToPixel(color); }

// Replaces the colour part of a print word with a display pixel and keeps the flag bits. Values up
// to kColorRed are resolved as named colours and larger ones as RGB555; a word without value bits
// is returned unchanged.
uint32_t windowTextColor(uint32_t colorWord) {
    const uint32_t low = colorWord & kTextInkMask;
    if ((low & kColorWordValueBits) == 0) return colorWord;  // a palette index already
    Pixel pixel = low <= kColorRed ? colorToPixel(low) : windowStandardColor(static_cast<uint16_t>(low & 0x7FFF));
    return (colorWord & ~kTextInkMask) | pixel;
}

// Affects later conversions; existing windows keep the pixel they stored when they were made.
int windowSetInterfaceColor(uint32_t colorValue, uint16_t rgb555) {
    if (colorValue < kColorGrey || colorValue > kColorRed) return -1;
    gInterfaceColors[colorValue - kColorGrey] = rgb555 & 0x7FFF;
    return 0;
}

// An unknown colour value gives 0, which is also the value of black.
uint16_t windowGetInterfaceColor(uint32_t colorValue) {
    if (colorValue < kColorGrey || colorValue > kColorRed) return 0;
    return gInterfaceColors[colorValue - kColorGrey];
}

// Takes ownership of pixels, which must come from the library's allocator and must not be the
// block already in use, since that one is freed first. A block with an invalid size is freed as
// well, so the caller never has to.
void windowSetPattern(Pixel* pixels, int32_t width, int32_t height) {
    memFree(gPattern.pixels);
    gPattern = WindowPattern{};
    if (!pixels) return;
    if (width <= 0 || height <= 0) {
        memFree(pixels);
        return;
    }
    gPattern = WindowPattern{pixels, width, height};
}

void windowOutlineRect(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    windowDrawOutline(id, x1, y1, x2, y2, color);
}

#endif
