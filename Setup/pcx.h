/** @file pcx.h The installer's PCX pictures (backgrounds, progress-bar pictures, the
 *  cursor): 8-bit run-length encoded files with an optional 256-colour palette at their
 *  end, read through the library's file layer so that they come from the installer
 *  database or from a file beside it. A file whose sizes or runs do not fit its picture is
 *  refused; nothing is ever written past the picture block. Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>

/** File layout (little-endian). */
constexpr size_t kPcxHeaderBytes = 128;
constexpr size_t kPcxPaletteBytes = 768;
constexpr uint8_t kPcxPaletteMark = 12;  // the byte before the palette
constexpr uint8_t kPcxPaletteVersion = 5;
constexpr uint8_t kPcxRunFlags = 0xC0;   // a byte with both top bits set is a run count
constexpr uint8_t kPcxRunCountMask = 0x3F;
/** Largest picture side the installer loads (its screen is 640 x 480). */
constexpr int32_t kPcxMaxSide = 4096;

/** Decodes the bytes of a PCX file into width x height packed pixels (allocated with the
 *  installer's allocator, owned by the caller). The 768-byte palette (8-bit components) is
 *  written only for a version 5 file with the palette mark. Null for a damaged file: too
 *  short, extents below one pixel or above kPcxMaxSide, a scan line shorter than the width,
 *  or pixel data that ends before the picture is complete. */
uint8_t* pcxDecode(const uint8_t* data, size_t size, int32_t* width, int32_t* height, uint8_t* palette);
/** Reads a PCX file through the file layer and decodes it; null when it is missing or
 *  damaged. */
uint8_t* pcxLoad(const char* name, int32_t* width, int32_t* height, uint8_t* palette);
