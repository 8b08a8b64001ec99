// The compressed-audio decoder: every sampled sound of the game.
#include "media/acm.h"

#include <array>
#include <cstdlib>
#include <cstring>

/** The decoder's state, in the order the format describes it. */
struct AcmDecoder {
    AcmReadFunction read;
    void* context;
    uint8_t* input;      ///< kAcmInputChunk bytes
    size_t inputLeft;    ///< unread bytes in input
    size_t inputPos;     ///< read cursor in input
    uint32_t bitBuffer;  ///< bits not yet taken, the next one lowest
    int bitCount;
    int32_t levels;      ///< L
    int32_t columns;     ///< C = 2^L
    int32_t rows;        ///< R
    int32_t blockSize;   ///< C x R
    int32_t stepRows;    ///< S: rows synthesized per chunk
    int32_t stepSize;    ///< S x C
    int16_t* level1Pairs;  ///< C/2 carried pairs of level 1, kept as 16-bit values
    int32_t* upperPairs;   ///< C/4 + C/8 + ... + 1 carried pairs of levels 2..L
    int32_t* block;        ///< C x R values, row after row
    int32_t outPos;        ///< next value of the block to hand out
    int32_t available;     ///< values of the block still to hand out
    uint32_t samplesLeft;  ///< samples of the stream in blocks not yet decoded
    int32_t channels;
    int32_t rate;
    /** The amplitude table of the indices -32768..32767 as the blocks filled it: each
     *  block sets A[i] = i x v for -2^p <= i < 2^p and leaves the rest as it was (0 in a
     *  fresh table). Kept as the fills that still decide an entry, the latest last: a fill
     *  hides every earlier one whose range it covers, so their ranges grow from the last to
     *  the first and there are at most 16. */
    struct AmplitudeFill {
        int32_t half;   ///< 2^p
        int32_t scale;  ///< v
    } fills[16];
    int32_t fillCount;
    bool failed;           ///< a block failed: the stream ends there
};

