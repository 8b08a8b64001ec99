// Movie pictures decoded per second: a 640 x 480 block-code frame (80 x 60 blocks) of mixed
// codes, the copies, patterns, raw and flat blocks, in 8 and in 16 bits; and the start-up
// movie's kind of frame, coded by the data tools' encoder and played through the player.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/moviedecode.h"
#include "media/movieplayer.h"
#include "tools/movieencoder/movieencoder.h"

namespace {

constexpr int32_t kW = 80, kH = 60;
constexpr int32_t kRegionRows = 10;  // block rows a region: its data stays inside 16-bit lengths

struct Region {
    std::vector<uint8_t> map, data;
};

/** A region's code map and data: codes 0-5 and 7-14 in turn (no runs), followed by data
 *  bytes enough for every code (any bytes make some pattern). */
Region blockRegion(bool sixteen, uint32_t seed) {
    static const uint8_t kCodes[] = {0, 7, 2, 8, 3, 9, 4, 10, 5, 11, 1, 12, 13, 14};
    Region r;
    for (int32_t i = 0; i < kW * kRegionRows / 2; ++i)
        r.map.push_back(uint8_t(kCodes[(2 * i) % 14] | kCodes[(2 * i + 1) % 14] << 4));
    const size_t pixelBytes = sixteen ? 2 : 1;
    const size_t main = size_t(kW) * kRegionRows * 32 * pixelBytes, vectors = size_t(kW) * kRegionRows;
    if (sixteen) {
        r.data.push_back(uint8_t((2 + main) & 0xFF));
        r.data.push_back(uint8_t((2 + main) >> 8));
    }
    uint32_t x = seed;
    for (size_t i = 0; i < main + vectors; ++i) {
        x = x * 1103515245u + 12345u;
        r.data.push_back(uint8_t(x >> 24));
    }
    return r;
}

void decodeFrames(benchmark::State& state, bool sixteen) {
    std::vector<Region> regions;
    for (int32_t y = 0; y < kH; y += kRegionRows) regions.push_back(blockRegion(sixteen, uint32_t(7 + y)));
    MovieFrame& f = gMovieFrame;
    movieLayOutFrame(&f, kW, kH, 1, sixteen);
    std::vector<uint8_t> a(size_t(f.rowBytes) * f.lines, 1), b(size_t(f.rowBytes) * f.lines, 2);
    f.current = a.data();
    f.other = b.data();
    for (auto _ : state) {
        for (size_t k = 0; k < regions.size(); ++k) {
            const Region& r = regions[k];
            const int32_t y = int32_t(k) * kRegionRows;
            const bool ok = sixteen ? movieDecodeBlocks16(r.map.data(), r.map.size(), r.data.data(), r.data.size(), 0,
                                                          y, kW, kRegionRows)
                                    : movieDecodeBlocks8(r.map.data(), r.map.size(), r.data.data(), r.data.size(), 0,
                                                         y, kW, kRegionRows);
            if (!ok) state.SkipWithError("a region's data ran out");
        }
        std::swap(f.current, f.other);
    }
    gMovieFrame = MovieFrame{};
    state.SetItemsProcessed(state.iterations());  // frames
}
void BM_BlockFrame8(benchmark::State& state) { decodeFrames(state, false); }
void BM_BlockFrame16(benchmark::State& state) { decodeFrames(state, true); }
BENCHMARK(BM_BlockFrame8);
BENCHMARK(BM_BlockFrame16);

struct Stream {
    const std::vector<uint8_t>* bytes;
    size_t at;
};
int readStream(void* stream, void* buffer, size_t count) {
    auto* s = static_cast<Stream*>(stream);
    if (s->bytes->size() - s->at < count) return 0;
    std::memcpy(buffer, s->bytes->data() + s->at, count);
    s->at += count;
    return 1;
}
void noShow(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

/** Ten 640 x 480 frames of noise moving down a line a frame, silent and without a clock:
 *  the player's reading and decoding alone. */
void BM_PlayerFrames(benchmark::State& state) {
    MovieEncoderInput in;
    in.widthBlocks = kW;
    in.heightBlocks = kH;
    in.rate = 0;  // no frame wait
    std::vector<uint8_t> noise(size_t(kW) * 8 * (kH * 8 + 10));
    uint32_t x = 3;
    for (auto& p : noise) x = x * 1103515245u + 12345u, p = uint8_t(x >> 26) * 16;
    for (int n = 0; n < 10; ++n) {
        MovieEncoderFrame f;
        f.pixels.assign(noise.begin() + size_t(n) * kW * 8, noise.begin() + size_t(n) * kW * 8 + size_t(kW) * 64 * kH);
        in.frames.push_back(std::move(f));
    }
    const std::vector<uint8_t> file = movieEncode(in);
    static const int kDisplay = 1;
    movieSetMemoryFunctions(::malloc, ::free);
    movieSetReadFunction(readStream);
    movieSetDirectDraw(&kDisplay);
    movieSetScreen(640, 480, 640, 0, 0, 0, 0, 0, 0);
    movieSetShowFrameFunction(noShow);
    movieSetPaletteFunction(nullptr);
    movieSetControlFunction(nullptr);
    movieSetSound(nullptr);
    for (auto _ : state) {
        Stream s{&file, 0};
        benchmark::DoNotOptimize(moviePlay(&s, 0, 0, 0));
    }
    movieRelease();
    state.SetItemsProcessed(state.iterations() * 10);  // frames
}
BENCHMARK(BM_PlayerFrames);

}  // namespace

BENCHMARK_MAIN();
