/*
 * Checks the framing of messages for a byte line, in both directions. The encoder puts a 0xFF mark
 * at each end, adds a CRC-16 check value and escapes bytes that would look like marks or escapes;
 * the receiver takes one byte at a time and delivers a message when a closing mark completes a
 * valid frame. frame() and feed() wrap the two directions, so a test can build a line from frames,
 * damage it and compare what comes out.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "net/kiss.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes frame(const Bytes& message) {
    tKISS kiss;
    Bytes out(tKISS::kMaxFrame + 16);
    int32_t n = 0;
    kiss.encode(message.data(), int32_t(message.size()), out.data(), int32_t(out.size()), &n);
    out.resize(size_t(n));
    return out;
}

/** Every message the receiver delivers while it is fed the bytes one by one. */
std::vector<Bytes> feed(tKISS& kiss, const Bytes& bytes) {
    std::vector<Bytes> messages;
    uint8_t out[tKISS::kMaxMessage];
    for (uint8_t b : bytes) {
        // Starts at -1 so that a putByte which leaves the length unset fails the check below; 0
        // means no message was completed by this byte.
        int32_t n = -1;
        kiss.putByte(b, out, sizeof out, &n);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, tKISS::kMaxMessage);
        if (n > 0) messages.emplace_back(out, out + n);
    }
    return messages;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

// These are the known values of CRC-16/XMODEM, which starts from 0, so an empty input gives 0.
TEST(CrcXmodem16, MatchesTheCheckValues) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(CrcXmodem16(digits, 9), 0x31C3);
    EXPECT_EQ(CrcXmodem16(digits, 0), 0);
    Bytes ones(500, 0xFF);
    EXPECT_EQ(CrcXmodem16(ones.data(), 500), 0x6C78);
}

// 0xFF goes out as FE FC and 0xFE as FE FD, so a bare 0xFF in the line is a mark. The check value
// is computed before escaping and is then escaped like the message.
TEST(KissEncode, EscapesMarksAndEscapesInMessageAndCheckValue) {
    // 01 FE FF 02 has the check value AD 5A.
    EXPECT_EQ(frame({0x01, 0xFE, 0xFF, 0x02}),
              (Bytes{0xFF, 0x01, 0xFE, 0xFD, 0xFE, 0xFC, 0x02, 0xAD, 0x5A, 0xFF}));
    // 00 78 has the check value FF 9F: its high byte goes out escaped.
    EXPECT_EQ(frame({0x00, 0x78}), (Bytes{0xFF, 0x00, 0x78, 0xFE, 0xFC, 0x9F, 0xFF}));
}

// Each 0xFF takes two bytes: 500 * 2, plus two check bytes that need no escape, plus two marks, is
// 1004. The check value therefore sits at 1001 and 1002.
TEST(KissEncode, FiveHundredMarksFrameToTenHundredFourBytes) {
    Bytes f = frame(Bytes(500, 0xFF));
    ASSERT_EQ(f.size(), 1004u);
    EXPECT_EQ(f[1001], 0x6C);
    EXPECT_EQ(f[1002], 0x78);
    tKISS kiss;
    auto got = feed(kiss, f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Bytes(500, 0xFF));
}

