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
