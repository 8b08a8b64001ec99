/*
 * Builds a 256-colour palette and serialises the colour module's global tables, which one call
 * fills from that palette, into a byte vector.
 */
#include "tools/colortable/colortable.h"

#include "VRK/color.h"

namespace {

constexpr int kCubeSide = 6;
constexpr int kCubeStep = 51;  // 255 / (kCubeSide - 1)
constexpr int kGreys = 40;

void append(std::vector<uint8_t>& out, const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); }

}  // namespace

std::vector<uint8_t> colortableDefaultPalette() {
    std::vector<uint8_t> p;
    for (int r = 0; r < kCubeSide; ++r)
        for (int g = 0; g < kCubeSide; ++g)
            for (int b = 0; b < kCubeSide; ++b)
                for (int v : {r, g, b}) p.push_back(static_cast<uint8_t>(v * kCubeStep));
    // Adding one to both the index and the divisor leaves out black and white: the first grey is
    // 255 / 41 = 6, the last 40 * 255 / 41 = 248.
    for (int i = 0; i < kGreys; ++i)
        for (int k = 0; k < 3; ++k) p.push_back(static_cast<uint8_t>((i + 1) * 255 / (kGreys + 1)));
    return p;
}

std::vector<uint8_t> colortableBuild(const uint8_t* palette8, bool withTables) {
    std::vector<uint8_t> out;
    // The tables appended below are globals that this call fills, so it must come first; on
    // failure the result is empty.
    if (colorBuildInverseMap(palette8, nullptr) != 0) return out;
    append(out, gCurrentPalette, kColorPaletteBytes);
    append(out, gColorIndexTable, kColorIndexTableSize);
    if (withTables) {
        // The tag goes out low byte first, whatever the host's byte order.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(kColorTableTag >> shift));
        append(out, gColorIntensityTable, kColorPairTableSize);
        append(out, gColorMixAddTable, kColorPairTableSize);
        append(out, gColorMixMultiplyTable, kColorPairTableSize);
    }
    return out;
}
