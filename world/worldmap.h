/** @file worldmap.h The grids of the loaded world that the map drawing and the game read:
 *  the tile of every square, the tile pictures, the work grids of the map drawing and the
 *  optional overlay picture. The world loader of the game session fills them (with the
 *  size, terrain, corner heights and minimap of mapstate.h, gamestate.h and resources.h);
 *  FreeWorldGrids empties them at the end of a game and before the next world. Main
 *  thread only. */
#pragma once
#include <cstdint>
#include <vector>

/** Set when the machine has little memory: tiles and the overlay picture are kept at half
 *  resolution (16 x 16 tiles). */
extern uint8_t gLowMemory;
/** The memory below which gLowMemory is set. */
constexpr uint64_t kLowMemoryBytes = 16384000;

/** Tile side in the world file, and in memory with and without gLowMemory. */
constexpr int kWorldTileSide = 32;
constexpr int kLowMemoryTileSide = 16;

/** Tile index per square in row order, index x + y x gMapWidth. */
extern std::vector<uint16_t> gSquareTiles;
/** The number of tiles of the loaded world. */
extern int16_t gTileCount;
/** The side of each tile picture in gTileImages (32, or 16 with gLowMemory). */
extern int16_t gTileSide;
/** gTileCount pictures of gTileSide x gTileSide palette indices, row by row. */
extern std::vector<uint8_t> gTileImages;
/** (gMapWidth + 1) x (gMapHeight + 1) work values of the map drawing (not initialised by
 *  the loader: the drawing fills them). */
extern std::vector<uint32_t> gCornerScreen;
/** gMapWidth x gMapHeight work bytes, zeroed by the loader. */
extern std::vector<uint8_t> gSquareWorkBytes;
/** The map overlay picture's palette indices (32 pixels wide; 16 with gLowMemory), empty
 *  when the resource file has none. */
extern std::vector<uint8_t> gMapOverlayImage;
extern int16_t gMapOverlayWidth;
extern int16_t gMapOverlayHeight;

/** Frees every grid above (and the terrain, deposit and team-seen grids with the corner
 *  heights); the map size stays as it was. */
void FreeWorldGrids();
