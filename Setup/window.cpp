// The installer's window layer over the library's windows.
#include "Setup/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Setup/image.h"
#include "Setup/instutil.h"
#include "Setup/memdbg.h"
#include "Setup/region.h"
#include "Setup/widget.h"
#include "VRK/archive.h"
#include "VRK/button.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/setuplib.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "platform/sysexit.h"

namespace {

// Keeps the installer's named windows in a fixed array of slots over the library's window ids, and
// draws text, pictures and buttons into their buffers. winStart has to run first, since it marks
// the slots free and starts the library; winStop undoes this. Many functions work on the current
// window, chosen by winSelect or by winPush and winPop, and do nothing when there is none. Text
// goes through splitLines and winPrintLine, and unscaled blocks through copyBlock, which cuts them
// at the window's edges. Library button callbacks come back through winButtonEvent to the callback
// stored with the button.
constexpr int kStartFailedExit = 1;
constexpr uint32_t kWinAlwaysFlags = 1;
constexpr int kWinStartMessageBytes = 256;

// Longest piece of text winPrintLine draws in one call; longer lines are cut.
constexpr int kMaxPrintLength = 255;
// All 15 bits set, that is 31 for red, green and blue; it is used as an index into
// gColorIndexTable, which gives the palette entry.
constexpr int kWhite555 = 0x7FFF;
constexpr float kColourSteps = 31.0f;

struct ModeSize {
    int width, height, font;
};
// Indexed by the mode number: width, height and the font that winStart selects for the mode.
constexpr ModeSize kModes[kVideoModeCount] = {{320, 200, 3},  {640, 480, 0},  {640, 240, 0},   {320, 400, 3},
                                              {640, 200, 0},  {640, 400, 0},  {800, 300, 0},   {800, 600, 0},
                                              {1024, 384, 0}, {1024, 768, 0}, {1280, 512, 0},  {1280, 1024, 0}};

// A slot is free when its libWindow is -1, not 0, so the zero-filled array counts as occupied
// until winStart has cleared it.
WinRecord gSlots[kWinSlots];
int gCurrent = -1;
// Slot numbers of the windows that winPush covered, the latest at gStackTop; -1 there means an
// empty stack.
int gStack[kWinSlots];
int gStackTop = -1;
int gScreenWidth = 0, gScreenHeight = 0;

// Frees nothing: the buttons, regions and pictures of the record must be released before, as
// winDelete does.
void clearSlot(WinRecord& r) {
    std::memset(&r, 0, sizeof r);
    r.libWindow = -1;
}

// Names compare without regard to case, and the current window is tried first, which spares the
// search for the commonest lookup.
int findSlot(const char* name) {
    if (!name) return -1;
    if (gCurrent >= 0 && strcasecmp(gSlots[gCurrent].name, name) == 0) return gCurrent;
    for (int i = 0; i < kWinSlots; ++i)
        if (gSlots[i].libWindow != -1 && strcasecmp(gSlots[i].name, name) == 0) return i;
    return -1;
}

int gFont = 0;
uint32_t gLabelColour = 0;
uint32_t gTextFlags = kWinLabelFlags;

// winDelete leaves gCurrent as it is, so the second test is what makes a deleted current window
// count as none.
WinRecord* current() { return gCurrent >= 0 && gSlots[gCurrent].libWindow != -1 ? &gSlots[gCurrent] : nullptr; }

// The box of pixels a copy into a window of width x height may touch: the block at (x, y)
// cut at the window's edges; false when nothing is left.
struct Clip {
    int32_t sourceX, sourceY, x, y, width, height;
};
// A block 50 wide at x -10 becomes 40 wide at x 0, read from source column 10; at x 620 in a
// window 640 wide it keeps 20 columns. Both axes work alike, and a block wholly outside ends with
// a width or height of zero or less.
bool clipTo(int32_t windowWidth, int32_t windowHeight, int32_t x, int32_t y, int32_t width, int32_t height,
            Clip* out) {
    Clip c{0, 0, x, y, width, height};
    if (c.x < 0) {
        c.sourceX = -c.x;
        c.width += c.x;
        c.x = 0;
    }
    if (c.y < 0) {
        c.sourceY = -c.y;
        c.height += c.y;
        c.y = 0;
    }
    c.width = std::min(c.width, windowWidth - c.x);
    c.height = std::min(c.height, windowHeight - c.y);
    *out = c;
    return c.width > 0 && c.height > 0;
}

// Copies row by row after clipping. Rows of the destination lie destWidth bytes apart, those of
// the source sourcePitch, so a part of a wider picture can be copied. In transparent mode source
// pixels of index 0 leave the destination as it was.
void copyBlock(uint8_t* dest, int32_t destWidth, int32_t destHeight, const uint8_t* source, int32_t sourcePitch,
               int32_t x, int32_t y, int32_t width, int32_t height, bool transparent) {
    Clip c;
    if (!dest || !source || !clipTo(destWidth, destHeight, x, y, width, height, &c)) return;
    for (int32_t row = 0; row < c.height; ++row) {
        const uint8_t* from = source + static_cast<ptrdiff_t>(c.sourceY + row) * sourcePitch + c.sourceX;
        uint8_t* to = dest + static_cast<ptrdiff_t>(c.y + row) * destWidth + c.x;
        if (!transparent) {
            std::memcpy(to, from, static_cast<size_t>(c.width));
            continue;
        }
        for (int32_t i = 0; i < c.width; ++i)
            if (from[i]) to[i] = from[i];
    }
}

// The line breaks of winSplitLines: each line as a start and a length.
struct LinePiece {
    const char* start;
    size_t length;
};
// Walks the text once, remembering the last space of the line. With 8 pixels per character and a
// width of 40, "ab cdef" overflows at "e", goes back to the space and gives "ab" and "cdef".
// startX indents the first line only. The pieces point into the text, which must outlive them, and
// there is at least one: an empty text gives one empty line.
std::vector<LinePiece> splitLines(const char* text, int32_t width, int32_t startX) {
    std::vector<LinePiece> lines;
    const char* lineStart = text;
    const char* lastSpace = nullptr;
    int32_t pen = startX;
    const char* p = text;
    while (*p) {
        if (*p == '\n') {
            lines.push_back({lineStart, static_cast<size_t>(p - lineStart)});
            lineStart = ++p;
            lastSpace = nullptr;
            pen = 0;
            continue;
        }
        const int32_t advance = gTextCharWidth(static_cast<unsigned char>(*p)) + gTextSpacing();
        // The test on lineStart makes a line take at least one character even if that is wider
        // than the box; without it the loop would not advance.
        if (pen + advance > width && p > lineStart) {
            // A space that does not fit ends the line itself; otherwise the line goes back
            // to its last space, or breaks inside a word without one.
            if (*p == ' ') lastSpace = p;
            // Spaces before the break are left off the ended line and those after it are skipped,
            // so neither line shows them. A break inside a word skips nothing.
            const char* end = lastSpace ? lastSpace : p;
            while (lastSpace && end > lineStart && end[-1] == ' ') --end;
            lines.push_back({lineStart, static_cast<size_t>(end - lineStart)});
            p = lastSpace ? lastSpace : p;
            while (lastSpace && *p == ' ') ++p;
            lineStart = p;
            lastSpace = nullptr;
            pen = 0;
            continue;
        }
        if (*p == ' ') lastSpace = p;
        pen += advance;
        ++p;
    }
    lines.push_back({lineStart, static_cast<size_t>(p - lineStart)});
    return lines;
}

// Takes the pointer by reference so that it is null afterwards and a second call does nothing.
void freePicture(uint8_t*& picture) {
    if (picture) INST_FREE(picture);
    picture = nullptr;
}

void freeButtonPictures(WinButton& b) {
    freePicture(b.pressed);
    freePicture(b.released);
    freePicture(b.hover);
}

// The result points into the window's button table and is stale once winAddButton has enlarged
// that table.
WinButton* findButton(WinRecord* r, const char* name) {
    if (!r || !name) return nullptr;
    for (int32_t i = 0; i < r->buttonCount; ++i)
        if (strcasecmp(r->buttons[i].name, name) == 0) return &r->buttons[i];
    return nullptr;
}

// The library's four button callbacks, as installer events.
void onEnter(int32_t id, int32_t) { winButtonEvent(id, kWinButtonEnter); }
void onExit(int32_t id, int32_t) { winButtonEvent(id, kWinButtonExit); }
void onPress(int32_t id, int32_t) { winButtonEvent(id, kWinButtonPress); }
void onRelease(int32_t id, int32_t) { winButtonEvent(id, kWinButtonRelease); }

// Columns in white's row of gColorIntensityTable, from which winDrawBevelImages takes the face and
// shadow colours.
constexpr int kFaceLevel = 89, kShadowLevel = 44;

}  // namespace