namespace {

constexpr int32_t kSynthesisWidth = 2048;  // S = max(1, 2048 / C - 2)

// Digit tables: entry v holds the digits of v, least significant first, a few bits each.
constexpr int kBase3Entries = 27, kBase5Entries = 125, kBase11Entries = 121;
constexpr auto kBase3 = [] {
    std::array<uint8_t, kBase3Entries> t{};
    for (int v = 0; v < kBase3Entries; ++v) t[v] = uint8_t(v % 3 | (v / 3 % 3) << 2 | (v / 9) << 4);
    return t;
}();
constexpr auto kBase5 = [] {
    std::array<uint16_t, kBase5Entries> t{};
    for (int v = 0; v < kBase5Entries; ++v) t[v] = uint16_t(v % 5 | (v / 5 % 5) << 4 | (v / 25) << 8);
    return t;
}();
constexpr auto kBase11 = [] {
    std::array<uint8_t, kBase11Entries> t{};
    for (int v = 0; v < kBase11Entries; ++v) t[v] = uint8_t(v % 11 | (v / 11) << 4);
    return t;
}();

/** The next input byte; a read that gives nothing fills the buffer with zeros. */
uint8_t nextByte(AcmDecoder* d) {
    if (d->inputLeft == 0) {
        size_t got = d->read(d->context, d->input, kAcmInputChunk);
        if (got > kAcmInputChunk) got = kAcmInputChunk;
        if (got == 0) {
            std::memset(d->input, 0, kAcmInputChunk);
            got = kAcmInputChunk;
        }
        d->inputLeft = got;
        d->inputPos = 0;
    }
    --d->inputLeft;
    return d->input[d->inputPos++];
}

/** The next n bits (1..24), the first one lowest. */
inline uint32_t bits(AcmDecoder* d, int n) {
    while (d->bitCount < n) {
        d->bitBuffer |= uint32_t(nextByte(d)) << d->bitCount;
        d->bitCount += 8;
    }
    uint32_t value = d->bitBuffer & ((1u << n) - 1);
    d->bitBuffer >>= n;
    d->bitCount -= n;
    return value;
}
inline bool bit(AcmDecoder* d) { return bits(d, 1) != 0; }

/** Decodes the R values of one column with unpacker code k; false for an invalid code
 *  or a digit index beyond its table. */
bool unpackColumn(AcmDecoder* d, uint32_t k, int32_t column) {
    const int32_t rows = d->rows, stride = d->columns;
    int32_t* out = d->block + column;
    // The table entry of an index: from the latest fill whose range holds it (most often
    // the current block's own), or 0.
    auto amp = [d](int32_t i) -> int32_t {
        for (int32_t k = d->fillCount - 1; k >= 0; --k) {
            const AcmDecoder::AmplitudeFill& fill = d->fills[k];
            if (i >= -fill.half && i < fill.half) return int16_t(i * fill.scale);
        }
        return 0;
    };
    int32_t r = 0;
    auto put = [&](int32_t value) { out[size_t(r++) * stride] = value; };
    // The two-zero step writes one zero when one row is left.
    auto twoZeros = [&] {
        put(0);
        if (r < rows) put(0);
    };
    static constexpr int kFour[4] = {-3, -2, 2, 3};  // codes 23 and 24, by two bits
    switch (k) {
        case 0:
            while (r < rows) put(0);
            return true;
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        case 11: case 12: case 13: case 14: case 15: case 16: {
            const int32_t bias = 1 << (k - 1);
            while (r < rows) put(amp(int32_t(bits(d, int(k))) - bias));
            return true;
        }
        case 17:
            while (r < rows) {
                if (!bit(d)) twoZeros();
                else if (!bit(d)) put(0);
                else put(bit(d) ? amp(1) : amp(-1));
            }
            return true;
        case 18:
            while (r < rows) {
                if (!bit(d)) put(0);
                else put(bit(d) ? amp(1) : amp(-1));
            }
            return true;
        case 19:
            while (r < rows) {
                uint32_t u = bits(d, 5);
                if (u >= kBase3Entries) return false;
                for (int j = 0; j < 3 && r < rows; ++j) put(amp(int((kBase3[u] >> (2 * j)) & 3) - 1));
            }
            return true;
        case 20:
            while (r < rows) {
                if (!bit(d)) twoZeros();
                else if (!bit(d)) put(0);
                else {
                    bool b2 = bit(d), b3 = bit(d);
                    put(b3 ? (b2 ? amp(2) : amp(1)) : (b2 ? amp(-1) : amp(-2)));
                }
            }
            return true;
        case 21:
            while (r < rows) {
                if (!bit(d)) put(0);
                else {
                    bool b1 = bit(d), b2 = bit(d);
                    put(b2 ? (b1 ? amp(2) : amp(1)) : (b1 ? amp(-1) : amp(-2)));
                }
            }
            return true;
        case 22:
            while (r < rows) {
                uint32_t u = bits(d, 7);
                if (u >= kBase5Entries) return false;
                for (int j = 0; j < 3 && r < rows; ++j) put(amp(int((kBase5[u] >> (4 * j)) & 15) - 2));
            }
            return true;
        case 23:
            while (r < rows) {
                if (!bit(d)) twoZeros();
                else if (!bit(d)) put(0);
                else if (!bit(d)) put(bit(d) ? amp(1) : amp(-1));
                else put(amp(kFour[bits(d, 2)]));  // fourth bit low, fifth high
            }
            return true;
        case 24:
            while (r < rows) {
                if (!bit(d)) put(0);
                else if (!bit(d)) put(bit(d) ? amp(1) : amp(-1));
                else put(amp(kFour[bits(d, 2)]));  // third bit low, fourth high
            }
            return true;
        case 26:
            while (r < rows) {
                if (!bit(d)) twoZeros();
                else if (!bit(d)) put(0);
                else {
                    int u = int(bits(d, 3));
                    put(amp(u < 4 ? u - 4 : u - 3));
                }
            }
            return true;
        case 27:
            while (r < rows) {
                if (!bit(d)) put(0);
                else {
                    int u = int(bits(d, 3));
                    put(amp(u < 4 ? u - 4 : u - 3));
                }
            }
            return true;
        case 29:
            while (r < rows) {
                uint32_t u = bits(d, 7);
                if (u >= kBase11Entries) return false;
                for (int j = 0; j < 2 && r < rows; ++j) put(amp(int((kBase11[u] >> (4 * j)) & 15) - 5));
            }
            return true;
        default:  // 1, 2, 25, 28, 30, 31
            return false;
    }
}

/** Reads p, v (the amplitude table's fill) and every column of the next block. */
bool decodeBlock(AcmDecoder* d) {
    const int p = int(bits(d, 4));
    const int32_t v = int16_t(bits(d, 16));
    // The fill of this block hides the earlier ones whose ranges it covers.
    const int32_t half = 1 << p;
    while (d->fillCount > 0 && d->fills[d->fillCount - 1].half <= half) --d->fillCount;
    d->fills[d->fillCount++] = {half, v};
    for (int32_t c = 0; c < d->columns; ++c)
        if (!unpackColumn(d, bits(d, 5), c)) return false;
    return true;
}

/** 32-bit arithmetic that wraps, as the format's sums do in hostile data. */
inline int32_t wrapSum(uint32_t value) { return int32_t(value); }

/** The pair recurrence down one column of n rows (n even), stride apart, with the
 *  column's carried pair. */
inline void pairColumn(int32_t* value, int32_t stride, int32_t n, int32_t& r0, int32_t& r1) {
    for (int32_t j = 0; j < n; j += 2) {
        int32_t x0 = value[size_t(j) * stride], x1 = value[size_t(j + 1) * stride];
        value[size_t(j) * stride] = wrapSum(uint32_t(r0) + 2u * uint32_t(r1) + uint32_t(x0));
        value[size_t(j + 1) * stride] = wrapSum(2u * uint32_t(x0) - uint32_t(r1) - uint32_t(x1));
        r0 = x0;
        r1 = x1;
    }
}

/** Synthesizes the block over its L levels, chunk of S rows after chunk. */
void synthesize(AcmDecoder* d) {
    const int32_t columns = d->columns;
    for (int32_t row = 0; row < d->rows;) {
        const int32_t m = d->stepRows < d->rows - row ? d->stepRows : d->rows - row;
        int32_t* chunk = d->block + size_t(row) * columns;
        // Level 1: 2m rows of C/2 columns, the carried pairs kept as 16-bit values.
        const int32_t half = columns / 2;
        for (int32_t c = 0; c < half; ++c) {
            int32_t r0 = d->level1Pairs[2 * c], r1 = d->level1Pairs[2 * c + 1];
            pairColumn(chunk + c, half, 2 * m, r0, r1);
            d->level1Pairs[2 * c] = int16_t(r0);
            d->level1Pairs[2 * c + 1] = int16_t(r1);
        }
        for (int32_t r = 0; r < 2 * m; ++r) chunk[size_t(r) * half] = wrapSum(uint32_t(chunk[size_t(r) * half]) + 1u);
        // Levels 2..L: h columns of n rows, h x n = m x C.
        int32_t* pairs = d->upperPairs;
        for (int32_t h = columns / 4, n = 4 * m; h >= 1; h /= 2, n *= 2) {
            for (int32_t c = 0; c < h; ++c) pairColumn(chunk + c, h, n, pairs[2 * c], pairs[2 * c + 1]);
            pairs += 2 * h;
        }
        row += m;
    }
}

/** Decodes and synthesizes the next block and makes it the one handed out. */
bool nextBlock(AcmDecoder* d) {
    if (!decodeBlock(d)) return false;
    if (d->levels > 0) synthesize(d);
    d->outPos = 0;
    if (d->samplesLeft < uint32_t(d->blockSize)) {
        d->available = int32_t(d->samplesLeft);
        d->samplesLeft = 0;
    } else {
        d->available = d->blockSize;
        d->samplesLeft -= uint32_t(d->blockSize);
    }
    return true;
}

AcmDecoder* refuse(AcmDecoder* d, int32_t* channels, int32_t* rate, int32_t* samples) {
    acmClose(d);
    if (channels) *channels = 0;
    if (rate) *rate = 0;
    if (samples) *samples = 0;
    return nullptr;
}

}  // namespace

