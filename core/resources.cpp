// The resource files and their loaders.
#include "core/resources.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "core/colortables.h"
#include "platform/fatalexit.h"

// Binds the fixed resource ids to entries of the opened files and loads their bytes. Opening a
// file checks its tables, appends its directory to one shared list and binds the ids that are
// still free, so the order of opening decides which file supplies an id. Loads go through present
// to the directory entry and read under the file's lock; raw data and images can be cached in the
// id table until a flush or close. Sound streams read through handles of their own.
ResourceHooks gResourceHooks;
ResourceEntry* gResourceIndex = nullptr;
uint16_t* gMinimapColors = nullptr;
uint16_t* gMinimapImage = nullptr;
uint16_t* gMinimapSave = nullptr;

struct SoundResourceStream {
    DataFile* file;
    uint32_t start;     // file offset of the sound data after the header
    uint32_t size;      // bytes of sound data after the header
    // Stays within 0 to size, since reads and seeks both clamp it.
    uint32_t position;  // read position within them
};

namespace {

constexpr char kMagic[4] = {'R', 'E', 'S', '0'};
constexpr int kMaxDirectoryEntries = 32767;
constexpr int16_t kUnbound = -1;

/** One opened file: its shared stream, the lock around every seek and the reads that
 *  depend on it, and its path for the private handles of sound streams. */
struct ResourceFile {
    DataFile* stream = nullptr;
    std::string path;
    uint64_t size = 0;
    std::mutex lock;
};

// The index here is the file number stored in ResourceEntry::file and passed to the palette
// functions.
ResourceFile gFiles[kMaxResourceFiles];
int gFileCount = 0;
ResourceDirEntry* gDirectory = nullptr;
int gDirectoryCount = 0;
/** Upper-case resource name -> its ids in ascending order. */
std::map<std::string, std::vector<int16_t>>* gIdsByName = nullptr;

// Built byte by byte, so neither alignment nor the machine's byte order matters: bytes 34 12 (hex)
// give 0x1234.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::string upperCase(const char* text) {
    std::string s(text);
    // The cast matters: toupper is undefined for negative values, which a signed char above 127
    // would become.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

/** The index's entries: one fixed table (it is as large as the id range whatever the files
 *  hold), so that opening the files again after a close allocates and clears no new block. */
ResourceEntry gIndexEntries[kResourceIdCount];

void ensureIndex() {
    if (gResourceIndex) return;
    gResourceIndex = gIndexEntries;
    // The table is static and keeps its bindings after a close, so they are wiped here before
    // files bind again.
    for (int id = 0; id < kResourceIdCount; ++id) gResourceIndex[id] = ResourceEntry{kUnbound, 0, 0, nullptr, 0, nullptr};
    InitResourceNames();
    // Names do not change between openings, so the map is built once and outlives CloseResources.
    // A name shared by several ids collects all of them.
    if (!gIdsByName) {
        gIdsByName = new std::map<std::string, std::vector<int16_t>>;
        for (int id = 0; id < kResourceIdCount; ++id) (*gIdsByName)[upperCase(gResourceNames[id])].push_back(int16_t(id));
    }
    FreeColorTables();
}

// The gate for lookups by id: it covers a closed table, -1 and other ids out of range, and ids
// that no file has bound. Callers may use dirOf only on an entry that passed it.
const ResourceEntry* present(int id) {
    if (!gResourceIndex || id < 0 || id >= kResourceIdCount) return nullptr;
    const ResourceEntry& e = gResourceIndex[id];
    return e.dirIndex == kUnbound ? nullptr : &e;
}

const ResourceDirEntry& dirOf(const ResourceEntry& e) { return gDirectory[e.dirIndex]; }

/** Reads count bytes at offset within the resource of e, under its file's lock. */
bool readResource(const ResourceEntry& e, uint32_t offset, void* buffer, size_t count) {
    ResourceFile& f = gFiles[e.file];
    // The seek and the read share one stream position, so another load between them would make
    // this one read the wrong bytes.
    std::lock_guard<std::mutex> hold(f.lock);
    if (!f.stream) return false;
    if (SeekDataFile(f.stream, long(dirOf(e).offset) + long(offset), SEEK_SET) != 0) return false;
    // An empty resource succeeds without a read call.
    return count == 0 || ReadDataFile(buffer, count, 1, f.stream) == 1;
}

/** A block for a load, or the fatal exit for no memory. */
void* allocOrExit(size_t size) {
    // Asking for at least one byte means that null can only stand for lack of memory, and that an
    // empty resource still gets a block to cache.
    void* block = memAlloc(size ? size : 1);
    if (!block) FatalExit(kResourceNoMemory);
    return block;
}

[[noreturn]] void damaged(void* block) {
    memFree(block);
    FatalExit(kResourceReadError);
}

// Releases names that have not passed to the directory list. When readFileTables fails half-way,
// the entries read so far are still in the vector for its caller to free here.
void freeDirectoryNames(std::vector<ResourceDirEntry>& entries) {
    for (auto& e : entries) memFree(e.name);
    entries.clear();
}

/** Reads and checks header, directory and palette block of an open stream. */
int readFileTables(DataFile* stream, uint64_t fileSize, std::vector<ResourceDirEntry>& entries,
                   std::vector<uint8_t>& palettes, int& paletteCount) {
    uint8_t header[kResourceHeaderSize];
    if (SeekDataFile(stream, 0, SEEK_SET) != 0 || ReadDataFile(header, sizeof header, 1, stream) != 1)
        return kResourceReadError;
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || header[14] != kResourceVersion) return kResourceBadFile;
    // Header layout: magic at 0, entry count at 4, directory offset at 6, directory size at 10,
    // version at 14, 15 bytes in all.
    int16_t count = int16_t(le16(header + 4));
    uint32_t dirOffset = le32(header + 6);
    uint32_t dirSize = le32(header + 10);
    // ResourceEntry::dirIndex is 16 bits and uses -1 for unbound; with at most 32767 entries over
    // all files the highest index is 32766, which fits.
    if (count < 0 || gDirectoryCount + count > kMaxDirectoryEntries) return kResourceReadError;
    // The sum is taken in 64 bits; in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10
    // and pass.
    if (uint64_t(dirOffset) + dirSize > fileSize) return kResourceReadError;

