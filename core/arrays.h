/** @file arrays.h Growable arrays for all game code. ObjectArray and its typed Array<T> hold
 *  plain records copied byte for byte; SmartArray shares one such array between owners by
 *  reference counting; SmartPointerArray holds SmartPointers and SortedArray keeps them in
 *  key order for binary search (the class registry, the enum tables). Sizes and counts are
 *  16-bit: an insertion beyond 32,767 elements is refused. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/smartobject.h"

/** Array of fixed-size plain records, stored contiguously and copied as raw bytes. */
class ObjectArray {
public:
    static constexpr int16_t kMaxCount = 32767;

    /** An empty array; a grow step below 1 is taken as 1. */
    ObjectArray(int16_t growStep, uint16_t elementSize);
    /** Same element size and grow step; a byte copy of the elements, capacity = count. */
    ObjectArray(const ObjectArray& other);
    /** Replaces the elements by a byte copy of the other's (which must have the same
     *  element size; otherwise nothing changes). */
    ObjectArray& operator=(const ObjectArray& other);
    virtual ~ObjectArray();

    /** Copies one element in at the index (above the count: appends), growing the
     *  capacity by the grow step when full. False when the array already holds the most
     *  elements it can. */
    bool insertAt(const void* element, int index);
    /** Appends a copy of the element. */
    bool append(const void* element) { return insertAt(element, fCount); }
    /** Appends copies of count elements in order, as many appends would (the capacity
     *  growing by whole grow steps), with one allocation at most; how many it appended (fewer
     *  when the array fills). */
    int appendAll(const void* elements, int count);
    /** Removes the element at the index and closes the gap; an index out of range changes
     *  nothing. */
    void removeAt(int index);
    /** The index of the first element with the same bytes, or -1. */
    int16_t find(const void* element) const;
    /** Drops every element; the capacity stays. */
    void clear() { fCount = 0; }

    int16_t count() const { return fCount; }
    int16_t capacity() const { return fCapacity; }
    int16_t growStep() const { return fGrowStep; }
    uint16_t elementSize() const { return fElementSize; }
    /** Element i in place; null when i is out of range. */
    void* elementAt(int i) { return inRange(i) ? fBuffer + size_t(i) * fElementSize : nullptr; }
    const void* elementAt(int i) const {
        return inRange(i) ? fBuffer + size_t(i) * fElementSize : nullptr;
    }

private:
    bool inRange(int i) const { return i >= 0 && i < fCount; }

    uint16_t fElementSize;
    int16_t fCount = 0;
    int16_t fCapacity = 0;
    int16_t fGrowStep;
    uint8_t* fBuffer = nullptr;
};

/** Typed access to an ObjectArray of T (a plain record without owning pointers). */
template <class T>
class Array : public ObjectArray {
    static_assert(std::is_trivially_copyable_v<T>, "Array elements are copied as raw bytes");

public:
    explicit Array(int16_t growStep) : ObjectArray(growStep, sizeof(T)) {}
    ~Array() override = default;

    bool insertAt(const T& element, int index) { return ObjectArray::insertAt(&element, index); }
    bool append(const T& element) { return ObjectArray::append(&element); }
    int16_t find(const T& element) const { return ObjectArray::find(&element); }
    /** Element i; i must be below the count. */
    T& operator[](int i) { return *static_cast<T*>(elementAt(i)); }
    const T& operator[](int i) const { return *static_cast<const T*>(elementAt(i)); }
};

/** A reference-counted ObjectArray, shared through SmartArray. */
class ObjectSmartArrayData : public SmartObject, public ObjectArray {
public:
    ObjectSmartArrayData(int16_t growStep, uint16_t elementSize) : ObjectArray(growStep, elementSize) {}
    ObjectSmartArrayData(const ObjectSmartArrayData& other) : SmartObject(), ObjectArray(other) {}
    ~ObjectSmartArrayData() override = default;
};

/** A SmartPointer to an ObjectSmartArrayData: copies share one array unless a deep copy
 *  is asked for. */
