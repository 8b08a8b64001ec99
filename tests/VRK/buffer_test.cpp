/*
 * Runs the pixel-buffer routines on small Canvas images and compares the results as text, so a
 * stray pixel fails a test as surely as a missing one. The copy and fill routines take a pointer
 * to a block's first pixel and a pitch, the distance between rows, so a test picks a block by
 * offsetting the pointer. Lines are checked against drawn examples, then by properties that must
 * hold for random endpoints.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "VRK/buffer.h"
#include "VRK/color.h"
#include "tests/VRK/canvas.h"

namespace {

// Both endpoints belong to the line. The picture must be 6 by 4 with no final newline, to match
// what Canvas::picture() returns.
struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    const char* picture;
};

const LineCase kLines[] = {
    {"horizontal", 0, 0, 3, 0,
     "1111..\n"
     "......\n"
     "......\n"
     "......"},
    {"single point", 2, 1, 2, 1,
     "......\n"
     "..1...\n"
     "......\n"
     "......"},
    {"vertical", 4, 3, 4, 0,
     "....1.\n"
     "....1.\n"
     "....1.\n"
     "....1."},
    {"diagonal", 0, 0, 3, 3,
     "1.....\n"
     ".1....\n"
     "..1...\n"
     "...1.."},
    {"shallow", 0, 0, 5, 2,
     "11....\n"
     "..11..\n"
     "....11\n"
     "......"},
    {"steep", 0, 0, 1, 3,
     "1.....\n"
     "1.....\n"
     ".1....\n"
     ".1...."},
    {"rising", 0, 3, 5, 1,
     "......\n"
     "....11\n"
     "..11..\n"
     "11...."},
};

TEST(BufferDrawLine, DrawsTheExpectedPixels) {
    for (const LineCase& c : kLines) {
        Canvas canvas(6, 4);
        bufferDrawLine(canvas.pixels(), canvas.width(), c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(canvas.picture(), c.picture) << c.name;
        Canvas reversed(6, 4);
        // Swapping the ends must not move a pixel, which would fail if rounding depended on the
        // direction of travel.
        bufferDrawLine(reversed.pixels(), reversed.width(), c.x2, c.y2, c.x1, c.y1, 1);
        EXPECT_EQ(reversed.picture(), c.picture) << c.name << " reversed";
    }
}

TEST(BufferDrawLine, IsSymmetricConnectedAndKeepsBothEnds) {
    // The fixed seed makes a failing line come up again on the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(0, 15);
    for (int n = 0; n < 500; ++n) {
        const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
        Canvas a(16, 16), b(16, 16);
        bufferDrawLine(a.pixels(), 16, x1, y1, x2, y2, 1);
        bufferDrawLine(b.pixels(), 16, x2, y2, x1, y1, 1);
        ASSERT_EQ(a.picture(), b.picture()) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_EQ(a.at(x1, y1), 1);
        EXPECT_EQ(a.at(x2, y2), 1);
        // Along the longer axis every step has a pixel, and none outside the box.
        const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
        for (int i = std::min(xMajor ? x1 : y1, xMajor ? x2 : y2);
             i <= std::max(xMajor ? x1 : y1, xMajor ? x2 : y2); ++i) {
            int hits = 0;
            // Adds pixel values, which counts pixels only because the lines are drawn in colour 1.
            for (int j = 0; j < 16; ++j) hits += xMajor ? a.at(i, j) : a.at(j, i);
            EXPECT_GE(hits, 1);
            EXPECT_LE(hits, 2);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (a.at(x, y)) {
                    EXPECT_TRUE(x >= std::min(x1, x2) && x <= std::max(x1, x2));
                    EXPECT_TRUE(y >= std::min(y1, y2) && y <= std::max(y1, y2));
                }
    }
}

TEST(BufferDrawRect, DrawsTheOutlineWithBothCornersIncluded) {
    Canvas canvas(6, 5);
    bufferDrawRect(canvas.pixels(), 6, 1, 1, 4, 3, 2);
    EXPECT_EQ(canvas.picture(),
              "......\n"
              ".2222.\n"
              ".2..2.\n"
              ".2222.\n"
              "......");
}

TEST(BufferDrawBevel, CornersTakeTheColourOfTheLaterEdge) {
    Canvas canvas(5, 4);
    // Where edges meet, the right one wins over the top (2) and the left one over the bottom (1).
    bufferDrawBevel(canvas.pixels(), 5, 0, 0, 4, 3, 1, 2);
    EXPECT_EQ(canvas.picture(),
              "11112\n"
              "1...2\n"
              "1...2\n"
              "12222");
}

TEST(BufferCopy, CopiesABlockBetweenPitches) {
    Canvas source = Canvas::fromPicture("123\n456");
    Canvas dest(5, 3);
    bufferCopy(source.pixels(), 3, 2, 3, dest.pixels() + 1 + 5, 5);
    EXPECT_EQ(dest.picture(),
              ".....\n"
              ".123.\n"
              ".456.");
}

TEST(BufferCopy, OverlappingBlocksMoveIntact) {
    const std::string start =
        "1234\n"
        "5678\n"
        "9abc\n"
        "....";
    Canvas down = Canvas::fromPicture(start);
    // Source and target share rows 1 and 2, so rows must be copied from the last up. Going down,
    // row 1 would already read 5123 when its turn came, and row 2 would get 512 in place of 567.
    bufferCopy(down.pixels(), 3, 3, 4, down.pixels() + 1 + 4, 4);
    EXPECT_EQ(down.picture(),
              "1234\n"
              "5123\n"
              "9567\n"
              ".9ab");
    Canvas up = Canvas::fromPicture(start);
    // The opposite case needs the first row copied first, or abc would overwrite 567 before 678 is
    // read.
    bufferCopy(up.pixels() + 1 + 4, 3, 2, 4, up.pixels(), 4);
    EXPECT_EQ(up.picture(),
              "6784\n"
              "abc8\n"
              "9abc\n"
              "....");
}

TEST(BufferCopyTransparent, SkipsSourceZero) {
    Canvas source = Canvas::fromPicture("1.2\n.3.");
    Canvas dest(3, 2, 9);
    bufferCopyTransparent(source.pixels(), 3, 2, 3, dest.pixels(), 3);
    EXPECT_EQ(dest.picture(), "192\n939");
}

TEST(BufferFill, FillsOnlyTheBlock) {
    Canvas canvas(4, 3);
    bufferFill(canvas.pixels() + 1, 2, 2, 4, 5);
    EXPECT_EQ(canvas.picture(), ".55.\n.55.\n....");
}

TEST(BufferDarken, LooksUpLevel147OfEachIndex) {
    for (int c = 0; c < 256; ++c)
        gColorIntensityTable[c * 256 + kDarkenLevel] = static_cast<uint8_t>(c / 2);
    Canvas canvas = Canvas::fromPicture("2468\n1357");
    bufferDarken(canvas.pixels(), 3, 2, 4);
    EXPECT_EQ(canvas.picture(), "1238\n.127");
}

TEST(BufferSwapColors, ExchangesTheTwoColoursOnly) {
    Canvas canvas = Canvas::fromPicture("1213\n3121");
    // Replacing 1 by 2 and then 2 by 1 in separate passes would leave no 2 at all; the exchange
    // has to decide per pixel.
    bufferSwapColors(canvas.pixels(), 4, 2, 4, 1, 2);
    EXPECT_EQ(canvas.picture(), "2123\n3212");
}

}  // namespace
