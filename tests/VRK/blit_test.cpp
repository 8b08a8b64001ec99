/*
 * Draws textured quadrilaterals and run-length sprites into small canvases and compares the
 * resulting pixels. Both kinds of blitter take their input from globals, so each fixture resets
 * its own input in SetUp, and target or place must point gBlitTarget at a canvas before a draw.
 * Expected values come from formulas, from pictures written as text, or from an unclipped drawing
 * that serves as reference. The last test cuts and damages encoded data to check that reading
 * stays within the given size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "VRK/blit.h"
#include "tests/VRK/canvas.h"

namespace {

// ---- textured quadrilaterals ----------------------------------------------------------

constexpr Pixel kColorBase = 100;     // table A: texel t -> 100 + t
// The ranges 100 to 355 and 1000 to 1255 do not meet and leave out 0, so a pixel tells which table
// it came from or that it was not drawn.
constexpr Pixel kOverlayBase = 1000;  // table B: texel t -> 1000 + t

/** Two tiles of each size: tile 0 unused, tile 1 holds texel u + v x size (mod 256). */
class TileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (int size : {kTileSize, kSmallTileSize}) {
            std::vector<uint8_t>& sheet = size == kTileSize ? fSheet : fSmallSheet;
            // Clears both tiles; the loop then fills the second one, which starts at size x size.
            // The byte cast makes large tiles repeat after 256 texels, that is every 8 rows.
            sheet.assign(2 * size * size, 0);
            for (int i = 0; i < size * size; ++i) sheet[size * size + i] = static_cast<uint8_t>(i);
        }
        for (int i = 0; i < 256; ++i) {
            fColorsA[i] = static_cast<Pixel>(kColorBase + i);
            fColorsB[i] = static_cast<Pixel>(kOverlayBase + i);
        }
        // The input is global and outlives a test, so it is reset before the pointers to this
        // fixture's own arrays are set.
        gTileBlitInput = TileBlitInput{};
        gTileBlitInput.tileSheet = fSheet.data();
        gTileBlitInput.tileCount = 2;
        gTileBlitInput.tileTable = fTable;
        // Square 1 leads through fTable[1] to tile 1, the one with the texel pattern.
        gTileBlitInput.squareIndex = 1;
        gTileBlitInput.colorsA = fColorsA;
        gTileBlitInput.colorsB = fColorsB;
    }
    // Keeps a pointer to the canvas pixels, so it must be called again for each new canvas. The
    // pitch counts pixels, not bytes.
    void target(Canvas& canvas) {
        gBlitTarget.pixels = canvas.pixels();
        gBlitTarget.pitch = static_cast<uint16_t>(canvas.width());
    }
    // Repeats the pattern of SetUp, including the wrap at 256: texel (5, 10) is 5 + 320 = 325,
    // wrapped to 69, and gives pixel 169.
    static Pixel texel(int u, int v, int size = kTileSize) {
        return static_cast<Pixel>(kColorBase + ((u + v * size) & 0xFF));
    }

    std::vector<uint8_t> fSheet, fSmallSheet;
    uint16_t fTable[2] = {0, 1};
    Pixel fColorsA[256], fColorsB[256];
};

// Right and bottom are exclusive, so the width and height cover the whole canvas.
BlitRect clipAll(const Canvas& c) { return {0, 0, c.width(), c.height()}; }

TEST_F(TileFixture, RectangleOfTileSizeShowsEveryTexelOnce) {
    Canvas canvas(40, 40);
    target(canvas);
    // The corners run from the texture's top left clockwise. Right and bottom edges are exclusive,
    // so 4 to 36 covers 32 pixels, one for each texel.
    const BlitPoint corners[4] = {{4, 2}, {36, 2}, {36, 34}, {4, 34}};
    ASSERT_EQ(blitTexturedQuad(corners, clipAll(canvas), 0), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 2 && y < 34;
            ASSERT_EQ(canvas.at(x, y), inside ? texel(x - 4, y - 2) : 0) << x << "," << y;
        }
}

