// The map's drawing cost: a 640x480 view's worth of terrain tiles (flat and projected) and a
// few hundred unit sprites with their shadows, beside a plain copy of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "VRK/blit.h"

namespace {

constexpr int kSquarePixels = 64;  // one map square at full zoom
constexpr int kTiles = 64;
constexpr int kSprites = 300;
constexpr int kSpriteSize = 64;
constexpr int kFramePixels = kScreenWidth * kScreenHeight;

// The buffers the blitters read and write, and the calls that draw a frame with them. The
// constructor points the global blit inputs into these vectors, so a Scene must outlive its
// drawing, and building a second one redirects the globals to it.
struct Scene {
    std::vector<Pixel> frame = std::vector<Pixel>(kFramePixels);
    std::vector<uint8_t> sheet = std::vector<uint8_t>(kTiles * kTileSize * kTileSize);
    std::vector<uint16_t> tileTable;
    std::vector<Pixel> colors = std::vector<Pixel>(256);
    EncodedSprite body, shadow;
    std::vector<BlitPoint> spritePlaces;

    Scene() {
        std::mt19937 random(1);
        for (uint8_t& t : sheet) t = static_cast<uint8_t>(random());
        for (int i = 0; i < 256; ++i) colors[i] = static_cast<Pixel>(i * 257 + 1);
        // A round unit with a ring of transparency inside, like a vehicle seen from above.
        std::vector<uint8_t> indexes(kSpriteSize * kSpriteSize, 0);
        for (int y = 0; y < kSpriteSize; ++y)
            for (int x = 0; x < kSpriteSize; ++x) {
                // The squared distance from the sprite's centre picks the shape: a disc of radius
                // 30 without the band from 12 to 15. With dx 13 and dy 0, d is 169, between 144
                // and 225, so that pixel keeps index 0.
                const int dx = x - kSpriteSize / 2, dy = y - kSpriteSize / 2, d = dx * dx + dy * dy;
                if (d < 30 * 30 && (d < 12 * 12 || d > 15 * 15))
                    indexes[y * kSpriteSize + x] = static_cast<uint8_t>(1 + random() % 255);
            }
        // Body and shadow are encoded from the same indexes, so their outlines match; only the
        // last argument differs.
        body = blitEncodeSprite(indexes.data(), kSpriteSize, kSpriteSize, true);
        shadow = blitEncodeSprite(indexes.data(), kSpriteSize, kSpriteSize, false);
        // A full-size body always fits at these places. The braces evaluate left to right, so x is
        // drawn before y and the fixed seed gives the same places on every run.
        for (int i = 0; i < kSprites; ++i)
            spritePlaces.push_back({static_cast<int32_t>(random() % (kScreenWidth - kSpriteSize)),
                                    static_cast<int32_t>(random() % (kScreenHeight - kSpriteSize))});
        gBlitTarget.pixels = frame.data();
        gBlitTarget.pitch = kScreenWidth;
        gTileBlitInput = TileBlitInput{};
        gTileBlitInput.tileSheet = sheet.data();
        gTileBlitInput.tileCount = kTiles;
        gTileBlitInput.colorsA = colors.data();
        gTileBlitInput.colorsB = colors.data();
    }

    /** Every square of the view; with relief, corners move up and down as a height map
     *  would make them, so each square is a general quadrilateral. */
    int drawTerrain(int squarePixels, bool relief) {
        // Rounded up so that a partly visible square is drawn too: 480 rows of pixels at 64 a
        // square are 7.5 squares, which gives 8, and the clip cuts the last.
        const int columns = (kScreenWidth + squarePixels - 1) / squarePixels;
        const int rows = (kScreenHeight + squarePixels - 1) / squarePixels;
        tileTable.resize(static_cast<size_t>(columns) * rows);
        for (size_t i = 0; i < tileTable.size(); ++i) tileTable[i] = static_cast<uint16_t>(i % kTiles);
        // Set on every call, because the resize above may have moved the table's storage.
        gTileBlitInput.tileTable = tileTable.data();
        // A height from -4 to 4 that depends only on the corner's own coordinates, so neighbouring
        // squares agree on the corners they share and no gaps open between them. Corner (1, 1)
        // gives 20 % 9 - 4 = -2.
        auto lift = [&](int x, int y) { return relief ? ((x * 7 + y * 13) % 9) - 4 : 0; };
        const BlitRect clip{0, 0, kScreenWidth, kScreenHeight};
        int drawn = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                gTileBlitInput.squareIndex = y * columns + x;
                const int l = x * squarePixels, t = y * squarePixels;
                const int r = l + squarePixels, b = t + squarePixels;
                const BlitPoint corners[4] = {{l, t + lift(x, y)},
                                              {r, t + lift(x + 1, y)},
                                              {r, b + lift(x + 1, y + 1)},
                                              {l, b + lift(x, y + 1)}};
                drawn += blitTexturedQuad(corners, clip, 0);
            }
        return drawn;
    }

