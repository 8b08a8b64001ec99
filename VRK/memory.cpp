// The library's guarded allocator and its debug output.
#include "VRK/memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sysexit.h"

#if VRK_SETUP_BUILD
#include <cctype>
#include <mutex>
#include <string>

#include "VRK/dialog.h"
#include "VRK/window.h"
#include "platform/sysfiles.h"
#endif

namespace {

constexpr size_t kMemOverhead = 12;  // size word, header guard, footer guard
// Callers see only the address 8 bytes into the malloc block. memRealloc and memFree step back by
// the same amount to find the frame.
constexpr size_t kMemHeaderBytes = 8;

// Writing byte by byte, lowest byte first, lets a word sit at an unaligned address: a block of 5
// data bytes has its footer at offset 13.
void putWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t getWord(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The size word holds the whole block, not the request. For 100 bytes it stores 112 and the footer
// goes to offset 108, which is the total minus 4 where checkGuards looks for it.
void writeFrame(uint8_t* block, size_t size) {
    putWord(block, static_cast<uint32_t>(size + kMemOverhead));
    putWord(block + 4, kMemHeaderGuard);
    putWord(block + kMemHeaderBytes + size, kMemFooterGuard);
}

/** Reports damaged guards of a block; the total size word itself is trusted only when the
 *  header guard is intact, so a stomped header never sends the footer check astray. */
void checkGuards(uint8_t* block) {
    if (getWord(block + 4) != kMemHeaderGuard) {
        debugPrint("Memory header stomped.\n");
        return;
    }
    uint32_t total = getWord(block);
    if (getWord(block + total - 4) != kMemFooterGuard) debugPrint("Memory footer stomped.\n");
}

DebugPrintFn gDebugPrint = nullptr;
FILE* gDebugLog = nullptr;

#if VRK_SETUP_BUILD
/** The installer's build counts its guarded blocks and can hand allocation to the program's
 *  own three functions instead. */
struct MemoryCounts {
    std::mutex lock;
    int32_t blocks = 0, maxBlocks = 0;
    uint32_t bytes = 0, maxBytes = 0;
    MemAllocFn alloc = nullptr;  // null: the guarded allocator
    MemReallocFn realloc = nullptr;
    MemFreeFn free = nullptr;
};
MemoryCounts gCounts;

// Both arguments are changes, so a free passes negative values and a resize passes 0 blocks. The
// sum is formed in 64 bits so that a negative change subtracts properly, and the maxima only ever
// rise.
void countBlock(int32_t blocks, int64_t bytes) {
    std::lock_guard<std::mutex> hold(gCounts.lock);
    gCounts.blocks += blocks;
    gCounts.bytes = static_cast<uint32_t>(static_cast<int64_t>(gCounts.bytes) + bytes);
    if (gCounts.blocks > gCounts.maxBlocks) gCounts.maxBlocks = gCounts.blocks;
    if (gCounts.bytes > gCounts.maxBytes) gCounts.maxBytes = gCounts.bytes;
}

/** The requested size of a guarded block (0 when its header is damaged). */
int64_t blockSize(const uint8_t* block) {
    return getWord(block + 4) == kMemHeaderGuard ? static_cast<int64_t>(getWord(block)) - kMemOverhead : 0;
}

// Flushing after each message keeps the text even if the program dies right after it. A null
// stream, such as a log that is not open, gives -1.
int printToStream(FILE* stream, const char* text) {
    if (!stream) return -1;
    int n = std::fputs(text, stream);
    std::fflush(stream);
    return n < 0 ? -1 : 0;
}
int printToLog(const char* text) { return printToStream(gDebugLog, text); }
int printToStandardOutput(const char* text) { return printToStream(stdout, text); }
int printToStandardError(const char* text) { return printToStream(stderr, text); }
#endif

void debugCloseLog() {
    // Clearing the pointer makes a second call harmless, which matters because both
    // debugSelectOutput and the exit hook call this.
    if (gDebugLog) {
        std::fclose(gDebugLog);
        gDebugLog = nullptr;
    }
}

}  // namespace

void* memAlloc(size_t size) {
    if (size == 0) return nullptr;
#if VRK_SETUP_BUILD
    if (gCounts.alloc) return gCounts.alloc(size);
    // The size word has 32 bits, so a request whose total would not fit is refused. The largest
    // accepted size is 4294967283.
    if (size > UINT32_MAX - kMemOverhead) return nullptr;
#endif
    auto* block = static_cast<uint8_t*>(std::malloc(size + kMemOverhead));
    if (!block) return nullptr;
    // The fill covers the frame too, so writeFrame has to come after it or the guards would be
    // lost.
    std::memset(block, kMemFill, size + kMemOverhead);
    writeFrame(block, size);
#if VRK_SETUP_BUILD
    countBlock(1, static_cast<int64_t>(size));
#endif
    return block + kMemHeaderBytes;
}

void* memRealloc(void* data, size_t size) {
#if VRK_SETUP_BUILD
    if (gCounts.realloc) return gCounts.realloc(data, size);
#endif
    if (!data) return memAlloc(size);
    auto* block = static_cast<uint8_t*>(data) - kMemHeaderBytes;
    // The guards are checked before the resize, because writeFrame later puts down fresh ones and
    // would hide any damage.
    checkGuards(block);
    if (size == 0) {
        memFree(data);
        return nullptr;
    }
#if VRK_SETUP_BUILD
    if (size > UINT32_MAX - kMemOverhead) return nullptr;
    // The old size has to be read now, since after a successful realloc the old address may no
    // longer be used.
    const int64_t oldSize = blockSize(block);
#endif
    auto* grown = static_cast<uint8_t*>(std::realloc(block, size + kMemOverhead));
    if (!grown) {
        debugPrint("(%s,%u): ", "VRK\\Memory", 206u);
        debugPrint("Realloc failure.\n");
        return nullptr;
    }
    // The footer moves with the size: growing from 100 to 200 bytes moves it from offset 108 to
    // 208, and the old footer's bytes become part of the data.
    writeFrame(grown, size);
#if VRK_SETUP_BUILD
    countBlock(0, static_cast<int64_t>(size) - oldSize);
#endif
    return grown + kMemHeaderBytes;
}

void memFree(void* data) {
    if (!data) return;
#if VRK_SETUP_BUILD
    if (gCounts.free) {
        gCounts.free(data);
        return;
    }
#endif
    auto* block = static_cast<uint8_t*>(data) - kMemHeaderBytes;
    checkGuards(block);
#if VRK_SETUP_BUILD
    // This must run before the fill below, which overwrites the size word that blockSize reads.
    countBlock(-1, -blockSize(block));
#endif
    // With a damaged header the length is unknown, so total becomes 0 and the fill is skipped, but
    // the block is still released.
    uint32_t total = getWord(block + 4) == kMemHeaderGuard ? getWord(block) : 0;
    if (total >= kMemOverhead) std::memset(block, kMemFill, total);
    std::free(block);
}

int debugPrint(const char* format, ...) {
    if (!gDebugPrint) return -1;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return gDebugPrint(text);
}

void debugSetPrintFunction(DebugPrintFn fn) { gDebugPrint = fn; }

void debugRegisterExit() {
    // The flag keeps the hook registered once, however often debugSelectOutput runs.
    static bool registered = false;
    if (!registered) {
        registered = true;
        sysAtExit(debugCloseLog);
    }
}

#if VRK_SETUP_BUILD

int memorySetFunctions(MemAllocFn alloc, MemReallocFn realloc, MemFreeFn free) {
    // The three functions are replaced together or not at all, so a block cannot be allocated by
    // one allocator and freed by another.
    if (!alloc || !realloc || !free || windowIsStarted()) return -1;
    std::lock_guard<std::mutex> hold(gCounts.lock);
    // Blocks of the guarded allocator still live would reach the program's free.
    if (gCounts.alloc || gCounts.blocks != 0) return -1;
    gCounts.alloc = alloc;
    gCounts.realloc = realloc;
    gCounts.free = free;
    return 0;
}

void memoryReport() {
    int32_t blocks, maxBlocks;
    uint32_t bytes, maxBytes;
    {
        // The figures are copied under the lock and printed after it is released. A print function
        // that calls memAlloc would otherwise wait in countBlock for a lock its own thread holds.
        std::lock_guard<std::mutex> hold(gCounts.lock);
        if (gCounts.alloc) return;  // the program's own allocator counts nothing here
        blocks = gCounts.blocks;
        maxBlocks = gCounts.maxBlocks;
        bytes = gCounts.bytes;
        maxBytes = gCounts.maxBytes;
    }
    debugPrint("Current memory allocated: %6d blocks, %9u bytes total\n", blocks, bytes);
    debugPrint("Max memory allocated:     %6d blocks, %9u bytes total\n", maxBlocks, maxBytes);
}

void memoryGetCounts(int32_t* blocks, uint32_t* bytes) {
    std::lock_guard<std::mutex> hold(gCounts.lock);
    if (blocks) *blocks = gCounts.blocks;
    if (bytes) *bytes = gCounts.bytes;
}

DebugOutput debugSelectOutput() {
    const char* value = std::getenv("DEBUGACTIVE");
    std::string choice = value ? value : "";
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : choice) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    debugRegisterExit();
    if (choice == "mono") {
        // The monochrome text screen has no counterpart here: its lines go to standard error.
        debugSetPrintFunction(printToStandardError);
        return kDebugToMono;
    }
    if (choice == "log") {
        debugCloseLog();
        gDebugLog = std::fopen(sysHostPath("debug.log").c_str(), "w");
        // The registered print function stays as it was. If that is printToLog from an earlier
        // call, it now meets a null stream and returns -1.
        if (!gDebugLog) return kDebugOff;
        debugSetPrintFunction(printToLog);
        return kDebugToLog;
    }
    if (choice == "screen") {
        debugSetPrintFunction(printToStandardOutput);
        return kDebugToScreen;
    }
    if (choice == "vrk") {
        debugSetPrintFunction(debugWindowPrint);
        return kDebugToWindow;
    }
    return kDebugOff;
}

#endif
