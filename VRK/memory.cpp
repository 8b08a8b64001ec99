#include "VRK/memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sysexit.h"

namespace {

constexpr size_t kMemOverhead = 12;  // size word, header guard, footer guard
constexpr size_t kMemHeaderBytes = 8;

void putWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t getWord(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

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

void debugCloseLog() {
    if (gDebugLog) {
        std::fclose(gDebugLog);
        gDebugLog = nullptr;
    }
}

}  // namespace

void* memAlloc(size_t size) {
    if (size == 0) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(size + kMemOverhead));
    if (!block) return nullptr;
    std::memset(block, kMemFill, size + kMemOverhead);
    writeFrame(block, size);
    return block + kMemHeaderBytes;
}

void* memRealloc(void* data, size_t size) {
    if (!data) return memAlloc(size);
    auto* block = static_cast<uint8_t*>(data) - kMemHeaderBytes;
    checkGuards(block);
    if (size == 0) {
        memFree(data);
        return nullptr;
    }
    auto* grown = static_cast<uint8_t*>(std::realloc(block, size + kMemOverhead));
    if (!grown) {
        debugPrint("(%s,%u): ", "VRK\\Memory", 206u);
        debugPrint("Realloc failure.\n");
        return nullptr;
    }
    writeFrame(grown, size);
    return grown + kMemHeaderBytes;
}

void memFree(void* data) {
    if (!data) return;
    auto* block = static_cast<uint8_t*>(data) - kMemHeaderBytes;
    checkGuards(block);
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
    static bool registered = false;
    if (!registered) {
        registered = true;
        sysAtExit(debugCloseLog);
    }
}