// Both directions must reach texel 31: 64 columns stretch the 32 texels, while two rows show
// texture rows 0 and 31 alone.
TEST_F(TileFixture, StretchedRectangleEndsOnTheLastTexel) {
    Canvas canvas(70, 3);
    target(canvas);
    const BlitPoint corners[4] = {{0, 0}, {64, 0}, {64, 2}, {0, 2}};
    ASSERT_EQ(blitTexturedQuad(corners, clipAll(canvas), 0), 1);
    EXPECT_EQ(canvas.at(0, 0), texel(0, 0));
    EXPECT_EQ(canvas.at(63, 0), texel(31, 0));
    EXPECT_EQ(canvas.at(63, 1), texel(31, 31));
    EXPECT_EQ(canvas.at(64, 0), 0);
    // The pixel value grows with u along texture row 0, so a falling value would mean that the
    // texture ran backwards.
    for (int x = 1; x < 64; ++x) EXPECT_GE(canvas.at(x, 0), canvas.at(x - 1, 0));
}

TEST_F(TileFixture, ClippingAtEachEdgeKeepsTheUnclippedPixels) {
    const BlitPoint corners[4] = {{2, 3}, {34, 3}, {34, 35}, {2, 35}};
    // The same quad turned into the general case by moving one corner a little.
    const BlitPoint skewed[4] = {{2, 3}, {34, 5}, {34, 35}, {2, 35}};
    const BlitRect clips[] = {
        {10, 0, 40, 40},  // left
        {0, 12, 40, 40},  // top
        {0, 0, 20, 40},   // right
        {0, 0, 40, 21},   // bottom
        {7, 9, 25, 30},   // all four
    };
    for (const BlitPoint* quad : {corners, skewed}) {
        Canvas full(40, 40);
        target(full);
        ASSERT_EQ(blitTexturedQuad(quad, clipAll(full), 0), 1);
        // A clipped draw must step the texture as if the hidden part had been drawn. With the left
        // clip at 10 and the upright quad starting at 2, the first visible column shows texel 8,
        // not texel 0.
        for (const BlitRect& clip : clips) {
            Canvas clipped(40, 40);
            target(clipped);
            ASSERT_EQ(blitTexturedQuad(quad, clip, 0), 1);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool inside =
                        x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    ASSERT_EQ(clipped.at(x, y), inside ? full.at(x, y) : 0)
                        << x << "," << y << " clip " << clip.left << "," << clip.top << ","
                        << clip.right << "," << clip.bottom;
                }
        }
    }
}

TEST_F(TileFixture, QuadOutsideTheClipDrawsNothing) {
    Canvas canvas(20, 20);
    target(canvas);
    const BlitPoint corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    // The first two clips touch the quad's exclusive edge at 8 and still share no pixel with it.
    const BlitRect clips[] = {{8, 0, 20, 20}, {0, 8, 20, 20}, {10, 10, 20, 20}};
    for (const BlitRect& clip : clips) EXPECT_EQ(blitTexturedQuad(corners, clip, 0), 0);
    // A diamond is not axis-aligned, so this checks the general case too; its leftmost corner lies
    // at x = 20, the exclusive edge of the canvas.
    const BlitPoint diamond[4] = {{30, 20}, {40, 30}, {30, 40}, {20, 30}};
    EXPECT_EQ(blitTexturedQuad(diamond, clipAll(canvas), 0), 0);
    EXPECT_EQ(canvas.picture(), Canvas(20, 20).picture());
}

TEST_F(TileFixture, OverlayTexelOneSelectsTableB) {
    std::vector<uint8_t> overlay(2 * 32 * 32, 0);
    for (int i = 0; i < 32; ++i) overlay[32 * 32 + i * 32 + i] = 1;  // diagonal of tile 1
    gTileBlitInput.overlaySheet = overlay.data();
    gTileBlitInput.overlayCount = 2;
    gTileBlitInput.overlayTile = 1;
    Canvas canvas(32, 32);
    target(canvas);
    const BlitPoint corners[4] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    ASSERT_EQ(blitTexturedQuad(corners, clipAll(canvas), 0), 1);
    // Texel (5, 5) is 5 + 160 = 165 and lies on the diagonal, so it gives 1165. Its neighbour (6,
    // 5) is off the diagonal and keeps table A, giving 266.
    EXPECT_EQ(canvas.at(5, 5), kOverlayBase + ((5 + 5 * 32) & 0xFF));
    EXPECT_EQ(canvas.at(6, 5), texel(6, 5));
}

