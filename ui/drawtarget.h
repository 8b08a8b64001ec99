/** @file drawtarget.h Where the game's interface draws: the drawing target of a window or a
 *  screen layout region, the rectangle helpers every window uses, and the bounds of the
 *  surface a pixel pointer lies in, which every drawing routine of the interface keeps to.
 *  Main thread. */
#pragma once
#include <cstdint>
#include <vector>

#include "VRK/pixel.h"

/** A rectangle; right and bottom are exclusive unless a routine says otherwise. */
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    /** left <= x < right and top <= y < bottom, every value taken as 16-bit. */
    bool contains(int32_t x, int32_t y) const;
    /** This rectangle becomes the overlap of a and b and true, when the overlap is not
     *  empty; otherwise false and this rectangle stays as it was. */
    bool intersect(const Rect& a, const Rect& b);
};

/** The overlap of a and b into out, always; true when it is not empty. */
bool IntersectRects(Rect& out, const Rect& a, const Rect& b);

/** A drawing target: a rectangle of a surface (a window's buffer or the screen window's),
 *  its pitch, the library window whose screen copy is refreshed after drawing, and the
 *  pixel at (left, top). A window's own target is (0, 0, width, height). */
struct DrawTarget {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int16_t pitch = 0;
    int32_t window = 0;
    Pixel* pixels = nullptr;
};

/** A target over a plain buffer of width x height pixels (pitch = width), no window. */
DrawTarget BufferTarget(Pixel* pixels, int32_t width, int32_t height);

/** False unless x, y, w, h are all >= 0, x and w <= 640 and y and h <= 480; then whether
 *  x <= px <= x + w and y <= py <= y + h. */
bool PointInScreenRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h);

/** The outline of rect (right and bottom included) in the target's pixels, cut to its
 *  surface. */
void FrameRect(const DrawTarget& target, const Rect& rect, Pixel colour);

/** The rectangle, relative to pixels, that drawing through that pointer may write: the
 *  part of the library window buffer that holds the pointer. A pointer into no window
 *  buffer (a buffer of the caller's own) gives the fallback, which the caller sized. */
Rect SurfaceBounds(const Pixel* pixels, const Rect& fallback);
/** The same for a target: its window's buffer, else its own rectangle from its pixels. */
Rect TargetSurface(const DrawTarget& target);

/** Copies a w x h block of source (its pitch given) into the target at (x, y); the part
 *  outside the target's surface is cut. */
void CopyBlockToTarget(const DrawTarget& target, int32_t x, int32_t y, const Pixel* source, int32_t w, int32_t h,
                       int32_t sourcePitch);
/** Copies the target's w x h block at (x, y) into dest (its pitch given); dest pixels whose
 *  source lies outside the target's surface are left as they are. */
void CopyBlockFromTarget(const DrawTarget& target, int32_t x, int32_t y, Pixel* dest, int32_t w, int32_t h,
                         int32_t destPitch);

/** Drawing at a layout's fixed places into a window whose buffer may be smaller than the
 *  layout: while the canvas lives its target is a buffer of the layout's size (at least the
 *  window's) holding the window's pixels, and at its end what lies inside the window goes
 *  back. A window at least as large as the layout is drawn into directly. */
class LayoutCanvas {
public:
    LayoutCanvas(const DrawTarget& window, int32_t layoutWidth, int32_t layoutHeight);
    ~LayoutCanvas();
    LayoutCanvas(const LayoutCanvas&) = delete;
    LayoutCanvas& operator=(const LayoutCanvas&) = delete;
    /** Where to draw: (0, 0) is the window's top left, the window's library window kept. */
    const DrawTarget& target() const { return fTarget; }

private:
    DrawTarget fWindow;
    DrawTarget fTarget;
    std::vector<Pixel> fPixels;
};
