// Where the game's interface draws: the drawing target of a window or a screen layout region.
#include "ui/drawtarget.h"

#include <algorithm>
#include <cstddef>

#include "VRK/buffer.h"
#include "VRK/window.h"

// Cuts the interface's drawing to the surface that holds its pixels. SurfaceBounds looks a pixel
// pointer up among the library windows' buffers, TargetSurface supplies the fallback rectangle,
// and FrameRect and the two block copies intersect their work with the result before touching a
// pixel. Positions count from the target's pixel pointer, so a surface can extend to negative
// coordinates. LayoutCanvas builds on the block copies: its constructor fetches the window's
// pixels and its destructor returns them.
bool Rect::contains(int32_t x, int32_t y) const {
    // Narrowing wraps large values: 65535 compares as -1.
    const auto s = [](int32_t v) { return int16_t(v); };
    return s(left) <= s(x) && s(x) < s(right) && s(top) <= s(y) && s(y) < s(bottom);
}

bool IntersectRects(Rect& out, const Rect& a, const Rect& b) {
    // Each edge is read only for its own result, so out may be a or b itself. Without an overlap
    // out holds crossed edges, such as left 10 and right 5.
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}

bool Rect::intersect(const Rect& a, const Rect& b) {
    // A local result, because IntersectRects writes its output even when the overlap is empty.
    Rect r;
    if (!IntersectRects(r, a, b)) return false;
    *this = r;
    return true;
}

DrawTarget BufferTarget(Pixel* pixels, int32_t width, int32_t height) {
    return DrawTarget{0, 0, width, height, int16_t(width), 0, pixels};
}

bool PointInScreenRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (x < 0 || y < 0 || w < 0 || h < 0) return false;
    if (x > kScreenWidth || w > kScreenWidth || y > kScreenHeight || h > kScreenHeight) return false;
    return x <= px && px <= x + w && y <= py && py <= y + h;
}

Rect SurfaceBounds(const Pixel* pixels, const Rect& fallback) {
    const auto at = reinterpret_cast<uintptr_t>(pixels);
    for (int slot = 0; slot < windowCount(); ++slot) {
        const WindowRecord* w = windowGet(windowAtSlot(slot));
        // A zero width would also break the division and remainder below.
        if (!w || !w->buffer || w->width <= 0 || w->height <= 0) continue;
        const auto start = reinterpret_cast<uintptr_t>(w->buffer);
        const uintptr_t size = uintptr_t(w->width) * uintptr_t(w->height) * sizeof(Pixel);
        if (at < start || at >= start + size) continue;
        // In a 640 x 480 buffer, offset 6500 is column 100, row 10, which gives {-100, -10, 540,
        // 470}.
        const auto offset = int32_t((at - start) / sizeof(Pixel));
        const int32_t column = offset % w->width;
        const int32_t row = offset / w->width;
        return Rect{-column, -row, w->width - column, w->height - row};
    }
    return fallback;
}

Rect TargetSurface(const DrawTarget& target) {
    // Width is capped at the pitch, since a longer row would run into the next one.
    const Rect own{0, 0, std::min<int32_t>(target.right - target.left, target.pitch), target.bottom - target.top};
    return SurfaceBounds(target.pixels, own);
}

void FrameRect(const DrawTarget& target, const Rect& rect, Pixel colour) {
    if (!target.pixels) return;
    const Rect surface = TargetSurface(target);
    // The outline's right and bottom are drawn, so one is added to compare them with the exclusive
    // surface edges.
    const Rect inclusive{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    Rect inside;
    if (!IntersectRects(inside, inclusive, surface)) return;
    if (inside.left == inclusive.left && inside.top == inclusive.top && inside.right == inclusive.right &&
        inside.bottom == inclusive.bottom) {
        bufferDrawRect(target.pixels, target.pitch, rect.left, rect.top, rect.right, rect.bottom, colour);
        return;
    }
    // Partly outside: only the edge pixels that lie on the surface.
    const auto plot = [&](int32_t x, int32_t y) {
        // The loops keep only one coordinate inside; the other is a fixed edge that may lie off
        // the surface.
        if (x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom)
            target.pixels[y * target.pitch + x] = colour;
    };
    for (int32_t x = inside.left; x < inside.right; ++x) {
        plot(x, rect.top);
        plot(x, rect.bottom);
    }
    for (int32_t y = inside.top; y < inside.bottom; ++y) {
        plot(rect.left, y);
        plot(rect.right, y);
    }
}

namespace {

/** The part of the w x h block at (x, y) that lies on the surface, as offsets into the
 *  block: false when nothing does. */
bool visiblePart(const DrawTarget& target, int32_t x, int32_t y, int32_t w, int32_t h, Rect& part) {
    if (!target.pixels || w <= 0 || h <= 0) return false;
    Rect onSurface;
    if (!IntersectRects(onSurface, Rect{x, y, x + w, y + h}, TargetSurface(target))) return false;
    // A block 20 wide at x = -5, on a surface starting at 0, yields columns 5 to 20 of the block.
    part = Rect{onSurface.left - x, onSurface.top - y, onSurface.right - x, onSurface.bottom - y};
    return true;
}

}  // namespace

void CopyBlockToTarget(const DrawTarget& target, int32_t x, int32_t y, const Pixel* source, int32_t w, int32_t h,
                       int32_t sourcePitch) {
    Rect p;
    if (!source || !visiblePart(target, x, y, w, h, p)) return;
    // The same offsets shift source and destination, so the remaining pixels keep their places.
    bufferCopy(source + ptrdiff_t(p.top) * sourcePitch + p.left, p.right - p.left, p.bottom - p.top, sourcePitch,
               target.pixels + ptrdiff_t(y + p.top) * target.pitch + (x + p.left), target.pitch);
}

void CopyBlockFromTarget(const DrawTarget& target, int32_t x, int32_t y, Pixel* dest, int32_t w, int32_t h,
                         int32_t destPitch) {
    Rect p;
    if (!dest || !visiblePart(target, x, y, w, h, p)) return;
    bufferCopy(target.pixels + ptrdiff_t(y + p.top) * target.pitch + (x + p.left), p.right - p.left,
               p.bottom - p.top, target.pitch, dest + ptrdiff_t(p.top) * destPitch + p.left, destPitch);
}

LayoutCanvas::LayoutCanvas(const DrawTarget& window, int32_t layoutWidth, int32_t layoutHeight)
    : fWindow(window), fTarget(window) {
    const int32_t w = window.right - window.left, h = window.bottom - window.top;
    // Returning here leaves fPixels empty, which tells the destructor that nothing needs copying
    // back.
    if (!window.pixels || (w >= layoutWidth && h >= layoutHeight && window.pitch >= layoutWidth)) return;
    // Each axis takes the larger size: a 500 x 600 window with a 640 x 480 layout gets 640 x 600.
    const int32_t width = std::max(w, layoutWidth), height = std::max(h, layoutHeight);
    // Zeroed first, because the copy leaves pixels beyond the window's surface untouched.
    fPixels.assign(size_t(width) * size_t(height), Pixel(0));
    CopyBlockFromTarget(window, 0, 0, fPixels.data(), w, h, width);
    fTarget = DrawTarget{0, 0, width, height, int16_t(width), window.window, fPixels.data()};
}

LayoutCanvas::~LayoutCanvas() {
    if (fPixels.empty()) return;
    // The window's whole area is written back, so anything drawn straight into it during the
    // canvas's life is overwritten.
    CopyBlockToTarget(fWindow, 0, 0, fPixels.data(), fWindow.right - fWindow.left, fWindow.bottom - fWindow.top,
                      fTarget.pitch);
}