// The last argument, 1, selects small tiles, so the sheet has to be switched with it. All 256
// texels differ here, and (15, 15) is the last, 255.
TEST_F(TileFixture, SmallTilesUseSixteenTexels) {
    gTileBlitInput.tileSheet = fSmallSheet.data();
    Canvas canvas(16, 16);
    target(canvas);
    const BlitPoint corners[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    ASSERT_EQ(blitTexturedQuad(corners, clipAll(canvas), 1), 1);
    EXPECT_EQ(canvas.at(15, 15), texel(15, 15, 16));
    EXPECT_EQ(canvas.at(3, 7), texel(3, 7, 16));
}

TEST_F(TileFixture, TileNumberOutsideTheSheetDrawsNothing) {
    // The sheet holds two tiles, so 2 is the first number past its end.
    fTable[1] = 2;
    Canvas canvas(8, 8);
    target(canvas);
    const BlitPoint corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    EXPECT_EQ(blitTexturedQuad(corners, clipAll(canvas), 0), 0);
}

TEST_F(TileFixture, TurnedQuadMapsTheTextureCorners) {
    // Texture corner (0,0) at the top right, running down the right edge.
    Canvas canvas(32, 32);
    target(canvas);
    const BlitPoint corners[4] = {{32, 0}, {32, 32}, {0, 32}, {0, 0}};
    ASSERT_EQ(blitTexturedQuad(corners, clipAll(canvas), 0), 1);
    // Moving down a column advances u and moving left advances v, so the pixel at (31, 0) is texel
    // (0, 0) and the one at (0, 0) is texel (0, 31).
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas.at(x, y), texel(y, 31 - x)) << x << "," << y;
}

TEST_F(TileFixture, NeighbouringQuadsShareEdgesWithoutGapsOrOverlap) {
    const BlitPoint left[4] = {{1, 0}, {11, 3}, {13, 17}, {0, 14}};
    const BlitPoint right[4] = {{11, 3}, {24, 1}, {26, 15}, {13, 17}};
    const BlitPoint below[4] = {{0, 14}, {13, 17}, {12, 30}, {2, 28}};
    // Each quad gets its own canvas, because on a shared one a second draw would hide an overlap.
    Canvas a(30, 32), b(30, 32), c(30, 32);
    target(a);
    ASSERT_EQ(blitTexturedQuad(left, clipAll(a), 0), 1);
    target(b);
    ASSERT_EQ(blitTexturedQuad(right, clipAll(b), 0), 1);
    target(c);
    ASSERT_EQ(blitTexturedQuad(below, clipAll(c), 0), 1);
    for (int y = 0; y < 32; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 30; ++x) {
            // Drawn pixels are at least 100, so a nonzero value means that the quad covers this
            // pixel.
            const int hits = (a.at(x, y) != 0) + (b.at(x, y) != 0) + (c.at(x, y) != 0);
            ASSERT_LE(hits, 1) << x << "," << y;
            if (hits) {
                if (first < 0) first = x;
                last = x;
            }
        }
        for (int x = first; first >= 0 && x <= last; ++x) {
            // Rows the shapes share are filled without a hole between them.
            const bool covered = a.at(x, y) || b.at(x, y) || c.at(x, y);
            // In rows 4 to 13 the left and right quads lie side by side, so the span from the
            // first to the last covered pixel may have no hole.
            if (y >= 4 && y < 14) {
                EXPECT_TRUE(covered) << x << "," << y;
            }
        }
    }
    // The shared edge between left and below: each column meets it once.
    for (int x = 1; x < 12; ++x) {
        // Finds the topmost pixel of the lower quad in this column; the left quad must own the
        // pixel directly above it. The lower quad begins no higher than row 14, so y - 1 stays on
        // the canvas.
        int y = 0;
        while (y < 32 && !c.at(x, y)) ++y;
        ASSERT_LT(y, 32);
        EXPECT_TRUE(a.at(x, y - 1)) << x;
    }
}

// ---- run-length sprites ---------------------------------------------------------------

