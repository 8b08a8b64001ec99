/*
 * Keeps a hash index from each item to its first node and node count in step with a linked list,
 * so that finding an item needs no walk, and removing one walks only when the item is held more
 * than once.
 */
#include "core/indexedlist.h"

IndexedList& IndexedList::operator=(const IndexedList& other) {
    if (this == &other) return *this;
    clear();
    // Appending rebuilds the index with this list's own nodes; a copied index would point into the
    // other list.
    for (ListNode* node = other.head(); node; node = node->nextNode()) append(node->item.get());
    return *this;
}

bool IndexedList::append(SmartObject* item) {
    // A full list returns before the index is touched.
    if (!fList.append(item)) return false;
    Held& held = fIndex[item];
    // Later duplicates land behind the first node, so only the first append sets it.
    if (held.count++ == 0) held.first = fList.tail();
    return true;
}

bool IndexedList::prepend(SmartObject* item) {
    if (!fList.prepend(item)) return false;
    Held& held = fIndex[item];
    ++held.count;
    held.first = fList.head();
    return true;
}

bool IndexedList::remove(SmartObject* item) {
    const auto at = fIndex.find(item);
    if (at == fIndex.end()) return false;
    ListNode* node = at->second.first;
    if (--at->second.count == 0) {
        fIndex.erase(at);
    } else {
        // A second node of the same item (a list read from a file may hold one) becomes the first.
        ListNode* next = node->nextNode();
        while (next && next->item.get() != item) next = next->nextNode();
        at->second.first = next;
    }
    // Unlinked last, because the search above starts from this node.
    return fList.unlink(node);
}

ListNode* IndexedList::findNode(SmartObject* item) const {
    const auto at = fIndex.find(item);
    return at == fIndex.end() ? nullptr : at->second.first;
}

void IndexedList::clear() {
    fIndex.clear();
    fList.clear();
}
