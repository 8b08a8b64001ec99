// The installer's tracking allocator: every allocation of the installer's own code.
#include "Setup/memdbg.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VRK/memory.h"
#include "platform/sysexit.h"

namespace {

// Wraps each block in a header and a trailing guard word and threads it on a doubly linked list of
// live blocks. allocate gets the raw memory, and link fills in the header, makes the block the
// newest and returns the address just behind the header. Release and reallocation step back by one
// header to find it again, and check_ptr undoes what link did to the list and the total. The list
// head and the total are shared without locking.
constexpr size_t kTrailerBytes = sizeof(uint32_t);
constexpr size_t kOutputBytes = 256;
constexpr int kFatalExitCode = 1;

MemdbgBlock* gHead = nullptr;  // the newest live block
// Sum of the sizes callers asked for; headers and trailers are not counted.
int32_t gTotal = 0;

// The checks' lines are debug output: they go where DEBUGACTIVE sends the library's debug
// lines, and nowhere on a normal run.
void printToDebugOutput(const char* text) { debugPrint("%s", text); }
MemdbgOutputFn gOutput = printToDebugOutput;

void addToTotal(int64_t delta) {
    // Added in 64 bits, so a sum past INT32_MAX is caught as well as one below zero, instead of
    // wrapping.
    int64_t total = int64_t{gTotal} + delta;
    gTotal = static_cast<int32_t>(total);
    if (total < 0 || total > INT32_MAX) {
        memdbgPrintf("Total went negative!!!\n");
        sysExit(kFatalExitCode);
    }
}

void* link(MemdbgBlock* block, size_t size, const char* file, int line) {
    block->guard = kMemdbgHeaderGuard;
    block->size = static_cast<uint32_t>(size);
    block->file = file;
    block->line = line;
    block->older = gHead;
    block->newer = nullptr;
    if (gHead) gHead->newer = block;
    gHead = block;
    addToTotal(static_cast<int64_t>(size));
    auto* data = reinterpret_cast<uint8_t*>(block + 1);
    uint32_t trailer = kMemdbgTrailerGuard;
    // Copied bytewise because data + size need not be aligned: a 5-byte block has its trailer at
    // offset 5.
    std::memcpy(data + size, &trailer, kTrailerBytes);
    return data;
}

MemdbgBlock* allocate(const char* what, size_t size, const char* file, int line) {
    // The header keeps the size in 32 bits, so a larger request is treated like a failed malloc.
    void* raw = size <= UINT32_MAX ? std::malloc(sizeof(MemdbgBlock) + size + kTrailerBytes) : nullptr;
    if (!raw) {
        memdbgPrintf("%s: Error allocating block of size %ld (%lx), %s %d\n", what, static_cast<long>(size),
                     static_cast<unsigned long>(size), file, line);
        sysExit(kFatalExitCode);
    }
    return static_cast<MemdbgBlock*>(raw);
}

}  // namespace

void* memdbgMalloc(size_t size, const char* file, int line) {
    return link(allocate("malloc", size, file, line), size, file, line);
}

void* memdbgCalloc(size_t count, size_t size, const char* file, int line) {
    // A product that would overflow becomes SIZE_MAX, which allocate refuses where size_t is 64
    // bits, rather than a small wrapped size.
    size_t bytes = count && size > SIZE_MAX / count ? SIZE_MAX : count * size;
    void* data = link(allocate("calloc", bytes, file, line), bytes, file, line);
    std::memset(data, 0, bytes);
    return data;
}

char* memdbgStrdup(const char* text, const char* file, int line) {
    // A null text yields an empty string of one byte, not null.
    size_t length = text ? std::strlen(text) : 0;
    auto* copy = static_cast<char*>(link(allocate("strdup", length + 1, file, line), length + 1, file, line));
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void* memdbgRealloc(void* block, size_t size, const char* file, int line) {
    if (!block) return memdbgMalloc(size, file, line);  // nothing to take out of the list
    // Unlinked first, while the old header is still valid: realloc may move the block, and its
    // neighbours would keep pointing at the old address.
    check_ptr(block);
    MemdbgBlock* header = static_cast<MemdbgBlock*>(block) - 1;
    void* raw = size <= UINT32_MAX ? std::realloc(header, sizeof(MemdbgBlock) + size + kTrailerBytes) : nullptr;
    if (!raw) {
        memdbgPrintf("%s: Error allocating block of size %ld (%lx), %s %d\n", "realloc", static_cast<long>(size),
                     static_cast<unsigned long>(size), file, line);
        sysExit(kFatalExitCode);
    }
    // Counts as a new block: it becomes the newest, with the new size and the caller's file and
    // line.
    return link(static_cast<MemdbgBlock*>(raw), size, file, line);
}

void check_ptr(void* block) {
    if (!block) {
        memdbgPrintf("Null pointer passed to check_ptr\n");
        return;
    }
    MemdbgBlock* header = static_cast<MemdbgBlock*>(block) - 1;
    if (header->newer) header->newer->older = header->older;
    if (header->older) header->older->newer = header->newer;
    // The head has no newer neighbour, so removing it hands the head to the next older block, or
    // null when it was the last.
    if (gHead == header) gHead = header->older;
    header->older = header->newer = nullptr;
    addToTotal(-static_cast<int64_t>(header->size));
}

void memdbgRelease(void* block, const char* file, int line) {
    if (!block) {
        memdbgPrintf("free: free of a null ptr, %s %d\n", file, line);
        sysExit(kFatalExitCode);
    }
    // Must precede the free, since it reads the links and size from the header.
    check_ptr(block);
    std::free(static_cast<MemdbgBlock*>(block) - 1);
}

int32_t memdbgGetTotal() { return gTotal; }

void memdbgDumpBlocks() {
    for (MemdbgBlock* b = gHead; b; b = b->older) memdbgPrintf("%s %d %d\n", b->file, b->line, static_cast<int>(b->size));
}

int memdbgPrintf(const char* format, ...) {
    if (!gOutput) return 0;
    char text[kOutputBytes];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gOutput(text);
    // vsnprintf gives the untruncated length: a 300-character text returns 300, though only 255
    // characters reach the output.
    return n < 0 ? 0 : n;
}

void memdbgSetOutput(MemdbgOutputFn output) { gOutput = output; }
