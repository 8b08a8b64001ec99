// PCX pictures, picture loading and regions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Setup/image.h"
#include "Setup/memdbg.h"
#include "Setup/pcx.h"
#include "Setup/region.h"
#include "VRK/color.h"
#include "tests/Setup/setupfixture.h"
#include "tools/pcxwriter/pcxwriter.h"

namespace {

// The product wraps at 256, for example 37 * 7 = 259 is stored as 3, so neighbouring bytes differ
// and a shifted or swapped palette would show.
std::vector<uint8_t> testPalette() {
    std::vector<uint8_t> p(kPcxPaletteBytes);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7);
    return p;
}

// Groups of three equal values give the encoder runs, and the 200 added at every fifth pixel
// breaks them up. Pixel 0 is 200 and pixel 5 is 37 + 200 = 237; values from 192 up look like run
// markers in PCX and have to be stored as runs even when single.
std::vector<uint8_t> testPixels(int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i / 3) * 37 + (i % 5 == 0 ? 200 : 0));
    return px;
}

// The pixels belong to the caller, who releases them with INST_FREE; a refused file gives a null
// pointer.
struct Decoded {
    uint8_t* pixels;
    int32_t width, height;
};

Decoded decode(const std::vector<uint8_t>& bytes, uint8_t* palette) {
    Decoded d{nullptr, -1, -1};
    d.pixels = pcxDecode(bytes.data(), bytes.size(), &d.width, &d.height, palette);
    return d;
}

TEST(Pcx, PicturesComeBackFromTheWriter) {
    struct Case {
        int width, height;
        uint8_t version;
    };
    const std::vector<uint8_t> palette = testPalette();
    // The odd widths matter because PCX stores scan lines with an even number of bytes, so the
    // stored line can be longer than the picture is wide.
    for (const Case c : {Case{1, 1, 5}, Case{5, 3, 5}, Case{639, 4, 5}, Case{64, 2, 3}}) {
        std::vector<uint8_t> pixels = testPixels(c.width, c.height);
        // The fill value makes an untouched buffer recognisable: after a version 3 file it must
        // still be there in full.
        std::vector<uint8_t> out(kPcxPaletteBytes, 0xAB);
        Decoded d = decode(pcxWriterEncode(pixels.data(), c.width, c.height, palette.data(), c.version), out.data());
        ASSERT_NE(d.pixels, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(std::memcmp(d.pixels, pixels.data(), pixels.size()), 0) << c.width << "x" << c.height;
        // A version 5 file brings its palette; any other leaves the caller's buffer alone.
        EXPECT_EQ(out == palette, c.version == 5);
        if (c.version != 5) {
            EXPECT_EQ(out, std::vector<uint8_t>(kPcxPaletteBytes, 0xAB));
        }
        INST_FREE(d.pixels);
    }
}

TEST(Pcx, ARunCarriesOverTheEndOfAScanLine) {
    // Three lines of four: a run of ten 7s fills two lines and half the third.
    std::vector<uint8_t> file(kPcxHeaderBytes, 0);
    // A version without a palette at the end, so the file may stop right after its pixel data. The
    // zeros left in the header give minimums of 0, hence a width of 3 - 0 + 1 = 4 and a height of
    // 3.
    file[1] = 3;
    file[8] = 3;   // x maximum
    file[10] = 2;  // y maximum
    file[65] = 1;
    file[66] = 4;
    // In 0xCA the two top bits mark a run and the lower six give its length, 10, for the value 7.
    // The bytes 1 and 2 stand for themselves, which makes 10 + 2 = 12 pixels, exactly three lines
    // of four.
    for (uint8_t b : {0xCA, 7, 1, 2}) file.push_back(b);
    Decoded d = decode(file, nullptr);
    ASSERT_NE(d.pixels, nullptr);
    const uint8_t expected[] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1, 2};
    EXPECT_EQ(std::memcmp(d.pixels, expected, sizeof expected), 0);
    INST_FREE(d.pixels);
}

