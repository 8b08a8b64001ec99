/** @file window.h The installer's window layer over the library's windows: it starts the
 *  library in a video mode (turning a start-up failure into a message and the end of the
 *  program), keeps up to 16 named installer windows, one of them current, with a stack of
 *  the windows that were current before, gives each window named buttons (bevelled or
 *  caller-made pictures, text labels, one callback), and draws text (one line, aligned and
 *  clipped, or word-wrapped in a box) and pictures (loaded with their palette, copied,
 *  scaled) into the current window. Pixels are 8-bit palette indexes. Names are at most 31 characters,
 *  matched without regard to case. Every other screen module of the installer draws through
 *  it. Main thread. */
#pragma once
#include <cstdint>

#include "VRK/rectlist.h"

struct Region;

constexpr int kWinSlots = 16;
constexpr int kWinNameBytes = 32;

/** Events of an installer button's callback. */
constexpr int32_t kWinButtonPress = 0, kWinButtonRelease = 1, kWinButtonEnter = 2, kWinButtonExit = 3;
/** A button's callback: (the argument given with it, event). */
using WinButtonCallback = void (*)(int32_t argument, int32_t event);
/** WinButton flags: set for every added button; every event puts the button back up and
 *  does nothing else. */
constexpr uint32_t kWinButtonAdded = 0x1;
constexpr uint32_t kWinButtonPopUp = 0x2;
/** Library button flag (pictures copied without their pixels of value 0): the caller paints
 *  the pictures, which start cleared. */
constexpr uint32_t kWinButtonCallerPaints = 0x20;

/** A named button of an installer window with the pictures it owns. */
struct WinButton {
    int32_t libButton;
    int32_t width, height, x, y;  // window pixels, after scaling
    uint32_t flags;
    uint32_t libraryFlags;
    char name[kWinNameBytes];
    uint8_t* pressed;   // width x height, owned
    uint8_t* released;  // owned
    uint8_t* hover;     // owned, allocated on first use
    WinButtonCallback callback;
    int32_t argument;
};

/** The installer's video mode: 640 x 480. */
constexpr int kWinMode640x480 = 1;

struct WinRecord {
    char name[kWinNameBytes];  // empty: a free slot
    int32_t libWindow;         // -1: a free slot
    int32_t width, height;
    uint32_t colour;
    uint32_t flags;
    float xScale, yScale;
    Region** regions;  // owned, freed with the window
    int32_t regionCount;
    WinButton* buttons;  // owned, growable
    int32_t buttonCount;
};

/** Text flags of a colour word: only the glyph pixels are copied onto the window (else the
 *  whole text box, background 0); the font's one-pixel drop shadow. */
constexpr uint32_t kWinTextTransparent = 0x2000000;
constexpr uint32_t kWinTextShadow = 0x10000;
/** The label flags at start: transparent text with a drop shadow. */
constexpr uint32_t kWinLabelFlags = kWinTextTransparent | kWinTextShadow;
/** Alignments of winPrintLine. */
constexpr int kWinAlignLeft = 0, kWinAlignRight = 1, kWinAlignCentre = 2;

/** Starts the library in a mode (0-11; the library's display runs 640 x 480, mode 1, and
 *  refuses the others) and selects the mode's font; returns only on success, else shows the
 *  failure and ends the program with exit code 1. */
void winStart(int mode, uint32_t flags);
/** Deletes every window, closes the installer database and shuts the library down. */
void winStop();
int winScreenWidth();
int winScreenHeight();

/** A window (one of the same name is replaced in its slot); the slot, or -1. Does not
 *  change the current window. */
int winCreate(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, uint32_t flags);
/** 1, or 0 for an unknown name. The current window index is not changed. */
int winDelete(const char* name);
/** Makes the named window current; its slot, or -1. */
int winSelect(const char* name);
/** Remembers the current window on the stack and makes the named one current; its slot,
 *  or -1 (unknown name, or 16 windows remembered). */
int winPush(const char* name);
/** Makes the window on top of the stack current again; its slot, or -1. */
int winPop();
/** The current window's library window, or -1. */
int32_t winGetLibWindow();
/** The record of a slot, or null. */
const WinRecord* winGetRecord(int slot);

/** The current window's buffer, size, library window and screen rectangle (1, or 0 with no
 *  current window) and its screen position. */
uint8_t* winGetBuffer();
int32_t winGetWidth();
int32_t winGetHeight();
int winGetRect(ScreenRect* out);
int32_t winGetX();
int32_t winGetY();
/** Copies the current window, or a rectangle of it (window coordinates, inclusive), to the
 *  screen; 0 without a current window. */
int winDraw();
int winDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

