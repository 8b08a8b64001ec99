// The library's file layer: archive records.
#include "VRK/archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "VRK/lzss.h"
#include "platform/sysfiles.h"

namespace fs = std::filesystem;

namespace {

// Opens archive files and finds the files inside them, letting a patch directory on disk override
// the archive. archiveOpen builds a record, puts it in a slot of gRecords and makes it current if
// no other is; the loading and listing functions then work on gCurrent. Names being loaded go
// through archiveLocate, which tries the patch directory first and then the archive's directory
// and file tables, and gives back either an open disk file or an entry. An optional bitmap of
// hashed names saves tries on the disk for files that are not there. Memory comes from three
// replaceable functions, which can be exchanged only before the first allocation or after
// archiveReset.
char* heapStrdup(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// These three belong together: a block from gAlloc or gStrdup goes back through gFree, so they
// must not change while a block is still out.
ArchiveAllocFn gAlloc = std::malloc;
ArchiveStrdupFn gStrdup = heapStrdup;
ArchiveFreeFn gFree = std::free;
// Set by the first allocation; from then on archiveSetMemoryFunctions does nothing until
// archiveReset clears it.
bool gAllocated = false;
bool gPatchFilter = false;

// A null element is a free slot. A handle is the address of the record itself, not its slot
// number.
ArchiveRecord* gRecords[kArchiveMaxRecords] = {};
// Null until a record is opened, and again once the current one is closed; no other open record
// moves up by itself.
ArchiveRecord* gCurrent = nullptr;

constexpr const char* kDefaultPrefix = ".\\";
constexpr size_t kListInitialSize = 10;
constexpr uint32_t kHashMask = 0x7FFFFFFF;  // the hash keeps 31 bits at every step
// 31 bits less 16 leave a 15-bit index, 0 to 32767.
constexpr int kHashIndexShift = 16;

char* dupText(const char* text) {
    gAllocated = true;
    return gStrdup(text);
}

// Changes ASCII letters only, so the result does not depend on the locale and bytes above 127 stay
// as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool endsWithBackslash(const char* s) {
    size_t n = std::strlen(s);
    return n > 0 && s[n - 1] == '\\';
}

/** text with a backslash appended when it lacks one, as an owned copy. */
char* withBackslash(const char* text) {
    std::string s(text);
    if (!endsWithBackslash(text)) s += '\\';
    return dupText(s.c_str());
}

// The handle is compared with the open records and never followed, so a value that matches none of
// them gives null instead of a bad access.
ArchiveRecord* findRecord(ArchiveHandle handle) {
    if (handle == kArchiveNoHandle || handle == 0) return nullptr;
    for (ArchiveRecord* r : gRecords)
        if (r && reinterpret_cast<ArchiveHandle>(r) == handle) return r;
    return nullptr;
}

// Puts the value together byte by byte, so the host's byte order does not matter: 00 00 01 02
// gives 258.
uint32_t readBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

/** Reads a file table's ArchiveEntry fields, big-endian. */
int loadEntry(std::FILE* f, void* data, int dataSize, void*) {
    if (dataSize != kArchiveEntrySize) return -1;
    uint8_t raw[kArchiveEntrySize];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return -1;
    auto* e = static_cast<ArchiveEntry*>(data);
    e->kind = readBig32(raw);
    e->offset = readBig32(raw + 4);
    e->length = readBig32(raw + 8);
    e->storedSize = readBig32(raw + 12);
    return 0;
}

// Also takes a half-built record from a failed archiveOpen: parts that were not reached are still
// null or unused. The caller must have removed the record from gRecords and gCurrent.
void freeRecord(ArchiveRecord* r) {
    // Streams point back to the record, so they are closed while it and its file still exist.
    for (ArchiveStream& s : r->streams)
        if (s.inUse) archiveCloseFile(&s);
    if (r->file) std::fclose(r->file);
    if (r->fileTables) {
        for (int i = 0; i < r->directories.count; ++i) assocFree(&r->fileTables[i]);
        gFree(r->fileTables);
    }
    assocFree(&r->directories);
    gFree(r->path);
    gFree(r->prefix);
    // An empty patch directory is a string constant and must not be freed.
    if (r->patchDirOwned) gFree(r->patchDir);
    gFree(r->patchBitmap);
    gFree(r);
}

/** Opens the archive file and reads its directory and file tables. */
bool readDirectory(ArchiveRecord* r, const char* path) {
    // On any failure this just returns false and leaves what it has made in the record;
    // archiveOpen then calls freeRecord, which releases it.
    r->path = dupText(path);
    if (!r->path) return false;
    r->file = std::fopen(sysHostPath(path).c_str(), "rb");
    if (!r->file) return false;
    if (std::fseek(r->file, 0, SEEK_END) != 0) return false;
    r->fileSize = std::ftell(r->file);
    std::rewind(r->file);
    if (assocInit(&r->directories, 0, 0, nullptr) != 0) return false;
    if (assocLoad(r->file, &r->directories, nullptr) != 0) return false;
    int n = r->directories.count;
    // An archive without directories is valid; findEntry checks the count and finds nothing in it.
    if (n == 0) return true;
    r->fileTables = static_cast<AssocArray*>(archiveMemAlloc(sizeof(AssocArray) * n));
    if (!r->fileTables) return false;
    // All tables are cleared before the first is loaded, so that freeRecord can free every one of
    // them even when loading stops halfway.
    for (int i = 0; i < n; ++i) r->fileTables[i] = AssocArray{};
    AssocCallbacks entryIo;
    entryIo.loadFile = loadEntry;
    // The file tables follow the directory table in the same order, so fileTables[i] holds the
    // files of directories.entries[i].
    for (int i = 0; i < n; ++i) {
        if (assocInit(&r->fileTables[i], 0, kArchiveEntrySize, &entryIo) != 0) return false;
        if (assocLoad(r->file, &r->fileTables[i], nullptr) != 0) return false;
        // findEntry copies a whole ArchiveEntry out of each table, so a table with data of another
        // size is refused here.
        if (r->fileTables[i].dataSize != kArchiveEntrySize) return false;
    }
    return true;
}

/** Entry lookup in a record's tables (name prefixed and in upper case). */
bool findEntry(const ArchiveRecord* r, const char* name, ArchiveEntry* out) {
    if (!r->file || r->directories.count == 0) return false;
    // The default prefix puts ".\" before names, while the archive's directory keys are searched
    // without it.
    if (name[0] == '.' && name[1] == '\\') name += 2;
    const char* slash = std::strrchr(name, '\\');
    // A name without a backslash is looked up in the first directory. "ART\LOGO.FRM" is split into
    // directory "ART" and file "LOGO.FRM".
    int dir = 0;
    const char* file = name;
    if (slash) {
        std::string dirName(name, slash - name);
        dir = assocFind(&r->directories, dirName.c_str());
        if (dir < 0) return false;
        file = slash + 1;
    }
    int at = assocFind(&r->fileTables[dir], file);
    if (at < 0) return false;
    const void* data = r->fileTables[dir].entries[at].data;
    if (!data) return false;
    std::memcpy(out, data, sizeof *out);
    // An entry whose low kind byte is 0 counts as packed; without this archiveEntrySource would
    // give 0 and archiveReadMember would refuse it.
    if ((out->kind & 0xFF) == 0) out->kind |= kArchiveKindPacked;
    out->kind |= kArchiveKindMember;
    return true;
}

/** The name the archive is searched for: prefix + name (or the name after "@"), upper case. */
std::string memberName(const ArchiveRecord* r, const char* name) {
    if (name[0] == '@') return upper(name + 1);
    return upper(std::string(r->prefix) + name);
}

/** The disk path of a name in the patch directory (or the name after "@"). */
std::string patchPath(const ArchiveRecord* r, const char* name) {
    if (name[0] == '@') return name + 1;
    // patchDir is either empty or ends with a backslash, so plain joining gives a valid path.
    return std::string(r->patchDir) + name;
}

bool bitIsSet(const uint8_t* bitmap, uint32_t index) { return bitmap[index / 8] & (1u << (index % 8)); }

void setBit(uint8_t* bitmap, uint32_t index) {
    // Index 20578 is bit 2 of byte 2572. Indexes from kArchivePatchAlwaysIndex up are left out,
    // which is why diskMayHave answers for that index before it looks at the bitmap.
    if (index < kArchivePatchAlwaysIndex) bitmap[index / 8] |= static_cast<uint8_t>(1u << (index % 8));
}

/** Whether the filter lets the disk be tried for a full patch path. */
bool diskMayHave(const ArchiveRecord* r, const std::string& full) {
    // Without a bitmap every path is tried. With one, a clear bit means that no such name was
    // recorded, while a set bit only means "perhaps", as different names can share an index.
    if (!gPatchFilter || !r->patchBitmap) return true;
    uint32_t index = patchNameHash(full.c_str());
    return index == kArchivePatchAlwaysIndex || bitIsSet(r->patchBitmap, index);
}

void scanPatchDirectory(ArchiveRecord* r, const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::string name = e.path().filename().string();
        // A link to a directory is not entered, which keeps a link to a parent from making the
        // scan endless; its own name is recorded like a file's.
        if (e.is_directory(ec) && !e.is_symlink(ec))
            scanPatchDirectory(r, e.path());
        else
            setBit(r->patchBitmap, patchNameHash(name.c_str()));
    }
}

