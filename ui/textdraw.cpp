// Text for the game's windows on top of the library's bitmap fonts.
#include "ui/textdraw.h"

#include <algorithm>
#include <cstring>

#include "VRK/font.h"

namespace {

// Breaks text into lines that fit a width and draws them in one of two ways. Box text hands whole
// lines to the library, straight into the target when the box and its shadow margin fit the
// allowed area, otherwise through a scratch copy. Outlined text draws one character at a time into
// a mask and colours the target pixel by pixel. Both ways split with SplitTextLines, and the font
// metrics are read afresh through the library's function pointers, so the font must not change
// between splitting and drawing.
constexpr uint32_t kTextColorMask = 0xFFFF;

int32_t textWidth(const std::string& s) { return gTextWidth ? gTextWidth(s.c_str()) : 0; }
// The cast keeps characters above 127 from reaching the library as negative numbers where char is
// signed.
int32_t charWidth(char c) { return gTextCharWidth ? gTextCharWidth(static_cast<unsigned char>(c)) : 0; }
int32_t fontHeight() { return gTextHeight ? gTextHeight() : 0; }

/** The cut of an over-long word: how many of its characters stay on this line (a hyphen
 *  follows them), or 0 when the word is not cut. */
size_t hyphenCut(const std::string& word, int32_t width, bool continuesLine, const std::string& lastLine) {
    // The word needs at least two characters, as its first two and last two are read by index; the
    // caller passes only words longer than three.
    int32_t room = width;
    if (continuesLine) {
        room = width - textWidth(lastLine) - textWidth(" ");
        // If not even two characters and a hyphen fit behind the last line, the cut is reckoned
        // for a fresh line of full width.
        if (room < charWidth(word[0]) + charWidth(word[1]) + textWidth("-")) room = width;
    }
    const size_t n = word.size();
    // The room left over when all but the last two characters are kept and a hyphen is added, so
    // at least two characters go to the next line. With characters and hyphen 10 wide, room 55 and
    // 8 characters this is 55 - 80 - 10 + 20 = -15; the loop gives back 10 for each further
    // character dropped and stops at 4 kept with 5 to spare.
    int32_t left = room - textWidth(word) - textWidth("-") + charWidth(word[n - 1]) + charWidth(word[n - 2]);
    size_t kept = n - 2;
    while (left < 0 && kept > 1) {
        --kept;
        left += charWidth(word[kept]);
    }
    // A single character before a hyphen is refused; 0 tells the caller to place the word whole.
    return kept > 1 ? kept : 0;
}

}  // namespace

// Fills lines greedily, word by word, and gives at most maxLines of them. Words left over once the
// last line exists are appended to it, so no word is lost but that line can be wider than the
// width. Null or empty text or no room for a line gives an empty list. Two newlines in a row yield
// an empty line, and a run of spaces counts as one.
std::vector<std::string> SplitTextLines(const char* text, int32_t maxLines, int32_t width) {
    std::vector<std::string> lines;
    if (!text || !*text || maxLines <= 0) return lines;
    bool newLine = true;
    const char* p = text;
    while (*p) {
        // The word, carriage returns dropped; its characters' places in the text.
        std::string word;
        std::vector<const char*> places;
        const char* q = p;
        for (; *q && *q != ' ' && *q != '\n'; ++q) {
            if (*q == '\r') continue;
            word += *q;
            places.push_back(q);
        }
        const int32_t count = int32_t(lines.size());
        const char* next = nullptr;
        bool nextStartsLine = false;
        // The last permitted line is never cut, as the rest of the word would have no line of its
        // own to go to.
        if (textWidth(word) >= width && word.size() > 3 && count < maxLines - 1) {
            const size_t kept = hyphenCut(word, width, !newLine && count > 0, count > 0 ? lines.back() : std::string());
            if (kept > 0) {
                // The rest is read again from the text as a new word and may be cut again. The
                // place is looked up because dropped carriage returns make an index in the word
                // differ from an offset in the text.
                next = places[kept];
                word.resize(kept);
                word += '-';
            }
        }
        if (!next) {
            const char* s = q;
            if (*s == ' ') {
                while (*s == ' ') ++s;
                if (*s == '\r') ++s;
                // In "a \n\nb" the first newline is swallowed here and the second one ends the
                // line.
                if (*s == '\n') ++s;  // swallowed: a newline after spaces does not end the line
            }
            nextStartsLine = *s == '\n';
            // Stepping over the newline matters: left in place, it would be read next as an empty
            // word and add a blank line.
            next = nextStartsLine ? s + 1 : s;
        }
        // Placing.
        if (count < maxLines) {
            // The comparison is strict, so a line stays narrower than the width when a word is
            // joined to it.
            if (!newLine && count > 0 && textWidth(lines.back()) + textWidth(word) + textWidth(" ") < width) {
                lines.back() += " " + word;
            } else {
                lines.push_back(word);
            }
        } else {
            lines.back() += " " + word;
        }
        newLine = nextStartsLine;
        p = next;
    }
    return lines;
}