/** The text font (a library font id; the installer's fonts are 100 and up). */
int winGetFont();
void winSetFont(int fontId);
/** The label colour (white) and the label text flags (kWinLabelFlags at start). */
uint32_t winGetLabelColour();
uint32_t winGetTextFlags();
void winSetTextFlags(uint32_t flags);

/** Draws the first length characters of text (at most 255) into a library window at
 *  (x, y), aligned within boxWidth; nothing when y + line height passes bottom. The text is
 *  cut at the box and at the window's edges. */
void winPrintLine(int32_t libraryWindow, const char* text, int length, int32_t boxWidth, int32_t bottom, int32_t x,
                  int32_t y, uint32_t colourAndFlags, int alignment);
/** Word-wraps text at boxWidth and draws each line lineSpacing pixels below the previous
 *  one, down to y + boxHeight; the number of lines (0 for null text). */
int winPrintWrapped(int32_t libraryWindow, const char* text, int32_t boxWidth, int32_t boxHeight, int32_t x,
                    int32_t y, uint32_t colourAndFlags, int alignment, int lineSpacing);
int winPrintBox(int32_t libraryWindow, const char* text, int32_t boxWidth, int32_t boxHeight, int32_t x, int32_t y,
                uint32_t colourAndFlags, int alignment);
/** Splits text into lines of at most width pixels in the current font (the first line
 *  starts at startX): a line feed ends a line, a long line breaks at its last space (the
 *  spaces there are dropped) or inside a word without one. New strings (winFreeLines). */
char** winSplitLines(const char* text, int32_t width, int32_t startX, int* countOut);
void winFreeLines(char** lines, int count);
int winCountLines(const char* text, int32_t width, int32_t startX);

/** Loads a picture into the current window with its own palette (the colour tables are
 *  rebuilt from it; entries flagged in reservedMask, 256 flags or null, keep theirs) and
 *  shows it without a flash of wrong colours; 1, or 0 when it cannot be loaded. */
int winLoadBackground(const char* name, const uint8_t* reservedMask);
/** Puts a picture into the current window, stretched to the window's size when it differs. */
void winDrawImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);
/** Copies a block into the current window at (x, y), cut at the window's edges; the second
 *  form skips pixels of value 0. */
void winCopyFrom(const uint8_t* source, int32_t sourcePitch, int32_t ignored, int32_t x, int32_t y, int32_t width,
                 int32_t height);
void winCopyTransparentFrom(const uint8_t* source, int32_t sourcePitch, int32_t ignored, int32_t x, int32_t y,
                            int32_t width, int32_t height);
/** The same copy into any library window's buffer. */
void winCopyIntoWindow(int32_t libraryWindow, const uint8_t* source, int32_t sourcePitch, int32_t x, int32_t y,
                       int32_t width, int32_t height);
/** Fills a rectangle of the current window (scaled by its scales) with the colour of three
 *  fractions 0-1; 1, or 0 without a current window. */
int winFillRect(int32_t x, int32_t y, int32_t width, int32_t height, float red, float green, float blue);
/** Nearest-pixel stretch of a block onto another in 16.16 steps; equal sizes copy. */
void winBlitScaled(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                   int32_t destinationPitch, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                   int32_t sourcePitch);
void winBlitScaledPacked(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                         const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight);

/** A button of the current window at (x, y) (scaled by the window's scales) with bevelled
 *  released and pressed pictures, or cleared ones with kWinButtonCallerPaints; a button of
 *  the same name is replaced. 1, or 0 without a current window. */
int winAddButton(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t libraryFlags);
/** The library button of a button of the current window, or -1. */
int32_t winFindButton(const char* name);
/** ORs bits into the button's flags; 1, or 0 for an unknown name. */
int winSetButtonFlags(const char* name, uint32_t bits);
/** The callback that gets (argument, event); 1 or 0. */
int winSetButtonCallback(const char* name, WinButtonCallback callback, int32_t argument);
/** Scales each given block (width x height with pitch) into the button's picture of that
 *  kind and shows the new pictures; 1 or 0. */
int winSetButtonImages(const char* name, const uint8_t* pressed, const uint8_t* released, const uint8_t* hover,
                       int32_t width, int32_t height, int32_t pitch);
/** Draws a centred label in the text font into both pictures (offset by (upX, upY) on the
 *  released one and (downX, downY) on the pressed one), cut at the button's edges; 1 or 0. */
int winSetButtonLabel(const char* name, const char* text, int32_t downX, int32_t downY, int32_t upX, int32_t upY);
/** winSetButtonLabel with the pressed label two pixels right and down. */
int winSetButtonText(const char* name, const char* text);
/** The library's button events, turned into the installer button's callback. */
void winButtonEvent(int32_t libButton, int32_t event);
/** The default pictures: a raised and a sunken bevel on a black border. */
void winDrawBevelImages(uint8_t* released, uint8_t* pressed, int32_t width, int32_t height);
