// The coverage movie: every picture code and variant, every opcode, stereo sound. The encoder
// keeps its own picture of the player's two frame surfaces and draws each block into it as it
// chooses the block's code and parameters, so that what the player shows can be checked
// against it frame by frame.
#include <algorithm>
#include <cstring>

#include "media/moviedecode.h"
#include "tools/movieencoder/movieencoder.h"
#include "tools/movieencoder/moviefile.h"

using namespace movieencoder;

namespace {

constexpr int32_t kW = 8, kH = 6;  // blocks: a 64 x 48 movie

struct Random {
    uint32_t s;
    uint32_t next() {
        s = s * 1103515245u + 12345u;
        return s >> 8;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

/** The encoder's picture of the two frame surfaces. */
struct Model {
    bool sixteen;
    int32_t pb, rowBytes, lines;
    std::vector<uint8_t> s[2];
    int cur = 0;
    explicit Model(bool sixteenBit)
        : sixteen(sixteenBit), pb(sixteenBit ? 2 : 1), rowBytes(kW * 8 * pb), lines(kH * 8) {
        s[0].assign(size_t(rowBytes) * size_t(lines), 0);
        s[1] = s[0];
    }
    std::vector<uint8_t>& current() { return s[cur]; }
    std::vector<uint8_t>& other() { return s[cur ^ 1]; }
    int64_t base(int32_t bx, int32_t by) const { return int64_t(by) * 8 * rowBytes + int64_t(bx) * 8 * pb; }
    /** Eight rows of eight pixels, one line apart, row after row (a copy within one surface
     *  sees the rows it already wrote). */
    void copy(int64_t to, const std::vector<uint8_t>& from, int64_t at) {
        for (int r = 0; r < 8; ++r)
            std::memmove(current().data() + to + r * rowBytes, from.data() + at + r * rowBytes, size_t(8 * pb));
    }
    void put(int32_t bx, int32_t by, int32_t c, int32_t r, uint32_t v) {
        uint8_t* p = current().data() + base(bx, by) + int64_t(r) * rowBytes + int64_t(c) * pb;
        p[0] = uint8_t(v & 0xFF);
        if (sixteen) p[1] = uint8_t(v >> 8);
    }
};

/** One frame's coded pictures being written. */
struct Coder {
    Model& m;
    Random& rnd;
    Bytes main, vectors;  // 16-bit frames carry their vector bytes apart
    int32_t bx = 0, by = 0;

    uint32_t colour() { return m.sixteen ? rnd.below(0x8000) : rnd.below(256); }
    void pixel(Bytes& d, uint32_t v) {
        if (m.sixteen)
            d.u16(v);
        else
            d.u8(v);
    }
    /** A colour pair whose variant selector says selected or not: the colours drawn and
     *  the values written. */
    void pair(bool selected, uint32_t* a, uint32_t* z) {
        *a = colour();
        *z = colour();
        if (m.sixteen) {
            pixel(main, *a | (selected ? 0x8000 : 0));
            pixel(main, *z);
            return;
        }
        if (*a == *z) *z = *a ^ 1;
        if ((*a > *z) != selected) std::swap(*a, *z);
        pixel(main, *a);
        pixel(main, *z);
    }
    /** Two-colour pixels of a rectangle: bit of row r at column c picks z. */
    void two(int32_t c0, int32_t r0, int32_t cols, int32_t rows, uint32_t a, uint32_t z, const uint32_t* bits,
             int32_t bigW, int32_t bigH) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                m.put(bx, by, c0 + c, r0 + r, (bits[r / bigH] >> (c / bigW) & 1) ? z : a);
    }
    void four(int32_t c0, int32_t r0, int32_t cols, int32_t rows, const uint32_t* p, const uint32_t* bits,
              int32_t bigW, int32_t bigH) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) m.put(bx, by, c0 + c, r0 + r, p[bits[r / bigH] >> (2 * (c / bigW)) & 3]);
    }
    /** count random values of the given bits, written as bytes (8 or 16 bits) or, for 4-bit
     *  values, two to a byte, low half first. */
    void values(uint32_t* out, int count, int bits) {
        for (int i = 0; i < count; ++i) out[i] = rnd.next() & ((1u << bits) - 1);
        if (bits == 4) {
            for (int i = 0; i < count; i += 2) main.u8(out[i] | out[i + 1] << 4);
        } else {
            for (int i = 0; i < count; ++i) bits == 8 ? main.u8(out[i]) : main.u16(out[i]);
        }
    }

