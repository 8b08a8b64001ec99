/** @file smartobject.h Reference-counted objects for all game code: SmartObject (an intrusive
 *  16-bit count), SmartPointer (the counted handle that owns one reference) and SmartList,
 *  the doubly linked list of SmartPointers built from ListNodes. Main thread only: nothing
 *  here is locked or atomic. */
#pragma once
#include <cstdint>

/** Base of every reference-counted object. A new object has count 0 and is owned by the
 *  first SmartPointer it is stored in; the release that brings the count to 0 deletes it
 *  through its virtual destructor. */
class SmartObject {
public:
    SmartObject() = default;
    /** A copy starts with count 0: the source's references are not the copy's. */
    SmartObject(const SmartObject&) {}
    /** Assignment never touches either object's count. */
    SmartObject& operator=(const SmartObject&) { return *this; }
    virtual ~SmartObject() = default;

    /** The number of SmartPointers holding the object. */
    uint16_t refCount() const { return fRefCount; }

    /** The highest count. An object that reaches it stays pinned (it is never deleted),
     *  which is safer than a wrapped count deleting an object still in use. */
    static constexpr uint16_t kPinnedCount = 0xFFFF;

private:
    friend class SmartPointer;
    void addRef() {
        if (fRefCount != kPinnedCount) ++fRefCount;
    }
    /** True when the released reference was the last one. */
    bool dropRef() {
        if (fRefCount == kPinnedCount || fRefCount == 0) return false;
        return --fRefCount == 0;
    }
    uint16_t fRefCount = 0;
};

/** Intrusive counted pointer: while it holds an object it owns exactly one reference. */
class SmartPointer {
public:
    SmartPointer() = default;
    /** Takes a raw object (null allowed) and adds one reference. */
    SmartPointer(SmartObject* object) : fObject(object) {  // NOLINT: implicit by design
        if (fObject) fObject->addRef();
    }
    SmartPointer(const SmartPointer& other) : SmartPointer(other.fObject) {}
    /** Moves the reference over; the count does not change. */
    SmartPointer(SmartPointer&& other) noexcept : fObject(other.fObject) { other.fObject = nullptr; }
    ~SmartPointer() { release(); }

    SmartPointer& operator=(const SmartPointer& other) {
        copyFrom(other);
        return *this;
    }
    SmartPointer& operator=(SmartPointer&& other) noexcept;
    SmartPointer& operator=(SmartObject* object) {
        set(object);
        return *this;
    }

    /** Holds the object instead: its reference is added before the old one is released,
     *  so storing the object the pointer already holds is safe. */
    void set(SmartObject* object);
    /** The same with another pointer as the source. */
    void copyFrom(const SmartPointer& other) { set(other.fObject); }
    /** Releases the held reference (deleting the object when it was the last) and leaves
     *  the pointer null. */
    void release();
    /** Trades the held references; no count changes. */
    void swap(SmartPointer& other) noexcept {
        SmartObject* held = fObject;
        fObject = other.fObject;
        other.fObject = held;
    }

    bool isNull() const { return fObject == nullptr; }
    bool isNotNull() const { return fObject != nullptr; }
    SmartObject* get() const { return fObject; }
    SmartObject* operator->() const { return fObject; }
    SmartObject& operator*() const { return *fObject; }
    operator SmartObject*() const { return fObject; }  // NOLINT: converts like a raw pointer
    /** The object as the derived class the caller knows it to be. */
    template <class T>
    T* as() const {
        return static_cast<T*>(fObject);
    }

private:
    SmartObject* fObject = nullptr;
};

class SmartList;

/** One node of a SmartList: the listed item and the links to both neighbours. */
class ListNode : public SmartObject {
public:
    explicit ListNode(SmartObject* listed) : item(listed) {}
    /** Releases previous, then next, then the item. */
    ~ListNode() override;

    /** Links newNode in directly after this node (the list's head and tail are the
     *  caller's business). */
    void linkAfter(ListNode* newNode);
    /** Links newNode in directly before this node. */
    void linkBefore(ListNode* newNode);

    ListNode* nextNode() const { return next.as<ListNode>(); }
    ListNode* previousNode() const { return previous.as<ListNode>(); }
    /** The list the node is in, or null once it was taken out. */
    const SmartList* owner() const { return fOwner; }

    SmartPointer item;
    SmartPointer next;
    SmartPointer previous;

private:
    friend class SmartList;
    SmartList* fOwner = nullptr;
};

/** Doubly linked list of SmartPointers with a 16-bit count. The same object may be listed
 *  several times and in several lists. An item whose insertion is refused and that nothing
 *  else holds is deleted. Walk it with a SmartPointer to head() moved along
 *  next; keep the next node in your own SmartPointer before removing the visited one. */
class SmartList {
public:
    /** The most nodes a list holds; inserting beyond it is refused. */
    static constexpr int16_t kMaxCount = 32767;

    SmartList() = default;
    /** A copy lists the same items in new nodes. */
    SmartList(const SmartList& other) { assign(other); }
    SmartList& operator=(const SmartList& other) {
        assign(other);
        return *this;
    }
    ~SmartList();

    /** Adds the item at the tail; false when the list is full. */
    bool append(SmartObject* item);
    /** Adds the item at the head; false when the list is full. */
    bool prepend(SmartObject* item);
    /** Adds the item directly before node (null node: append). False when the list is full
     *  or the node is not in this list. */
    bool insertBefore(ListNode* node, SmartObject* item);
    /** Adds the item directly after node (null node: prepend). False when the list is full
     *  or the node is not in this list. */
    bool insertAfter(ListNode* node, SmartObject* item);
    /** Takes the node out when it is in this list (else nothing happens); true when it
     *  was taken out. The node keeps its own links until it is released. */
    bool unlink(ListNode* node);
    /** Takes out the first node from the head that holds the item; false when none does. */
    bool remove(SmartObject* item);
    /** The first node from the head holding the item, or null. */
    ListNode* findNode(SmartObject* item) const;
    /** Breaks every link and empties the list; items whose last reference was here die. */
    void clear();
    /** Empties the list, then appends every item of the other list in order (shared). */
    void assign(const SmartList& other);

    /** The node at a 0-based index, walked from the nearer end; null when out of range. */
    ListNode* nodeAt(int index) const;
    /** The item of nodeAt(index), or null. */
    SmartObject* itemAt(int index) const;
    /** The list's size estimate in bytes: count x 18 + 4. */
    int32_t memorySize() const { return int32_t(fCount) * 18 + 4; }

    int16_t count() const { return fCount; }
    ListNode* head() const { return fHead.as<ListNode>(); }
    ListNode* tail() const { return fTail.as<ListNode>(); }
    /** The head's item, or null for an empty list. */
    SmartObject* headItem() const { return fHead.isNull() ? nullptr : head()->item.get(); }

private:
    ListNode* newNode(SmartObject* item);
    /** Makes a node holding the item the only node of the empty list. */
    bool insertIntoEmpty(SmartObject* item);
    /** Links a new node holding the item next to a node of this list. */
    bool insertBeside(ListNode* node, SmartObject* item, bool after);

    int16_t fCount = 0;
    SmartPointer fHead;
    SmartPointer fTail;
};
