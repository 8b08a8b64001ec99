// Fuzz target: the colour-table reader, fed from memory through the module's file
// functions, then the tables built on what it read.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "VRK/color.h"

namespace {

const uint8_t* gData;
size_t gSize;
size_t gPos;

intptr_t memOpen(const char*, uint32_t) {
    gPos = 0;
    return 1;
}
int memRead(intptr_t, void* buffer, int32_t count) {
    size_t n = count < 0 ? 0 : size_t(count);
    if (n > gSize - gPos) n = gSize - gPos;
    std::memcpy(buffer, gData + gPos, n);
    gPos += n;
    return static_cast<int>(n);
}
void memClose(intptr_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gData = data;
    gSize = size;
    colorSetIoFunctions(memOpen, memRead, memClose);
    if (colorLoadTable("color.pal")) {
        for (int c : {0, 7, 255}) colorAcquireBlendTable(c);
        for (int32_t level : {-1, 0, 65536, 0x7FFFFFFF}) colorShade(level, size ? data[0] : 0);
        colorPushPalette();
        colorPopPalette();
        colorExit();
    }
    return 0;
}
