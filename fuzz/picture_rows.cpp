// Fuzz target: the run-length rows of full-screen pictures as resource files deliver them.
// The first 8 bytes choose the picture's size, the drawn size and the decoded block; the
// rest are the rows, behind a header and a black palette. The picture is drawn scaled into
// a buffer of exactly the drawn size and decoded in a block into a buffer of exactly the
// block's size, so any write outside them or read past the data shows.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ui/imagedraw.h"

namespace {

constexpr size_t kParameterBytes = 8;
constexpr int kMaxSide = 64;

void putWord(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kParameterBytes) return 0;
    // Sizes may be 0 or negative, as a damaged file's may.
    const int width = int8_t(data[0]) % kMaxSide, height = int8_t(data[1]) % kMaxSide;
    const int drawnW = data[2] % kMaxSide, drawnH = data[3] % kMaxSide;
    const int blockX = int8_t(data[4]) % kMaxSide, blockY = int8_t(data[5]) % kMaxSide;
    const int blockW = data[6] % kMaxSide + 1, blockH = data[7] % kMaxSide + 1;

    // The picture in a block of exactly its size.
    const size_t rows = size - kParameterBytes;
    std::vector<uint8_t> bytes(kPictureRowsOffset + rows, 0);
    putWord(bytes, kPictureWidthOffset, width);
    putWord(bytes, kPictureHeightOffset, height);
    if (rows) std::memcpy(bytes.data() + kPictureRowsOffset, data + kParameterBytes, rows);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    const RlePicture picture{exact.get(), bytes.size()};

    const int targetW = drawnW == 0 ? (width > 0 ? width : 1) : drawnW;
    const int targetH = drawnH == 0 ? (height > 0 ? height : 1) : drawnH;
    std::vector<Pixel> target(size_t(targetW) * size_t(targetH), 1);
    DrawScaledImage(picture, target.data(), 0, 0, targetW, drawnW, drawnH);

    std::vector<Pixel> block(size_t(blockW) * size_t(blockH), 1);
    DecodePictureBlock(picture, block.data(), blockX, blockY, blockW, blockH);
    return 0;
}
