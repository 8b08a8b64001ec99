// Loading a world (a planet map) as the current map, behind the load bar.
#include "session/game/worldload.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VRK/font.h"
#include "ai/aifrontend.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/datafile.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "platform/fatalexit.h"
#include "session/mapview/mapterrain.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/scrollbar.h"
#include "world/deposits.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitlists.h"
#include "world/worldmap.h"


// May be null; otherwise setPercent calls it with the bar's position after each move.
LoadBarObserver gLoadBarObserver = nullptr;

namespace {

constexpr int kTextFont = 5;
constexpr int kLoadingPictureWidth = 640;
constexpr int kTileChunks = 8;        // tiles are read in eight chunks with a bar update before each
constexpr int kTileMapParts = 4;      // the tile map is read in four parts
// Indexed by the class byte of a tile, one bit per class: class 0 gives 1 and class 3 gives 8.
constexpr uint8_t kTerrainKinds[kTerrainClassCount] = {1, 2, 4, 8, 16, 32};

struct FileCloser {
    // unique_ptr calls this only for a pointer that is not null, so a failed open never reaches
    // CloseDataFile.
    void operator()(DataFile* file) const { CloseDataFile(file); }
};
using WorldFile = std::unique_ptr<DataFile, FileCloser>;

struct TextFree {
    // Text from LoadTextResource is released with memFree, not with delete.
    void operator()(char* text) const { memFree(text); }
};

// Reads the world file front to back; every short read or damaged field ends the program
// with the read-error exit.
class WorldReader {
public:
    // The file must stand at its start, because fPosition begins at 0 and is counted here from
    // then on. The reader does not own the file.
    WorldReader(DataFile* file, long size) : fFile(file), fSize(size) {}

