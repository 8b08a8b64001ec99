/** @file assoc.h The library's associative array: a table of text keys, each with an
 *  optional data block of one fixed size per table, kept in key order and searched by
 *  binary search, both without regard to letter case. Tables are written to and read from
 *  files (standard streams or archive streams); per-table callbacks may replace the raw
 *  reading and writing of the data blocks. The archive layer's directories are built on it.
 *  One thread per table; the memory functions are global.
 *
 *  File format (integers 32-bit big-endian): count, capacity, data size, a reserved word;
 *  then per entry in key order: key length (1 byte), the key's characters, and the data
 *  block when the data size is not 0. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ArchiveStream;

constexpr uint32_t kAssocTag = 0xFEBAFEBA;
/** Longest key a file can hold (its length is one byte). */
constexpr int kAssocMaxKeyLength = 255;
/** Limits a file must keep to be loaded: far above any table the library writes, they stop
 *  a damaged header from asking for gigabytes. */
constexpr int32_t kAssocMaxLoadCapacity = 1 << 20;
constexpr int32_t kAssocMaxDataSize = 1 << 20;

/** Data-block callbacks: (stream, data block, data size, user argument) -> 0 for success. */
using AssocLoadFileFn = int (*)(std::FILE* file, void* data, int dataSize, void* user);
using AssocSaveFileFn = int (*)(std::FILE* file, const void* data, int dataSize, void* user);
using AssocLoadStreamFn = int (*)(ArchiveStream* stream, void* data, int dataSize, void* user);
using AssocSaveStreamFn = int (*)(ArchiveStream* stream, const void* data, int dataSize, void* user);

/** The four data-block callbacks of a table; any may be null (raw bytes are used then). */
struct AssocCallbacks {
    AssocLoadFileFn loadFile = nullptr;
    AssocSaveFileFn saveFile = nullptr;
    AssocLoadStreamFn loadStream = nullptr;
    AssocSaveStreamFn saveStream = nullptr;
};

/** One entry: its own copy of the key, and its data block (null when it has none). */
struct AssocEntry {
    char* key;
    void* data;
};

struct AssocArray {
    uint32_t tag;       // kAssocTag once initialised
    int32_t count;      // entries in use
    int32_t capacity;   // entries there is room for
    int32_t dataSize;   // bytes of every data block, 0 for none
    AssocCallbacks callbacks;
    AssocEntry* entries;  // capacity slots, the first count in ascending key order
};

using AssocAllocFn = void* (*)(size_t size);
using AssocReallocFn = void* (*)(void* block, size_t size);
using AssocFreeFn = void (*)(void* block);

/** Compares two keys byte by byte with A-Z folded to a-z: <0, 0 or >0. */
int assocCompareKeys(const char* a, const char* b);

/** Makes an empty table (entry table allocated when capacity > 0); 0, or -1 when memory
 *  fails (the table stays untagged). */
int assocInit(AssocArray* table, int capacity, int dataSize, const AssocCallbacks* callbacks);
/** New room for capacity entries; -1 below the count or when memory fails. */
int assocResize(AssocArray* table, int capacity);
/** Frees every key, data block and the entry table and clears the record, tag included. */
void assocFree(AssocArray* table);
/** Index of the entry with that key, or -1. */
int assocFind(const AssocArray* table, const char* key);
/** The next entry (after previous, or from the name's place when previous is -1) whose key
 *  is the name alone or the name followed by " (", " [" or "/TL"; -1 when there is none. */
int assocFindPrefixed(const AssocArray* table, const char* name, int previous);
/** Inserts a copy of key at its sorted place, with a copy of data (when given and the data
 *  size is not 0). Fails (-1) when the key is present already or memory fails; the table
 *  grows to 2 x capacity + 2 when full. */
int assocInsert(AssocArray* table, const char* key, const void* data);
/** Removes the entry of key; -1 when not found. */
int assocDelete(AssocArray* table, const char* key);
/** Initialises dest like source (capacity, data size, callbacks) with copies of all its
 *  entries; -1 on any failure (dest left untagged). */
int assocCopy(AssocArray* dest, const AssocArray* source);

/** Replaces the table's entries by those of the file. Refused (-1) on a short read, a
 *  count above the capacity, keys out of order or repeated, a key holding a zero byte or
 *  a line feed, or limits beyond kAssocMaxLoadCapacity / kAssocMaxDataSize; the entries
 *  read before the failure stay in the table. */
int assocLoad(std::FILE* file, AssocArray* table, void* user);
/** Writes the table; -1 as soon as a write fails. An entry without a data block in a table
 *  with data writes zero bytes in its place. */
int assocSave(std::FILE* file, const AssocArray* table, void* user);
/** assocLoad through an archive stream. */
int assocLoadStream(ArchiveStream* stream, AssocArray* table, void* user);
/** assocSave through an archive stream (disk streams only). */
int assocSaveStream(ArchiveStream* stream, const AssocArray* table, void* user);

/** Sets the three memory functions of all tables; any null restores the standard heap. */
void assocSetMemoryFunctions(AssocAllocFn alloc, AssocReallocFn realloc, AssocFreeFn free);
