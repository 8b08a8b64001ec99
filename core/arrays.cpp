// Growable arrays for all game code.
#include "core/arrays.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// Two families of growable array share one growth rule: capacity rises by the grow step, summed as
// int so it cannot wrap, and is cut at the limit. ObjectArray moves raw bytes in a single buffer,
// and SmartArray forwards to a reference-counted one, answering false or 0 when it has none.
// SmartPointerArray shifts owning pointers instead and lets go of an item only once its own count
// is right. SortedArray adds a binary search on top, so its lookups hold only while items enter
// through insertSorted and their keys stay unchanged.
int16_t grownCapacity(int16_t capacity, int16_t growStep, int16_t limit) {
    return int16_t(std::min<int>(int(capacity) + growStep, limit));
}
}  // namespace

ObjectArray::ObjectArray(int16_t growStep, uint16_t elementSize)
    : fElementSize(elementSize), fGrowStep(std::max<int16_t>(growStep, 1)) {}

ObjectArray::ObjectArray(const ObjectArray& other)
    : fElementSize(other.fElementSize), fCount(other.fCount), fCapacity(other.fCount),
      fGrowStep(other.fGrowStep) {
    // An empty source leaves the buffer null and the capacity 0, so the first insertion allocates.
    if (fCount > 0) {
        size_t bytes = size_t(fCount) * fElementSize;
        fBuffer = new uint8_t[bytes];
        std::memcpy(fBuffer, other.fBuffer, bytes);
    }
}

ObjectArray& ObjectArray::operator=(const ObjectArray& other) {
    if (this == &other || other.fElementSize != fElementSize) return *this;
    // The copy is complete before this array changes; after the swaps its destructor frees the old
    // buffer. The grow step is not swapped, so the target keeps its own.
    ObjectArray copy(other);
    std::swap(fCount, copy.fCount);
    std::swap(fCapacity, copy.fCapacity);
    std::swap(fBuffer, copy.fBuffer);
    return *this;
}

ObjectArray::~ObjectArray() { delete[] fBuffer; }

bool ObjectArray::insertAt(const void* element, int index) {
    if (fCount >= kMaxCount) return false;
    index = std::clamp(index, 0, int(fCount));
    size_t size = fElementSize;
    size_t below = size_t(index) * size;
    size_t above = size_t(fCount - index) * size;
    // When full, the two halves are copied to either side of a one-element gap, so the elements
    // above the index move only once. A null buffer means there is nothing to carry over.
    if (fCount >= fCapacity) {
        int16_t capacity = grownCapacity(fCapacity, fGrowStep, kMaxCount);
        auto* buffer = new uint8_t[size_t(capacity) * size];
        if (fBuffer) {
            std::memcpy(buffer, fBuffer, below);
            std::memcpy(buffer + below + size, fBuffer + below, above);
        }
        delete[] fBuffer;
        fBuffer = buffer;
        fCapacity = capacity;
    } else {
        // Source and destination overlap by all but one element, hence memmove.
        std::memmove(fBuffer + below + size, fBuffer + below, above);
    }
    std::memcpy(fBuffer + below, element, size);
    ++fCount;
    return true;
}

int ObjectArray::appendAll(const void* elements, int count) {
    if (count <= 0 || !elements) return 0;
    const int room = kMaxCount - fCount;
    if (count > room) count = room;
    const int needed = fCount + count;
    // Example: capacity 4, grow step 4, 3 elements held and 6 to add: needed is 9, steps is (9 - 4
    // + 3) / 4 = 2, and the new capacity is 12.
    if (needed > fCapacity) {
        // The capacity that appends one at a time would reach: whole grow steps, at most the
        // largest count.
        const int steps = (needed - fCapacity + fGrowStep - 1) / fGrowStep;
        const int16_t capacity = int16_t(std::min<int>(int(fCapacity) + steps * fGrowStep, kMaxCount));
        auto* buffer = new uint8_t[size_t(capacity) * fElementSize];
        if (fBuffer) std::memcpy(buffer, fBuffer, size_t(fCount) * fElementSize);
        delete[] fBuffer;
        fBuffer = buffer;
        fCapacity = capacity;
    }
    std::memcpy(fBuffer + size_t(fCount) * fElementSize, elements, size_t(count) * fElementSize);
    fCount = int16_t(needed);
    return count;
}

void ObjectArray::removeAt(int index) {
    if (index < 0 || index >= fCount) return;
    size_t size = fElementSize;
    // For the last element the length is 0 and only the count drops. The capacity never shrinks
    // here.
    std::memmove(fBuffer + size_t(index) * size, fBuffer + size_t(index + 1) * size,
                 size_t(fCount - index - 1) * size);
    --fCount;
}

int16_t ObjectArray::find(const void* element) const {
    for (int i = 0; i < fCount; ++i) {
        // The whole record is compared, padding included, so two records with equal fields but
        // different padding bytes do not match.
        if (std::memcmp(fBuffer + size_t(i) * fElementSize, element, fElementSize) == 0) return int16_t(i);
    }
    return -1;
}

