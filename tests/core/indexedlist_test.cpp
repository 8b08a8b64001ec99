// The indexed list against a plain list given the same changes: the same items in the same
// order, and the index finding the same first node as a walk from the head.
#include <gtest/gtest.h>

#include <random>

#include "core/indexedlist.h"
#include "tests/core/tracked.h"

namespace {

/** The index agrees with a walk of the list for every item of the pool. */
void ExpectAgrees(const IndexedList& indexed, const SmartList& plain, const std::vector<SmartPointer>& pool) {
    ASSERT_EQ(indexed.count(), plain.count());
    for (ListNode *a = indexed.head(), *b = plain.head(); a && b; a = a->nextNode(), b = b->nextNode())
        ASSERT_EQ(a->item.get(), b->item.get());
    for (const SmartPointer& item : pool) {
        ListNode* walked = indexed.list().findNode(item.get());
        EXPECT_EQ(indexed.findNode(item.get()), walked);
        EXPECT_EQ(indexed.contains(item.get()), walked != nullptr);
    }
}

TEST(IndexedList, FollowsAPlainListThroughEveryChange) {
    std::vector<SmartPointer> pool;
    for (int i = 0; i < 6; ++i) pool.emplace_back(new Tracked(i));
    std::mt19937 random(7);
    IndexedList indexed;
    SmartList plain;
    for (int step = 0; step < 2000; ++step) {
        SmartObject* item = pool[random() % pool.size()].get();
        switch (random() % 7) {
            case 0: case 1: indexed.append(item); plain.append(item); break;
            case 2: indexed.prepend(item); plain.prepend(item); break;
            case 3: case 4: case 5: EXPECT_EQ(indexed.remove(item), plain.remove(item)); break;
            default:
                if (random() % 20 == 0) {
                    indexed.clear();
                    plain.clear();
                }
                break;
        }
        ExpectAgrees(indexed, plain, pool);
        if (HasFatalFailure()) return;
    }
    const IndexedList copy = indexed;
    ExpectAgrees(copy, plain, pool);
    EXPECT_NE(copy.head(), indexed.head()) << "a copy has nodes of its own";
}

TEST(IndexedList, AnItemHeldOnlyByTheListDiesWhenTakenOut) {
    Tracked::deaths.clear();
    IndexedList list;
    list.append(new Tracked(41));
    list.append(new Tracked(42));
    SmartObject* first = list.headItem();
    EXPECT_TRUE(list.remove(first));
    EXPECT_EQ(Tracked::deaths, std::vector<int>{41});
    EXPECT_FALSE(list.contains(first));
    list.clear();
    EXPECT_EQ(Tracked::deaths, (std::vector<int>{41, 42}));
}

}  // namespace
