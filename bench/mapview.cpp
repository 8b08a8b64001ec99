// The map view's redraw on a 112 x 112 map: the whole view's terrain (RedrawMapView) and
// a whole-view DrawMapArea over 500 units, at zoom 4 and 32, tilt 0 and 22, beside a copy
// of one frame's pixels (the floor any redraw pays). The units are the game folder's
// tanks with their sprites, so the area pass blits them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bench/benchworld.h"
#include "VRK/blit.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "platform/syssync.h"
#include "session/mapview/mapterrain.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/maparea.h"
#include "ui/unitsprites.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"

namespace {

constexpr int16_t kSide = 112;
constexpr int kUnits = 500;

// The one world both redraw benchmarks share: window, resources, tile data, backdrop and 500
// tanks. The constructor returns early when the window or the resources fail, leaving `ok` false
// and the rest unset, so `ok` must be tested before setView or any drawing. The global tile input
// points into the vectors here, so they must not be resized afterwards.
struct World {
    World() {
        std::filesystem::current_path(QEL2_GAME_DIR);
        const std::string locks = (std::filesystem::temp_directory_path() / "qel2-bench-locks").string();
        std::filesystem::create_directories(locks);
        sysSetLockFolder(locks.c_str());
        gAppActive = 1;
        windowSetTitle("map view benchmark");
        ok = windowInit(videoInit, nullptr, 0) == kWindowInitOk &&
             BindScreenRegions(windowCreate(0, 0, kScreenWidth, kScreenHeight, 0, kWindowBackground)) == 0;
        if (!ok) return;
        InitPixelFormat();
        // The game folder's resource file: the units' sprites and colour tables.
        ok = InitResources() == kResourceOk;
        if (!ok) return;
        LoadBenchUnitTypes();
        // The tank's sprites alone are enough, since every unit created below is a tank.
        LoadUnitSprites(gUnitTypes[kTank], kTank);
        SetUpBenchComputerTeams(0, kSide);
        // All the units below belong to team 0, which is made the local player's here; the setup
        // above was asked for no computer teams.
        gTeams[0].kind = kTeamLocalHuman;
        AllocateGameScreenGrids();
        std::vector<uint8_t> palette(768);
        // Three bytes an entry: the first rises, the second falls and the third stays 0, so entry
        // 10 is 10, 245, 0.
        for (int i = 0; i < 256; ++i) palette[3 * i] = uint8_t(i), palette[3 * i + 1] = uint8_t(255 - i);
        BuildMapColorTables(palette.data());
        tiles.resize(size_t(kTileSize) * kTileSize * 4);
        for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = uint8_t(i * 7);
        table.resize(size_t(kSide) * kSide);
        // Cycles through 0 to 3, which keeps every entry below the tile count of 4.
        for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t(i % 4);
        gTileBlitInput.tileSheet = tiles.data();
        gTileBlitInput.tileCount = 4;
        gTileBlitInput.tileTable = table.data();
        const DrawTarget* view = GetLayoutRegion(kRegionMapView);
        // The region's edges are inclusive, hence the + 1; the backdrop gets one pixel for each
        // pixel of the view.
        gControlPanel.backdropWidth = view->right - view->left + 1;
        gControlPanel.backdropHeight = view->bottom - view->top + 1;
        gControlPanel.backdrop.assign(size_t(gControlPanel.backdropWidth) * gControlPanel.backdropHeight, 0);
        gShowGrid = 1;
        gRevealAll = 1;
        // A fixed seed, so each run has the same crowd. Squares run from 0 to 111, and nothing
        // here stops several units from landing on the same one.
        std::mt19937 random(11);
        for (int i = 0; i < kUnits; ++i)
            units.push_back(CreateUnit(kTank, 0, int16_t(random() % kSide), int16_t(random() % kSide), 0, 0, true));
    }
    bool ok = false;
    std::vector<uint8_t> tiles;
    std::vector<uint16_t> table;
    std::vector<SmartPointer> units;
};

// Built on the first call and kept until the program ends, so the loading is paid once and never
// inside a timed loop.
World& world() {
    static World w;
    return w;
}

/** The main view at the zoom and tilt, centred on the map. */
void setView(int32_t zoom, int32_t tilt) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    MapViewState& v = gMainView;
    // The reset has to come before SetViewProjection, or it would wipe the projection that the
    // edges below are worked out from.
    v = MapViewState{};
    SetViewProjection(v, zoom, tilt);
    v.width = int16_t(region->right - region->left + 1);
    v.height = int16_t(region->bottom - region->top + 1);
    v.clipRight = int16_t(v.width - 1);
    v.clipBottom = int16_t(v.height - 1);
    v.centreViewX = int16_t(v.width / 2);
    v.centreViewY = int16_t(v.height / 2);
    // Half of 112 squares of 64 units: 3584.
    v.centreX = kSide * 32;
    v.centreY = kSide * 32;
    // The scale is map units per view pixel in 16.16, so at a scale of 131072, for example, 100
    // view pixels reach 200 units from the centre. The result is held between 0 and 7167, the
    // map's last unit.
    v.left = std::max<int32_t>(v.centreX - ((v.centreViewX * v.scale) >> 16), 0);
    v.top = std::max<int32_t>(v.centreY - ((v.centreViewY * v.scale) >> 16), 0);
    // Takes the width left over after the centre rather than half of it, so an odd width puts its
    // extra pixel on this side.
    v.right = std::min<int32_t>(v.centreX + (((v.width - v.centreViewX) * v.scale) >> 16), kSide * 64 - 1);
    v.bottom = std::min<int32_t>(v.centreY + (((v.height - v.centreViewY) * v.scale) >> 16), kSide * 64 - 1);
    gMapView = &gMainView;
    // Draws the view's tiles once, outside the timed loops; it comes after the edges and gMapView
    // are set.
    DrawMapTiles(Rect{v.left, v.top, v.right, v.bottom}, false);
    // The area pass draws into the region's own pixels, the same ones BM_DrawMapAreaWholeView
    // clears and counts.
    gViewPixels = region->pixels;
    gViewPitch = region->pitch;
}

