// The library's associative array: a table of text keys.
#include "VRK/assoc.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "VRK/archstream.h"

namespace {

// Every block of every table comes from and returns to this trio, so the three must belong to one
// heap. A table is freed by whichever function is set at that moment, not by the one that was
// current when its blocks were allocated.
AssocAllocFn gAssocAlloc = std::malloc;
AssocReallocFn gAssocRealloc = std::realloc;
AssocFreeFn gAssocFree = std::free;

constexpr size_t kHeaderBytes = 16;  // count, capacity, data size, reserved

// Guards the public calls against null and uninitialised tables. assocInit sets the tag last, and
// assocFree clears it.
bool tagged(const AssocArray* t) { return t && t->tag == kAssocTag; }

// Taking an unsigned char makes bytes from 0x80 up count as 128 to 255, so they sort after ASCII
// even where char is signed. Only A-Z is folded, independent of the locale.
int foldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

/** The index of key when found, else the place where it would be inserted. */
int search(const AssocArray* t, const char* key, bool* found) {
    int lo = 0;
    int hi = t->count - 1;
    int mid = 0;
    int cmp = 0;
    *found = false;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        cmp = assocCompareKeys(key, t->entries[mid].key);
        if (cmp == 0) {
            *found = true;
            return mid;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // After a miss, the last probe is a direct neighbour of the gap, and the sign of cmp tells on
    // which side the key belongs. With keys b, d, f and the key e, the probes are 1 (greater) and
    // 2 (less), giving 2; the key g ends greater at 2, giving 3. An empty table gives 0.
    return (t->count > 0 && cmp > 0) ? mid + 1 : mid;
}

char* copyKey(const char* key) {
    size_t n = std::strlen(key);
    auto* copy = static_cast<char*>(gAssocAlloc(n + 1));
    if (copy) std::memcpy(copy, key, n + 1);
    return copy;
}

// Leaves the tag, data size and callbacks alone, so load can refill the same table afterwards.
void freeEntries(AssocArray* t) {
    for (int i = 0; i < t->count; ++i) {
        gAssocFree(t->entries[i].key);
        gAssocFree(t->entries[i].data);
    }
    gAssocFree(t->entries);
    t->entries = nullptr;
    t->count = 0;
    t->capacity = 0;
}

// The test for a zero byte stops the loop at the end of a key shorter than n; name must have at
// least n characters.
bool prefixEquals(const char* key, const char* name, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (key[i] == 0 || foldByte(key[i]) != foldByte(name[i])) return false;
    return true;
}

void putBig32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The top byte is widened to unsigned before the shift, since a value of 0x80 or more would reach
// the sign bit of an int. FF FF FF FF gives -1, which load refuses as a count, capacity or data
// size.
int32_t getBig32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

/** Raw reads and writes and the data-block callbacks of one stream kind. */
struct FileIo {
    std::FILE* f;
    bool read(void* buf, size_t n) { return std::fread(buf, 1, n, f) == n; }
    bool write(const void* buf, size_t n) { return std::fwrite(buf, 1, n, f) == n; }
    bool loadData(const AssocArray* t, void* data, void* user) {
        if (t->callbacks.loadFile) return t->callbacks.loadFile(f, data, t->dataSize, user) == 0;
        return read(data, t->dataSize);
    }
    bool saveData(const AssocArray* t, const void* data, void* user) {
        if (t->callbacks.saveFile) return t->callbacks.saveFile(f, data, t->dataSize, user) == 0;
        return write(data, t->dataSize);
    }
};

// Same members as FileIo, so that load and save compile for either kind of stream. A callback's 0
// for success becomes true here.
struct StreamIo {
    ArchiveStream* s;
    bool read(void* buf, size_t n) { return archiveRead(buf, 1, n, s) == n; }
    // The whole block is written as one item, so success is a count of 1. An empty block is
    // answered without a call, which lets a key of length 0 be saved.
    bool write(const void* buf, size_t n) { return n == 0 || archiveWrite(buf, n, 1, s) == 1; }
    bool loadData(const AssocArray* t, void* data, void* user) {
        if (t->callbacks.loadStream) return t->callbacks.loadStream(s, data, t->dataSize, user) == 0;
        return read(data, t->dataSize);
    }
    bool saveData(const AssocArray* t, const void* data, void* user) {
        if (t->callbacks.saveStream) return t->callbacks.saveStream(s, data, t->dataSize, user) == 0;
        return write(data, t->dataSize);
    }
};

// The old entries are freed before anything is read, so even a failure in the header leaves the
// table empty. The table must already be initialised, because its callbacks decide how data blocks
// are read; its data size is replaced by the file's.
template <class Io>
int load(Io io, AssocArray* t, void* user) {
    if (!tagged(t)) return -1;
    freeEntries(t);
    uint8_t head[kHeaderBytes];
    if (!io.read(head, sizeof head)) return -1;
    int32_t count = getBig32(head);
    int32_t capacity = getBig32(head + 4);
    int32_t dataSize = getBig32(head + 8);
    // Since count is not negative, capacity >= count also rules out a negative capacity. The upper
    // limits are checked before any allocation is sized from the header.
    if (count < 0 || capacity < count || capacity > kAssocMaxLoadCapacity || dataSize < 0 ||
        dataSize > kAssocMaxDataSize)
        return -1;
    t->dataSize = dataSize;
    if (capacity == 0) return 0;
    t->entries = static_cast<AssocEntry*>(gAssocAlloc(sizeof(AssocEntry) * capacity));
    if (!t->entries) return -1;
    std::memset(t->entries, 0, sizeof(AssocEntry) * capacity);
    t->capacity = capacity;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t n;
        if (!io.read(&n, 1)) return -1;
        auto* key = static_cast<char*>(gAssocAlloc(n + 1u));
        if (!key) return -1;
        // The terminator is set even after a short read, but the tests below look at the
        // characters only if the read succeeded. A length that differs from n reveals a zero byte
        // inside the key.
        bool ok = io.read(key, n);
        key[n] = 0;
        ok = ok && std::strlen(key) == n && !std::memchr(key, '\n', n);
        // Strictly ascending order is required because search relies on it; equality, as with
        // "Map" followed by "MAP", is refused as a duplicate.
        ok = ok && (i == 0 || assocCompareKeys(t->entries[i - 1].key, key) < 0);
        void* data = nullptr;
        if (ok && dataSize) {
            data = gAssocAlloc(dataSize);
            ok = data && io.loadData(t, data, user);
        }
        if (!ok) {
            gAssocFree(key);
            gAssocFree(data);
            return -1;
        }
        t->entries[i] = {key, data};
        // The count rises only once an entry is complete, so after a failure the table holds just
        // whole entries and can still be searched and freed.
        t->count = i + 1;
    }
    return 0;
}

// The header goes out first with the full count, so a failure later on leaves an incomplete file
// behind.
template <class Io>
int save(Io io, const AssocArray* t, void* user) {
    if (!tagged(t)) return -1;
    uint8_t head[kHeaderBytes];
    putBig32(head, t->count);
    putBig32(head + 4, t->capacity);
    putBig32(head + 8, t->dataSize);
    putBig32(head + 12, 0);
    if (!io.write(head, sizeof head)) return -1;
    void* zeros = nullptr;
    int result = 0;
    for (int i = 0; i < t->count && result == 0; ++i) {
        const AssocEntry& e = t->entries[i];
        size_t n = std::strlen(e.key);
        // A key the file cannot hold would make the whole file unreadable.
        if (n > size_t(kAssocMaxKeyLength) || std::memchr(e.key, '\n', n)) {
            result = -1;
            break;
        }
        uint8_t len = static_cast<uint8_t>(n);
        if (!io.write(&len, 1) || !io.write(e.key, n)) result = -1;
        if (result == 0 && t->dataSize) {
            const void* data = e.data;
            if (!data) {
                // One zero block is allocated at the first entry without data and shared by later
                // ones; it is freed after the loop, which is why failures break out instead of
                // returning.
                if (!zeros) zeros = gAssocAlloc(t->dataSize);
                if (!zeros) {
                    result = -1;
                    break;
                }
                std::memset(zeros, 0, t->dataSize);
                data = zeros;
            }
            if (!io.saveData(t, data, user)) result = -1;
        }
    }
    gAssocFree(zeros);
    return result;
}

}  // namespace