namespace {

/** Draws the lines of the box into pixels (the box's top-left), unclipped. */
void drawBoxLines(Pixel* pixels, int32_t pitch, const char* text, int32_t width, int32_t height, uint32_t colour,
                  bool centreAcross, bool centreDown) {
    if (!gTextToBuffer) return;
    const int32_t lineHeight = fontHeight() + ((colour & kTextColorShadowFlag) ? 1 : 0);
    if (lineHeight <= 0 || !text) return;
    // Only whole lines count: height 25 with a line height of 10 gives 2 lines, and a box lower
    // than one line draws nothing.
    const int32_t maxLines = height / lineHeight;
    if (maxLines <= 0) return;
    const std::vector<std::string> lines = SplitTextLines(text, maxLines, width);
    const int32_t count = int32_t(lines.size());
    // An odd spare row goes above the text: with height 25 and two lines of 10 the top is (25 - 20
    // + 1) / 2 = 3.
    const int32_t top = centreDown ? (height - lineHeight * count + 1) / 2 : 0;
    for (int32_t i = 0; i < count; ++i) {
        // The limit to the box width keeps the offset from going negative for an overfull last
        // line, which then starts at the left edge.
        const int32_t left = centreAcross ? (width - std::min(width, textWidth(lines[i]))) / 2 : 0;
        gTextToBuffer(pixels + ptrdiff_t(top + i * lineHeight) * pitch + left, lines[i].c_str(), width, pitch,
                      colour);
    }
}

/** The rectangle the box's text may touch: the box and one more column and row for a shadow. */
Rect inkRect(const Rect& box) { return Rect{box.left, box.top, box.right + 1, box.bottom + 1}; }

bool inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

/** The box's text through a box-sized scratch buffer: only its part inside the clip reaches
 *  the pixels. */
void drawBoxThroughScratch(Pixel* pixels, int32_t pitch, const char* text, const Rect& box, const Rect& clip,
                           uint32_t colour, bool centreAcross, bool centreDown) {
    Rect visible;
    // Here the pixels are the surface's origin and the box is placed on it, unlike in
    // drawBoxLines, which takes the box's own corner.
    if (!IntersectRects(visible, box, clip)) return;
    const int32_t w = box.right - box.left;
    const int32_t h = box.bottom - box.top;
    const int32_t scratchPitch = w + 1;  // room for the shadow's extra column and row
    std::vector<Pixel> scratch(size_t(scratchPitch) * size_t(h + 1), 0);
    const int32_t vw = visible.right - visible.left;
    const int32_t vh = visible.bottom - visible.top;
    // Both pointers name the same visible corner: with the box at column 10 and the clip at 14,
    // the scratch side starts at its column 4.
    Pixel* inScratch = scratch.data() + ptrdiff_t(visible.top - box.top) * scratchPitch + (visible.left - box.left);
    Pixel* inTarget = pixels + ptrdiff_t(visible.top) * pitch + visible.left;
    // The present picture is copied in first because the whole visible rectangle is copied back;
    // without it the gaps between the letters would overwrite the background with zeros.
    for (int32_t row = 0; row < vh; ++row)
        std::memcpy(inScratch + ptrdiff_t(row) * scratchPitch, inTarget + ptrdiff_t(row) * pitch, vw * sizeof(Pixel));
    drawBoxLines(scratch.data(), scratchPitch, text, w, h, colour, centreAcross, centreDown);
    for (int32_t row = 0; row < vh; ++row)
        std::memcpy(inTarget + ptrdiff_t(row) * pitch, inScratch + ptrdiff_t(row) * scratchPitch, vw * sizeof(Pixel));
}

/** The box's text cut to the clip and to the surface of the pixels. */
void drawBox(Pixel* pixels, int32_t pitch, const char* text, const Rect& box, const Rect& clip, uint32_t colour,
             bool centreAcross, bool centreDown) {
    if (!pixels || !text || box.right <= box.left || box.bottom <= box.top) return;
    Rect allowed;
    if (!IntersectRects(allowed, clip, SurfaceBounds(pixels, inkRect(box)))) return;
    // The library call takes no clip rectangle, so direct drawing is allowed only when the shadow
    // margin fits too.
    if (inside(inkRect(box), allowed)) {
        drawBoxLines(pixels + ptrdiff_t(box.top) * pitch + box.left, pitch, text, box.right - box.left,
                     box.bottom - box.top, colour, centreAcross, centreDown);
    } else {
        drawBoxThroughScratch(pixels, pitch, text, box, allowed, colour, centreAcross, centreDown);
    }
}

}  // namespace

void DrawTextInBox(Pixel* pixels, int32_t pitch, const char* text, int32_t x, int32_t y, int32_t width,
                   int32_t height, uint32_t colour, bool centreAcross, bool centreDown) {
    const Rect box{x, y, x + width, y + height};
    drawBox(pixels, pitch, text, box, inkRect(box), colour, centreAcross, centreDown);
}

