// The movie decoders: delta-coded sound and the offset-word, change-map and block-code pictures.
#include "media/moviedecode.h"

#include <cstring>

// Turns coded bytes into 16-bit samples and into 8 x 8 pixel blocks of the surface that current
// points at. A picture decoder first checks its region in blocks, then reads through
// bounds-checked Readers, works out each block's byte offset and either copies from one of the two
// surfaces or draws pixels from the data. The picture code shares this one frame, so its layout
// and both surface pointers must be set before a decoder runs. The region is recorded after the
// last block, so a decoder that answers false may have drawn blocks but leaves the old region. The
// sound decoders use just the delta table.
MovieFrame gMovieFrame;

namespace {

// Deltas for codes 44 to 128. After 32589 the values outgrow int16_t and are stored wrapped:
// -29973 stands for 35563 (35563 - 65536). The sums are taken modulo 65536, so both give the same
// sample.
constexpr int16_t kDeltaHead[85] = {
    47,    51,    56,    61,    66,    72,    79,    86,    94,    102,   112,   122,   133,   145,   158,
    173,   189,   206,   225,   245,   267,   292,   318,   348,   379,   414,   452,   493,   538,   587,
    640,   699,   763,   832,   908,   991,   1081,  1180,  1288,  1405,  1534,  1673,  1826,  1993,  2175,
    2373,  2590,  2826,  3084,  3365,  3672,  4008,  4373,  4772,  5208,  5683,  6202,  6767,  7385,  8059,
    8794,  9597,  10472, 11428, 12471, 13609, 14851, 16206, 17685, 19298, 21060, 22981, 25078, 27367, 29864,
    32589, -29973, -26728, -23186, -19322, -15105, -10503, -5481, -1,   1};

struct DeltaTable {
    int16_t v[256];
    constexpr DeltaTable() : v() {
        for (int i = 0; i < 44; ++i) v[i] = int16_t(i);
        for (int i = 44; i <= 128; ++i) v[i] = kDeltaHead[i - 44];
        // The upper codes mirror the lower ones with the sign turned: code 255 is -1 and code 212
        // is -47. Code 128 would mirror itself, so it comes from the list above.
        for (int i = 129; i < 256; ++i) v[i] = int16_t(-v[256 - i]);
    }
};
constexpr DeltaTable kDeltas;

/** Reads coded data front to back; a read past the end fails and reads zero. */
struct Reader {
    const uint8_t* p;
    // pos never passes n, because it moves on only after has() agreed; n - pos therefore cannot
    // wrap.
    size_t n, pos = 0;
    bool ok = true;
    Reader(const uint8_t* data, size_t length) : p(data), n(data ? length : 0) {}
    // A failure sticks: once ok is false, later reads fail too, even shorter ones that would fit.
    // A caller can thus make several reads and test ok once.
    bool has(size_t k) {
        if (n - pos < k || pos > n) ok = false;
        return ok;
    }
    uint8_t u8() { return has(1) ? p[pos++] : 0; }
    uint16_t u16() {
        if (!has(2)) return 0;
        uint16_t v = uint16_t(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return v;
    }
    // Hands out a pointer into the coded data itself, not a copy, and moves past the k bytes; on a
    // shortage nothing is consumed.
    const uint8_t* take(size_t k) {
        if (!has(k)) return nullptr;
        const uint8_t* at = p + pos;
        pos += k;
        return at;
    }
};

MovieFrame& F() { return gMovieFrame; }
int32_t pixelBytes() { return F().sixteenBit ? 2 : 1; }
int64_t surfaceBytes() { return int64_t(F().rowBytes) * F().lines; }

// Takes blocks, not pixels. It also refuses a frame without surfaces, so the block writers below
// can use current unchecked. A region of zero width or height passes and draws nothing.
bool regionFits(int32_t x, int32_t y, int32_t w, int32_t h) {
    const MovieFrame& f = F();
    if (!f.current || !f.other || x < 0 || y < 0 || w < 0 || h < 0) return false;
    return x + w <= f.widthBlocks && y + h <= f.heightBlocks;
}

void recordRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    MovieFrame& f = F();
    f.regionX = x * 8 * pixelBytes();
    f.regionWidth = w * 8 * pixelBytes();
    f.regionY = y * 8 * f.fields;
    f.regionHeight = h * 8 * f.fields;
}

/** Copies the 8 x 8 block at byte base of the current surface (rows stride bytes apart)
 *  from source's block at sourceBase; a source reaching outside the surface copies nothing. */
void copyBlock(int64_t base, const uint8_t* source, int64_t sourceBase, int64_t stride) {
    // Distance from the block's first byte to just past its last: seven strides plus one row, so 7
    // * 640 + 8 = 4488 for an 8-bit block with a stride of 640.
    const int64_t span = 7 * stride + 8 * pixelBytes();
    // Tests byte offsets alone, so a source crossing the right edge continues on the next line;
    // vectorCopy tests the columns before it calls.
    if (sourceBase < 0 || sourceBase + span > surfaceBytes() || base < 0 || base + span > surfaceBytes()) return;
    // Source and target may overlap within the current surface, hence memmove. Rows go top to
    // bottom, so a source 4 rows above reads rows just written and repeats them; another row order
    // would change the picture.
    for (int r = 0; r < 8; ++r)
        std::memmove(F().current + base + r * stride, source + sourceBase + r * stride, size_t(8 * pixelBytes()));
}

// ---- offset-word and change-map forms: fields interleaved ----

int64_t fieldBlockBase(int32_t bx, int32_t by, int32_t field) {
    const MovieFrame& f = F();
    return (int64_t(by) * 8 * f.fields + field) * f.rowBytes + int64_t(bx) * 8 * pixelBytes();
}

// Raw pixels lie packed, 64 bytes for an 8-bit block and 128 for a 16-bit one, and are spread over
// the field's lines. The base is not tested here, so the caller must have passed regionFits.
bool rawBlock(int64_t base, Reader& data) {
    const int64_t stride = int64_t(F().rowBytes) * F().fields;
    const size_t row = size_t(8 * pixelBytes());
    const uint8_t* raw = data.take(row * 8);
    if (!raw) return false;
    for (int r = 0; r < 8; ++r) std::memcpy(F().current + base + r * stride, raw + r * row, row);
    return true;
}

// The word's sign picks the surface and the rest is a biased distance in pixels from the block
// itself. 0x4010 copies from 16 pixels further on in the current surface, and 0xC000 from the same
// place in the other one. Zero does nothing, since it marks a raw block that an earlier pass has
// drawn.
void offsetCopy(int64_t base, uint16_t word) {
    const int64_t stride = int64_t(F().rowBytes) * F().fields;
    const int64_t scale = F().sixteenBit ? 2 : 1;
    if (int16_t(word) > 0)
        copyBlock(base, F().current, base + (int64_t(word) - 0x4000) * scale, stride);
    else if (int16_t(word) < 0)
        copyBlock(base, F().other, base + (int64_t(word) - 0xC000) * scale, stride);
}

/** Change bits: 16-bit words read from bit 15 down, each word's lowest set bit ends it. */
struct ChangeBits {
    Reader words;
    // Starts at zero so that the first call to next() loads a word.
    uint16_t word = 0;
    explicit ChangeBits(const uint8_t* p, size_t n) : words(p, n) {}
    // Gives the next change bit, or false when the words run out. 0xA800 yields 1, 0, 1, 0; the
    // shifts then leave 0x8000, the terminator alone, which carries no bit.
    bool next(bool* bit) {
        // Only the terminator left (or a zero word): the next word.
        while (word == 0 || word == 0x8000) {
            // Must come before u16(), which answers zero at the end of the data; the loop would
            // take that for an empty word and never finish.
            if (!words.has(2)) return false;
            word = words.u16();
        }
        *bit = (word & 0x8000) != 0;
        word = uint16_t(word << 1);
        return true;
    }
};

}  // namespace

