/*
 * Turns a PCF bitmap font, gzipped or plain, into a compact font file of 1-bit glyph rows.
 * Unpacking yields the raw PCF bytes; reading them finds the tables by type, decodes metrics,
 * encodings and bitmaps through a bounds-checked reader, and paints each of the character codes
 * into a cell of one byte per pixel. Trimming can then cut the cells to their ink, and encoding
 * packs them back into bits. The steps share no state: the font passed between them carries
 * everything, and its pixel arrays must hold width times height entries.
 */
#include "tools/fontwriter/fontwriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "VRK/byteorder.h"

namespace {

// PCF table types and format bits (the X11 portable compiled font format).
constexpr uint32_t kPcfAccelerators = 1 << 1;
constexpr uint32_t kPcfMetrics = 1 << 2;
constexpr uint32_t kPcfBitmaps = 1 << 3;
constexpr uint32_t kPcfEncodings = 1 << 5;
constexpr uint32_t kPcfBdfAccelerators = 1 << 8;
// The low two format bits are the base-2 logarithm of the row padding in bytes: 2 means rows
// padded to 4 bytes.
constexpr uint32_t kPcfGlyphPadMask = 3;
constexpr uint32_t kPcfByteMsbFirst = 1 << 2;
constexpr uint32_t kPcfBitMsbFirst = 1 << 3;
constexpr int kPcfScanUnitShift = 4;
constexpr uint32_t kPcfFormatMask = 0xFFFFFF00;
constexpr uint32_t kPcfCompressedMetrics = 0x100;
constexpr uint16_t kPcfNoGlyph = 0xFFFF;
constexpr int kPcfCompressedBias = 0x80;
constexpr int kFirstPrintable = 32;

/** Bounds-checked reads from one PCF table in the table's byte order. */
class TableReader {
public:
    // The end is clamped to the data, and the sum is taken in 64 bits so that a large offset and
    // size cannot wrap round. The format word is read here because the later reads take their byte
    // order from it.
    TableReader(const std::vector<uint8_t>& data, uint32_t offset, uint32_t size)
        : fData(data), fPos(offset), fEnd(std::min<uint64_t>(uint64_t{offset} + size, data.size())) {
        fFormat = le32();
    }
    uint32_t format() const { return fFormat; }
    bool ok() const { return fOk; }
    bool msb() const { return fFormat & kPcfByteMsbFirst; }
    uint8_t u8() {
        if (!need(1)) return 0;
        return fData[fPos++];
    }
    int32_t i32() {
        if (!need(4)) return 0;
        const uint8_t* p = &fData[fPos];
        fPos += 4;
        const uint32_t v = msb() ? (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                                 : byteReadLe32(p);
        return static_cast<int32_t>(v);
    }
    int16_t i16() {
        if (!need(2)) return 0;
        const uint8_t* p = &fData[fPos];
        fPos += 2;
        return static_cast<int16_t>(msb() ? (p[0] << 8) | p[1] : byteReadLe16(p));
    }
    /** The next count bytes, or null when the table is shorter. */
    const uint8_t* bytes(uint64_t count) {
        if (!need(count)) return nullptr;
        const uint8_t* p = &fData[fPos];
        fPos += count;
        return p;
    }

private:
    // Reads little-endian whatever the table's byte order, as the format word that names that
    // order is itself stored this way.
    uint32_t le32() {
        if (!need(4)) return 0;
        const uint32_t v = byteReadLe32(&fData[fPos]);
        fPos += 4;
        return v;
    }
    // Failure sticks: after one short read every later read fails as well and returns zero or
    // null, so callers may read a run of fields and check ok() once.
    bool need(uint64_t count) {
        if (fPos > fEnd || fEnd - fPos < count) fOk = false;
        return fOk;
    }

    // Held by reference, so the font data must outlive the reader and keep its size.
    const std::vector<uint8_t>& fData;
    uint64_t fPos, fEnd;
    uint32_t fFormat = 0;
    bool fOk = true;
};

struct PcfMetric {
    int left, right, width, ascent, descent;
};

// Compressed metrics have a 16-bit count and five bytes a glyph, each biased by 0x80 (0x85 is 5,
// 0x7E is -2); the others have a 32-bit count and six 16-bit fields. The loop stops at the first
// failed read, so a false count cannot run past the table.
bool readMetrics(TableReader& t, std::vector<PcfMetric>& out) {
    const bool compressed = (t.format() & kPcfFormatMask) == kPcfCompressedMetrics;
    const int count = compressed ? t.i16() : t.i32();
    if (!t.ok() || count < 0) return false;
    for (int i = 0; i < count && t.ok(); ++i) {
        PcfMetric m;
        if (compressed) {
            m.left = t.u8() - kPcfCompressedBias;
            m.right = t.u8() - kPcfCompressedBias;
            m.width = t.u8() - kPcfCompressedBias;
            m.ascent = t.u8() - kPcfCompressedBias;
            m.descent = t.u8() - kPcfCompressedBias;
        } else {
            m.left = t.i16();
            m.right = t.i16();
            m.width = t.i16();
            m.ascent = t.i16();
            m.descent = t.i16();
            // Unused, but it must be consumed for the next glyph to start at the right place.
            t.i16();  // attributes
        }
        out.push_back(m);
    }
    return t.ok();
}

/** Glyph index of each code 0 to 255 (-1: none). */
bool readEncodings(TableReader& t, std::vector<int>& out) {
    // The file's order is second-byte range, then first-byte range; separate declarators are
    // initialised left to right, so the reads keep that order.
    const int min2 = t.i16(), max2 = t.i16(), min1 = t.i16(), max1 = t.i16();
    t.i16();  // default character
    if (!t.ok() || min2 > max2 || min1 > max1 || min2 < 0 || min1 < 0) return false;
    const int cols = max2 - min2 + 1;
    std::vector<int> table(static_cast<size_t>(cols) * (max1 - min1 + 1));
    for (int& index : table) {
        // The unsigned cast keeps glyph indexes above 32767 positive and lets 0xFFFF match the
        // no-glyph mark.
        const auto v = static_cast<uint16_t>(t.i16());
        index = v == kPcfNoGlyph ? -1 : v;
    }
    if (!t.ok()) return false;
    out.assign(kFontWriterCodes, -1);
    for (int code = 0; code < kFontWriterCodes; ++code) {
        const int byte1 = 0, byte2 = code;  // codes below 256: first byte 0
        if (byte1 < min1 || byte1 > max1 || byte2 < min2 || byte2 > max2) continue;
        // The table runs row by row over the first byte. With both first-byte bounds 0 and second
        // bytes from 32, code 65 takes entry 33.
        out[code] = table[static_cast<size_t>(byte1 - min1) * cols + (byte2 - min2)];
    }
    return true;
}

// False also covers a total height of zero; the caller then works the height out from the glyphs
// instead.
bool readAccelerators(TableReader& t, int& ascent, int& descent) {
    for (int i = 0; i < 8; ++i) t.u8();  // flags and padding
    ascent = t.i32();
    descent = t.i32();
    return t.ok() && ascent >= 0 && descent >= 0 && ascent + descent > 0;
}

// Mirrors one byte: 0x06 becomes 0x60.
uint8_t reverseBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= 0x80 >> i;
    return r;
}

/** Glyph bitmaps, each normalised to most significant bit and byte first. */
bool readBitmaps(TableReader& t, size_t glyphCount, std::vector<uint32_t>& offsets,
                 std::vector<uint8_t>& bits) {
    const int32_t count = t.i32();
    // Offsets are later indexed after a check against the metrics' count alone, so the two counts
    // must agree.
    if (!t.ok() || count < 0 || static_cast<size_t>(count) != glyphCount) return false;
    for (int32_t i = 0; i < count; ++i) offsets.push_back(static_cast<uint32_t>(t.i32()));
    int32_t sizes[4];
    for (int32_t& s : sizes) s = t.i32();
    // The table lists a total size for each of the four paddings; the format says which one the
    // stored data uses.
    const int32_t size = sizes[t.format() & kPcfGlyphPadMask];
    if (!t.ok() || size < 0) return false;
    const uint8_t* data = t.bytes(static_cast<uint64_t>(size));
    if (!data) return false;
    bits.assign(data, data + size);
    const bool bitMsb = t.format() & kPcfBitMsbFirst;
    if (!bitMsb)
        for (uint8_t& b : bits) b = reverseBits(b);
    const int unit = 1 << ((t.format() >> kPcfScanUnitShift) & 3);
    // Where bit and byte order differ, the bytes inside each scan unit lie in reverse of their
    // left-to-right order. With a unit of 2, bytes A B C D become B A D C.
    if (t.msb() != bitMsb && unit > 1)
        for (size_t i = 0; i + unit <= bits.size(); i += unit) std::reverse(&bits[i], &bits[i] + unit);
    return true;
}

}  // namespace

