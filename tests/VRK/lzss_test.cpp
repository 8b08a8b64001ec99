/*
 * Checks the decoder on hand-written streams, then uses it to judge the packer, so a round-trip
 * failure says little while a decoding test fails too. The same packed bytes go from memory to
 * memory, from a stream to memory and from a stream to a file. Block-packed data is read one block
 * per call, each call going on where the last one stopped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VRK/lzss.h"
#include "tools/lzsspack/lzsspack.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

/** A deterministic pseudo-random byte sequence. */
Bytes noise(size_t n, uint32_t seed) {
    // The state wraps at 32 bits and each byte is its bits 16 to 23, as the low bits of such a
    // generator repeat quickly. Seed 7 becomes 4029102, so the first byte is 61.
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 214013u + 2531011u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

/** A temporary standard stream holding the bytes, positioned at their start. */
std::FILE* streamOf(const Bytes& bytes) {
    // The caller closes the stream, which also deletes the file. The rewind is needed between
    // writing and reading on one stream.
    std::FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

struct DecodeCase {
    const char* name;
    Bytes packed;
    std::string expected;
};

TEST(LzssDecode, KnownStreams) {
    // Flag bits are taken from the lowest up: 1 for a literal, 0 for a two-byte reference. In the
    // overlapping case 0x03 gives x and y, then 0xEE 0xF3 means ring position 0xFEE, where the
    // output began, and length 3 + 3 = 6. The copy thus reads bytes it has just written, and the
    // total is 8.
    const DecodeCase cases[] = {
        {"eight literals", {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEFGH"},
        {"reference to the ring start gives spaces", {0x00, 0x00, 0x0F}, std::string(18, ' ')},
        {"stream ending mid-group", {0xFF, 'A', 'B'}, "AB"},
        {"overlapping reference repeats its own output", {0x03, 'x', 'y', 0xEE, 0xF3}, "xyxyxyxy"},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        Bytes out(64, 0);
        long n = lzssDecodeMemory(c.packed.data(), c.packed.size(), out.data(), out.size());
        ASSERT_EQ(n, long(c.expected.size())) << c.name;
        EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.expected) << c.name;
        std::FILE* f = streamOf(c.packed);
        EXPECT_EQ(lzssDecode(f, out.data(), out.size(), c.packed.size()), n) << c.name;
        std::fclose(f);
    }
}

TEST(LzssDecode, DamagedInputNeverWritesPastTheOutput) {
    struct Case {
        const char* name;
        Bytes packed;
        size_t outSize;
        size_t claimed;  // packed size handed to the decoder
    };
    const Case cases[] = {
        {"literals beyond the output", {0xFF, 'A', 'B', 'C', 'D'}, 3, 5},
        {"reference beyond the output", {0x00, 0x00, 0x0F}, 17, 3},
        {"reference cut in half", {0x00, 0x00}, 32, 2},
        {"packed bytes missing from the stream", {0xFF, 'A'}, 32, 40},
    };
    for (const auto& c : cases) {
        // Four guard bytes follow the usable size. The whole reference makes 18 bytes, so room for
        // 17 is one too few.
        Bytes out(c.outSize + 4, 0xEE);
        std::FILE* f = streamOf(c.packed);
        EXPECT_EQ(lzssDecode(f, out.data(), c.outSize, c.claimed), -1) << c.name;
        std::fclose(f);
        for (size_t i = c.outSize; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << c.name;
    }
}

TEST(LzssPack, RoundTripsThroughTheDecoder) {
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"highly repetitive", Bytes(70000, 'a')},
        {"repeated phrase", bytesOf(std::string(5000, ' ') + "the quick brown fox, the quick brown fox")},
        {"random", noise(50000, 7)},
        {"exactly one block", noise(kLzssBlockSize, 3)},
        {"one block and one byte", noise(kLzssBlockSize + 1, 4)},
    };
    for (const auto& c : cases) {
        Bytes packed = lzssPack(c.data.data(), c.data.size());
        Bytes out(c.data.size() + 1);
        long n = lzssDecodeMemory(packed.data(), packed.size(), out.data(), out.size());
        ASSERT_EQ(n, long(c.data.size())) << c.name;
        out.resize(n);
        EXPECT_EQ(out, c.data) << c.name;

        std::FILE* in = streamOf(packed);
        std::FILE* decoded = std::tmpfile();
        EXPECT_EQ(lzssDecodeToFile(in, decoded, packed.size()), long(c.data.size())) << c.name;
        std::rewind(decoded);
        Bytes back(c.data.size());
        EXPECT_EQ(std::fread(back.data(), 1, back.size(), decoded), back.size()) << c.name;
        EXPECT_EQ(back, c.data) << c.name;
        std::fclose(in);
        std::fclose(decoded);
    }
}

TEST(LzssPack, ShrinksRepetitiveData) {
    Bytes data(70000, 'a');
    // A reference covers at most 18 bytes, and eight of them with their flag byte take 17. So 144
    // bytes become 17, about 8300 for all 70000, under the limit of 10000.
    EXPECT_LT(lzssPack(data.data(), data.size()).size(), data.size() / 7);
}

TEST(LzssBlocks, BlockPackedDataReadsBackBlockByBlock) {
    for (size_t size : {size_t(1), kLzssBlockSize, kLzssBlockSize + 1, 3 * kLzssBlockSize}) {
        Bytes data = noise(size, 11);
        for (size_t i = 0; i < size / 2; ++i) data[i] = 'z';  // some blocks pack, some are stored
        std::FILE* f = streamOf(lzssPackBlocks(data.data(), data.size()));
        Bytes out(size);
        for (size_t done = 0; done < size;) {
            long n = lzssReadBlock(f, out.data() + done, std::min(kLzssBlockSize, size - done));
            // Stops the test when a block gives nothing, as the loop would otherwise not end.
            ASSERT_GT(n, 0) << size;
            done += n;
        }
        EXPECT_EQ(out, data) << size;
        std::fclose(f);
    }
}

TEST(LzssBlocks, HeaderBitFifteenMarksAStoredBlock) {
    const struct {
        Bytes block;
        std::string expected;
    } cases[] = {
        {{0x80, 0x05, 'h', 'e', 'l', 'l', 'o'}, "hello"},
        {{0x00, 0x05, 0x1F, 'h', 'e', 'l', 'l'}, "hell"},  // 5 packed bytes: flag and 4 literals
    };
    // The header is big-endian: 0x8005 is five stored bytes, 0x0005 five packed ones. Flag 0x1F
    // announces five literals, but the block ends after four, which is no error.
    for (const auto& c : cases) {
        std::FILE* f = streamOf(c.block);
        Bytes out(16, 0);
        long n = lzssReadBlock(f, out.data(), out.size());
        ASSERT_EQ(n, long(c.expected.size()));
        EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.expected);
        std::fclose(f);
    }
}

TEST(LzssBlocks, StoredBlockLargerThanTheOutputIsRefused) {
    Bytes block = {0x80, 0x05, 'h', 'e', 'l', 'l', 'o'};
    std::FILE* f = streamOf(block);
    Bytes out(4 + 4, 0xEE);
    EXPECT_EQ(lzssReadBlock(f, out.data(), 4), -1);
    for (size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
    std::fclose(f);
}

}  // namespace
