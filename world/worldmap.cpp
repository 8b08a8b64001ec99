// The grids of the loaded world that the map drawing and the game read: the tile of every square.
#include "world/worldmap.h"

#include "world/gamestate.h"
#include "world/mapstate.h"

uint8_t gLowMemory = 0;
std::vector<uint16_t> gSquareTiles;
int16_t gTileCount = 0;
int16_t gTileSide = kWorldTileSide;
std::vector<uint8_t> gTileImages;
std::vector<uint32_t> gCornerScreen;
std::vector<uint8_t> gSquareWorkBytes;
std::vector<uint8_t> gMapOverlayImage;
int16_t gMapOverlayWidth = 0;
int16_t gMapOverlayHeight = 0;

void FreeWorldGrids() {
    // Swapping with empty vectors gives the memory back, which clear() would keep.
    std::vector<uint16_t>().swap(gSquareTiles);
    std::vector<uint8_t>().swap(gTileImages);
    std::vector<uint32_t>().swap(gCornerScreen);
    std::vector<uint8_t>().swap(gSquareWorkBytes);
    std::vector<uint8_t>().swap(gMapOverlayImage);
    std::vector<uint8_t>().swap(gTerrainMap);
    std::vector<int16_t>().swap(gCornerHeights);
    gMapOverlayWidth = gMapOverlayHeight = 0;
    gTileCount = 0;
    gSquareDeposit.release();
    gSquareTeamBits.release();
}
