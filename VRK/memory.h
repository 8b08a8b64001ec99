/** @file memory.h The library's guarded allocator and its debug output.
 *  Every library allocation goes through memAlloc/memRealloc/memFree: a block carries its
 *  size word and two guard words (0xFEEDFACE before the data, 0xBEEFCAFE after it), and new
 *  and freed memory is filled with 0xCC, so that overruns are reported when the block is
 *  freed. Thread-safe as far as the C heap is. */
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kMemHeaderGuard = 0xFEEDFACE;
constexpr uint32_t kMemFooterGuard = 0xBEEFCAFE;
constexpr uint8_t kMemFill = 0xCC;

/** A new guarded block of size bytes filled with 0xCC; null for size 0 or no memory. */
void* memAlloc(size_t size);
/** Resizes a guarded block (null: a new block; size 0: frees it and gives null). On failure
 *  the old block stays valid and null is returned. Grown memory is not filled. */
void* memRealloc(void* data, size_t size);
/** Checks the guards (damage is reported through debugPrint), fills the block with 0xCC
 *  and frees it. Null does nothing. */
void memFree(void* data);

/** Formats a message (at most 255 characters) and hands it to the registered print
 *  operation; -1 when none is registered. */
int debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
/** The print operation: receives the finished text, returns its own result. */
using DebugPrintFn = int (*)(const char* text);
void debugSetPrintFunction(DebugPrintFn fn);
/** Registers the at-exit hook that closes the debug log file when one is open. */
void debugRegisterExit();

#if VRK_SETUP_BUILD
/** The installer's build only. */
using MemAllocFn = void* (*)(size_t size);
using MemReallocFn = void* (*)(void* data, size_t size);
using MemFreeFn = void (*)(void* data);
/** Hands memAlloc, memRealloc and memFree to the program's own functions: 0, or -1 for a
 *  null function, once the window manager has started, when they were replaced already or
 *  while blocks of the guarded allocator are still in use (they would reach the wrong
 *  free). */
int memorySetFunctions(MemAllocFn alloc, MemReallocFn realloc, MemFreeFn free);
/** While the guarded allocator is in use, prints its current and largest counts of blocks
 *  and bytes through debugPrint, two lines. */
void memoryReport();
/** The guarded allocator's blocks and bytes in use now (tests). */
void memoryGetCounts(int32_t* blocks, uint32_t* bytes);

/** Where debugSelectOutput sent the debug output. */
enum DebugOutput { kDebugOff = 0, kDebugToMono, kDebugToLog, kDebugToScreen, kDebugToWindow };
/** Routes the debug output by the environment variable DEBUGACTIVE, lower-cased: "log" to
 *  the file "debug.log" (emptied), "screen" to standard output, "vrk" to the library's debug
 *  window, "mono" (a monochrome text screen, which this system does not have) to standard
 *  error; anything else leaves it as it was. */
DebugOutput debugSelectOutput();
#endif