/** Whether a file name (upper case) ends with the three-character extension. */
bool hasExtension(const std::string& name, const std::string& ext) {
    // At least one character must stand before the dot: "A.TXT" passes, ".TXT" does not. The
    // extension given must already be in upper case.
    return name.size() > 4 && upper(name.substr(name.size() - 3)) == ext &&
           name[name.size() - 4] == '.';
}

/** The first line of a file without its line end, cut to lineLength - 1 characters. */
std::string firstLine(const std::string& name, int lineLength) {
    std::string line;
    ArchiveStream* s = archiveOpenFile(name.c_str(), "rt");
    // A file that cannot be opened gives an empty line, so the list of first lines keeps one
    // element for each name.
    if (!s) return line;
    std::vector<char> buf(lineLength);
    if (archiveGetLine(buf.data(), lineLength, s)) line = buf.data();
    archiveCloseFile(s);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

/** Copies a list of texts into one block: count pointers, then count slots of slotSize. */
char** buildSlotList(const std::vector<std::string>& texts, size_t slotSize) {
    size_t n = texts.size();
    // With the pointers and texts in a single block, one archiveMemFree releases the whole list.
    // The pointers come first to keep them aligned.
    auto* block = static_cast<char**>(archiveMemAlloc(n * sizeof(char*) + n * slotSize));
    if (!block) return nullptr;
    char* slots = reinterpret_cast<char*>(block + n);
    for (size_t i = 0; i < n; ++i) {
        block[i] = slots + i * slotSize;
        std::memset(block[i], 0, slotSize);
        // Copying at most slotSize - 1 bytes into the zeroed slot keeps a terminator: with a slot
        // of 5, "Hello" becomes "Hell".
        std::memcpy(block[i], texts[i].data(), std::min(texts[i].size(), slotSize - 1));
    }
    return block;
}

/** Adds a name to a set kept in an associative array (the first spelling found wins). */
void collect(AssocArray* set, const std::string& name) { assocInsert(set, name.c_str(), nullptr); }

/** The names of a set, in key order; frees the set. */
std::vector<std::string> takeNames(AssocArray* set) {
    std::vector<std::string> names;
    for (int i = 0; i < set->count; ++i) names.emplace_back(set->entries[i].key);
    assocFree(set);
    return names;
}

}  // namespace

