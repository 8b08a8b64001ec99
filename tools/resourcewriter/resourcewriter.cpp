/*
 * Builds a resource file in memory from entries and palettes collected beforehand. The methods
 * that add entries encode their input at once and pass the bytes to addRaw, so fEntries holds
 * finished data in file order. build then lays out header, data, directory and palettes, and write
 * saves the result. An offset is known only once the bytes before it exist, so its place is
 * reserved first and patched with setU32. Numbers are stored low byte first.
 */
#include "tools/resourcewriter/resourcewriter.h"

#include <cstdio>

namespace {

constexpr char kMagic[] = "RES0";
constexpr uint8_t kVersion = 5;
constexpr size_t kHeaderSize = 15;
constexpr size_t kPaletteBytes = 768;
constexpr size_t kMaxNameLength = 255;
/** Sprite rows: a word's low byte skips pixels (0xFF ends the row), its high byte counts
 *  the index bytes that follow. */
constexpr int kMaxSkip = 254;
constexpr int kMaxRun = 255;
constexpr uint32_t kRowEnd = 0x00FF;
/** Picture rows: a negative count repeats one byte, a positive one copies that many. */
constexpr int kMaxPictureRun = 32767;
constexpr int kMinRepeat = 3;

void putBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Overwrites four bytes that out must already hold, unlike putU32, which appends.
void setU32(Bytes& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// The pixels must hold width x height bytes, because the rows are read through a bare pointer. A
// negative hot spot keeps its low 16 bits, so -1 is stored as 0xFFFF.
Bytes encodeFrame(const SpriteFrame& f, bool shadow) {
    Bytes out;
    putU16(out, uint32_t(f.width));
    putU16(out, uint32_t(f.height));
    putU16(out, uint32_t(f.hotX));
    putU16(out, uint32_t(f.hotY));
    // The rows start at byte 8: the row table, whose offsets count from there, then the rows.
    const size_t table = out.size();
    out.resize(out.size() + 4 * size_t(f.height));
    for (int y = 0; y < f.height; ++y) {
        // The first row's offset equals the table's size: 12 for a frame three rows high.
        setU32(out, table + 4 * size_t(y), uint32_t(out.size() - table));
        const uint8_t* row = f.pixels.data() + size_t(y) * size_t(f.width);
        int x = 0;
        // The row 0 0 5 6 0 becomes the word 0x0202, the bytes 5 and 6, then the end word. A gap
        // of 300 takes two words, 254 skipped with no index bytes and then 46, so a low byte of
        // 0xFF can only be the row's end.
        while (x < f.width) {
            int skip = 0;
            while (x < f.width && row[x] == 0 && skip < kMaxSkip) ++x, ++skip;
            int start = x, run = 0;
            while (x < f.width && row[x] != 0 && run < kMaxRun) ++x, ++run;
            if (run == 0 && x >= f.width) break;  // only transparent pixels left
            putU16(out, uint32_t(skip) | uint32_t(run) << 8);
            if (!shadow) out.insert(out.end(), row + start, row + start + run);
        }
        putU16(out, kRowEnd);
    }
    return out;
}

}  // namespace

void putU16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putU32(Bytes& out, uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

int ResourceFileWriter::addPalette(const Bytes& palette) {
    Bytes p(palette);
    // Palettes are written back to back without a length, so a short one is filled with zeros and
    // a long one cut.
    p.resize(kPaletteBytes, 0);
    fPalettes.push_back(p);
    return int(fPalettes.size()) - 1;
}

void ResourceFileWriter::addRaw(const std::string& name, const Bytes& data, uint32_t kind) {
    // The directory stores a name's length in one byte, hence the cut. Names are not compared, so
    // adding one twice gives two entries.
    fEntries.push_back({name.substr(0, kMaxNameLength), data, kind});
}

void ResourceFileWriter::addText(const std::string& name, const std::string& text) {
    addRaw(name, Bytes(text.begin(), text.end()));
}

Bytes ResourceFileWriter::encodeImage(int width, int height, int hotX, int hotY, int palette, const Bytes& pixels) {
    Bytes out;
    for (int v : {width, height, hotX, hotY, palette}) putU16(out, uint32_t(v));
    Bytes p(pixels);
    // Missing pixels become index 0 and surplus ones are dropped, so the data matches the stored
    // size.
    p.resize(size_t(width) * size_t(height), 0);
    putBytes(out, p);
    return out;
}

void ResourceFileWriter::addImage(const std::string& name, int width, int height, int hotX, int hotY, int palette,
                                  const Bytes& pixels) {
    addRaw(name, encodeImage(width, height, hotX, hotY, palette, pixels));
}

Bytes ResourceFileWriter::encodePicture(int x, int y, int width, int height, const Bytes& palette,
                                        const Bytes& pixels) {
    Bytes out;
    for (int v : {x, y, width, height}) putU16(out, uint32_t(v));
    Bytes p(palette);
    p.resize(kPaletteBytes, 0);
    putBytes(out, p);
    for (int row = 0; row < height; ++row) {
        const uint8_t* r = pixels.data() + size_t(row) * size_t(width);
        int i = 0;
        // With a width of 6, the row 7 7 7 1 2 2 becomes the count -3 (0xFFFD) and one 7, then the
        // count 3 and the bytes 1 2 2. Rows carry no end mark; a reader has to count pixels up to
        // the width.
        while (i < width) {
            int same = 1;
            while (i + same < width && r[i + same] == r[i] && same < kMaxPictureRun) ++same;
            if (same >= kMinRepeat) {
                putU16(out, uint32_t(-same) & 0xFFFF);
                out.push_back(r[i]);
                i += same;
                continue;
            }
            int start = i, n = 0;
            while (i < width && n < kMaxPictureRun) {
                int ahead = 1;
                while (i + ahead < width && r[i + ahead] == r[i] && ahead < kMinRepeat) ++ahead;
                // Stops the copy where three equal bytes begin, leaving them to the repeat branch.
                // The test above has already ruled that out for the first byte, so n is at least 1
                // and the loop advances.
                if (ahead >= kMinRepeat) break;
                ++i, ++n;
            }
            putU16(out, uint32_t(n));
            out.insert(out.end(), r + start, r + start + n);
        }
    }
    return out;
}

void ResourceFileWriter::addPicture(const std::string& name, int x, int y, int width, int height,
                                    const Bytes& palette, const Bytes& pixels) {
    addRaw(name, encodePicture(x, y, width, height, palette, pixels));
}

Bytes ResourceFileWriter::encodeSpriteSet(int palette, const std::vector<SpriteFrame>& frames, bool shadow) {
    Bytes out;
    putU16(out, uint32_t(frames.size()));
    if (!shadow) putU16(out, uint32_t(palette));
    size_t table = out.size();
    out.resize(out.size() + 4 * frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frame offsets count from the start of the set, not from the table as row offsets do.
        // With two frames the first is at 12 in a body set and at 10 in a shadow set, which has no
        // palette number.
        setU32(out, table + 4 * i, uint32_t(out.size()));
        putBytes(out, encodeFrame(frames[i], shadow));
    }
    return out;
}

void ResourceFileWriter::addSpriteSet(const std::string& name, int palette, const std::vector<SpriteFrame>& frames) {
    addRaw(name, encodeSpriteSet(palette, frames, false));
}

void ResourceFileWriter::addShadowSet(const std::string& name, const std::vector<SpriteFrame>& frames) {
    addRaw(name, encodeSpriteSet(0, frames, true));
}

bool ResourceFileWriter::has(const std::string& name) const {
    for (const Entry& e : fEntries)
        if (e.name == name) return true;
    return false;
}

Bytes ResourceFileWriter::build() const {
    Bytes out(kHeaderSize, 0);
    std::vector<uint32_t> offsets;
    for (const Entry& e : fEntries) {
        offsets.push_back(uint32_t(out.size()));
        putBytes(out, e.data);
    }
    uint32_t dirOffset = uint32_t(out.size());
    for (size_t i = 0; i < fEntries.size(); ++i) {
        const Entry& e = fEntries[i];
        putU32(out, offsets[i]);
        putU32(out, uint32_t(e.data.size()));
        putU32(out, e.kind);
        out.push_back(uint8_t(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // Taken before the palettes are appended, so the size covers the directory alone. One entry
    // "ab" with 10 data bytes puts the directory at 25 with a size of 15, and the palette count at
    // 40.
    uint32_t dirSize = uint32_t(out.size()) - dirOffset;
    putU16(out, uint32_t(fPalettes.size()));
    for (const Bytes& p : fPalettes) putBytes(out, p);

    for (int i = 0; i < 4; ++i) out[i] = uint8_t(kMagic[i]);
    out[4] = uint8_t(fEntries.size());
    out[5] = uint8_t(fEntries.size() >> 8);
    setU32(out, 6, dirOffset);
    setU32(out, 10, dirSize);
    out[14] = kVersion;
    return out;
}

bool ResourceFileWriter::write(const std::string& hostPath) const {
    Bytes bytes = build();
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // buffered bytes that failed to reach the disk.
    return std::fclose(f) == 0 && ok;
}