    std::vector<uint8_t> dir(dirSize);
    if (SeekDataFile(stream, long(dirOffset), SEEK_SET) != 0 ||
        (dirSize && ReadDataFile(dir.data(), dirSize, 1, stream) != 1))
        return kResourceReadError;
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        // Checked twice per entry: first that the 13 fixed bytes fit, then, once the length byte
        // can be read, that the name fits too. An entry with a 7-letter name takes 20 bytes.
        if (pos + kResourceDirEntryFixedSize > dirSize) return kResourceReadError;
        const uint8_t* p = dir.data() + pos;
        ResourceDirEntry e{le32(p), le32(p + 4), le32(p + 8), nullptr};
        size_t n = p[12];
        if (pos + kResourceDirEntryFixedSize + n > dirSize) return kResourceReadError;
        if (uint64_t(e.offset) + e.size > fileSize) return kResourceReadError;
        // The name in the file has no terminator, hence the extra byte.
        e.name = static_cast<char*>(memAlloc(n + 1));
        if (!e.name) return kResourceNoMemory;
        std::memcpy(e.name, p + kResourceDirEntryFixedSize, n);
        e.name[n] = '\0';
        // Only now does the vector own the name, so this must directly follow the allocation's
        // success, before anything else can return.
        entries.push_back(e);
        pos += kResourceDirEntryFixedSize + n;
    }

    // The palette block follows the directory; a file that ends there has no palettes.
    uint64_t blockAt = uint64_t(dirOffset) + dirSize;
    paletteCount = 0;
    if (blockAt == fileSize) return kResourceOk;
    uint8_t countBytes[2];
    if (blockAt + 2 > fileSize || SeekDataFile(stream, long(blockAt), SEEK_SET) != 0 ||
        ReadDataFile(countBytes, 2, 1, stream) != 1)
        return kResourceReadError;
    int16_t pc = int16_t(le16(countBytes));
    // The sign is tested first, since a negative count converted to unsigned would make the size
    // calculation meaningless.
    if (pc < 0 || blockAt + 2 + uint64_t(pc) * kPaletteBytes > fileSize) return kResourceReadError;
    palettes.resize(size_t(pc) * kPaletteBytes);
    // The reads follow straight on from the two count bytes, so no further seek is needed.
    for (int k = 0; k < pc; ++k)
        if (ReadDataFile(palettes.data() + size_t(k) * kPaletteBytes, kPaletteBytes, 1, stream) != 1)
            return kResourceReadError;
    paletteCount = pc;
    return kResourceOk;
}