// Ends at the first difference or at a shared terminator. A key that is a prefix of another sorts
// first: "ab" against "abc" gives 0 - 'c', which is negative.
int assocCompareKeys(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = foldByte(*a);
        int cb = foldByte(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Overwrites the record without freeing anything, so a table already in use must go through
// assocFree first.
int assocInit(AssocArray* table, int capacity, int dataSize, const AssocCallbacks* callbacks) {
    if (!table) return -1;
    *table = AssocArray{};
    if (capacity < 0 || dataSize < 0) return -1;
    if (capacity > 0) {
        table->entries = static_cast<AssocEntry*>(gAssocAlloc(sizeof(AssocEntry) * capacity));
        if (!table->entries) return -1;
    }
    table->capacity = capacity;
    table->dataSize = dataSize;
    if (callbacks) table->callbacks = *callbacks;
    table->tag = kAssocTag;
    return 0;
}

int assocResize(AssocArray* table, int capacity) {
    if (!tagged(table) || capacity < table->count) return -1;
    // Handled apart because a reallocation to size 0 may return null, which would look like a
    // failure.
    if (capacity == 0) {
        gAssocFree(table->entries);
        table->entries = nullptr;
    } else {
        void* grown = gAssocRealloc(table->entries, sizeof(AssocEntry) * capacity);
        // A failed reallocation leaves the old block valid, so the table stays as it was.
        if (!grown) return -1;
        table->entries = static_cast<AssocEntry*>(grown);
    }
    table->capacity = capacity;
    return 0;
}

void assocFree(AssocArray* table) {
    if (!tagged(table)) return;
    freeEntries(table);
    *table = AssocArray{};
}

int assocFind(const AssocArray* table, const char* key) {
    if (!tagged(table) || !key) return -1;
    bool found;
    int i = search(table, key, &found);
    return found ? i : -1;
}

// Each call tests a single entry; a caller walks on by passing the returned index back as
// previous, until -1. Starting at the search position works because the bare name sorts before its
// suffixed forms: "Map", "Map (1)", "Map [2]", "Map/TL".
int assocFindPrefixed(const AssocArray* table, const char* name, int previous) {
    if (!tagged(table) || !name) return -1;
    int i;
    if (previous == -1) {
        bool found;
        i = search(table, name, &found);
    } else {
        i = previous + 1;
    }
    if (i < 0 || i >= table->count) return -1;
    const char* key = table->entries[i].key;
    size_t n = std::strlen(name);
    if (!prefixEquals(key, name, n)) return -1;
    const char* rest = key + n;
    if (*rest == 0 || std::strncmp(rest, " (", 2) == 0 || std::strncmp(rest, " [", 2) == 0 ||
        prefixEquals(rest, "/TL", 3))
        return i;
    return -1;
}

int assocInsert(AssocArray* table, const char* key, const void* data) {
    if (!tagged(table) || !key) return -1;
    bool found;
    int at = search(table, key, &found);
    if (found) return -1;
    if (table->count == table->capacity) {
        // Keeps the doubling below within int. Growth from an empty table runs 0, 2, 6, 14.
        if (table->capacity > (INT_MAX - 2) / 2) return -1;
        if (assocResize(table, table->capacity * 2 + 2) != 0) return -1;
    }
    // Both copies are made before any entry moves, so running out of memory leaves the entries
    // unchanged, though the capacity may have grown. The index from search stays valid across the
    // resize; pointers into the entry table may not.
    char* k = copyKey(key);
    if (!k) return -1;
    void* d = nullptr;
    if (data && table->dataSize) {
        d = gAssocAlloc(table->dataSize);
        if (!d) {
            gAssocFree(k);
            return -1;
        }
        std::memcpy(d, data, table->dataSize);
    }
    std::memmove(table->entries + at + 1, table->entries + at, sizeof(AssocEntry) * (table->count - at));
    table->entries[at] = {k, d};
    ++table->count;
    return 0;
}

// Later entries move down by one, so indexes held from earlier finds no longer fit. The capacity
// is kept.
int assocDelete(AssocArray* table, const char* key) {
    int at = assocFind(table, key);
    if (at < 0) return -1;
    gAssocFree(table->entries[at].key);
    gAssocFree(table->entries[at].data);
    std::memmove(table->entries + at, table->entries + at + 1, sizeof(AssocEntry) * (table->count - at - 1));
    --table->count;
    return 0;
}

// Like assocInit, it does not free what dest held. Data blocks are copied byte for byte, so a
// pointer inside one would be shared by both tables. The source's capacity is taken over, so the
// inserts never need to grow dest.
int assocCopy(AssocArray* dest, const AssocArray* source) {
    if (!dest || !tagged(source)) return -1;
    if (assocInit(dest, source->capacity, source->dataSize, &source->callbacks) != 0) return -1;
    for (int i = 0; i < source->count; ++i) {
        if (assocInsert(dest, source->entries[i].key, source->entries[i].data) != 0) {
            assocFree(dest);
            return -1;
        }
    }
    return 0;
}

int assocLoad(std::FILE* file, AssocArray* table, void* user) {
    if (!file) return -1;
    return load(FileIo{file}, table, user);
}

int assocSave(std::FILE* file, const AssocArray* table, void* user) {
    if (!file) return -1;
    return save(FileIo{file}, table, user);
}

int assocLoadStream(ArchiveStream* stream, AssocArray* table, void* user) {
    if (!stream) return -1;
    return load(StreamIo{stream}, table, user);
}

int assocSaveStream(ArchiveStream* stream, const AssocArray* table, void* user) {
    if (!stream) return -1;
    return save(StreamIo{stream}, table, user);
}

// Call this while no table holds memory, since existing blocks would otherwise be passed to the
// new functions. One null argument resets all three, so a partial set is never mixed with the
// standard heap.
void assocSetMemoryFunctions(AssocAllocFn alloc, AssocReallocFn realloc, AssocFreeFn free) {
    if (!alloc || !realloc || !free) {
        gAssocAlloc = std::malloc;
        gAssocRealloc = std::realloc;
        gAssocFree = std::free;
        return;
    }
    gAssocAlloc = alloc;
    gAssocRealloc = realloc;
    gAssocFree = free;
}
