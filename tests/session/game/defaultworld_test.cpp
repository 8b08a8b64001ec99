// The default data set's world 0: what the writer describes, the bytes the build wrote, and
// the world loaded from the generated game folder through its own name resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "VRK/memory.h"
#include "VRK/winmain.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "session/game/worldload.h"
#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"
#include "tests/world/worldkit.h"
#include "tools/worldwriter/worldwriter.h"
#include "world/mapstate.h"
#include "world/worldmap.h"

namespace {

// Start blocks must lie further apart than this, in squares, and further than half of it, 7, from
// the map's edges.
constexpr int kProximityRange = 14;

TEST(DefaultWorld, HasLandWaterShoreHillsAndSpreadStartBlocks) {
    const WorldDescription world = worldwriterDefaultWorld();
    EXPECT_EQ(world.name, "Lupus III");
    ASSERT_EQ(world.width, 112);
    ASSERT_EQ(world.height, 112);
    int counts[kWorldClassCount] = {};
    // The class is used as an index, so each one must be below kWorldClassCount.
    for (uint8_t c : world.squareClass) ++counts[c];
    EXPECT_GT(counts[kClassLand], 0);
    EXPECT_GT(counts[kClassWater], 0);
    EXPECT_GT(counts[kClassShore], 0);
    EXPECT_GT(*std::max_element(world.cornerHeights.begin(), world.cornerHeights.end()), 40);  // hills
    // Heights belong to corners, and a row has one corner more than it has squares: 113 for a
    // width of 112.
    const int stride = world.width + 1;
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x) {
            // All four corners of a water square must be at height 0. Neighbouring squares share
            // these corners, so a shore square is level with the water along their common side.
            if (world.squareClass[size_t(y) * world.width + x] != kClassWater) continue;
            for (int cy = y; cy <= y + 1; ++cy)
                for (int cx = x; cx <= x + 1; ++cx) ASSERT_EQ(world.cornerHeights[size_t(cy) * stride + cx], 0);
        }
    ASSERT_GE(kStartBlockCount, 6);
    for (int i = 0; i < kStartBlockCount; ++i) {
        const WorldSquare a = kStartBlocks[i];
        // With a range of 14, a block starts at 8 or later and its far side, a.x +
        // kStartBlockSide, is at most 104 on a map 112 wide.
        EXPECT_GT(a.x, kProximityRange / 2);
        EXPECT_GT(a.y, kProximityRange / 2);
        EXPECT_LT(a.x + kStartBlockSide, world.width - kProximityRange / 2);
        EXPECT_LT(a.y + kStartBlockSide, world.height - kProximityRange / 2);
        for (int y = a.y; y < a.y + kStartBlockSide; ++y)
            for (int x = a.x; x < a.x + kStartBlockSide; ++x)
                EXPECT_EQ(world.squareClass[size_t(y) * world.width + x], kClassLand) << x << "," << y;
        // Starting at i + 1 compares each pair once and never a block with itself.
        for (int j = i + 1; j < kStartBlockCount; ++j) {
            const WorldSquare b = kStartBlocks[j];
            // The distance is the larger of the two offsets. Blocks 15 apart in x and level in y
            // pass, while blocks 14 apart in both fail.
            EXPECT_GT(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), kProximityRange) << i << " " << j;
        }
    }
}

TEST(DefaultWorld, LandAndWaterShareTheMapOnSeveralLandMasses) {
    const WorldDescription world = worldwriterDefaultWorld();
    const int squares = world.width * world.height;
    int water = 0;
    for (uint8_t c : world.squareClass) water += c == kClassWater;
    // Multiplying by four avoids a rounded division. Of 12544 squares, water must cover from 3136
    // to 9408, a quarter to three quarters; the rest of the map then keeps the same limits.
    EXPECT_GE(water * 4, squares);
    EXPECT_LE(water * 4, squares * 3);
    EXPECT_GE((squares - water) * 4, squares);
    EXPECT_LE((squares - water) * 4, squares * 3);
    // Land masses: squares that are not water, joined through their four sides.
    std::vector<int> mass(size_t(squares), -1);
    int masses = 0;
    for (int start = 0; start < squares; ++start) {
        if (world.squareClass[size_t(start)] == kClassWater || mass[size_t(start)] >= 0) continue;
        // Fills one land mass from its first unvisited square, using a list as a stack in place of
        // recursion. A square gets its number when it is pushed, so it cannot be pushed twice.
        std::vector<int> open = {start};
        mass[size_t(start)] = masses;
        while (!open.empty()) {
            const int at = open.back();
            open.pop_back();
            const int x = at % world.width, y = at / world.width;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                // Checked before the index is formed: a column of -1 would otherwise name the last
                // square of the row above and join masses across the map's edge.
                if (nx < 0 || ny < 0 || nx >= world.width || ny >= world.height) continue;
                const int next = ny * world.width + nx;
                if (world.squareClass[size_t(next)] == kClassWater || mass[size_t(next)] >= 0) continue;
                mass[size_t(next)] = masses;
                open.push_back(next);
            }
        }
        ++masses;
    }
    EXPECT_GE(masses, 2);
}

