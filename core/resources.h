/** @file resources.h The resource files and their loaders. A resource file ("RES0",
 *  version 5) carries a directory of named entries and a block of palettes; opening it
 *  binds each entry to every fixed resource id of the same name (resourceids.h, compared
 *  without regard to case) that no earlier file has bound, so "patches.res" overrides
 *  "qel2.res", which overrides "qel2.caf". Pictures, sprite sets, texts and streamed sounds
 *  are then loaded by id, cached or as the caller's own copy.
 *
 *  Every file is checked when it is opened: the directory and every entry's data must lie
 *  inside the file, and the palette block must be whole, so no later load reads past a
 *  resource. Images are checked when they load (palette number, width x height against
 *  the size); a damaged resource ends the program with fatal exit 7, like a short read.
 *
 *  The tables are built on the main thread by InitResources; loads run on the main thread.
 *  Each file's shared stream is used under a lock of its own, and a streamed sound reads
 *  through a file handle of its own, so sound streaming on other threads is safe. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/datafile.h"
#include "core/resourceids.h"

/** Results of InitResources and OpenResourceFile (also the program's fatal exit codes). */
enum ResourceResult : int {
    kResourceOk = 0,
    kResourceNoMemory = 3,      ///< a table, directory or buffer could not be allocated
    kResourceCannotOpen = 6,    ///< the file cannot be opened
    kResourceReadError = 7,     ///< a read came short or the file's layout is damaged
    kResourceBadFile = 8,       ///< the magic is not "RES0" or the version byte is not 5
};

/** The resource files opened at start-up, in binding order. */
constexpr const char* kPatchResourceFile = "patches.res";
constexpr const char* kMainResourceFile = "qel2.res";
constexpr const char* kExtraResourceFile = "qel2.caf";
constexpr int kMaxResourceFiles = 4;

/** File layout. */
constexpr size_t kResourceHeaderSize = 15;
constexpr uint8_t kResourceVersion = 5;
constexpr size_t kResourceDirEntryFixedSize = 13;  // offset, size, kind, name length
/** The kind byte of a sound streamed from the file. */
constexpr uint8_t kResourceKindStream = 8;
/** The head of an image resource: width, height, x and y offset, palette number. */
constexpr size_t kImageHeaderSize = 10;
/** The head of a full-screen picture: x, y, width, height, its palette and one more byte. */
constexpr size_t kPictureHeadSize = 777;
/** The header of a streamed sound. */
constexpr size_t kSoundStreamHeaderSize = 26;
/** Minimap buffers: kMinimapSize x kMinimapSize pixels. */
constexpr int kMinimapSize = 112;

/** A loaded image: header fields and its colour table, followed in the same block by
 *  width x height colour indices, row by row. Freed with memFree when it is the caller's. */