AcmDecoder* acmOpen(AcmReadFunction read, void* context, int32_t* channels, int32_t* rate, int32_t* samples) {
    if (!read) return refuse(nullptr, channels, rate, samples);
    auto* d = static_cast<AcmDecoder*>(std::calloc(1, sizeof(AcmDecoder)));
    if (!d) return refuse(nullptr, channels, rate, samples);
    d->read = read;
    d->context = context;
    d->input = static_cast<uint8_t*>(std::malloc(kAcmInputChunk));
    if (!d->input) return refuse(d, channels, rate, samples);

    if (bits(d, 24) != kAcmSignature || bits(d, 8) != kAcmVersion) return refuse(d, channels, rate, samples);
    uint32_t count = bits(d, 16);
    count |= bits(d, 16) << 16;
    const uint32_t channelCount = bits(d, 16), sampleRate = bits(d, 16);
    d->levels = int32_t(bits(d, 4));
    d->rows = int32_t(bits(d, 12));
    d->columns = 1 << d->levels;
    const uint32_t blockSamples = uint32_t(d->columns) * uint32_t(d->rows);
    if (d->rows == 0 || channelCount < 1 || channelCount > 2 || sampleRate == 0 || count % channelCount != 0 ||
        count >= 0x80000000u || blockSamples > kAcmMaxBlockSamples)
        return refuse(d, channels, rate, samples);
    d->blockSize = int32_t(blockSamples);
    d->stepRows = kSynthesisWidth / d->columns - 2;
    if (d->stepRows < 1) d->stepRows = 1;
    d->stepSize = d->stepRows * d->columns;
    d->samplesLeft = count;
    d->channels = int32_t(channelCount);
    d->rate = int32_t(sampleRate);

    if (d->levels > 0) {
        d->level1Pairs = static_cast<int16_t*>(std::calloc(size_t(d->columns), sizeof(int16_t)));
        d->upperPairs = static_cast<int32_t*>(std::calloc(size_t(d->columns), sizeof(int32_t)));
        if (!d->level1Pairs || !d->upperPairs) return refuse(d, channels, rate, samples);
    }
    d->block = static_cast<int32_t*>(std::calloc(blockSamples, sizeof(int32_t)));
    if (!d->block) return refuse(d, channels, rate, samples);

    if (channels) *channels = d->channels;
    if (rate) *rate = d->rate;
    if (samples) *samples = int32_t(count);
    return d;
}

int32_t acmRead(AcmDecoder* d, int16_t* destination, int32_t byteCount) {
    if (!d || !destination || byteCount <= 0) return 0;
    const int32_t wanted = byteCount / 2;
    const int shift = d->levels;
    int32_t done = 0;
    while (done < wanted) {
        if (d->available == 0) {
            if (d->samplesLeft == 0 || d->failed) break;
            if (!nextBlock(d)) {
                d->failed = true;
                break;
            }
        }
        int32_t n = wanted - done < d->available ? wanted - done : d->available;
        const int32_t* from = d->block + d->outPos;
        for (int32_t i = 0; i < n; ++i) destination[done + i] = int16_t(from[i] >> shift);
        d->outPos += n;
        d->available -= n;
        done += n;
    }
    return done * 2;
}

void acmClose(AcmDecoder* d) {
    if (!d) return;
    std::free(d->input);
    std::free(d->level1Pairs);
    std::free(d->upperPairs);
    std::free(d->block);
    std::free(d);
}