    bool inside(int32_t dx, int32_t dy) const {
        const int32_t sx = bx * 8 + dx, sy = by * 8 + dy;
        return sx >= 0 && sy >= 0 && sx + 8 <= kW * 8 && sy + 8 <= kH * 8;
    }
    void moveFrom(const std::vector<uint8_t>& source, int32_t dx, int32_t dy) {
        m.copy(m.base(bx, by), source, m.base(bx, by) + int64_t(dy) * m.rowBytes + int64_t(dx) * m.pb);
    }
    /** The vector byte of a rule that keeps the copy inside the frame; false when none does. */
    bool vectorByte(int rule, bool negate, uint8_t* out) {
        const uint32_t start = rnd.below(256);
        for (uint32_t k = 0; k < 256; ++k) {
            const uint8_t v = uint8_t(start + k);
            int32_t dx, dy;
            rule == 0 ? movieVectorA(v, &dx, &dy) : movieVectorB(v, &dx, &dy);
            if (negate) dx = -dx, dy = -dy;
            if (inside(dx, dy)) {
                *out = v;
                return true;
            }
        }
        return false;
    }

    /** Codes block (bx, by) with code and variant; false when the code cannot draw there
     *  (no copy of it stays inside the frame), and nothing was written. */
    bool block(int code, int variant) {
        uint32_t a, z, p[4], q[4], rows[8], second[8];
        switch (code) {
            case 0: moveFrom(m.other(), 0, 0); return true;
            case 1: return true;
            case 2:
            case 3:
            case 4: {
                uint8_t v;
                if (!vectorByte(code == 4, code == 3, &v)) return false;
                (m.sixteen ? vectors : main).u8(v);
                int32_t dx, dy;
                code == 4 ? movieVectorB(v, &dx, &dy) : movieVectorA(v, &dx, &dy);
                if (code == 3) dx = -dx, dy = -dy;
                moveFrom(code == 4 ? m.other() : m.current(), dx, dy);
                return true;
            }
            case 5:
            case 6: {
                if (code == 6 && !m.sixteen) return true;  // the right code of a pair: leaves its block
                const int32_t dx = int32_t(rnd.below(uint32_t(kW * 8 - 7))) - bx * 8;
                const int32_t dy = int32_t(rnd.below(uint32_t(kH * 8 - 7))) - by * 8;
                main.u8(uint8_t(int8_t(dx)));
                main.u8(uint8_t(int8_t(dy)));
                moveFrom(code == 5 ? m.other() : m.current(), dx, dy);
                return true;
            }
            case 7:
                pair(variant == 1, &a, &z);
                if (variant == 0) {
                    values(rows, 8, 8);
                    two(0, 0, 8, 8, a, z, rows, 1, 1);
                } else {
                    values(rows, 4, 4);
                    two(0, 0, 8, 8, a, z, rows, 2, 2);
                }
                return true;
            case 8:
                pair(variant != 0, &a, &z);
                if (variant == 0) {  // quadrants: top-left, bottom-left, top-right, bottom-right
                    static const int kQ[4][2] = {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
                    for (int k = 0; k < 4; ++k) {
                        if (k > 0) {
                            a = colour();
                            z = colour();
                            pixel(main, a);
                            pixel(main, z);
                        }
                        values(rows, 4, 4);
                        two(kQ[k][0], kQ[k][1], 4, 4, a, z, rows, 1, 1);
                    }
                } else if (variant == 1) {  // halves side by side
                    values(rows, 8, 4);
                    uint32_t a2, z2;
                    pair(false, &a2, &z2);
                    values(second, 8, 4);
                    two(0, 0, 4, 8, a, z, rows, 1, 1);
                    two(4, 0, 4, 8, a2, z2, second, 1, 1);
                } else {  // halves one above the other
                    values(rows, 4, 8);
                    uint32_t a2, z2;
                    pair(true, &a2, &z2);
                    values(second, 4, 8);
                    two(0, 0, 8, 4, a, z, rows, 1, 1);
                    two(0, 4, 8, 4, a2, z2, second, 1, 1);
                }
                return true;
            case 9: {
                // Variants 0-3: the selectors of the colour pairs (p0, p1) and (p2, p3).
                const bool s0 = variant & 2, s1 = variant & 1;
                pair(s0, &p[0], &p[1]);
                pair(s1, &p[2], &p[3]);
                if (!s0 && !s1) {
                    values(rows, 8, 16);
                    four(0, 0, 8, 8, p, rows, 1, 1);
                } else if (!s0) {
                    values(rows, 4, 8);
                    four(0, 0, 8, 8, p, rows, 2, 2);
                } else if (!s1) {
                    values(rows, 8, 8);
                    four(0, 0, 8, 8, p, rows, 2, 1);
                } else {
                    values(rows, 4, 16);
                    four(0, 0, 8, 8, p, rows, 1, 2);
                }
                return true;
            }
            case 10:
                pair(variant != 0, &p[0], &p[1]);
                p[2] = colour();
                p[3] = colour();
                pixel(main, p[2]);
                pixel(main, p[3]);
                if (variant == 0) {
                    static const int kQ[4][2] = {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
                    for (int k = 0; k < 4; ++k) {
                        if (k > 0)
                            for (auto& c : p) pixel(main, c = colour());
                        values(rows, 4, 8);
                        four(kQ[k][0], kQ[k][1], 4, 4, p, rows, 1, 1);
                    }
                    return true;
                }
                if (variant == 1) {
                    values(rows, 8, 8);
                    pair(false, &q[0], &q[1]);
                    for (int k = 2; k < 4; ++k) pixel(main, q[k] = colour());
                    values(second, 8, 8);
                    four(0, 0, 4, 8, p, rows, 1, 1);
                    four(4, 0, 4, 8, q, second, 1, 1);
                } else {
                    values(rows, 4, 16);  // each row's two bytes, low first
                    pair(true, &q[0], &q[1]);
                    for (int k = 2; k < 4; ++k) pixel(main, q[k] = colour());
                    values(second, 4, 16);
                    four(0, 0, 8, 4, p, rows, 1, 1);
                    four(0, 4, 8, 4, q, second, 1, 1);
                }
                return true;
            case 11:
                for (int32_t r = 0; r < 8; ++r)
                    for (int32_t c = 0; c < 8; ++c) {
                        pixel(main, a = colour());
                        m.put(bx, by, c, r, a);
                    }
                return true;
            case 12:
                for (int32_t r = 0; r < 4; ++r)
                    for (int32_t c = 0; c < 4; ++c) {
                        pixel(main, a = colour());
                        for (int k = 0; k < 4; ++k) m.put(bx, by, c * 2 + (k & 1), r * 2 + (k >> 1), a);
                    }
                return true;
            case 13:
                for (auto& c : p) pixel(main, c = colour());
                for (int32_t r = 0; r < 8; ++r)
                    for (int32_t c = 0; c < 8; ++c) m.put(bx, by, c, r, p[(r / 4) * 2 + c / 4]);
                return true;
            case 14:
                pixel(main, a = colour());
                for (int32_t r = 0; r < 8; ++r)
                    for (int32_t c = 0; c < 8; ++c) m.put(bx, by, c, r, a);
                return true;
            case 15:
                if (m.sixteen) return true;  // no 16-bit code: leaves its block
                pixel(main, a = colour());
                pixel(main, z = colour());
                for (int32_t r = 0; r < 8; ++r)
                    for (int32_t c = 0; c < 8; ++c) m.put(bx, by, c, r, (c + r) % 2 == 0 ? a : z);
                return true;
            default: return true;
        }
    }
};

struct Item {
    int code, variant;
};
// Code 6 of an 8-bit frame as a left code is the run of unchanged pairs, as a right code it
// leaves its block; the 16-bit code 6 copies from the current surface.
constexpr Item kSkipRun{6, 1};
bool isRun(const Item& item) { return item.code == kSkipRun.code && item.variant == kSkipRun.variant; }

std::vector<Item> coverageItems(bool sixteen) {
    std::vector<Item> items;
    for (int code = 0; code < 16; ++code) {
        const int variants = code == 7 ? 2 : code == 8 || code == 10 ? 3 : code == 9 ? 4 : 1;
        for (int v = 0; v < variants; ++v) items.push_back({code, v});
    }
    if (!sixteen) items.push_back(kSkipRun);
    return items;
}

struct Writer {
    Model m;
    Random rnd{0x5EED};
    std::vector<Item> items;
    size_t nextItem = 0;
    std::vector<std::vector<uint8_t>> shown;

    explicit Writer(bool sixteen) : m(sixteen), items(coverageItems(sixteen)) {}

    /** A block-code picture of region (x, y, w, h): its code map (opcode 15) and its data
     *  (opcode 17), the codes taken in turn from the coverage list. */
    void blocks(Bytes& body, int32_t x, int32_t y, int32_t w, int32_t h, bool exchange) {
        if (exchange) m.cur ^= 1;
        Coder c{m, rnd, {}, {}};
        std::vector<uint8_t> map;
        const int32_t total = w * h;
        auto place = [&](int32_t k) {
            c.bx = x + k % w;
            c.by = y + k / w;
        };
        int32_t i = 0;
        while (i < total) {
            if (!m.sixteen && isRun(items[nextItem % items.size()])) {
                ++nextItem;
                // A run: this pair and the next right + 1 pairs stay as they are.
                if (total - i >= 4) {
                    const int32_t right = total - i >= 6 ? 1 : 0;
                    map.push_back(uint8_t(6 | right << 4));
                    i += 2 * (right + 2);
                    continue;
                }
            }
            uint8_t codes = 0;
            for (int half = 0; half < 2 && i < total; ++half, ++i) {
                Item item = items[nextItem % items.size()];
                // An 8-bit code 6 goes where it belongs: a run at a pair's start, the other
                // as a right code; until then the block stays unchanged.
                if (!m.sixteen && item.code == 6 && (isRun(item) || half == 0))
                    item = {1, 0};
                else
                    ++nextItem;
                place(i);
                if (!c.block(item.code, item.variant)) {
                    item = {14, 0};
                    c.block(14, 0);
                }
                codes |= uint8_t(item.code << (4 * half));
            }
            map.push_back(codes);
        }
        std::vector<uint8_t> video = regionHeader(x, y, w, h, exchange);
        if (m.sixteen) {
            Bytes d;
            d.u16(uint32_t(2 + c.main.v.size()));
            d.append(c.main.v);
            d.append(c.vectors.v);
            video.insert(video.end(), d.v.begin(), d.v.end());
        } else {
            video.insert(video.end(), c.main.v.begin(), c.main.v.end());
        }
        opcode(body, 15, 0, map);
        opcode(body, 17, 3, video);
    }

    /** An offset word: the block at (bx, by) copied from a random place of the current
     *  surface (positive words) or of the other (negative ones). */
    uint16_t offsetWord(int32_t bx, int32_t by, bool fromOther) {
        const int32_t sx = int32_t(rnd.below(uint32_t(kW * 8 - 7))), sy = int32_t(rnd.below(uint32_t(kH * 8 - 7)));
        const int32_t rel = (sy - by * 8) * kW * 8 + (sx - bx * 8);
        return uint16_t((fromOther ? 0xC000 : 0x4000) + rel);
    }
    void applyOffset(int32_t bx, int32_t by, uint16_t word) {
        const int64_t to = m.base(bx, by);
        if (int16_t(word) > 0) m.copy(to, m.current(), to + (int64_t(word) - 0x4000) * m.pb);
        if (int16_t(word) < 0) m.copy(to, m.other(), to + (int64_t(word) - 0xC000) * m.pb);
    }
    void rawBlock(Coder& c, Bytes& raw) {
        for (int32_t r = 0; r < 8; ++r)
            for (int32_t col = 0; col < 8; ++col) {
                const uint32_t v = c.colour();
                c.pixel(raw, v);
                m.put(c.bx, c.by, col, r, v);
            }
    }

    /** The offset-word picture of the whole frame: raw blocks first, then the copies. */
    void offsets(Bytes& body) {
        Coder c{m, rnd, {}, {}};
        std::vector<uint16_t> words(size_t(kW * kH));
        for (size_t i = 0; i < words.size(); ++i) {
            const int32_t bx = int32_t(i) % kW, by = int32_t(i) / kW;
            words[i] = i < 20 ? 0 : offsetWord(bx, by, i % 3 == 0);
        }
        Bytes d, raw;
        for (uint16_t w : words) d.u16(w);
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] == 0) {
                c.bx = int32_t(i) % kW;
                c.by = int32_t(i) / kW;
                rawBlock(c, raw);
            }
        for (size_t i = 0; i < words.size(); ++i) applyOffset(int32_t(i) % kW, int32_t(i) / kW, words[i]);
        std::vector<uint8_t> video = regionHeader(0, 0, kW, kH, false);
        video.insert(video.end(), d.v.begin(), d.v.end());
        video.insert(video.end(), raw.v.begin(), raw.v.end());
        opcode(body, 6, 0, video);
    }