// The macros spell out 256 constant expressions because an array cannot be initialised from
// another array. The extern declaration in the header gives this const table external linkage.
const int16_t gMovieDeltaTable[256] = {
#define D(i) kDeltas.v[i]
#define R16(b) D(b), D(b + 1), D(b + 2), D(b + 3), D(b + 4), D(b + 5), D(b + 6), D(b + 7), D(b + 8), D(b + 9), \
               D(b + 10), D(b + 11), D(b + 12), D(b + 13), D(b + 14), D(b + 15)
    R16(0),   R16(16),  R16(32),  R16(48),  R16(64),  R16(80),  R16(96),  R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
#undef D
};

// The vector reaches at least 8 pixels right or 8 rows down, so source and target never overlap.
// Codes 0 to 55 give dx 8 to 14 and dy 0 to 7; 56 gives (-14, 8), 84 gives (14, 8) and 255 gives
// (11, 14).
void movieVectorA(uint8_t b, int32_t* dx, int32_t* dy) {
    if (b < 56) {
        *dx = 8 + b % 7;
        *dy = b / 7;
    } else {
        *dx = -14 + (b - 56) % 29;
        *dy = 8 + (b - 56) / 29;
    }
}

// Low half across, high half down, each from -8 to 7: 0x88 is no movement and 0x0F is (7, -8).
void movieVectorB(uint8_t b, int32_t* dx, int32_t* dy) {
    *dx = (b & 15) - 8;
    *dy = (b >> 4) - 8;
}

