/** @file region.h Regions of installer windows: a rectangle in window pixels with a block of
 *  data the region owns. A window frees its regions when it is deleted (Setup/window.h).
 *  Main thread. */
#pragma once
#include <cstdint>

struct Region {
    int32_t x, y, width, height;
    void* data;  // owned; may be null
};

/** A region of the rectangle, without data (installer allocator). */
Region* regionCreate(int32_t x, int32_t y, int32_t width, int32_t height);
/** Frees the region's data block (when set) and the region; a null region is refused with
 *  the debug line "regionDelete(): null region ptr\n". */
void regionDelete(Region* region);
/** True when (x, y) lies in the region: x <= px < x + width and y <= py < y + height. */
bool regionContains(const Region* region, int32_t px, int32_t py);
