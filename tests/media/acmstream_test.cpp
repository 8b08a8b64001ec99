// The PCM streams over the decoder: open results, the byte budget and end flag, the ring
// reader's order, and the buffered stream delivering a whole file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/datafile.h"
#include "media/acmstream.h"
#include "tests/media/acmbits.h"
#include "tests/support/scratch.h"
#include "tools/acmencoder/acmencoder.h"

namespace {

std::vector<int16_t> testSound(size_t n) {
    std::vector<int16_t> s(n);
    uint32_t x = 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = int16_t(std::lround(9000 * std::sin(double(i) * 0.05)) + int((x >> 16) % 2001) - 1000);
    }
    return s;
}

std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

/** Counts the reads of a file read function (the stdio reader underneath). */
int gFileReads = 0;
size_t countingRead(void* file, void* buffer, size_t count) {
    ++gFileReads;
    return ReadAcmFile(file, buffer, count);
}

TEST(XACMStream, OpenResults) {
    const std::vector<uint8_t> good = acmEncode(testSound(100), 1, 11025);
    std::vector<uint8_t> bad = good;
    bad[3] = 2;  // version 2
    MemorySource goodSource{good}, badSource{bad};

    XACMStream s(nullptr, readMemory);
    EXPECT_EQ(s.open(nullptr), kAcmStreamNoSource);
    EXPECT_EQ(s.open(&badSource), kAcmStreamRefused);
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.open(&goodSource), kAcmStreamOk);
    EXPECT_EQ(s.open(&goodSource), kAcmStreamAlreadyOpen);
    EXPECT_EQ(s.channels(), 1);
    EXPECT_EQ(s.rate(), 11025);
    EXPECT_EQ(s.sampleCount(), 100);
    EXPECT_EQ(s.totalBytes(), 200u);
    EXPECT_EQ(s.bytesLeft, 200u);
    EXPECT_EQ(s.endFlag, 0);
    s.close();
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.bytesLeft, 0u);
    EXPECT_EQ(s.sampleCount(), 0);

    MemorySource again{good};
    XACMStream opened(&again, readMemory);  // a context opens at once
    EXPECT_TRUE(opened.isOpen());
}

TEST(XACMStream, ARequestAboveBytesLeftIsCutAndAReadAfterTheEndGivesNothing) {
    const std::vector<int16_t> sound = testSound(10);
    MemorySource source{acmEncode(sound, 1, 11025)};
    XACMStream s(&source, readMemory);
    int16_t out[64] = {};
    EXPECT_EQ(s.read(out, 6), 6);
    EXPECT_EQ(s.endFlag, 0);
    EXPECT_EQ(s.read(out + 3, 100), 14);  // only 14 bytes were left
    EXPECT_EQ(s.bytesLeft, 0u);
    EXPECT_EQ(s.endFlag, 1);
    EXPECT_EQ(std::vector<int16_t>(out, out + 10), sound);
    EXPECT_EQ(s.read(out, 100), 0);
}

TEST(XACMStream, ADecoderThatGivesNothingEndsTheStream) {
    TestBits b;
    b.header(8, 1, 11025, 0, 4);
    b.sequence("u4:15 u16:1 u5:3 u3:5 u3:5 u3:5 u3:5 u4:15 u16:1 u5:30");  // second block invalid
    MemorySource source{b.bytes()};
    XACMStream s(&source, readMemory);
    int16_t out[8];
    EXPECT_EQ(s.read(out, 16), 8);
    EXPECT_EQ(s.endFlag, 0);
    EXPECT_EQ(s.read(out, 16), 0);
    EXPECT_EQ(s.endFlag, 1);
    EXPECT_EQ(s.bytesLeft, 8u);
}

TEST(XACMStream, ReadsAStdioFileByDefault) {
    ScratchDir scratch;
    const std::vector<int16_t> sound = testSound(700);
    scratch.write("sound.acm", asString(acmEncode(sound, 2, 22050)));
    DataFile* file = OpenDataFile("sound.acm", "rb");
    ASSERT_NE(file, nullptr);
    XACMStream s(file);
    std::vector<int16_t> out(800);
    EXPECT_EQ(s.read(out.data(), 1600), 1400);
    out.resize(700);
    EXPECT_EQ(out, sound);
    s.close();
    CloseDataFile(file);
}

struct BufferedOpenCase {
    const char* what;
    const char* name;
    uint32_t ringSize;
    int expected;
};

