/*
 * Checks the byte stream that messages are written to and read from, and the pool that lends such
 * streams. A stream keeps one position for reading and writing, a limit on what can be read, and a
 * failure flag that a refused operation raises and that loading or resetting clears. The tests
 * write and inspect the buffer, or load bytes and read them back, and then push past the limits.
 * The pool tests pop and push streams and check that a reused one carries nothing over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/netstream.h"

namespace {

std::vector<uint8_t> written(const tStream& s) { return {s.mData(), s.mData() + s.mPosition()}; }

}  // namespace

TEST(Stream, WritesIntegersMostSignificantByteFirst) {
    struct Case {
        const char* name;
        void (*write)(tStream&);
        std::vector<uint8_t> bytes;
    };
    // 65794 is 0x10102, so its low 16 bits give 1, 2; 0x1FE loses its top bit and gives 0xFE.
    // Dropping high bits is no failure: the flag must stay clear for these too.
    const Case cases[] = {
        {"int32 258", [](tStream& s) { s.mWriteInt32(int32_t(258)); }, {0, 0, 1, 2}},
        {"int16 keeps the low 16 bits of 65794", [](tStream& s) { s.mWriteInt16(int32_t(65794)); }, {1, 2}},
        {"int8 keeps the low 8 bits", [](tStream& s) { s.mWriteInt8(int32_t(0x1FE)); }, {0xFE}},
        {"int64", [](tStream& s) { s.mWriteInt64(int64_t(0x0102030405060708)); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"unsigned overloads", [](tStream& s) { s.mWriteInt32(uint32_t(0xFFFFFFFE)).mWriteInt16(uint32_t(7)); },
         {0xFF, 0xFF, 0xFF, 0xFE, 0, 7}},
        {"negative int16", [](tStream& s) { s.mWriteInt16(int32_t(-2)); }, {0xFF, 0xFE}},
    };
    for (const auto& c : cases) {
        tStream s(16);
        c.write(s);
        EXPECT_EQ(written(s), c.bytes) << c.name;
        EXPECT_FALSE(s.mFailed()) << c.name;
    }
}

TEST(Stream, ReadsIntegersOfEveryWidth) {
    // 4 + 2 + 1 + 8 = 15 bytes, read in that order: 0x0100 is 256, 0xFFFE is -2 as a signed 16-bit
    // value and 0x80 is -128 as a signed byte.
    const uint8_t bytes[] = {0, 0, 1, 0, 0xFF, 0xFE, 0x80, 1, 2, 3, 4, 5, 6, 7, 8};
    tStream s(32);
    s.mLoad(bytes, sizeof bytes);
    int32_t i32 = 0;
    int16_t i16 = 0;
    int8_t i8 = 0;
    int64_t i64 = 0;
    s.mReadInt32(i32).mReadInt16(i16).mReadInt8(i8).mReadInt64(i64);
    EXPECT_EQ(i32, 256);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(i64, 0x0102030405060708);
    EXPECT_EQ(s.mRemaining(), 0);
    EXPECT_FALSE(s.mFailed());
}

TEST(Stream, RefusesWidthsOtherThanOneTwoFourEight) {
    for (int width : {0, 3, 5, 7, 16, -1}) {
        tStream s(16);
        uint64_t v = 0x1122334455667788ull;
        s.mWriteInt(&v, width);
        EXPECT_TRUE(s.mFailed()) << width;
        EXPECT_EQ(s.mPosition(), 0) << width;
        const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Loading clears the flag that the refused write left, so the check below speaks for the
        // read alone.
        s.mLoad(bytes, 8);
        uint64_t out = 99;
        s.mReadInt(&out, width);
        EXPECT_TRUE(s.mFailed()) << width;
        EXPECT_EQ(s.mPosition(), 0) << width;
    }
}

TEST(Stream, WritesStringsAsCountAndBytes) {
    tStream s(500);
    s.mWriteString(iString());
    EXPECT_EQ(written(s), (std::vector<uint8_t>{0, 0}));

    s.mReset();
    s.mWriteString(iString("abc"));
    EXPECT_EQ(written(s), (std::vector<uint8_t>{0, 3, 'a', 'b', 'c'}));
}

TEST(Stream, ReadsStringsWholeWithInnerZeros) {
    struct Case {
        const char* name;
        std::vector<uint8_t> text;
    };
    std::vector<uint8_t> long200(200);
    for (size_t i = 0; i < long200.size(); ++i) long200[i] = uint8_t('a' + i % 26);
    std::vector<uint8_t> zeros = {'a', 0, 'b', 0, 0, 'c'};
    std::vector<uint8_t> zeroAt80(161, 'x');
    // Indexes 79 and 80 are the last byte of one 80-byte piece and the first of the next; 160 is
    // the single byte of a third.
    zeroAt80[79] = 0;
    zeroAt80[80] = 0;
    zeroAt80[160] = 0;
    const Case cases[] = {{"empty", {}}, {"200 bytes", long200}, {"inner zeros", zeros}, {"zeros at piece ends", zeroAt80}};
    for (const auto& c : cases) {
        tStream s(500);
        s.mWriteInt16(int32_t(c.text.size()));
        if (!c.text.empty()) s.mWriteBytes(c.text.data(), int32_t(c.text.size()));
        int32_t length = s.mPosition();
        std::vector<uint8_t> copy(s.mData(), s.mData() + length);
        s.mLoad(copy.data(), length);
        iString out("old text");
        s.mReadString(out);
        ASSERT_EQ(out.length(), int32_t(c.text.size())) << c.name;
        if (c.text.empty()) {
            // An empty string has null text, so users of text() must allow for it; the old
            // contents must be gone as well.
            EXPECT_EQ(out.text(), nullptr) << c.name;
        } else {
            EXPECT_EQ(std::memcmp(out.text(), c.text.data(), c.text.size()), 0) << c.name;
            EXPECT_EQ(out.text()[out.length()], 0) << c.name;
        }
        EXPECT_FALSE(s.mFailed()) << c.name;
        EXPECT_EQ(s.mRemaining(), 0) << c.name;
    }
}

TEST(Stream, ReadsPastTheLoadedDataGiveZerosAndTheFlag) {
    // Each read has one byte fewer than it needs; the buffer beyond holds non-zero bytes
    // from an earlier message, which must never be read.
    struct Case {
        const char* name;
        int32_t loaded;
        bool (*read)(tStream&);  // true when the value read is zero
    };
    const Case cases[] = {
        {"int8", 0, [](tStream& s) { uint8_t v = 1; s.mReadInt8(v); return v == 0; }},
        {"int16", 1, [](tStream& s) { int16_t v = 1; s.mReadInt16(v); return v == 0; }},
        {"int32", 3, [](tStream& s) { int32_t v = 1; s.mReadInt32(v); return v == 0; }},
        {"int64", 7, [](tStream& s) { int64_t v = 1; s.mReadInt64(v); return v == 0; }},
        {"bytes", 4, [](tStream& s) {
             uint8_t v[5] = {1, 1, 1, 1, 1};
             s.mReadBytes(v, 5);
             return v[0] == 0 && v[4] == 0;
         }},
        {"string count", 1, [](tStream& s) { iString v("x"); s.mReadString(v); return v.length() == 0; }},
    };
    for (const auto& c : cases) {
        tStream s(16);
        const uint8_t old[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        s.mLoad(old, 16);
        // Loading 16 bytes and then fewer puts 9s behind the new limit. The int16 case has 1 of
        // the 2 bytes it needs: a result of 0 rather than 0x0909 shows that the stale byte was not
        // used.
        s.mLoad(old, c.loaded);
        EXPECT_TRUE(c.read(s)) << c.name;
        EXPECT_TRUE(s.mFailed()) << c.name;
        EXPECT_LE(s.mPosition(), s.mLimit()) << c.name;
        // The flag stays until the stream is loaded or reset again.
        uint8_t more = 1;
        s.mReadInt8(more);
        EXPECT_TRUE(s.mFailed()) << c.name;
    }
}

TEST(Stream, StringCountBeyondTheDataTakesOnlyWhatIsLoaded) {
    // The count says 65535 but 8 bytes follow it. The read takes those 8, stops at position 10 and
    // raises the flag, so a caller gets text and must still check mFailed().
    const uint8_t bytes[10] = {0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    tStream s(500);
    s.mLoad(bytes, 10);
    iString out;
    s.mReadString(out);
    EXPECT_TRUE(s.mFailed());
    ASSERT_EQ(out.length(), 8);
    EXPECT_STREQ(out.text(), "abcdefgh");
    EXPECT_EQ(s.mPosition(), 10);
}

TEST(Stream, LoadTakesAtMostTheCapacity) {
    std::vector<uint8_t> bytes(501, 7);
    tNetStream s;
    s.mLoad(bytes.data(), 500);
    EXPECT_EQ(s.mRemaining(), 500);
    EXPECT_FALSE(s.mFailed());

    // One byte over the capacity of 500 refuses the whole load; not even the first 500 bytes stay
    // readable.
    s.mLoad(bytes.data(), 501);
    EXPECT_TRUE(s.mFailed());
    EXPECT_EQ(s.mRemaining(), 0);
    uint8_t v = 1;
    s.mReadInt8(v);
    EXPECT_EQ(v, 0);
}

TEST(Stream, WritesPastTheCapacitySetTheFlagAndWriteNothing) {
    tNetStream s;
    std::vector<uint8_t> bytes(498, 1);
    s.mWriteBytes(bytes.data(), 498);
    // 498 + 4 = 502 passes the capacity of 500, so none of the four bytes is written and the
    // position stays. The flag does not block later writes: the two bytes below still fit and end
    // at 500.
    s.mWriteInt32(int32_t(5));
    EXPECT_TRUE(s.mFailed());
    EXPECT_EQ(s.mPosition(), 498);
    s.mWriteInt16(int32_t(5));  // fits: the position still tells the length written
    EXPECT_EQ(s.mPosition(), 500);

    s.mReset();
    EXPECT_FALSE(s.mFailed());
    std::vector<uint8_t> text(600, 'x');
    // The zero ends the C string, leaving 599 characters; with the two count bytes that makes 601,
    // more than the buffer holds.
    text.back() = 0;
    s.mWriteString(iString(reinterpret_cast<const char*>(text.data())));
    EXPECT_TRUE(s.mFailed());
    EXPECT_LE(s.mPosition(), 500);
}

TEST(Stream, SetPositionStaysInsideTheBuffer) {
    tStream s(10);
    s.mSetPosition(10);
    EXPECT_EQ(s.mPosition(), 10);
    EXPECT_FALSE(s.mFailed());
    for (int32_t p : {11, -1}) {
        s.mSetPosition(p);
        EXPECT_EQ(s.mPosition(), 10);
        EXPECT_TRUE(s.mFailed());
    }
}

TEST(StreamPool, LendsAThousandStreamsThenNull) {
    tStreamPool pool;
    std::vector<tNetStream*> lent;
    for (int i = 0; i < 1000; ++i) {
        tNetStream* s = pool.pop();
        ASSERT_NE(s, nullptr) << i;
        lent.push_back(s);
    }
    // An exhausted pool answers null instead of making more, so callers have to check the result
    // of pop().
    EXPECT_EQ(pool.pop(), nullptr);
    EXPECT_EQ(pool.freeCount(), 0);
    for (tNetStream* s : lent) pool.push(s);
    EXPECT_EQ(pool.freeCount(), 1000);
}

TEST(StreamPool, APoppedStreamIsResetAndNotAddressed) {
    tStreamPool pool;
    tNetStream* s = pool.pop();
    const uint8_t bytes[3] = {1, 2, 3};
    s->mLoad(bytes, 3);
    uint8_t v;
    // Three bytes are loaded and four are read, so the stream goes back with its flag set, its
    // position moved and its limit at 3.
    s->mReadInt8(v).mReadInt8(v).mReadInt8(v).mReadInt8(v);
    s->fAddress.fKind = kAddressExplicit;
    pool.push(s);
    tNetStream* again = pool.pop();
    // The pool must hand back the very stream just returned; with another one the checks below
    // would prove nothing.
    ASSERT_EQ(again, s);
    EXPECT_EQ(again->mPosition(), 0);
    EXPECT_EQ(again->mLimit(), 500);
    EXPECT_FALSE(again->mFailed());
    EXPECT_EQ(again->fAddress.fKind, kAddressNone);
    pool.push(again);
}

TEST(StreamPool, APoppedStreamCarriesNoRoutingOfItsLastUse) {
    tStreamPool pool;
    tNetStream* s = pool.pop();
    s->fKind = 3;
    s->fFrom = 7;
    s->fSession = 9;
    s->fTo = 11;
    s->fSequence = 13;
    s->fChannelSequence = 200;
    s->fDueTime = 12345;
    s->fTriesLeft = 4;
    pool.push(s);
    tNetStream* again = pool.pop();
    ASSERT_EQ(again, s);
    EXPECT_EQ(again->fKind, 0);
    EXPECT_EQ(again->fFrom, 0);
    EXPECT_EQ(again->fSession, 0);
    EXPECT_EQ(again->fTo, 0);
    EXPECT_EQ(again->fSequence, 0);
    EXPECT_EQ(again->fChannelSequence, 0);
    EXPECT_EQ(again->fDueTime, 0u);
    EXPECT_EQ(again->fTriesLeft, 0);
    pool.push(again);
}

#ifndef NDEBUG
TEST(StreamPoolDeathTest, ASecondReturnStopsADebugBuild) {
    tBuffer<tNetStream, 4> pool;
    tNetStream* s = pool.pop();
    pool.push(s);
    // EXPECT_DEATH runs the second push in a child process and matches the text on its standard
    // error; the pool in this process is unchanged by it.
    EXPECT_DEATH(pool.push(s), "given back twice");
}
#else
TEST(StreamPool, ASecondReturnIsRefused) {
    tBuffer<tNetStream, 4> pool;
    tNetStream* s = pool.pop();
    pool.push(s);
    pool.push(s);
    // 4 and not 5: had the second push entered the stream again, two later pops could lend the
    // same object.
    EXPECT_EQ(pool.freeCount(), 4);
}
#endif

TEST(StreamPool, ASmallerPoolLendsOnlyItsOwnObjects) {
    // The template argument is the upper bound and the constructor argument the number lent: 3 of
    // 8 here, while 100 is cut down to 8 below.
    tBuffer<tNetStream, 8> pool(3);
    EXPECT_EQ(pool.capacity(), 3);
    tNetStream* lent[3] = {pool.pop(), pool.pop(), pool.pop()};
    EXPECT_EQ(pool.pop(), nullptr) << "three and no more";
    for (tNetStream* s : lent) pool.push(s);
    EXPECT_EQ(pool.freeCount(), 3);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((tBuffer<tNetStream, 8>(100).capacity()), 8) << "never more than the standard size";
}

TEST(NetAddress, CopiesEveryField) {
    tNetAddress a;
    a.fKind = kAddressExplicit;
    a.fLength = 16;
    for (int i = 0; i < tNetAddress::kAreaSize; ++i) a.fArea[i] = uint8_t(i + 1);
    tNetAddress b = a;
    EXPECT_TRUE(a == b);
    // Byte 31 held 32 and lies beyond fLength, which is 16: equality covers the whole area, not
    // just that length.
    b.fArea[31] = 0;
    EXPECT_FALSE(a == b);
}
