/** @file image.h Picture loading for the installer's panels: a picture file by its
 *  extension (PCX only) with its own palette, and the mapping of a picture's pixels from its
 *  palette onto the library's current palette. Main thread. */
#pragma once
#include <cstdint>

/** The pixels (width x height, installer allocator, owned by the caller) of a ".pcx" file
 *  (any case); its palette goes into the picture palette. Null for another extension or a
 *  file that cannot be loaded. */
uint8_t* imageLoad(const char* name, int32_t* width, int32_t* height);
/** The 768-byte palette (8-bit red, green, blue) of the last picture loaded. */
uint8_t* imageGetPalette();
/** Replaces each pixel p by the current palette's index nearest to palette entry p (8-bit
 *  components); pixels of value 0 stay 0 (transparent). */
void imageRemapPalette(uint8_t* pixels, const uint8_t* palette, int32_t width, int32_t height);