void* archiveMemAlloc(size_t size) {
    gAllocated = true;
    return gAlloc(size);
}

void archiveMemFree(void* block) {
    if (block) gFree(block);
}

void archiveSetMemoryFunctions(ArchiveAllocFn alloc, ArchiveStrdupFn strdup, ArchiveFreeFn free) {
    if (gAllocated) return;
    // One missing function puts all three back to the defaults, so that a caller's allocator is
    // never paired with another free.
    if (!alloc || !strdup || !free) {
        gAlloc = std::malloc;
        gStrdup = heapStrdup;
        gFree = std::free;
        return;
    }
    gAlloc = alloc;
    gStrdup = strdup;
    gFree = free;
}

// Multiplies together the upper-case characters of the first half of the file name, rounded up,
// with the directory left out. "ABCDEF.TXT" has 10 characters, so A to E count: 65 * 66 * 67 * 68
// * 69 = 1348621560, shifted right by 16 is 20578. Names with the same first half and the same
// half length always share an index.
uint32_t patchNameHash(const char* name, char separator) {
    const char* part = std::strrchr(name, separator);
    part = part ? part + 1 : name;
    size_t n = std::strlen(part);
    uint32_t h = 1;
    for (size_t i = 0; i < (n + 1) / 2; ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        // The product may wrap at 32 bits, but that does not touch the low 31 bits kept here.
        h = (h * c) & kHashMask;
    }
    return h >> kHashIndexShift;
}