// Data without the gzip signature is passed through unchanged.
bool fontWriterUnpack(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    if (data.size() < 2 || data[0] != 0x1F || data[1] != 0x8B) {
        out = data;
        return true;
    }
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    constexpr int kGzipWindow = 16 + MAX_WBITS;
    if (inflateInit2(&z, kGzipWindow) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    out.clear();
    uint8_t chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    // Only a stream that reached its end counts; on false, out may hold part of the data.
    return result == Z_STREAM_END;
}

bool fontWriterReadPcf(const std::vector<uint8_t>& pcf, BitmapFont& font, std::string& error) {
    static const uint8_t kMagic[4] = {1, 'f', 'c', 'p'};
    if (pcf.size() < 8 || std::memcmp(pcf.data(), kMagic, 4) != 0) {
        error = "not a PCF font";
        return false;
    }
    const uint32_t tableCount = byteReadLe32(&pcf[4]);
    constexpr size_t kTocEntry = 16;
    // Dividing the space after the 8-byte header avoids a product that could overflow, and bounds
    // every entry read below.
    if (tableCount > (pcf.size() - 8) / kTocEntry) {
        error = "table of contents cut short";
        return false;
    }
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> tables;  // type -> offset, size
    for (uint32_t i = 0; i < tableCount; ++i) {
        const uint8_t* e = &pcf[8 + kTocEntry * i];
        // An entry holds type, format, size and offset, four bytes each; if a type occurs twice,
        // the later entry wins.
        tables[byteReadLe32(e)] = {byteReadLe32(e + 12), byteReadLe32(e + 8)};
    }
    auto table = [&](uint32_t type) {
        const auto& [offset, size] = tables.at(type);
        return TableReader(pcf, offset, size);
    };
    if (!tables.count(kPcfMetrics) || !tables.count(kPcfBitmaps) || !tables.count(kPcfEncodings)) {
        error = "metrics, bitmaps or encodings missing";
        return false;
    }
    std::vector<PcfMetric> metrics;
    std::vector<int> codes;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> bits;
    TableReader metricTable = table(kPcfMetrics), encodingTable = table(kPcfEncodings);
    TableReader bitmapTable = table(kPcfBitmaps);
    if (!readMetrics(metricTable, metrics) || !readEncodings(encodingTable, codes) ||
        !readBitmaps(bitmapTable, metrics.size(), offsets, bits)) {
        error = "damaged metrics, encodings or bitmaps";
        return false;
    }
    const uint32_t pad = 1u << (bitmapTable.format() & kPcfGlyphPadMask);
    int ascent = 0, descent = 0;
    // The BDF accelerators are preferred when both kinds exist.
    const uint32_t accelType = tables.count(kPcfBdfAccelerators) ? kPcfBdfAccelerators : kPcfAccelerators;
    bool haveAccelerators = false;
    if (tables.count(accelType)) {
        TableReader accel = table(accelType);
        haveAccelerators = readAccelerators(accel, ascent, descent);
    }
    // Without usable accelerators the height is that of the tallest ascent plus the deepest
    // descent among the encoded glyphs.
    if (!haveAccelerators) {
        ascent = descent = 0;
        for (int index : codes)
            if (index >= 0 && static_cast<size_t>(index) < metrics.size()) {
                ascent = std::max(ascent, metrics[index].ascent);
                descent = std::max(descent, metrics[index].descent);
            }
    }
    font.height = ascent + descent;
    if (font.height <= 0) {
        error = "font has no height";
        return false;
    }
    font.glyphs.assign(kFontWriterCodes, BitmapGlyph{});
    for (int code = 0; code < kFontWriterCodes; ++code) {
        const int index = codes[code];
        // A code with no glyph, or with an index beyond the metrics, keeps its default glyph and
        // is not an error.
        if (index < 0 || static_cast<size_t>(index) >= metrics.size()) continue;
        const PcfMetric& m = metrics[index];
        const int inkWidth = m.right - m.left, rows = m.ascent + m.descent;
        if (inkWidth < 0 || rows < 0 || m.width < 0) {
            error = "damaged glyph metrics";
            return false;
        }
        // The cell runs from the origin (or the ink's left end, if that is further left)
        // to the advance (or the ink's right end).
        const int cellLeft = std::min(0, m.left), cellRight = std::max(m.width, m.right);
        BitmapGlyph& g = font.glyphs[code];
        g.width = cellRight - cellLeft;
        g.pixels.assign(static_cast<size_t>(g.width) * font.height, 0);
        // Rounds the row up to whole padding units: 9 pixels take 2 bytes at padding 1 and 4 bytes
        // at padding 4.
        const uint32_t rowBytes = (static_cast<uint32_t>(inkWidth) + 8 * pad - 1) / (8 * pad) * pad;
        const uint64_t start = offsets[index];
        if (start + uint64_t{rowBytes} * rows > bits.size()) {
            error = "glyph bitmap outside the bitmap table";
            return false;
        }
        for (int r = 0; r < rows; ++r) {
            // Aligns the baselines: with a font ascent of 10 and a glyph ascent of 7, the first
            // ink row lands on row 3. Rows outside the font's height are dropped, as the
            // accelerators may give less than a glyph needs.
            const int y = ascent - m.ascent + r;
            if (y < 0 || y >= font.height) continue;
            const uint8_t* row = &bits[start + uint64_t{rowBytes} * r];
            for (int c = 0; c < inkWidth; ++c)
                if (row[c >> 3] & (0x80 >> (c & 7)))
                    g.pixels[static_cast<size_t>(y) * g.width + (m.left - cellLeft + c)] = 1;
        }
    }
    return true;
}

// Cuts each glyph to its inked columns, so side bearings are lost; the rows all stay, which keeps
// the baseline. Ink in columns 2 to 5 gives a width of 4.
void fontWriterTrim(BitmapFont& font, int blankWidth) {
    for (size_t code = 0; code < font.glyphs.size(); ++code) {
        BitmapGlyph& g = font.glyphs[code];
        int left = g.width, right = -1;
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.pixels[static_cast<size_t>(y) * g.width + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // No ink was found: control codes shrink to nothing, while the space and other blanks get
        // the caller's width.
        if (right < 0) {
            g.width = code < kFirstPrintable ? 0 : blankWidth;
            g.pixels.assign(static_cast<size_t>(g.width) * font.height, 0);
            continue;
        }
        BitmapGlyph trimmed;
        trimmed.width = right - left + 1;
        for (int y = 0; y < font.height; ++y)
            for (int x = left; x <= right; ++x)
                trimmed.pixels.push_back(g.pixels[static_cast<size_t>(y) * g.width + x]);
        g = std::move(trimmed);
    }
}

// Lays out five header words, then a width and bitmap offset for each glyph, then the bitmaps.
// Rows are padded to whole bytes with the leftmost pixel in the top bit, so 9 pixels take 2 bytes.
std::vector<uint8_t> fontWriterEncode(const BitmapFont& font) {
    std::vector<uint8_t> out, block;
    byteAppendLe32(out, static_cast<uint32_t>(font.glyphs.size()));  // glyph count
    byteAppendLe32(out, static_cast<uint32_t>(font.height));
    byteAppendLe32(out, static_cast<uint32_t>(font.spacing));
    byteAppendLe32(out, 0);  // glyph-table pointer in memory
    byteAppendLe32(out, 0);  // bitmap pointer in memory
    for (const BitmapGlyph& g : font.glyphs) {
        byteAppendLe32(out, static_cast<uint32_t>(g.width));
        // The offset counts from the start of the bitmap block, not of the file; the block is
        // gathered apart because it follows the whole glyph table.
        byteAppendLe32(out, static_cast<uint32_t>(block.size()));
        const int rowBytes = (g.width + 7) / 8;
        for (int y = 0; y < font.height; ++y)
            for (int b = 0; b < rowBytes; ++b) {
                uint8_t bits = 0;
                for (int i = 0; i < 8 && b * 8 + i < g.width; ++i)
                    if (g.pixels[static_cast<size_t>(y) * g.width + b * 8 + i]) bits |= 0x80 >> i;
                block.push_back(bits);
            }
    }
    out.insert(out.end(), block.begin(), block.end());
    return out;
}
