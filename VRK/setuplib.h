/** @file setuplib.h Library members that only the installer's build (VRK_SETUP_BUILD) has:
 *  the mouse speed factor, font managers registered by the program, the system error box,
 *  the table of video start-ups by mode and the argument-vector builder. In the game's build
 *  this header declares nothing. Main thread. */
#pragma once
#include <cstdint>

#if VRK_SETUP_BUILD

#include "VRK/font.h"
#include "VRK/window.h"
#include "VRK/winmain.h"

/** Multiplies the mouse motion read from the device (truncated toward zero); a factor
 *  outside (0, 2) is ignored. 1.0 at start. */
void mouseSetSpeed(double factor);
double mouseGetSpeed();

/** Registers a program's font manager beside the library's own: 0, or -1 for a null
 *  record, ten managers registered already, a highest id not above the lowest, or an id
 *  range that meets a registered one. */
int fontAddManager(const FontManager* manager);

/** Shows text in a system error box with the arrow pointer visible; 1. */
int windowErrorBox(const char* text);

/** Video start-ups of the installer's window layer, one per mode: 0 when the 8-bit display
 *  runs at the mode's size (the library's one window is made by the first and kept; the
 *  screen rectangle becomes the mode's), -1 on failure. The half-height modes (2, 4, 6, 8,
 *  10) refuse. */
constexpr int kVideoModeCount = 12;
/** The start-up function of a mode (0-11), or null for an unknown mode. */
VideoStartFn videoModeStartFunction(int mode);
/** Start-up for any given size (up to kVideoMaxWidth x kVideoMaxHeight). */
int videoModeInitSize(int32_t width, int32_t height);
int videoModeInit320x200();
int videoModeInit320x240();
int videoModeInit320x400();
int videoModeInit640x400();
int videoModeInit640x480();
int videoModeInit800x600();
int videoModeInit1024x768();
int videoModeInit1280x1024();
/** Modes the library refuses (640 x 240 and the other half-height modes): -1. */
int videoModeRefuse();

/** The library window that holds the button; -1 when the button layer is not started or
 *  the id is unknown. */
int32_t buttonGetWindow(int32_t buttonId);
/** Presses and releases the button by program, as a click does without waiting: each of
 *  the two is drawn, and goes to the button's callback (and, with kButtonCodeWithCallback,
 *  also to the input queue) or, without a callback, its code to the input queue. 0, or -1
 *  as buttonGetWindow. */
int buttonPress(int32_t buttonId);

/** Fills record from a command line split at blanks and tabs (no quoting), argv[0] the
 *  program's own file name: 1, or 0 with the record emptied. */
int argvBuild(CmdLine* record, const char* commandLine);

// Members present in the installer's build that the installer itself does not call.

/** Copies a width x height block of 8-bit pixels onto a destWidth x destHeight block:
 *  source pixel (i, j) fills the destination columns from floor(i * step) to the next
 *  pixel's start, step = destWidth * 65536 / width in 16.16 fixed point, and rows alike; the
 *  last pixel of a row or column reaches the block's edge. */
void bufferScale(const Pixel* source, int32_t width, int32_t height, int32_t sourcePitch, Pixel* dest,
                 int32_t destWidth, int32_t destHeight, int32_t destPitch);
/** bufferScale leaving the destination where a source pixel is 0. */
void bufferScaleTransparent(const Pixel* source, int32_t width, int32_t height, int32_t sourcePitch, Pixel* dest,
                            int32_t destWidth, int32_t destHeight, int32_t destPitch);

/** Sets the bit of the name's last component (after the last separator, in upper case) in
 *  the current archive's patch-name bitmap: 0, or -1 when the filter is off or the record
 *  has no bitmap. A bit number past the bitmap is ignored. */
int archiveMarkPatchName(const char* name, char separator);

/** Reads the window manager's look from a text file: a line naming a background picture
 *  (imageLoadIff; new windows of the window colour are tiled with it), then six lines of
 *  three percentages "%d %d %d" that become the interface colours 257 to 262, each
 *  component (p x 32 - 1) / 100. 0, or -1 when the window manager is not running, the file
 *  is missing or fewer than six colour lines are there (the colours then stay). */
int windowLoadColours(const char* fileName);

/** Interchange picture chunks: a "FORM" chunk holding a 4-byte type and then chunks, each a
 *  4-byte id, a 32-bit big-endian size, the data and a pad byte after odd sizes. "BMHD"
 *  begins with the 16-bit big-endian width and height; "CMAP" holds up to 256 colours of
 *  three 8-bit components, mapped to the current palette through the colour table; "BODY"
 *  holds width x height palette indexes, row by row (CMAP-mapped when a CMAP is there). */
constexpr size_t kIffChunkHeaderBytes = 8;
/** Decodes a picture: its pixels (memAlloc, width x height) or null for a chunk passing the
 *  end, no BMHD, a width or height of 0, a pixel count past 32 bits, or a BODY shorter
 *  than width x height. */
uint8_t* imageParseIff(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
/** imageParseIff on a file of the file layer. */
uint8_t* imageLoadIff(const char* fileName, int32_t* width, int32_t* height);

/** A palette entry as 6-bit components from the display's palette: 0, or -1 for an index
 *  outside 0-255 or when no display is set up. */
int videoGetColor(int index, int* red, int* green, int* blue);

/** Starts recording input events into the file (VRK/record.h): 1, or 0. */
int recordStart(const char* fileName);

#endif
