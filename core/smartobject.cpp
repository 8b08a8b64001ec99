// Reference-counted objects for all game code: SmartObject (an intrusive 16-bit count).
#include "core/smartobject.h"

#include <utility>

SmartPointer& SmartPointer::operator=(SmartPointer&& other) noexcept {
    if (this != &other) {
        SmartObject* old = fObject;
        fObject = other.fObject;
        other.fObject = nullptr;
        if (old && old->dropRef()) delete old;
    }
    return *this;
}

void SmartPointer::set(SmartObject* object) {
    if (object) object->addRef();
    SmartObject* old = fObject;
    // The new object is stored before the old one is released, so a destructor that runs
    // now never sees this pointer still naming the dying object.
    fObject = object;
    if (old && old->dropRef()) delete old;
}

void SmartPointer::release() {
    SmartObject* old = fObject;
    fObject = nullptr;
    if (old && old->dropRef()) delete old;
}

ListNode::~ListNode() {
    previous.release();
    next.release();
    item.release();
}

void ListNode::linkAfter(ListNode* newNode) {
    newNode->next.copyFrom(next);
    newNode->previous.set(this);
    if (next.isNotNull()) nextNode()->previous.set(newNode);
    next.set(newNode);
}

void ListNode::linkBefore(ListNode* newNode) {
    newNode->previous.copyFrom(previous);
    newNode->next.set(this);
    if (previous.isNotNull()) previousNode()->next.set(newNode);
    previous.set(newNode);
}

SmartList::~SmartList() {
    clear();
    fHead.release();
    fTail.release();
}

ListNode* SmartList::newNode(SmartObject* item) {
    auto* node = new ListNode(item);
    node->fOwner = this;
    return node;
}

bool SmartList::insertIntoEmpty(SmartObject* item) {
    SmartPointer held(item);  // a refused item that nothing else holds dies here
    if (fCount >= kMaxCount) return false;
    ListNode* node = newNode(item);
    fHead.set(node);
    fTail.set(node);
    ++fCount;
    return true;
}

bool SmartList::append(SmartObject* item) {
    return fTail.isNull() ? insertIntoEmpty(item) : insertBeside(tail(), item, true);
}

bool SmartList::prepend(SmartObject* item) {
    return fHead.isNull() ? insertIntoEmpty(item) : insertBeside(head(), item, false);
}

bool SmartList::insertBeside(ListNode* node, SmartObject* item, bool after) {
    SmartPointer held(item);
    if (node->fOwner != this || fCount >= kMaxCount) return false;
    ListNode* added = newNode(item);
    SmartPointer hold(added);
    if (after) {
        node->linkAfter(added);
        if (added->next.isNull()) fTail.set(added);
    } else {
        node->linkBefore(added);
        if (added->previous.isNull()) fHead.set(added);
    }
    ++fCount;
    return true;
}

bool SmartList::insertBefore(ListNode* node, SmartObject* item) {
    return node ? insertBeside(node, item, false) : append(item);
}

bool SmartList::insertAfter(ListNode* node, SmartObject* item) {
    return node ? insertBeside(node, item, true) : prepend(item);
}

bool SmartList::unlink(ListNode* node) {
    // Each node records its list, so a node of another list (whose neighbours point at it
    // just the same) or one already taken out is told apart in constant time.
    if (!node || node->fOwner != this) return false;
    SmartPointer hold(node);
    node->fOwner = nullptr;
    --fCount;
    ListNode* before = node->previousNode();
    ListNode* after = node->nextNode();
    if (before) before->next.copyFrom(node->next);
    if (after) after->previous.copyFrom(node->previous);
    if (fHead.get() == node) fHead.copyFrom(node->next);
    if (fTail.get() == node) fTail.copyFrom(node->previous);
    return true;
}

bool SmartList::remove(SmartObject* item) {
    ListNode* node = findNode(item);
    return node ? unlink(node) : false;
}

ListNode* SmartList::findNode(SmartObject* item) const {
    for (ListNode* node = head(); node; node = node->nextNode()) {
        if (node->item.get() == item) return node;
    }
    return nullptr;
}

void SmartList::clear() {
    // Break the two-way links node by node, so that the chain cannot keep itself alive
    // and no node's release recurses into its neighbours. The list stays consistent while
    // a released item's destructor runs.
    while (fHead.isNotNull()) {
        SmartPointer taken(std::move(fHead));
        ListNode* node = taken.as<ListNode>();
        fHead.copyFrom(node->next);
        if (fHead.isNull()) {
            fTail.release();
        } else {
            head()->previous.release();
        }
        node->fOwner = nullptr;
        node->next.release();
        node->previous.release();
        --fCount;
        taken.release();
    }
    fTail.release();
    fCount = 0;
}

void SmartList::assign(const SmartList& other) {
    if (&other == this) return;
    clear();
    for (ListNode* node = other.head(); node; node = node->nextNode()) append(node->item.get());
}

ListNode* SmartList::nodeAt(int index) const {
    if (index < 0 || index >= fCount) return nullptr;
    ListNode* node;
    if (index > fCount / 2) {
        node = tail();
        for (int steps = fCount - 1 - index; steps > 0; --steps) node = node->previousNode();
    } else {
        node = head();
        for (int steps = index; steps > 0; --steps) node = node->nextNode();
    }
    return node;
}

SmartObject* SmartList::itemAt(int index) const {
    ListNode* node = nodeAt(index);
    return node ? node->item.get() : nullptr;
}
