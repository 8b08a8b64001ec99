/*
 * Builds the whole picture file in one memory buffer: header fields set by offset, each row padded
 * and packed through a scratch line, then the palette.
 */
#include "tools/pcxwriter/pcxwriter.h"

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kEncodingRle = 1;
constexpr uint8_t kBitsPerPixel = 8;
constexpr uint8_t kPlanes = 1;
// The count shares its byte with two flag bits, which leaves six bits for it.
constexpr int kMaxRun = 63;
constexpr uint8_t kRunFlags = 0xC0;
constexpr uint8_t kPaletteMark = 12;
constexpr uint8_t kPaletteVersion = 5;
constexpr int kResolution = 72;

void putLe16(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> pcxWriterEncode(const uint8_t* pixels, int width, int height, const uint8_t* palette8,
                                     uint8_t version) {
    // Rounds up to even: width 5 gives 6 and width 6 stays 6. The extra byte is filled with 0
    // below.
    const int bytesPerLine = (width + 1) & ~1;
    std::vector<uint8_t> out(kHeaderBytes, 0);
    out[0] = kManufacturer;
    out[1] = version;
    out[2] = kEncodingRle;
    out[3] = kBitsPerPixel;
    putLe16(out, 8, width - 1);    // x maximum (x minimum 0)
    putLe16(out, 10, height - 1);  // y maximum
    putLe16(out, 12, kResolution);
    putLe16(out, 14, kResolution);
    out[65] = kPlanes;
    putLe16(out, 66, bytesPerLine);
    putLe16(out, 68, 1);  // palette type: colour
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < bytesPerLine; ++x) line[x] = x < width ? pixels[static_cast<size_t>(y) * width + x] : 0;
        for (int x = 0; x < bytesPerLine;) {
            int run = 1;
            while (x + run < bytesPerLine && run < kMaxRun && line[x + run] == line[x]) ++run;
            // A lone byte with both top bits set would be read as a count, so it goes as a run of
            // one: 200 becomes 0xC1, 200, while a lone 5 stays 5.
            if (run > 1 || (line[x] & kRunFlags) == kRunFlags) out.push_back(static_cast<uint8_t>(kRunFlags | run));
            out.push_back(line[x]);
            x += run;
        }
    }
    if (version == kPaletteVersion && palette8) {
        out.push_back(kPaletteMark);
        out.insert(out.end(), palette8, palette8 + 768);
    }
    return out;
}
