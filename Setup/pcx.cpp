// The installer's PCX pictures (backgrounds, progress-bar pictures, the cursor).
#include "Setup/pcx.h"

#include <cstring>

#include "Setup/memdbg.h"
#include "VRK/archstream.h"
#include "VRK/byteorder.h"
#include "VRK/memory.h"

namespace {

// Header fields.
constexpr size_t kVersionAt = 1;
constexpr size_t kXMinAt = 4, kYMinAt = 6, kXMaxAt = 8, kYMaxAt = 10;
constexpr size_t kPlanesAt = 65, kBytesPerLineAt = 66;
/** Largest file read (a 4096 x 4096 picture of single bytes, with its palette). */
constexpr long kPcxMaxFileBytes = 64L * 1024 * 1024;

int32_t extent(const uint8_t* data, size_t minAt, size_t maxAt) {
    return int32_t{byteReadLe16(data + maxAt)} - int32_t{byteReadLe16(data + minAt)} + 1;
}

}  // namespace

uint8_t* pcxDecode(const uint8_t* data, size_t size, int32_t* widthOut, int32_t* heightOut, uint8_t* palette) {
    if (!data || size < kPcxHeaderBytes) return nullptr;
    const int32_t width = extent(data, kXMinAt, kXMaxAt), height = extent(data, kYMinAt, kYMaxAt);
    const int64_t line = int64_t{data[kPlanesAt]} * byteReadLe16(data + kBytesPerLineAt);
    if (width < 1 || height < 1 || width > kPcxMaxSide || height > kPcxMaxSide || line < width ||
        line > 4 * kPcxMaxSide)
        return nullptr;
    // Each data byte gives at most 63 pixels: a file too short for its picture is refused
    // before anything of the picture's size is allocated.
    const int64_t total = line * height;
    const size_t end = size;
    if (static_cast<int64_t>(end - kPcxHeaderBytes) * kPcxRunCountMask < total) return nullptr;
    auto* pixels = static_cast<uint8_t*>(INST_MALLOC(static_cast<size_t>(total)));
    size_t at = kPcxHeaderBytes;
    int run = 0;
    uint8_t value = 0;
    // Rows start width bytes apart; the bytes of a scan line past the width are overwritten
    // by the next line (the last line's stay behind the picture, inside the block).
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = pixels + static_cast<size_t>(row) * width;
        for (int64_t x = 0; x < line; ++x) {
            if (run == 0) {
                if (at >= end) {
                    INST_FREE(pixels);
                    return nullptr;
                }
                uint8_t b = data[at++];
                if ((b & kPcxRunFlags) == kPcxRunFlags) {
                    run = b & kPcxRunCountMask;
                    if (at >= end) {
                        INST_FREE(pixels);
                        return nullptr;
                    }
                    value = data[at++];
                    if (run == 0) {  // an empty run gives no pixel
                        --x;
                        continue;
                    }
                } else {
                    run = 1;
                    value = b;
                }
            }
            out[x] = value;
            --run;
        }
    }
    if (data[kVersionAt] == kPcxPaletteVersion && palette && size >= kPcxHeaderBytes + kPcxPaletteBytes + 1 &&
        data[size - kPcxPaletteBytes - 1] == kPcxPaletteMark)
        std::memcpy(palette, data + size - kPcxPaletteBytes, kPcxPaletteBytes);
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    return pixels;
}

uint8_t* pcxLoad(const char* name, int32_t* width, int32_t* height, uint8_t* palette) {
    if (!name) return nullptr;
    ArchiveStream* stream = archiveOpenFile(name, "rb");
    if (!stream) return nullptr;
    long length = archiveGetLength(stream);
    uint8_t* pixels = nullptr;
    if (length >= static_cast<long>(kPcxHeaderBytes) && length <= kPcxMaxFileBytes) {
        auto* bytes = static_cast<uint8_t*>(INST_MALLOC(static_cast<size_t>(length)));
        if (archiveRead(bytes, static_cast<size_t>(length), 1, stream) == 1)
            pixels = pcxDecode(bytes, static_cast<size_t>(length), width, height, palette);
        INST_FREE(bytes);
    }
    archiveCloseFile(stream);
    if (!pixels) debugPrint("pcxLoad(): cannot load %s\n", name);
    return pixels;
}