    /** The change-map picture of region (1, 1, 6, 4): a change bitmap (opcode 14), offset
     *  words of the changed blocks (opcode 15) and their raw blocks (opcode 16). */
    void changes(Bytes& body) {
        const int32_t x = 1, y = 1, w = 6, h = 4;
        m.cur ^= 1;
        Coder c{m, rnd, {}, {}};
        std::vector<bool> changed;
        std::vector<uint16_t> words;
        for (int32_t k = 0; k < w * h; ++k) {
            changed.push_back(k % 4 != 1);
            if (changed.back()) words.push_back(k % 5 == 0 ? 0 : offsetWord(x + k % w, y + k / w, k % 2 == 0));
        }
        // Up to 15 bits a word from bit 15 down, ended by the word's lowest set bit; a word
        // of nothing but the end bit comes in between.
        Bytes bitmap;
        bitmap.u16(0x8000);
        for (size_t at = 0; at < changed.size(); at += 15) {
            const size_t n = std::min<size_t>(15, changed.size() - at);
            uint32_t word = 1u << (15 - n);
            for (size_t k = 0; k < n; ++k) word |= uint32_t(changed[at + k]) << (15 - k);
            bitmap.u16(word);
        }
        Bytes map, raw;
        for (uint16_t v : words) map.u16(v);
        size_t wi = 0;
        for (int32_t k = 0; k < w * h; ++k)
            if (changed[size_t(k)] && words[wi++] == 0) {
                c.bx = x + k % w;
                c.by = y + k / w;
                rawBlock(c, raw);
            }
        wi = 0;
        for (int32_t k = 0; k < w * h; ++k)
            if (changed[size_t(k)]) applyOffset(x + k % w, y + k / w, words[wi++]);
        opcode(body, 14, 0, bitmap.v);
        opcode(body, 15, 0, map.v);
        std::vector<uint8_t> video = regionHeader(x, y, w, h, true);
        video.insert(video.end(), raw.v.begin(), raw.v.end());
        opcode(body, 16, 0, video);
    }
};

