// The encoder of the data tools against the decoder: lossless round trips, the step
// modes' error bounds, refused arguments, and the sound-resource header.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "media/acm.h"
#include "tests/media/acmbits.h"
#include "tools/acmencoder/acmencoder.h"

namespace {

std::vector<int16_t> silence(size_t n) { return std::vector<int16_t>(n, 0); }

std::vector<int16_t> sine(size_t n, double amplitude, double period) {
    std::vector<int16_t> s(n);
    // The literal is 2 pi, so period is in samples. An amplitude above 32767 would not survive the
    // narrowing to 16 bits.
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(std::lround(amplitude * std::sin(6.283185307179586 * double(i) / period)));
    return s;
}

/** Noise over the whole 16-bit range, or within +-limit. */
std::vector<int16_t> noise(size_t n, int limit = 0) {
    std::vector<int16_t> s(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        // The fixed seed and unsigned wraparound give the same samples on each run.
        x = x * 1103515245u + 12345u;
        int v = int((x >> 8) & 0xFFFF) - 32768;
        // The remainder keeps the sign of v: limit 5 takes v % 6, from -5 to 5. Limit 0 selects
        // the whole range.
        s[i] = int16_t(limit ? v % (limit + 1) : v);
    }
    return s;
}

/** Blocks of growing small ranges (+-1 to +-6) and runs of zeros: the small codes. */
std::vector<int16_t> smallValues(size_t n) {
    std::vector<int16_t> s(n);
    uint32_t x = 99;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        // The limit changes every kAcmEncoderRows samples, so each mono block has one range: +-1
        // in the first, +-6 in the sixth, then +-1 again.
        int limit = int(i / kAcmEncoderRows % 6) + 1;
        int v = int((x >> 16) % uint32_t(2 * limit + 1)) - limit;
        // Other bits of x force about a third of the samples to zero, besides the zeros v gives by
        // itself.
        s[i] = int16_t((x >> 8) % 3 == 0 ? 0 : v);
    }
    return s;
}

struct RoundTrip {
    const char* what;
    std::vector<int16_t> samples;
    int channels;
};

TEST(AcmEncoder, LosslessRoundTripsAreBitExact) {
    // Lengths that cut the last block of 256 rows.
    const RoundTrip cases[] = {
        {"silence, mono", silence(1000), 1},
        {"sine, mono", sine(1000, 12000, 37.5), 1},
        {"noise, mono", noise(1001), 1},
        {"small values, mono", smallValues(6 * kAcmEncoderRows + 17), 1},
        {"silence, stereo", silence(2 * 777), 2},
        {"sine, stereo", sine(2 * 777, 30000, 50), 2},
        {"noise, stereo", noise(2 * 777), 2},
        {"small noise, stereo", noise(2 * 900, 5), 2},
        {"extremes", std::vector<int16_t>{-32768, 32767, -32768, 0, 32767}, 1},
    };
    for (const RoundTrip& c : cases) {
        std::vector<uint8_t> file = acmEncode(c.samples, c.channels, 22050);
        ASSERT_FALSE(file.empty()) << c.what;
        MemorySource source{file};
        int32_t channels = 0, rate = 0, samples = 0;
        AcmDecoder* d = acmOpen(readMemory, &source, &channels, &rate, &samples);
        ASSERT_NE(d, nullptr) << c.what;
        EXPECT_EQ(channels, c.channels) << c.what;
        EXPECT_EQ(rate, 22050) << c.what;
        // The header counts the values of both channels together: 777 stereo frames are 1554
        // samples.
        EXPECT_EQ(samples, int32_t(c.samples.size())) << c.what;
        acmClose(d);
        // decodeAll reads from the first byte through its own source, as acmOpen has already
        // advanced the one above.
        EXPECT_EQ(decodeAll(file), c.samples) << c.what;
    }
}

TEST(AcmEncoder, SmallValuesTakeFewBits) {
    std::vector<int16_t> quiet = smallValues(8 * kAcmEncoderRows);
    EXPECT_LT(acmEncode(quiet, 1, 11025).size(), quiet.size() * 3 / 8);  // under 3 bits a sample
    // The header takes 14 bytes. With one column, a silent block is only its 4-bit p, 16-bit step
    // and 5-bit code, so eight blocks need 200 bits, or 25 bytes: 39 in all.
    EXPECT_LT(acmEncode(silence(8 * kAcmEncoderRows), 1, 11025).size(), 40u);
}

TEST(AcmEncoder, AFixedStepStaysWithinHalfTheStep) {
    std::vector<int16_t> s = sine(3000, 20000, 41.3);
    AcmEncoderOptions options;
    options.step = 64;
    std::vector<int16_t> out = decodeAll(acmEncode(s, 1, 11025, options));
    ASSERT_EQ(out.size(), s.size());
    // Rounding to the nearest multiple of 64 is at most 32 off: 100 becomes 128. The peak of 20000
    // is far enough from the 16-bit limits that no clamping adds to the error.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_LE(std::abs(out[i] - s[i]), 32) << i;
    EXPECT_LT(acmEncode(s, 1, 11025, options).size(), acmEncode(s, 1, 11025).size() * 3 / 4);
}