SmartArray::SmartArray(int16_t growStep, uint16_t elementSize)
    : fData(new ObjectSmartArrayData(growStep, elementSize)) {}

SmartArray::SmartArray(const SmartArray& other, bool deep) {
    // A deep copy of a SmartArray without data falls through to sharing, which leaves this one
    // without data too.
    if (deep && other.data()) {
        fData.set(new ObjectSmartArrayData(*other.data()));
    } else {
        fData.copyFrom(other.fData);
    }
}

SmartArray& SmartArray::operator=(const SmartArray& other) {
    fData.copyFrom(other.fData);
    return *this;
}

bool SmartArray::append(const void* element) { return data() && data()->append(element); }

int SmartArray::appendAll(const void* elements, int count) { return data() ? data()->appendAll(elements, count) : 0; }

bool SmartArray::insertAt(const void* element, int index) {
    return data() && data()->insertAt(element, index);
}

SmartPointerArray::SmartPointerArray(int16_t growStep) : fGrowStep(std::max<int16_t>(growStep, 1)) {}

SmartPointerArray::~SmartPointerArray() {
    clear();
    delete[] fElements;
}

int16_t SmartPointerArray::insertAt(SmartObject* item, int index) {
    // Taken before the full check, so that the early return also drops a reference and disposes of
    // an unowned item.
    SmartPointer held(item);  // a refused item that nothing else holds dies here
    if (fCount >= kMaxCount) return -1;
    if (fCount == fCapacity) {
        int16_t capacity = grownCapacity(fCapacity, fGrowStep, kMaxCount);
        // The new array's null pointers trade places with the held ones, which keep their
        // one reference each; the old array is then all null.
        auto* elements = new SmartPointer[capacity];
        for (int i = 0; i < fCount; ++i) elements[i].swap(fElements[i]);
        delete[] fElements;
        fElements = elements;
        fCapacity = capacity;
    }
    index = std::clamp(index, 0, int(fCount));
    // Runs from the top down, so each pointer is moved out of its slot before the slot below is
    // moved into it.
    for (int i = fCount; i > index; --i) fElements[i] = std::move(fElements[i - 1]);
    fElements[index].set(item);
    ++fCount;
    return int16_t(index);
}

void SmartPointerArray::removeAt(int index) {
    if (index < 0 || index >= fCount) return;
    // Keeps the item alive while the gap closes; releasing it in place could run its destructor
    // with the count still including it.
    SmartPointer removed(std::move(fElements[index]));
    for (int i = index; i < fCount - 1; ++i) fElements[i] = std::move(fElements[i + 1]);
    --fCount;
    // Released last, when the array is consistent again (its destructor may look at it).
    removed.release();
}

void SmartPointerArray::clear() {
    while (fCount > 0) {
        // The count drops before the release, so a destructor that looks at the array no longer
        // finds the dying item in range. Items go from last to first.
        --fCount;
        fElements[fCount].release();
    }
}

int CharSortKey::compare(const SortKey& other) const {
    const auto* a = reinterpret_cast<const unsigned char*>(text());
    const auto* b = reinterpret_cast<const unsigned char*>(static_cast<const CharSortKey&>(other).text());
    // Testing only a for its end is enough: if b ends first, the bytes differ and the loop stops.
    // For "ab" against "abc" it stops at 0 against 'c', giving -1.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int ShortSortKey::compare(const SortKey& other) const {
    int16_t theirs = static_cast<const ShortSortKey&>(other).fValue;
    return fValue < theirs ? -1 : (fValue > theirs ? 1 : 0);
}

// Everything below low sorts before the key and everything above high sorts after it. With keys
// 10, 20, 30 and key 25, middle 1 sets low to 2, middle 2 sets high to 1, and 2 is returned as the
// insertion point. An empty array gives 0. Among equal keys the one hit first is returned, not
// necessarily the lowest index.
int SortedArray::search(const SortKey& key, bool& found) const {
    int low = 0;
    int high = count() - 1;
    found = false;
    while (high >= low) {
        int middle = (low + high) / 2;
        int result = key.compare(keyOf(at(middle)));
        if (result == 0) {
            found = true;
            return middle;
        }
        if (result < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

SmartObject* SortedArray::find(const SortKey& key) const {
    bool found;
    int index = search(key, found);
    return found ? at(index) : nullptr;
}

int16_t SortedArray::findIndex(const SortKey& key) const {
    bool found;
    int index = search(key, found);
    return found ? int16_t(index) : int16_t(-1);
}

int16_t SortedArray::insertSorted(SmartObject* item) {
    SmartPointer held(item);  // keyOf is asked before the array owns the item
    bool found;
    // The found flag is ignored because duplicates are allowed: the new item takes the index of
    // the equal one and pushes it up.
    int index = search(keyOf(item), found);
    return insertAt(item, index);
}
