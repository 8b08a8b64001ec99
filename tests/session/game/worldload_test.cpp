// Loading a world file: the grids it builds, the load bar's progress, the clearing of the
// previous game and the exits of damaged or missing worlds.
#include <gtest/gtest.h>

#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "session/mapview/mapterrain.h"
#include "session/game/worldload.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/session/sessionkit.h"
#include "world/deposits.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/worldmap.h"

namespace {

class WorldLoading : public SessionKit {};

// recordPercent gets nothing but the percentage, so the reports are gathered in a global, which a
// test must clear before it loads.
std::vector<int32_t> gPercents;
void recordPercent(int32_t percent) { gPercents.push_back(percent); }

TEST_F(WorldLoading, BuildsTheGridsOfTheWrittenWorld) {
    const WorldDescription world = worldwriterDefaultWorld();
    const WorldContent content = worldwriterContent(world);
    writeWorld(worldwriterEncode(world, content));
    // Starts from another number, so the 0 read back below shows that LoadWorld stores the world
    // it was asked for.
    gSettings.setInt(kSettingWorld, 5);
    LoadWorld(0);

    EXPECT_EQ(gSettings.getInt(kSettingWorld), 0);
    ASSERT_EQ(gMapWidth, 112);
    ASSERT_EQ(gMapHeight, 112);
    EXPECT_EQ(gTileCount, int16_t(content.tiles.size()));
    EXPECT_EQ(gTileSide, 32);
    EXPECT_EQ(gSquareTiles, content.squareTiles);
    EXPECT_EQ(gCornerHeights, world.cornerHeights);
    // Corners outnumber squares by one in each direction: 112 squares in a row have 113 corners.
    EXPECT_EQ(gCornerScreen.size(), size_t(113 * 113));
    EXPECT_EQ(gSquareWorkBytes, std::vector<uint8_t>(112 * 112, 0));
    // The terrain map holds one bit per class instead of the class number, so class 2 is stored as
    // 4.
    for (size_t i = 0; i < gSquareTiles.size(); ++i)
        ASSERT_EQ(gTerrainMap[i], 1 << world.squareClass[i]) << "square " << i;
    // Tiles lie one after another, 32 x 32 = 1024 bytes each, so tile 3 starts at byte 3072.
    for (size_t t = 0; t < content.tiles.size(); ++t)
        ASSERT_TRUE(std::equal(content.tiles[t].begin(), content.tiles[t].end(), gTileImages.begin() + t * 1024));
    for (size_t i = 0; i < content.minimap.size(); ++i) {
        // A minimap byte is a palette index, and each palette entry takes three bytes: colour 10
        // is read from bytes 30 to 32.
        const int c = content.minimap[i];
        ASSERT_EQ(gMinimapColors[i], PixelFromRgb(content.palette[3 * c], content.palette[3 * c + 1],
                                                  content.palette[3 * c + 2]));
        ASSERT_EQ(gMinimapImage[i], gMinimapColors[i]);
    }
    EXPECT_EQ(gSquareDeposit.width(), 112);
    EXPECT_EQ(gSquareTeamBits.height(), 112);
    EXPECT_EQ(gProjectedCorners.size(), size_t(113 * 113));  // the map view's grids for this map
    EXPECT_TRUE(gMapOverlayImage.empty());  // the kit's resource file has no overlay picture
}

TEST_F(WorldLoading, LowMemoryKeepsEverySecondPixelOfTheTiles) {
    const WorldDescription world = worldwriterFlatWorld(9, 7);
    const WorldContent content = worldwriterContent(world);
    writeWorld(worldwriterEncode(world, content));
    // Must be set before the load, which picks the tile side, and is cleared right after it so
    // that later loads use full tiles.
    gLowMemory = 1;
    LoadWorld(0);
    gLowMemory = 0;
    EXPECT_EQ(gTileSide, 16);
    ASSERT_EQ(gTileImages.size(), content.tiles.size() * 256);
    // Both coordinates are doubled in the source tile: pixel (3, 5) of the small tile, at offset 5
    // * 16 + 3 = 83, comes from (6, 10), at offset 10 * 32 + 6 = 326.
    for (size_t t = 0; t < content.tiles.size(); ++t)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(gTileImages[t * 256 + size_t(y) * 16 + x], content.tiles[t][size_t(2 * y) * 32 + 2 * x]);
}

TEST_F(WorldLoading, TheBarNeverGoesBackAndEndsAtAHundred) {
    gPercents.clear();
    gLoadBarObserver = recordPercent;
    loadFlatWorld(40, 30);
    // An assertion, because front() and back() below need a list that is not empty. Equal reports
    // in a row still count as sorted.
    ASSERT_GE(gPercents.size(), size_t(8));
    EXPECT_TRUE(std::is_sorted(gPercents.begin(), gPercents.end()));
    EXPECT_GT(gPercents.front(), 0);
    EXPECT_EQ(gPercents.back(), 100);
}

TEST_F(WorldLoading, NothingOfThePreviousGameSurvives) {
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    place(kPowerPlant, kKitGreen, 6, 6);
    AddMineralDeposit(kDepositMaterial, 8, 8, 5);
    gSelectedUnit = tank;
    // Holds a reference across the load, because tank->id is still read after the game has dropped
    // the unit.
    const SmartPointer held(tank);
    // The new map is smaller but still contains (3, 3) and (8, 8), so the empty results below come
    // from clearing and not from squares that no longer exist.
    loadFlatWorld(20, 10);
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits,
                                  &gAirEffectUnits, &gDrawOrderUnits})
        EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(gUnitsById.findUnit(tank->id), nullptr);
    EXPECT_EQ(gUnitsBySquare.findUnitsAt(3, 3), nullptr);
    EXPECT_TRUE(gSelectedUnit.isNull());
    EXPECT_EQ(gMineralDeposits.count(), 0);
    EXPECT_EQ(gSquareDeposit[8][8], 0);
    EXPECT_EQ(gMapWidth, 20);
    EXPECT_EQ(gMapHeight, 10);
}

