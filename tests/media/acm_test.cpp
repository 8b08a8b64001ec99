// The compressed-audio decoder on hand-built bit strings: the header checks, every
// unpacker code, the amplitude table, the end of the input, failed blocks and the synthesis.
#include <gtest/gtest.h>

#include "media/acm.h"
#include "tests/media/acmbits.h"

namespace {

constexpr uint32_t kRate = 11025;

struct HeaderCase {
    const char* what;
    uint32_t signature, version, samples, channels, rate, levels, rows;
    bool accepted;
};

TEST(AcmDecoder, HeaderIsCheckedAndRefusalsReportZeros) {
    const HeaderCase cases[] = {
        {"good", 0x032897, 1, 100, 1, kRate, 0, 50, true},
        {"good stereo with levels", 0x032897, 1, 100, 2, 22050, 3, 64, true},
        {"wrong signature", 0x032898, 1, 100, 1, kRate, 0, 50, false},
        {"version 2", 0x032897, 2, 100, 1, kRate, 0, 50, false},
        {"no rows", 0x032897, 1, 100, 1, kRate, 0, 0, false},
        {"no channels", 0x032897, 1, 100, 0, kRate, 0, 50, false},
        {"three channels", 0x032897, 1, 99, 3, kRate, 0, 50, false},
        {"rate 0", 0x032897, 1, 100, 1, 0, 0, 50, false},
        {"half a stereo frame", 0x032897, 1, 101, 2, kRate, 0, 50, false},
        {"count reaches 2^31", 0x032897, 1, 0x80000000u, 1, kRate, 0, 50, false},
        {"block above the cap", 0x032897, 1, 100, 1, kRate, 15, 4095, false},
        {"largest block within the cap", 0x032897, 1, 100, 1, kRate, 10, 1024, true},
    };
    for (const HeaderCase& c : cases) {
        TestBits b;
        b.header(c.samples, c.channels, c.rate, c.levels, c.rows, c.signature, c.version);
        MemorySource source{b.bytes()};
        int32_t channels = -1, rate = -1, samples = -1;
        AcmDecoder* d = acmOpen(readMemory, &source, &channels, &rate, &samples);
        EXPECT_EQ(d != nullptr, c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(channels, int32_t(c.channels)) << c.what;
            EXPECT_EQ(rate, int32_t(c.rate)) << c.what;
            EXPECT_EQ(samples, int32_t(c.samples)) << c.what;
        } else {
            EXPECT_EQ(channels, 0) << c.what;
            EXPECT_EQ(rate, 0) << c.what;
            EXPECT_EQ(samples, 0) << c.what;
        }
        acmClose(d);
    }
}

TEST(AcmDecoder, HeaderBytesAreLittleEndianFields) {
    TestBits b;
    b.header(0x00012345, 2, 22050, 3, 0x123);
    const std::vector<uint8_t> expected = {0x97, 0x28, 0x03, 0x01, 0x45, 0x23, 0x01, 0x00,
                                           0x02, 0x00, 0x22, 0x56, 0x33, 0x12};
    EXPECT_EQ(b.bytes(), expected);  // the decoder reads these through its bit reader
}

/** One column (L = 0) of rows values under one code, with p = 15 and step v = 3. */
struct CodeCase {
    const char* what;
    uint32_t code;
    uint32_t rows;
    const char* bits;
    std::vector<int> values;  // multiples of the step; empty: the block fails
};

std::vector<int16_t> decodeColumn(uint32_t code, uint32_t rows, const char* bits, int step, int p = 15) {
    TestBits b;
    b.header(rows, 1, kRate, 0, rows);
    b.put(uint32_t(p), 4);
    b.put(uint32_t(step) & 0xFFFF, 16);
    b.put(code, 5);
    b.sequence(bits);
    return decodeAll(b.bytes());
}

TEST(AcmDecoder, EveryUnpackerCodeDecodesItsSteps) {
    const CodeCase cases[] = {
        {"0: all zero", 0, 3, "", {0, 0, 0}},
        {"3: three-bit fields", 3, 3, "u3:0 u3:7 u3:4", {-4, 3, 0}},
        {"9: nine-bit fields", 9, 2, "u9:0 u9:511", {-256, 255}},
        {"16: sixteen-bit fields", 16, 2, "u16:32773 u16:32767", {5, -1}},
        {"17 with an odd last row", 17, 6, "0 10 111 110 0", {0, 0, 0, 1, -1, 0}},
        {"18", 18, 3, "0 11 10", {0, 1, -1}},
        {"19: base-3 digits, cut at the column's end", 19, 4, "u5:11 u5:2", {1, -1, 0, 1}},
        {"20 with an odd last row", 20, 8, "0 10 1111 1101 1110 1100 0", {0, 0, 0, 2, 1, -1, -2, 0}},
        {"21", 21, 5, "0 111 101 110 100", {0, 2, 1, -1, -2}},
        {"22: base-5 digits", 22, 3, "u7:54", {2, -2, 0}},
        {"23 with an odd last row", 23, 10, "0 10 1101 1100 11100 11110 11101 11111 0",
         {0, 0, 0, 1, -1, -3, -2, 2, 3, 0}},
        {"24", 24, 7, "0 101 100 1100 1110 1101 1111", {0, 1, -1, -3, -2, 2, 3}},
        {"26 with an odd last row", 26, 8, "0 10 11 u3:0 11 u3:3 11 u3:4 11 u3:7 0", {0, 0, 0, -4, -1, 1, 4, 0}},
        {"27", 27, 3, "0 1 u3:1 1 u3:5", {0, -3, 2}},
        {"29: base-11 digits, cut at the column's end", 29, 3, "u7:10 u7:38", {5, -5, 0}},
        {"19 beyond its table", 19, 3, "u5:27", {}},
        {"22 beyond its table", 22, 3, "u7:125", {}},
        {"29 beyond its table", 29, 2, "u7:121", {}},
        {"invalid 1", 1, 2, "", {}},
        {"invalid 2", 2, 2, "", {}},
        {"invalid 25", 25, 2, "", {}},
        {"invalid 28", 28, 2, "", {}},
        {"invalid 30", 30, 2, "", {}},
        {"invalid 31", 31, 2, "", {}},
    };
    constexpr int kStep = 3;
    for (const CodeCase& c : cases) {
        std::vector<int16_t> expected;
        for (int v : c.values) expected.push_back(int16_t(v * kStep));
        EXPECT_EQ(decodeColumn(c.code, c.rows, c.bits, kStep), expected) << c.what;
    }
}

TEST(AcmDecoder, AmplitudesWrapToSixteenBits) {
    // A[i] = i x v truncated: 40000, -33000 and 33000 wrap.
    std::vector<int16_t> expected = {int16_t(-25536), int16_t(32536), int16_t(-32536)};
    EXPECT_EQ(decodeColumn(16, 3, "u16:32808 u16:32735 u16:32801", 1000), expected);
    // A negative step: the 16-bit field is signed.
    EXPECT_EQ(decodeColumn(3, 2, "u3:5 u3:3", -7), (std::vector<int16_t>{-7, 7}));
}

TEST(AcmDecoder, AmplitudeEntriesOutsideTheRangeOfPStayDefined) {
    // p = 0 fills only A[-1] and A[0]; the fresh table is zero elsewhere.
    EXPECT_EQ(decodeColumn(3, 3, "u3:3 u3:4 u3:7", 5, 0), (std::vector<int16_t>{-5, 0, 0}));
}

TEST(AcmDecoder, ABlockWithASmallerRangeReadsWhatEarlierBlocksLeft) {
    // Three blocks of one column of two rows, 16-bit fields: p 3 with step 7, p 2 with step
    // 5, then p 0 with step 11, whose index 5 only the first block filled and -3 the second
    // last.
    TestBits b;
    b.header(6, 1, kRate, 0, 2);
    const struct {
        uint32_t p, step;
        const char* bits;
    } blocks[] = {{3, 7, "u16:32771 u16:32768"}, {2, 5, "u16:32765 u16:32770"}, {0, 11, "u16:32773 u16:32765"}};
    for (const auto& block : blocks) {
        b.put(block.p, 4);
        b.put(block.step, 16);
        b.put(16, 5);
        b.sequence(block.bits);
    }
    EXPECT_EQ(decodeAll(b.bytes()), (std::vector<int16_t>{21, 0, -15, 10, 35, -15}));
    // A block of p 4 and step 2, then two of p 0: the first reads its own -1 and the 9 left
    // before it, the second its own 0 and a 17 that no block filled.
    TestBits c;
    c.header(6, 1, kRate, 0, 2);
    c.put(4, 4);
    c.put(2, 16);
    c.put(16, 5);
    c.sequence("u16:32777 u16:32767");
    c.put(0, 4);
    c.put(11, 16);
    c.put(16, 5);
    c.sequence("u16:32767 u16:32777");
    c.put(0, 4);
    c.put(3, 16);
    c.put(16, 5);
    c.sequence("u16:32768 u16:32785");
    EXPECT_EQ(decodeAll(c.bytes()), (std::vector<int16_t>{18, -2, -11, 18, 0, 0}));
}

TEST(AcmDecoder, InputThatEndsEarlyDecodesAsZeroBits) {
    // Three blocks of 200 samples; only the first is in the data. Zero bits read as p 0,
    // step 0 and code 0: silence, to the full sample count.
    TestBits b;
    b.header(600, 1, kRate, 0, 200);
    b.put(15, 4);
    b.put(2, 16);
    b.put(3, 5);
    for (int i = 0; i < 200; ++i) b.put(uint32_t(i % 8), 3);
    std::vector<int16_t> out = decodeAll(b.bytes());
    ASSERT_EQ(out.size(), 600u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(out[i], (i % 8 - 4) * 2) << i;
    for (int i = 200; i < 600; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(AcmDecoder, AReadOfNothingFeedsZerosAndShortReadsAreTakenAsTheyCome) {
    TestBits b;
    b.header(6, 1, kRate, 0, 6);
    b.sequence("u4:15 u16:1 u5:16 u16:32769 u16:32770 u16:32771 u16:32772 u16:32773 u16:32774");
    std::vector<int16_t> expected = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(decodeAll(b.bytes(), 1), expected);  // one byte a read
    EXPECT_EQ(decodeAll(b.bytes(), 7), expected);
}

TEST(AcmDecoder, AFailedBlockEndsTheStreamAfterWhatEarlierBlocksGave) {
    TestBits b;
    b.header(9, 1, kRate, 0, 3);
    b.sequence("u4:15 u16:1 u5:3 u3:5 u3:6 u3:7");  // 1, 2, 3
    b.sequence("u4:15 u16:1 u5:25");                // invalid code
    b.sequence("u4:15 u16:1 u5:3 u3:5 u3:5 u3:5");  // never reached
    MemorySource source{b.bytes()};
    int32_t channels, rate, samples;
    AcmDecoder* d = acmOpen(readMemory, &source, &channels, &rate, &samples);
    ASSERT_NE(d, nullptr);
    int16_t out[9] = {};
    EXPECT_EQ(acmRead(d, out, sizeof out), 6);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(acmRead(d, out, sizeof out), 0);
    EXPECT_EQ(acmRead(d, out, sizeof out), 0);
    acmClose(d);
}

TEST(AcmDecoder, ReadsWholeSamplesAndStopsAtTheSampleCount) {
    TestBits b;
    b.header(5, 1, kRate, 0, 4);  // the second block is cut to one sample
    b.sequence("u4:15 u16:1 u5:3 u3:5 u3:6 u3:7 u3:0");
    b.sequence("u4:15 u16:1 u5:3 u3:1 u3:2 u3:3 u3:4");
    MemorySource source{b.bytes()};
    int32_t channels, rate, samples;
    AcmDecoder* d = acmOpen(readMemory, &source, &channels, &rate, &samples);
    ASSERT_NE(d, nullptr);
    int16_t out[8] = {};
    EXPECT_EQ(acmRead(d, out, 3), 2);  // an odd count: whole samples only
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(acmRead(d, out, 16), 8);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], -4);
    EXPECT_EQ(out[3], -3);
    EXPECT_EQ(acmRead(d, out, 16), 0);
    acmClose(d);
}

/** A block of one row per column with code 16 (raw 16-bit values), p 15 and step 1. */
void rawRow(TestBits& b, const std::vector<int>& values) {
    b.put(15, 4);
    b.put(1, 16);
    for (int v : values) {
        b.put(16, 5);
        b.put(uint32_t(v + 32768), 16);
    }
}

TEST(AcmDecoder, SynthesisCarriesPairsFromBlockToBlock) {
    // L = 2: four columns, one row a block. Worked by hand: level 1 pairs (100, 300) and
    // (-200, 32767) give 100, -200, -100, -33167, plus 1 on each level-1 row's first value;
    // level 2 runs down the four values with its own pair; output is value >> 2. The
    // second block starts from the pairs the first left (the level-1 pair 32767 is kept
    // whole in its 16 bits).
    TestBits b;
    b.header(8, 1, kRate, 2, 1);
    rawRow(b, {100, -200, 300, 32767});
    rawRow(b, {-32768, 7, -5, 1});
    std::vector<int16_t> expected = {25, 100, -100, 8292, -24625, -24077, 8196, 24474};
    EXPECT_EQ(decodeAll(b.bytes()), expected);
}

TEST(AcmDecoder, SynthesisWithOneLevelRunsDownEveryRowOfTheChunk) {
    // L = 1: two columns of three rows, processed as one chunk of six level-1 rows.
    TestBits b;
    b.header(12, 1, kRate, 1, 3);
    for (const std::vector<int>& block : {std::vector<int>{10, 30, -50, -20, 40, 60}, std::vector<int>{1, 3, 5, 2, 4, 6}}) {
        b.put(15, 4);
        b.put(1, 16);
        for (int c = 0; c < 2; ++c) {
            b.put(16, 5);
            for (int r = 0; r < 3; ++r) b.put(uint32_t(block[size_t(c * 3 + r)] + 32768), 16);
        }
    }
    // Column c holds rows 0-2 of the block: values row-major are 10, -20, 30, 40, -50, 60.
    std::vector<int16_t> expected = {5, 20, 0, 20, 30, -100, 36, -30, 4, 0, 8, 0};
    EXPECT_EQ(decodeAll(b.bytes()), expected);
}

}  // namespace