void BM_RedrawMapView(benchmark::State& state) {
    if (!world().ok) return state.SkipWithError("no display");
    setView(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        RedrawMapView();
        benchmark::DoNotOptimize(gControlPanel.backdrop.data());
    }
}
BENCHMARK(BM_RedrawMapView)->Args({4, 0})->Args({4, 22})->Args({32, 0})->Args({32, 22});

void BM_DrawMapAreaWholeView(benchmark::State& state) {
    if (!world().ok) return state.SkipWithError("no display");
    setView(int32_t(state.range(0)), int32_t(state.range(1)));
    // The view's right and bottom are its last units, so one is added to take them into the
    // rectangle.
    const Rect whole{gMainView.left, gMainView.top, gMainView.right + 1, gMainView.bottom + 1};
    for (auto _ : state) {
        // A new area for each iteration, so building it and releasing its layers are part of the
        // measured time.
        DrawMapArea area;
        area.drawRect(whole);
        area.releaseLayers();
        benchmark::DoNotOptimize(gViewPixels);
    }
    // One more pass into a cleared view: the pixels the units' sprites cover.
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    // Cleared row by row, because the pitch may be wider than the view and the pixels beyond it
    // are not part of it.
    for (int32_t y = 0; y <= region->bottom - region->top; ++y)
        std::fill_n(region->pixels + y * region->pitch, region->right - region->left + 1, Pixel(0));
    {
        DrawMapArea area;
        area.drawRect(whole);
        area.releaseLayers();
    }
    int64_t drawn = 0;
    // A pixel counts as drawn when it is not 0, so one painted in colour 0 is missed. The count
    // runs after the timed loop and does not affect the time.
    for (int32_t y = 0; y <= region->bottom - region->top; ++y)
        for (int32_t x = 0; x <= region->right - region->left; ++x) drawn += region->pixels[y * region->pitch + x] != 0;
    state.counters["view_pixels_drawn"] = double(drawn);
}
BENCHMARK(BM_DrawMapAreaWholeView)->Args({4, 0})->Args({4, 22})->Args({32, 0})->Args({32, 22});

void BM_FrameCopy(benchmark::State& state) {
    // The whole screen's pixels, not just the map view's, so the copy is somewhat larger than the
    // area redrawn above.
    std::vector<Pixel> from(size_t(kScreenWidth) * kScreenHeight, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(Pixel));
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_FrameCopy);

}  // namespace

BENCHMARK_MAIN();