// The starting predictor is not written to destination; a caller that needs it as the first sample
// stores it itself. The returned value lets a following call carry on the same sound.
int16_t movieDecodeAudioMono(int16_t* destination, const uint8_t* source, size_t samples, int16_t predictor) {
    for (size_t i = 0; i < samples; ++i) {
        // Wrapping is part of the coding: from 30000, code 120 adds -29973 and gives 27, just as
        // 30000 + 35563 does modulo 65536.
        predictor = int16_t(uint16_t(predictor) + uint16_t(gMovieDeltaTable[source[i]]));
        destination[i] = predictor;
    }
    return predictor;
}

uint32_t movieDecodeAudioStereo(int16_t* destination, const uint8_t* source, size_t pairs, uint32_t predictors) {
    int16_t side[2] = {int16_t(predictors & 0xFFFF), int16_t(predictors >> 16)};
    for (size_t i = 0; i < pairs * 2; ++i) {
        // A reference, so the sum is kept in side for this channel's next byte, two places on.
        int16_t& p = side[i & 1];
        p = int16_t(uint16_t(p) + uint16_t(gMovieDeltaTable[source[i]]));
        destination[i] = p;
    }
    // Going through uint16_t stops sign extension; a left value of -1 would otherwise set the
    // right half to ones.
    return uint32_t(uint16_t(side[0])) | uint32_t(uint16_t(side[1])) << 16;
}

void movieLayOutFrame(MovieFrame* frame, int32_t widthBlocks, int32_t heightBlocks, int32_t fields, bool sixteenBit) {
    MovieFrame& f = *frame;
    // Clears everything first, surface pointers included, so regionFits refuses to decode until
    // the caller has set both surfaces.
    f = MovieFrame{};
    f.widthBlocks = widthBlocks;
    f.heightBlocks = heightBlocks;
    f.fields = fields;
    f.sixteenBit = sixteenBit;
    f.rowBytes = widthBlocks * 8 * (sixteenBit ? 2 : 1);
    f.lines = heightBlocks * 8 * fields;
    // The index is read as a signed byte: with 640 bytes a row, entry 1 is 640 and entry 255 is
    // -640.
    for (int i = 0; i < 256; ++i) f.lineTable[i] = (i < 128 ? i : i - 256) * f.rowBytes;
}

// Works on gMovieFrame from its present rowBytes, so it has to run again after rowBytes is changed
// by hand.
void movieBuildLineTable() {
    MovieFrame& f = F();
    for (int i = 0; i < 256; ++i) f.lineTable[i] = (i < 128 ? i : i - 256) * f.rowBytes;
}

