/** @file archive.h The library's file layer: archive records. A record combines an
 *  optional packed archive file, whose directory maps path names to entries stored plainly
 *  or LZSS-packed, with an optional patch directory on disk that overrides it: a name is
 *  looked up in the patch directory first and in the archive second. Names are the game's
 *  own ("maps\\world1.wrl"); disk names go through sysHostPath. A name that begins with
 *  "@" is a full path: neither the patch directory nor the path prefix is put in front.
 *  Up to ten records are open, one of them current; every call works on the current one.
 *  Streams on records are in VRK/archstream.h. One thread.
 *
 *  Archive file (integers big-endian): the directory table as an associative-array file
 *  (VRK/assoc.h) keyed by upper-case directory path, the root first; then per directory,
 *  in table order, its file table (data size 16, ArchiveEntry records) keyed by upper-case
 *  file name; then the members' data at their offsets. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "VRK/archstream.h"
#include "VRK/assoc.h"

constexpr int kArchiveMaxRecords = 10;

/** Storage kinds (low byte of ArchiveEntry::kind; the low nibble is free). */
constexpr uint32_t kArchiveKindDisk = 0x04;     // a disk file of the patch directory
constexpr uint32_t kArchiveKindMember = 0x08;   // added to the kinds of archive members
constexpr uint32_t kArchiveKindPacked = 0x10;   // LZSS-packed as one stream (0 counts as this)
constexpr uint32_t kArchiveKindStored = 0x20;   // stored
constexpr uint32_t kArchiveKindBlocks = 0x40;   // LZSS-packed in 16 KB blocks
/** Bytes of an ArchiveEntry in a file table. */
constexpr int kArchiveEntrySize = 16;
/** Patch-name bitmap: one bit per hash index 0-32767; index 32767 is never filtered. */
constexpr size_t kArchivePatchBitmapBytes = 4096;
constexpr uint32_t kArchivePatchAlwaysIndex = 32767;
/** Slot size of a name in archiveListFiles (names of at most 12 characters). */
constexpr int kArchiveListNameSlot = 13;

/** A file's description: four 32-bit big-endian fields in the archive. */
struct ArchiveEntry {
    uint32_t kind;        // storage kind in the low byte
    uint32_t offset;      // data offset from the start of the archive file
    uint32_t length;      // length once unpacked
    uint32_t storedSize;  // bytes the data takes in the archive
};

/** One open archive record, owned by the layer. */
struct ArchiveRecord {
    char* path;              // owned copy; null without archive file
    std::FILE* file;         // the archive file, or null
    long fileSize;           // its length
    char* prefix;            // put before names looked up in the archive; ends in a backslash
    char* patchDir;          // null: none; "": names used as given; else ends in a backslash
    bool patchDirOwned;
    AssocArray directories;  // keyed by directory path; index = position
    AssocArray* fileTables;  // one per directory, in directory order
    int openStreams;
    ArchiveStream streams[kArchiveMaxStreams];
    uint8_t* patchBitmap;    // kArchivePatchBitmapBytes, or null
};

/** A record handle: the record's address, -1 for none. */
using ArchiveHandle = intptr_t;
constexpr ArchiveHandle kArchiveNoHandle = -1;

using ArchiveAllocFn = void* (*)(size_t size);
using ArchiveStrdupFn = char* (*)(const char* text);
using ArchiveFreeFn = void (*)(void* block);

/** A list of directory names from archiveListDirectories. */
struct ArchiveDirectoryList {
    int count;
    char** names;
};

/** Opens a record: archivePath (or null for none) with its directory read, the path
 *  prefix (null or empty: ".\\"; a backslash is appended when missing), and the patch
 *  directory (null: none; "": names used as given; else a backslash is appended). A record
 *  without an archive file and without a patch directory reads plain files relative to the
 *  working directory, as with "". The record becomes current when none is; with the
 *  patch-name filter on it gets its bitmap. The handle, or -1 when ten records are open,
 *  the archive cannot be opened or its directory is damaged. */
ArchiveHandle archiveOpen(const char* archivePath, const char* prefix, const char* patchDir);
/** Makes an open record current; -1 for -1, 0 or an unknown handle. */
int archiveSelect(ArchiveHandle handle);
/** The current record's handle, or -1. */
ArchiveHandle archiveGetCurrent();
/** The number of open records. */
int archiveCount();
/** The current record itself, or null (for the streams). */
ArchiveRecord* archiveCurrentRecord();
/** Closes a record and frees all it holds, closing streams still open on it (their
 *  pointers become invalid); the current record becomes none when it was this one. -1 for
 *  an unknown handle. */
