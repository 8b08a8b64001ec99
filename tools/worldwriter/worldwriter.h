/** @file worldwriter.h Writes world map files in the game's format (session/game/worldload.h):
 *  from a description of the map (size, a terrain class per square and the corner
 *  heights) it draws the tile pictures in code (textures lit by their slope, and transition
 *  tiles so that coasts and hill edges run smooth), picks each square's tile from the
 *  square and its neighbours, builds the
 *  world's palette and the minimap from the tiles, and encodes the file with one level.
 *  The default data set's world 0 ("Lupus III", 112 x 112) is described here too. Used by
 *  the data build (tools/worldwriter program) and the tests; deterministic. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using WorldBytes = std::vector<uint8_t>;

/** Terrain classes of the world file (class c is the game's terrain kind 1 << c). */
enum WorldTerrainClass : uint8_t {
    kClassLand = 0,
    kClassWater = 1,
    kClassShore = 2,
    kClassRough = 3,
    kClassFour = 4,
    kClassFive = 5,
};
constexpr int kWorldClassCount = 6;

/** Tiles of every written world: for water, shore, land and hill four textures in three
 *  lights each, the transition tiles of water into shore, shore into land and land into
 *  hill by the corners they share with the higher ground, and one tile each for classes 3-5. */
constexpr int kWorldTileCount = 4 * 4 * 3 + 3 * 16 + 3;

/** What a world is made from. */
struct WorldDescription {
    std::string name;
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> squareClass;    ///< class per square, row by row (width x height)
    std::vector<int16_t> cornerHeights;  ///< (width + 1) x (height + 1), row by row
};

/** The pieces of an encoded world, for tests that inspect or damage them. */
struct WorldContent {
    std::vector<uint16_t> squareTiles;   ///< tile per square
    std::vector<WorldBytes> tiles;       ///< 32 x 32 palette indices each
    std::vector<uint8_t> tileClasses;    ///< class per tile
    WorldBytes palette;                  ///< 768 bytes, 8-bit components
    WorldBytes minimap;                  ///< 112 x 112 palette indices
};

/** Section offsets of a one-level world file of the given size and tile count. */
struct WorldFileLayout {
    size_t sizes = 5;
    size_t minimap = 9;
    size_t tileMap = 0;
    size_t cornerHeights = 0;
    size_t tileCount = 0;
    size_t tileImages = 0;
    size_t palette = 0;
    size_t tileClasses = 0;
    size_t end = 0;
};
WorldFileLayout worldwriterLayout(int width, int height, int tileCount);

/** Tiles, palette and minimap of a description (its sizes must match). */
WorldContent worldwriterContent(const WorldDescription& world);
/** The encoded file of content for the description's size and heights. */
WorldBytes worldwriterEncode(const WorldDescription& world, const WorldContent& content);
/** worldwriterEncode of worldwriterContent. */
WorldBytes worldwriterEncode(const WorldDescription& world);
/** A flat all-land world of the size with corners at height 8 (tests). */
WorldDescription worldwriterFlatWorld(int16_t width, int16_t height);
/** World 0 of the default data set, "Lupus III": 112 x 112, two land lobes joined in the
 *  south around a bay with a strait to the northern sea, islands, bays, a lake, ridges and
 *  shallow shores, with kStartBlockCount 4 x 4 all-land blocks (kStartBlocks). */
WorldDescription worldwriterDefaultWorld();

/** Top-left squares of the default world's 4 x 4 start blocks. */
struct WorldSquare {
    int16_t x;
    int16_t y;
};
constexpr int kStartBlockCount = 8;
constexpr int kStartBlockSide = 4;
extern const WorldSquare kStartBlocks[kStartBlockCount];

/** The file the default world is written to, as the game names it (text resource 3635). */
constexpr const char* kDefaultWorldFile = "maps\\world1.wrl";

/** Writes bytes to a host path (making its folder); false on any failure. */
bool worldwriterWriteFile(const WorldBytes& bytes, const std::string& hostPath);