// Either path may be null: without an archive only the patch directory is read, without a patch
// directory only the archive. Returns kArchiveNoHandle when all slots are taken or any part fails,
// and then nothing stays allocated or registered.
ArchiveHandle archiveOpen(const char* archivePath, const char* prefix, const char* patchDir) {
    int slot = 0;
    while (slot < kArchiveMaxRecords && gRecords[slot]) ++slot;
    if (slot == kArchiveMaxRecords) return kArchiveNoHandle;
    void* block = archiveMemAlloc(sizeof(ArchiveRecord));
    if (!block) return kArchiveNoHandle;
    // freeRecord gives this block back without running a destructor, so the record must hold only
    // members that need none.
    auto* r = new (block) ArchiveRecord{};
    bool ok = !archivePath || readDirectory(r, archivePath);
    if (ok) {
        if (prefix && prefix[0] == '\\') ++prefix;
        // With prefix "\data" the name "a.txt" is later searched for as "DATA\A.TXT".
        r->prefix = (prefix && *prefix) ? withBackslash(prefix) : dupText(kDefaultPrefix);
        ok = r->prefix != nullptr;
    }
    // A record without archive and patch directory reads plain files: as the empty one.
    if (!archivePath && !patchDir) patchDir = "";
    if (ok && patchDir) {
        if (*patchDir) {
            r->patchDir = withBackslash(patchDir);
            r->patchDirOwned = true;
            ok = r->patchDir != nullptr;
        } else {
            // withBackslash would turn the empty text into "\", the root; left empty, it means the
            // working directory.
            r->patchDir = const_cast<char*>("");
        }
    }
    if (!ok) {
        freeRecord(r);
        return kArchiveNoHandle;
    }
    for (ArchiveStream& s : r->streams) s.record = r;
    gRecords[slot] = r;
    if (!gCurrent) gCurrent = r;
    // The record must already be in gRecords, because archiveBuildPatchBitmap looks its handle up
    // there. A failure, such as no patch directory, does not fail the open; the record just works
    // unfiltered.
    if (gPatchFilter && archiveBuildPatchBitmap(reinterpret_cast<ArchiveHandle>(r)) != 0) {
        gFree(r->patchBitmap);
        r->patchBitmap = nullptr;
    }
    return reinterpret_cast<ArchiveHandle>(r);
}

int archiveSelect(ArchiveHandle handle) {
    ArchiveRecord* r = findRecord(handle);
    if (!r) return -1;
    gCurrent = r;
    return 0;
}

ArchiveHandle archiveGetCurrent() {
    return gCurrent ? reinterpret_cast<ArchiveHandle>(gCurrent) : kArchiveNoHandle;
}

