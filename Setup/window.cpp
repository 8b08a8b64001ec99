#include "Setup/window.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Setup/instutil.h"
#include "VRK/archive.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "platform/sysexit.h"
#include "platform/sysmsgbox.h"

namespace {

constexpr int kStartFailedExit = 1;
constexpr uint32_t kWinAlwaysFlags = 1;
constexpr int kWinStartMessageBytes = 256;

struct ModeSize {
    int width, height;
};
// The library's video start-up offers 640 x 480 only.
constexpr ModeSize kModes[] = {{320, 200}, {640, 480}, {640, 240}, {320, 400}, {640, 200}, {640, 400},
                               {800, 300}, {800, 600}, {1024, 384}, {1024, 768}, {1280, 512}, {1280, 1024}};

WinRecord gSlots[kWinSlots];
int gCurrent = -1;
int gStack[kWinSlots];
int gStackTop = -1;
int gScreenWidth = 0, gScreenHeight = 0;

void clearSlot(WinRecord& r) {
    std::memset(&r, 0, sizeof r);
    r.libWindow = -1;
}

int findSlot(const char* name) {
    if (!name) return -1;
    if (gCurrent >= 0 && strcasecmp(gSlots[gCurrent].name, name) == 0) return gCurrent;
    for (int i = 0; i < kWinSlots; ++i)
        if (gSlots[i].libWindow != -1 && strcasecmp(gSlots[i].name, name) == 0) return i;
    return -1;
}

int videoStartForMode(int mode) { return mode == kWinMode640x480 ? videoInit() : -1; }
int gStartMode = kWinMode640x480;
int startSelectedMode() { return videoStartForMode(gStartMode); }

}  // namespace

void winStart(int mode, uint32_t flags) {
    bool known = mode >= 0 && mode < static_cast<int>(sizeof kModes / sizeof kModes[0]);
    gScreenWidth = known ? kModes[mode].width : 0;
    gScreenHeight = known ? kModes[mode].height : 0;
    for (auto& r : gSlots) clearSlot(r);
    gCurrent = -1;
    gStackTop = -1;
    gStartMode = mode;
    int result = windowInit(startSelectedMode, videoExit, flags);
    if (result == kWindowInitOk) return;
    winStop();
    char text[kWinStartMessageBytes];
    switch (result) {
    case 1: textFormat(text, sizeof text, instGetString("ErrInitVideo"), {gScreenWidth, gScreenHeight}); break;
    case 2: textFormat(text, sizeof text, instGetString("ErrInitMem"), {}); break;
    case 3: textFormat(text, sizeof text, instGetString("ErrInitFont"), {}); break;
    case 4: textFormat(text, sizeof text, instGetString("ErrInitTwice"), {}); break;
    case 5: textFormat(text, sizeof text, instGetString("ErrInitInit"), {}); break;
    case 6: textFormat(text, sizeof text, instGetString("ErrInitBig"), {}); break;
    case 7: std::snprintf(text, sizeof text, "%s", "Error - Missing database file!"); break;
    case 8: sysExit(kStartFailedExit);
    case 9: textFormat(text, sizeof text, instGetString("ErrInstance"), {}); break;
    case 11: textFormat(text, sizeof text, instGetString("ErrInput"), {}); break;
    default: textFormat(text, sizeof text, instGetString("ErrInitUnknown"), {result}); break;
    }
    sysMessageBox("", text, true);
    sysExit(kStartFailedExit);
}

void winStop() {
    for (auto& r : gSlots)
        if (r.libWindow != -1) winDelete(r.name);
    gCurrent = -1;
    gStackTop = -1;
    if (archiveGetCurrent() != kArchiveNoHandle) archiveClose(archiveGetCurrent());
    windowExit();
}

int winScreenWidth() { return gScreenWidth; }
int winScreenHeight() { return gScreenHeight; }

int winCreate(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, uint32_t flags) {
    if (!name) return -1;
    int slot = findSlot(name);
    if (slot >= 0) {
        winDelete(name);
    } else {
        for (int i = 0; i < kWinSlots && slot < 0; ++i)
            if (gSlots[i].libWindow == -1) slot = i;
        if (slot < 0) return -1;
    }
    int32_t id = windowCreate(x, y, width, height, colour, flags | kWinAlwaysFlags);
    if (id < 0) return -1;
    WinRecord& r = gSlots[slot];
    clearSlot(r);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.libWindow = id;
    r.width = width;
    r.height = height;
    r.colour = colour;
    r.flags = flags | kWinAlwaysFlags;
    r.xScale = r.yScale = 1.0f;
    return slot;
}

int winDelete(const char* name) {
    int slot = findSlot(name);
    if (slot < 0) return 0;
    windowDelete(gSlots[slot].libWindow);
    clearSlot(gSlots[slot]);
    return 1;
}

int winSelect(const char* name) {
    int slot = findSlot(name);
    if (slot >= 0) gCurrent = slot;
    return slot;
}

int winPush(const char* name) {
    int slot = findSlot(name);
    if (slot < 0 || gStackTop + 1 >= kWinSlots) return -1;
    if (gCurrent >= 0) {
        int at = -1;
        for (int i = 0; i <= gStackTop; ++i)
            if (gStack[i] == gCurrent) at = i;
        if (at >= 0) {
            std::memmove(&gStack[at], &gStack[at + 1], sizeof(int) * static_cast<size_t>(gStackTop - at));
            --gStackTop;
        }
        gStack[++gStackTop] = gCurrent;
    }
    gCurrent = slot;
    return slot;
}

int winPop() {
    if (gStackTop < 0) return -1;
    int slot = gStack[gStackTop--];
    return winSelect(gSlots[slot].name);
}

int32_t winGetLibWindow() { return gCurrent >= 0 ? gSlots[gCurrent].libWindow : -1; }

const WinRecord* winGetRecord(int slot) {
    return slot >= 0 && slot < kWinSlots && gSlots[slot].libWindow != -1 ? &gSlots[slot] : nullptr;
}
