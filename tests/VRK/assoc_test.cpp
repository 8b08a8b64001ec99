/*
 * Checks a sorted table of string keys with data blocks of one size per table, first in memory and
 * then in its file form. Most tests own their table through Table, change it by the assoc
 * functions and compare the key order with keysOf. The file tests save to temporary streams and
 * read the bytes back with contentsOf, or build damaged input with header and withKeys and feed it
 * through streamOf. Calls report success as 0 and refusal as -1, and a refused load must still
 * leave a table that can be freed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "VRK/assoc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the keys into strings, so the result stays valid when the table is changed or freed
// afterwards.
std::vector<std::string> keysOf(const AssocArray& t) {
    std::vector<std::string> keys;
    for (int i = 0; i < t.count; ++i) keys.emplace_back(t.entries[i].key);
    return keys;
}

// The rewind puts the reader at the first byte and is also what C requires between writing and
// reading one stream. The caller closes the stream.
std::FILE* streamOf(const Bytes& bytes) {
    std::FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Takes the length from the current position, so it must be called straight after the last write.
// It leaves the position at the end, and a second read needs another rewind.
Bytes contentsOf(std::FILE* f) {
    long n = std::ftell(f);
    std::rewind(f);
    Bytes out(n);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    return out;
}

/** A table of keys without data, freed at the end of the test. */
struct Table {
    AssocArray t;
    // Uses EXPECT because a fatal ASSERT returns from the function, which a constructor does not
    // allow.
    explicit Table(int capacity = 0, int dataSize = 0, const AssocCallbacks* cb = nullptr) {
        EXPECT_EQ(assocInit(&t, capacity, dataSize, cb), 0);
    }
    // UntaggedTablesAreRefused frees its table by hand before this runs, so assocFree has to
    // accept a table whose tag is already 0.
    ~Table() { assocFree(&t); }
};

TEST(AssocArray, KeysIgnoreCaseAndAPresentKeyIsNotInsertedAgain) {
    Table a;
    ASSERT_EQ(assocInsert(&a.t, "root", nullptr), 0);
    EXPECT_EQ(assocInsert(&a.t, "ROOT", nullptr), -1);
    EXPECT_EQ(a.t.count, 1);
    EXPECT_EQ(assocFind(&a.t, "Root"), 0);
    EXPECT_EQ(assocFind(&a.t, "roo"), -1);
}

// The underscore (0x5F) lies between the upper-case and lower-case letters in ASCII, so it comes
// first only when keys are folded to lower case. Seven keys go in and six come out, because "A"
// repeats "a".
TEST(AssocArray, KeysStayInFoldedOrderWithUnderscoreBeforeLetters) {
    Table a;
    for (const char* k : {"b", "AB", "A_B", "a", "Zeta", "_x", "A"}) assocInsert(&a.t, k, nullptr);
    EXPECT_EQ(keysOf(a.t), (std::vector<std::string>{"_x", "a", "A_B", "AB", "b", "Zeta"}));
    EXPECT_LT(assocCompareKeys("A_B", "AB"), 0);
}

// Each growth gives 2 x capacity + 2: 0 becomes 2, the third key makes it 6 and the seventh makes
// it 14.
TEST(AssocArray, CapacityGrowsTwiceAndTwoFromZero) {
    Table a;
    std::vector<int> capacities;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(assocInsert(&a.t, std::string(1, char('a' + i)).c_str(), nullptr), 0);
        // Records a capacity only when it differs from the last one, which leaves the growth
        // steps.
        if (capacities.empty() || capacities.back() != a.t.capacity) capacities.push_back(a.t.capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int>{2, 6, 14}));
}

TEST(AssocArray, DeletingTheOnlyEntryEmptiesTheTable) {
    Table a;
    assocInsert(&a.t, "only", nullptr);
    EXPECT_EQ(assocDelete(&a.t, "ONLY"), 0);
    EXPECT_EQ(a.t.count, 0);
    EXPECT_EQ(assocFind(&a.t, "only"), -1);
    EXPECT_EQ(assocDelete(&a.t, "only"), -1);
}

// Each key carries its own value as text, so an entry whose data did not move along with its key
// shows up as a mismatch, such as "k3" holding 9.
TEST(AssocArray, InsertAndDeleteKeepDataWithTheirKeys) {
    Table a(0, sizeof(int));
    for (int v : {5, 1, 9, 3}) {
        std::string key = "k" + std::to_string(v);
        ASSERT_EQ(assocInsert(&a.t, key.c_str(), &v), 0);
    }
    assocDelete(&a.t, "k5");
    ASSERT_EQ(keysOf(a.t), (std::vector<std::string>{"k1", "k3", "k9"}));
    for (int i = 0; i < a.t.count; ++i) {
        int v;
        // Copied out bytewise, so the test assumes no alignment for the data block.
        std::memcpy(&v, a.t.entries[i].data, sizeof v);
        EXPECT_EQ("k" + std::to_string(v), a.t.entries[i].key);
    }
}

