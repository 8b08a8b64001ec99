/*
 * Drives the growable arrays through insertion, removal, growth, copying and search, and compares
 * counts, capacities and contents with values worked out by hand. Plain value arrays come first,
 * then arrays with shared data, counted pointers and sorted objects. The sorted arrays take their
 * order from keyOf, which ByName and ByValue override to expose one key of a Keyed item, so one
 * item type serves both orders. The counted-pointer test reads Tracked's static counters and
 * therefore resets them before it creates anything.
 */
#include <gtest/gtest.h>

#include "core/arrays.h"
#include "tests/core/tracked.h"

namespace {

struct Point16 {
    int16_t x;
    int16_t y;
};

// Reduces an array to its x values so that one comparison covers count and order; y is dropped, so
// a difference in y alone goes unnoticed.
std::vector<int16_t> xs(const Array<Point16>& array) {
    std::vector<int16_t> out;
    for (int i = 0; i < array.count(); ++i) out.push_back(array[i].x);
    return out;
}

/** A keyed test item and the sorted arrays over its two keys. */
class Keyed : public SmartObject {
public:
    Keyed(const char* name, int16_t value) : nameKey(name), valueKey(value) {}
    CharSortKey nameKey;
    ShortSortKey valueKey;
};

class ByName : public SortedArray {
public:
    ByName() : SortedArray(5) {}
    // The cast is unchecked, so only Keyed items may be put in. The key is returned by reference
    // and has to live inside the item, not in a local.
    const SortKey& keyOf(SmartObject* item) const override { return static_cast<Keyed*>(item)->nameKey; }
};

class ByValue : public SortedArray {
public:
    ByValue() : SortedArray(5) {}
    const SortKey& keyOf(SmartObject* item) const override { return static_cast<Keyed*>(item)->valueKey; }
};

}  // namespace

TEST(ObjectArray, InsertsClampRemovesIgnoreOutOfRangeAndFindGivesTheFirst) {
    Array<Point16> array(3);
    array.append({1, 0});
    array.insertAt({3, 0}, 1000);  // far above the count: appends
    array.insertAt({2, 0}, 1);
    array.insertAt({0, 0}, 0);
    EXPECT_EQ(xs(array), (std::vector<int16_t>{0, 1, 2, 3}));
    // With a step of 3 the first append gives room for 3, and the fourth element takes it to 6.
    EXPECT_EQ(array.capacity(), 6);  // grown twice by exactly the grow step

    array.append({1, 0});
    // x = 1 now stands at index 1 and index 4; the search runs from the front and gives 1.
    EXPECT_EQ(array.find({1, 0}), 1);
    EXPECT_EQ(array.find({9, 0}), -1);

    array.removeAt(4);  // the last: only the count drops
    // Index 4 is now one past the end, and -1 is below the start: both calls must leave the four
    // elements alone.
    array.removeAt(4);
    array.removeAt(-1);
    array.removeAt(1);
    EXPECT_EQ(xs(array), (std::vector<int16_t>{0, 2, 3}));
    EXPECT_EQ(array.capacity(), 6);
}

TEST(ObjectArray, CopyHoldsItsOwnBytes) {
    Array<Point16> array(2);
    for (int16_t i = 0; i < 5; ++i) array.append({i, i});
    ObjectArray copy(array);
    EXPECT_EQ(copy.count(), 5);
    // The source grew in steps of 2 to a capacity of 6; the copy is sized to the 5 elements it
    // holds.
    EXPECT_EQ(copy.capacity(), 5);
    array[0].x = 42;
    EXPECT_EQ(static_cast<Point16*>(copy.elementAt(0))->x, 0);
}

TEST(ObjectArray, RefusesToGrowBeyondSixteenBits) {
    Array<uint8_t> array(1000);
    // The values wrap at 256, which does no harm because only the success of the append and the
    // count matter here.
    for (int i = 0; i < ObjectArray::kMaxCount; ++i) ASSERT_TRUE(array.append(uint8_t(i)));
    EXPECT_FALSE(array.append(0));
    EXPECT_EQ(array.count(), ObjectArray::kMaxCount);
}

TEST(ObjectArray, AppendingAllAtOnceEndsAsAppendingOneByOne) {
    // (grow step, elements there first, elements appended): counts, capacities and bytes as
    // the single appends give them, from empty, from part-full and from full arrays.
    struct Case {
        int16_t step;
        int16_t before;
        // The cases sit around the growth edges. Step 5 with 3 + 2 fills the block exactly and
        // stays at 5, while 3 + 3 needs a second block and ends at 10. From empty, 17 elements end
        // at 20, and with step 3 a full array of 6 plus 7 makes 13 elements in a capacity of 15.
        int16_t added;
    } cases[] = {{5, 0, 0}, {5, 0, 1}, {5, 0, 5}, {5, 0, 17}, {5, 3, 2}, {5, 3, 3}, {3, 6, 7}, {1, 2, 4}};
    for (const Case& c : cases) {
        Array<Point16> single(c.step), whole(c.step);
        for (int16_t i = 0; i < c.before; ++i) {
            single.append({i, 1});
            whole.append({i, 1});
        }
        std::vector<Point16> added;
        // Appended values start at 100 so that xs can tell them from the earlier ones, which count
        // from 0.
        for (int16_t i = 0; i < c.added; ++i) added.push_back({int16_t(100 + i), 2});
        for (const Point16& p : added) single.append(p);
        EXPECT_EQ(whole.appendAll(added.data(), c.added), c.added);
        EXPECT_EQ(xs(whole), xs(single)) << c.step << " " << c.before << " " << c.added;
        EXPECT_EQ(whole.capacity(), single.capacity()) << c.step << " " << c.before << " " << c.added;
    }
    // A full array takes what fits.
    Array<uint8_t> big(1000);
    std::vector<uint8_t> bytes(ObjectArray::kMaxCount + 5, 7);
    // The return value is the number actually taken, so a caller can see that the last 5 bytes
    // were left out. Once the array is full the answer is 0.
    EXPECT_EQ(big.appendAll(bytes.data(), int(bytes.size())), ObjectArray::kMaxCount);
    EXPECT_EQ(big.count(), ObjectArray::kMaxCount);
    // Growing by 1000 at a time must not carry the capacity past the limit either.
    EXPECT_LE(big.capacity(), ObjectArray::kMaxCount);
    EXPECT_EQ(big.appendAll(bytes.data(), 1), 0);
}

