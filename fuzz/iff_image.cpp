// Fuzz target: interchange pictures of the installer's library build. The bytes are decoded
// as a picture file; an accepted picture must lie inside its block (the sanitizers watch
// every write), so every pixel of it is read once.
#include <cstddef>
#include <cstdint>

#include "VRK/memory.h"
#include "VRK/setuplib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t width = 0, height = 0;
    uint8_t* pixels = imageParseIff(data, size, &width, &height);
    if (!pixels) return 0;
    volatile uint32_t sum = 0;
    for (int64_t i = 0; i < int64_t{width} * height; ++i) sum = sum + pixels[i];
    memFree(pixels);
    return 0;
}