// The data starts with one word for each block, ordered by field, block row and column, and the
// raw blocks follow. A region of 2 x 1 blocks with one field has 4 bytes of words.
bool movieDecodeOffsetMap(const uint8_t* data, size_t length, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!regionFits(x, y, w, h)) return false;
    const int32_t n = F().fields;
    Reader words(data, length);
    const size_t count = size_t(w) * h * n;
    // Serves as the length check; the words themselves are read through the lambda below. Once it
    // has passed, length - count * 2 cannot wrap.
    if (!words.take(count * 2)) return false;
    Reader raw(data + count * 2, length - count * 2);
    auto word = [&](size_t i) { return uint16_t(data[2 * i] | data[2 * i + 1] << 8); };
    size_t i = 0;
    // All raw blocks are drawn before the first copy, because a copy from the current surface may
    // point at a raw block that comes later in the order.
    for (int32_t f = 0; f < n; ++f)
        for (int32_t by = 0; by < h; ++by)
            for (int32_t bx = 0; bx < w; ++bx, ++i)
                if (word(i) == 0 && !rawBlock(fieldBlockBase(x + bx, y + by, f), raw)) return false;
    // The copies run in the same order as the words, so one may also read a block copied earlier
    // in this pass.
    i = 0;
    for (int32_t f = 0; f < n; ++f)
        for (int32_t by = 0; by < h; ++by)
            for (int32_t bx = 0; bx < w; ++bx, ++i) offsetCopy(fieldBlockBase(x + bx, y + by, f), word(i));
    recordRegion(x, y, w, h);
    return true;
}

bool movieDecodeChangeMap(const uint8_t* changes, size_t changesLength, const uint8_t* offsets,
                          size_t offsetsLength, const uint8_t* data, size_t length, int32_t x, int32_t y, int32_t w,
                          int32_t h) {
    if (!regionFits(x, y, w, h) || !changes || !offsets) return false;
    const int32_t n = F().fields;
    // Pass 0 draws the raw blocks and pass 1 does the copies, for the same reason as in
    // movieDecodeOffsetMap. The readers are built anew for each pass so that bits and words pair
    // up again from the start.
    for (int pass = 0; pass < 2; ++pass) {
        ChangeBits bits(changes, changesLength);
        Reader map(offsets, offsetsLength);
        Reader raw(data, length);
        for (int32_t f = 0; f < n; ++f)
            for (int32_t by = 0; by < h; ++by)
                for (int32_t bx = 0; bx < w; ++bx) {
                    bool changed = false;
                    if (!bits.next(&changed)) return false;
                    // An unchanged block keeps what the current surface holds and takes no offset
                    // word: with bits 0, 1 the first word belongs to the second block.
                    if (!changed) continue;
                    uint16_t v = map.u16();
                    if (!map.ok) return false;
                    int64_t base = fieldBlockBase(x + bx, y + by, f);
                    if (pass == 0) {
                        // Raw data is consumed in this pass alone, in the order of the zero words.
                        if (v == 0 && !rawBlock(base, raw)) return false;
                    } else {
                        offsetCopy(base, v);
                    }
                }
    }
    recordRegion(x, y, w, h);
    return true;
}

namespace {

// ---- block-code form: block rows 8 x fields lines apart, rows inside a block one line ----

struct Block {
    int64_t base;    // byte offset of the block's top-left pixel in the current surface
    int32_t px, py;  // its top-left pixel and line
};

Block codeBlock(int32_t bx, int32_t by) {
    const MovieFrame& f = F();
    Block b;
    b.px = bx * 8;
    b.py = by * 8 * f.fields;
    b.base = int64_t(b.py) * f.rowBytes + int64_t(b.px) * pixelBytes();
    return b;
}

/** Copies the block from the surface at (dx, dy) pixels and rows from it; a source outside
 *  the surface leaves the block unchanged. */
void vectorCopy(const Block& b, const uint8_t* source, int32_t dx, int32_t dy) {
    const MovieFrame& f = F();
    const int32_t sx = b.px + dx, sy = b.py + dy;
    // Tested in columns and lines, since a source over the left or right edge could still pass
    // copyBlock's byte test and pick up pixels of a neighbouring line.
    if (sx < 0 || sy < 0 || sx + 8 > f.widthBlocks * 8 || sy + 8 > f.lines) return;
    copyBlock(b.base, source, int64_t(sy) * f.rowBytes + int64_t(sx) * pixelBytes(), f.rowBytes);
}

// Copies the value bytewise, so a 16-bit pixel needs no aligned address. There is no bounds test:
// col and row must stay within 0 to 7 of a block inside the region.
template <typename Pixel>
void put(const Block& b, int32_t col, int32_t row, Pixel value) {
    std::memcpy(F().current + b.base + int64_t(row) * F().rowBytes + int64_t(col) * sizeof(Pixel), &value,
                sizeof(Pixel));
}

// Gives zero once the data has run out; decodeBlocks calls patternFits first so that such zeros
// are not drawn.
template <typename Pixel>
Pixel readPixel(Reader& r) {
    if constexpr (sizeof(Pixel) == 1)
        return r.u8();
    else
        return r.u16();
}

/** Two-colour rows: bit k of a row value is pixel k from the left. */
template <typename Pixel>
void twoColourRect(const Block& b, int32_t c0, int32_t r0, int32_t cols, int32_t rows, Pixel a, Pixel z,
                   const uint32_t* rowBits, int32_t bigW, int32_t bigH) {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            // bigW and bigH enlarge the dots: with both at 2, the pixel in column 5, row 3 takes
            // bit 2 of row value 1.
            bool set = rowBits[r / bigH] >> (c / bigW) & 1;
            put<Pixel>(b, c0 + c, r0 + r, set ? z : a);
        }
}