// The search starts at -1 and is then given the last index found. "DISKS" has the prefix but goes
// on with a letter, so it is no variant, while a space or a slash after the prefix is accepted.
TEST(AssocArray, FindPrefixedWalksTheQualifiedVariants) {
    Table a;
    for (const char* k : {"DISK", "DISK (A)", "DISK/TL", "DISKS", "DISC"}) assocInsert(&a.t, k, nullptr);
    std::vector<std::string> found;
    for (int i = assocFindPrefixed(&a.t, "disk", -1); i >= 0; i = assocFindPrefixed(&a.t, "disk", i))
        found.emplace_back(a.t.entries[i].key);
    EXPECT_EQ(found, (std::vector<std::string>{"DISK", "DISK (A)", "DISK/TL"}));
}

TEST(AssocArray, UntaggedTablesAreRefused) {
    AssocArray t{};
    EXPECT_EQ(assocInsert(&t, "a", nullptr), -1);
    EXPECT_EQ(assocFind(&t, "a"), -1);
    EXPECT_EQ(assocResize(&t, 4), -1);
    Table a;
    assocInsert(&a.t, "x", nullptr);
    assocFree(&a.t);
    EXPECT_EQ(a.t.tag, 0u);
    EXPECT_EQ(assocFind(&a.t, "x"), -1);
}

// The count itself, 3, is the smallest capacity accepted, and no key is lost at that size.
TEST(AssocArray, ResizeBelowTheCountFails) {
    Table a;
    for (const char* k : {"a", "b", "c"}) assocInsert(&a.t, k, nullptr);
    EXPECT_EQ(assocResize(&a.t, 2), -1);
    EXPECT_EQ(assocResize(&a.t, 3), 0);
    EXPECT_EQ(keysOf(a.t).size(), 3u);
}

TEST(AssocArray, CopyHoldsItsOwnEntries) {
    Table a(4, 2);
    assocInsert(&a.t, "one", "1");
    assocInsert(&a.t, "two", "2");
    // Left uninitialised, since assocCopy sets it up; it is no Table, so the test must free it
    // itself.
    AssocArray b;
    ASSERT_EQ(assocCopy(&b, &a.t), 0);
    assocDelete(&a.t, "one");
    EXPECT_EQ(keysOf(b), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(b.capacity, 4);
    // Two bytes are compared because each block holds the digit and its terminating zero.
    EXPECT_EQ(std::memcmp(b.entries[1].data, "2", 2), 0);
    assocFree(&b);
}

TEST(AssocFile, SavesFieldsBigEndianInKeyOrder) {
    Table a(3, 2);
    assocInsert(&a.t, "b", "\x01\x02");
    assocInsert(&a.t, "A", "\x03\x04");
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(assocSave(f, &a.t, nullptr), 0);
    // Sixteen header bytes hold count 2, capacity 3, data size 2 and a zero field. Each entry
    // follows as key length, key and data, with the key's case kept.
    Bytes expected = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0,
                      1, 'A', 3, 4, 1, 'b', 1, 2};
    EXPECT_EQ(contentsOf(f), expected);
    std::fclose(f);
}

/** Data blocks of four 32-bit values, kept big-endian in the file. */
int saveBig(std::FILE* f, const void* data, int size, void* user) {
    // The user pointer is the test's call counter, so both callbacks need a non-null int.
    ++*static_cast<int*>(user);
    const auto* v = static_cast<const uint32_t*>(data);
    for (int i = 0; i < size / 4; ++i) {
        // Shifting the value gives the same byte order on any host.
        uint8_t raw[] = {uint8_t(v[i] >> 24), uint8_t(v[i] >> 16), uint8_t(v[i] >> 8), uint8_t(v[i])};
        if (std::fwrite(raw, 1, 4, f) != 4) return -1;
    }
    return 0;
}
int loadBig(std::FILE* f, void* data, int size, void* user) {
    ++*static_cast<int*>(user);
    auto* v = static_cast<uint32_t*>(data);
    for (int i = 0; i < size / 4; ++i) {
        uint8_t raw[4];
        if (std::fread(raw, 1, 4, f) != 4) return -1;
        // The top byte is widened to unsigned first, because as an int a value of 0x80 or more
        // would be shifted into the sign bit.
        v[i] = (uint32_t(raw[0]) << 24) | (raw[1] << 16) | (raw[2] << 8) | raw[3];
    }
    return 0;
}

