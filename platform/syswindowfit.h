/** @file syswindowfit.h Where the game's window opens: the largest whole multiple of the
 *  frame that fits a display's usable area (less the window's borders), centred on it.
 *  Pure arithmetic, used by the display when it opens a real window; any thread. */
#pragma once

/** A rectangle of the desktop in pixels (x, y of its top-left corner). */
struct SysArea {
    int x, y, width, height;
};

/** The window manager's frame around the window's client area. */
struct SysBorders {
    int top, left, bottom, right;
};

struct SysWindowFit {
    int scale;    // whole multiple of the frame, at least 1
    bool placed;  // false: the area cannot hold even 1x; the window manager places it
    int x, y;     // the client area's top-left corner when placed
};

/** The window for a frame of frameWidth x frameHeight on the usable area. */
SysWindowFit sysWindowFit(const SysArea& usable, const SysBorders& borders, int frameWidth, int frameHeight);

/** Where a frame of frameWidth x frameHeight is shown in a window's client area of
 *  windowWidth x windowHeight: as large as fits with its aspect kept, centred, the rest
 *  black borders. */
SysArea sysFrameArea(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

/** The frame pixel under the pointer at (x, y) of the client area, for a frame shown at
 *  view. A point on a border or outside the window is taken to the nearest edge of the
 *  frame, so the game's cursor stays at the edge the pointer left by. */
void sysWindowPointToFrame(const SysArea& view, int frameWidth, int frameHeight, int x, int y, int* frameX,
                           int* frameY);
