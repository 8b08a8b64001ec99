/** @file indexedlist.h A list of shared items, nodes and order exactly as a SmartList keeps
 *  them, that also finds the first node holding an item in constant time. Every change goes
 *  through it, so the index follows the list. */
#pragma once
#include <unordered_map>

#include "core/smartobject.h"

class IndexedList {
public:
    IndexedList() = default;
    IndexedList(const IndexedList& other) { *this = other; }
    IndexedList& operator=(const IndexedList& other);

    /** As SmartList's: false when the list is full. */
    bool append(SmartObject* item);
    bool prepend(SmartObject* item);
    /** Takes out the first node from the head that holds the item; false when none does. */
    bool remove(SmartObject* item);
    /** The first node from the head holding the item, or null. */
    ListNode* findNode(SmartObject* item) const;
    bool contains(const SmartObject* item) const { return fIndex.count(item) != 0; }
    /** Empties the list; items whose last reference was here die. */
    void clear();

    int16_t count() const { return fList.count(); }
    ListNode* head() const { return fList.head(); }
    ListNode* tail() const { return fList.tail(); }
    SmartObject* headItem() const { return fList.headItem(); }
    /** The list itself, for reading (walks, saving). */
    const SmartList& list() const { return fList; }
    operator const SmartList&() const { return fList; }

private:
    struct Held {
        ListNode* first = nullptr;  ///< the node nearest the head holding the item
        int count = 0;              ///< nodes holding it
    };
    SmartList fList;
    std::unordered_map<const SmartObject*, Held> fIndex;
};
