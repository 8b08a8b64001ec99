// The PCX screenshot writer.
#include "session/screen/screenshot.h"

#include <cstdio>

#include "VRK/window.h"
#include "core/datafile.h"
#include "core/settings.h"

namespace {

constexpr int kHeaderSize = 128;
constexpr int kPaletteBytes = 48;
// A byte with its top two bits set is a run mark whose low six bits hold the length, so a run
// stops at 63 and the largest mark is 192 + 63 = 255.
constexpr uint8_t kRunMark = 192;
constexpr int32_t kMaxRun = 63;
constexpr uint8_t kFileEnd = 12;

/** A channel of the display's pixel format: where its field sits and how far to move it up
 *  so that it fills 8 bits. */
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int scale = 0;
};

// Counts the zero bits below the field, then the set bits in it: 0x07E0 gives shift 5, 6 bits and
// scale 2. A zero mask must return early, because the first loop would never meet a set bit.
Channel channelOf(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    int bits = 0;
    while ((mask >> (c.shift + bits)) & 1) ++bits;
    c.scale = bits < 8 ? 8 - bits : 0;
    return c;
}

void put16(uint8_t* at, int32_t value) {
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t((value >> 8) & 0xFF);
}

bool exists(const std::string& name) {
    DataFile* file = OpenDataFile(name.c_str(), "rb");
    if (!file) return false;
    CloseDataFile(file);
    return true;
}

}  // namespace

// The prefix is joined as it stands, so a folder must bring its own trailing separator. Number 7
// gives QEL0007.PCX.
std::string ScreenshotName(const char* prefix, int n) {
    char name[160];
    std::snprintf(name, sizeof name, "%sQEL%4.4i.PCX", prefix ? prefix : "", n);
    return name;
}

// The bytes 5 5 5 200 become 195 5 193 200.
void EncodePcxRow(const uint8_t* bytes, int32_t count, std::vector<uint8_t>& out) {
    int32_t i = 0;
    while (i < count) {
        const uint8_t value = bytes[i];
        int32_t run = 1;
        while (i + run < count && run < kMaxRun && bytes[i + run] == value) ++run;
        // A lone byte of 192 or more would be read back as a run mark, so it gets a mark of its
        // own.
        if (run > 1 || value >= kRunMark) out.push_back(uint8_t(kRunMark + run));
        out.push_back(value);
        i += run;
    }
}

int WriteScreenshot(int32_t width, int32_t height, const uint16_t* screen, const uint8_t* palette) {
    if (width <= 0 || height <= 0 || !screen) return 0;
    int n = 0;
    std::string name = ScreenshotName(gProgramDirectory.c_str(), n);
    while (exists(name)) name = ScreenshotName(gProgramDirectory.c_str(), ++n);
    DataFile* file = OpenDataFile(name.c_str(), "wb");
    if (!file) return 0;
    uint8_t header[kHeaderSize] = {};
    header[0] = 10;  // manufacturer
    header[1] = 5;   // version
    header[2] = 1;   // run-length encoding
    header[3] = 8;   // bits per pixel and plane
    // The header holds the last pixel's coordinates, not the size: a width of 640 is stored as
    // 639. The first pixel's stay 0 from the cleared header.
    put16(header + 8, width - 1);
    put16(header + 10, height - 1);
    for (int i = 0; palette && i < kPaletteBytes; ++i) header[16 + i] = palette[i];
    header[65] = 3;  // colour planes
    put16(header + 66, width);
    put16(header + 68, 1);  // palette information: colour
    std::vector<uint8_t> data(header, header + kHeaderSize);
    uint32_t masks[3] = {};
    windowGetRgbMasks(&masks[0], &masks[1], &masks[2]);
    if (!masks[0] && !masks[1] && !masks[2]) {  // no display started: the game's RGB565
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    }
    const Channel channels[3] = {channelOf(masks[0]), channelOf(masks[1]), channelOf(masks[2])};
    std::vector<uint8_t> plane(static_cast<size_t>(width), 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* row = screen + size_t(y) * size_t(width);
        for (const Channel& c : channels) {
            // The field moves down to bit 0, then up to fill the byte from the top: a full 5-bit
            // red of 31 becomes 248.
            for (int32_t x = 0; x < width; ++x) plane[size_t(x)] = uint8_t(((row[x] & c.mask) >> c.shift) << c.scale);
            // Each plane is encoded by itself, so no run crosses into the next colour or row.
            EncodePcxRow(plane.data(), width, data);
        }
    }
    data.push_back(kFileEnd);
    WriteDataFile(data.data(), 1, data.size(), file);
    CloseDataFile(file);
    return 0;
}
