// Fuzz target: the compressed-audio decoder over arbitrary bytes. The first byte chooses
// how many bytes each read gives, the second how many bytes each acmRead asks for; the rest
// is the file. The decoder must stay inside its buffers, give whole samples, never more
// than asked, and nothing after a read that gave nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/acm.h"

namespace {

struct Source {
    const uint8_t* data;
    size_t size, pos, chunk;
};

size_t readSource(void* context, void* buffer, size_t count) {
    auto* s = static_cast<Source*>(context);
    size_t n = count < s->chunk ? count : s->chunk;
    if (n > s->size - s->pos) n = s->size - s->pos;
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

/** Enough samples to run through several blocks of any shape, few enough to stay quick. */
constexpr int32_t kMaxSamples = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Source source{data + 2, size - 2, 0, size_t(data[0]) * 4 + 1};
    const int32_t request = int32_t(data[1]) * 8 + 1;  // odd counts too
    int32_t channels = -1, rate = -1, samples = -1;
    AcmDecoder* d = acmOpen(readSource, &source, &channels, &rate, &samples);
    if (!d) {
        if (channels != 0 || rate != 0 || samples != 0) std::abort();
        return 0;
    }
    // A block is decoded whole before its first sample comes out: one larger than the
    // samples this target reads would cost the run without exploring more of the format.
    if (size >= 2 + kAcmHeaderSize) {
        const uint32_t packing = uint32_t(data[2 + 12]) | uint32_t(data[2 + 13]) << 8;
        if ((uint64_t(1) << (packing & 0xF)) * (packing >> 4) > uint64_t(kMaxSamples)) {
            acmClose(d);
            return 0;
        }
    }
    if (channels < 1 || channels > 2 || rate < 1 || samples < 0 || samples % channels != 0) std::abort();
    std::vector<int16_t> out(size_t(request / 2) + 1);
    int32_t total = 0;
    while (total < kMaxSamples) {
        int32_t got = acmRead(d, out.data(), request);
        if (got < 0 || got > request || got % 2 != 0) std::abort();
        total += got / 2;
        if (total > samples) std::abort();
        if (got == 0) {
            if (acmRead(d, out.data(), request) != 0) std::abort();
            break;
        }
    }
    acmClose(d);
    return 0;
}
