// Fuzz target: the installer's smoothed fonts "font%d.aaf". The bytes are loaded as font 0
// through the file layer (a scratch folder as the patch folder); a font that is accepted is
// measured and every character code is drawn with each flag combination into a buffer that
// holds the width limit and the tallest cell, plus the shadow's column and row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Setup/fontmgr.h"
#include "VRK/archive.h"
#include "VRK/color.h"
#include "fuzz/scratch_folder.h"

namespace {

constexpr int kWidthLimit = 300;
constexpr int kPitch = kWidthLimit + 1;
constexpr int kRows = kAafMaxCell + 1;

bool prepare() {
    if (!EnterFuzzScratchFolder("qel2_fuzz_aaf")) return false;
    std::vector<uint8_t> grey(kColorPaletteBytes);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i / 3);
    colorBuildInverseMap(grey.data(), nullptr);
    return archiveOpen(nullptr, nullptr, "") != kArchiveNoHandle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = prepare();
    if (!ready) return 0;
    std::FILE* f = std::fopen("font0.aaf", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (fontmgrInit() != 0) return 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(kPitch) * kRows);
    char text[17];
    for (int start = 1; start < 256; start += 16) {
        for (int i = 0; i < 16; ++i) text[i] = static_cast<char>(start + i < 256 ? start + i : 1);
        text[16] = 0;
        fontmgrTextWidth(text);
        fontmgrMonoWidth(text);
        fontmgrTextSize(text);
        fontmgrCharWidth(start);
        for (uint32_t flags : {0u, kTextShadow, kTextUnderline, kTextFixedPitch,
                               kTextShadow | kTextUnderline | kTextFixedPitch})
            fontmgrTextToBuffer(buffer.data(), text, kWidthLimit, kPitch, flags | 7);
    }
    fontmgrExit();
    return 0;
}
