// Fuzz target: the installer's PCX pictures. The bytes are decoded as a PCX file; an
// accepted picture must lie inside its block (the sanitizers watch every write), so every
// pixel of it is read once.
#include <cstdint>
#include <cstddef>

#include "Setup/memdbg.h"
#include "Setup/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t palette[kPcxPaletteBytes];
    int32_t width = 0, height = 0;
    uint8_t* pixels = pcxDecode(data, size, &width, &height, palette);
    if (!pixels) return 0;
    volatile uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t{width} * height; ++i) sum = sum + pixels[i];
    INST_FREE(pixels);
    return 0;
}