// Returns only when the library has started; otherwise it tidies up, shows a message for the
// result code and ends the program.
void winStart(int mode, uint32_t flags) {
    bool known = mode >= 0 && mode < kVideoModeCount;
    gScreenWidth = known ? kModes[mode].width : 0;
    gScreenHeight = known ? kModes[mode].height : 0;
    gTextFlags = kWinLabelFlags;
    // This must come before windowInit, because a failure calls winStop, which deletes the window
    // of each slot not marked free.
    for (auto& r : gSlots) clearSlot(r);
    gCurrent = -1;
    gStackTop = -1;
    VideoStartFn start = videoModeStartFunction(mode);
    // A mode without a start function gets videoModeRefuse in its place, so windowInit is handed a
    // function in either case.
    int result = windowInit(start ? start : videoModeRefuse, videoExit, flags);
    if (result == kWindowInitOk) {
        gLabelColour = gColorIndexTable[kWhite555];
        winSetFont(kModes[mode].font);
        return;
    }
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
    // Ends without a message box. There is no break, so this relies on sysExit not returning.
    case 8: sysExit(kStartFailedExit);
    case 9: textFormat(text, sizeof text, instGetString("ErrInstance"), {}); break;
    case 11: textFormat(text, sizeof text, instGetString("ErrInput"), {}); break;
    default: textFormat(text, sizeof text, instGetString("ErrInitUnknown"), {result}); break;
    }
    windowErrorBox(text);
    sysExit(kStartFailedExit);
}