/** Four-colour rows: pixel k of a row value is bits 2k and 2k + 1. */
template <typename Pixel>
void fourColourRect(const Block& b, int32_t c0, int32_t r0, int32_t cols, int32_t rows, const Pixel* p,
                    const uint32_t* rowBits, int32_t bigW, int32_t bigH) {
    // With bigW 2 and bigH 1, column 5 takes bits 4 and 5 of its row value.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) put<Pixel>(b, c0 + c, r0 + r, p[rowBits[r / bigH] >> (2 * (c / bigW)) & 3]);
}

/** The variant selector: 8-bit frames compare two colours, 16-bit ones test bit 15 of the
 *  first, which is then cleared. */
template <typename Pixel>
bool selector(Pixel& first, Pixel second) {
    if constexpr (sizeof(Pixel) == 1) {
        // The order of the two colours carries the flag; equal colours count as not set.
        return first > second;
    } else {
        bool set = first & 0x8000;
        // Cleared so that the flag does not reach the surface as part of a 15-bit pixel.
        first = Pixel(first & 0x7FFF);
        return set;
    }
}

// Reads count / 2 bytes, so count must be even: 0x2D gives the rows 13 and 2.
void nibbleRows(Reader& r, uint32_t* rows, int count) {  // 4-bit rows, low half first
    for (int i = 0; i < count; i += 2) {
        uint8_t v = r.u8();
        rows[i] = v & 15;
        rows[i + 1] = v >> 4;
    }
}

