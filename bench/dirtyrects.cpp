// Dirty rectangles of a frame in which 500 units move, at zoom 4 and 32: adding them to the
// main list, and presenting the list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/syssync.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"

namespace {

constexpr int kUnits = 500;
constexpr int32_t kSquare = 64;
constexpr int32_t kViewWidth = 509;
constexpr int32_t kViewHeight = 480;

// Brings up the window library in the game folder with one full-screen window bound to the screen
// regions. `ok` stays false when a step fails, so a benchmark that presents must test it first.
struct Screen {
    Screen() {
        std::filesystem::current_path(QEL2_GAME_DIR);
        const std::string locks = (std::filesystem::temp_directory_path() / "qel2-bench-locks").string();
        std::filesystem::create_directories(locks);
        sysSetLockFolder(locks.c_str());
        gAppActive = 1;
        windowSetTitle("dirty rectangle benchmark");
        ok = windowInit(videoInit, nullptr, 0) == kWindowInitOk &&
             BindScreenRegions(windowCreate(0, 0, kScreenWidth, kScreenHeight, 0, kWindowBackground)) == 0;
    }
    bool ok = false;
};

// Built on the first call, so BM_AddDirtyRect, which never asks for it, runs without a window.
Screen& screen() {
    static Screen s;
    return s;
}

/** The main view at the zoom, centred on a 112 x 112 map, and the units' old and new
 *  64 x 64 rectangles inside it. */
std::vector<Rect> frameRects(int32_t zoom) {
    gMainView = MapViewState{};
    gMainView.zoom = zoom;
    // Map units per view pixel in 16.16 fixed point: zoom 4 gives 1048576, or 16 units a pixel,
    // and zoom 32 gives 131072, or 2.
    gMainView.scale = kSquare * 65536 / zoom;
    gMainView.width = kViewWidth;
    gMainView.height = kViewHeight;
    gMainView.centreX = 112 * kSquare / 2;
    gMainView.centreY = 112 * kSquare / 2;
    gMainView.centreViewX = kViewWidth / 2;
    gMainView.centreViewY = kViewHeight / 2;
    const int32_t halfW = int32_t(int64_t(kViewWidth / 2) * gMainView.scale / 65536);
    const int32_t halfH = int32_t(int64_t(kViewHeight / 2) * gMainView.scale / 65536);
    // Clamped to the map. At zoom 4 half the view's width is 254 * 16 = 4064 units, more than the
    // 3584 from centre to edge, so the whole map is in view; at zoom 32 it is 508, and left to
    // right runs from 3076 to 4092.
    gMainView.left = std::max(0, gMainView.centreX - halfW);
    gMainView.top = std::max(0, gMainView.centreY - halfH);
    gMainView.right = std::min(112 * kSquare - 1, gMainView.centreX + halfW);
    gMainView.bottom = std::min(112 * kSquare - 1, gMainView.centreY + halfH);
    gMapView = &gMainView;
    std::mt19937 random(7);
    std::vector<Rect> rects;
    // One square less than the view, so that a unit's old rectangle cannot cross the right or
    // bottom edge.
    const int32_t spanX = gMainView.right - gMainView.left - kSquare, spanY = gMainView.bottom - gMainView.top - kSquare;
    for (int i = 0; i < kUnits; ++i) {
        const int32_t x = gMainView.left + int32_t(random() % uint32_t(spanX));
        const int32_t y = gMainView.top + int32_t(random() % uint32_t(spanY));
        rects.push_back(Rect{x, y, x + kSquare, y + kSquare});
        // The same unit moved by 3 and 2 map units: its two rectangles overlap, and a frame adds
        // 1000 in all.
        rects.push_back(Rect{x + 3, y + 2, x + 3 + kSquare, y + 2 + kSquare});
    }
    return rects;
}

void BM_AddDirtyRect(benchmark::State& state) {
    const std::vector<Rect> rects = frameRects(int32_t(state.range(0)));
    for (auto _ : state) {
        gMainDirtyRects.clear();
        for (const Rect& r : rects) AddDirtyRect(r, gMainDirtyRects);
        benchmark::DoNotOptimize(gMainDirtyRects.count());
    }
    state.counters["rects"] = gMainDirtyRects.count();
}
BENCHMARK(BM_AddDirtyRect)->Arg(4)->Arg(32);

void BM_FlushMapView(benchmark::State& state) {
    if (!screen().ok) {
        state.SkipWithError("no screen");
        return;
    }
    const std::vector<Rect> rects = frameRects(int32_t(state.range(0)));
    for (auto _ : state) {
        // Refilling the list stays out of the measured time, and every flush starts from the same
        // rectangles.
        state.PauseTiming();
        gMainDirtyRects.clear();
        for (const Rect& r : rects) AddDirtyRect(r, gMainDirtyRects);
        state.ResumeTiming();
        FlushMapView(false);
    }
}
BENCHMARK(BM_FlushMapView)->Arg(4)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