void bindEntry(int dirIndex, uint8_t fileNumber) {
    auto found = gIdsByName->find(upperCase(gDirectory[dirIndex].name));
    // An entry whose name matches no id stays in the directory list but cannot be loaded by id.
    if (found == gIdsByName->end()) return;
    for (int16_t id : found->second) {
        ResourceEntry& e = gResourceIndex[id];
        // The first binding wins, across files and also between equal names within one file.
        if (e.dirIndex != kUnbound) continue;
        e.dirIndex = int16_t(dirIndex);
        e.kind = uint8_t(gDirectory[dirIndex].kind);
        e.file = fileNumber;
        // Called once the entry is complete, so the hook sees the id as present.
        if (gResourceHooks.onBound) gResourceHooks.onBound(id);
    }
}

void freeCache(ResourceEntry& e) {
    memFree(e.data);
    e.data = nullptr;
    e.dataSize = 0;
    memFree(e.image);
    e.image = nullptr;
}

uint16_t* allocMinimap() {
    // 112 x 112 pixels of 2 bytes, 25088 bytes.
    return static_cast<uint16_t*>(memAlloc(sizeof(uint16_t) * kMinimapSize * kMinimapSize));
}

}  // namespace

// Works in two halves: everything that can fail runs on local tables first, then the shared state
// is changed in steps that have no error return. Keep new failure cases above the copy into the
// grown directory, or a failed file would leave traces.
int OpenResourceFile(const char* path) {
    ensureIndex();
    if (gFileCount >= kMaxResourceFiles) return kResourceCannotOpen;
    DataFile* stream = OpenDataFile(path, "rb");
    if (!stream) return kResourceCannotOpen;
    long end = SeekDataFile(stream, 0, SEEK_END) == 0 ? TellDataFile(stream) : -1;
    std::vector<ResourceDirEntry> entries;
    std::vector<uint8_t> palettes;
    int paletteCount = 0;
    int result = end < 0 ? kResourceReadError : readFileTables(stream, uint64_t(end), entries, palettes, paletteCount);
    ResourceDirEntry* grown = nullptr;
    if (result == kResourceOk) {
        // The extra element keeps the request above zero bytes when there are no entries at all.
        grown = static_cast<ResourceDirEntry*>(
            memAlloc(sizeof(ResourceDirEntry) * (size_t(gDirectoryCount) + entries.size() + 1)));
        // Palettes are added last, after the allocation, so no later failure has to take them
        // back. They are filed under gFileCount, the number this file's entries will carry.
        if (!grown || !AddResourcePalettes(palettes.data(), paletteCount, gFileCount)) result = kResourceNoMemory;
    }
    if (result != kResourceOk) {
        memFree(grown);
        freeDirectoryNames(entries);
        CloseDataFile(stream);
        return result;
    }
    // Copies the name pointers, not the names; the old block is then freed without freeing its
    // names.
    if (gDirectoryCount) std::memcpy(grown, gDirectory, sizeof(ResourceDirEntry) * gDirectoryCount);
    if (!entries.empty()) std::memcpy(grown + gDirectoryCount, entries.data(), sizeof(ResourceDirEntry) * entries.size());
    memFree(gDirectory);
    gDirectory = grown;
    int first = gDirectoryCount;
    gDirectoryCount += int(entries.size());  // the names belong to the directory list now

    // The slot must be filled before binding, because bindEntry runs the onBound hook, which may
    // load the id at once.
    ResourceFile& f = gFiles[gFileCount];
    f.stream = stream;
    f.path = path;
    f.size = uint64_t(end);
    uint8_t number = uint8_t(gFileCount);
    for (int i = first; i < gDirectoryCount; ++i) bindEntry(i, number);
    ++gFileCount;
    return kResourceOk;
}

int InitResources(const char* programDirectory) {
    // Makes a repeated call start from nothing; otherwise the old files would keep their bindings
    // and use up the file slots.
    CloseResources();
    ensureIndex();
    std::string patches = std::string(programDirectory ? programDirectory : "") + kPatchResourceFile;
    int result = OpenResourceFile(patches.c_str());
    // Only a missing file is tolerated here; a patch file that exists but is damaged stops the
    // start-up.
    if (result != kResourceOk && result != kResourceCannotOpen) return result;
    result = OpenResourceFile(kMainResourceFile);
    if (result != kResourceOk) return result;
    result = OpenResourceFile(kExtraResourceFile);
    if (result != kResourceOk && result != kResourceCannotOpen) return result;
    gMinimapColors = allocMinimap();
    gMinimapImage = allocMinimap();
    gMinimapSave = allocMinimap();
    if (!gMinimapColors || !gMinimapImage || !gMinimapSave) return kResourceNoMemory;
    // Runs last, when the files are bound and the minimap buffers exist.
    if (gResourceHooks.afterFilesOpened) gResourceHooks.afterFilesOpened();
    return kResourceOk;
}

