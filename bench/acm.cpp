// Compressed-audio decoding as the sound output does it: one second of 22,050 Hz mono
// music decoded in 50 ms pieces, for a lossless file (wide codes) and for one stored as
// the data set stores its music (block steps, narrow codes); and a 1.2 s first fill.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/acm.h"
#include "tools/acmencoder/acmencoder.h"

namespace {

constexpr int kRate = 22050;

std::vector<int16_t> music() {
    std::vector<int16_t> s(kRate);
    uint32_t x = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        x = x * 1103515245u + 12345u;
        double t = double(i) / kRate;
        s[i] = int16_t(std::lround(9000 * std::sin(6.2831853 * 220 * t) + 4000 * std::sin(6.2831853 * 331 * t) +
                                   int((x >> 16) % 601) - 300));
    }
    return s;
}

struct Memory {
    const std::vector<uint8_t>* data;
    size_t pos;
};
size_t readMemory(void* context, void* buffer, size_t count) {
    auto* m = static_cast<Memory*>(context);
    size_t n = std::min(count, m->data->size() - m->pos);
    std::memcpy(buffer, m->data->data() + m->pos, n);
    m->pos += n;
    return n;
}

void decode(benchmark::State& state, const std::vector<uint8_t>& file, int32_t pieceBytes) {
    std::vector<int16_t> out(size_t(pieceBytes / 2));
    for (auto _ : state) {
        Memory m{&file, 0};
        int32_t channels, rate, samples;
        AcmDecoder* d = acmOpen(readMemory, &m, &channels, &rate, &samples);
        int32_t total = 0;
        for (int32_t got; (got = acmRead(d, out.data(), pieceBytes)) > 0;) total += got;
        benchmark::DoNotOptimize(total);
        acmClose(d);
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}

void BM_DecodeLossless(benchmark::State& state) {
    static const std::vector<uint8_t> file = acmEncode(music(), 1, kRate);
    decode(state, file, 2 * kRate / 20);
}
BENCHMARK(BM_DecodeLossless);

void BM_DecodeStepped(benchmark::State& state) {
    AcmEncoderOptions options;
    options.step = 16;
    options.maxIndex = 63;
    static const std::vector<uint8_t> file = acmEncode(music(), 1, kRate, options);
    decode(state, file, 2 * kRate / 20);
}
BENCHMARK(BM_DecodeStepped);

void BM_DecodeFirstFill(benchmark::State& state) {
    static const std::vector<uint8_t> file = acmEncode(music(), 1, kRate);
    decode(state, file, 2 * kRate * 12 / 10);
}
BENCHMARK(BM_DecodeFirstFill);

}  // namespace

BENCHMARK_MAIN();