constexpr uint16_t kSoundRate = 22050;
constexpr size_t kPairsPerFrame = 1477;  // 67 ms of stereo at 22,050 Hz

/** A frame's stereo sound, delta coded (opcode 8), or its silence (opcode 9). */
void stereoSound(Bytes& body, uint32_t frame, bool silent) {
    Bytes d;
    d.u16(frame);
    d.u16(1);  // track 0
    d.u16(uint32_t(kPairsPerFrame * 4));
    if (silent) {
        opcode(body, 9, 0, d.v);
        return;
    }
    std::vector<int16_t> left(kPairsPerFrame), right(kPairsPerFrame);
    for (size_t i = 0; i < kPairsPerFrame; ++i) {
        left[i] = int16_t((i * 37 + frame * 500) % 4000) - 2000;
        right[i] = int16_t(3000 - int32_t((i * 53 + frame * 300) % 6000));
    }
    const std::vector<uint8_t> l = movieEncodeSoundDeltas(left.data(), left.size());
    const std::vector<uint8_t> r = movieEncodeSoundDeltas(right.data(), right.size());
    d.u8(l[0]), d.u8(l[1]), d.u8(r[0]), d.u8(r[1]);
    for (size_t i = 2; i < l.size(); ++i) d.u8(l[i]), d.u8(r[i]);
    opcode(body, 8, 0, d.v);
}