/** Draws one block of code 7 to 15 (or 11-14 raw and flat forms) from the main stream. */
template <typename Pixel>
void patternBlock(const Block& b, int code, Reader& r) {
    // Callers must have asked patternFits for the same code and position, since nothing here tests
    // whether the reads succeeded.
    uint32_t rows[8] = {};
    switch (code) {
        case 7: {
            Pixel a = readPixel<Pixel>(r), z = readPixel<Pixel>(r);
            if (!selector(a, z)) {
                for (auto& v : rows) v = r.u8();
                twoColourRect<Pixel>(b, 0, 0, 8, 8, a, z, rows, 1, 1);
            } else {
                // The small form: 2 bytes hold a 4 x 4 pattern whose dots are drawn 2 x 2.
                nibbleRows(r, rows, 4);
                twoColourRect<Pixel>(b, 0, 0, 8, 8, a, z, rows, 2, 2);
            }
            break;
        }
        case 8: {
            Pixel a = readPixel<Pixel>(r), z = readPixel<Pixel>(r);
            if (!selector(a, z)) {
                // Quadrants top-left, bottom-left, top-right, bottom-right.
                static const int kQ[4][2] = {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
                for (int q = 0; q < 4; ++q) {
                    // The first quadrant uses the colours already read for the selector; each
                    // later one brings its own pair before its 2 bytes of rows.
                    if (q > 0) {
                        a = readPixel<Pixel>(r);
                        z = readPixel<Pixel>(r);
                    }
                    nibbleRows(r, rows, 4);
                    twoColourRect<Pixel>(b, kQ[q][0], kQ[q][1], 4, 4, a, z, rows, 1, 1);
                }
                break;
            }
            // Halves: the second half's first colour tells left/right from top/bottom.
            uint32_t first[8] = {};
            nibbleRows(r, first, 8);  // 4 bytes: eight 4-bit rows or four 8-bit rows
            Pixel a2 = readPixel<Pixel>(r), z2 = readPixel<Pixel>(r);
            // The call is needed in both cases, since for 16-bit pixels it also clears the flag in
            // a2 before a2 is drawn.
            const bool sideBySide = !selector(a2, z2);
            uint32_t second[8] = {};
            nibbleRows(r, second, 8);
            if (sideBySide) {
                twoColourRect<Pixel>(b, 0, 0, 4, 8, a, z, first, 1, 1);
                twoColourRect<Pixel>(b, 4, 0, 4, 8, a2, z2, second, 1, 1);
            } else {
                uint32_t top[4], bottom[4];
                for (int i = 0; i < 4; ++i) {
                    // Joins the halves that nibbleRows split, giving the original byte back as one
                    // 8-pixel row: 7 and 10 become 0xA7.
                    top[i] = first[2 * i] | first[2 * i + 1] << 4;
                    bottom[i] = second[2 * i] | second[2 * i + 1] << 4;
                }
                twoColourRect<Pixel>(b, 0, 0, 8, 4, a, z, top, 1, 1);
                twoColourRect<Pixel>(b, 0, 4, 8, 4, a2, z2, bottom, 1, 1);
            }
            break;
        }
        case 9: {
            Pixel p[4];
            for (auto& c : p) c = readPixel<Pixel>(r);
            // Both selectors are evaluated before the branch, because each also clears the flag
            // bit of its 16-bit colour. Together they choose the dot size: 1 x 1, 2 x 2, 2 wide or
            // 2 high.
            bool s0 = selector(p[0], p[1]);
            bool s1 = selector(p[2], p[3]);
            if (!s0 && !s1) {
                for (auto& v : rows) v = r.u16();
                fourColourRect<Pixel>(b, 0, 0, 8, 8, p, rows, 1, 1);
            } else if (!s0 && s1) {
                for (int i = 0; i < 4; ++i) rows[i] = r.u8();
                fourColourRect<Pixel>(b, 0, 0, 8, 8, p, rows, 2, 2);
            } else if (s0 && !s1) {
                // Each byte holds four 2-bit dots, drawn two pixels wide, so 8 bytes fill the
                // eight rows.
                for (auto& v : rows) v = r.u8();
                fourColourRect<Pixel>(b, 0, 0, 8, 8, p, rows, 2, 1);
            } else {
                // Each word holds a full row of eight dots, used for two lines, so four words fill
                // the block.
                for (int i = 0; i < 4; ++i) rows[i] = r.u16();
                fourColourRect<Pixel>(b, 0, 0, 8, 8, p, rows, 1, 2);
            }
            break;
        }
        case 10: {
            Pixel p[4];
            for (auto& c : p) c = readPixel<Pixel>(r);
            if (!selector(p[0], p[1])) {
                static const int kQ[4][2] = {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
                for (int q = 0; q < 4; ++q) {
                    // As in code 8, the first quadrant keeps the four colours read for the
                    // selector and the others read four more.
                    if (q > 0)
                        for (auto& c : p) c = readPixel<Pixel>(r);
                    for (int i = 0; i < 4; ++i) rows[i] = r.u8();
                    fourColourRect<Pixel>(b, kQ[q][0], kQ[q][1], 4, 4, p, rows, 1, 1);
                }
                break;
            }
            uint32_t first[8] = {};
            for (auto& v : first) v = r.u8();
            Pixel q[4];
            for (auto& c : q) c = readPixel<Pixel>(r);
            bool sideBySide = !selector(q[0], q[1]);
            uint32_t second[8] = {};
            for (auto& v : second) v = r.u8();
            if (sideBySide) {
                fourColourRect<Pixel>(b, 0, 0, 4, 8, p, first, 1, 1);
                fourColourRect<Pixel>(b, 4, 0, 4, 8, q, second, 1, 1);
            } else {
                uint32_t top[4], bottom[4];
                for (int i = 0; i < 4; ++i) {
                    // Two bytes of four pixels each form one 8-pixel row, the first byte on the
                    // left.
                    top[i] = first[2 * i] | first[2 * i + 1] << 8;
                    bottom[i] = second[2 * i] | second[2 * i + 1] << 8;
                }
                fourColourRect<Pixel>(b, 0, 0, 8, 4, p, top, 1, 1);
                fourColourRect<Pixel>(b, 0, 4, 8, 4, q, bottom, 1, 1);
            }
            break;
        }
        case 11:
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) put<Pixel>(b, col, row, readPixel<Pixel>(r));
            break;
        case 12:
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) {
                    Pixel v = readPixel<Pixel>(r);
                    // Bit 0 of k steps right and bit 1 steps down, so each pixel read fills a 2 x
                    // 2 square.
                    for (int k = 0; k < 4; ++k) put<Pixel>(b, col * 2 + (k & 1), row * 2 + (k >> 1), v);
                }
            break;
        case 13: {
            Pixel q[4];  // top-left, top-right, bottom-left, bottom-right
            for (auto& c : q) c = readPixel<Pixel>(r);
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) put<Pixel>(b, col, row, q[(row / 4) * 2 + col / 4]);
            break;
        }
        case 14: {
            Pixel v = readPixel<Pixel>(r);
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) put<Pixel>(b, col, row, v);
            break;
        }
        case 15: {
            Pixel a = readPixel<Pixel>(r), z = readPixel<Pixel>(r);
            // A checkerboard that starts with the first colour in the top-left corner.
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) put<Pixel>(b, col, row, (col + row) % 2 == 0 ? a : z);
            break;
        }
        default:
            break;
    }
}