    // Loads the global sprite input for one blit, starting from a blank one so that nothing is
    // left from the previous sprite. The size must be at least 2, since the scale divides by size
    // - 1, and the place must not be negative, since only the right and bottom edges are clipped.
    void placeSprite(const EncodedSprite& sprite, BlitPoint at, int size) {
        SpriteBlitInput& in = gSpriteBlitInput;
        in = SpriteBlitInput{};
        in.data = sprite.bytes.data();
        in.dataSize = sprite.bytes.size();
        in.sourceWidth = in.sourceHeight = kSpriteSize;
        // Source pixels per target pixel in 16.16, spreading 63 source steps over size - 1 target
        // steps. For size 32 the division gives 133186, and 31 such steps end just short of column
        // 63; the added 8 makes up for the truncation, so the last column is reached.
        in.scale = ((kSpriteSize * 65536 - 65536) / (size - 1)) + 8;
        in.rowStep = in.scale;
        in.destOffset = at.y * kScreenWidth + at.x;
        in.columns = std::min(size, kScreenWidth - at.x);  // clipped at the frame's edges
        in.rows = std::min(size, kScreenHeight - at.y);
        in.colorTable = colors.data();
        in.shadowMask = static_cast<Pixel>(0x7BEF);
    }

    // Each shadow goes down before its own body, so the body covers it. The blit calls take no
    // arguments, so placeSprite has to run before each one.
    void drawSprites(int size) {
        for (const BlitPoint& at : spritePlaces) {
            placeSprite(shadow, {at.x + 4, at.y + 4}, size);
            blitRleScaledShadow();
            placeSprite(body, at, size);
            blitRleScaled();
        }
    }
};

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<Pixel> from(kFramePixels, 1), to(kFramePixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFramePixels * sizeof(Pixel));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFramePixels * sizeof(Pixel));
}
BENCHMARK(BM_FrameMemcpy);

void BM_TerrainTiles(benchmark::State& state) {
    Scene scene;
    const int square = static_cast<int>(state.range(0));
    const bool relief = state.range(1) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.drawTerrain(square, relief));
        benchmark::ClobberMemory();
    }
    // Counted as one frame of pixels whatever the square size or relief, so the rate can be set
    // beside BM_FrameMemcpy.
    state.SetBytesProcessed(state.iterations() * kFramePixels * sizeof(Pixel));
}
// Full zoom and half zoom, flat (axis-aligned rectangles) and with relief.
BENCHMARK(BM_TerrainTiles)->Args({kSquarePixels, 0})->Args({kSquarePixels, 1})->Args({32, 0})->Args({32, 1});

void BM_Sprites(benchmark::State& state) {
    Scene scene;
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        scene.drawSprites(size);
        benchmark::ClobberMemory();
    }
    // A shadow and its body count as one item.
    state.SetItemsProcessed(state.iterations() * kSprites);
}
// Shadow and body of 300 sprites at full size, scaled down and scaled up.
BENCHMARK(BM_Sprites)->Arg(kSpriteSize)->Arg(32)->Arg(96);

void BM_FullMapPass(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        // Terrain first, as it would otherwise paint over the sprites.
        benchmark::DoNotOptimize(scene.drawTerrain(kSquarePixels, true));
        scene.drawSprites(kSpriteSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFramePixels * sizeof(Pixel));
}
BENCHMARK(BM_FullMapPass);

}  // namespace

BENCHMARK_MAIN();
