// The input loop.
#include "VRK/input.h"

#include <cstdio>
#include <cstring>

#include "VRK/button.h"
#include "VRK/dinput.h"
#include "VRK/font.h"
#include "VRK/keyboard.h"
#include "VRK/libstart.h"
#include "VRK/memory.h"
#include "VRK/menu.h"
#include "VRK/mouse.h"
#include "VRK/record.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysinput.h"
#include "platform/systime.h"

namespace {

// Reported by inputElapsedMs when the stamp lies ahead of the clock, so that a timeout test sees a
// very long time.
constexpr uint32_t kElapsedOverflow = 2147483647;
constexpr int kMouseEdgeBits = 0x33;  // a press or release of either button
// Matches the five digits of the dump file name, 00000 to 99999.
constexpr int kMaxDumpFiles = 100000;
// Offset of the pixels in the file: 14 bytes of file header, 40 of info header and 256 palette
// entries of 4 bytes.
constexpr int kBmpHeaderBytes = 1078;
constexpr int kBmpInfoBytes = 40;

// The pointer position is stored with the code, so inputGetEventPosition can report where the
// pointer was when the code was queued, not when it was read.
struct RingEntry {
    int32_t code, x, y;
};

// A node is allocated by inputAddBackgroundProcess. It is freed either by the list walk in
// inputRunBackground once marked, or by freeBackgroundList.
struct BackgroundNode {
    uint8_t flags;  // bit 0: marked for removal
    BackgroundProcess process;
    BackgroundNode* next;
};
constexpr uint8_t kMarkedForRemoval = 0x1;

// Shared by the whole input loop. Codes enter the ring through handleCode and leave it one per
// pass in pollPass. Equal read and write indices mean a full ring, which is why an empty one needs
// the separate value -1.
struct InputState {
    bool started = false;
    RingEntry ring[kInputRingSize];
    int writeIndex = 0;
    int readIndex = -1;  // -1: empty
    int32_t eventX = -1, eventY = -1;
    BackgroundNode* background = nullptr;
    bool suspended = false;
    bool paused = false;
    int32_t pauseKey = kDefaultPauseKey;
    PauseBoxFn pauseBox = inputLibraryPauseBox;
    int32_t dumpKey = kDefaultDumpKey;
    ScreenDumpWriter dumpWriter = inputLibraryDumpWriter;
    bool hookInstalled = false;  // the keyboard is acquired while the program is active
};

InputState gInput;

// The first code into an empty ring lands in entry 0 and moves the indices from read -1, write 0
// to read 0, write 1. When the write index comes round to the read index, further codes are
// dropped and the older ones kept.
void queueCode(int32_t code) {
    if (gInput.readIndex == gInput.writeIndex) return;  // full: dropped
    int32_t x, y;
    mouseGetPosition(&x, &y);
    gInput.ring[gInput.writeIndex] = RingEntry{code, x, y};
    if (gInput.readIndex < 0) gInput.readIndex = gInput.writeIndex;
    gInput.writeIndex = (gInput.writeIndex + 1) % kInputRingSize;
}

int32_t takeCode() {
    if (gInput.readIndex < 0) return kInputNone;
    RingEntry e = gInput.ring[gInput.readIndex];
    gInput.readIndex = (gInput.readIndex + 1) % kInputRingSize;
    // After the last entry is taken the indices meet, which would read as full, so the ring is
    // reset to empty. The event position below changes only when a code was really taken.
    if (gInput.readIndex == gInput.writeIndex) {
        gInput.readIndex = -1;
        gInput.writeIndex = 0;
    }
    gInput.eventX = e.x;
    gInput.eventY = e.y;
    return e.code;
}

/** A code from the keyboard or a button: the pause and dump keys act, the rest is queued. */
void handleCode(int32_t code) {
    // A key value of -1 switches the function off. inputPause runs its own polling loop, so this
    // call returns only when the pause is over.
    if (code == gInput.pauseKey && gInput.pauseKey != -1) {
        inputPause();
    } else if (code == gInput.dumpKey && gInput.dumpKey != -1) {
        inputScreenDump();
    } else {
        queueCode(code);
    }
}

constexpr uint32_t kBackgroundWaitMs = 10;

// Blocks the caller for as long as the program is inactive, so no polling and no background
// process of this loop runs meanwhile. Events are still read every 10 ms.
void pumpMessages() {
    keyboardReadEvents();
    while (!gAppActive) {
        sysSleep(kBackgroundWaitMs);  // in the background: wait for activation, gently
        keyboardReadEvents();
    }
}

void freeBackgroundList() {
    while (gInput.background) {
        BackgroundNode* next = gInput.background->next;
        memFree(gInput.background);
        gInput.background = next;
    }
}

/** One pass of inputPoll; background processes run only when asked. */
int32_t pollPass(bool runBackground) {
    pumpMessages();
    // Comes before the input is read. The paused flag is tested as well as the argument, so a poll
    // made from elsewhere during a pause does not run the processes either.
    if (runBackground && !gInput.paused && !gInput.suspended) inputRunBackground();
    // Another thread may poll the mouse meanwhile: its button events wait in the mouse
    // layer's queue for the button check, one per pass.
    if (recordTick() != 3) mousePoll();
    int32_t button = buttonCheckWindows();
    int buttonEvent = mouseTakeButtonEdges();  // taken every pass, so it is reported once
    // The keyboard is asked only when no button gave a code, so a pending key waits for a later
    // pass.
    if (button == kInputNone) {
        int32_t key = keyboardGetKey();
        if (key != kInputNone) handleCode(key);
    } else if (button == gInput.pauseKey && gInput.pauseKey != -1) {
        if (!gInput.paused) inputPause();
    } else {
        handleCode(button);
    }
    // Takes the oldest code, which may be one queued earlier rather than the one just handled. A
    // mouse edge is reported only when the ring had nothing to give.
    int32_t code = takeCode();
    if (code == kInputNone && (buttonEvent & kMouseEdgeBits)) {
        mouseGetPosition(&gInput.eventX, &gInput.eventY);
        return kInputMouseButton;
    }
    return menuCheckKey(code);
}

// Writes the low byte first whatever the machine's byte order: 1078 goes out as 36 04 00 00 in
// hexadecimal.
void writeLe32(FILE* f, uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void writeLe16(FILE* f, uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

/** The 256-entry palette index nearest to a 16-bit pixel (the dump file is 8-bit). */
uint8_t nearestIndex(uint16_t pixel, const uint8_t* palette) {
    uint32_t rm, gm, bm;
    videoGetRgbMasks(&rm, &gm, &bm);
    int rs, gs, bs;
    videoGetShifts(&rs, &gs, &bs);
    // A positive shift moves the channel down and a negative one moves it up, to fill 8 bits. With
    // mask 0xF800 and shift 8, a full red gives 248.
    auto channel = [](uint32_t v, uint32_t mask, int shift) {
        v &= mask;
        return static_cast<int>(shift >= 0 ? v >> shift : v << -shift) & 255;
    };
    int r = channel(pixel, rm, rs), g = channel(pixel, gm, gs), b = channel(pixel, bm, bs);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        // Palette components are scaled by 4 to match the 8-bit channels, so an entry of 62 meets
        // a channel of 248 exactly.
        long dr = palette[i * 3] * 4 - r, dg = palette[i * 3 + 1] * 4 - g, db = palette[i * 3 + 2] * 4 - b;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// The screen dump: the blits are pointed at a copy buffer while the screen is redrawn.
Pixel* gDumpBuffer = nullptr;
// The width serves both as the clip limit and as the row pitch of gDumpBuffer.
int32_t gDumpWidth = 0, gDumpHeight = 0;

// Has the signature of the screen blits so that it can stand in for them. Each pixel is clipped on
// its own, because a rectangle may reach past any edge and the copy buffer has no margin.
void dumpBlit(const Pixel* source, int32_t sourcePitch, int32_t, int32_t sourceX, int32_t sourceY, int32_t width,
              int32_t height, int32_t screenX, int32_t screenY) {
    for (int32_t y = 0; y < height; ++y) {
        int32_t ty = screenY + y;
        if (ty < 0 || ty >= gDumpHeight) continue;
        for (int32_t x = 0; x < width; ++x) {
            int32_t tx = screenX + x;
            if (tx >= 0 && tx < gDumpWidth)
                gDumpBuffer[ty * gDumpWidth + tx] = source[(sourceY + y) * sourcePitch + sourceX + x];
        }
    }
}

}  // namespace

// Starts the device layer before the keyboard and mouse that use it, and on failure undoes the
// finished steps in reverse order. The argument is ignored.
int inputInit(uint32_t) {
    if (!diInit()) return -1;
    if (keyboardInit() != 0) {
        diExit();
        return -1;
    }
    if (mouseInit() != 0) {
        keyboardExit();
        diExit();
        return -1;
    }
    // The raised timer resolution has no counterpart here: the clock is exact to 1 ms.
    if (!gInput.hookInstalled && diAcquireKeyboard()) {
        // Set only when the keyboard was really acquired. A failure does not fail the start;
        // inputSetActive tries again later.
        gInput.hookInstalled = true;
        keyboardReset();
    }
    // The result is not needed, since diReadMouse acquires the mouse itself.
    diAcquireMouse();
    keyboardBuildDirectInputMap();
    // From here all settings return to their defaults, so pause and dump keys, their handlers and
    // background processes have to be set after this call.
    freeBackgroundList();
    gInput.writeIndex = 0;
    gInput.readIndex = -1;
    gInput.eventX = gInput.eventY = -1;
    gInput.suspended = false;
    gInput.paused = false;
    gInput.pauseKey = kDefaultPauseKey;
    gInput.pauseBox = inputLibraryPauseBox;
    gInput.dumpKey = kDefaultDumpKey;
    gInput.dumpWriter = inputLibraryDumpWriter;
    gInput.started = true;
    return 0;
}

// Lets go of the keyboard while the device layer still exists; diExit has to come after everything
// that uses it.
void inputExit() {
    if (gInput.hookInstalled) {
        diUnacquireKeyboard();
        gInput.hookInstalled = false;
        keyboardReset();
    }
    mouseExit();
    keyboardExit();
    diExit();
    freeBackgroundList();
    gInput.started = false;
}

int32_t inputPoll() { return pollPass(true); }

void inputPushCode(int32_t code) {
    // An empty ring answers with this same value, so a queued one could not be told apart from no
    // input.
    if (code == kInputNone) return;
    handleCode(code);
}

void inputGetEventPosition(int32_t* x, int32_t* y) {
    if (x) *x = gInput.eventX;
    if (y) *y = gInput.eventY;
}

// Empties the code ring only. Events still waiting in the keyboard buffer and the last event
// position stay.
void inputFlush() {
    gInput.writeIndex = 0;
    gInput.readIndex = -1;
}

void inputAddBackgroundProcess(BackgroundProcess process) {
    if (!process) return;
    for (BackgroundNode* n = gInput.background; n; n = n->next) {
        if (n->process == process) {
            // Adding a process again before its node was freed takes the removal back, so a
            // process has one node at most. When memory runs out the process is not added.
            n->flags &= ~kMarkedForRemoval;
            return;
        }
    }
    auto* node = static_cast<BackgroundNode*>(memAlloc(sizeof(BackgroundNode)));
    if (!node) return;
    node->flags = 0;
    node->process = process;
    node->next = gInput.background;
    gInput.background = node;
}

// Only marks the node, so a process may remove itself or another one while inputRunBackground
// walks the list. The node is freed when a walk next reaches it.
void inputRemoveBackgroundProcess(BackgroundProcess process) {
    for (BackgroundNode* n = gInput.background; n; n = n->next)
        if (n->process == process) n->flags |= kMarkedForRemoval;
}

void inputRunBackground() {
    // Held for the whole walk, so a slow process delays every other user of the display lock.
    DisplayLock lock;
    // Newly added processes go to the head, so they only run from the next pass on.
    BackgroundNode** link = &gInput.background;
    // link is the address of the pointer that leads to the current node, so the head is unlinked
    // like any other node.
    while (*link) {
        BackgroundNode* n = *link;
        if (n->flags & kMarkedForRemoval) {
            *link = n->next;
            memFree(n);
            continue;
        }
        // A process that marks itself here keeps its node until the next walk, which makes reading
        // n->next afterwards valid.
        n->process();
        link = &n->next;
    }
}

void inputResumeBackground() { gInput.suspended = false; }

// A key of -1 disables pausing by key; a null box selects the library's own.
void inputSetPauseKey(int32_t key, PauseBoxFn box) {
    gInput.pauseKey = key;
    gInput.pauseBox = box ? box : inputLibraryPauseBox;
}

void inputSetDumpKey(int32_t key, ScreenDumpWriter writer) {
    gInput.dumpKey = key;
    gInput.dumpWriter = writer ? writer : inputLibraryDumpWriter;
}

bool inputIsPaused() { return gInput.paused; }

void inputPause() {
    // The nested polls can meet the pause key again; this test keeps a second box from opening.
    if (gInput.paused) return;
    gInput.paused = true;
    int32_t box = gInput.pauseBox ? gInput.pauseBox() : -1;
    // Codes other than kKeyEsc are taken and dropped. The window test ends the loop when the
    // window system is shut down during the pause.
    while (pollPass(false) != kKeyEsc) {
        if (!windowIsStarted()) break;
    }
    gInput.paused = false;
    windowDelete(box);
}

void inputSetActive(int active) {
    bool want = active != 0;
    // The keyboard changes hands only when the wanted state differs, so repeated calls do not
    // reset it. If acquiring fails, hookInstalled stays false and the next activation tries again.
    if (want != gInput.hookInstalled) {
        if (!want) {
            diUnacquireKeyboard();
            gInput.hookInstalled = false;
            keyboardReset();
        } else if (diAcquireKeyboard()) {
            gInput.hookInstalled = true;
            keyboardReset();
        }
    }
    if (want)
        diAcquireMouse();
    else
        diUnacquireMouse();
}

uint32_t inputElapsedMs(uint32_t stamp) {
    uint32_t now = sysTicks();
    // Stamp 1000 at tick 1250 gives 250; stamp 5000 at tick 100 gives kElapsedOverflow instead of
    // a wrapped difference.
    return now < stamp ? kElapsedOverflow : now - stamp;
}

void inputScreenDump() {
    const int32_t width = videoScreenWidth(), height = videoScreenHeight();
    const size_t pixels = static_cast<size_t>(width) * height;
    auto* buffer = static_cast<Pixel*>(memAlloc(sizeof(Pixel) * pixels));
    if (!buffer) return;
    // Places that the redraw does not cover stay 0 in the dump.
    std::memset(buffer, 0, sizeof(Pixel) * pixels);
    {
        // Covers the redirection, the redraw and the restoring of the blit pointers as one step.
        // The inner block releases the lock before the slow file writing.
        DisplayLock lock;
        VideoBlitFn savedWindow = gWindowBlit, savedCursor = gCursorBlit;
        VideoBlitKeyedFn savedKeyed = gCursorBlitKeyed;
        gDumpBuffer = buffer;
        gDumpWidth = width;
        gDumpHeight = height;
        gWindowBlit = dumpBlit;
        gCursorBlit = dumpBlit;
        gCursorBlitKeyed = nullptr;
        // The rectangle includes its last column and row, hence the - 1: 639 and 479 on a 640 by
        // 480 screen.
        windowRefreshScreenRect(ScreenRect{0, 0, width - 1, height - 1});
        gWindowBlit = savedWindow;
        gCursorBlit = savedCursor;
        gCursorBlitKeyed = savedKeyed;
        gDumpBuffer = nullptr;
    }
    uint16_t* screen16 = nullptr;
    // The writer takes 16-bit pixels. Two-byte pixels are passed on in place, while one-byte
    // palette indices are widened into a second buffer, the only case in which screen16 is freed
    // separately.
    if constexpr (sizeof(Pixel) == 2) {
        screen16 = reinterpret_cast<uint16_t*>(buffer);
    } else {
        screen16 = static_cast<uint16_t*>(memAlloc(sizeof(uint16_t) * pixels));
        if (screen16)
            for (size_t i = 0; i < pixels; ++i) screen16[i] = buffer[i];
    }
    if (screen16 && gInput.dumpWriter) gInput.dumpWriter(width, height, screen16, libCurrentPalette());
    if (reinterpret_cast<void*>(screen16) != reinterpret_cast<void*>(buffer)) memFree(screen16);
    memFree(buffer);
}

int inputLibraryDumpWriter(int32_t width, int32_t height, const uint16_t* screen, const uint8_t* palette) {
    if (!screen || !palette || width <= 0 || height <= 0) return -1;
    char name[32];
    int number = 0;
    // Takes the first number whose file cannot be opened for reading, so existing dumps are not
    // overwritten.
    for (; number < kMaxDumpFiles; ++number) {
        std::snprintf(name, sizeof name, "scr%.5d.bmp", number);
        FILE* probe = std::fopen(name, "rb");
        if (!probe) break;
        std::fclose(probe);
    }
    if (number == kMaxDumpFiles) return -1;
    FILE* f = std::fopen(name, "wb");
    if (!f) return -1;
    std::fwrite("BM", 1, 2, f);
    // For 640 by 480 this is 307200 + 1078 = 308278 bytes.
    writeLe32(f, static_cast<uint32_t>(width * height + kBmpHeaderBytes));
    writeLe16(f, 0);
    writeLe16(f, 0);
    writeLe32(f, kBmpHeaderBytes);
    writeLe32(f, kBmpInfoBytes);
    writeLe32(f, static_cast<uint32_t>(width));
    writeLe32(f, static_cast<uint32_t>(height));
    writeLe16(f, 1);  // planes
    writeLe16(f, 8);  // bits per pixel
    for (int i = 0; i < 6; ++i) writeLe32(f, 0);  // compression, sizes, resolutions, colours
    for (int i = 0; i < 256; ++i) {
        // The file stores blue, green, red and a zero byte, the reverse of the palette's order.
        uint8_t quad[4] = {static_cast<uint8_t>(palette[i * 3 + 2] * 4), static_cast<uint8_t>(palette[i * 3 + 1] * 4),
                           static_cast<uint8_t>(palette[i * 3] * 4), 0};
        std::fwrite(quad, 1, 4, f);
    }
    // Rows bottom-up; widths that are not a multiple of 4 would need padding, which a
    // 640-pixel screen never does.
    constexpr uint16_t kUnmapped = 0xFFFF;
    auto* row = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(width)));
    // Remembers the palette index of each 16-bit pixel value, so the search through 256 entries
    // runs once per colour and not once per pixel. An index is at most 255 and cannot be mistaken
    // for kUnmapped.
    auto* lookup = static_cast<uint16_t*>(memAlloc(sizeof(uint16_t) * 65536));
    bool ok = row && lookup;
    if (lookup)
        for (int i = 0; i < 65536; ++i) lookup[i] = kUnmapped;
    for (int32_t y = height - 1; ok && y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            uint16_t pixel = screen[y * width + x];
            if (sizeof(Pixel) == 1) {  // the installer's screen already holds palette indices
                row[x] = static_cast<uint8_t>(pixel);
                continue;
            }
            if (lookup[pixel] == kUnmapped) lookup[pixel] = nearestIndex(pixel, palette);
            row[x] = static_cast<uint8_t>(lookup[pixel]);
        }
        ok = std::fwrite(row, 1, static_cast<size_t>(width), f) == static_cast<size_t>(width);
    }
    memFree(lookup);
    memFree(row);
    // fclose stands first so that the file is closed even after an earlier failure; it can also
    // report a late write error.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

// With a text width of 48 and a font height of 12 the box is 80 by 52, placed at 280, 214 on a 640
// by 480 screen.
int32_t inputLibraryPauseBox() {
    constexpr const char* kPausedText = "Paused";
    constexpr int32_t kMargin = 16, kTextY = 8;
    int32_t textWidth = gTextWidth ? gTextWidth(kPausedText) : 0;
    int32_t fontHeight = gTextHeight ? gTextHeight() : 0;
    int32_t width = textWidth + 2 * kMargin, height = 3 * fontHeight + kMargin;
    int32_t id = windowCreate((videoScreenWidth() - width) / 2, (videoScreenHeight() - height) / 2, width, height,
                              kWindowColorDefault, kWindowStayOnTop | kWindowModal);
    if (id < 0) return -1;
    windowDrawFrame(id);
    windowPrint(id, kPausedText, 0, kMargin, kTextY, windowStandardColor(kRgb555Red));
    constexpr const char* kDoneText = "Done";
    int32_t doneWidth = (gTextWidth ? gTextWidth(kDoneText) : 0) + kTextButtonExtraWidth;
    // The button carries kKeyEsc, the code that ends the loop in inputPause, so a click and the
    // key close the box the same way.
    buttonCreateText(id, (width - doneWidth) / 2, 2 * fontHeight + 2, kInputNone, kInputNone, kInputNone, kKeyEsc,
                     kDoneText, 0);
    windowShow(id);
    windowDraw(id);  // a new window is already top-most, so windowShow alone draws nothing
    return id;
}