// Windows go before windowExit because winDelete still calls the library for each of them.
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

// A window of the same name is deleted and its slot used again; that window is gone even if the
// new one cannot be made. The result is a slot number, not the library's id, and the new window is
// not selected. It is -1 for a null name, when all slots are taken or when the library refuses.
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
    // The record is filled only after this succeeds, so a failure leaves the slot free.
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
    // A scale of 1 means that the coordinates given to winFillRect and winAddButton are plain
    // pixels.
    r.xScale = r.yScale = 1.0f;
    return slot;
}

// Fields are released first so that none keeps the id of a deleted window. The button pictures
// were handed to the library's buttons, so they are freed after windowDelete has removed those.
int winDelete(const char* name) {
    int slot = findSlot(name);
    if (slot < 0) return 0;
    WinRecord& r = gSlots[slot];
    widgetsReleaseWindow(r.libWindow);
    windowDelete(r.libWindow);  // with its library buttons
    for (int32_t i = 0; i < r.buttonCount; ++i) freeButtonPictures(r.buttons[i]);
    if (r.buttons) INST_FREE(r.buttons);
    for (int32_t i = 0; i < r.regionCount; ++i) regionDelete(r.regions[i]);
    if (r.regions) INST_FREE(r.regions);
    clearSlot(r);
    return 1;
}

// An unknown name gives -1 and leaves the selection as it was.
int winSelect(const char* name) {
    int slot = findSlot(name);
    if (slot >= 0) gCurrent = slot;
    return slot;
}

// Selects a window and keeps the previous one for winPop. A slot is taken out of the stack before
// it is put on top, so it stands there once: with the stack 0, 2, 1 and window 2 current, the
// stack becomes 0, 1, 2.
int winPush(const char* name) {
    int slot = findSlot(name);
    if (slot < 0 || gStackTop + 1 >= kWinSlots) return -1;
    if (gCurrent >= 0) {
        int at = -1;
        for (int i = 0; i <= gStackTop; ++i)
            if (gStack[i] == gCurrent) at = i;
        if (at >= 0) {
            // Closes the gap left by the removed entry; the count is the number of entries above
            // it, which is zero when it was on top.
            std::memmove(&gStack[at], &gStack[at + 1], sizeof(int) * static_cast<size_t>(gStackTop - at));
            --gStackTop;
        }
        gStack[++gStackTop] = gCurrent;
    }
    gCurrent = slot;
    return slot;
}

// The entry is removed before the selection is tried, so it is used up even when winSelect finds
// nothing.
int winPop() {
    if (gStackTop < 0) return -1;
    int slot = gStack[gStackTop--];
    return winSelect(gSlots[slot].name);
}

