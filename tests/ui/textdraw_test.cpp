// Text layout and drawing on the tiny test font (3 x 4 glyphs, 4 pixels a character).
#include <gtest/gtest.h>

#include <functional>

#include "VRK/window.h"
#include "core/colortables.h"
#include "tests/ui/uifixture.h"
#include "ui/textdraw.h"

namespace {

// Checks how text is broken into lines and how those lines become pixels. SplitTextLines is tested
// alone on a table; the drawing functions run on small buffers whose result is compared pixel by
// pixel or as a picture. drawn() builds a Canvas, hands its pixels and its width as the pitch to a
// lambda, and returns it. In a picture a dot is pixel value 0 and a digit is that value.
class Text : public UiTest {};

TEST_F(Text, SplitTextLinesTable) {
    // A line may come out wider than asked. The 20-letter word is cut once: "abcde-" takes 24
    // pixels, and the other 15 letters stay whole at 60 pixels in a width of 40. With at most two
    // lines in width 10, "cd ef gh" is kept as one line of 32 pixels. Drawing code therefore has
    // to do its own cutting.
    const struct {
        const char* text;
        int32_t maxLines, width;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab cd", 5, 20, {"ab", "cd"}},     // 8 + 4 + 8 = 20: the fit is strict
        {"ab cd", 5, 21, {"ab cd"}},
        {"abcdefghijklmnopqrst", 10, 40, {"abcde-", "fghijklmnopqrst"}},  // 80 wide in 40
        {"abc", 5, 8, {"abc"}},             // three characters are never cut
        {"ab\n\ncd", 5, 40, {"ab", "", "cd"}},
        {"ab\r\ncd", 5, 40, {"ab", "cd"}},
        {"ab  \ncd", 5, 40, {"ab cd"}},     // a newline after spaces does not end the line
        {"ab    cd", 5, 40, {"ab cd"}},     // several spaces count as one
        {"ab cd ef gh", 2, 10, {"ab", "cd ef gh"}},  // the overflow joins the last line
        {"abcdefghijklmnopqrst", 1, 40, {"abcdefghijklmnopqrst"}},  // no room for a second line
        {"", 5, 40, {}},
        {"ab", 0, 40, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitTextLines(c.text, c.maxLines, c.width), c.lines)
            << '"' << c.text << "\" in " << c.width << ", " << c.maxLines << " lines";
    }
    EXPECT_TRUE(SplitTextLines(nullptr, 3, 40).empty());
}

/** The canvas of a drawing into a plain buffer filled with a background. */
Canvas drawn(int w, int h, Pixel background, const std::function<void(Pixel*, int)>& draw) {
    Canvas c(w, h, background);
    draw(c.pixels(), w);
    return c;
}

// Six characters need 24 pixels in a box of 12, so centring would start at (12 - 24) / 2 = -6,
// left of the box. The line starts at x = 2 instead, and three characters are drawn because 3 * 4
// fills the 12 exactly; unlike in the line split, an exact fit counts here.
TEST_F(Text, ACentredLineWiderThanTheBoxStartsAtX) {
    const Canvas c = drawn(16, 4, 0, [](Pixel* p, int pitch) {
        DrawTextInBox(p, pitch, "abcdef", 2, 0, 12, 4, 5, true, false);
    });
    EXPECT_EQ(c.picture(),
              "..555.555.555...\n"
              "..555.555.555...\n"
              "..555.555.555...\n"
              "..555.555.555...");
    const Canvas narrow = drawn(16, 4, 0, [](Pixel* p, int pitch) {
        DrawTextInBox(p, pitch, "ab", 2, 0, 12, 4, 5, true, false);
    });
    EXPECT_EQ(narrow.at(3, 0), 0);
    EXPECT_EQ(narrow.at(2 + 2, 0), 5) << "a narrower line is centred: (12 - 8) / 2 = 2";
}

TEST_F(Text, BoxesCentreDownAndDrawNothingWithoutRoomForALine) {
    const Canvas c = drawn(8, 8, 0, [](Pixel* p, int pitch) { DrawTextInBox(p, pitch, "a", 0, 0, 8, 8, 5, false, true); });
    EXPECT_EQ(c.at(0, 1), 0);
    EXPECT_EQ(c.at(0, 2), 5) << "(8 - 4 + 1) / 2 = 2";
    EXPECT_EQ(c.at(0, 5), 5);
    EXPECT_EQ(c.at(0, 6), 0);
    // Three rows cannot hold a glyph of four, so nothing is drawn, not even the rows that would
    // fit.
    const Canvas low = drawn(8, 8, 0, [](Pixel* p, int pitch) { DrawTextInBox(p, pitch, "a", 0, 0, 8, 3, 5, false, false); });
    EXPECT_EQ(low.picture(), Canvas(8, 8).picture());
}

TEST_F(Text, BevelledStrokesOfOneAndTwoPixels) {
    const CaptionColors c{5, 6, 7};
    // The edge colour sits in the low 16 bits and the body colour above them: 5 and 6 pack to
    // 0x00060005. The shadow is passed as an argument of its own.
    const uint32_t value = c.edge | (uint32_t(c.body) << 16);
    // A stroke one pixel wide has no inside, so it shows edge and shadow but no body colour 6. The
    // shadow falls one pixel right and one down, which is why it reaches a fifth row.
    const Canvas one = drawn(5, 6, 0, [&](Pixel* p, int pitch) {
        DrawTextLine(BufferTarget(p, pitch, 6), "I", 0, 0, 20, false, value, c.shadow);
    });
    EXPECT_EQ(one.picture(),
              ".5...\n"
              ".57..\n"
              ".57..\n"
              ".57..\n"
              "..7..\n"
              ".....");
    // With two pixels the top row and the left column take the edge colour, and the rest of the
    // stroke takes the body colour.
    const Canvas two = drawn(5, 6, 0, [&](Pixel* p, int pitch) {
        DrawTextLine(BufferTarget(p, pitch, 6), "L", 0, 0, 20, false, value, c.shadow);
    });
    EXPECT_EQ(two.picture(),
              "55...\n"
              "567..\n"
              "567..\n"
              "567..\n"
              ".77..\n"
              ".....");
}

TEST_F(Text, BlackTextAndABlackShadowShow) {
    // The background is 9 because black is pixel value 0 and would not show on a background of 0.
    // Colour 0 must be drawn as a colour, not taken to mean no text or no shadow.
    const Canvas c = drawn(5, 6, 9, [](Pixel* p, int pitch) {
        DrawTextLine(BufferTarget(p, pitch, 6), "I", 0, 0, 20, false, 0, 0);
    });
    EXPECT_EQ(c.picture(),
              "9.999\n"
              "9..99\n"
              "9..99\n"
              "9..99\n"
              "99.99\n"
              "99999");
}

TEST_F(Text, ALineEndsAtTheFirstCharacterThatNoLongerFits) {
    const Canvas c = drawn(16, 5, 0, [](Pixel* p, int pitch) {
        DrawTextLine(BufferTarget(p, pitch, 5), "III", 0, 0, 9, false, 5, 7);
    });
    EXPECT_EQ(c.at(1, 0), 5);
    EXPECT_EQ(c.at(5, 0), 5);
    EXPECT_EQ(c.at(9, 0), 0) << "the third needs 12 of 9";
}

TEST_F(Text, TheClippedDrawIsTheFullDrawCutToTheClip) {
    const char* text = "ab cd ef gh ij";
    const Rect box{3, 2, 27, 22};
    // The reference: line breaks and centring come from the whole box. The clipped draw must use
    // the same layout, or a small clip would move the text instead of cutting it.
    const Canvas full = drawn(32, 24, 1, [&](Pixel* p, int pitch) {
        DrawTextInBox(p, pitch, text, box.left, box.top, 24, 20, 5, true, true);
    });
    // The clips cut the box at its top left, run past its bottom right, and enclose it completely
    // from negative coordinates.
    for (const Rect& clip : {Rect{0, 0, 12, 10}, Rect{10, 5, 30, 30}, Rect{-5, -5, 40, 40}}) {
        const Canvas cut = drawn(32, 24, 1, [&](Pixel* p, int pitch) {
            DrawTextInBoxClipped(p, pitch, text, box, clip, 5, true);
        });
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inside = clip.contains(x, y) && box.contains(x, y);
                EXPECT_EQ(cut.at(x, y), inside ? full.at(x, y) : 1) << x << "," << y;
            }
        }
    }
    // The clip starts at x = 28 and the box ends at 27, so they share no pixel.
    const Canvas none = drawn(32, 24, 1, [&](Pixel* p, int pitch) {
        DrawTextInBoxClipped(p, pitch, text, box, Rect{28, 0, 32, 24}, 5, true);
    });
    EXPECT_EQ(none.picture(), Canvas(32, 24, 1).picture());
}