ArchiveRecord* archiveCurrentRecord() { return gCurrent; }

int archiveCount() {
    int n = 0;
    for (ArchiveRecord* r : gRecords)
        if (r) ++n;
    return n;
}

int archiveClose(ArchiveHandle handle) {
    ArchiveRecord* r = findRecord(handle);
    if (!r) return -1;
    // The record leaves the slots before it is freed, so its handle no longer matches anything
    // from here on.
    for (ArchiveRecord*& slot : gRecords)
        if (slot == r) slot = nullptr;
    if (gCurrent == r) gCurrent = nullptr;
    freeRecord(r);
    return 0;
}

void archiveCloseAll() {
    for (ArchiveRecord* r : gRecords)
        if (r) archiveClose(reinterpret_cast<ArchiveHandle>(r));
}

void archiveReset() {
    archiveCloseAll();
    // The order matters: the records are freed with the functions that allocated them, and the
    // flag must be clear before archiveSetMemoryFunctions will accept the change.
    gAllocated = false;
    archiveSetMemoryFunctions(nullptr, nullptr, nullptr);
    gPatchFilter = false;
}

// A non-null result is a disk file that the caller must close. On null, *found tells whether entry
// was filled from the archive. Because the disk comes first, a patch file hides the member of the
// same name.
std::FILE* archiveLocate(ArchiveRecord* r, const char* name, const char* diskMode, bool writing,
                         ArchiveEntry* entry, bool* found) {
    *found = false;
    if (r->patchDir) {
        std::string full = patchPath(r, name);
        if (writing) {
            // The name is marked before the file is created, so that later reads are not filtered
            // out. If the open fails, the mark costs no more than a useless try.
            if (gPatchFilter && r->patchBitmap) setBit(r->patchBitmap, patchNameHash(full.c_str()));
            return std::fopen(sysHostPath(full.c_str()).c_str(), diskMode);
        }
        if (diskMayHave(r, full)) {
            std::string host = sysHostPath(full.c_str());
            std::error_code ec;
            // On some systems fopen succeeds on a directory when reading, which would hide an
            // archive member of that name.
            if (!fs::is_directory(host, ec)) {
                if (std::FILE* f = std::fopen(host.c_str(), diskMode)) return f;
            }
        }
    }
    // Archives are only read, so a write that has no patch directory to go to ends here.
    if (writing) return nullptr;
    *found = findEntry(r, memberName(r, name).c_str(), entry);
    return nullptr;
}

// A kind that is none of the three gives 0, which archiveReadMember treats as a failure.
int archiveEntrySource(const ArchiveEntry& entry) {
    switch (entry.kind & kArchiveSourceMask) {
        case kArchiveKindPacked: return kArchiveSourceMemory;
        case kArchiveKindStored: return kArchiveSourceStored;
        case kArchiveKindBlocks: return kArchiveSourceBlocks;
        default: return 0;
    }
}

// out must have room for e.length bytes, the unpacked size. Moves the position of the record's own
// file, and on failure may leave out partly filled.
bool archiveReadMember(ArchiveRecord* r, const ArchiveEntry& e, uint8_t* out) {
    if (std::fseek(r->file, e.offset, SEEK_SET) != 0) return false;
    switch (archiveEntrySource(e)) {
        case kArchiveSourceMemory:
            // The member is decoded in one call, so progress is counted once for the full length.
            if (lzssDecode(r->file, out, e.length, e.storedSize) != long(e.length)) return false;
            archiveCountProgress(e.length);
            return true;
        case kArchiveSourceStored:
            // In pieces of the progress interval, so that the callback follows the bytes.
            for (uint32_t done = 0; done < e.length;) {
                size_t piece = std::min<size_t>(kArchiveProgressInterval, e.length - done);
                if (std::fread(out + done, 1, piece, r->file) != piece) return false;
                archiveCountProgress(piece);
                done += piece;
            }
            return true;
        case kArchiveSourceBlocks:
            for (uint32_t done = 0; done < e.length;) {
                // The last block covers only the rest: a member of two and a half blocks asks for
                // a full block twice, then for half a one.
                size_t expected = std::min<size_t>(kLzssBlockSize, e.length - done);
                // A block must give exactly its share: a short one would leave the loop
                // without progress or the output with holes.
                if (lzssReadBlock(r->file, out + done, expected) != long(expected)) return false;
                archiveCountProgress(expected);
                done += expected;
            }
            return true;
        default:
            return false;
    }
}