TEST(XBufferedACMStream, OpenResults) {
    ScratchDir scratch;
    std::vector<uint8_t> bad = acmEncode(testSound(50), 1, 11025);
    bad[0] = 0;
    scratch.write("good.acm", asString(acmEncode(testSound(50), 1, 11025)));
    scratch.write("bad.acm", asString(bad));
    const BufferedOpenCase cases[] = {
        {"no name", nullptr, kAcmRingSize, kAcmStreamNoSource},
        {"empty name", "", kAcmRingSize, kAcmStreamNoSource},
        {"no ring", "good.acm", 0, kAcmStreamNoRing},
        {"missing file", "missing.acm", kAcmRingSize, kAcmStreamNoFile},
        {"refused data", "bad.acm", kAcmRingSize, kAcmStreamRefused},
        {"good", "good.acm", kAcmRingSize, kAcmStreamOk},
    };
    for (const BufferedOpenCase& c : cases) {
        gFileReads = 0;
        XBufferedACMStream s(countingRead, c.ringSize, kAcmRingThreshold);
        EXPECT_EQ(s.open(c.name), c.expected) << c.what;
        EXPECT_EQ(s.isOpen(), c.expected == kAcmStreamOk) << c.what;
        if (c.expected == kAcmStreamNoSource) {
            EXPECT_EQ(gFileReads, 0) << c.what;  // touches no file
        }
        if (c.expected == kAcmStreamOk) {
            EXPECT_EQ(s.open("good.acm"), kAcmStreamAlreadyOpen);
        }
    }
}

TEST(XBufferedACMStream, ThresholdIsAtMostTheRing) {
    XBufferedACMStream s(nullptr, 1024, 4096);
    EXPECT_EQ(s.threshold, 1024u);
    EXPECT_EQ(s.ringSize(), 1024u);
}

TEST(XBufferedACMStream, ARingReadStraddlingTheEndKeepsFileOrder) {
    ScratchDir scratch;
    // A header (the decoder takes the first 16 bytes of the file), then bytes 0, 1, 2, ...
    TestBits b;
    b.header(100, 1, 11025, 0, 10);
    std::vector<uint8_t> file = b.bytes();
    for (int i = 0; i < 200; ++i) file.push_back(uint8_t(i));
    scratch.write("ring.acm", asString(file));

    XBufferedACMStream s(nullptr, 16, 4);
    ASSERT_EQ(s.open("ring.acm"), kAcmStreamOk);
    EXPECT_EQ(s.filled, 0u);  // the decoder's first read emptied the ring
    EXPECT_EQ(s.fill(true), 0);
    EXPECT_EQ(s.filled, 16u);
    uint8_t out[16];
    ASSERT_EQ(ReadAcmRing(&s, out, 10), 10u);
    EXPECT_EQ(out[0], 2);  // file byte 16 is the pattern's byte 2
    EXPECT_EQ(s.readPos, 10u);
    EXPECT_EQ(s.fill(true), 0);  // tops up the 10 free bytes at the ring's start
    EXPECT_EQ(s.filled, 16u);
    ASSERT_EQ(ReadAcmRing(&s, out, 16), 16u);  // ring offsets 10-15, then 0-9
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], 12 + i) << i;
    EXPECT_EQ(s.readPos, 10u);
}

TEST(XBufferedACMStream, FillReadsOnlyAboveTheThresholdUnlessForced) {
    ScratchDir scratch;
    scratch.write("long.acm", asString(acmEncode(testSound(40000), 1, 11025)));
    XBufferedACMStream s(nullptr, kAcmRingSize, kAcmRingThreshold);
    ASSERT_EQ(s.open("long.acm"), kAcmStreamOk);
    EXPECT_EQ(s.filled, kAcmRingSize - 512);  // full, less the decoder's first read
    EXPECT_EQ(s.fill(false), 0);
    EXPECT_EQ(s.filled, kAcmRingSize - 512);  // 512 free bytes are below the threshold
    EXPECT_EQ(s.fill(true), 0);
    EXPECT_EQ(s.filled, kAcmRingSize);
    EXPECT_FALSE(s.fileEnded());
}

TEST(XBufferedACMStream, DeliversEveryByteOfAFileLargerThanTheRing) {
    ScratchDir scratch;
    const std::vector<int16_t> sound = testSound(150001);  // about 300 KB of lossless data
    scratch.write("music.acm", asString(acmEncode(sound, 1, 22050)));
    XBufferedACMStream s(nullptr, kAcmRingSize, kAcmRingThreshold);
    ASSERT_EQ(s.open("music.acm"), kAcmStreamOk);
    // Reads as the sound output makes them: a first fill of 1.2 s, then 50 ms refills.
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(26460);
    int32_t request = 52920;
    for (;;) {
        int32_t got = s.read(buffer.data(), request);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got / 2);
        if (got < request) break;
        request = 4410;
    }
    EXPECT_EQ(s.endFlag, 1);
    EXPECT_TRUE(s.fileEnded());
    EXPECT_EQ(out, sound);  // the last samples too, after the ring ran empty
    EXPECT_EQ(s.read(buffer.data(), 100), 0);
    s.close();
    EXPECT_EQ(s.filled, 0u);
    EXPECT_EQ(s.readPos, 0u);
    EXPECT_EQ(s.open("music.acm"), kAcmStreamOk);  // the same object opens again
}

}  // namespace