// Also -1 when the current window was deleted, since clearSlot puts -1 into its record;
// winCreateField tests for this.
int32_t winGetLibWindow() { return gCurrent >= 0 ? gSlots[gCurrent].libWindow : -1; }

const WinRecord* winGetRecord(int slot) {
    return slot >= 0 && slot < kWinSlots && gSlots[slot].libWindow != -1 ? &gSlots[slot] : nullptr;
}

uint8_t* winGetBuffer() {
    WinRecord* r = current();
    return r ? windowGetBuffer(r->libWindow) : nullptr;
}

int32_t winGetWidth() {
    WinRecord* r = current();
    return r ? r->width : 0;
}

int32_t winGetHeight() {
    WinRecord* r = current();
    return r ? r->height : 0;
}

// The library reports success as 0; this turns it into the 1 used here. Without a window the
// rectangle is left untouched, which is why winGetX and winGetY start from zeros.
int winGetRect(ScreenRect* out) {
    WinRecord* r = current();
    return r && out && windowGetRect(r->libWindow, out) == 0 ? 1 : 0;
}

int32_t winGetX() {
    ScreenRect r{};
    return winGetRect(&r) ? r.left : 0;
}

int32_t winGetY() {
    ScreenRect r{};
    return winGetRect(&r) ? r.top : 0;
}

int winDraw() {
    WinRecord* r = current();
    if (!r) return 0;
    windowDraw(r->libWindow);
    return 1;
}

int winDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    WinRecord* r = current();
    if (!r) return 0;
    windowDrawRect(r->libWindow, ScreenRect{left, top, right, bottom});
    return 1;
}

int winGetFont() { return gFont; }

// gFont is remembered apart from the library's selection, so a temporary fontSet elsewhere does
// not change the font winSetButtonLabel uses.
void winSetFont(int fontId) {
    gFont = fontId;
    fontSet(fontId);
}

uint32_t winGetLabelColour() { return gLabelColour; }
uint32_t winGetTextFlags() { return gTextFlags; }
void winSetTextFlags(uint32_t flags) { gTextFlags = flags; }

// Draws the line into a temporary block of its own size and then copies the part that fits, so the
// text routine does not write into the window itself. A line that would pass bottom is left out
// whole rather than cut in height.
void winPrintLine(int32_t libraryWindow, const char* text, int length, int32_t boxWidth, int32_t bottom, int32_t x,
                  int32_t y, uint32_t colourAndFlags, int alignment) {
    uint8_t* buffer = windowGetBuffer(libraryWindow);
    const int32_t width = windowGetWidth(libraryWindow), height = windowGetHeight(libraryWindow);
    const int32_t lineHeight = gTextHeight();
    if (!buffer || !text || y + lineHeight > bottom) return;
    char cut[kMaxPrintLength + 1];
    // The precision limits the copy to length characters, so text may point into a longer string,
    // as the pieces of splitLines do. A negative length becomes 0 and prints nothing.
    std::snprintf(cut, sizeof cut, "%.*s", std::clamp(length, 0, kMaxPrintLength), text);
    const int32_t textWidth = gTextWidth(cut);
    if (textWidth <= 0 || lineHeight <= 0) return;
    // The shadow falls one pixel beyond the text, so the block gets one more column and row.
    const int32_t extra = (colourAndFlags & kWinTextShadow) ? 1 : 0;
    const int32_t boxW = textWidth + extra, boxH = lineHeight + extra;
    auto* box = static_cast<uint8_t*>(INST_CALLOC(static_cast<size_t>(boxW) * boxH, 1));
    gTextToBuffer(box, cut, textWidth, boxW, colourAndFlags);
    int32_t sourceX = 0, copyWidth = std::min(boxW, boxWidth), destX = x;
    if (alignment == kWinAlignRight || alignment == kWinAlignCentre) {
        // In a box 100 wide, a block of 120 has an excess of 20: right alignment shows its last
        // 100 columns, centring starts at column 10. A block of 60 has an excess of -40 and moves
        // right by 40 or by 20. Left alignment skips this and loses the end of a long line.
        const int32_t excess = boxW - boxWidth;
        const int32_t share = alignment == kWinAlignRight ? excess : excess / 2;
        if (excess > 0) {
            sourceX = share;
            copyWidth = boxWidth;
        } else {
            destX = x + (alignment == kWinAlignRight ? -excess : -excess / 2);
            copyWidth = boxW;
        }
    }
    // A box width of zero or less leaves nothing to copy.
    if (copyWidth > 0)
        copyBlock(buffer, width, height, box + sourceX, boxW, destX, y, copyWidth, boxH,
                  (colourAndFlags & kWinTextTransparent) != 0);
    INST_FREE(box);
}