std::vector<uint8_t> palette(uint32_t seed) {
    std::vector<uint8_t> p(768);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 7 + seed * 13) % 64);
    return p;
}

}  // namespace

MovieCoverage movieEncodeCoverage(bool sixteenBit) {
    Writer w(sixteenBit);
    Bytes file;
    movieFileHeader(file);

    Bytes first;
    {
        Bytes d;
        d.u32(8333);
        d.u16(8);
        opcode(first, 2, 0, d.v);
    }
    {
        Bytes d;
        d.u16(0);
        d.u16(1 | 2 | 4);  // stereo, 16-bit, compressed
        d.u16(kSoundRate);
        d.u32(uint32_t(kPairsPerFrame * 4 * 8));
        opcode(first, 3, 1, d.v);
    }
    {
        Bytes d;
        d.u16(kW);
        d.u16(kH);
        d.u16(1);
        d.u16(sixteenBit ? 1 : 0);
        opcode(first, 5, 2, d.v);
    }
    opcode(first, 10, 0, std::vector<uint8_t>(6, 0));  // video mode: nothing to do
    {
        Bytes d;
        d.u16(0);
        d.u16(256);
        d.append(palette(1));
        opcode(first, 12, 0, d.v);
    }
    stereoSound(first, 0, false);
    stereoSound(first, 1, true);
    opcode(first, 1, 0, {});
    chunk(file, first);

    // Frame by frame: sync, the sound two frames ahead, palettes, pictures, show.
    constexpr int kFrames = 8;
    for (int n = 0; n < kFrames; ++n) {
        Bytes body;
        opcode(body, 4, 0, {});
        stereoSound(body, uint32_t(n + 2), n % 3 == 2);
        uint16_t paletteCount = 0;
        switch (n) {
            case 0: w.offsets(body); paletteCount = 256; break;
            case 1: w.changes(body); break;
            case 2: {
                Bytes d;
                d.u16(16);
                d.u16(32);
                d.append(std::vector<uint8_t>(96, 40));
                opcode(body, 12, 0, d.v);
                paletteCount = 32;
                w.blocks(body, 0, 0, kW, kH, true);
                break;
            }
            case 3: {
                const uint8_t gradient[6] = {32, 4, 8, 64, 4, 8};
                opcode(body, 11, 0, std::vector<uint8_t>(gradient, gradient + 6));
                paletteCount = 256;
                w.blocks(body, 0, 0, kW, kH, false);
                break;
            }
            case 4: {
                Bytes d;  // the packed palette: a mask byte for each eight entries
                for (int g = 0; g < 32; ++g) {
                    const uint8_t mask = uint8_t(g % 2 ? 0x81 : 0);
                    d.u8(mask);
                    for (int k = 0; k < 8; ++k)
                        if (mask >> k & 1) d.u8(10), d.u8(20), d.u8(30);
                }
                opcode(body, 13, 0, d.v);
                opcode(body, 99, 7, {1, 2, 3});  // not an opcode the player knows: skipped
                paletteCount = 256;
                w.blocks(body, 0, 0, kW, kH, true);
                break;
            }
            case 5:
                // Two regions, the second of an odd width whose pairs run on across rows.
                w.blocks(body, 1, 1, 4, 2, false);
                w.blocks(body, 5, 2, 3, 3, false);
                break;
            default: w.blocks(body, 0, 0, kW, kH, n % 2 == 0); break;
        }
        Bytes show;
        show.u16(0);
        show.u16(paletteCount);
        opcode(body, 7, 0, show.v);
        if (n != 1) w.shown.push_back(w.m.current());  // a frame with a change bitmap is not shown
        opcode(body, 1, 0, {});
        chunk(file, body);
    }
    Bytes last;
    opcode(last, 0, 0, {});
    chunk(file, last);
    file.u32(0);

    MovieCoverage out;
    out.file = std::move(file.v);
    out.widthBlocks = kW;
    out.heightBlocks = kH;
    out.sixteenBit = sixteenBit;
    out.shown = std::move(w.shown);
    return out;
}