TEST(AssocFile, SixteenByteBlocksRoundTripThroughTheCallbacks) {
    AssocCallbacks cb;
    cb.saveFile = saveBig;
    cb.loadFile = loadBig;
    Table a(0, 16, &cb);
    const uint32_t first[4] = {1, 0x01020304, 0xFFFFFFFF, 7};
    const uint32_t second[4] = {9, 8, 7, 6};
    assocInsert(&a.t, "FIRST", first);
    assocInsert(&a.t, "SECOND", second);
    std::FILE* f = std::tmpfile();
    int calls = 0;
    ASSERT_EQ(assocSave(f, &a.t, &calls), 0);
    EXPECT_EQ(calls, 2);
    Bytes raw = contentsOf(f);
    // The index skips the 16 header bytes, the length byte, the five letters of the key and the
    // first 4-byte field, which gives 26.
    EXPECT_EQ(raw[16 + 1 + 5 + 4], 0x01);  // big-endian second field of FIRST

    std::rewind(f);
    Table b(0, 16, &cb);
    ASSERT_EQ(assocLoad(f, &b.t, &calls), 0);
    // The counter runs on from the two saves, so two loads bring it to 4.
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(keysOf(b.t), keysOf(a.t));
    EXPECT_EQ(std::memcmp(b.t.entries[0].data, first, 16), 0);
    EXPECT_EQ(std::memcmp(b.t.entries[1].data, second, 16), 0);

    // Without a load callback the same blocks come back raw, as the file holds them.
    std::rewind(f);
    Table c(0, 16);
    ASSERT_EQ(assocLoad(f, &c.t, nullptr), 0);
    EXPECT_EQ(std::memcmp(c.t.entries[0].data, raw.data() + 16 + 1 + 5, 16), 0);
    std::fclose(f);
}

TEST(AssocFile, EntriesWithoutDataSaveZeros) {
    Table a(0, 3);
    assocInsert(&a.t, "k", nullptr);
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(assocSave(f, &a.t, nullptr), 0);
    Bytes raw = contentsOf(f);
    EXPECT_EQ(Bytes(raw.end() - 3, raw.end()), Bytes(3, 0));
    std::fclose(f);
}

// A key length is stored in one byte, so 255 is the longest that fits and 256 is refused.
TEST(AssocFile, KeysTheFormatCannotHoldAreNotSaved) {
    for (const std::string& key : {std::string(256, 'k'), std::string("line\nfeed")}) {
        Table a;
        assocInsert(&a.t, key.c_str(), nullptr);
        std::FILE* f = std::tmpfile();
        EXPECT_EQ(assocSave(f, &a.t, nullptr), -1);
        std::fclose(f);
    }
}

TEST(AssocFile, WriteFailureIsReported) {
    Table a;
    assocInsert(&a.t, "k", nullptr);
    std::FILE* f = std::fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    // Without buffering the write fails inside assocSave; a buffered one could seem to succeed
    // until the stream is closed.
    std::setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(assocSave(f, &a.t, nullptr), -1);
    std::fclose(f);
}

// The unsigned cast lets negative fields be written as their bit pattern, so -1 becomes four 0xFF
// bytes.
Bytes header(int32_t count, int32_t capacity, int32_t dataSize) {
    Bytes b;
    for (int32_t v : {count, capacity, dataSize, 0x12345678})
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(uint32_t(v) >> s));
    return b;
}

// Writes the keys exactly in the order given, without sorting or checking, so that invalid files
// can be built. No data follows a key, which matches a data size of 0.
Bytes withKeys(Bytes b, std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) {
        b.push_back(uint8_t(k.size()));
        b.insert(b.end(), k.begin(), k.end());
    }
    return b;
}

TEST(AssocFile, DamagedFilesAreRefused) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"short header", Bytes(10, 0)},
        {"count above capacity", withKeys(header(2, 1, 0), {"a", "b"})},
        {"keys out of order", withKeys(header(2, 2, 0), {"b", "a"})},
        {"repeated key", withKeys(header(2, 2, 0), {"a", "A"})},
        {"missing entries", withKeys(header(3, 3, 0), {"a"})},
        {"key with a line feed", withKeys(header(1, 1, 0), {"a\nb"})},
        {"key with a zero byte", withKeys(header(1, 1, 0), {std::string("a\0b", 3)})},
        {"negative count", header(-1, 0, 0)},
        {"huge capacity", header(0, 0x7FFFFFFF, 0)},
        {"huge data size", withKeys(header(1, 1, 0x7FFFFFFF), {"a"})},
    };
    for (const auto& c : cases) {
        Table a;
        std::FILE* f = streamOf(c.file);
        EXPECT_EQ(assocLoad(f, &a.t, nullptr), -1) << c.name;
        // The destructor still frees the table after the refused load, so its count must stay
        // within its capacity.
        EXPECT_LE(a.t.count, a.t.capacity) << c.name;
        std::fclose(f);
    }
}

// "b" after "c" breaks the order at the third entry, so loading stops with two entries kept.
TEST(AssocFile, EntriesBeforeADamagedOneStay) {
    Table a;
    std::FILE* f = streamOf(withKeys(header(3, 4, 0), {"a", "c", "b"}));
    EXPECT_EQ(assocLoad(f, &a.t, nullptr), -1);
    EXPECT_EQ(keysOf(a.t), (std::vector<std::string>{"a", "c"}));
    std::fclose(f);
}

// Loading replaces the old content and takes the data size from the file, here 5 in place of 0.
// The nonzero fourth header field does not prevent success.
TEST(AssocFile, AnEmptyFileTableLoadsEmpty) {
    Table a;
    assocInsert(&a.t, "old", nullptr);
    std::FILE* f = streamOf(header(0, 0, 5));
    EXPECT_EQ(assocLoad(f, &a.t, nullptr), 0);
    EXPECT_EQ(a.t.count, 0);
    EXPECT_EQ(a.t.dataSize, 5);
    std::fclose(f);
}

}  // namespace