void CloseResources() {
    if (gResourceIndex) {
        // Caches go first, while the table can still be reached; with the pointer null, present
        // then answers null for all ids.
        for (int id = 0; id < kResourceIdCount; ++id) freeCache(gResourceIndex[id]);
        gResourceIndex = nullptr;
    }
    for (int i = 0; i < gDirectoryCount; ++i) memFree(gDirectory[i].name);
    memFree(gDirectory);
    gDirectory = nullptr;
    gDirectoryCount = 0;
    for (ResourceFile& f : gFiles) {
        // Waits for a read in progress on this file; a read that gets the lock later finds a null
        // stream and fails.
        std::lock_guard<std::mutex> hold(f.lock);
        if (f.stream) CloseDataFile(f.stream);
        f.stream = nullptr;
        f.path.clear();
        f.size = 0;
    }
    gFileCount = 0;
    for (uint16_t** buffer : {&gMinimapColors, &gMinimapImage, &gMinimapSave}) {
        memFree(*buffer);
        *buffer = nullptr;
    }
    FreeColorTables();
}

bool ResourcePresent(int id) { return present(id) != nullptr; }

// The block belongs to the cache: callers must not free it, and it is gone after
// ReplaceResourceData, CloseResources or, for ids below MEM_END, a flush.
void* GetResourceData(int id) {
    const ResourceEntry* e = present(id);
    if (!e) return nullptr;
    ResourceEntry& entry = gResourceIndex[id];
    if (entry.data) return entry.data;
    uint32_t size = dirOf(*e).size;
    void* block = allocOrExit(size);
    if (!readResource(*e, 0, block, size)) damaged(block);
    entry.data = block;
    entry.dataSize = size;
    return block;
}

uint32_t GetResourceDataSize(int id) {
    const ResourceEntry* e = present(id);
    if (!e) return 0;
    return e->data ? e->dataSize : dirOf(*e).size;
}

ImageResource* LoadImageResource(int id) {
    const ResourceEntry* e = present(id);
    if (!e) return nullptr;
    uint32_t size = dirOf(*e).size;
    // Without this test the subtraction below would wrap round to a huge pixel count.
    if (size < kImageHeaderSize) FatalExit(kResourceReadError);
    uint32_t pixelBytes = size - uint32_t(kImageHeaderSize);
    // Header and pixels share one block, so a single memFree releases the image; the colour table
    // it points to is not part of it.
    auto* image = static_cast<ImageResource*>(allocOrExit(sizeof(ImageResource) + pixelBytes));
    uint8_t head[kImageHeaderSize];
    if (!readResource(*e, 0, head, sizeof head)) damaged(image);
    image->width = int16_t(le16(head));
    image->height = int16_t(le16(head + 2));
    image->xOffset = int16_t(le16(head + 4));
    image->yOffset = int16_t(le16(head + 6));
    // Palette numbers count within one file, so the number of the binding file is needed to find
    // the table.
    image->colors = FilePaletteTable(e->file, int16_t(le16(head + 8)));
    // A 12 x 8 image needs 96 pixel bytes, so a resource of at least 106. Surplus bytes are
    // accepted, and the block has room for them.
    if (image->width < 0 || image->height < 0 || uint32_t(image->width) * uint32_t(image->height) > pixelBytes ||
        !image->colors)
        damaged(image);
    if (!readResource(*e, uint32_t(kImageHeaderSize), image->pixels(), pixelBytes)) damaged(image);
    return image;
}

ImageResource* GetImageResource(int id) {
    if (!present(id)) return nullptr;
    ResourceEntry& entry = gResourceIndex[id];
    // Cached apart from the raw data, so an id can hold both; replacing the raw data leaves this
    // image as it is.
    if (!entry.image) entry.image = LoadImageResource(id);
    return entry.image;
}

ImageResource* LoadImageResourceIfPresent(int id) { return present(id) ? LoadImageResource(id) : nullptr; }

// Takes over the block in both cases, so the caller must not free it afterwards.
void ReplaceResourceData(int id, void* data, uint32_t size) {
    if (!present(id)) {
        memFree(data);
        return;
    }
    ResourceEntry& entry = gResourceIndex[id];
    // Passing the block that is already cached keeps it and only updates the size.
    if (entry.data != data) memFree(entry.data);
    entry.data = data;
    entry.dataSize = data ? size : 0;
}