// Returns the number of lines in the whole text, including those winPrintLine left out for lack of
// height, so a caller can tell how much space the text needs.
int winPrintWrapped(int32_t libraryWindow, const char* text, int32_t boxWidth, int32_t boxHeight, int32_t x,
                    int32_t y, uint32_t colourAndFlags, int alignment, int lineSpacing) {
    if (!text) return 0;
    std::vector<LinePiece> lines = splitLines(text, boxWidth, 0);
    const int32_t step = gTextHeight() + lineSpacing;
    for (size_t i = 0; i < lines.size(); ++i)
        winPrintLine(libraryWindow, lines[i].start, static_cast<int>(lines[i].length), boxWidth, y + boxHeight, x,
                     y + static_cast<int32_t>(i) * step, colourAndFlags, alignment);
    return static_cast<int>(lines.size());
}

int winPrintBox(int32_t libraryWindow, const char* text, int32_t boxWidth, int32_t boxHeight, int32_t x, int32_t y,
                uint32_t colourAndFlags, int alignment) {
    return winPrintWrapped(libraryWindow, text, boxWidth, boxHeight, x, y, colourAndFlags, alignment, 0);
}

// Makes terminated copies of the pieces. The array and its lines are separate allocations owned by
// the caller, who gives them back through winFreeLines with the same count. A null text gives null
// and a count of 0.
char** winSplitLines(const char* text, int32_t width, int32_t startX, int* countOut) {
    if (countOut) *countOut = 0;
    if (!text) return nullptr;
    std::vector<LinePiece> pieces = splitLines(text, width, startX);
    auto** lines = static_cast<char**>(INST_MALLOC(sizeof(char*) * pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        lines[i] = static_cast<char*>(INST_MALLOC(pieces[i].length + 1));
        std::memcpy(lines[i], pieces[i].start, pieces[i].length);
        lines[i][pieces[i].length] = '\0';
    }
    if (countOut) *countOut = static_cast<int>(pieces.size());
    return lines;
}

void winFreeLines(char** lines, int count) {
    if (!lines) return;
    for (int i = 0; i < count; ++i) INST_FREE(lines[i]);
    INST_FREE(lines);
}

// A null text counts as one line, like an empty one, although winSplitLines returns none for it.
int winCountLines(const char* text, int32_t width, int32_t startX) {
    return text ? static_cast<int>(splitLines(text, width, startX).size()) : 1;
}

// Swaps in a picture while the screen is dark: the palette goes black, the picture is drawn and
// copied, and then the current palette returns, so the change does not show half done.
int winLoadBackground(const char* name, const uint8_t* reservedMask) {
    uint8_t black[kColorPaletteBytes] = {};
    // Reserved entries keep their colours in the black palette, so what is drawn with them stays
    // visible meanwhile. An entry takes 3 bytes: colour 10 lies at bytes 30 to 32.
    if (reservedMask)
        for (int i = 0; i < kColorCount; ++i)
            if (reservedMask[i]) std::memcpy(black + i * 3, gCurrentPalette + i * 3, 3);
    int32_t width = 0, height = 0;
    uint8_t* pixels = imageLoad(name, &width, &height);
    if (!pixels) return 0;
    colorBuildInverseMap(imageGetPalette(), reservedMask);
    imageRemapPalette(pixels, imageGetPalette(), width, height);
    colorSetSystemPalette(black);
    winDrawImage(pixels, width, height, width);
    winDraw();
    colorSetSystemPalette(gCurrentPalette);
    INST_FREE(pixels);
    return 1;
}

// Fits the picture to the whole window: a straight copy when the sizes match and the rows are
// packed, scaling otherwise. The straight copy needs window rows that lie exactly width bytes
// apart.
void winDrawImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    WinRecord* r = current();
    uint8_t* buffer = winGetBuffer();
    if (!r || !buffer || !pixels || width <= 0 || height <= 0) return;
    if (pitch != width)
        winBlitScaled(buffer, r->width, r->height, r->width, pixels, width, height, pitch);
    else if (width == r->width && height == r->height)
        std::memcpy(buffer, pixels, static_cast<size_t>(width) * height);
    else
        winBlitScaledPacked(buffer, r->width, r->height, pixels, width, height);
}

