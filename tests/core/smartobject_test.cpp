/*
 * Checks reference-counted pointers, the doubly linked list built on them, and tick arithmetic on
 * a clock the tests set by hand. Tracked objects carry an id that shows list order, and shared
 * counters that show when objects die. Those counters persist from test to test, so a test that
 * reads them resets them first. List order is read both forwards and backwards where links change,
 * because a broken previous link would not show in a forward walk. The tick tests switch the
 * virtual clock on and must switch it off again at their end.
 */
#include <gtest/gtest.h>

#include "core/smartobject.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "tests/core/tracked.h"

namespace {

std::vector<int> ids(const SmartList& list) {
    std::vector<int> out;
    for (ListNode* node = list.head(); node; node = node->nextNode()) out.push_back(node->item.as<Tracked>()->id);
    return out;
}

std::vector<int> idsBackwards(const SmartList& list) {
    std::vector<int> out;
    for (ListNode* node = list.tail(); node; node = node->previousNode()) out.push_back(node->item.as<Tracked>()->id);
    return out;
}

}  // namespace

TEST(SmartPointer, FreshObjectIsOwnedByItsFirstPointerAndDiesWithIt) {
    Tracked::alive = 0;
    {
        SmartPointer p(new Tracked(1));
        EXPECT_EQ(p->refCount(), 1);
        SmartPointer q(p);
        EXPECT_EQ(p->refCount(), 2);
        p.release();
        EXPECT_TRUE(p.isNull());
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(SmartPointer, AssigningTheHeldObjectKeepsItAliveWithTheSameCount) {
    Tracked::alive = 0;
    SmartPointer p(new Tracked(1));
    // The pointer holds the only reference, so letting go of the old object before taking the new
    // one would delete the very object being assigned.
    p.set(p.get());
    ASSERT_EQ(Tracked::alive, 1);
    EXPECT_EQ(p->refCount(), 1);
    p.copyFrom(p);
    EXPECT_EQ(p->refCount(), 1);
    p.set(nullptr);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(SmartPointer, CopyOfAnObjectStartsWithoutReferences) {
    SmartPointer p(new Tracked(1));
    // The count belongs to the object's identity, not its value. If the copy took over the
    // source's count of 1, q would raise it to 2 and the object would outlive its last pointer.
    SmartPointer q(new Tracked(*p.as<Tracked>()));
    EXPECT_EQ(p->refCount(), 1);
    EXPECT_EQ(q->refCount(), 1);
}

TEST(SmartList, InsertsAtBothEndsAndAroundNodes) {
    SmartList list;
    list.insertBefore(nullptr, new Tracked(2));  // null node: append
    list.insertAfter(nullptr, new Tracked(1));   // null node: prepend
    list.append(new Tracked(4));
    list.insertBefore(list.head(), new Tracked(0));  // becomes the head
    list.insertAfter(list.tail(), new Tracked(5));   // becomes the tail
    list.insertBefore(list.nodeAt(3), new Tracked(3));  // before the node holding 4
    EXPECT_EQ(ids(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(idsBackwards(list), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(list.count(), 6);
    // Six nodes at 18 each plus 4 for the list make 112.
    EXPECT_EQ(list.memorySize(), 6 * 18 + 4);
}

TEST(SmartList, NodeAtWalksFromTheNearerEndToTheRightNode) {
    SmartList list;
    for (int i = 0; i < 7; ++i) list.append(new Tracked(i));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<Tracked*>(list.itemAt(i))->id, i);
    EXPECT_EQ(list.nodeAt(7), nullptr);
    EXPECT_EQ(list.nodeAt(-1), nullptr);
}

TEST(SmartList, RemoveTakesOnlyTheFirstOccurrence) {
    SmartPointer a(new Tracked(1));
    SmartPointer b(new Tracked(2));
    SmartList list;
    list.append(a);
    list.append(b);
    list.append(a);
    // The list holds 1, 2, 1; taking the first match leaves 2, 1, while removing both would leave
    // only 2.
    EXPECT_TRUE(list.remove(a));
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1}));
    SmartPointer absent(new Tracked(3));
    EXPECT_FALSE(list.remove(absent));
    EXPECT_EQ(list.count(), 2);
}

TEST(SmartList, UnlinkIgnoresNodesOfOtherListsAndUnlinkedNodes) {
    SmartList first;
    SmartList second;
    for (int i = 0; i < 3; ++i) first.append(new Tracked(i));
    for (int i = 10; i < 13; ++i) second.append(new Tracked(i));
    // This pointer also keeps the node alive after it is unlinked, so the later calls can still
    // pass it.
    SmartPointer middle(second.nodeAt(1));  // has a previous node whose next is itself
    EXPECT_FALSE(first.unlink(middle.as<ListNode>()));
    EXPECT_EQ(first.count(), 3);
    EXPECT_EQ(ids(second), (std::vector<int>{10, 11, 12}));

    EXPECT_TRUE(second.unlink(middle.as<ListNode>()));
    EXPECT_FALSE(second.unlink(middle.as<ListNode>()));
    EXPECT_EQ(ids(second), (std::vector<int>{10, 12}));
    EXPECT_EQ(idsBackwards(second), (std::vector<int>{12, 10}));
    EXPECT_FALSE(second.insertAfter(middle.as<ListNode>(), new Tracked(99)));
}

TEST(SmartList, ItemsDieWhenTheListHeldTheirLastReference) {
    Tracked::alive = 0;
    Tracked::deaths.clear();
    SmartPointer kept(new Tracked(1));
    {
        SmartList list;
        list.append(kept);
        list.append(new Tracked(2));
        list.append(new Tracked(3));
        SmartList copy(list);  // shares the items
        list.clear();
        // The copy has nodes of its own but the same items, so emptying the first list kills
        // nothing.
        EXPECT_EQ(Tracked::alive, 3);
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.head(), nullptr);
        EXPECT_EQ(list.tail(), nullptr);
    }
    // Leaving the block destroys the copy, which held the last references to 2 and 3; they die in
    // list order. Item 1 survives through kept.
    EXPECT_EQ(Tracked::deaths, (std::vector<int>{2, 3}));
    EXPECT_EQ(kept->refCount(), 1);
}

TEST(SmartList, WalkerCanRemoveTheVisitedNode) {
    Tracked::alive = 0;
    SmartList list;
    for (int i = 0; i < 6; ++i) list.append(new Tracked(i));
    SmartPointer node(list.head());
    while (node.isNotNull()) {
        // The successor is held before the node may be unlinked, so the walk does not depend on
        // the links of a removed node.
        SmartPointer next(node.as<ListNode>()->next);
        if (node.as<ListNode>()->item.as<Tracked>()->id % 2 == 0) list.unlink(node.as<ListNode>());
        // For an unlinked node this drops the last reference, and its item dies with it.
        node.copyFrom(next);
    }
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Tracked::alive, 3);
}

