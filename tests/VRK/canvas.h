/** @file canvas.h Test helper: a small pixel buffer that prints as a picture, so drawing
 *  tests compare whole images. '.' is pixel 0, '1'-'9' and 'a'-'z' the values 1 to 35,
 *  '#' anything larger. */
#pragma once
#include <string>
#include <vector>

#include "VRK/pixel.h"

/* Pixels lie row after row with no padding, so the pitch to give a drawing routine is the width.
   Coordinates are not checked and must lie inside the canvas. */
class Canvas {
public:
    Canvas(int width, int height, Pixel fill = 0)
        : fWidth(width), fHeight(height), fPixels(static_cast<size_t>(width) * height, fill) {}
    /** Builds a canvas from a picture (rows separated by '\n'). */
    static Canvas fromPicture(const std::string& picture) {
        std::vector<std::string> rows;
        size_t start = 0;
        /* The <= lets an empty picture still yield one empty row, so rows[0] exists. "123\n456"
           has 7 characters: the rows start at 0 and 4, and the next start, 8, ends the loop. */
        while (start <= picture.size()) {
            size_t end = picture.find('\n', start);
            if (end == std::string::npos) end = picture.size();
            rows.push_back(picture.substr(start, end - start));
            start = end + 1;
        }
        /* The first row sets the width, so no later row may be shorter. */
        Canvas c(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < c.fHeight; ++y)
            for (int x = 0; x < c.fWidth; ++x) c.at(x, y) = valueOf(rows[y][x]);
        return c;
    }
    Pixel* pixels() { return fPixels.data(); }
    Pixel* row(int y) { return fPixels.data() + static_cast<size_t>(y) * fWidth; }
    Pixel& at(int x, int y) { return fPixels[static_cast<size_t>(y) * fWidth + x]; }
    Pixel at(int x, int y) const { return fPixels[static_cast<size_t>(y) * fWidth + x]; }
    int width() const { return fWidth; }
    int height() const { return fHeight; }
    const std::vector<Pixel>& data() const { return fPixels; }
    std::string picture() const {
        std::string out;
        for (int y = 0; y < fHeight; ++y) {
            /* A newline goes between rows and not after the last, the form fromPicture reads back. */
            if (y) out += '\n';
            for (int x = 0; x < fWidth; ++x) out += charOf(fPixels[static_cast<size_t>(y) * fWidth + x]);
        }
        return out;
    }
    static char charOf(Pixel v) {
        if (v == 0) return '.';
        if (v < 10) return static_cast<char>('0' + v);
        if (v < 36) return static_cast<char>('a' + v - 10);
        return '#';
    }
    /* Undoes charOf for 0 to 35: 'a' is 10 and 'z' is 35. Other characters give 0, '#' included,
       so larger values do not survive a round trip. */
    static Pixel valueOf(char c) {
        if (c >= '1' && c <= '9') return static_cast<Pixel>(c - '0');
        if (c >= 'a' && c <= 'z') return static_cast<Pixel>(c - 'a' + 10);
        return 0;
    }

private:
    int fWidth, fHeight;
    std::vector<Pixel> fPixels;
};