TEST(DefaultWorld, TilesMeetTheirNeighboursWithoutSeams) {
    const WorldDescription world = worldwriterDefaultWorld();
    const WorldContent content = worldwriterContent(world);
    // Subtracting kFirstRamp from a tile's colour leaves a number whose quotient by 16 is the
    // texture and whose remainder is the shade. Colour 37 gives 21, which is texture 1, shade 5.
    constexpr int kSide = 32, kFirstRamp = 16, kRamp = 16;
    const auto pixel = [&](int square, int x, int y) {
        return int(content.tiles[content.squareTiles[size_t(square)]][size_t(y * kSide + x)]) - kFirstRamp;
    };
    int edges = 0, seams = 0;
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x)
            for (int across = 0; across < 2; ++across) {
                const int a = y * world.width + x;
                // Each square is compared with its right neighbour, then with the one below, so
                // every inner edge is visited once. The last column and row have no such
                // neighbour.
                if (across ? y + 1 >= world.height : x + 1 >= world.width) continue;
                const int b = across ? a + world.width : a + 1;
                // Two squares that use the same tile are not compared and do not count as an edge.
                if (content.squareTiles[size_t(a)] == content.squareTiles[size_t(b)]) continue;
                ++edges;
                // the texture right at the edge, and the mean shade of a band four pixels deep
                // on each side (the grain varies from pixel to pixel)
                constexpr int kBand = 4;
                int otherTexture = 0, shadeA = 0, shadeB = 0, sameTexture = 0;
                for (int i = 0; i < kSide; ++i) {
                    // The two pixels that face each other over the edge: the last column or row of
                    // a against the first of b.
                    const int pa = across ? pixel(a, i, kSide - 1) : pixel(a, kSide - 1, i);
                    const int pb = across ? pixel(b, i, 0) : pixel(b, 0, i);
                    // Shades of different textures cannot be compared, so this position counts as
                    // a mismatch and its band is left out.
                    if (pa / kRamp != pb / kRamp) {
                        ++otherTexture;
                        continue;
                    }
                    for (int d = 0; d < kBand; ++d) {
                        const int qa = across ? pixel(a, i, kSide - 1 - d) : pixel(a, kSide - 1 - d, i);
                        const int qb = across ? pixel(b, i, d) : pixel(b, d, i);
                        // Deeper pixels count just when both still have the texture found at the
                        // edge; otherwise a change of texture inside a tile would distort the
                        // sums.
                        if (qa / kRamp != pa / kRamp || qb / kRamp != pa / kRamp) continue;
                        ++sameTexture;
                        shadeA += qa % kRamp;
                        shadeB += qb % kRamp;
                    }
                }
                // A seam is more than 4 of the 32 facing pixels with different textures, or mean
                // shades more than 1.5 apart. With all 128 pairs compared (32 by 4), the sums may
                // differ by 192, and 193 is a seam.
                const bool seam = otherTexture > 4 || (sameTexture > 0 && std::abs(shadeA - shadeB) > 3 * sameTexture / 2);
                if (seam) {
                    ++seams;
                    ADD_FAILURE() << "seam between squares " << a << " and " << b << ": " << otherTexture
                                  << " pixels of another texture, shades " << shadeA << " and " << shadeB;
                }
                // Stops after the eleventh seam, so that a badly broken map does not flood the
                // log.
                if (seams > 10) return;
            }
    // Shows that the loops really compared edges; without it a map made of one repeated tile would
    // pass.
    EXPECT_GT(edges, 1000);
}

// TheBuildWroteTheDefaultWorldAndItsResources compares the built file with a fresh encoding, which
// works only if equal calls give equal bytes.
TEST(DefaultWorld, TheWriterIsDeterministic) {
    EXPECT_EQ(worldwriterEncode(worldwriterDefaultWorld()), worldwriterEncode(worldwriterDefaultWorld()));
}

// Gives each test its own copy of the generated resource file and world 0. The copies are in place
// before InitResources is called.
class GeneratedWorld : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        fScratch = std::make_unique<ScratchDir>();
        namespace fs = std::filesystem;
        const fs::path game(testPath("QEL2_TEST_GAME_DIR"));
        fs::create_directories(fs::path(fScratch->path()) / "maps");
        fs::copy_file(game / "qel2.res", fs::path(fScratch->path()) / "qel2.res");
        fs::copy_file(game / "maps" / "world1.wrl", fs::path(fScratch->path()) / "maps" / "world1.wrl");
        gAppActive = 1;
        InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
        ASSERT_EQ(InitResources(), kResourceOk);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the world and the resources are let go before the folder that
        // holds their files.
        ClearGameWorld();
        CloseResources();
        fScratch.reset();
        WorldKit::TearDown();
    }
    std::unique_ptr<ScratchDir> fScratch;
    ExitCatcher fExits;
};

TEST_F(GeneratedWorld, TheBuildWroteTheDefaultWorldAndItsResources) {
    const std::string written = fScratch->read("maps/world1.wrl");
    const WorldBytes expected = worldwriterEncode(worldwriterDefaultWorld());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
    EXPECT_TRUE(written == std::string(expected.begin(), expected.end()));
    char* name = LoadTextResource(kWorldNameTextBase);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, kDefaultWorldFile);
    // The text belongs to the caller and is released with memFree.
    memFree(name);
    for (int id : {kLoadingPicture, kLoadBarPicture, kLoadBarTrackImage, kLoadBarFillImage})
        EXPECT_TRUE(ResourcePresent(id)) << id;
}

TEST_F(GeneratedWorld, WorldZeroLoadsFromTheGameFolder) {
    LoadWorld(0);
    EXPECT_EQ(gMapWidth, 112);
    EXPECT_EQ(gMapHeight, 112);
    const WorldSquare block = kStartBlocks[0];
    // The map is stored row by row, so square (x, y) is at y * 112 + x. The first start block must
    // be land and the corner square 0 water, which also shows that the classes arrived as terrain.
    EXPECT_EQ(gTerrainMap[size_t(block.y) * 112 + block.x], kTerrainLand);
    EXPECT_EQ(gTerrainMap[0], kTerrainWater);
}

}  // namespace