/** The size in bytes of a pattern block's parameters, read ahead so that a block whose data
 *  runs out is not drawn half. */
template <typename Pixel>
bool patternFits(int code, const Reader& r) {
    // The sizes below must match what patternBlock reads for the same code. A size too small would
    // draw zeros for missing data, and one too large would refuse good blocks.
    const size_t left = r.n - r.pos;
    const uint8_t* d = r.p + r.pos;
    const size_t c = sizeof(Pixel);
    auto colourAt = [&](size_t off) -> uint32_t { return c == 1 ? d[off] : uint32_t(d[off] | d[off + 1] << 8); };
    // Repeats selector() without changing a colour, as the stream has not been consumed yet. Each
    // case makes sure the colours are present before it looks.
    auto above = [&](size_t first, size_t second) {  // the variant selector at offsets
        return c == 1 ? colourAt(first) > colourAt(second) : (colourAt(first) & 0x8000) != 0;
    };
    size_t need = 0;
    switch (code) {
        // For 8-bit pixels 2 + 8 = 10 bytes, or 2 + 2 = 4 in the form with big dots.
        case 7: need = 2 * c; if (left < need) return false; need += above(0, c) ? 2 : 8; break;
        case 8:
            need = 2 * c;
            if (left < need) return false;
            // Two halves or four quadrants, each with its own colours: 12 or 16 bytes for 8-bit
            // pixels, 16 or 24 for 16-bit ones.
            need = above(0, c) ? 2 * (2 * c + 4) : 4 * (2 * c + 2);
            break;
        case 9: {
            need = 4 * c;
            if (left < need) return false;
            bool s0 = above(0, c), s1 = above(2 * c, 3 * c);
            // With the first selector set, both remaining forms take 8 bytes, so the second one no
            // longer matters.
            need += !s0 && !s1 ? 16 : !s0 ? 4 : 8;
            break;
        }
        case 10:
            need = 4 * c;
            if (left < need) return false;
            need = above(0, c) ? 2 * (4 * c + 8) : 4 * (4 * c + 4);
            break;
        case 11: need = 64 * c; break;
        case 12: need = 16 * c; break;
        case 13: need = 4 * c; break;
        case 14: need = c; break;
        case 15: need = 2 * c; break;
        default: need = 0; break;
    }
    return left >= need;
}

