/** @file window.h The window manager: up to 50 rectangular windows in a z-order on the
 *  640x480 screen, each with its own pixel buffer, shown through rectangle lists so that
 *  each screen pixel is written once, by the top-most window covering it, with the mouse
 *  cursor kept on top. windowInit is also the library's start-up (file layer, fonts, video,
 *  colour tables, input, menus). Main thread, except where a function says otherwise. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "VRK/rectlist.h"

struct ButtonRecord;
struct MenuBar;

/** Window flags. */
constexpr uint32_t kWindowAddLibraryFlags = 0x1;  // at creation, add the flags given to windowInit
constexpr uint32_t kWindowBackground = 0x2;       // never raised by windowShow
constexpr uint32_t kWindowStayOnTop = 0x4;
constexpr uint32_t kWindowHidden = 0x8;
constexpr uint32_t kWindowModal = 0x10;
constexpr uint32_t kWindowNoRaise = 0x40;         // a press in the window does not raise it
constexpr uint32_t kWindowDraggable = 0x80;       // a press on no button drags the window
constexpr uint32_t kWindowAlign4 = 0x100;         // the left edge stays on a multiple of 4

constexpr int kMaxWindows = 50;  // the root and 49 user windows
/** A colour argument meaning the library's window colour. */
constexpr uint32_t kWindowColorDefault = 256;

/** The library's standard colours, as RGB555 values. */
constexpr uint16_t kRgb555WindowColor = 0x294A;
constexpr uint16_t kRgb555LightEdge = 0x3DEF;
constexpr uint16_t kRgb555DarkEdge = 0x2108;
constexpr uint16_t kRgb555ButtonText = 0x5294;
constexpr uint16_t kRgb555Black = 0x0000;
constexpr uint16_t kRgb555White = 0x7FFF;
constexpr uint16_t kRgb555Red = 0x7C00;

/** windowInit results. */
enum WindowInitError {
    kWindowInitOk = 0,
    kWindowInitVideoFailed = 1,
    kWindowInitNoMemory = 2,
    kWindowInitNoFonts = 3,
    kWindowInitAlreadyStarted = 4,
    kWindowInitNoFileLayer = 7,
    kWindowInitVideo8 = 8,
    kWindowInitAnotherCopy = 9,
    kWindowInitNoTitle = 10,
    kWindowInitNoInput = 11,
};

struct WindowRecord {
    int32_t id;
    uint32_t flags;
    ScreenRect rect;  // screen coordinates, inclusive
    int32_t width, height;
    uint32_t color;
    Pixel* buffer;    // width x height, pitch = width; null for the root
    ButtonRecord* buttons;  // newest first
    ButtonRecord* hoverButton;
    ButtonRecord* armedButton;
    MenuBar* menuBar;
};

using VideoStartFn = int (*)();
using VideoStopFn = void (*)();

/** Starts the library (see WindowInitError). The library uses its own videoExit as the
 *  video shut-down whatever is passed. */
int windowInit(VideoStartFn videoStart, VideoStopFn videoStop, uint32_t libraryFlags);
/** Shuts the library down; safe to call twice; also run at exit. */
void windowExit();
/** Must precede windowInit: takes the title's single-instance mutex and stores the title. */
void windowSetTitle(const char* title);
/** The title given to windowSetTitle (empty when none). */
const char* windowGetTitle();
/** True between a successful windowInit and windowExit. */
bool windowIsStarted();

int32_t windowCreate(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, uint32_t flags);
void windowDelete(int32_t id);
void windowShow(int32_t id);
void windowMove(int32_t id, int32_t x, int32_t y);
/** Moves the window with the mouse until the buttons are released. */
void windowDrag(int32_t id);
void windowDraw(int32_t id);
void windowDrawRect(int32_t id, const ScreenRect& windowRect);
/** Redraws that part of the screen from every window. Any thread (under the display mutex). */
void windowRefreshScreenRect(const ScreenRect& screenRect);
/** Composes every window under the rectangle into dest (rows as wide as the rectangle),
 *  without the cursor: the mouse layer builds the image under its cursor with it. */
