#include "tools/acmencoder/acmencoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

using Bytes = std::vector<uint8_t>;

/** Appends bit fields, each field's lowest bit first, bytes filled from their lowest bit. */
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : fOut(out) {}
    void put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (fUsed == 0) fOut.push_back(0);
            if ((value >> i) & 1) fOut.back() |= uint8_t(1u << fUsed);
            fUsed = (fUsed + 1) % 8;
        }
    }
    /** Bits in stream order, written as '0' and '1'. */
    void put(const char* sequence) {
        for (; *sequence; ++sequence) put(*sequence == '1', 1);
    }

private:
    Bytes& fOut;
    int fUsed = 0;  // bits used in the last byte
};

/** Counts the bits a column would take. */
class BitCounter {
public:
    void put(uint32_t, int count) { fBits += count; }
    void put(const char* sequence) {
        while (*sequence++) ++fBits;
    }
    long bits() const { return fBits; }

private:
    long fBits = 0;
};

constexpr int kInvalidCode = -1;
/** The unpacker codes the encoder considers besides 3..16, cheapest forms for small values. */
constexpr int kSmallCodes[] = {17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 29};

/** The largest magnitude each small code holds. */
int smallCodeLimit(int code) {
    switch (code) {
        case 17: case 18: case 19: return 1;
        case 20: case 21: case 22: return 2;
        case 23: case 24: return 3;
        case 26: case 27: return 4;
        case 29: return 5;
    }
    return 0;
}

/** Whether a code writes a zero pair with one bit (and a lone zero with two). */
bool pairsZeros(int code) { return code == 17 || code == 20 || code == 23 || code == 26; }

/** The bits after the zero/non-zero prefix for a non-zero value of a small code. */
template <class Writer>
void putSmall(Writer& w, int code, int x) {
    switch (code) {
        case 17: w.put(x > 0 ? "111" : "110"); break;
        case 18: w.put(x > 0 ? "11" : "10"); break;
        case 20: w.put(x == 2 ? "1111" : x == 1 ? "1101" : x == -1 ? "1110" : "1100"); break;
        case 21: w.put(x == 2 ? "111" : x == 1 ? "101" : x == -1 ? "110" : "100"); break;
        case 23:
            if (x == 1 || x == -1) w.put(x > 0 ? "1101" : "1100");
            else w.put(x == -3 ? "11100" : x == -2 ? "11110" : x == 2 ? "11101" : "11111");
            break;
        case 24:
            if (x == 1 || x == -1) w.put(x > 0 ? "101" : "100");
            else w.put(x == -3 ? "1100" : x == -2 ? "1110" : x == 2 ? "1101" : "1111");
            break;
        case 26:
            w.put("11");
            w.put(uint32_t(x < 0 ? x + 4 : x + 3), 3);
            break;
        case 27:
            w.put("1");
            w.put(uint32_t(x < 0 ? x + 4 : x + 3), 3);
            break;
    }
}

/** Writes one column's values with a code (the code itself not included). */
template <class Writer>
void putColumn(Writer& w, int code, const std::vector<int>& v) {
    const size_t n = v.size();
    if (code == 0) return;
    if (code >= 3 && code <= 16) {
        const int bias = 1 << (code - 1);
        for (int x : v) w.put(uint32_t(x + bias), code);
        return;
    }
    if (code == 19 || code == 22 || code == 29) {
        const int base = code == 19 ? 3 : code == 22 ? 5 : 11;
        const int digits = code == 29 ? 2 : 3;
        const int offset = code == 19 ? 1 : code == 22 ? 2 : 5;
        const int width = code == 19 ? 5 : 7;
        for (size_t r = 0; r < n; r += digits) {
            uint32_t u = 0, scale = 1;
            for (int j = 0; j < digits; ++j, scale *= base) {
                int x = r + j < n ? v[r + j] : 0;  // digits past the column's end are not read
                u += uint32_t(x + offset) * scale;
            }
            w.put(u, width);
        }
        return;
    }
    for (size_t r = 0; r < n;) {
        if (v[r] == 0) {
            if (pairsZeros(code)) {
                if (r + 1 == n || v[r + 1] == 0) {
                    w.put("0");  // two zeros, or one at the column's end
                    r += 2;
                } else {
                    w.put("10");
                    r += 1;
                }
            } else {
                w.put("0");
                r += 1;
            }
        } else {
            putSmall(w, code, v[r]);
            r += 1;
        }
    }
}