TEST_F(Text, TextNearAWindowsEdgeIsCutToItsBuffer) {
    const int32_t w = windowCreate(0, 0, 10, 6, 0, 0);
    ASSERT_GT(w, 0);
    Pixel* buffer = windowGetBuffer(w);
    // 60 is the whole window, 10 * 6 pixels.
    std::fill_n(buffer, 60, Pixel(9));
    // Lines "ab" and "cd ef", 5 high with the font's black shadow; the box reaches past the
    // window's right and bottom edges.
    DrawTextInBox(buffer, 10, "ab cd ef", 4, 3, 8, 12, 5 | kTextColorShadowFlag, false, false);
    // The b begins at column 8 and loses its third column at the window's edge. The dots in column
    // 7 are the shadow of the a, one pixel right and one down.
    EXPECT_EQ(windowPicture(w, 0, 0, 10, 6),
              "9999999999\n"
              "9999999999\n"
              "9999999999\n"
              "9999555955\n"
              "9999555.55\n"
              "9999555.55");
    DrawTarget t{0, 0, 10, 6, 10, w, buffer};
    DrawOutlinedText(t, "ab cd", 6, 4, 20, 20, false, false, 5, 7);  // runs past the right and bottom edges
}

TEST_F(Text, OutlinedTextAndLabelledRectangles) {
    const Canvas c = drawn(12, 12, 0, [](Pixel* p, int pitch) {
        // "I I" needs 12 pixels in a width of 6, so it breaks at the space into two lines.
        DrawOutlinedText(BufferTarget(p, pitch, 12), "I I", 0, 0, 6, 12, false, false, 5, 7);
    });
    EXPECT_EQ(c.at(1, 0), 5);
    EXPECT_EQ(c.at(1, 5), 5) << "the second line starts a font height + 1 lower";
    const Canvas labelled = drawn(12, 6, 0, [](Pixel* p, int pitch) {
        DrawTextInRect(BufferTarget(p, pitch, 6), LabelledRect{4, 1, 12, 5, "a"}, 3, false, false);
        // An empty label leaves the buffer as it was, which the check of pixel (0, 0) shows.
        DrawTextInRect(BufferTarget(p, pitch, 6), LabelledRect{0, 0, 4, 4, ""}, 3, false, false);
    });
    EXPECT_EQ(labelled.at(4, 1), 3);
    EXPECT_EQ(labelled.at(0, 0), 0);
}

}  // namespace
