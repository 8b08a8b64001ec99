/** @file sysdisplay.h The one 640x480 display: a frame buffer of 16-bit pixels (RGB565) for
 *  the game or 8-bit palette indices for the installer, shown in a window scaled to fit with
 *  its aspect kept, or kept headless on SDL's dummy driver. A real window opens at the
 *  largest whole multiple of the frame that its display's usable area holds, centred there.
 *  Presenting copies only what changed, holding the frame lock for that copy alone. Drawing
 *  (lock/unlock) may come from any thread; open, close, pump and present run on the main
 *  thread. When the connection to the display breaks, the program ends through sysExit
 *  with kSysExitDisplayLost. */
#pragma once
#include <cstdint>
#include <vector>

struct SysRect {
    int left, top, right, bottom;  // inclusive
};

struct SysPixelFormat {
    int bits;  // 16 or 8
    uint32_t redMask, greenMask, blueMask;
};

/** Opens the display with a window titled title. 0, or -1 when no display could be made. */
int sysDisplayOpen(const char* title, int width, int height, int bits);
void sysDisplayClose();
bool sysDisplayIsOpen();
/** The frame buffer's pixel format (RGB565 masks in 16-bit mode). */
SysPixelFormat sysDisplayFormat();
void sysDisplaySetTitle(const char* title);

/** Locks the frame buffer; returns its first pixel and the pitch in bytes, or null when no
 *  display is open. Every lock is paired with an unlock. */
void* sysDisplayLock(int* pitchBytes);
/** Unlocks; dirty (or null for none) is the part that changed and must be shown. */
void sysDisplayUnlock(const SysRect* dirty);
/** 8-bit mode: palette entries first.. with 8-bit red, green, blue. */
void sysDisplaySetPalette(const uint8_t* rgb, int first, int count);

/** Main thread: shows what changed since the last present (cheap when nothing did). */
void sysDisplayPresent();
/** Main thread: shows the given rectangles now, whether they changed or not. */
void sysDisplayPresentRects(const SysRect* rects, int count);
/** A copy of the frame buffer, rows of width pixels (16-bit values, or 8-bit indices). */
std::vector<uint16_t> sysDisplayReadback();
/** True when a real window on a real display is shown (not SDL's dummy driver). */
bool sysDisplayIsReal();
/** A point of the real window's client area (x, y) as the frame pixel shown there (borders
 *  and points outside taken to the frame's nearest edge); false with no real window. */
bool sysDisplayPointerToFrame(int x, int y, int* frameX, int* frameY);
/** True once the connection to the display broke (nothing is drawn or closed on it then). */
bool sysDisplayLost();
/** Shows or hides the system's arrow cursor over the window. */
void sysDisplayShowSystemCursor(bool show);