int archiveClose(ArchiveHandle handle);
/** Closes every open record. */
void archiveCloseAll();

/** Describes the file a name leads to: a patch-directory file as kind 0x04 with its length;
 *  an archive member with its entry (kind 0 read as 0x10, plus 0x08). 0 or -1. */
int archiveGetFileInfo(const char* name, ArchiveEntry* entry);
/** A disk file: *storedSize 0, *length its size, *buffer the whole file; a member: its
 *  stored size, its length and its stored (still packed) bytes. The caller frees the buffer
 *  with archiveMemFree. 0 or -1. */
int archiveReadStored(const char* name, long* storedSize, long* length, uint8_t** buffer);
/** Reads the whole file unpacked into buffer, which must hold its length (see
 *  archiveGetFileInfo); the read-progress callback runs as bytes arrive. 0, or -1 when the
 *  file is missing, cannot be read or its data is damaged. */
int archiveLoadFile(const char* name, void* buffer);
/** Lists the distinct files matching pattern, whose last component must be "*.EXT" (a
 *  star, a dot and three characters): from the archive's directory and the patch
 *  directory. *names gets count pointers to names of at most 12 characters (longer ones
 *  are left out); with firstLines, *firstLines gets each file's first line without its
 *  line end (at most lineLength - 1 characters). The count, 0 on any failure. */
int archiveListFiles(const char* pattern, char*** names, char*** firstLines, int lineLength);
/** Frees the lists of archiveListFiles (either may be null) and sets the pointers to null. */
void archiveFreeFileList(char*** names, char*** firstLines);
/** Lists the subdirectories of path (a leading "@" and backslash are dropped; "." lists
 *  every directory of the archive but the root): the count, with *list set (null for 0). */
int archiveListDirectories(const char* path, ArchiveDirectoryList** list);
/** Frees a list of archiveListDirectories. */
void archiveFreeDirectoryList(ArchiveDirectoryList* list);
/** Looks up a name (prefixed and in upper case) in the current archive's tables; the entry
 *  with its kind as archiveGetFileInfo gives it. 0 or -1. */
int archiveFindEntry(const char* name, ArchiveEntry* entry);

/** Replaces the layer's memory functions; any null restores the standard heap; ignored
 *  once the layer has allocated anything. */
void archiveSetMemoryFunctions(ArchiveAllocFn alloc, ArchiveStrdupFn strdup, ArchiveFreeFn free);
/** The layer's own allocation and release (also for buffers it hands out). */
void* archiveMemAlloc(size_t size);
void archiveMemFree(void* block);

/** Closes every record and puts the layer back as a fresh start finds it: the standard heap
 *  and the patch-name filter off. Only once every buffer the layer handed out is freed. */
void archiveReset();
/** Switches the patch-name filter on for records opened afterwards (it stays on until it is
 *  switched off the same way). */
void archiveEnablePatchBitmap(bool on = true);
/** Allocates (when missing), clears and fills the record's bitmap from its patch
 *  directory; -1 without filter, record or patch directory, or when memory fails. */
int archiveBuildPatchBitmap(ArchiveHandle handle);
/** archiveBuildPatchBitmap for every open record with a patch directory. */
void archiveRebuildPatchBitmaps();
/** Sets the bit of name's last component (after the last separator) in the current
 *  record's bitmap; -1 without current record or bitmap. */
int archiveAddPatchName(const char* name, char separator);
/** The patch-name hash index 0-32767 of name's part after its last separator, in upper
 *  case: the product of the byte values of its first ceil(n/2) characters, low 31 bits
 *  kept at each step, bits 16-30 taken. */
uint32_t patchNameHash(const char* name, char separator = '\\');

/** Opens name for the streams: the patch directory's disk file (with fopen mode diskMode,
 *  after the filter when reading), else, when reading, the archive member, whose entry is
 *  stored in *entry. Returns the disk file, or null with *found set when it is a member. */
std::FILE* archiveLocate(ArchiveRecord* record, const char* name, const char* diskMode, bool writing,
                         ArchiveEntry* entry, bool* found);
/** The source kind (0x10, 0x20 or 0x40) of an entry, or 0 when it cannot be read. */
int archiveEntrySource(const ArchiveEntry& entry);
/** Reads a whole member unpacked into out (length bytes); false when its data is damaged. */
bool archiveReadMember(ArchiveRecord* record, const ArchiveEntry& entry, uint8_t* out);