// Without a current window the buffer is null and copyBlock returns at once. The unnamed third
// parameter is not used.
void winCopyFrom(const uint8_t* source, int32_t sourcePitch, int32_t, int32_t x, int32_t y, int32_t width,
                 int32_t height) {
    copyBlock(winGetBuffer(), winGetWidth(), winGetHeight(), source, sourcePitch, x, y, width, height, false);
}

void winCopyTransparentFrom(const uint8_t* source, int32_t sourcePitch, int32_t, int32_t x, int32_t y,
                            int32_t width, int32_t height) {
    copyBlock(winGetBuffer(), winGetWidth(), winGetHeight(), source, sourcePitch, x, y, width, height, true);
}

// Works on any library window, not just the current one. drawBar passes the full picture's width
// as the pitch but fewer columns, which copies its left part.
void winCopyIntoWindow(int32_t libraryWindow, const uint8_t* source, int32_t sourcePitch, int32_t x, int32_t y,
                       int32_t width, int32_t height) {
    copyBlock(windowGetBuffer(libraryWindow), windowGetWidth(libraryWindow), windowGetHeight(libraryWindow), source,
              sourcePitch, x, y, width, height, false);
}

int winFillRect(int32_t x, int32_t y, int32_t width, int32_t height, float red, float green, float blue) {
    WinRecord* r = current();
    if (!r) return 0;
    // Brings a component to 0..31, rounded down: 0.5 gives 15. Red 1, green 0.5 and blue 0 make
    // the table index 31744 + 480 = 32224.
    auto component = [](float f) { return static_cast<int>(std::clamp(f, 0.0f, 1.0f) * kColourSteps); };
    const int colour = gColorIndexTable[(component(red) << 10) | (component(green) << 5) | component(blue)];
    windowFill(r->libWindow, static_cast<int32_t>(x * r->xScale), static_cast<int32_t>(y * r->yScale),
               static_cast<int32_t>(width * r->xScale), static_cast<int32_t>(height * r->yScale),
               static_cast<uint32_t>(colour));
    return 1;
}

// Picks one source pixel for each destination pixel, without blending. Positions are fixed-point
// numbers with 16 fraction bits: from 320 to 640 columns the step is 32768, so source columns 0,
// 0, 1, 1 are read. The steps are rounded down, so the last position stays inside the source.
void winBlitScaled(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                   int32_t destinationPitch, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                   int32_t sourcePitch) {
    if (!destination || !source || destinationWidth <= 0 || destinationHeight <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return;
    const int64_t stepX = (int64_t{sourceWidth} << 16) / destinationWidth;
    const int64_t stepY = (int64_t{sourceHeight} << 16) / destinationHeight;
    int64_t positionY = 0;
    for (int32_t row = 0; row < destinationHeight; ++row, positionY += stepY) {
        const uint8_t* from = source + static_cast<ptrdiff_t>(positionY >> 16) * sourcePitch;
        uint8_t* to = destination + static_cast<ptrdiff_t>(row) * destinationPitch;
        // With equal widths the step is exactly one pixel, so whole rows can be copied.
        if (sourceWidth == destinationWidth) {
            std::memcpy(to, from, static_cast<size_t>(destinationWidth));
            continue;
        }
        int64_t positionX = 0;
        for (int32_t x = 0; x < destinationWidth; ++x, positionX += stepX) to[x] = from[positionX >> 16];
    }
}

void winBlitScaledPacked(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                         const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight) {
    winBlitScaled(destination, destinationWidth, destinationHeight, destinationWidth, source, sourceWidth,
                  sourceHeight, sourceWidth);
}

// Paints the two standard button faces, both with a black frame one pixel wide. The released one
// has light edges two pixels wide at the top and left and shadow edges opposite; the pressed one
// has a single shadow line at the top and left. Either picture may be null.
void winDrawBevelImages(uint8_t* released, uint8_t* pressed, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const uint8_t black = gColorIndexTable[0], white = gColorIndexTable[kWhite555];
    const uint8_t face = gColorIntensityTable[white * kColorCount + kFaceLevel];
    const uint8_t shadow = gColorIntensityTable[white * kColorCount + kShadowLevel];
    // Very small buttons make the edge loops reach outside the picture; those pixels are dropped
    // here.
    auto put = [width, height](uint8_t* p, int32_t x, int32_t y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < width && y < height) p[y * width + x] = v;
    };
    for (uint8_t* p : {released, pressed}) {
        if (!p) continue;
        std::memset(p, black, static_cast<size_t>(width) * height);
        for (int32_t y = 1; y < height - 1; ++y)
            for (int32_t x = 1; x < width - 1; ++x) put(p, x, y, face);
    }
    if (released) {
        for (int32_t i = 1; i <= 2; ++i) {
            for (int32_t x = 1; x < width - 1; ++x) {
                put(released, x, i, white);
                put(released, x, height - 1 - i, shadow);
            }
            for (int32_t y = 1; y < height - 1; ++y) {
                put(released, i, y, white);
                put(released, width - 1 - i, y, shadow);
            }
        }
        // Where the light and the shadow edges meet, the face colour joins them.
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t j = 1; j <= 2; ++j) {
                // Three of the four pixels of each corner block turn to the face colour, which
                // makes a diagonal join. In a picture 20 wide the upper right ones are (18,1),
                // (18,2) and (17,1).
                if (i + j > 3) continue;
                put(released, width - 1 - i, j, face);
                put(released, j, height - 1 - i, face);
            }
    }
    if (pressed) {
        for (int32_t x = 1; x < width - 1; ++x) put(pressed, x, 1, shadow);
        for (int32_t y = 1; y < height - 1; ++y) put(pressed, 1, y, shadow);
    }
}

