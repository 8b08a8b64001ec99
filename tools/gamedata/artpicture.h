/** @file artpicture.h The paletted canvas the interface-picture generators draw on: filled
 *  rectangles, bevels and ellipses in palette indices of the game's palette (a 6 x 6 x 6
 *  colour cube, red major, then greys). Deterministic; used by the data-set generator. */
#pragma once
#include <cstdint>

#include "tools/resourcewriter/resourcewriter.h"

/** Palette index of a colour of the cube, each component 0 to 5. */
constexpr uint8_t ArtCube(int r, int g, int b) { return uint8_t((r * 6 + g) * 6 + b); }

struct Picture {
    int w, h;
    Bytes px;
    Picture(int width, int height, uint8_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void fill(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) set(i, j, c);
    }
    /** A bevel: light on the top and left, dark on the bottom and right (swapped when
     *  sunken), width pixels thick. */
    void bevel(int x, int y, int rw, int rh, int width, uint8_t light, uint8_t dark, bool sunken) {
        const uint8_t a = sunken ? dark : light, b = sunken ? light : dark;
        for (int k = 0; k < width; ++k) {
            for (int i = x + k; i < x + rw - k; ++i) set(i, y + k, a), set(i, y + rh - 1 - k, b);
            for (int j = y + k; j < y + rh - k; ++j) set(x + k, j, a), set(x + rw - 1 - k, j, b);
        }
    }
    /** Filled ellipse inside the rectangle. */
    void ellipse(int x, int y, int rw, int rh, uint8_t c) {
        const double cx = x + rw / 2.0, cy = y + rh / 2.0, rx = rw / 2.0, ry = rh / 2.0;
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) {
                const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) set(i, j, c);
            }
    }
};
