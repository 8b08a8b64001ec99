// The file layer's hot paths: LZSS decoding (from memory and from a stream) beside a plain
// copy of the decoded size, and building the colour module's inverse colour map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "VRK/color.h"
#include "VRK/lzss.h"

namespace {

/** A packed stream: every byte sequence that does not end inside a reference is a valid
 *  one, so groups of random flags, literals and references stand in for packed game data
 *  (about half the items references of 3 to 18 bytes). */
std::vector<uint8_t> packedSample(size_t groups) {
    std::vector<uint8_t> out;
    uint32_t seed = 1;
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (size_t g = 0; g < groups; ++g) {
        uint8_t flags = next();
        out.push_back(flags);
        for (int bit = 0; bit < 8; ++bit) {
            out.push_back(next());
            if (!(flags >> bit & 1)) out.push_back(next());
        }
    }
    return out;
}

constexpr size_t kGroups = 32 * 1024;

/** The packed sample and its decoded size. */
struct Sample {
    std::vector<uint8_t> packed = packedSample(kGroups);
    std::vector<uint8_t> out = std::vector<uint8_t>(kGroups * 8 * kLzssMaxMatch);
    size_t size = static_cast<size_t>(lzssDecodeMemory(packed.data(), packed.size(), out.data(), out.size()));
};

void BM_LzssDecodeMemory(benchmark::State& state) {
    Sample s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lzssDecodeMemory(s.packed.data(), s.packed.size(), s.out.data(), s.size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}
BENCHMARK(BM_LzssDecodeMemory);

void BM_LzssDecodeStream(benchmark::State& state) {
    Sample s;
    std::FILE* f = std::tmpfile();
    std::fwrite(s.packed.data(), 1, s.packed.size(), f);
    for (auto _ : state) {
        std::rewind(f);
        benchmark::DoNotOptimize(lzssDecode(f, s.out.data(), s.size, s.packed.size()));
        benchmark::ClobberMemory();
    }
    std::fclose(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}
BENCHMARK(BM_LzssDecodeStream);

void BM_MemcpyDecodedSize(benchmark::State& state) {
    Sample s;
    std::vector<uint8_t> copy(s.size);
    for (auto _ : state) {
        std::memcpy(copy.data(), s.out.data(), s.size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}
BENCHMARK(BM_MemcpyDecodedSize);

void BM_ColorBuildInverseMap(benchmark::State& state) {
    std::vector<uint8_t> palette(kColorPaletteBytes);
    uint32_t seed = 7;
    for (auto& v : palette) v = static_cast<uint8_t>((seed = seed * 214013u + 2531011u) >> 16);
    for (auto _ : state) benchmark::DoNotOptimize(colorBuildInverseMap(palette.data(), nullptr));
}
BENCHMARK(BM_ColorBuildInverseMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
