// Members of the installer's build that the installer does not call (see setuplib.h):
// scaled copies, the patch-name mark, the window look file, interchange pictures, palette
// reads and the recording start. Nothing in the game's build.
#include "VRK/setuplib.h"

#if VRK_SETUP_BUILD

#include <cstdio>
#include <cstring>

#include "VRK/archive.h"
#include "VRK/archstream.h"
#include "VRK/color.h"
#include "VRK/memory.h"
#include "VRK/record.h"
#include "VRK/video.h"

namespace {

/** Where source cell i of count starts among span destination cells (16.16 steps); the
 *  cell after the last starts at the span's end. */
int32_t cellStart(int32_t i, int32_t count, int32_t span) {
    // Rounding down would leave the last cell short. For 3 cells over 10 the step is 218453, so
    // the starts are 0, 3 and 6, and a computed end would be 9 instead of 10.
    if (i >= count) return span;
    const int64_t step = (static_cast<int64_t>(span) << 16) / count;
    return static_cast<int32_t>((i * step) >> 16);
}

// Each source pixel fills the block between its own start and the next one's, so blocks neither
// overlap nor leave gaps. When shrinking, a block can be empty: of 4 pixels onto 2, only the
// second and fourth are drawn.
template <bool kSkipZero>
void scale(const Pixel* source, int32_t width, int32_t height, int32_t sourcePitch, Pixel* dest, int32_t destWidth,
           int32_t destHeight, int32_t destPitch) {
    if (!source || !dest || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0) return;
    for (int32_t j = 0; j < height; ++j) {
        const int32_t top = cellStart(j, height, destHeight), bottom = cellStart(j + 1, height, destHeight);
        for (int32_t i = 0; i < width; ++i) {
            const Pixel p = source[j * sourcePitch + i];
            if (kSkipZero && p == 0) continue;
            const int32_t left = cellStart(i, width, destWidth), right = cellStart(i + 1, width, destWidth);
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x) dest[y * destPitch + x] = p;
        }
    }
}

// Bytes are widened to unsigned before the shift, so a top byte of 0x80 or more does not run into
// the sign bit of an int.
uint32_t readBe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

uint16_t readBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

constexpr size_t kIffFormTypeBytes = 4;
constexpr size_t kIffSizeBytes = 4;  // BMHD: width and height
constexpr int kIffColours = 256;
constexpr size_t kIffColourBytes = 3;

/** Reads a whole file of the file layer: its bytes (memAlloc) and size, or null. */
uint8_t* readWholeFile(const char* name, size_t* size) {
    ArchiveStream* stream = archiveOpenFile(name, "rb");
    if (!stream) return nullptr;
    long length = archiveGetLength(stream);
    // An empty file, or a length that is not positive, ends as null like a failed allocation.
    uint8_t* bytes = length > 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(length))) : nullptr;
    // A short read counts as failure, so a caller gets the whole file or nothing.
    if (bytes && archiveRead(bytes, 1, static_cast<size_t>(length), stream) != static_cast<size_t>(length)) {
        memFree(bytes);
        bytes = nullptr;
    }
    archiveCloseFile(stream);
    if (bytes) *size = static_cast<size_t>(length);
    return bytes;
}

constexpr int kLookColourLines = kInterfaceColorCount;
constexpr int kLookLineBytes = 256;
constexpr int kPercentMax = 100;

// Maps 0-100 percent to a 5-bit component: 50 gives 1599 / 100 = 15 and 100 gives 31. For 0 the
// division of -1 truncates to 0.
int componentOf(int percent) {
    if (percent < 0) percent = 0;
    if (percent > kPercentMax) percent = kPercentMax;
    return (percent * 32 - 1) / 100;
}

/** The line without its line end. */
void trimLineEnd(char* line) {
    // Works back from the end, so a carriage return before the line feed goes too.
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

}  // namespace

void bufferScale(const Pixel* source, int32_t width, int32_t height, int32_t sourcePitch, Pixel* dest,
                 int32_t destWidth, int32_t destHeight, int32_t destPitch) {
    scale<false>(source, width, height, sourcePitch, dest, destWidth, destHeight, destPitch);
}

void bufferScaleTransparent(const Pixel* source, int32_t width, int32_t height, int32_t sourcePitch, Pixel* dest,
                            int32_t destWidth, int32_t destHeight, int32_t destPitch) {
    scale<true>(source, width, height, sourcePitch, dest, destWidth, destHeight, destPitch);
}

// The hash is a bit number, and dividing it by 8 gives the byte that must lie inside the bitmap.
int archiveMarkPatchName(const char* name, char separator) {
    ArchiveRecord* record = archiveCurrentRecord();
    if (!name || !record || !record->patchBitmap) return -1;
    // The hash never reaches past the bitmap's last bit; the mark is bounded all the same.
    if (patchNameHash(name, separator) / 8 >= kArchivePatchBitmapBytes) return 0;
    return archiveAddPatchName(name, separator);
}