// A button of the same name is replaced in its place in the table and starts afresh, so its flags,
// callback and argument have to be set again. The library button is deleted before its pictures
// are freed, as it was given them.
int winAddButton(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t libraryFlags) {
    WinRecord* r = current();
    if (!r || !name) return 0;
    WinButton* b = findButton(r, name);
    if (b) {
        buttonDelete(b->libButton);
        freeButtonPictures(*b);
    } else {
        r->buttons = static_cast<WinButton*>(INST_REALLOC(r->buttons, sizeof(WinButton) * (r->buttonCount + 1)));
        b = &r->buttons[r->buttonCount++];
    }
    std::memset(b, 0, sizeof *b);
    b->libButton = -1;
    std::snprintf(b->name, sizeof b->name, "%s", name);
    b->x = static_cast<int32_t>(x * r->xScale);
    b->y = static_cast<int32_t>(y * r->yScale);
    // A size scaled down to nothing is raised to 1, so the picture blocks are not empty.
    b->width = std::max<int32_t>(1, static_cast<int32_t>(width * r->xScale));
    b->height = std::max<int32_t>(1, static_cast<int32_t>(height * r->yScale));
    b->libraryFlags = libraryFlags;
    const size_t bytes = static_cast<size_t>(b->width) * b->height;
    b->released = static_cast<uint8_t*>(INST_CALLOC(bytes, 1));
    b->pressed = static_cast<uint8_t*>(INST_CALLOC(bytes, 1));
    // With the caller-paints flag both pictures stay filled with index 0 until winSetButtonImages
    // supplies them.
    if (!(libraryFlags & kWinButtonCallerPaints)) winDrawBevelImages(b->released, b->pressed, b->width, b->height);
    b->libButton = buttonCreate(r->libWindow, b->x, b->y, b->width, b->height, -1, -1, -1, -1, b->released,
                                b->pressed, nullptr, libraryFlags);
    buttonSetCallbacks(b->libButton, onEnter, onExit, onPress, onRelease);
    b->flags |= kWinButtonAdded;
    return 1;
}

int32_t winFindButton(const char* name) {
    WinButton* b = findButton(current(), name);
    return b ? b->libButton : -1;
}

// Adds bits to those already set; none can be cleared this way.
int winSetButtonFlags(const char* name, uint32_t bits) {
    WinButton* b = findButton(current(), name);
    if (!b) return 0;
    b->flags |= bits;
    return 1;
}

// The argument is stored and handed back with each event; winButtonEvent passes it before the
// event code.
int winSetButtonCallback(const char* name, WinButtonCallback callback, int32_t argument) {
    WinButton* b = findButton(current(), name);
    if (!b) return 0;
    b->callback = callback;
    b->argument = argument;
    return 1;
}