/** A sprite from a picture: '.' transparent, digits and letters the colour indexes. */
struct Sprite {
    // Without pixels the encoding holds the runs but no colour indexes, as the shadow test uses
    // it. The alpha values, if given, are one byte per picture pixel in row order.
    explicit Sprite(const std::string& picture, bool withPixels = true,
                    const std::vector<uint8_t>* alpha = nullptr) {
        Canvas c = Canvas::fromPicture(picture);
        width = c.width();
        height = c.height();
        // Narrows the canvas pixels to the byte indexes that the encoder takes.
        std::vector<uint8_t> indexes(c.data().begin(), c.data().end());
        encoded = blitEncodeSprite(indexes.data(), width, height, withPixels,
                                   alpha ? alpha->data() : nullptr);
    }
    int width, height;
    EncodedSprite encoded;
};

class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Each index maps to itself, so a drawn canvas reads back as the same characters as the
        // sprite picture.
        for (int i = 0; i < 256; ++i) fColors[i] = static_cast<Pixel>(i);
        gSpriteBlitInput = SpriteBlitInput{};
    }
    /** Sets the input to draw the sprite at (x, y) of the canvas, scaled to dw x dh by the
     *  steps the game computes, clipped to the rectangle. */
    void place(Canvas& canvas, const Sprite& s, int x, int y, int dw, int dh, BlitRect clip) {
        gBlitTarget.pixels = canvas.pixels();
        gBlitTarget.pitch = static_cast<uint16_t>(canvas.width());
        SpriteBlitInput& in = gSpriteBlitInput;
        // Points into the sprite's own bytes, so the sprite must live until the draw is done.
        in.data = s.encoded.bytes.data();
        in.dataSize = s.encoded.bytes.size();
        in.rowTableOffset = 0;
        in.sourceWidth = s.width;
        in.sourceHeight = s.height;
        // Steps are 16.16 fixed point, and dw - 1 steps lead from the first source pixel to the
        // last. The added 8 makes up for the truncated division: from 2 to 4 pixels the step is
        // 21845 + 8, and three steps give 65559, just past 65536, where 65535 would still show
        // column 0. A dw or dh of 1 would divide by zero, so one-row tests pass a height of 2 and
        // clip it.
        in.scale = ((s.width * 65536 - 65536) / (dw - 1)) + 8;
        in.rowStep = ((s.height * 65536 - 65536) / (dh - 1)) + 8;
        const int left = std::max(x, clip.left), top = std::max(y, clip.top);
        const int right = std::min(x + dw, clip.right), bottom = std::min(y + dh, clip.bottom);
        // Counts hidden destination pixels, not source pixels: a sprite at x = 2 clipped at 4
        // skips 2. The clip must overlap the sprite, or the columns and rows below come out zero
        // or negative.
        in.skipColumns = left - x;
        in.skipRows = top - y;
        in.columns = right - left;
        in.rows = bottom - top;
        in.destOffset = top * canvas.width() + left;
        in.colorTable = fColors;
        in.alphaOffset = s.encoded.alphaOffset;
    }
    Pixel fColors[256];
};

TEST_F(SpriteFixture, DrawsAtFullSizeWithTransparency) {
    Sprite s("12.\n.34\n5.6");
    // The fill of 9 shows through at transparent pixels and in the border, so a wrongly written
    // one is visible.
    Canvas canvas(5, 4, 9);
    place(canvas, s, 1, 1, 3, 3, {0, 0, 5, 4});
    blitRleScaled();
    EXPECT_EQ(canvas.picture(),
              "99999\n"
              "91299\n"
              "99349\n"
              "95969");
}