    void read(void* buffer, size_t bytes) {
        // An empty read is valid: a map of one square leaves the first three parts of its tile map
        // empty. It must not reach the test below, which expects one whole item.
        if (bytes == 0) return;
        if (ReadDataFile(buffer, bytes, 1, fFile) != 1) FatalExit(kExitReadError);
        fPosition += long(bytes);
    }
    int16_t readShort() {
        uint8_t b[2];
        read(b, 2);
        // The file stores the low byte first, so bytes 0x34 0x12 give 0x1234 whatever the byte
        // order of the machine.
        return int16_t(b[0] | b[1] << 8);
    }
    void readShorts(int16_t* out, size_t count) {
        std::vector<uint8_t> bytes(count * 2);
        read(bytes.data(), bytes.size());
        for (size_t i = 0; i < count; ++i) out[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    void seek(long position) {
        // The bounds are checked here because a file seek beyond the end can succeed by itself.
        // The end position itself is allowed; a read from there then fails.
        if (position < 0 || position > fSize || SeekDataFile(fFile, position, SEEK_SET) != 0)
            FatalExit(kExitReadError);
        fPosition = position;
    }
    void skip(long bytes) { seek(fPosition + bytes); }
    long position() const { return fPosition; }
    // The product is taken in 64 bits because long may have only 32: at 30 million bytes, times
    // 100 would already overflow. An empty file counts as fully read.
    int32_t percent() const { return fSize > 0 ? int32_t(int64_t(fPosition) * 100 / fSize) : 100; }

private:
    DataFile* fFile;
    long fSize;
    long fPosition = 0;
};

bool validSide(int side) { return side >= 1 && side <= kMaxMapSide; }

SmartList* const kGameLists[] = {&gGroundCoverUnits, &gMobileUnits,    &gEffectUnits, &gBuildingUnits,
                                 &gAirEffectUnits,   &gDrawOrderUnits, &gBuildMarkers};

}  // namespace

// The terrain grid serves as the test because ReadWorldFile sizes it late, in SetMapSize, after
// the tiles and classes have been read.
bool IsWorldLoaded() { return !gTerrainMap.empty(); }

// Takes the world down from the outside in: queued work first, then the links between units, the
// id index and the lists, and the grids near the end. LoadWorld runs it before it opens the new
// file.
void ClearGameWorld() {
    // Queued work holds units: the computer players' tasks and reminders, path requests.
    ResetComputerPlayers();
    ClearPathRequests();
    // A unit owns neither its pack nor its activation list; groups go with the id index.
    for (SmartList* list : kGameLists) ReleaseUnitLinks(*list);
    gUnitsById.clear();
    ClearUnitList(gGroundCoverUnits);
    ClearUnitList(gMobileUnits);
    ClearUnitList(gEffectUnits);
    ClearUnitList(gBuildingUnits);
    ClearUnitList(gAirEffectUnits);
    ClearUnitList(gDrawOrderUnits);
    ClearUnitList(gBuildMarkers);
    ClearUnitList(gFireQueue);
    for (IndexedList& movers : gReactionMovers) movers.clear();
    gUnitsBySquare.clear();
    gSelectedUnit = nullptr;
    FreeWorldGrids();
    FreeGameScreenGrids();
    gMineralDeposits.clear();
}

namespace {

// The map overlay picture, halved in both directions with gLowMemory.
void LoadMapOverlay() {
    if (!ResourcePresent(kMapOverlayImage)) return;
    ImageResource* image = LoadImageResource(kMapOverlayImage);
    if (!image) return;
    const int step = gLowMemory ? 2 : 1;
    // Rounding up keeps the last column of an odd width: 101 pixels at step 2 give 51, and the
    // last one reads source column 50 * 2 = 100, still inside the picture.
    gMapOverlayWidth = int16_t((image->width + step - 1) / step);
    gMapOverlayHeight = int16_t((image->height + step - 1) / step);
    gMapOverlayImage.resize(size_t(gMapOverlayWidth) * size_t(gMapOverlayHeight));
    for (int y = 0; y < gMapOverlayHeight; ++y)
        for (int x = 0; x < gMapOverlayWidth; ++x)
            gMapOverlayImage[size_t(y) * gMapOverlayWidth + x] =
                image->pixels()[size_t(y * step) * size_t(image->width) + size_t(x * step)];
    memFree(image);
}

// Empties the input queue so that keys and clicks made during the load do not act on the new map.
void DiscardPendingInput() {
    while (inputPoll() != kInputNone) {
    }
}

}  // namespace

bool WorldExists(int world) {
    // The range is checked first, since an id past the last name could belong to some other
    // resource. Only the name is looked up; the world file itself is not opened.
    return world >= 0 && world <= kLastWorldNameText - kWorldNameTextBase && ResourcePresent(kWorldNameTextBase + world);
}

// The old world is cleared before the new number or file is checked, so there is no way back to
// it: a failure from here on ends the program through FatalExit.
void LoadWorld(int world) {
    gSettings.setInt(kSettingWorld, world);
    ClearGameWorld();

    DrawTarget* screen = GetLayoutRegion(0);
    if (screen) {
        DrawImageResource(kLoadingPicture, screen, kLoadingPictureWidth, false, -1, -1);
        windowDraw(screen->window);
    }

    // The file name: world numbers beyond the name resources name no world.
    const int nameId = kWorldNameTextBase + world;
    if (world < 0 || nameId > kLastWorldNameText) FatalExit(kExitNoResource);
    std::unique_ptr<char, TextFree> name(LoadTextResource(nameId));
    if (!name) FatalExit(kExitNoResource);
    WorldFile file(OpenDataFile(name.get(), "rb"));
    if (!file) FatalExit(kExitWorldFileMissing);
    DrawLoadBar bar("");
    ReadWorldFile(file.get(), &bar);
    file.reset();
    // The reader's updates show only how far the file has been read, so the full bar is set here.
    bar.setPercent(100);

    AllocateGameScreenGrids();
    DiscardPendingInput();
}

// The file holds the magic, the level count and sizes, one minimap per level, each level's tile
// map and corner heights, the tile count, the tiles, the palette and one class byte per tile. Only
// level 0 is kept; the data of further levels is skipped. The bar may be null, and the file is
// then read without progress.
void ReadWorldFile(DataFile* file, DrawLoadBar* bar) {
    if (SeekDataFile(file, 0, SEEK_END) != 0) FatalExit(kExitReadError);
    const long fileSize = TellDataFile(file);
    if (fileSize < 0 || SeekDataFile(file, 0, SEEK_SET) != 0) FatalExit(kExitReadError);
    WorldReader in(file, fileSize);
    const auto update = [&]() {
        if (bar) bar->setPercent(in.percent());
    };

    // Header and sizes: every level's size must be a real map size.
    char magic[3];
    in.read(magic, sizeof magic);
    const int16_t levels = in.readShort();
    if (std::memcmp(magic, kWorldFileMagic, sizeof magic) != 0 || levels < 1) FatalExit(kExitReadError);
    std::vector<int16_t> sizes(size_t(levels) * 2);
    in.readShorts(sizes.data(), sizes.size());
    int64_t levelData = 0;  // tile maps and corner heights of every level
    for (int level = 0; level < levels; ++level) {
        const int w = sizes[size_t(level) * 2], h = sizes[size_t(level) * 2 + 1];
        if (!validSide(w) || !validSide(h)) FatalExit(kExitReadError);
        // Two bytes for each square and each corner: a level of 112 by 112 adds 25088 + 25538 =
        // 50626 bytes.
        levelData += 2 * int64_t(w) * h + 2 * int64_t(w + 1) * (h + 1);
    }
    const int16_t width = sizes[0], height = sizes[1];
    const size_t squares = size_t(width) * size_t(height);
    const size_t corners = size_t(width + 1) * size_t(height + 1);

    // Minimap 0, and the palette read ahead from behind the tiles for the colour tables.
    std::vector<uint8_t> minimap(kWorldMinimapBytes);
    in.read(minimap.data(), minimap.size());
    const long afterMinimap = in.position();
    // Steps over the minimaps of the further levels and the tile maps and heights of all levels,
    // which puts the position at the tile count.
    const long tileCountAt = afterMinimap + long(levels - 1) * kWorldMinimapBytes + long(levelData);
    in.seek(tileCountAt);
    const int16_t tileCount = in.readShort();
    if (tileCount < 1) FatalExit(kExitReadError);
    // The seek behind this stops at the file size, so a tile count too large for the file ends the
    // load before any tile memory is allocated.
    in.skip(long(tileCount) * kWorldTileBytes);
    uint8_t palette[kWorldPaletteBytes];
    in.read(palette, sizeof palette);
    in.seek(afterMinimap);
    // Must come before the minimap is converted, which looks its colours up in gMapColorsFull.
    BuildMapColorTables(palette);
    // Both buffers are allocated elsewhere and need room for kWorldMinimapBytes 16-bit entries; if
    // either is absent, the conversion is left out.
    if (gMinimapColors && gMinimapImage) {
        for (size_t i = 0; i < minimap.size(); ++i) gMinimapColors[i] = gMapColorsFull[minimap[i]];
        std::memcpy(gMinimapImage, gMinimapColors, minimap.size() * sizeof(uint16_t));
    }
    in.skip(long(levels - 1) * kWorldMinimapBytes);
    gMapWidth = width;
    gMapHeight = height;

    // The tile map, in four parts.
    std::vector<int16_t> tiles(squares);
    for (int part = 0; part < kTileMapParts; ++part) {
        // Dividing after the multiplication leaves no gap between parts: 10 squares split at 0, 2,
        // 5, 7 and 10.
        const size_t first = squares * size_t(part) / kTileMapParts;
        const size_t last = squares * size_t(part + 1) / kTileMapParts;
        in.readShorts(tiles.data() + first, last - first);
        update();
    }
    gSquareTiles.resize(squares);
    for (size_t i = 0; i < squares; ++i) {
        // Checked while the number is still signed, so negative values are caught too. Later code
        // can then use gSquareTiles as an index into the tiles and their classes without another
        // test.
        if (tiles[i] < 0 || tiles[i] >= tileCount) FatalExit(kExitReadError);
        gSquareTiles[i] = uint16_t(tiles[i]);
    }

    // Corner heights and the drawing's work grids.
    gCornerHeights.resize(corners);
    in.readShorts(gCornerHeights.data(), corners);
    gCornerScreen.resize(corners);
    update();
    gSquareWorkBytes.assign(squares, 0);

    // The further levels, then the tiles.
    in.skip(long(levelData - 2 * int64_t(squares) - 2 * int64_t(corners)));
    // The same field was read ahead through tileCountAt. A different value here means that the two
    // ways to this position do not agree.
    if (in.readShort() != tileCount) FatalExit(kExitReadError);
    gTileCount = tileCount;
    update();
    gTileSide = int16_t(gLowMemory ? kLowMemoryTileSide : kWorldTileSide);
    LoadMapOverlay();
    const size_t tileBytes = size_t(gTileSide) * size_t(gTileSide);
    gTileImages.resize(size_t(gTileCount) * tileBytes);
    // Rounded up so that no tile is left over: 100 tiles give chunks of 13, seven full ones and a
    // last one of 9. Few tiles give fewer passes, for example five for 5 tiles.
    const int chunk = (gTileCount + kTileChunks - 1) / kTileChunks;
    std::vector<uint8_t> source(size_t(chunk) * kWorldTileBytes);
    for (int first = 0; first < gTileCount; first += chunk) {
        update();
        const int count = std::min(chunk, gTileCount - first);
        in.read(source.data(), size_t(count) * kWorldTileBytes);
        for (int t = 0; t < count; ++t) {
            const uint8_t* from = source.data() + size_t(t) * kWorldTileBytes;
            uint8_t* to = gTileImages.data() + size_t(first + t) * tileBytes;
            if (!gLowMemory) {
                std::memcpy(to, from, kWorldTileBytes);
                continue;
            }
            // Low memory keeps every second pixel of every second row: target column 3, row 1
            // comes from source column 6, row 2. The bytes are palette indexes, so neighbours
            // cannot be averaged.
            for (int y = 0; y < kLowMemoryTileSide; ++y)
                for (int x = 0; x < kLowMemoryTileSide; ++x)
                    to[y * kLowMemoryTileSide + x] = from[(2 * y) * kWorldTileSide + 2 * x];
        }
    }

    // Terrain: each tile's class becomes its terrain kind, each square takes its tile's.
    in.skip(kWorldPaletteBytes);
    std::vector<uint8_t> classes(size_t(gTileCount), 0);
    in.read(classes.data(), classes.size());
    update();
    // Has to precede the loop below, as zeroing the grids afterwards would wipe the terrain.
    SetMapSize(width, height);  // the terrain, deposit and team-seen grids, zeroed
    for (size_t i = 0; i < squares; ++i) {
        const uint8_t terrainClass = classes[gSquareTiles[i]];
        // Tested before the lookup, because a damaged class byte would read past the end of
        // kTerrainKinds.
        if (terrainClass >= kTerrainClassCount) FatalExit(kExitReadError);
        gTerrainMap[i] = kTerrainKinds[terrainClass];
    }
}

// The text argument is not used. The window is opened before its draw target is fetched, and the
// bar is drawn empty, ready for the first setPercent.
DrawLoadBar::DrawLoadBar(const char*) : Window(kLoadBarPicture) {
    fontSet(kTextFont);
    open(false);
    DrawTarget own;
    getDrawTarget(&own);
    // The track picture lies under the bar, which takes it as its background.
    DrawImageResourceAt(kLoadBarTrackImage, kBarRect.left, kBarRect.top, false, &own);
    fBar = std::make_unique<LimitedScrollbar>(*this, kBarRect, Rect{}, kLoadBarFillImage, -1, -1, -1, 0, false);
    fBar->setMaximum(kMaximum);
    fBar->draw();
    fBar->setPosition(0);
    fBar->drawThumb();
    if (fLibraryWindow > 0) windowDraw(fLibraryWindow);
}

// The scrollbar was built on a reference to this window, so it is released while the window still
// exists.
DrawLoadBar::~DrawLoadBar() { fBar.reset(); }

// Moves the bar, reports to the observer and uncovers the minimap from the left as the load goes
// on. Percentages out of range are clamped.
void DrawLoadBar::setPercent(int32_t percent) {
    fBar->setPosition(int16_t(std::clamp<int32_t>(percent, 0, kMaximum)));
    fBar->drawThumb();
    if (gLoadBarObserver) gLoadBarObserver(fBar->position());
    // The width grows with the position and reaches the whole minimap at kMinimapWholePercent; the
    // cap holds it there for higher positions.
    fMinimapColumns = std::min(fBar->position() * kMinimapSize / kMinimapWholePercent, int32_t(kMinimapSize));
    DrawTarget own;
    getDrawTarget(&own);
    // ReadWorldFile converts the minimap before its first update, so the columns shown during the
    // read belong to the new world. The copy is fMinimapColumns wide, but the source rows remain
    // kMinimapSize apart.
    if (gMinimapImage && fMinimapColumns > 0 && own.pixels)
        CopyBlockToTarget(own, kMinimapX, kMinimapY, gMinimapImage, fMinimapColumns, kMinimapSize, kMinimapSize);
    if (fLibraryWindow > 0) windowDraw(fLibraryWindow);
}