TEST(SmartList, LongListsClearWithoutDeepRecursion) {
    Tracked::alive = 0;
    {
        SmartList list;
        // Fills the list to its limit; the append after that must be refused, and the refused
        // object must die too for the final count to be zero.
        for (int i = 0; i < SmartList::kMaxCount; ++i) ASSERT_TRUE(list.append(new Tracked(i)));
        EXPECT_FALSE(list.append(new Tracked(-1)));
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Ticks, ElapsedTimeSurvivesTheCounterWrap) {
    sysClockSetVirtual(true, 0xFFFFFF00u);
    uint32_t stamp = GetTicks();
    // 0xFFFFFF00 + 0x200 passes 2^32 and leaves 0x100; the unsigned difference 0x100 - 0xFFFFFF00
    // is again 0x200.
    sysClockAdvance(0x200);
    EXPECT_EQ(GetTicks(), 0x100u);
    EXPECT_EQ(TicksSince(stamp), 0x200u);
    sysClockSetVirtual(false);
}

TEST(Ticks, StampAfterTheReadingGivesZero) {
    sysClockSetVirtual(true, 5000);
    // A plain unsigned 5000 - 5001 would give 0xFFFFFFFF, a huge elapsed time, so a stamp ahead of
    // the clock has to be caught and read as zero.
    EXPECT_EQ(TicksSince(5001), 0u);
    EXPECT_EQ(TicksSince(4000), 1000u);
    sysClockSetVirtual(false);
}
