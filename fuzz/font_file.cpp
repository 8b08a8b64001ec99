// Fuzz target: font files. The bytes are loaded as a font; a font that is accepted is
// selected and every character code is measured and drawn with each flag combination,
// into a buffer that holds the width limit plus the shadow's extra column and row.
#include <cstdint>
#include <vector>

#include "VRK/font.h"

namespace {

constexpr int kWidthLimit = 300;
constexpr int kPitch = kWidthLimit + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fontLoad(0, data, size) != 0) {
        fontExit();
        return 0;
    }
    fontSet(0);
    std::vector<Pixel> buffer(static_cast<size_t>(gTextHeight() + 1) * kPitch + 1);
    char text[17];
    for (int start = 1; start < 256; start += 16) {
        for (int i = 0; i < 16; ++i) text[i] = static_cast<char>(start + i < 256 ? start + i : 1);
        text[16] = 0;
        gTextWidth(text);
        gTextFixedWidth(text);
        gTextArea(text);
        gTextCharWidth(start);
        for (uint32_t flags : {0u, kTextShadow, kTextUnderline, kTextFixedPitch,
                               kTextShadow | kTextUnderline | kTextFixedPitch})
            gTextToBuffer(buffer.data(), text, kWidthLimit, kPitch, flags | 1);
    }
    fontExit();
    return 0;
}