// Reports the file that a load would use. For a disk file the kind is kArchiveKindDisk, with
// offset and stored size 0.
int archiveGetFileInfo(const char* name, ArchiveEntry* entry) {
    if (!gCurrent || !name || !entry) return -1;
    bool found;
    if (std::FILE* f = archiveLocate(gCurrent, name, "rb", false, entry, &found)) {
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        std::fclose(f);
        *entry = {kArchiveKindDisk, 0, static_cast<uint32_t>(size), 0};
        return 0;
    }
    return found ? 0 : -1;
}

// Gives the bytes as they lie on the disk: a plain file whole, a member still packed, to be
// unpacked by the caller to *length bytes. A *storedSize of 0 goes with a plain file. The buffer
// is released with archiveMemFree.
int archiveReadStored(const char* name, long* storedSize, long* length, uint8_t** buffer) {
    if (!gCurrent || !name || !storedSize || !length || !buffer) return -1;
    ArchiveEntry e;
    bool found;
    std::FILE* f = archiveLocate(gCurrent, name, "rb", false, &e, &found);
    long stored = 0;
    long size = 0;
    if (f) {
        std::fseek(f, 0, SEEK_END);
        size = std::ftell(f);
        std::rewind(f);
    } else if (found) {
        // Added in 64 bits because the sum can wrap in 32: offset 0xFFFFFFF0 plus size 0x20 would
        // come out as 0x10 and pass.
        if (uint64_t(e.offset) + e.storedSize > uint64_t(gCurrent->fileSize)) return -1;
        stored = e.storedSize;
        size = e.length;
        f = gCurrent->file;
        if (std::fseek(f, e.offset, SEEK_SET) != 0) return -1;
    } else {
        return -1;
    }
    size_t bytes = f == gCurrent->file ? size_t(stored) : size_t(size);
    // At least one byte is asked for, so an empty file still gets a buffer and does not look like
    // failed memory.
    auto* data = static_cast<uint8_t*>(archiveMemAlloc(bytes ? bytes : 1));
    bool ok = data && std::fread(data, 1, bytes, f) == bytes;
    // The archive's file belongs to the record and stays open for the next read.
    if (f != gCurrent->file) std::fclose(f);
    if (!ok) {
        archiveMemFree(data);
        return -1;
    }
    *storedSize = stored;
    *length = size;
    *buffer = data;
    return 0;
}

// The buffer must hold the whole unpacked file, the length archiveGetFileInfo gives. After -1 it
// may be partly filled.
int archiveLoadFile(const char* name, void* buffer) {
    if (!gCurrent || !name || !buffer) return -1;
    ArchiveEntry e;
    bool found;
    auto* out = static_cast<uint8_t*>(buffer);
    if (std::FILE* f = archiveLocate(gCurrent, name, "rb", false, &e, &found)) {
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        std::rewind(f);
        bool ok = size >= 0;
        // Never more than the length the caller sized the buffer for, even if it grew.
        for (long done = 0; ok && done < size;) {
            size_t piece = std::min<long>(kArchiveProgressInterval, size - done);
            ok = std::fread(out + done, 1, piece, f) == piece;
            archiveCountProgress(piece);
            done += static_cast<long>(piece);
        }
        std::fclose(f);
        return ok ? 0 : -1;
    }
    return found && archiveReadMember(gCurrent, e, out) ? 0 : -1;
}

