// Regions of installer windows: a rectangle in window pixels with a block of data the region owns.
#include "Setup/region.h"

#include "Setup/memdbg.h"
#include "VRK/memory.h"

Region* regionCreate(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* region = static_cast<Region*>(INST_MALLOC(sizeof(Region)));
    *region = Region{x, y, width, height, nullptr};
    return region;
}

void regionDelete(Region* region) {
    if (!region) {
        debugPrint("regionDelete(): null region ptr\n");
        return;
    }
    if (region->data) INST_FREE(region->data);
    INST_FREE(region);
}

bool regionContains(const Region* region, int32_t px, int32_t py) {
    return region && px >= region->x && py >= region->y && px - region->x < region->width &&
           py - region->y < region->height;
}