void windowComposeUnderCursor(const ScreenRect& screenRect, Pixel* dest);

WindowRecord* windowGet(int32_t id);
Pixel* windowGetBuffer(int32_t id);
int32_t windowGetWidth(int32_t id);
int32_t windowGetHeight(int32_t id);
int windowGetRect(int32_t id, ScreenRect* out);
int32_t windowAtPoint(int32_t x, int32_t y);
void windowGetRgbMasks(uint32_t* red, uint32_t* green, uint32_t* blue);
/** Number of windows, the root included (tests). */
int windowCount();
/** The id in a z-order slot (0 is the root), or -1 (tests). */
int32_t windowAtSlot(int slot);

void windowFill(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
void windowPrint(int32_t id, const char* text, int32_t width, int32_t x, int32_t y, uint32_t colorAndFlags);
int windowPrintLines(int32_t id, const char* const* lines, int32_t count, int32_t width, int32_t x, int32_t y,
                     uint32_t colorAndFlags);
void windowDrawOutline(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
void windowDrawFrame(int32_t id);

/** windowPrint flags. */
constexpr uint32_t kPrintAltWidth = 0x40000;
constexpr uint32_t kPrintShowNow = 0x1000000;
constexpr uint32_t kPrintNoClear = 0x2000000;
constexpr uint32_t kPrintClipWidth = 0x4000000;

/** The pixel value of a standard RGB555 colour on this build's display. */
Pixel windowStandardColor(uint16_t rgb555);

#if VRK_SETUP_BUILD
/** The installer's build: six interface colours, named by the colour values 257 to 262
 *  (set to their defaults whenever the window manager starts). windowCreate, windowFill and
 *  windowDrawOutline take them beside 256 (the window colour) and palette indexes. */
constexpr uint32_t kColorGrey = 257;       // (10, 10, 10)
constexpr uint32_t kColorLight = 258;      // (15, 15, 15)
constexpr uint32_t kColorDark = 259;       // (8, 8, 8)
constexpr uint32_t kColorText = 260;       // (20, 20, 20)
constexpr uint32_t kColorHighlight = 261;  // (31, 31, 11)
constexpr uint32_t kColorRed = 262;        // (31, 0, 0)
constexpr int kInterfaceColorCount = 6;
/** A text colour word whose bits 8 to 15 are not all zero names a colour value in its low
 *  16 bits; otherwise its low byte is a palette index. */
constexpr uint32_t kColorWordValueBits = 0xFF00;

/** The palette index of a colour value (256 to 262) or palette index. */
Pixel windowColorPixel(uint32_t color);
/** A text colour word with its colour value turned into a palette index (256 to 262 as
 *  windowColorPixel, any other value an RGB555 colour through the colour table); the text
 *  flags in the upper 16 bits stay. windowPrint applies it. */
uint32_t windowTextColor(uint32_t colorWord);
/** Replaces an interface colour (257 to 262) by an RGB555 colour: 0, or -1 for another
 *  value. */
int windowSetInterfaceColor(uint32_t colorValue, uint16_t rgb555);
/** The RGB555 value of an interface colour, 0 for another value. */
uint16_t windowGetInterfaceColor(uint32_t colorValue);
/** Takes a picture (memAlloc'd pixels, freed by the window manager) as the window
 *  pattern: new windows of the window colour (256) are tiled with it. Null drops it. */
void windowSetPattern(Pixel* pixels, int32_t width, int32_t height);
/** The outline of the rectangle between two corners, in a colour value or palette index. */
void windowOutlineRect(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
#endif

/** The file callbacks the window manager gives the colour module. */
intptr_t windowFileOpen(const char* name, uint32_t modeFlags);
void windowFileClose(intptr_t stream);
int windowFileRead(intptr_t stream, void* buffer, int32_t count);