// Searches the archive alone: no prefix is added, the patch directory is not looked at, and the
// name is passed on without changing its case.
int archiveFindEntry(const char* name, ArchiveEntry* entry) {
    if (!gCurrent || !name || !entry) return -1;
    return findEntry(gCurrent, name, entry) ? 0 : -1;
}

int archiveListFiles(const char* pattern, char*** names, char*** firstLines, int lineLength) {
    if (!gCurrent || !pattern || !names) return 0;
    if (firstLines && lineLength < 1) return 0;
    const char* last = std::strrchr(pattern, '\\');
    std::string component = last ? last + 1 : pattern;
    std::string dirPart = last ? std::string(pattern, last - pattern + 1) : std::string();
    // Only "*." with a three-character extension is accepted: "text\*.msg" splits into "text\" and
    // "*.msg", while "*.*" gives 0.
    if (component.size() != 5 || component[0] != '*' || component[1] != '.') return 0;
    std::string ext = upper(component.substr(2));
    AssocArray set;
    if (assocInit(&set, kListInitialSize, 0, nullptr) != 0) return 0;
    ArchiveRecord* r = gCurrent;
    if (r->file && r->directories.count > 0) {
        std::string full = memberName(r, pattern);
        // The directory is looked up as in findEntry: ".\TEXT\*.MSG" becomes "TEXT\*.MSG" and so
        // directory "TEXT", and a pattern without a directory uses the first table.
        if (full.compare(0, 2, ".\\") == 0) full.erase(0, 2);
        size_t slash = full.rfind('\\');
        int dir = slash == std::string::npos ? 0 : assocFind(&r->directories, full.substr(0, slash).c_str());
        if (dir >= 0) {
            const AssocArray& files = r->fileTables[dir];
            for (int i = 0; i < files.count; ++i) {
                std::string name = files.entries[i].key;
                // A name that would not fit its list slot with the terminator is left out rather
                // than cut, since a cut name could not be opened.
                if (name.size() < kArchiveListNameSlot && hasExtension(name, ext)) collect(&set, name);
            }
        }
    }
    // The disk names join the same set, so a file both patched and archived is listed once.
    if (r->patchDir) {
        std::string host = sysHostPath((std::string(r->patchDir) + dirPart).c_str());
        std::error_code ec;
        for (fs::directory_iterator it(host.empty() ? "." : host, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (it->is_regular_file(ec) && name.size() < kArchiveListNameSlot && hasExtension(name, ext))
                collect(&set, name);
        }
    }
    std::vector<std::string> found = takeNames(&set);
    if (found.empty()) return 0;
    char** nameList = buildSlotList(found, kArchiveListNameSlot);
    if (!nameList) return 0;
    char** lineList = nullptr;
    if (firstLines) {
        std::vector<std::string> lines;
        // The names in the list have no directory, so the pattern's directory is put back to open
        // the file.
        for (const std::string& n : found) lines.push_back(firstLine(dirPart + n, lineLength));
        lineList = buildSlotList(lines, lineLength);
        if (!lineList) {
            archiveMemFree(nameList);
            return 0;
        }
        *firstLines = lineList;
    }
    *names = nameList;
    return static_cast<int>(found.size());
}

// One free per list is enough because buildSlotList makes each a single block. The pointers are
// set to null, so a second call does nothing.
void archiveFreeFileList(char*** names, char*** firstLines) {
    if (names) {
        archiveMemFree(*names);
        *names = nullptr;
    }
    if (firstLines) {
        archiveMemFree(*firstLines);
        *firstLines = nullptr;
    }
}

// Lists the directories directly below path, or for "." all of the archive's directories but the
// first, under their full names. The record's prefix is not added to path. Returns 0 with *list
// null when there are none.
int archiveListDirectories(const char* path, ArchiveDirectoryList** list) {
    if (!gCurrent || !path || !list) return 0;
    *list = nullptr;
    if (*path == '@') ++path;
    if (*path == '\\') ++path;
    if (!*path) return 0;
    AssocArray set;
    if (assocInit(&set, kListInitialSize, 0, nullptr) != 0) return 0;
    ArchiveRecord* r = gCurrent;
    if (r->file) {
        std::string want = upper(path);
        // Starts at 1 because the first table is the one findEntry uses for names without a
        // directory.
        for (int i = 1; i < r->directories.count; ++i) {
            const char* key = r->directories.entries[i].key;
            if (want == ".") {
                collect(&set, key);
                continue;
            }
            std::string dir = upper(key);
            // For "ART", the key "ART\INTRO" gives "INTRO"; "ART\INTRO\OLD" lies a level too deep,
            // and "ARTWORK\X" has no backslash after the first three letters.
            if (dir.size() > want.size() + 1 && dir.compare(0, want.size(), want) == 0 && dir[want.size()] == '\\' &&
                dir.find('\\', want.size() + 1) == std::string::npos)
                collect(&set, key + want.size() + 1);
        }
    }
    if (r->patchDir) {
        std::string host = sysHostPath((std::string(r->patchDir) + path).c_str());
        std::error_code ec;
        for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) collect(&set, it->path().filename().string());
    }
    std::vector<std::string> found = takeNames(&set);
    if (found.empty()) return 0;
    auto* out = static_cast<ArchiveDirectoryList*>(archiveMemAlloc(sizeof(ArchiveDirectoryList)));
    if (!out) return 0;
    // The count goes up with each copied name, so archiveFreeDirectoryList can release a list that
    // was only partly filled.
    out->count = 0;
    out->names = static_cast<char**>(archiveMemAlloc(found.size() * sizeof(char*)));
    if (!out->names) {
        archiveMemFree(out);
        return 0;
    }
    for (const std::string& n : found) {
        char* copy = dupText(n.c_str());
        if (!copy) {
            archiveFreeDirectoryList(out);
            return 0;
        }
        out->names[out->count++] = copy;
    }
    *list = out;
    return out->count;
}