char* LoadTextResource(int id) {
    const ResourceEntry* e = present(id);
    if (!e) return nullptr;
    uint32_t size = dirOf(*e).size;
    auto* text = static_cast<char*>(allocOrExit(size_t(size) + 1));
    if (!readResource(*e, 0, text, size)) damaged(text);
    text[size] = '\0';
    return text;
}

uint32_t GetResourceSize(int id) {
    const ResourceEntry* e = present(id);
    return e ? dirOf(*e).size : 0;
}

bool ReadPaletteResource(int id, uint8_t* buffer) {
    const ResourceEntry* e = present(id);
    if (!e) return false;
    // A picture too short for its head ends the program; only an absent id returns false. The
    // buffer must hold 777 bytes.
    if (dirOf(*e).size < kPictureHeadSize || !readResource(*e, 0, buffer, kPictureHeadSize))
        FatalExit(kResourceReadError);
    return true;
}

bool OpenSoundResourceStream(int id, uint8_t* header, SoundResourceStream** stream) {
    *stream = nullptr;
    const ResourceEntry* e = present(id);
    if (!e || e->file >= gFileCount || e->kind != kResourceKindStream) return true;
    const ResourceDirEntry& d = dirOf(*e);
    if (d.size < kSoundStreamHeaderSize) return true;
    // A second handle has its own position, so loads through the shared stream cannot move it and
    // reading needs no lock.
    DataFile* file = OpenDataFile(gFiles[e->file].path.c_str(), "rb");
    if (!file) return true;
    if (SeekDataFile(file, long(d.offset), SEEK_SET) != 0 ||
        ReadDataFile(header, kSoundStreamHeaderSize, 1, file) != 1) {
        CloseDataFile(file);
        return true;
    }
    // For a resource at offset 1000 with 5026 bytes, the data starts at 1026 and is 5000 bytes
    // long.
    auto* s = new SoundResourceStream{file, d.offset + uint32_t(kSoundStreamHeaderSize),
                                      d.size - uint32_t(kSoundStreamHeaderSize), 0};
    *stream = s;
    return false;
}

size_t ReadSoundResourceStream(SoundResourceStream* stream, void* buffer, size_t count) {
    if (!stream) return 0;
    // Cannot wrap, as position does not pass size. With 1000 bytes of data and position 900, a
    // request for 256 is cut to 100.
    size_t left = stream->size - stream->position;
    if (count > left) count = left;
    if (count == 0) return 0;
    if (SeekDataFile(stream->file, long(stream->start + stream->position), SEEK_SET) != 0) return 0;
    size_t got = ReadDataFile(buffer, 1, count, stream->file);
    // Advances by what was really read, so after a short read the next call goes on from there.
    stream->position += uint32_t(got);
    return got;
}

void SeekSoundResourceStream(SoundResourceStream* stream, uint32_t position) {
    if (stream) stream->position = position < stream->size ? position : stream->size;
}

uint32_t SoundResourceStreamSize(const SoundResourceStream* stream) { return stream ? stream->size : 0; }

void CloseSoundResourceStream(SoundResourceStream* stream) {
    if (!stream) return;
    CloseDataFile(stream->file);
    delete stream;
}

void FreeCachedResources() {
    if (!gResourceIndex) return;
    // Ids from MEM_END upward keep their cached data until CloseResources. Pointers to cached data
    // or images below it dangle from here on, which is why the hook follows.
    for (int id = 0; id < MEM_END; ++id) freeCache(gResourceIndex[id]);
    if (gResourceHooks.onCacheFreed) gResourceHooks.onCacheFreed();
}

void FlushResources() {
    // Hidden before the caches go, because the cursor picture ids, 1628 up to 1666, lie below
    // MEM_END. The default cursor is selected again before showing.
    mouseHide();
    FreeCachedResources();
    if (gResourceHooks.selectDefaultCursor) gResourceHooks.selectDefaultCursor();
    mouseShow();
}

int ResourceFileOf(int id) {
    const ResourceEntry* e = present(id);
    return e ? e->file : -1;
}

int ResourceFileCount() { return gFileCount; }
int ResourceDirectoryCount() { return gDirectoryCount; }
// The pointer holds only until the next successful OpenResourceFile, which moves the list to a new
// block, or until CloseResources.
const ResourceDirEntry* ResourceDirectoryEntry(int index) {
    return index >= 0 && index < gDirectoryCount ? &gDirectory[index] : nullptr;
}