TEST_F(SpriteFixture, ScalesUpAndDown) {
    Sprite s("12\n34");
    Canvas doubled(4, 4);
    place(doubled, s, 0, 0, 4, 4, {0, 0, 4, 4});
    // A step of half a source pixel shows each one twice: positions 0, 0.5, 1 and 1.5 give columns
    // 0, 0, 1 and 1.
    gSpriteBlitInput.scale = gSpriteBlitInput.rowStep = 32768;
    blitRleScaled();
    EXPECT_EQ(doubled.picture(),
              "1122\n"
              "1122\n"
              "3344\n"
              "3344");
    // The game's steps put the last source pixel on the last destination pixel.
    Canvas fitted(4, 4);
    place(fitted, s, 0, 0, 4, 4, {0, 0, 4, 4});
    blitRleScaled();
    EXPECT_EQ(fitted.picture(),
              "1112\n"
              "1112\n"
              "1112\n"
              "3334");
    Sprite big("1234\n5678\n9abc\ndefg");
    Canvas halved(2, 2);
    place(halved, big, 0, 0, 2, 2, {0, 0, 2, 2});
    // A step of two source pixels picks columns and rows 0 and 2, whereas the steps from place
    // jump straight to the last ones, 3.
    gSpriteBlitInput.scale = gSpriteBlitInput.rowStep = 131072;
    blitRleScaled();
    EXPECT_EQ(halved.picture(), "13\n9b");
    Canvas down(2, 2);
    place(down, big, 0, 0, 2, 2, {0, 0, 2, 2});
    blitRleScaled();
    EXPECT_EQ(down.picture(), "14\ndg");
    Canvas odd(7, 3);
    // Across, the step is just over half a pixel. Down, it is just over 1.5, so the rows shown are
    // 0, 1 and 3.
    place(odd, big, 0, 0, 7, 3, {0, 0, 7, 3});
    blitRleScaled();
    EXPECT_EQ(odd.picture(),
              "1122334\n"
              "5566778\n"
              "ddeeffg");
}

TEST_F(SpriteFixture, ClippingAtEachEdgeKeepsTheUnclippedPixels) {
    Sprite s("1.23.\n45.67\n.89a.\nbcdef");
    const BlitRect clips[] = {
        {4, 0, 20, 20},  // left
        {0, 5, 20, 20},  // top
        {0, 0, 9, 20},   // right
        {0, 0, 20, 8},   // bottom
        {4, 4, 9, 8},    // all four
    };
    // The unclipped drawing is the reference. Clipped draws must resume at the same fraction: with
    // the left clip at 4, two columns are skipped, and 2 x 36416 = 72832 starts in source column
    // 1.
    Canvas full(20, 20);
    place(full, s, 2, 2, 10, 8, {0, 0, 20, 20});
    blitRleScaled();
    for (const BlitRect& clip : clips) {
        Canvas clipped(20, 20);
        place(clipped, s, 2, 2, 10, 8, clip);
        blitRleScaled();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside =
                    x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(clipped.at(x, y), inside ? full.at(x, y) : 0)
                    << x << "," << y << " clip " << clip.left << "," << clip.top;
            }
    }
}

TEST_F(SpriteFixture, RowEndWordFirstDrawsNothingForThatRow) {
    // Row table of two rows; row 0 is just the end word 0x00FF, row 1 one pixel of index 7.
    const std::vector<uint8_t> data = {8, 0, 0, 0, 10, 0, 0, 0, 0xFF, 0x00,
                                       0x01, 0x01, 7, 0xFF, 0x00};
    Canvas canvas(3, 2);
    // The dummy merely lets place fill in the target and the clip values; the data, size and steps
    // are replaced below.
    Sprite dummy("1");
    place(canvas, dummy, 0, 0, 3, 2, {0, 0, 3, 2});
    gSpriteBlitInput.data = data.data();
    gSpriteBlitInput.dataSize = data.size();
    gSpriteBlitInput.sourceWidth = 3;
    gSpriteBlitInput.sourceHeight = 2;
    gSpriteBlitInput.scale = 65536;
    gSpriteBlitInput.rowStep = 65536;
    blitRleScaled();
    EXPECT_EQ(canvas.picture(), "...\n.7.");
}

TEST_F(SpriteFixture, ColourTableZeroLeavesThePixel) {
    // Index 2 is opaque in the sprite, but its colour is 0, so the middle pixel keeps the
    // background 5.
    fColors[2] = 0;
    Sprite s("121");
    Canvas canvas(3, 1, 5);
    place(canvas, s, 0, 0, 3, 1 + 1, {0, 0, 3, 1});
    // With a step of 0 the row position stays on row 0, the sprite's only row.
    gSpriteBlitInput.rowStep = 0;
    blitRleScaled();
    EXPECT_EQ(canvas.picture(), "151");
}