// A null picture leaves that state's present one alone. The others are scaled to the button's size
// into blocks the button owns, so the caller keeps its own. Width, height and pitch apply to all
// three.
int winSetButtonImages(const char* name, const uint8_t* pressed, const uint8_t* released, const uint8_t* hover,
                       int32_t width, int32_t height, int32_t pitch) {
    WinButton* b = findButton(current(), name);
    if (!b) return 0;
    const size_t bytes = static_cast<size_t>(b->width) * b->height;
    // The pointer comes by reference so that a block made here, such as the first hover picture,
    // is stored in the button.
    auto take = [&](uint8_t*& picture, const uint8_t* block) {
        if (!block) return;
        if (!picture) picture = static_cast<uint8_t*>(INST_MALLOC(bytes));
        std::memset(picture, 0, bytes);
        winBlitScaled(picture, b->width, b->height, b->width, block, width, height, pitch);
    };
    take(b->pressed, pressed);
    take(b->released, released);
    take(b->hover, hover);
    buttonSetImages(b->libButton, b->released, b->pressed, b->hover, 1);
    return 1;
}

// Draws the label into the released and pressed pictures themselves, so a second label goes over
// the first unless the pictures are set anew. The pixels under the text are copied out, the text
// is drawn over them, and the result is copied back.
int winSetButtonLabel(const char* name, const char* text, int32_t downX, int32_t downY, int32_t upX, int32_t upY) {
    WinButton* b = findButton(current(), name);
    if (!b || !text) return 0;
    const int previousFont = fontGetCurrent();
    fontSet(gFont);
    // One extra column and row leave room for the text's shadow; an empty text gives a width of 1
    // and is skipped below.
    const int32_t boxW = gTextWidth(text) + 1, boxH = gTextHeight() + 1;
    std::vector<uint8_t> box(static_cast<size_t>(std::max(boxW, 1)) * std::max(boxH, 1));
    struct Pass {
        uint8_t* picture;
        int32_t offsetX, offsetY;
    };
    for (const Pass pass : {Pass{b->released, upX, upY}, Pass{b->pressed, downX, downY}}) {
        if (!pass.picture || boxW <= 1 || boxH <= 1) continue;
        // On a button 100 wide a block of 41 starts at 29 without an offset and at (100 - 2 - 41)
        // / 2 + 2 = 30 with an offset of 2. Vertically the whole offset is added after centring.
        const int32_t left = (b->width - pass.offsetX - boxW) / 2 + pass.offsetX;
        const int32_t top = (b->height - boxH) / 2 + pass.offsetY;
        const int32_t right = b->width - pass.offsetX;  // the box is cut here and at the bottom
        auto inside = [&](int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < right && px < b->width && py < b->height; };
        // Positions outside the picture are filled with 0 instead of being read, since a long
        // label can start left of the button.
        for (int32_t j = 0; j < boxH; ++j)
            for (int32_t i = 0; i < boxW; ++i)
                box[j * boxW + i] = inside(left + i, top + j) ? pass.picture[(top + j) * b->width + left + i] : 0;
        gTextToBuffer(box.data(), text, boxW, boxW, gLabelColour | gTextFlags);
        for (int32_t j = 0; j < boxH; ++j)
            for (int32_t i = 0; i < boxW; ++i)
                if (inside(left + i, top + j) && box[j * boxW + i])
                    pass.picture[(top + j) * b->width + left + i] = box[j * boxW + i];
    }
    buttonSetImages(b->libButton, b->released, b->pressed, b->hover, 1);
    fontSet(previousFont);
    return 1;
}

// The label sits 2 pixels lower in the pressed picture and a little to the right, so it seems to
// move with the button.
int winSetButtonText(const char* name, const char* text) { return winSetButtonLabel(name, text, 2, 2, 0, 0); }

// Finds the record by the button's window and then the button by its library id; an id that
// belongs to no recorded button is ignored.
void winButtonEvent(int32_t libButton, int32_t event) {
    const int32_t window = buttonGetWindow(libButton);
    if (window < 0) return;
    for (WinRecord& r : gSlots) {
        if (r.libWindow != window) continue;
        for (int32_t i = 0; i < r.buttonCount; ++i) {
            WinButton& b = r.buttons[i];
            if (b.libButton != libButton) continue;
            // Such a button is raised again at once and its event goes no further, whichever event
            // it was.
            if (b.flags & kWinButtonPopUp) {
                buttonSetDown(libButton, 0, 0);
                return;
            }
            // Neither b nor r is used after the call, because the callback may delete the window
            // or add a button and so move the table.
            if (b.callback) b.callback(b.argument, event);
            return;
        }
    }
}
