// The movie decoders on hand-built blocks, the player on encoded movies: header checks, the
// frame clock, opcodes, the fit check, frames and sound that come out as they went in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/moviedecode.h"
#include "media/movieplayer.h"
#include "platform/sysaudio.h"
#include "platform/systime.h"
#include "tests/media/soundkit.h"
#include "tools/movieencoder/movieencoder.h"

namespace {

// ---- decoders ----

/** A frame of w x h blocks with its two surfaces. */
struct Surfaces {
    std::vector<uint8_t> current, other;
    Surfaces(int32_t w, int32_t h, bool sixteen = false, int32_t fields = 1) {
        MovieFrame& f = gMovieFrame;
        movieLayOutFrame(&f, w, h, fields, sixteen);
        current.assign(size_t(f.rowBytes) * f.lines, 0);
        other.assign(current.size(), 0);
        f.current = current.data();
        f.other = other.data();
    }
    ~Surfaces() { gMovieFrame = MovieFrame{}; }
    uint8_t at(int32_t x, int32_t y) const { return current[size_t(y) * gMovieFrame.rowBytes + x]; }
    uint16_t at16(int32_t x, int32_t y) const {
        const uint8_t* p = &current[size_t(y) * gMovieFrame.rowBytes + 2 * x];
        return uint16_t(p[0] | p[1] << 8);
    }
};

TEST(MovieDecode, VectorRules) {
    struct Case {
        uint8_t b;
        int32_t dx, dy;
    };
    for (const Case& c : {Case{0, 8, 0}, Case{55, 14, 7}, Case{56, -14, 8}, Case{255, 11, 14}}) {
        int32_t dx, dy;
        movieVectorA(c.b, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << int(c.b);
        EXPECT_EQ(dy, c.dy) << int(c.b);
    }
    int32_t dx, dy;
    movieVectorB(0x88, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(MovieDecode, SoundDeltas) {
    const uint8_t bytes[] = {1, 1, 255};
    int16_t out[3];
    EXPECT_EQ(movieDecodeAudioMono(out, bytes, 3, 100), 101);
    EXPECT_EQ(out[0], 101);
    EXPECT_EQ(out[1], 102);
    EXPECT_EQ(out[2], 101);
    const uint8_t wrap[] = {120};
    movieDecodeAudioMono(out, wrap, 1, 0);
    EXPECT_EQ(out[0], -29973);
    EXPECT_EQ(gMovieDeltaTable[128], 1);
    EXPECT_EQ(gMovieDeltaTable[129], 1);
    EXPECT_EQ(gMovieDeltaTable[255], -1);
    EXPECT_EQ(gMovieDeltaTable[43], 43);
    EXPECT_EQ(gMovieDeltaTable[44], 47);
    // Stereo: bytes alternate left and right, each with its own predictor.
    const uint8_t pairs[] = {1, 2, 1, 2};
    int16_t stereo[4];
    uint32_t last = movieDecodeAudioStereo(stereo, pairs, 2, uint32_t(10) | uint32_t(20) << 16);
    EXPECT_EQ(stereo[0], 11);
    EXPECT_EQ(stereo[1], 22);
    EXPECT_EQ(stereo[2], 12);
    EXPECT_EQ(stereo[3], 24);
    EXPECT_EQ(last, uint32_t(12) | uint32_t(24) << 16);
}

TEST(MovieDecode, ChangeBitsEndAtEachWordsLowestSetBit) {
    // Four blocks; the change words 0xC000 (one bit: 1), 0x8000 (none), 0xA000 (1, 0),
    // then 0xC000 for the fourth block: blocks 0, 1 changed, 2 not, 3 changed.
    Surfaces s(4, 1);
    const uint8_t changes[] = {0x00, 0xC0, 0x00, 0x80, 0x00, 0xA0, 0x00, 0xC0};
    const uint8_t offsets[] = {0, 0, 0, 0, 0, 0};  // three raw blocks
    std::vector<uint8_t> data(3 * 64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(1 + i / 64);
    ASSERT_TRUE(movieDecodeChangeMap(changes, sizeof changes, offsets, sizeof offsets, data.data(), data.size(), 0, 0,
                                     4, 1));
    EXPECT_EQ(s.at(0, 0), 1);
    EXPECT_EQ(s.at(8, 7), 2);
    EXPECT_EQ(s.at(16, 0), 0);  // unchanged
    EXPECT_EQ(s.at(24, 3), 3);
    // A map that runs out ends the decoding.
    EXPECT_FALSE(movieDecodeChangeMap(changes, 2, offsets, sizeof offsets, data.data(), data.size(), 0, 0, 4, 1));
}

TEST(MovieDecode, OffsetWordsCopyRawBlocksAndBlocksOfEitherSurface) {
    Surfaces s(2, 2);
    for (auto& b : s.other) b = 9;
    // Block 0 raw; block 1 a copy of block 0 of the current surface (offset -8 bytes);
    // block 2 a copy from the other surface at its own place; block 3 nothing.
    std::vector<uint8_t> data;
    auto word = [&](uint16_t v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    };
    word(0);
    word(uint16_t(0x4000 - 8));
    word(0xC000);
    word(0x0000 + 0);  // a second raw block for block 3
    for (int i = 0; i < 64; ++i) data.push_back(uint8_t(i));
    for (int i = 0; i < 64; ++i) data.push_back(7);
    ASSERT_TRUE(movieDecodeOffsetMap(data.data(), data.size(), 0, 0, 2, 2));
    EXPECT_EQ(s.at(3, 2), 2 * 8 + 3);
    EXPECT_EQ(s.at(8 + 3, 2), 2 * 8 + 3);
    EXPECT_EQ(s.at(2, 8 + 5), 9);
    EXPECT_EQ(s.at(9, 9), 7);
    EXPECT_EQ(gMovieFrame.regionWidth, 16);
    EXPECT_EQ(gMovieFrame.regionHeight, 16);
    // The raw data cut short: refused.
    EXPECT_FALSE(movieDecodeOffsetMap(data.data(), data.size() - 1, 0, 0, 2, 2));
    // A region outside the frame: refused.
    EXPECT_FALSE(movieDecodeOffsetMap(data.data(), data.size(), 1, 0, 2, 2));
}

/** One pair of 8-bit blocks drawn with a code and its parameters; the two blocks' pixels. */
struct Drawn {
    std::vector<uint8_t> left, right;
};
Drawn drawPair(uint8_t pair, const std::vector<uint8_t>& data, bool* ok = nullptr) {
    Surfaces s(4, 2);
    for (size_t i = 0; i < s.other.size(); ++i) s.other[i] = uint8_t(100 + i % 50);
    for (size_t i = 0; i < s.current.size(); ++i) s.current[i] = uint8_t(i % 7);
    const uint8_t map[] = {pair, 0x11, 0x11, 0x11};
    // The pair stands at blocks (1, 1) and (2, 1): the map's second row, after one pair.
    const uint8_t fullMap[] = {0x11, 0x11, map[0], 0x11};
    bool r = movieDecodeBlocks8(fullMap, sizeof fullMap, data.data(), data.size(), 0, 0, 4, 2);
    if (ok) *ok = r;
    Drawn d;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            d.left.push_back(s.at(x, 8 + y));
            d.right.push_back(s.at(8 + x, 8 + y));
        }
    return d;
}

TEST(MovieDecode, EveryEightBitBlockCode) {
    // Codes as the left block of the pair at (0, 1), with code 1 (unchanged) on its right.
    auto left = [](uint8_t code, std::vector<uint8_t> params) { return drawPair(uint8_t(0x10 | code), params).left; };
    auto row = [](const std::vector<uint8_t>& b, int y) { return std::vector<uint8_t>(b.begin() + y * 8, b.begin() + y * 8 + 8); };
    // 14: one colour; 15: checkerboard; 13: quadrants; 12: 2 x 2 big pixels; 11: raw.
    EXPECT_EQ(left(14, {5}), std::vector<uint8_t>(64, 5));
    auto checker = left(15, {1, 2});
    EXPECT_EQ(checker[0], 1);
    EXPECT_EQ(checker[1], 2);
    EXPECT_EQ(checker[8], 2);
    auto quads = left(13, {1, 2, 3, 4});
    EXPECT_EQ(quads[0], 1);
    EXPECT_EQ(quads[7], 2);
    EXPECT_EQ(quads[7 * 8], 3);
    EXPECT_EQ(quads[63], 4);
    std::vector<uint8_t> big(16);
    for (int i = 0; i < 16; ++i) big[i] = uint8_t(i);
    auto bigPixels = left(12, big);
    EXPECT_EQ(bigPixels[0], 0);
    EXPECT_EQ(bigPixels[9], 0);
    EXPECT_EQ(bigPixels[2], 1);
    EXPECT_EQ(bigPixels[63], 15);
    std::vector<uint8_t> raw(64);
    for (int i = 0; i < 64; ++i) raw[i] = uint8_t(200 + i % 50);
    EXPECT_EQ(left(11, raw), raw);
    // 0: the same block of the other surface; 1: unchanged.
    auto copied = left(0, {});
    Surfaces s(4, 2);
    EXPECT_EQ(copied[0], uint8_t(100 + (8 * 32 + 0) % 50));
    // 7, first colour not above the second: 8 rows of bits.
    auto two = left(7, {1, 2, 0x01, 0x80, 0, 0, 0, 0, 0, 0xFF});
    EXPECT_EQ(row(two, 0), (std::vector<uint8_t>{2, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(row(two, 1), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(row(two, 7), std::vector<uint8_t>(8, 2));
    // 7, first above the second: four 4-bit rows of 2 x 2 big pixels.
    auto twoBig = left(7, {2, 1, 0x21, 0x00});
    EXPECT_EQ(row(twoBig, 0), (std::vector<uint8_t>{1, 1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(row(twoBig, 2), (std::vector<uint8_t>{2, 2, 1, 1, 2, 2, 2, 2}));
    // 8, quadrants: top-left, bottom-left, top-right, bottom-right.
    auto quadrants = left(8, {1, 2, 0xFF, 0xFF, 3, 4, 0, 0, 5, 6, 0xFF, 0xFF, 7, 8, 0, 0});
    EXPECT_EQ(quadrants[0], 2);
    EXPECT_EQ(quadrants[4 * 8], 3);
    EXPECT_EQ(quadrants[4], 6);
    EXPECT_EQ(quadrants[63], 7);
    // 8, halves side by side (byte 6 not above byte 7) and one over the other.
    auto sides = left(8, {2, 1, 0, 0, 0, 0, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(sides[0], 2);
    EXPECT_EQ(sides[4], 4);
    auto stacked = left(8, {2, 1, 0, 0, 0, 0, 4, 3, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(stacked[7], 2);
    EXPECT_EQ(stacked[4 * 8], 3);
    // 9, the four variants.
    std::vector<uint8_t> nine = {1, 2, 3, 4};
    for (int i = 0; i < 8; ++i) nine.insert(nine.end(), {0xE4, 0x00});
    auto fine = left(9, nine);
    EXPECT_EQ(row(fine, 0), (std::vector<uint8_t>{1, 2, 3, 4, 1, 1, 1, 1}));
    auto bigFour = left(9, {1, 2, 4, 3, 0xE4, 0, 0, 0});
    EXPECT_EQ(row(bigFour, 1), (std::vector<uint8_t>{1, 1, 2, 2, 4, 4, 3, 3}));
    auto wide = left(9, {2, 1, 3, 4, 0xE4, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(row(wide, 0), (std::vector<uint8_t>{2, 2, 1, 1, 3, 3, 4, 4}));
    EXPECT_EQ(row(wide, 1), std::vector<uint8_t>(8, 2));
    auto tall = left(9, {2, 1, 4, 3, 0xE4, 0xE4, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(row(tall, 0), (std::vector<uint8_t>{2, 1, 4, 3, 2, 1, 4, 3}));
    EXPECT_EQ(row(tall, 1), row(tall, 0));
    EXPECT_EQ(row(tall, 2), std::vector<uint8_t>(8, 2));
    // 10: quadrants of four colours, and halves.
    std::vector<uint8_t> ten;
    for (int q = 0; q < 4; ++q) ten.insert(ten.end(), {uint8_t(10 * q + 1), uint8_t(10 * q + 2), 0, 0, 0, 0, 0, 0});
    auto fourQuads = left(10, ten);
    EXPECT_EQ(fourQuads[0], 1);
    EXPECT_EQ(fourQuads[4 * 8], 11);
    EXPECT_EQ(fourQuads[4], 21);
    EXPECT_EQ(fourQuads[63], 31);
    std::vector<uint8_t> halves = {2, 1, 3, 4};
    halves.insert(halves.end(), 8, 0x00);
    halves.insert(halves.end(), {5, 6, 7, 8});
    halves.insert(halves.end(), 8, 0xFF);
    auto sideHalves = left(10, halves);
    EXPECT_EQ(sideHalves[0], 2);
    EXPECT_EQ(sideHalves[4], 8);
    halves[12] = 6, halves[13] = 5;
    auto stackedHalves = left(10, halves);
    EXPECT_EQ(stackedHalves[7], 2);
    EXPECT_EQ(stackedHalves[4 * 8], 8);
}

TEST(MovieDecode, EightBitCopiesAndSkips) {
    Surfaces s(4, 2);
    for (size_t i = 0; i < s.current.size(); ++i) s.current[i] = uint8_t(i % 251);
    std::vector<uint8_t> before = s.current;
    // Code 2 with byte 0 copies from 8 pixels right; code 4 with 0x88 from the other
    // surface in place; code 5 with (-8, -8) from the other surface up and left.
    for (auto& b : s.other) b = 3;
    const uint8_t map[] = {0x11, 0x11, 0x42, 0x15};
    const uint8_t data[] = {0, 0x88, uint8_t(-8), uint8_t(-8)};
    ASSERT_TRUE(movieDecodeBlocks8(map, sizeof map, data, sizeof data, 0, 0, 4, 2));
    EXPECT_EQ(s.at(0, 8), before[size_t(8) * 32 + 8]);
    EXPECT_EQ(s.at(8, 8), 3);
    EXPECT_EQ(s.at(16, 8), 3);  // (-8, -8) from the other surface
    EXPECT_EQ(s.at(24, 8), before[size_t(8) * 32 + 24]);
    // A copy from outside the surface leaves the block as it is.
    std::vector<uint8_t> now = s.current;
    const uint8_t outside[] = {0x15, 0x11, 0x11, 0x11};
    const uint8_t far[] = {100, 100};
    ASSERT_TRUE(movieDecodeBlocks8(outside, sizeof outside, far, sizeof far, 0, 0, 4, 2));
    EXPECT_EQ(s.current, now);
    // Skip 6 with count 15: 34 blocks unchanged across rows, then one flat block.
    Surfaces big(10, 4);
    std::vector<uint8_t> skipMap = {0xF6, 0xE1, 0x11, 0x11};
    const uint8_t flat[] = {42};
    ASSERT_TRUE(movieDecodeBlocks8(skipMap.data(), skipMap.size(), flat, sizeof flat, 0, 0, 10, 4));
    EXPECT_EQ(big.at(4 * 8, 3 * 8), 0);   // block 34 (row 3, column 4) unchanged
    EXPECT_EQ(big.at(5 * 8, 3 * 8), 42);  // block 35 flat
}

TEST(MovieDecode, SixteenBitBlocksTakeVectorsFromTheSecondStream) {
    Surfaces s(4, 1, true);
    for (size_t i = 0; i < s.other.size(); i += 2) s.other[i] = 0x11, s.other[i + 1] = 0x22;
    // Map: block 0 flat (14), block 1 vector copy from the other surface (4, rule B 0x88),
    // block 2 code 6 copy from the current surface at (-16, 0), block 3 quadrants (13).
    const uint8_t map[] = {0x4E, 0xD6};
    std::vector<uint8_t> data = {0, 0};  // the second stream's offset, set below
    data.insert(data.end(), {0x34, 0x12});            // 14: one colour
    data.insert(data.end(), {uint8_t(-16), 0});       // 6: dx, dy
    data.insert(data.end(), {1, 0, 2, 0, 3, 0, 4, 0});  // 13
    const uint16_t second = uint16_t(data.size());
    data[0] = uint8_t(second);
    data[1] = uint8_t(second >> 8);
    data.push_back(0x88);  // the vector byte of block 1
    ASSERT_TRUE(movieDecodeBlocks16(map, sizeof map, data.data(), data.size(), 0, 0, 4, 1));
    EXPECT_EQ(s.at16(3, 3), 0x1234);
    EXPECT_EQ(s.at16(8 + 3, 3), 0x2211);
    EXPECT_EQ(s.at16(16 + 3, 3), 0x1234);  // a copy of block 0
    EXPECT_EQ(s.at16(24, 0), 1);
    EXPECT_EQ(s.at16(31, 7), 4);
    // A selector bit (bit 15) is cleared before its colour is drawn: code 7 with bit 15 set
    // takes the short form.
    Surfaces t(2, 1, true);
    const uint8_t map7[] = {0x17};
    std::vector<uint8_t> seven = {0, 0, 0x01, 0x80, 0x02, 0x00, 0x03, 0x00};
    seven[0] = uint8_t(seven.size());
    ASSERT_TRUE(movieDecodeBlocks16(map7, sizeof map7, seven.data(), seven.size(), 0, 0, 2, 1));
    EXPECT_EQ(t.at16(0, 0), 0x0002);  // big pixels 0 and 1 of big row 0 set: the second colour
    EXPECT_EQ(t.at16(7, 0), 0x0001);  // the first colour without its selector bit
}

TEST(MovieDecode, DataThatRunsOutEndsTheDecoding) {
    struct Case {
        uint8_t code;
        size_t have;
    };
    for (const Case& c : {Case{11, 63}, Case{7, 9}, Case{8, 15}, Case{9, 19}, Case{10, 31}, Case{12, 15}, Case{13, 3},
                          Case{14, 0}, Case{15, 1}, Case{2, 0}, Case{5, 1}}) {
        std::vector<uint8_t> data(c.have, 0);
        bool ok = true;
        drawPair(uint8_t(0x10 | c.code), data, &ok);
        EXPECT_FALSE(ok) << int(c.code);
    }
}

// ---- the player ----

/** A movie file in memory that the player reads through its read function. */
struct MemoryStream {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

int readMemory(void* stream, void* buffer, size_t count) {
    auto* s = static_cast<MemoryStream*>(stream);
    if (s->bytes.size() - s->at < count) return 0;
    std::memcpy(buffer, s->bytes.data() + s->at, count);
    s->at += count;
    return 1;
}

struct Shown {
    std::vector<uint8_t> pixels;  // the region as shown
    int32_t x, y, w, h, screenX, screenY;
};
std::vector<Shown> gShown;
std::vector<std::vector<uint8_t>> gPalettes;
int32_t gControlAnswer = 0;

void recordShow(const uint8_t* surface, int32_t rowBytes, int32_t, int32_t x, int32_t y, int32_t w, int32_t h,
                int32_t sx, int32_t sy) {
    Shown s{{}, x, y, w, h, sx, sy};
    for (int32_t r = 0; r < h; ++r) s.pixels.insert(s.pixels.end(), surface + (y + r) * rowBytes + x, surface + (y + r) * rowBytes + x + w);
    gShown.push_back(std::move(s));
}
void recordPalette(const uint8_t* palette, int32_t first, int32_t count) {
    gPalettes.emplace_back(palette + first * 3, palette + (first + count) * 3);
}
int32_t answer() { return gControlAnswer; }

const int kDisplayToken = 1;

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestSoundOutput();
        gShown.clear();
        gPalettes.clear();
        gControlAnswer = 0;
        movieSetMemoryFunctions(::malloc, ::free);
        movieSetReadFunction(readMemory);
        movieSetDirectDraw(&kDisplayToken);
        movieSetScreen(640, 480, 480, 0, 0, 0, 0, 0, 0);
        movieSetShowFrameFunction(recordShow);
        movieSetPaletteFunction(recordPalette);
        movieSetControlFunction(answer);
        movieSetSound(nullptr);
    }
    void TearDown() override {
        movieRelease();
        movieSetSound(nullptr);
        if (device) sysSoundClose(device);
        sysClockSetVirtual(false);
    }
    /** A movie of frames moving a bright square over a dark ground. */
    static MovieEncoderInput squares(int32_t wb, int32_t hb, int frames, bool sound) {
        MovieEncoderInput in;
        in.widthBlocks = wb;
        in.heightBlocks = hb;
        for (int n = 0; n < frames; ++n) {
            MovieEncoderFrame f;
            f.pixels.assign(size_t(wb) * 8 * hb * 8, 3);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) f.pixels[size_t(5 + y + n) * wb * 8 + 7 + x + 2 * n] = uint8_t(200 + (x ^ y) % 9);
            if (n == 0 || n == 2) {
                f.palette.assign(768, 0);
                for (int i = 0; i < 256; ++i) f.palette[i * 3] = uint8_t(i / 4 + n);
            }
            in.frames.push_back(std::move(f));
        }
        if (sound) in.sound = NoiseSamples(movieSamplesPerFrame(in) * (frames + 2), 7);
        return in;
    }
    SysSoundDevice* device = nullptr;
};

TEST_F(MoviePlayerTest, FramesShownEqualFramesEncoded) {
    MovieEncoderInput in = squares(8, 6, 5, false);
    MemoryStream movie{movieEncode(in)};
    EXPECT_EQ(moviePlay(&movie, 0, 0, 0), 0);
    ASSERT_EQ(gShown.size(), in.frames.size());
    for (size_t n = 0; n < in.frames.size(); ++n) {
        EXPECT_EQ(gShown[n].w, 64);
        EXPECT_EQ(gShown[n].h, 48);
        EXPECT_EQ(gShown[n].pixels, in.frames[n].pixels) << "frame " << n;
    }
    EXPECT_EQ(movieFramePeriod(), 67u);  // 8333 x 8 microseconds
    // Palettes: black first, then the frame's, for the frames that change it.
    ASSERT_EQ(gPalettes.size(), 2u * 2 + 3);
    EXPECT_EQ(gPalettes[0], std::vector<uint8_t>(768, 0));
    EXPECT_EQ(gPalettes[1], in.frames[0].palette);
}

TEST_F(MoviePlayerTest, LargeFramesAreSplitIntoRegionsAndShownWhole) {
    MovieEncoderInput in = squares(40, 30, 2, false);
    MemoryStream movie{movieEncode(in)};
    for (int n = 0; n < 2; ++n) {  // noise that codes as raw blocks, more than one chunk holds
        for (size_t i = 0; i < in.frames[n].pixels.size(); ++i) in.frames[n].pixels[i] = uint8_t((i * 2654435761u) >> (24 + n));
    }
    movie.bytes = movieEncode(in);
    EXPECT_EQ(moviePlay(&movie, -1, -1, 0), 0);
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[1].pixels, in.frames[1].pixels);
    EXPECT_EQ(gShown[1].screenX, 160);
    EXPECT_EQ(gShown[1].screenY, 120);
}

TEST_F(MoviePlayerTest, HeadersThatAreNotAMovieAreRefused) {
    std::vector<uint8_t> good = movieEncode(squares(2, 2, 1, false));
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    for (const Case& c : {Case{"signature", 3, 'x'}, Case{"header size", 20, 27}, Case{"version", 22, 1},
                          Case{"check", 24, 0x34}}) {
        MemoryStream movie{good};
        movie.bytes[c.at] = c.value;
        EXPECT_EQ(moviePrepare(&movie, 0, 0, 0), kMovieBadData) << c.name;
    }
    MemoryStream shortFile{std::vector<uint8_t>(good.begin(), good.begin() + 29)};
    EXPECT_EQ(moviePrepare(&shortFile, 0, 0, 0), kMovieBadData);
    // The last chunk without the 4 bytes behind it.
    MemoryStream cut{std::vector<uint8_t>(good.begin(), good.end() - 4)};
    EXPECT_EQ(moviePlay(&cut, 0, 0, 0), kMovieReadFailed);
    movieSetDirectDraw(nullptr);
    MemoryStream movie{good};
    EXPECT_EQ(moviePrepare(&movie, 0, 0, 0), kMovieNoDisplay);
    EXPECT_EQ(movieStep(), kMovieNotPlaying);
}

/** A movie of hand-written chunks: each a list of opcodes (type, version, data). */
struct Op {
    uint8_t type, version;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> handMovie(const std::vector<std::vector<Op>>& chunks) {
    std::vector<uint8_t> f = {'G', 'l', 'i', 'm', 'm', 'e', 'r', 'a', 'x', ' ', 'M', 'V', 'E', ' ', 'F', 'i', 'l', 'e', 0x1A, 0, 26, 0, 0, 1, 0x33, 0x11};
    for (const auto& c : chunks) {
        std::vector<uint8_t> body;
        for (const Op& o : c) {
            body.push_back(uint8_t(o.data.size()));
            body.push_back(uint8_t(o.data.size() >> 8));
            body.push_back(o.type);
            body.push_back(o.version);
            body.insert(body.end(), o.data.begin(), o.data.end());
        }
        f.push_back(uint8_t(body.size()));
        f.push_back(uint8_t(body.size() >> 8));
        f.push_back(0);
        f.push_back(0);
        f.insert(f.end(), body.begin(), body.end());
    }
    f.insert(f.end(), 4, 0);
    return f;
}
std::vector<uint8_t> u16s(std::initializer_list<int> values) {
    std::vector<uint8_t> b;
    for (int v : values) b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
    return b;
}

TEST_F(MoviePlayerTest, OpcodeRules) {
    const Op setup{5, 0, u16s({2, 2})};
    const Op show{7, 0, u16s({0, 0})};
    // Opcode 17 of version 2 ends the movie with -8; an unknown opcode is skipped.
    MemoryStream old{handMovie({{setup, {15, 0, {0x11, 0x11}}, {17, 2, std::vector<uint8_t>(14, 0)}, show, {1, 0, {}}}, {{0, 0, {}}}})};
    EXPECT_EQ(moviePlay(&old, 0, 0, 0), kMovieBadData);
    MemoryStream unknown{handMovie({{setup, {200, 0, {1, 2, 3}}, show, {1, 0, {}}}, {{0, 0, {}}}})};
    EXPECT_EQ(moviePlay(&unknown, 0, 0, 0), 0);
    EXPECT_EQ(gShown.size(), 1u);
    // An opcode longer than its chunk: refused.
    std::vector<uint8_t> bytes = handMovie({{setup, show}, {{0, 0, {}}}});
    bytes[26 + 4 + 0] = 40;  // setup's length past the chunk's end
    MemoryStream overlong{bytes};
    EXPECT_EQ(moviePlay(&overlong, 0, 0, 0), kMovieBadData);
    // The control function's value stops the movie.
    gControlAnswer = 1;
    MemoryStream two{handMovie({{setup, show, show, {1, 0, {}}}, {{0, 0, {}}}})};
    EXPECT_EQ(moviePlay(&two, 0, 0, 0), 1);
}

TEST_F(MoviePlayerTest, TheFitCheck) {
    struct Case {
        int w, h;
        int32_t x, y, depth;
        bool sixteen;
        int32_t result;
    };
    for (const Case& c : {Case{80, 60, 0, 0, 0, false, 0}, Case{82, 60, 0, 0, 0, false, kMovieDoesNotFit},
                          Case{80, 61, 0, 0, 0, false, kMovieDoesNotFit}, Case{8, 8, 0, 0, 0, true, kMovieDoesNotFit},
                          Case{8, 8, 0, 0, 16, true, 0}}) {
        movieSetScreen(640, 480, 480, 0, 0, 0, 0, 0, c.depth);
        MemoryStream m{handMovie({{{5, 2, u16s({c.w, c.h, 1, c.sixteen ? 1 : 0})}, {7, 0, u16s({0, 0})}, {1, 0, {}}}, {{0, 0, {}}}})};
        EXPECT_EQ(moviePlay(&m, c.x, c.y, 0), c.result) << c.w << "x" << c.h;
    }
}

TEST_F(MoviePlayerTest, TheTimerKeepsItsClockForTheSamePeriod) {
    sysClockSetVirtual(true, 1000);
    const Op timer{2, 0, {0x8D, 0x20, 0, 0, 8, 0}};  // 8333 x 8
    MemoryStream m{handMovie({{timer, {5, 0, u16s({1, 1})}, {7, 0, u16s({0, 0})}, {1, 0, {}}},
                              {{4, 0, {}}, timer, {7, 0, u16s({0, 0})}, {1, 0, {}}}, {{0, 0, {}}}})};
    ASSERT_EQ(moviePrepare(&m, 0, 0, 0), 0);
    ASSERT_EQ(movieStep(), 0);
    EXPECT_TRUE(movieClockRunning());
    EXPECT_EQ(movieFramePeriod(), 67u);
    const uint32_t start = sysTicks();
    ASSERT_EQ(movieStep(), 0);  // the wait: the deadline plus a quarter period
    EXPECT_EQ(sysTicks() - start, 67u + 17u);
    EXPECT_EQ(movieStep(), kMovieEnd);
}

TEST_F(MoviePlayerTest, ADamagedFramePeriodIsHeldToAMinute) {
    sysClockSetVirtual(true, 0);
    struct Case {
        uint32_t rate;
        uint16_t subdivision;
        uint32_t period;
    };
    // 0x10000000 x 16 overflows 32 bits to 0; the largest values give weeks.
    for (const Case& c : {Case{0x10000000, 16, 60000}, Case{0xFFFFFFFF, 0xFFFF, 60000}, Case{59000000, 1, 59000},
                          Case{1000, 1, 1}}) {
        const Op timer{2, 0, {uint8_t(c.rate), uint8_t(c.rate >> 8), uint8_t(c.rate >> 16), uint8_t(c.rate >> 24),
                              uint8_t(c.subdivision), uint8_t(c.subdivision >> 8)}};
        MemoryStream m{handMovie({{timer, {5, 0, u16s({1, 1})}, {7, 0, u16s({0, 0})}, {1, 0, {}}}, {{0, 0, {}}}})};
        ASSERT_EQ(moviePrepare(&m, 0, 0, 0), 0);
        ASSERT_EQ(movieStep(), 0);
        EXPECT_EQ(movieFramePeriod(), c.period) << c.rate << " x " << c.subdivision;
        movieRelease();
    }
}

TEST_F(MoviePlayerTest, TheSoundComesOutAsItWasEncoded) {
    sysClockSetVirtual(true, 0);
    device = sysSoundOpen();
    ASSERT_NE(device, nullptr);
    movieSetSound(device);
    MovieEncoderInput in = squares(4, 4, 6, true);
    MemoryStream movie{movieEncode(in)};
    sysAudioCaptureStart();
    EXPECT_EQ(moviePlay(&movie, 0, 0, 0), 0);
    std::vector<int16_t> heard = LeftSide(sysAudioCaptureTake());
    sysAudioCaptureStop();
    EXPECT_EQ(gShown.size(), in.frames.size());
    // What the decoder makes of the greedy deltas, frame by frame.
    const size_t per = movieSamplesPerFrame(in);
    std::vector<int16_t> expected;
    for (size_t n = 0; n + 1 < in.frames.size(); ++n) {
        std::vector<uint8_t> coded = movieEncodeSoundDeltas(in.sound.data() + n * per, per);
        std::vector<int16_t> pcm(per);
        pcm[0] = int16_t(coded[0] | coded[1] << 8);
        movieDecodeAudioMono(pcm.data() + 1, coded.data() + 2, per - 1, pcm[0]);
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    }
    // Find the first decoded frame's sound in what was heard (the mixer starts it within
    // a frame period) and compare a stretch of it.
    ASSERT_GT(heard.size(), per * 3);
    size_t found = heard.size();
    for (size_t at = 0; at + 64 < heard.size() && at < per * 2; ++at)
        if (std::equal(expected.begin(), expected.begin() + 64, heard.begin() + at)) {
            found = at;
            break;
        }
    ASSERT_LT(found, heard.size()) << "the movie's sound was not heard";
    const size_t stretch = std::min(per * 2, heard.size() - found);
    size_t same = 0;
    while (same < stretch && expected[same] == heard[found + same]) ++same;
    EXPECT_EQ(same, stretch) << "per frame " << per << ", found at " << found;
}

/** Every shown frame's whole surface. */
std::vector<std::vector<uint8_t>> gSurfaces;
void recordSurface(const uint8_t* surface, int32_t rowBytes, int32_t lines, int32_t, int32_t, int32_t, int32_t, int32_t,
                   int32_t) {
    gSurfaces.emplace_back(surface, surface + size_t(rowBytes) * size_t(lines));
}

TEST_F(MoviePlayerTest, TheCoverageMovieShowsWhatItsEncoderDrew) {
    // Every block code and variant, the offset-word and change-map pictures, the palette
    // forms, stereo sound and an unknown opcode, in 8 and in 16 bits.
    for (bool sixteen : {false, true}) {
        SCOPED_TRACE(sixteen ? "16-bit" : "8-bit");
        gSurfaces.clear();
        sysClockSetVirtual(true, 0);
        device = sysSoundOpen();
        ASSERT_NE(device, nullptr);
        movieSetSound(device);
        movieSetShowFrameFunction(recordSurface);
        movieSetScreen(640, 480, 480, 0, 0, 0, 0, 0, sixteen ? 16 : 0);
        const MovieCoverage coverage = movieEncodeCoverage(sixteen);
        MemoryStream movie{coverage.file};
        EXPECT_EQ(moviePlay(&movie, 0, 0, 0), 0);
        EXPECT_EQ(movieFrameIsSixteenBit(), sixteen);
        ASSERT_EQ(gSurfaces.size(), coverage.shown.size());
        for (size_t n = 0; n < gSurfaces.size(); ++n) EXPECT_EQ(gSurfaces[n], coverage.shown[n]) << "frame " << n;
        movieRelease();
        movieSetSound(nullptr);
        sysSoundClose(device);
        device = nullptr;
    }
    // The encoder is deterministic.
    EXPECT_EQ(movieEncodeCoverage(false).file, movieEncodeCoverage(false).file);
}

}  // namespace
