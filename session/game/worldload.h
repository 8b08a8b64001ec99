/** @file worldload.h Loading a world (a planet map) as the current map, behind the load
 *  bar. LoadWorld clears what the previous game left in the unit lists and indexes, shows
 *  the loading picture with the load bar, reads the world file named by the world's text
 *  resource and allocates every per-square grid of the game (worldmap.h, mapstate.h). A new
 *  game and LoadGame (savedgame.h) call it. Failures end the program with a numbered fatal
 *  exit. Main thread only.
 *
 *  World file, little-endian: "DMO"; i16 level count L (1 in every file the game ships);
 *  per level i16 width, i16 height; per level a 112 x 112 minimap of palette indices; level
 *  0's tile index per square (i16, row by row) and its corner heights (i16, (w + 1) x
 *  (h + 1), row by row); i16 tile count T; T tiles of 32 x 32 palette indices; the
 *  768-byte palette; one terrain class 0-5 per tile. */
#pragma once
#include <cstdint>
#include <memory>

#include "core/datafile.h"
#include "ui/window.h"

class LimitedScrollbar;

/** Resources of the world loader. */
constexpr int32_t kWorldNameTextBase = 3635;  ///< text resource 3635 + world: the world's file name
constexpr int32_t kLastWorldNameText = 3666;  ///< the last world name resource (world 31)
constexpr int32_t kLoadingPicture = 3342;
constexpr int32_t kLoadBarPicture = 3377;
constexpr int32_t kLoadBarTrackImage = 1611;
constexpr int32_t kLoadBarFillImage = 1614;
constexpr int32_t kMapOverlayImage = 3382;

/** World file layout. */
constexpr char kWorldFileMagic[3] = {'D', 'M', 'O'};
constexpr int kWorldHeaderSize = 5;          ///< magic and level count
constexpr int kWorldMinimapBytes = 112 * 112;
constexpr int kWorldTileBytes = 32 * 32;
constexpr int kWorldPaletteBytes = 768;
constexpr int kTerrainClassCount = 6;

/** Fatal exits of the loader. */
constexpr int kExitNoMemory = 3;
constexpr int kExitNoResource = 6;
constexpr int kExitReadError = 7;
constexpr int kExitWorldFileMissing = 16;

/** Whether a world number has a world name resource (0 .. 31, and bound). */
bool WorldExists(int world);

/** Empties what a game leaves behind: every unit list (units leave their groups and packs
 *  first, so nothing keeps another alive), both indexes, the selection, the queued path
 *  requests and computer-player tasks, the deposits and every grid of the world. The world
 *  loader starts with it; a failed load and the end of a game session end with it. */
void ClearGameWorld();
/** Whether a world is loaded: the loader has given the map its terrain, and the end of the
 *  game has not cleared it yet (the view refresh draws only then). */
bool IsWorldLoaded();

/** Makes world 0-255 the current map; see the file comment. */
void LoadWorld(int world);

class DrawLoadBar;
/** Reads an opened world file into the map's grids (LoadWorld's reading share, after the
 *  previous game was cleared), moving the bar when one is given; a short read or a damaged
 *  field ends the program with kExitReadError. */
void ReadWorldFile(DataFile* file, DrawLoadBar* bar);

/** The load progress window: the bar from 0 to 100 and above it the world's minimap,
 *  uncovered from the left as loading proceeds (whole from 75 %). */
class DrawLoadBar : public Window {
public:
    /** Opens the window from picture 3377 in font 5 with the bar at 0 and draws it to the
     *  screen; the text is not shown. */
    explicit DrawLoadBar(const char* text);
    /** Deletes the bar, then closes the window. */
    ~DrawLoadBar() override;
    /** Bar position p (0-100); the left min(p x 112 / 75, 112) columns of the minimap are
     *  copied in at (24, 26) and the window is drawn to the screen. */
    void setPercent(int32_t percent);

    /** The bar (for tests). */
    const LimitedScrollbar* bar() const { return fBar.get(); }
    /** Minimap columns shown. */
    int32_t minimapColumns() const { return fMinimapColumns; }

    /** Bar rectangle and minimap place in the window. */
    static constexpr Rect kBarRect{15, 155, 145, 175};
    static constexpr int32_t kMinimapX = 24;
    static constexpr int32_t kMinimapY = 26;
    static constexpr int32_t kMaximum = 100;
    /** The percentage at which the whole minimap is shown. */
    static constexpr int32_t kMinimapWholePercent = 75;

private:
    std::unique_ptr<LimitedScrollbar> fBar;
    int32_t fMinimapColumns = 0;
};

/** What the loader reports while it runs (tests): each bar percentage set, in order. */
using LoadBarObserver = void (*)(int32_t percent);
extern LoadBarObserver gLoadBarObserver;
