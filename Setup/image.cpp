// Picture loading for the installer's panels.
#include "Setup/image.h"

#include <cstring>
#include <strings.h>

#include "Setup/pcx.h"
#include "VRK/color.h"

namespace {

// Loads a picture into a new pixel buffer and leaves its palette in one shared buffer, which the
// next load may overwrite. A caller using that palette therefore remaps the pixels before loading
// another picture.
constexpr int kPaletteEntries = 256;
uint8_t gPicturePalette[kPcxPaletteBytes];

}  // namespace

uint8_t* imageLoad(const char* name, int32_t* width, int32_t* height) {
    if (!name) return nullptr;
    const char* dot = std::strrchr(name, '.');
    if (!dot || strcasecmp(dot + 1, "pcx") != 0) return nullptr;
    return pcxLoad(name, width, height, gPicturePalette);
}

uint8_t* imageGetPalette() { return gPicturePalette; }

void imageRemapPalette(uint8_t* pixels, const uint8_t* palette, int32_t width, int32_t height) {
    if (!pixels || !palette || width <= 0 || height <= 0) return;
    uint8_t map[kPaletteEntries];
    map[0] = 0;
    for (int i = 1; i < kPaletteEntries; ++i) {
        const uint8_t* e = palette + i * 3;
        // Each component keeps its top five bits: 255, 128, 8 become 31, 16, 1 and give index
        // 32257.
        map[i] = gColorIndexTable[((e[0] >> 3) << 10) | ((e[1] >> 3) << 5) | (e[2] >> 3)];
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) pixels[i] = map[pixels[i]];
}