TEST(Pcx, DamagedFilesAreRefused) {
    const std::vector<uint8_t> palette = testPalette();
    std::vector<uint8_t> pixels = testPixels(40, 30);
    const std::vector<uint8_t> good = pcxWriterEncode(pixels.data(), 40, 30, palette.data());
    struct Case {
        const char* what;
        // Offset of the byte to overwrite; 0 means that none is changed, so byte 0 itself cannot
        // be a case.
        size_t at;
        uint8_t value;
        size_t keep;  // bytes kept (0: all)
    };
    // The undamaged picture has maximums of 39 and 29, so a minimum of 200 turns a side negative.
    // Byte 66 claims 20 bytes for lines of 40 pixels. Byte 9 is the high half of the x maximum:
    // 0x4000 + 39 gives a width of 16424.
    const Case cases[] = {
        {"cut in the pixel data", 0, 0, kPcxHeaderBytes + 200},
        {"only a header", 0, 0, kPcxHeaderBytes},
        {"shorter than a header", 0, 0, kPcxHeaderBytes - 1},
        {"x maximum below x minimum", 4, 200, 0},
        {"y maximum below y minimum", 6, 200, 0},
        {"scan line shorter than the width", 66, 20, 0},
        {"no planes", 65, 0, 0},
        {"a side beyond the limit", 9, 0x40, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.keep) bad.resize(c.keep);
        if (c.at) bad[c.at] = c.value;
        Decoded d = decode(bad, nullptr);
        EXPECT_EQ(d.pixels, nullptr) << c.what;
        if (d.pixels) INST_FREE(d.pixels);
    }
}

TEST_F(SetupTest, PicturesLoadByTheirExtensionFromTheFileLayer) {
    const std::vector<uint8_t> palette = testPalette();
    std::vector<uint8_t> pixels = testPixels(6, 2);
    std::vector<uint8_t> bytes = pcxWriterEncode(pixels.data(), 6, 2, palette.data());
    fScratch.write("back.PCX", std::string(bytes.begin(), bytes.end()));
    // The same valid bytes under another extension: the refusal below shows that the name decides
    // and not the content, while PCX in capitals is accepted.
    fScratch.write("back.bmp", std::string(bytes.begin(), bytes.end()));
    int32_t w = 0, h = 0;
    uint8_t* loaded = imageLoad("back.PCX", &w, &h);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::memcmp(imageGetPalette(), palette.data(), kPcxPaletteBytes), 0);
    INST_FREE(loaded);
    EXPECT_EQ(imageLoad("back.bmp", &w, &h), nullptr);
    EXPECT_EQ(pcxLoad("missing.pcx", &w, &h, nullptr), nullptr);
}

TEST(Image, RemappingKeepsTransparentPixels) {
    std::vector<uint8_t> palette(kPcxPaletteBytes);
    // A grey ramp in which entry i has i in all three components.
    for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<uint8_t>(i);
    ASSERT_EQ(colorBuildInverseMap(palette.data(), nullptr), 0);
    // Every entry of the picture's palette is black: all but the transparent pixels become
    // the current palette's black.
    std::vector<uint8_t> black(kPcxPaletteBytes, 0);
    uint8_t pixels[] = {0, 5, 0, 200, 255};
    imageRemapPalette(pixels, black.data(), 5, 1);
    // The first entry of the inverse table belongs to the colour with all components 0, so it
    // names the index that the current palette uses for black.
    const uint8_t blackIndex = gColorIndexTable[0];
    const uint8_t expected[] = {0, blackIndex, 0, blackIndex, blackIndex};
    EXPECT_EQ(std::memcmp(pixels, expected, sizeof pixels), 0);
}

TEST(Region, HitTestCoversTheRectangleHalfOpen) {
    // The region covers x 10 to 14 and y 20 to 22; 10 + 5 = 15 and 20 + 3 = 23 are the first
    // positions outside.
    Region* r = regionCreate(10, 20, 5, 3);
    struct Case {
        int32_t x, y;
        bool inside;
    };
    for (const Case c : {Case{10, 20, true}, Case{14, 22, true}, Case{15, 20, false}, Case{10, 23, false},
                         Case{9, 21, false}, Case{12, 19, false}})
        EXPECT_EQ(regionContains(r, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(regionContains(nullptr, 0, 0));
    r->data = INST_MALLOC(16);
    // Taken after the 16 bytes were attached, so the drop shows that deleting a region also frees
    // its data block.
    int32_t before = memdbgGetTotal();
    regionDelete(r);
    EXPECT_EQ(memdbgGetTotal(), before - 16 - static_cast<int32_t>(sizeof(Region)));
    regionDelete(nullptr);  // refused with a debug line
}

}  // namespace