TEST(SmartArray, SharedCopySeesChangesDeepCopyDoesNot) {
    SmartArray original(5, sizeof(int32_t));
    int32_t value = 7;
    original.append(&value);
    SmartArray shared(original);
    SmartArray deep(original, true);
    // Changing the local does not touch the element already stored; the second append is what the
    // shared copy must see.
    value = 8;
    original.append(&value);
    EXPECT_EQ(shared.count(), 2);
    EXPECT_EQ(shared.at<int32_t>(1), 8);
    EXPECT_EQ(deep.count(), 1);
    // The two references are original and shared, both holding one data block; the deep copy has a
    // block of its own with a single reference.
    EXPECT_EQ(original.data()->refCount(), 2);
    EXPECT_EQ(deep.data()->refCount(), 1);
}

TEST(SmartPointerArray, HoldsOneReferencePerElementAndReleasesOnRemoval) {
    Tracked::alive = 0;
    Tracked::deaths.clear();
    SmartPointerArray array(2);
    SmartPointer kept(new Tracked(0));
    array.insertAt(kept, SmartPointerArray::kAppend);
    // These items have no owner outside the array, so removing one destroys it. Item 0 is also
    // held by kept and outlives the array's clear.
    for (int i = 1; i < 5; ++i) array.insertAt(new Tracked(i), SmartPointerArray::kAppend);
    EXPECT_EQ(kept->refCount(), 2);  // growth copied it without adding references
    array.removeAt(2);
    EXPECT_EQ(Tracked::deaths, (std::vector<int>{2}));
    // Item 3 has moved down into the gap left by item 2.
    EXPECT_EQ(static_cast<Tracked*>(array.at(2))->id, 3);
    int16_t capacity = array.capacity();
    array.clear();
    // Only item 0 survives, through kept. The capacity stays, so the insertion that follows needs
    // no growth.
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_EQ(array.insertAt(new Tracked(9), 0), 0);
    EXPECT_EQ(array.capacity(), capacity);
}

TEST(SortedArray, InsertsInNameOrderAndFindsExactNames) {
    ByName array;
    // insertSorted returns the index where the item landed: "b" goes to 0, then "a" goes to 0 and
    // pushes it up, and "c" follows at 2.
    EXPECT_EQ(array.insertSorted(new Keyed("b", 0)), 0);
    EXPECT_EQ(array.insertSorted(new Keyed("a", 0)), 0);
    EXPECT_EQ(array.insertSorted(new Keyed("c", 0)), 2);
    EXPECT_EQ(array.insertSorted(new Keyed("B", 0)), 0);   // upper case sorts first
    EXPECT_EQ(array.insertSorted(new Keyed("ab", 0)), 2);  // after its prefix "a"
    std::vector<std::string> order;
    for (int i = 0; i < array.count(); ++i) order.push_back(static_cast<Keyed*>(array.at(i))->nameKey.text());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "b", "c"}));
    EXPECT_EQ(array.findIndex(CharSortKey("ab")), 2);
    // The match is exact and case counts: "A" is not found although "a" is present.
    EXPECT_EQ(array.find(CharSortKey("A")), nullptr);
}

TEST(SortedArray, ShortKeysFarApartKeepTheirOrder) {
    ByValue array;
    // Keys this far apart show up a comparison by 16-bit subtraction: 32767 - (-32768) is 65535,
    // which wraps to -1 and would put the largest value before the smallest.
    const int16_t values[] = {0, 32767, -32768, 30000, -30000, 1, -1};
    for (int16_t v : values) array.insertSorted(new Keyed("", v));
    std::vector<int16_t> order;
    for (int i = 0; i < array.count(); ++i) order.push_back(static_cast<Keyed*>(array.at(i))->valueKey.value());
    EXPECT_EQ(order, (std::vector<int16_t>{-32768, -30000, -1, 0, 1, 30000, 32767}));
    for (int16_t v : values) {
        auto* found = static_cast<Keyed*>(array.find(ShortSortKey(v)));
        ASSERT_NE(found, nullptr) << v;
        EXPECT_EQ(found->valueKey.value(), v);
    }
    EXPECT_EQ(array.find(ShortSortKey(2)), nullptr);
}