class SmartArray {
public:
    /** A new, unshared, empty array. */
    SmartArray(int16_t growStep, uint16_t elementSize);
    /** Shares the source's array, or with deep set makes an independent copy of it. */
    SmartArray(const SmartArray& other, bool deep = false);
    /** Shares the other's array. */
    SmartArray& operator=(const SmartArray& other);
    ~SmartArray() = default;

    bool append(const void* element);
    bool insertAt(const void* element, int index);
    /** Appends count elements at once (ObjectArray::appendAll); how many it appended. */
    int appendAll(const void* elements, int count);

    /** The shared array (null only after assignment from an empty SmartArray). */
    ObjectSmartArrayData* data() const { return fData.as<ObjectSmartArrayData>(); }
    int16_t count() const { return data() ? data()->count() : 0; }
    /** Element i as T; i must be below the count. */
    template <class T>
    T& at(int i) const {
        return *static_cast<T*>(data()->elementAt(i));
    }

private:
    SmartPointer fData;
};
/** The same type under the name its append and insert operations carry. */
using ObjectSmartArray = SmartArray;

/** Growable array of SmartPointers: each element owns one reference to its item. */
class SmartPointerArray {
public:
    static constexpr int16_t kMaxCount = 32767;
    /** The index that callers pass to append. */
    static constexpr int kAppend = 0x7FFF;

    explicit SmartPointerArray(int16_t growStep);
    SmartPointerArray(const SmartPointerArray&) = delete;
    SmartPointerArray& operator=(const SmartPointerArray&) = delete;
    ~SmartPointerArray();

    /** Inserts the item (one reference added) at the index, above the count: appends.
     *  Returns the index it went to, or -1 when the array is full (an item that nothing
     *  else holds is then deleted). */
    int16_t insertAt(SmartObject* item, int index);
    /** Removes the element at the index, shifting the rest down; out of range: nothing. */
    void removeAt(int index);
    /** Releases every element; the capacity and the element array stay. */
    void clear();

    int16_t count() const { return fCount; }
    int16_t capacity() const { return fCapacity; }
    /** Item i, or null when i is out of range. */
    SmartObject* at(int i) const { return i >= 0 && i < fCount ? fElements[i].get() : nullptr; }

private:
    int16_t fCapacity = 0;
    int16_t fGrowStep;
    int16_t fCount = 0;
    SmartPointer* fElements = nullptr;
};

/** A key of a SortedArray item. */
class SortKey {
public:
    virtual ~SortKey() = default;
    /** Negative, 0 or positive when this key sorts before, equal to or after the other
     *  (a key of the same kind). */
    virtual int compare(const SortKey& other) const = 0;
};

/** A text key: byte-wise order of unsigned characters, case-sensitive ("B" before "a"),
 *  a text before any longer text that starts with it. Results are -1, 0 or 1. */
class CharSortKey : public SortKey {
public:
    explicit CharSortKey(const char* text = nullptr) : fText(text) {}
    int compare(const SortKey& other) const override;
    const char* text() const { return fText ? fText : ""; }
    void setText(const char* text) { fText = text; }

private:
    const char* fText;
};

/** A 16-bit key. Compares by value (-1, 0 or 1), so keys far apart keep their order. */
class ShortSortKey : public SortKey {
public:
    explicit ShortSortKey(int16_t value = 0) : fValue(value) {}
    int compare(const SortKey& other) const override;
    int16_t value() const { return fValue; }
    void setValue(int16_t value) { fValue = value; }

private:
    int16_t fValue;
};

/** A SmartPointerArray kept in ascending key order. */
class SortedArray : public SmartPointerArray {
public:
    explicit SortedArray(int16_t growStep) : SmartPointerArray(growStep) {}
    virtual ~SortedArray() = default;

    /** The key of an item of this array. */
    virtual const SortKey& keyOf(SmartObject* item) const = 0;

    /** The item whose key equals the given key, or null. */
    SmartObject* find(const SortKey& key) const;
    /** The index of that item, or -1. */
    int16_t findIndex(const SortKey& key) const;
    /** Inserts the item at its sorted position (before an item with an equal key) and
     *  returns that index; -1 when the array is full. */
    int16_t insertSorted(SmartObject* item);

private:
    /** Binary search: the index of an equal key (found set), else the insertion point. */
    int search(const SortKey& key, bool& found) const;
};
