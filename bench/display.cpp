// Presenting a full frame, presenting one 64 x 64 rectangle and redrawing the whole screen
// from the windows, beside a plain copy of the frame's bytes. Run it headless (SDL's dummy
// driver, where nothing is shown and so nothing is converted) and in a real window, for
// example under a virtual X server with SDL_RENDER_DRIVER=software for the window-surface
// path or without it for the renderer's texture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysblit.h"
#include "platform/sysdisplay.h"
#include "platform/syssync.h"

namespace {

constexpr size_t kFrameBytes = sizeof(Pixel) * kScreenWidth * kScreenHeight;

/** The library started once for all benchmarks, with a full-screen window on top. */
struct Library {
    Library() {
        std::filesystem::current_path(QEL2_GAME_DIR);
        std::string locks = (std::filesystem::temp_directory_path() / "qel2-bench-locks").string();
        std::filesystem::create_directories(locks);
        sysSetLockFolder(locks.c_str());
        gAppActive = 1;
        windowSetTitle("display benchmark");
        ok = windowInit(videoInit, nullptr, 0) == kWindowInitOk;
        if (ok) {
            window = windowCreate(0, 0, kScreenWidth, kScreenHeight, 0x15, 0);
            Pixel* p = windowGetBuffer(window);
            for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) p[i] = static_cast<Pixel>(i * 2654435761u >> 16);
        }
    }
    bool ok = false;
    int32_t window = -1;
};

Library& library() {
    static Library lib;
    return lib;
}

void BM_CopyFrame(benchmark::State& state) {
    std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_CopyFrame);

// The copy out of the frame into a 32-bit target of its own size, as a window surface of a
// 24-bit visual takes it, with nothing shown: the conversion's own share of a present.
// The first argument is 1 for the vector loop (where the processor runs it), 0 for the plain
// loop; the second the scale (a window at 2x shows every frame pixel four times).
void BM_WidenFrame(benchmark::State& state) {
    sysBlitAllowVectors(state.range(0) != 0);
    const int scale = int(state.range(1));
    std::vector<uint16_t> from(size_t(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    const int viewWidth = kScreenWidth * scale, viewHeight = kScreenHeight * scale;
    std::vector<uint32_t> to(size_t(viewWidth) * viewHeight);
    const SysFrameView frame{from.data(), kScreenWidth * 2, 16, kScreenWidth, kScreenHeight, nullptr};
    const SysTargetFormat xrgb{4, 16, 8, 0, 0};
    const SysRect all{0, 0, viewWidth - 1, viewHeight - 1};
    for (auto _ : state) {
        sysBlitRect(frame, all, viewWidth, viewHeight,
                    SysTargetView{reinterpret_cast<uint8_t*>(to.data()), viewWidth * 4, xrgb});
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    sysBlitAllowVectors(true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_WidenFrame)->Args({1, 1})->Args({0, 1})->Args({1, 2});

void BM_PresentFullFrame(benchmark::State& state) {
    if (!library().ok) {
        state.SkipWithError("no display");
        return;
    }
    SysRect all{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    for (auto _ : state) sysDisplayPresentRects(&all, 1);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_PresentFullFrame);

void BM_PresentRect64(benchmark::State& state) {
    if (!library().ok) {
        state.SkipWithError("no display");
        return;
    }
    constexpr int kSide = 64;
    SysRect rect{288, 208, 288 + kSide - 1, 208 + kSide - 1};
    for (auto _ : state) sysDisplayPresentRects(&rect, 1);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSide * kSide * sizeof(Pixel)));
}
BENCHMARK(BM_PresentRect64);

void BM_RefreshScreenRect(benchmark::State& state) {
    if (!library().ok) {
        state.SkipWithError("no display");
        return;
    }
    ScreenRect all{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    for (auto _ : state) windowRefreshScreenRect(all);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_RefreshScreenRect);

}  // namespace

BENCHMARK_MAIN();
