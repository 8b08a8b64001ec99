/** @file memdbg.h The installer's tracking allocator: every allocation of the installer's
 *  own code (and, once the database is open, of the library's archive layer and associative
 *  arrays) records the source file and line that asked for it in a list of live blocks,
 *  and a running total counts the bytes in use. The clean-up at exit prints what is left.
 *  Running out of memory, a negative total or the release of a null block ends the program
 *  with exit code 1, so no allocation result is ever null. Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kMemdbgHeaderGuard = 0xFEEDFACE;
constexpr uint32_t kMemdbgTrailerGuard = 0xBEEFCABE;

/** The header in front of the caller's bytes. */
struct MemdbgBlock {
    uint32_t guard;
    uint32_t size;
    const char* file;
    int32_t line;
    MemdbgBlock* older;
    MemdbgBlock* newer;
};

void* memdbgMalloc(size_t size, const char* file, int line);
void* memdbgCalloc(size_t count, size_t size, const char* file, int line);
void* memdbgRealloc(void* block, size_t size, const char* file, int line);
char* memdbgStrdup(const char* text, const char* file, int line);
void memdbgRelease(void* block, const char* file, int line);
/** Releases the block *pointer points to and sets *pointer to null. */
template <typename T>
void memdbgFreePtr(T** pointer, const char* file, int line) {
    memdbgRelease(*pointer, file, line);
    *pointer = nullptr;
}
/** Takes a block out of the live list and subtracts its size from the total. */
void check_ptr(void* block);
/** Bytes in live blocks. */
int32_t memdbgGetTotal();
/** Prints "file line size" for each live block, newest first. */
void memdbgDumpBlocks();
/** Formats (256 bytes) and hands the text to the output function; the length, 0 without one. */
int memdbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/** The output function (default: the library's debug output, which DEBUGACTIVE routes and is
 *  silent without it); null switches output off. */
using MemdbgOutputFn = void (*)(const char* text);
void memdbgSetOutput(MemdbgOutputFn output);

/** The installer's allocation calls, with the calling source line. */
#define INST_MALLOC(size) memdbgMalloc((size), __FILE__, __LINE__)
#define INST_CALLOC(count, size) memdbgCalloc((count), (size), __FILE__, __LINE__)
#define INST_REALLOC(block, size) memdbgRealloc((block), (size), __FILE__, __LINE__)
#define INST_STRDUP(text) memdbgStrdup((text), __FILE__, __LINE__)
#define INST_FREE(block) memdbgRelease((block), __FILE__, __LINE__)