struct ImageResource {
    int16_t width;
    int16_t height;
    int16_t xOffset;  ///< the hot spot or drawing offset
    int16_t yOffset;
    unsigned short* colors;  ///< 256 pixels of the image's palette (owned by colortables)
    uint8_t* pixels() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

/** One id. */
struct ResourceEntry {
    int16_t dirIndex;       ///< index in the directory list, -1 when no file has the id
    uint8_t kind;           ///< low byte of the entry's kind
    uint8_t file;           ///< number of the file that bound it
    void* data;             ///< cached raw data (GetResourceData), or null
    uint32_t dataSize;      ///< bytes of the cached raw data
    ImageResource* image;   ///< cached image (GetImageResource), or null
};

/** One directory entry of an opened file. */
struct ResourceDirEntry {
    uint32_t offset;
    uint32_t size;
    uint32_t kind;
    char* name;  ///< owned, zero-terminated
};

/** What the resource module asks of subsystems built on top of it. Each hook may be null;
 *  the game session, the sound code and the unit-type table install theirs at start-up. */
struct ResourceHooks {
    /** An id was bound by a file being opened (the start-up effects of INTROFLC and QLOGO). */
    void (*onBound)(int16_t id) = nullptr;
    /** After InitResources opened the files: the start-up work that needs them (unit
     *  catalogue team bits, the working unit-type rows, the sprites of types 130 and 127). */
    void (*afterFilesOpened)() = nullptr;
    /** FreeCachedResources freed the cache: the unit types drop their image references. */
    void (*onCacheFreed)() = nullptr;
    /** FlushResources: select the default cursor (cursor 1). */
    void (*selectDefaultCursor)() = nullptr;
    /** The type flags of a unit type (team-coloured sprites have 0x01000000). */
    uint32_t (*unitTypeFlags)(int type) = nullptr;
};
extern ResourceHooks gResourceHooks;

/** The id table (kResourceIdCount entries; null before InitResources). */
extern ResourceEntry* gResourceIndex;
/** The minimap colour grid, the shown minimap and the save buffer of the minimap area. */
extern uint16_t* gMinimapColors;
extern uint16_t* gMinimapImage;
extern uint16_t* gMinimapSave;

/** Builds the id table, opens "patches.res" (optional, from the program directory),
 *  "qel2.res" (required) and "qel2.caf" (optional), allocates the minimap buffers and runs
 *  the afterFilesOpened hook. 0, or the ResourceResult of the first failure. */
int InitResources(const char* programDirectory = "");
/** Opens one resource file and binds its names. 0 or a ResourceResult; a file that fails
 *  is not counted and leaves the tables as they were. */
int OpenResourceFile(const char* path);
/** Closes every file and frees every table, cache and palette (program end, tests). */
void CloseResources();

/** True when the id is bound to a resource. */
bool ResourcePresent(int id);
/** The cached raw data, loaded on first use; null for -1 or an absent id. */
void* GetResourceData(int id);
/** Bytes of the cached raw data (after ReplaceResourceData, the replacement's size); the
 *  entry's size when nothing is cached; 0 for -1 or an absent id. */
uint32_t GetResourceDataSize(int id);
/** A new image (memFree it); null for -1 or an absent id. */
ImageResource* LoadImageResource(int id);
/** The cached image, loaded on first use; null for -1 or an absent id. */
ImageResource* GetImageResource(int id);
/** LoadImageResource, or null for -1 or an absent id. */
ImageResource* LoadImageResourceIfPresent(int id);
/** Frees the id's cached raw data and caches the caller's memAlloc block of size bytes
 *  instead (the cache owns it from then on). Nothing for -1 or an absent id (the block is
 *  freed). */
void ReplaceResourceData(int id, void* data, uint32_t size);
/** A new block (memFree it) of the resource's bytes and a terminating zero; null for -1 or
 *  an absent id. */
char* LoadTextResource(int id);
/** The data size in bytes; 0 for -1 or an absent id. */
uint32_t GetResourceSize(int id);
/** The first 777 bytes of a full-screen picture; false for -1 or an absent id. */
bool ReadPaletteResource(int id, uint8_t* buffer);

/** A streamed sound's private view of its resource: reads stay inside the resource. */
struct SoundResourceStream;
/** For a kind-8 resource: opens a private handle on its file, reads the 26-byte header into
 *  the buffer and leaves the stream just behind it. False on success; true when the id is
 *  absent, not of kind 8 or too short for its header, or the file cannot be opened again. */
bool OpenSoundResourceStream(int id, uint8_t* header, SoundResourceStream** stream);
/** Reads up to count bytes of the sound data after the header; the number read. Any thread. */
size_t ReadSoundResourceStream(SoundResourceStream* stream, void* buffer, size_t count);
/** Positions the stream at a byte offset of the sound data after the header (clamped to its
 *  end). Any thread. */
void SeekSoundResourceStream(SoundResourceStream* stream, uint32_t position);
/** Bytes of sound data after the header. */
uint32_t SoundResourceStreamSize(const SoundResourceStream* stream);
/** Closes the handle and frees the stream. Null does nothing. Any thread. */
void CloseSoundResourceStream(SoundResourceStream* stream);

/** Frees the cached data of every id below MEM_END and runs the onCacheFreed hook; nothing
 *  when the id table does not exist. */
void FreeCachedResources();
/** Hides the mouse cursor, FreeCachedResources, selects cursor 1, shows the cursor. */
void FlushResources();

/** The file number that bound an id, or -1 when absent (the colour tables use it). */
int ResourceFileOf(int id);
/** The number of opened files, and directory entries of all opened files. */
int ResourceFileCount();
int ResourceDirectoryCount();
const ResourceDirEntry* ResourceDirectoryEntry(int index);
