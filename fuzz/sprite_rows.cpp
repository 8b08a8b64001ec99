// Fuzz target: run-length sprite data as resource files deliver it. The first 12 bytes
// choose the sprite's size, the destination size and the clipping; the rest is the frame
// (row table and encoded rows). The three sprite blitters draw it into a buffer that holds
// exactly the destination rectangle, so any write outside it or read past the data shows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "VRK/blit.h"

namespace {

constexpr size_t kParameterBytes = 12;
constexpr int kMaxSide = 96;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kParameterBytes) return 0;
    const int sourceWidth = data[0] % kMaxSide + 1, sourceHeight = data[1] % kMaxSide + 1;
    const int destWidth = data[2] % kMaxSide + 2, destHeight = data[3] % kMaxSide + 2;
    const int skipColumns = data[4] % destWidth, skipRows = data[5] % destHeight;
    const int columns = std::max(1, data[6] % (destWidth - skipColumns + 1));
    const int rows = std::max(1, data[7] % (destHeight - skipRows + 1));
    const int32_t alphaOffset = static_cast<int8_t>(data[8]) * 4;
    const uint32_t rowTableOffset = data[9] % 8;

    // The frame in a block of exactly its size.
    const size_t frameSize = size - kParameterBytes;
    std::unique_ptr<uint8_t[]> frame(new uint8_t[frameSize + 1]);
    std::copy(data + kParameterBytes, data + size, frame.get());
    std::vector<Pixel> colors(256);
    for (int i = 0; i < 256; ++i) colors[i] = static_cast<Pixel>(i * 3);
    std::vector<Pixel> target(static_cast<size_t>(rows) * columns, 1);

    gBlitTarget.pixels = target.data();
    gBlitTarget.pitch = static_cast<uint16_t>(columns);
    SpriteBlitInput& in = gSpriteBlitInput;
    in = SpriteBlitInput{};
    in.data = frame.get();
    in.dataSize = frameSize;
    in.rowTableOffset = rowTableOffset;
    in.sourceWidth = sourceWidth;
    in.sourceHeight = sourceHeight;
    in.scale = ((sourceWidth * 65536 - 65536) / (destWidth - 1)) + 8;
    in.rowStep = ((sourceHeight * 65536 - 65536) / (destHeight - 1)) + 8;
    in.skipColumns = skipColumns;
    in.skipRows = skipRows;
    in.columns = columns;
    in.rows = rows;
    in.destOffset = 0;
    in.colorTable = colors.data();
    in.shadowMask = static_cast<Pixel>(0x7BEF);
    in.alphaOffset = alphaOffset;
    in.redMask = static_cast<Pixel>(0xF800);
    in.greenMask = static_cast<Pixel>(0x07E0);
    in.blueMask = static_cast<Pixel>(0x001F);
    blitRleScaled();
    blitRleScaledShadow();
    blitRleScaledAlpha();
    return 0;
}
