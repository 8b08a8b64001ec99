// Pictures into targets: run-length rows, scaled drawing, keyed and clipped paletted
// pictures, nearest-neighbour scaling and the ellipse outline.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "VRK/memory.h"
#include "VRK/window.h"
#include "core/resources.h"
#include "tests/ui/uifixture.h"
#include "ui/imagedraw.h"

namespace {

/** A run-length picture of the width and height with the rows' raw bytes. */
Bytes pictureBytes(int width, int height, const Bytes& rows) {
    // A picture is four 16-bit words, 256 three-byte colours and then the rows, so the rows start
    // at byte 8 + 768 = 776.
    Bytes out;
    for (int v : {0, 0, width, height}) putU16(out, uint32_t(v));
    const Bytes palette = []() {
        Bytes p;
        // Indices below 32 get i * 8 in the last component. Cut to five bits that is i again, so a
        // decoded pixel equals its index and can be compared as canvas text.
        for (int i = 0; i < 256; ++i) p.insert(p.end(), {0, 0, uint8_t(i < 32 ? i * 8 : 0)});
        return p;
    }();
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

/** A run: its count as a little-endian word, then the bytes. */
Bytes run(int16_t count, const Bytes& bytes = {}) {
    Bytes out;
    // The cast keeps the bit pattern: -4 is stored as 0xFFFC, the bytes FC FF. A negative count
    // repeats the one byte after it, a positive one copies that many bytes.
    putU16(out, uint16_t(count));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string decoded(const Bytes& picture, int w, int h) {
    Canvas c(w, h);
    DecodePictureBlock(RlePicture{picture.data(), picture.size()}, c.pixels(), 0, 0, w, h);
    return c.picture();
}

class Pictures : public UiTest {};

TEST_F(Pictures, RunLengthRows) {
    // Runs do not carry over into the next row: a repeat of 5 in a row of 3 loses two pixels, and
    // a copy of 3 in a row of 2 still steps over its last byte, so the next count is read from the
    // right place. Data that ends early leaves the remaining pixels at 0, shown as dots.
    const struct {
        const char* what;
        int width, height;
        Bytes rows;
        const char* expected;
    } cases[] = {
        {"repeat", 4, 1, run(-4, {3}), "3333"},
        {"copy", 4, 1, run(4, {1, 2, 3, 4}), "1234"},
        {"empty run", 4, 1, run(0) + run(2, {1, 2}) + run(-2, {5}), "1255"},
        {"data ends in a copy", 4, 2, run(3, {1, 2}), "12..\n...."},
        {"data ends in a count", 4, 1, run(2, {1, 2}) + Bytes{7}, "12.."},
        {"repeat past the row's end", 3, 2, run(-5, {7}) + run(3, {1, 2, 3}), "777\n123"},
        {"copy past the row's end", 2, 2, run(3, {1, 2, 3}) + run(2, {4, 5}), "12\n45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoded(pictureBytes(c.width, c.height, c.rows), c.width, c.height), c.expected) << c.what;
    }
    EXPECT_EQ(decoded(Bytes(10, 0), 2, 1), "..") << "a picture shorter than its header";
}

TEST_F(Pictures, ABlockOfThePicture) {
    const Bytes p = pictureBytes(3, 3, run(3, {1, 2, 3}) + run(3, {4, 5, 6}) + run(3, {7, 8, 9}));
    Canvas c(2, 2);
    // The block starts at column 1 of row 1, so one whole row has to be skipped and the later runs
    // entered after their first byte.
    DecodePictureBlock(RlePicture{p.data(), p.size()}, c.pixels(), 1, 1, 2, 2);
    EXPECT_EQ(c.picture(), "56\n89");
}

/** A picture from Canvas text as run-length bytes. */
Bytes pictureOf(const std::string& text, int* w = nullptr, int* h = nullptr) {
    int width = 0, height = 0;
    const Bytes indices = UiTest::indicesOfText(text, &width, &height);
    if (w) *w = width;
    if (h) *h = height;
    // This palette is all zero, so callers that look at the pixels write their own colours over
    // it.
    return ResourceFileWriter::encodePicture(0, 0, width, height, Bytes(768, 0), indices);
}

std::string scaled(const std::string& text, int canvasW, int canvasH, int x, int y, int w, int h) {
    Bytes p = pictureOf(text);
    // Palette: index i is pixel i.
    for (int i = 0; i < 32; ++i) p[8 + 3 * i + 2] = uint8_t(i * 8);
    Canvas c(canvasW, canvasH);
    DrawScaledImage(RlePicture{p.data(), p.size()}, c.pixels(), x, y, canvasW, w, h);
    return c.picture();
}

TEST_F(Pictures, ScaledDrawingShrinksButNeverEnlarges) {
    const std::string square = "1234\n5678\n9abc\ndefg";
    // Source columns 0, 1 and 2 land on result column 0 and column 3 on column 1, as s * (2 - 1) /
    // (4 - 1) in whole numbers gives 0, 0, 0, 1. Rows go the same way, so b, at column 2 of row 2,
    // is the last one written at (0, 0).
    EXPECT_EQ(scaled(square, 2, 2, 0, 0, 2, 2), "bc\nfg") << "the last source pixel of a group wins";
    EXPECT_EQ(scaled("12\n34", 4, 3, 1, 1, 0, 0), "....\n.12.\n.34.") << "size 0 is the own size";
    EXPECT_EQ(scaled("12\n34", 4, 3, 1, 1, 3, 2), "....\n.12.\n.34.") << "larger is copied one to one";
    EXPECT_EQ(scaled("1\n2", 2, 2, 0, 0, 2, 2), "1.\n2.") << "a picture one pixel wide";
}

TEST_F(Pictures, AnOverLargePictureStaysInsideItsWindow) {
    const int32_t w = windowCreate(0, 0, 4, 3, 0, 0);
    ASSERT_GT(w, 0);
    std::fill_n(windowGetBuffer(w), 12, Pixel(0));
    Bytes p = pictureOf("123456\n123456\n123456\n123456\n123456");
    for (int i = 0; i < 32; ++i) p[8 + 3 * i + 2] = uint8_t(i * 8);
    // The call passes the pitch 4 but no height, so the limits have to come from the window that
    // owns the buffer. At x = -1 the digit 1 is lost on the left and 6 on the right; at y = 1 two
    // of the five rows fit.
    DrawScaledImage(RlePicture{p.data(), p.size()}, windowGetBuffer(w), -1, 1, 4, 0, 0);
    EXPECT_EQ(windowPicture(w, 0, 0, 4, 3), "....\n2345\n2345");
}

TEST_F(Pictures, DrawImageClipsAndPlacesByTheHotSpot) {
    addImage(kPictureA, "1234\n5678");
    addImage(kPictureB, "12\n34", 10, 10);
    addImage(kPictureC, "1.1\n.1.");  // key 1
    openResources();
    Canvas c(6, 3);
    const DrawTarget t = BufferTarget(c.pixels(), 6, 3);
    DrawImageResourceAt(kPictureA, -2, 0, false, &t);
    EXPECT_EQ(c.picture(), "34....\n78....\n......") << "half off the left edge: its right half";
    Canvas hot(6, 3);
    const DrawTarget th = BufferTarget(hot.pixels(), 6, 3);
    DrawImageResourceAt(kPictureB, 10, 10, false, &th);
    EXPECT_EQ(hot.picture(), "12....\n34....\n......") << "hot spot (10, 10) drawn at (10, 10) starts at (0, 0)";
    // A background of 9 tells skipped key pixels from drawn zeros. At (4, 1) the top row skips its
    // 1, writes 0 in column 5 and loses its third pixel past the edge.
    Canvas keyed(6, 3, 9);
    const DrawTarget tk = BufferTarget(keyed.pixels(), 6, 3);
    DrawImageResourceAt(kPictureC, 4, 1, true, &tk);
    EXPECT_EQ(keyed.picture(), "999999\n99999.\n9999.9") << "keyed, and cut at the right and bottom";
    // A null picture and the id -1 must count as nothing to draw; these two calls pass by
    // returning.
    DrawImage(nullptr, 0, 0, false, &tk);
    DrawImageResourceAt(-1, 0, 0, false, &tk);
}

TEST_F(Pictures, DrawImageResourceScalesToTheTarget) {
    addPicture(kPictureA, "1234\n5678", 1, 0);
    openResources();
    Canvas c(5, 2);
    const DrawTarget t = BufferTarget(c.pixels(), 5, 2);
    EXPECT_TRUE(DrawImageResource(kPictureA, &t, 5, false, -1, -1));
    EXPECT_EQ(c.picture(), ".1234\n.5678") << "at the picture's own position";
    EXPECT_FALSE(DrawImageResource(kPictureB, &t, 5, false, 0, 0));
    EXPECT_FALSE(DrawImageResource(-1, &t, 5, false, 0, 0));
}

// The scale is source pixels per result pixel in 16.16, so 131072 halves the size and the hot spot
// alike: a yOffset of 4 becomes 2. Each result is a separate block that the caller releases with
// memFree.
TEST_F(Pictures, ScaleImage) {
    addImage(kPictureA, "1234\n5678\n9abc\ndefg", 2, 4);
    openResources();
    const ImageResource* source = GetImageResource(kPictureA);
    ASSERT_NE(source, nullptr);
    ImageResource* same = ScaleImage(source, 65536);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->width, 4);
    EXPECT_EQ(same->height, 4);
    EXPECT_EQ(same->xOffset, 2);
    EXPECT_EQ(0, std::memcmp(same->pixels(), source->pixels(), 16));
    EXPECT_EQ(same->colors, source->colors);
    memFree(same);
    ImageResource* half = ScaleImage(source, 131072);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 2);
    EXPECT_EQ(half->yOffset, 2);
    // The outer pixels survive: result columns 0 and 1 take source columns 0 and 3, and the rows
    // likewise, which picks 1, 4, d (13) and g (16).
    const uint8_t expected[] = {1, 4, 13, 16};
    EXPECT_EQ(0, std::memcmp(half->pixels(), expected, 4));
    memFree(half);
    ImageResource* tiny = ScaleImage(source, 65536 * 100);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->width, 1) << "at least 1 x 1";
    EXPECT_EQ(tiny->pixels()[0], 1);
    memFree(tiny);
    EXPECT_EQ(ScaleImage(source, 0), nullptr);
    // The width would be 4 * 65536 / 1 = 262,144.
    EXPECT_EQ(ScaleImage(source, 1), nullptr) << "wider than 32,767";
}

/** The ellipse drawn into a 41 x 41 canvas centred at (20, 20). */
Canvas ellipse(int rx, int ry, const Rect& clip) {
    Canvas c(41, 41);
    RasterizeEllipse(c.pixels(), 41, clip.left, clip.top, clip.right, clip.bottom, 20, 20, rx, ry, 1);
    return c;
}

TEST_F(Pictures, TheEllipseIsSymmetricAndClosed) {
    for (const auto& [rx, ry] : {std::pair{15, 15}, std::pair{15, 9}, std::pair{4, 17}, std::pair{1, 1}}) {
        const Canvas c = ellipse(rx, ry, Rect{0, 0, 41, 41});
        int count = 0;
        for (int y = 0; y < 41; ++y) {
            for (int x = 0; x < 41; ++x) {
                // The centre is 20, so 40 - x mirrors x: column 5 pairs with column 35.
                EXPECT_EQ(c.at(x, y), c.at(40 - x, y)) << rx << "x" << ry << " at " << x << "," << y;
                EXPECT_EQ(c.at(x, y), c.at(x, 40 - y)) << rx << "x" << ry << " at " << x << "," << y;
                count += c.at(x, y);
            }
        }
        // With the mirror checks above, the right and top ends prove the left and bottom ones as
        // well.
        EXPECT_EQ(c.at(20 + rx, 20), 1);
        EXPECT_EQ(c.at(20, 20 - ry), 1);
        EXPECT_EQ(c.at(20, 20), 0);
        EXPECT_GT(count, 3);
        if (rx == ry) {
            for (int y = 0; y < 41; ++y)
                for (int x = 0; x < 41; ++x) EXPECT_EQ(c.at(x, y), c.at(y, x)) << "a circle is its own mirror";
        }
    }
    EXPECT_EQ(ellipse(0, 5, Rect{0, 0, 41, 41}).picture(), Canvas(41, 41).picture());
}

TEST_F(Pictures, TheEllipseIsAbsentInsideItsInnerSquareAndClippedASubset) {
    // The clip holds columns and rows 14 to 26, at most 6 from the centre each way. Its farthest
    // corner is about 8.5 away, well within the radius of 15, so the outline does not touch it.
    EXPECT_EQ(ellipse(15, 15, Rect{14, 14, 27, 27}).picture(), Canvas(41, 41).picture());
    EXPECT_EQ(ellipse(15, 15, Rect{36, 36, 41, 41}).picture(), Canvas(41, 41).picture()) << "misses the clip";
    const Canvas full = ellipse(15, 9, Rect{0, 0, 41, 41});
    const Rect clip{3, 12, 25, 33};
    const Canvas part = ellipse(15, 9, clip);
    int shown = 0;
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x) {
            // Clipping may leave pixels out but must not shift the others. This ellipse spans
            // columns 5 to 35 and rows 11 to 29, so the clip takes away its top and its right
            // part.
            EXPECT_EQ(part.at(x, y), clip.contains(x, y) ? full.at(x, y) : 0) << x << "," << y;
            shown += part.at(x, y);
        }
    }
    EXPECT_GT(shown, 0);
}

TEST_F(Pictures, TheEllipseStaysInsideItsWindow) {
    const int32_t w = windowCreate(0, 0, 20, 10, 0, 0);
    ASSERT_GT(w, 0);
    std::fill_n(windowGetBuffer(w), 200, Pixel(0));
    // The clip reaches far past the 20 x 10 window, so the buffer's own bounds must cut the
    // outline, which would otherwise go on to column 30 and row 20.
    RasterizeEllipse(windowGetBuffer(w), 20, -100, -100, 100, 100, 18, 8, 12, 12, 1);
    int shown = 0;
    for (int i = 0; i < 200; ++i) shown += windowGetBuffer(w)[i];
    EXPECT_GT(shown, 0);
}

}  // namespace