/** The cheapest code for a column, given the smallest and largest value. */
int chooseCode(const std::vector<int>& v, int low, int high) {
    if (low == 0 && high == 0) return 0;
    int best = kInvalidCode;
    long bestBits = LONG_MAX;
    auto consider = [&](int code) {
        BitCounter c;
        putColumn(c, code, v);
        if (c.bits() < bestBits) best = code, bestBits = c.bits();
    };
    for (int k = 3; k <= 16; ++k)
        if (low >= -(1 << (k - 1)) && high <= (1 << (k - 1)) - 1) {
            consider(k);
            break;  // a wider field costs more
        }
    const int magnitude = std::max(-low, high);
    for (int code : kSmallCodes)
        if (magnitude <= smallCodeLimit(code)) consider(code);
    return best;
}

/** The index whose multiple of the step is nearest x and stays within 16 bits. */
int quantize(int x, int step) {
    int i = x >= 0 ? (x + step / 2) / step : -((-x + step / 2) / step);
    while (i * step > INT16_MAX) --i;
    while (i * step < INT16_MIN) ++i;
    return i;
}

}  // namespace

Bytes acmEncode(const std::vector<int16_t>& samples, int channels, int rate, const AcmEncoderOptions& options) {
    Bytes out;
    const int rows = options.rows;
    if (channels < 1 || channels > 2 || rate < 1 || rate > 0xFFFF || samples.size() % size_t(channels) != 0 ||
        samples.size() >= 0x80000000u || options.step < 1 || options.step > INT16_MAX || options.maxIndex < 0 ||
        rows < 1 || rows > 0xFFF)
        return out;
    BitWriter w(out);
    w.put(0x032897, 24);  // signature
    w.put(1, 8);          // version
    w.put(uint32_t(samples.size()) & 0xFFFF, 16);
    w.put(uint32_t(samples.size()) >> 16, 16);
    w.put(uint32_t(channels), 16);
    w.put(uint32_t(rate), 16);
    w.put(0, 4);  // no synthesis levels: one column
    w.put(uint32_t(rows), 12);

    std::vector<int> column(static_cast<size_t>(rows));
    for (size_t start = 0; start < samples.size(); start += size_t(rows)) {
        const size_t end = std::min(samples.size(), start + size_t(rows));
        int step = options.step;
        if (options.maxIndex > 0) {
            int peak = 0;
            for (size_t i = start; i < end; ++i) peak = std::max(peak, std::abs(int(samples[i])));
            step = std::clamp((peak + options.maxIndex - 1) / options.maxIndex, step, int(INT16_MAX));
        }
        int low = 0, high = 0;
        for (size_t r = 0; r < size_t(rows); ++r) {
            // The last block is padded with zeros, which the sample count cuts off.
            int x = start + r < samples.size() ? quantize(samples[start + r], step) : 0;
            column[r] = x;
            low = std::min(low, x);
            high = std::max(high, x);
        }
        int p = 0;
        while (p < 15 && (low < -(1 << p) || high > (1 << p) - 1)) ++p;
        const int code = chooseCode(column, low, high);
        w.put(uint32_t(p), 4);
        w.put(uint32_t(step), 16);
        w.put(uint32_t(code), 5);
        putColumn(w, code, column);
    }
    return out;
}

Bytes soundResourceHeader(uint32_t decodedBytes, bool loop, uint32_t loopStart, uint32_t loopEnd) {
    Bytes h(kSoundHeaderBytes, 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(value >> (8 * i));
    };
    put32(4, decodedBytes);
    put32(16, loop ? loopStart : 0);
    put32(20, loop ? loopEnd : 0);
    h[24] = loop ? 1 : 0;
    return h;
}

Bytes soundResource(const std::vector<int16_t>& samples, int channels, int rate, const AcmEncoderOptions& options,
                    bool loop, uint32_t loopStart, uint32_t loopEnd) {
    Bytes body = acmEncode(samples, channels, rate, options);
    if (body.empty()) return body;
    Bytes out = soundResourceHeader(uint32_t(samples.size() * 2), loop, loopStart, loopEnd);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