// The lines are laid out for the whole box, not for its visible part, so they keep their places
// while the box slides under the clip. Vertical centring is fixed.
void DrawTextInBoxClipped(Pixel* pixels, int32_t pitch, const char* text, const Rect& box, const Rect& clip,
                          uint32_t colour, bool centreAcross) {
    Rect visible;
    if (!IntersectRects(visible, box, clip)) return;
    // A box wholly inside the clip is drawn as it is (its shadow column included).
    drawBox(pixels, pitch, text, box, inside(box, clip) ? inkRect(box) : clip, colour, centreAcross, true);
}

void DrawTextLine(const DrawTarget& target, const char* text, int32_t x, int32_t y, int32_t width, bool centred,
                  uint32_t colourValue, Pixel shadow) {
    if (!target.pixels || !text || !gTextToBuffer || !gTextMaxWidth) return;
    const Pixel textColour = Pixel(colourValue & kTextColorMask);
    // The upper half of the value colours ink that has ink diagonally above and to its left:
    // 0x00050007 draws with 7 and uses 5 for such pixels.
    const Pixel underColour = Pixel(colourValue >> 16);
    const int32_t cellWidth = gTextMaxWidth() + 1;
    const int32_t cellHeight = fontHeight() + 1;
    if (cellWidth <= 1 || cellHeight <= 1) return;
    if (centred) {
        // Text wider than the space keeps its start at x instead of moving left.
        const int32_t shift = (width - textWidth(text)) / 2;
        if (shift > 0) x += shift;
    }
    const Rect surface = TargetSurface(target);
    // The glyph is drawn as a mask (ink 1), so text of any colour, black too, is told apart.
    std::vector<Pixel> mask(size_t(cellWidth) * size_t(cellHeight));
    int32_t remaining = width;
    for (const char* c = text; *c; ++c) {
        const char one[2] = {*c, 0};
        const int32_t advance = gTextWidth(one);
        remaining -= advance;
        // Stops before the first character that would pass the width, so no character is cut in
        // half by it.
        if (remaining < 0) break;
        std::fill(mask.begin(), mask.end(), Pixel(0));
        gTextToBuffer(mask.data(), one, cellWidth, cellWidth, 1);
        // One column more than the advance takes in the shadow of the last ink column; the next
        // character, drawn later, can cover it.
        const int32_t copyWidth = std::min(advance + 1, cellWidth);
        const auto ink = [&](int32_t col, int32_t row) {
            // Positions outside the cell count as no ink, which lets the loop ask for the
            // neighbour at column or row -1.
            return col >= 0 && row >= 0 && col < cellWidth && row < cellHeight && mask[size_t(row) * cellWidth + col];
        };
        for (int32_t row = 0; row < cellHeight; ++row) {
            for (int32_t col = 0; col < copyWidth; ++col) {
                const bool text = ink(col, row);
                const bool under = ink(col - 1, row - 1);
                if (!text && !under) continue;
                const int32_t tx = x + col, ty = y + row;
                if (tx < surface.left || tx >= surface.right || ty < surface.top || ty >= surface.bottom) continue;
                // For a 2 by 2 block of ink, the lower right pixel gets the under colour, the
                // other three the text colour, and the shadow falls on (2,1), (1,2) and (2,2).
                target.pixels[ptrdiff_t(ty) * target.pitch + tx] = text ? (under ? underColour : textColour) : shadow;
            }
        }
        x += advance;
    }
}

void DrawOutlinedText(const DrawTarget& target, const char* text, int32_t x, int32_t y, int32_t width,
                      int32_t height, bool centreAcross, bool centreDown, uint32_t colourValue, Pixel shadow) {
    // The extra row for the shadow is part of each line's height, so one line's shadow does not
    // fall into the next.
    const int32_t lineHeight = fontHeight() + 1;
    if (!text || lineHeight <= 1) return;
    const int32_t maxLines = height / lineHeight;
    if (maxLines <= 0) return;
    const std::vector<std::string> lines = SplitTextLines(text, maxLines, width);
    const int32_t count = int32_t(lines.size());
    if (centreDown) y += (height - lineHeight * count + 1) / 2;
    for (int32_t i = 0; i < count; ++i)
        DrawTextLine(target, lines[i].c_str(), x, y + i * lineHeight, width, centreAcross, colourValue, shadow);
}

// Turns the edges into a position and a size for DrawTextInBox; a rectangle with null or empty
// text draws nothing.
void DrawTextInRect(const DrawTarget& target, const LabelledRect& rect, uint32_t colour, bool centreAcross,
                    bool centreDown) {
    if (!rect.text || !*rect.text) return;
    DrawTextInBox(target.pixels, target.pitch, rect.text, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, colour, centreAcross, centreDown);
}
