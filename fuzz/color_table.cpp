// Fuzz target: the colour-table reader, fed from memory through the module's file
// functions, then the tables built on what it read.
//
// Computing the intensity and mix tables for a palette (what the reader does for a file
// without them, and what restoring a saved palette does) costs milliseconds under the
// fuzzer's instrumentation, the same arithmetic whatever the bytes. So one input in
// kComputeEvery (by a hash of all its bytes, so that any change of an input may switch
// it) is read exactly as it is and also saved and restored; for
// the others, a file long enough for palette and index table is followed by the tag and a
// fixed set of the optional tables in place of its own remaining bytes. Every input still
// goes through the reader's checks and has blend tables and shades made on its palette.
// The reader's work area (larger than the sanitizer's pooled sizes, so mapped and unmapped
// on every input otherwise) is allocated once and handed out again; it keeps its
// sanitizer guard zones.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "VRK/color.h"

namespace {

constexpr size_t kMainBytes = kColorPaletteBytes + kColorIndexTableSize;
constexpr size_t kOptionalBytes = 3 * kColorPairTableSize;
constexpr size_t kComputeEvery = 64;

/** The tag (little-endian "CWEN") and the fixed optional tables served after the main part. */
uint8_t gTail[4 + kOptionalBytes];

const uint8_t* gData;
size_t gSize;     // of the input part served
size_t gTailSize; // of gTail served after it
size_t gPos;

intptr_t memOpen(const char*, uint32_t) {
    gPos = 0;
    return 1;
}
int memRead(intptr_t, void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t want = count < 0 ? 0 : size_t(count), done = 0;
    while (done < want && gPos < gSize + gTailSize) {
        const uint8_t* from = gPos < gSize ? gData + gPos : gTail + (gPos - gSize);
        size_t left = gPos < gSize ? gSize - gPos : gSize + gTailSize - gPos;
        size_t n = want - done < left ? want - done : left;
        std::memcpy(out + done, from, n);
        done += n;
        gPos += n;
    }
    return static_cast<int>(done);
}
void memClose(intptr_t) {}

constexpr size_t kWorkBytes = kMainBytes + 4 + kOptionalBytes;
void* gWork;         // the reader's work area, allocated once
bool gWorkInUse;

void* workAlloc(size_t size) {
    if (size != kWorkBytes || gWorkInUse) return std::malloc(size);
    if (!gWork) gWork = std::malloc(kWorkBytes);
    gWorkInUse = gWork != nullptr;
    return gWork;
}
void* workRealloc(void* block, size_t size) {
    if (!block || block != gWork) return std::realloc(block, size);
    void* moved = std::malloc(size);
    if (moved) {
        std::memcpy(moved, gWork, size < kWorkBytes ? size : kWorkBytes);
        gWorkInUse = false;
    }
    return moved;
}
void workFree(void* block) {
    if (block && block == gWork)
        gWorkInUse = false;
    else
        std::free(block);
}

/** A hash of every byte (FNV-1a over 8-byte words, then the last bytes). */
uint64_t hashOf(const uint8_t* data, size_t size) {
    uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h ^ (h >> 29);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int k = 0; k < 4; ++k) gTail[k] = uint8_t(kColorTableTag >> (8 * k));
    for (size_t i = 0; i < kOptionalBytes; ++i) gTail[4 + i] = uint8_t(i * 2654435761u >> 24);
    colorSetIoFunctions(memOpen, memRead, memClose);
    colorSetMemoryFunctions(workAlloc, workRealloc, workFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool compute = hashOf(data, size) % kComputeEvery == 0;
    gData = data;
    gSize = compute || size < kMainBytes ? size : kMainBytes;
    gTailSize = compute || size < kMainBytes ? 0 : sizeof gTail;
    if (colorLoadTable("color.pal")) {
        for (int c : {0, 7, 255}) colorAcquireBlendTable(c);
        for (int32_t level : {-1, 0, 65536, 0x7FFFFFFF}) colorShade(level, size ? data[0] : 0);
        if (compute) {
            colorPushPalette();
            colorPopPalette();
        }
        colorExit();
    }
    return 0;
}