// First walks the chunks, noting where colours and body lie, then checks and converts. Chunk order
// therefore does not matter, and of repeated chunks the last one counts.
uint8_t* imageParseIff(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
    if (!data || size < kIffChunkHeaderBytes + kIffFormTypeBytes || std::memcmp(data, "FORM", 4) != 0) return nullptr;
    const size_t formSize = readBe32(data + 4);
    // Comparing with the remaining size avoids an addition that could overflow. Bytes after the
    // form are ignored.
    if (formSize < kIffFormTypeBytes || formSize > size - kIffChunkHeaderBytes) return nullptr;
    const size_t end = kIffChunkHeaderBytes + formSize;
    size_t at = kIffChunkHeaderBytes + kIffFormTypeBytes;
    uint32_t w = 0, h = 0;
    bool haveHeader = false;
    const uint8_t* colours = nullptr;
    size_t colourCount = 0;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    // at does not pass end, so this unsigned difference cannot wrap; fewer than eight bytes left
    // over end the walk.
    while (end - at >= kIffChunkHeaderBytes) {
        const uint8_t* chunk = data + at;
        const size_t chunkSize = readBe32(chunk + 4);
        if (chunkSize > end - at - kIffChunkHeaderBytes) return nullptr;  // passes the end
        const uint8_t* payload = chunk + kIffChunkHeaderBytes;
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            if (chunkSize < kIffSizeBytes) return nullptr;
            w = readBe16(payload);
            h = readBe16(payload + 2);
            haveHeader = true;
        } else if (std::memcmp(chunk, "CMAP", 4) == 0) {
            colours = payload;
            // The division drops an incomplete last colour: 10 bytes give 3 colours.
            colourCount = chunkSize / kIffColourBytes;
            if (colourCount > kIffColours) colourCount = kIffColours;
        } else if (std::memcmp(chunk, "BODY", 4) == 0) {
            body = payload;
            bodySize = chunkSize;
        }
        at += kIffChunkHeaderBytes + chunkSize;
        if ((chunkSize & 1) && at < end) ++at;  // the pad byte (a last odd chunk may lack it)
    }
    if (!haveHeader || w == 0 || h == 0 || !body) return nullptr;
    const uint64_t pixels = uint64_t{w} * h;
    // The body is taken as one plain byte per pixel; bytes beyond width x height are ignored.
    if (pixels > INT32_MAX || bodySize < pixels) return nullptr;
    uint8_t map[kIffColours];
    // Starts as the identity, so indexes without a CMAP colour keep their value.
    for (int i = 0; i < kIffColours; ++i) map[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < colourCount; ++i) {
        const uint8_t* c = colours + i * kIffColourBytes;
        // The top five bits of each component form a 15-bit table index: 255, 128, 0 becomes 31,
        // 16, 0, which is 32256.
        map[i] = gColorIndexTable[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3];
    }
    auto* out = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(pixels)));
    if (!out) return nullptr;
    for (uint64_t i = 0; i < pixels; ++i) out[i] = map[body[i]];
    // The sizes are written on success only; a caller's variables keep their values when null is
    // returned.
    if (width) *width = static_cast<int32_t>(w);
    if (height) *height = static_cast<int32_t>(h);
    return out;
}

uint8_t* imageLoadIff(const char* fileName, int32_t* width, int32_t* height) {
    if (!fileName) return nullptr;
    size_t size = 0;
    uint8_t* bytes = readWholeFile(fileName, &size);
    if (!bytes) return nullptr;
    uint8_t* pixels = imageParseIff(bytes, size, width, height);
    // The pixels are a separate allocation, so the file's bytes can go whether or not parsing
    // succeeded.
    memFree(bytes);
    return pixels;
}

// Colours are gathered first and set once six are there, so a short or malformed file changes
// nothing.
int windowLoadColours(const char* fileName) {
    if (!windowIsStarted() || !fileName) return -1;
    ArchiveStream* stream = archiveOpenFile(fileName, "rt");
    if (!stream) return -1;
    char line[kLookLineBytes];
    uint16_t colours[kLookColourLines];
    int found = 0;
    // The first line must exist even when no picture is wanted; a blank one means no pattern.
    bool havePicture = archiveGetLine(line, sizeof line, stream) != nullptr;
    char picture[kLookLineBytes] = {};
    if (havePicture) {
        trimLineEnd(line);
        std::memcpy(picture, line, sizeof picture);
    }
    while (havePicture && found < kLookColourLines && archiveGetLine(line, sizeof line, stream)) {
        int r = 0, g = 0, b = 0;
        // The first line without three numbers ends the reading, and later lines are not tried.
        if (std::sscanf(line, "%d %d %d", &r, &g, &b) != 3) break;
        colours[found++] = static_cast<uint16_t>(componentOf(r) << 10 | componentOf(g) << 5 | componentOf(b));
    }
    archiveCloseFile(stream);
    if (found < kLookColourLines) return -1;
    for (int i = 0; i < kLookColourLines; ++i) windowSetInterfaceColor(kColorGrey + i, colours[i]);
    int32_t w = 0, h = 0;
    // A picture that cannot be loaded is no failure: the colours are already set and the result is
    // still 0.
    uint8_t* pattern = picture[0] ? imageLoadIff(picture, &w, &h) : nullptr;
    if (pattern) windowSetPattern(pattern, w, h);
    return 0;
}

// The palette holds three bytes per entry, so index 2 reads bytes 6 to 8. Null outputs are
// skipped.
int videoGetColor(int index, int* red, int* green, int* blue) {
    const uint8_t* palette = videoGetPalette();
    if (!palette || index < 0 || index >= kColorCount) return -1;
    if (red) *red = palette[index * 3];
    if (green) *green = palette[index * 3 + 1];
    if (blue) *blue = palette[index * 3 + 2];
    return 0;
}

int recordStart(const char* fileName) { return recordStartRecording(fileName); }

#endif