// Both 300-pixel stretches exceed 255, the most one byte can count, so neither the gap nor the run
// fits a single byte count. The final "4" shows that the position is still right after both.
TEST_F(SpriteFixture, LongRowsAndSkipsSplitIntoSeveralWords) {
    std::string row(300, '.');
    row += std::string(300, '3');
    row += "4";
    Sprite s(row);
    Canvas canvas(601, 1);
    place(canvas, s, 0, 0, 601, 2, {0, 0, 601, 1});
    gSpriteBlitInput.scale = 65536;
    blitRleScaled();
    EXPECT_EQ(canvas.picture(), row);
}

TEST_F(SpriteFixture, ShadowHalvesThePixelsUnderOpaqueRuns) {
    Sprite s("11.\n.11", false);
    Canvas canvas(3, 2, 0x1E);
    place(canvas, s, 0, 0, 3, 2, {0, 0, 3, 2});
    gSpriteBlitInput.colorTable = nullptr;
    // The mask drops the lowest bit after the shift. In the expected picture "e" is 14, the halved
    // value, and "u" is 30, the untouched background.
    gSpriteBlitInput.shadowMask = 0x0E;
    blitRleScaledShadow();
    // 0x1E >> 1 = 0x0F, masked 0x0E.
    EXPECT_EQ(canvas.picture(), "eeu\nuee");
}

TEST_F(SpriteFixture, AlphaBlendsEachChannel) {
    // Two channels in one pixel: 0xF0 and 0x0F.
    const std::vector<uint8_t> alpha = {128, 255, 0};
    Sprite s("123", true, &alpha);
    // The three colours are equal, so the results differ through alpha alone.
    fColors[1] = fColors[2] = fColors[3] = 0xF0;
    Canvas canvas(3, 1, 0x0F);
    place(canvas, s, 0, 0, 3, 2, {0, 0, 3, 1});
    gSpriteBlitInput.rowStep = 0;
    gSpriteBlitInput.redMask = 0xF0;
    gSpriteBlitInput.greenMask = 0x0F;
    // An empty mask leaves the third channel out of the result.
    gSpriteBlitInput.blueMask = 0;
    blitRleScaledAlpha();
    // alpha 128: 0xF0 channel 0 + (0xF0 x 128 >> 8) = 0x78 -> masked 0x70; 0x0F channel
    // 0x0F + (-0x0F x 128 >> 8) = 0x07. alpha 255: 0xEF & 0xF0 = 0xE0, 0x0F - 0x0F = 0x00.
    EXPECT_EQ(canvas.at(0, 0), 0x77);
    // Alpha 255 still falls just short of the source colour, since the product is divided by 256:
    // 0xF0 becomes 0xEF before masking. Alpha 0 leaves the background as it was.
    EXPECT_EQ(canvas.at(1, 0), 0xE0);
    EXPECT_EQ(canvas.at(2, 0), 0x0F);
}

TEST_F(SpriteFixture, DamagedDataIsNeverReadPastItsEnd) {
    Sprite s("1234\n5678");
    const std::vector<uint8_t>& good = s.encoded.bytes;
    Canvas canvas(8, 8);
    // Tries each length from 0 up to one byte short of the whole, so the data ends once at each
    // place within the row table and the rows.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // A block of exactly the first bytes, so that the sanitizer sees any overread.
        std::unique_ptr<uint8_t[]> part(new uint8_t[cut + (cut == 0)]);
        std::copy(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut), part.get());
        place(canvas, s, 0, 0, 8, 8, {0, 0, 8, 8});
        // Must follow place, which sets the pointer and size of the undamaged sprite.
        gSpriteBlitInput.data = part.get();
        gSpriteBlitInput.dataSize = cut;
        blitRleScaled();
    }
    std::vector<uint8_t> badOffsets = good;
    // Changes the lowest and highest byte of the first row's offset, which then points far beyond
    // the data while the size stays correct.
    badOffsets[0] = 0xF0;
    badOffsets[3] = 0x7F;
    place(canvas, s, 0, 0, 8, 8, {0, 0, 8, 8});
    gSpriteBlitInput.data = badOffsets.data();
    blitRleScaled();
    // The pixels are not compared; the test passes by getting here without a crash or a sanitizer
    // report.
    SUCCEED();
}

}  // namespace
