// Drawing on plain pixel buffers: lines, outlines, bevels, fills, block copies.
#include "VRK/buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "VRK/color.h"

namespace {

inline Pixel* at(Pixel* buffer, int pitch, int x, int y) {
    return buffer + static_cast<ptrdiff_t>(y) * pitch + x;
}

void drawHorizontal(Pixel* buffer, int pitch, int x1, int x2, int y, Pixel colour) {
    if (x1 > x2) std::swap(x1, x2);
    std::fill_n(at(buffer, pitch, x1, y), x2 - x1 + 1, colour);
}

void drawVertical(Pixel* buffer, int pitch, int x, int y1, int y2, Pixel colour) {
    if (y1 > y2) std::swap(y1, y2);
    // From both ends towards the middle.
    while (y1 <= y2) {
        *at(buffer, pitch, x, y1++) = colour;
        *at(buffer, pitch, x, y2--) = colour;
    }
}

}  // namespace

void bufferDrawLine(Pixel* buffer, int pitch, int x1, int y1, int x2, int y2, Pixel colour) {
    if (y1 == y2) return drawHorizontal(buffer, pitch, x1, x2, y1, colour);
    if (x1 == x2) return drawVertical(buffer, pitch, x1, y1, y2, colour);
    // Midpoint stepping along the longer axis; the minor offset of step i is i x minor /
    // major rounded half up. Step i is plotted from the first end and, mirrored, from the
    // second, so both halves meet at the centre and the pixel set does not depend on which
    // end comes first. At an exact tie in the middle both candidates are drawn.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int acc = major, offset = 0;
    for (int i = 0; i <= major / 2; ++i) {
        const int ox = xMajor ? i : offset, oy = xMajor ? offset : i;
        *at(buffer, pitch, x1 + ox * sx, y1 + oy * sy) = colour;
        *at(buffer, pitch, x2 - ox * sx, y2 - oy * sy) = colour;
        acc += 2 * minor;
        if (acc >= 2 * major) {
            acc -= 2 * major;
            ++offset;
        }
    }
}

void bufferDrawRect(Pixel* buffer, int pitch, int left, int top, int right, int bottom,
                    Pixel colour) {
    bufferDrawBevel(buffer, pitch, left, top, right, bottom, colour, colour);
}

void bufferDrawBevel(Pixel* buffer, int pitch, int left, int top, int right, int bottom,
                     Pixel topLeft, Pixel bottomRight) {
    drawHorizontal(buffer, pitch, left, right, top, topLeft);
    drawHorizontal(buffer, pitch, left, right, bottom, bottomRight);
    drawVertical(buffer, pitch, left, top, bottom, topLeft);
    drawVertical(buffer, pitch, right, top, bottom, bottomRight);
}

void bufferCopy(const Pixel* source, int width, int height, int sourcePitch, Pixel* dest,
                int destPitch) {
    blitCopy(dest, destPitch, source, sourcePitch, width, height);
}

void bufferCopyTransparent(const Pixel* source, int width, int height, int sourcePitch,
                           Pixel* dest, int destPitch) {
    blitCopyTransparent(dest, destPitch, source, sourcePitch, width, height);
}

void bufferFill(Pixel* buffer, int width, int height, int pitch, Pixel colour) {
    if (width <= 0) return;
    for (int y = 0; y < height; ++y) std::fill_n(at(buffer, pitch, 0, y), width, colour);
}

void bufferDarken(Pixel* buffer, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        Pixel* row = at(buffer, pitch, 0, y);
        for (int x = 0; x < width; ++x)
            row[x] = gColorIntensityTable[(row[x] & 0xFF) * kColorCount + kDarkenLevel];
    }
}

void bufferSwapColors(Pixel* buffer, int width, int height, int pitch, Pixel a, Pixel b) {
    for (int y = 0; y < height; ++y) {
        Pixel* row = at(buffer, pitch, 0, y);
        for (int x = 0; x < width; ++x) {
            if (row[x] == a)
                row[x] = b;
            else if (row[x] == b)
                row[x] = a;
        }
    }
}

void blitCopy(Pixel* dest, int destPitch, const Pixel* source, int sourcePitch, int width,
              int height) {
    if (width <= 0 || height <= 0) return;
    const size_t bytes = static_cast<size_t>(width) * sizeof(Pixel);
    // Rows go bottom-up when the destination lies after the source, so a block moved down
    // within one buffer is not overwritten before it is read; memmove handles each row.
    if (std::greater<const Pixel*>()(dest, source)) {
        for (int y = height - 1; y >= 0; --y)
            std::memmove(dest + static_cast<ptrdiff_t>(y) * destPitch,
                         source + static_cast<ptrdiff_t>(y) * sourcePitch, bytes);
    } else {
        for (int y = 0; y < height; ++y)
            std::memmove(dest + static_cast<ptrdiff_t>(y) * destPitch,
                         source + static_cast<ptrdiff_t>(y) * sourcePitch, bytes);
    }
}

void blitCopyTransparent(Pixel* dest, int destPitch, const Pixel* source, int sourcePitch,
                         int width, int height) {
    for (int y = 0; y < height; ++y) {
        Pixel* d = dest + static_cast<ptrdiff_t>(y) * destPitch;
        const Pixel* s = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        for (int x = 0; x < width; ++x)
            if (s[x] != 0) d[x] = s[x];
    }
}