/** A damaged copy of a 6 x 5 flat world, and the exit it must end in. */
struct Damage {
    const char* what;
    void (*damage)(WorldBytes& bytes, const WorldFileLayout& layout);
    int exitCode;
};

// Writes the low byte first, as the world file stores its numbers: 113 becomes 71 00 in
// hexadecimal, and -1 becomes FF FF.
void put16(WorldBytes& bytes, size_t at, int value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

// Each row breaks one thing, either by overwriting a field or by cutting the bytes short inside a
// section. Tile indices take two bytes, so 2 * 7 is the entry of square 7, and kWorldTileCount is
// the first index past the last tile. The terrain class row reads the first square's tile index to
// find the class byte to spoil. The last row announces two levels while the data holds one.
const Damage kDamages[] = {
    {"bad magic", [](WorldBytes& b, const WorldFileLayout&) { b[1] = 'X'; }, 7},
    {"no levels", [](WorldBytes& b, const WorldFileLayout&) { put16(b, 3, 0); }, 7},
    {"width 0", [](WorldBytes& b, const WorldFileLayout& l) { put16(b, l.sizes, 0); }, 7},
    {"width 113", [](WorldBytes& b, const WorldFileLayout& l) { put16(b, l.sizes, 113); }, 7},
    {"height -1", [](WorldBytes& b, const WorldFileLayout& l) { put16(b, l.sizes + 2, -1); }, 7},
    {"no tiles", [](WorldBytes& b, const WorldFileLayout& l) { put16(b, l.tileCount, 0); }, 7},
    {"tile index T", [](WorldBytes& b, const WorldFileLayout& l) { put16(b, l.tileMap + 2 * 7, kWorldTileCount); }, 7},
    {"negative tile index", [](WorldBytes& b, const WorldFileLayout& l) { put16(b, l.tileMap, -1); }, 7},
    {"terrain class 6",  // on the tile of the first square
     [](WorldBytes& b, const WorldFileLayout& l) { b[l.tileClasses + (b[l.tileMap] | b[l.tileMap + 1] << 8)] = 6; }, 7},
    {"cut in the header", [](WorldBytes& b, const WorldFileLayout&) { b.resize(4); }, 7},
    {"cut in the sizes", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.sizes + 3); }, 7},
    {"cut in the minimap", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.minimap + 100); }, 7},
    {"cut in the tile map", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.tileMap + 9); }, 7},
    {"cut in the heights", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.cornerHeights + 11); }, 7},
    {"cut in the tile count", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.tileCount + 1); }, 7},
    {"cut in the tiles", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.tileImages + 2000); }, 7},
    {"cut in the palette", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.palette + 700); }, 7},
    {"cut in the terrain classes", [](WorldBytes& b, const WorldFileLayout& l) { b.resize(l.tileClasses + 3); }, 7},
    {"a second level past the end", [](WorldBytes& b, const WorldFileLayout&) { put16(b, 3, 2); }, 7},
};

TEST_F(WorldLoading, DamagedWorldFilesEndTheProgram) {
    const WorldDescription world = worldwriterFlatWorld(6, 5);
    const WorldContent content = worldwriterContent(world);
    const WorldFileLayout layout = worldwriterLayout(6, 5, int(content.tiles.size()));
    const WorldBytes good = worldwriterEncode(world, content);
    // The damages are aimed by offsets from the layout, so it must agree with what the encoder
    // wrote. The tile count is checked too, because one row uses it as the first invalid index.
    ASSERT_EQ(good.size(), layout.end);
    ASSERT_EQ(content.tiles.size(), size_t(kWorldTileCount));
    for (const Damage& d : kDamages) {
        WorldBytes bytes = good;
        d.damage(bytes, layout);
        writeWorld(bytes);
        EXPECT_EQ(loadWorldExitCode(0), d.exitCode) << d.what;
    }
    // The undamaged bytes load last, with -1 meaning that the program did not exit. This ties the
    // exits above to the damage alone.
    writeWorld(good);
    EXPECT_EQ(loadWorldExitCode(0), -1);
}

// A world without a name exits with 6 and a named world without its file with 16, both distinct
// from the 7 of a damaged file.
TEST_F(WorldLoading, AWorldWithoutNameOrFileEndsTheProgram) {
    EXPECT_EQ(loadWorldExitCode(3), 6);    // no name resource for world 3
    EXPECT_EQ(loadWorldExitCode(200), 6);  // beyond the name resources
    EXPECT_EQ(loadWorldExitCode(0), 16);   // world 0's file is not there
}

// No world file is written here, so the answer for world 0 rests on its name alone; loading it in
// this state would end with 16.
TEST_F(WorldLoading, OnlyNamedWorldsExist) {
    EXPECT_TRUE(WorldExists(0));
    EXPECT_FALSE(WorldExists(1));
    EXPECT_FALSE(WorldExists(32));
    EXPECT_FALSE(WorldExists(-1));
}

}  // namespace