// Unlike the file list, each name here is a block of its own and is freed before the array that
// holds it.
void archiveFreeDirectoryList(ArchiveDirectoryList* list) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i) gFree(list->names[i]);
    archiveMemFree(list->names);
    archiveMemFree(list);
}

// Affects records opened later; those already open get their bitmap from
// archiveRebuildPatchBitmaps. Names written while the filter is off are not marked, so the bitmaps
// need rebuilding after it is turned on again.
void archiveEnablePatchBitmap(bool on) { gPatchFilter = on; }

int archiveBuildPatchBitmap(ArchiveHandle handle) {
    ArchiveRecord* r = findRecord(handle);
    if (!gPatchFilter || !r || !r->patchDir) return -1;
    if (!r->patchBitmap) {
        r->patchBitmap = static_cast<uint8_t*>(archiveMemAlloc(kArchivePatchBitmapBytes));
        if (!r->patchBitmap) return -1;
    }
    // An existing bitmap is reused but cleared first, so names of files deleted since the last
    // scan drop out.
    std::memset(r->patchBitmap, 0, kArchivePatchBitmapBytes);
    std::string host = sysHostPath(r->patchDir);
    scanPatchDirectory(r, host.empty() ? fs::path(".") : fs::path(host));
    return 0;
}

// Needed when files have appeared in a patch directory by a way other than archiveLocate, as the
// filter would keep them from being found.
void archiveRebuildPatchBitmaps() {
    for (ArchiveRecord* r : gRecords)
        if (r && r->patchDir) archiveBuildPatchBitmap(reinterpret_cast<ArchiveHandle>(r));
}

// Marks a single new file without a full scan. The separator says how the caller's path is
// written: "saves/slot.dat" with '/' marks "slot.dat". Returns -1 when the current record has no
// bitmap.
int archiveAddPatchName(const char* name, char separator) {
    if (!gCurrent || !gCurrent->patchBitmap || !name) return -1;
    setBit(gCurrent->patchBitmap, patchNameHash(name, separator));
    return 0;
}