template <typename Pixel>
bool decodeBlocks(const uint8_t* map, size_t mapLength, const uint8_t* data, size_t length, int32_t x, int32_t y,
                  int32_t w, int32_t h) {
    if (!regionFits(x, y, w, h) || !map) return false;
    constexpr bool kSixteen = sizeof(Pixel) == 2;
    // The pixel type sets both the write width and the column step, so it must agree with the
    // layout of the surfaces.
    if (F().sixteenBit != kSixteen) return false;
    Reader main(data, length);
    Reader vectors(nullptr, 0);
    if constexpr (kSixteen) {
        // 16-bit data opens with the offset of a second stream, counted from the start of the
        // data. With 10, bytes 2 to 9 are the main stream and the vector bytes of codes 2 to 4
        // start at byte 10; with 2 the main stream is empty.
        uint16_t second = main.u16();
        if (!main.ok || second < 2 || second > length) return false;
        vectors = Reader(data + second, length - second);
        main = Reader(data + 2, second - 2);
    }
    Reader codes(map, mapLength);
    const int64_t total = int64_t(w) * h;
    int64_t i = 0;
    // Counts blocks row by row within the region: with w = 10, block 23 is column 3 of row 2.
    auto at = [&](int64_t k) { return codeBlock(x + int32_t(k % w), y + int32_t(k / w)); };
    while (i < total) {
        uint8_t pair = codes.u8();
        if (!codes.ok) return false;
        // The low half codes the earlier block.
        const int left = pair & 15, right = pair >> 4;
        if (!kSixteen && left == 6) {
            // For the pair 0x36, right is 3 and i moves on by 10 blocks, five pairs. A run may go
            // past the end, which simply ends the loop.
            i += 2 * (int64_t(right) + 2);  // this pair and the next right + 1 unchanged
            continue;
        }
        // The test on i drops the right code when the region has an odd number of blocks. Pairs
        // run on across row ends, so the block position is worked out anew for each half.
        for (int half = 0; half < 2 && i < total; ++half, ++i) {
            const int code = half == 0 ? left : right;
            const Block b = at(i);
            int32_t dx = 0, dy = 0;
            switch (code) {
                // Fetches the block from the other surface, while code 1 keeps what the current
                // one already holds.
                case 0: vectorCopy(b, F().other, 0, 0); break;
                case 1: break;
                case 2:
                case 3: {
                    uint8_t v = kSixteen ? vectors.u8() : main.u8();
                    if (!(kSixteen ? vectors.ok : main.ok)) return false;
                    movieVectorA(v, &dx, &dy);
                    // Code 2 points right or down, to pixels this pass has not yet drawn; code 3
                    // turns the vector round to blocks already decoded.
                    if (code == 3) dx = -dx, dy = -dy;
                    vectorCopy(b, F().current, dx, dy);
                    break;
                }
                case 4: {
                    uint8_t v = kSixteen ? vectors.u8() : main.u8();
                    if (!(kSixteen ? vectors.ok : main.ok)) return false;
                    movieVectorB(v, &dx, &dy);
                    vectorCopy(b, F().other, dx, dy);
                    break;
                }
                case 5:
                case 6: {
                    if (!kSixteen && code == 6) break;  // as a right code: leaves its block
                    // Signed bytes, -128 to 127 pixels each way. In 16-bit frames too they come
                    // from the main stream, unlike the vectors of codes 2 to 4.
                    dx = int8_t(main.u8());
                    dy = int8_t(main.u8());
                    if (!main.ok) return false;
                    vectorCopy(b, code == 5 ? F().other : F().current, dx, dy);
                    break;
                }
                default:
                    if (kSixteen && code == 15) break;  // not a 16-bit code: leaves its block
                    // Runs before anything is consumed, so a block short of data stays whole; the
                    // blocks before it remain drawn.
                    if (!patternFits<Pixel>(code, main)) return false;
                    patternBlock<Pixel>(b, code, main);
                    break;
            }
        }
    }
    recordRegion(x, y, w, h);
    return true;
}

}  // namespace

bool movieDecodeBlocks8(const uint8_t* map, size_t mapLength, const uint8_t* data, size_t length, int32_t x, int32_t y,
                        int32_t w, int32_t h) {
    return decodeBlocks<uint8_t>(map, mapLength, data, length, x, y, w, h);
}

bool movieDecodeBlocks16(const uint8_t* map, size_t mapLength, const uint8_t* data, size_t length, int32_t x,
                         int32_t y, int32_t w, int32_t h) {
    return decodeBlocks<uint16_t>(map, mapLength, data, length, x, y, w, h);
}