TEST(AcmEncoder, AnIndexLimitCoarsensOnlyLoudBlocks) {
    // A loud block, then a quiet one: the quiet block keeps the fine step.
    std::vector<int16_t> s = sine(kAcmEncoderRows, 30000, 20);
    std::vector<int16_t> quiet = sine(kAcmEncoderRows, 60, 20);  // within 31 steps of 2
    s.insert(s.end(), quiet.begin(), quiet.end());
    AcmEncoderOptions options;
    options.step = 2;
    options.maxIndex = 31;
    std::vector<int16_t> out = decodeAll(acmEncode(s, 1, 11025, options));
    ASSERT_EQ(out.size(), s.size());
    // Division rounded up: 30030 / 31 gives 968, and 31 x 968 = 30008 reaches the peak, while 31 x
    // 967 = 29977 falls short.
    const int loudStep = (30000 + 30) / 31;  // the smallest step that keeps 30000 within index 31
    for (size_t i = 0; i < s.size(); ++i) {
        // The loud block may be off by half of 968, plus one. The quiet peak of 60 is index 30 at
        // step 2, within the limit, so its error stays at 1.
        int bound = i < size_t(kAcmEncoderRows) ? loudStep / 2 + 1 : 1;
        ASSERT_LE(std::abs(out[i] - s[i]), bound) << i;
    }
}

TEST(AcmEncoder, AStepNearTheEdgeOfTheRangeClampsInsteadOfWrapping) {
    std::vector<int16_t> s = {32767, -32768, 32700, -32700};
    AcmEncoderOptions options;
    options.step = 1000;
    std::vector<int16_t> out = decodeAll(acmEncode(s, 1, 11025, options));
    // The nearest multiple to 32767 and 32700 is 33000, which would wrap to -32536 in the decoder.
    // Index 32 is the last that fits, so both become 32000, and the negative side mirrors this.
    // The error can therefore exceed half the step here.
    std::vector<int16_t> expected = {32000, -32000, 32000, -32000};
    EXPECT_EQ(out, expected);
}

TEST(AcmEncoder, RefusesWhatTheFormatCannotHold) {
    std::vector<int16_t> s(10, 1);
    // Each value lies just outside its field: the step is a signed 16-bit number, so 32768 is too
    // large, and rows has 12 bits, so 4096 is too. Eleven stereo samples would leave half a frame.
    // A refusal is an empty result.
    AcmEncoderOptions zeroStep, bigStep, noRows, manyRows;
    zeroStep.step = 0;
    bigStep.step = 32768;
    noRows.rows = 0;
    manyRows.rows = 4096;
    EXPECT_TRUE(acmEncode(s, 0, 11025).empty());
    EXPECT_TRUE(acmEncode(s, 3, 11025).empty());
    EXPECT_TRUE(acmEncode(s, 1, 0).empty());
    EXPECT_TRUE(acmEncode(s, 1, 65536).empty());
    EXPECT_TRUE(acmEncode(std::vector<int16_t>(11, 1), 2, 11025).empty());
    EXPECT_TRUE(acmEncode(s, 1, 11025, zeroStep).empty());
    EXPECT_TRUE(acmEncode(s, 1, 11025, bigStep).empty());
    EXPECT_TRUE(acmEncode(s, 1, 11025, noRows).empty());
    EXPECT_TRUE(acmEncode(s, 1, 11025, manyRows).empty());
    // The largest row count 12 bits can hold is accepted. The ten samples fill only the start of
    // the block, and decoding stops at the sample count.
    AcmEncoderOptions rows4095;
    rows4095.rows = 4095;
    EXPECT_EQ(decodeAll(acmEncode(s, 1, 11025, rows4095)), s);
}

TEST(SoundResourceHeader, HoldsLengthLoopPointsAndTheLoopBit) {
    std::vector<uint8_t> h = soundResourceHeader(0x01020304, true, 0x0A0B, 0x0C0D0E);
    ASSERT_EQ(h.size(), size_t(kSoundHeaderBytes));
    std::vector<uint8_t> expected(kSoundHeaderBytes, 0);
    // Fields are little-endian. Comparing the whole vector also requires zero in each byte not set
    // here.
    expected[4] = 0x04, expected[5] = 0x03, expected[6] = 0x02, expected[7] = 0x01;
    expected[16] = 0x0B, expected[17] = 0x0A;
    expected[20] = 0x0E, expected[21] = 0x0D, expected[22] = 0x0C;
    expected[24] = 1;
    EXPECT_EQ(h, expected);

    std::vector<int16_t> s = sine(300, 1000, 30);
    std::vector<uint8_t> resource = soundResource(s, 1, 11025, AcmEncoderOptions{});
    ASSERT_GT(resource.size(), size_t(kSoundHeaderBytes));
    // The length is that of the decoded audio in bytes, 300 samples of 2 bytes, not the compressed
    // size.
    EXPECT_EQ(resource[4] | resource[5] << 8, 600);
    EXPECT_EQ(resource[24], 0);
    // What follows the sound header is a complete stream with its own header, so it decodes by
    // itself.
    std::vector<uint8_t> body(resource.begin() + kSoundHeaderBytes, resource.end());
    EXPECT_EQ(decodeAll(body), s);
}

}  // namespace