TEST(KissEncode, LeavesOutWhatDoesNotFit) {
    tKISS kiss;
    const uint8_t message[] = {1, 2, 3};
    // The fourth byte is a guard beyond the capacity of 3 passed below; a whole frame would need
    // at least 7 bytes.
    uint8_t out[4] = {0, 0, 0, 0xAA};
    int32_t n = 0;
    kiss.encode(message, 3, out, 3, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(out[3], 0xAA);
    kiss.encode(message, 3, out, 0, &n);
    EXPECT_EQ(n, 0);
}

TEST(KissReceive, DeliversOnlyWholeCheckedFrames) {
    Bytes a = frame({'a', 'b', 'c'});
    Bytes b = frame({0xFE, 0xFF, 0x00});
    Bytes shared = join({a, Bytes(b.begin() + 1, b.end())});  // one mark ends a and starts b
    Bytes flipped = a;
    // Index 2 is 'b', which becomes 'f'. Neither is a mark or an escape, so the check value alone
    // has to reject the frame.
    flipped[2] ^= 0x04;
    Bytes badEscape = {0xFF, 'a', 0xFE, 0x41, 'b', 0x00, 0x00, 0xFF};
    Bytes overLong = {0xFF};
    overLong.insert(overLong.end(), 1100, 0x11);
    overLong.push_back(0xFF);
    // 1004 plain bytes and a right check value fit in the collector but are no message.
    Bytes big(1004, 0x21);
    uint16_t bigCheck = CrcXmodem16(big.data(), int32_t(big.size()));
    Bytes tooBig = join({{0xFF}, big, {uint8_t(bigCheck >> 8), uint8_t(bigCheck)}, {0xFF}});
    // Both check bytes must be below 0xFE because this frame is built by hand without escaping;
    // otherwise it would be dropped for a reason other than its length.
    ASSERT_LE(bigCheck >> 8, 0xFD);
    ASSERT_LE(bigCheck & 0xFF, 0xFD);
    Bytes highFF = frame({0x00, 0x78});

    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Bytes> delivered;
    };
    // FF 00 00 FF is a telling case: 0 is the right check value for an empty message, so it is the
    // length rule that drops it.
    const Case cases[] = {
        {"noise before the first mark", join({{'n', 'o', 0x12, 0x34}, a}), {{'a', 'b', 'c'}}},
        {"a frame with no mark before it", Bytes(a.begin() + 1, a.end()), {}},
        {"two frames share a mark", shared, {{'a', 'b', 'c'}, {0xFE, 0xFF, 0x00}}},
        {"FF FF carries nothing", {0xFF, 0xFF, 0xFF}, {}},
        {"two bytes are too short for a message", {0xFF, 0x00, 0x00, 0xFF}, {}},
        {"a flipped bit fails the check", flipped, {}},
        {"a flipped frame does not hurt the next", join({flipped, a}), {{'a', 'b', 'c'}}},
        {"an escape before another byte loses both", badEscape, {}},
        {"an over-long frame is dropped", join({overLong, a}), {{'a', 'b', 'c'}}},
        {"a checked message over 500 bytes is dropped", tooBig, {}},
        {"a check value with high byte FF", highFF, {{0x00, 0x78}}},
    };
    for (const auto& c : cases) {
        tKISS kiss;
        EXPECT_EQ(feed(kiss, c.bytes), c.delivered) << c.name;
    }
}

TEST(KissReceive, DropsAMessageLongerThanTheOutput) {
    tKISS kiss;
    Bytes f = frame({1, 2, 3, 4});
    uint8_t out[3];
    int32_t n = 0;
    for (uint8_t b : f) kiss.putByte(b, out, 3, &n);
    EXPECT_EQ(n, 0);
}

TEST(KissReceive, RandomMessagesSurviveTheRoundTrip) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 40; ++round) {
        std::vector<Bytes> messages;
        Bytes line;
        for (int m = 0; m < 5; ++m) {
            // Lengths run from 1 to 500. An empty message is left out because the receiver would
            // never deliver it.
            Bytes msg(1 + rng() % 500);
            // Marks and escapes are common in the mix, so escaping is well exercised.
            for (auto& b : msg) b = rng() % 4 == 0 ? uint8_t(0xFC + rng() % 4) : uint8_t(rng());
            messages.push_back(msg);
            Bytes f = frame(msg);
            // Frames share their marks every other time.
            line.insert(line.end(), f.begin() + (m % 2 == 1 && !line.empty() ? 1 : 0), f.end());
        }
        // One receiver takes all five frames in a row, of which the second and fourth came without
        // their opening mark.
        tKISS kiss;
        EXPECT_EQ(feed(kiss, line), messages) << round;
    }
}
