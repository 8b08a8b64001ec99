/*
 * Builds a small drawable map on top of the world kit and takes it down again. SetUp starts the
 * headless library, opens the screen, makes the map and fills the global tile input, backdrop and
 * sight counts that the renderer reads. After that setMainView can project a view and draw the
 * terrain, and the pixel readers can look at the region, the backdrop or the window. The tile
 * input points into vectors owned by the fixture, so TearDown clears it along with the other
 * globals. The library stops after the screen's data is gone and before the world is taken down.
 */
#include "tests/session/mapview/mapkit.h"

#include <cmath>

#include "VRK/blit.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "platform/sysexit.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/mapterrain.h"
#include "session/mapview/overlaycells.h"
#include "tests/ui/uifixture.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "ui/gamescreen.h"
#include "ui/maparea.h"
#include "world/neighbours.h"
#include "world/teams.h"

/** The headless library and interface of the interface tests, started inside a world test. */
struct MapKit::Library : UiTest {
    using UiTest::addImage;
    using UiTest::openResources;
    void start() { UiTest::SetUp(); }
    void stop() { UiTest::TearDown(); }
    // The framework declares TestBody pure virtual, so it needs a body before the kit can create
    // this object itself. It is never run as a test.
    void TestBody() override {}
};

namespace {

// The palette index that fills every tile. It is not 0, whose palette entry stays black, so
// terrain differs from an empty pixel.
constexpr int kTexel = 1;

// Holds 256 entries of three bytes. Only entry 1, bytes 3 to 5, gets a colour.
std::vector<uint8_t> mapPalette() {
    std::vector<uint8_t> palette(768, 0);
    palette[3 * kTexel] = 200, palette[3 * kTexel + 1] = 160, palette[3 * kTexel + 2] = 120;
    return palette;
}

}  // namespace

MapKit::MapKit() = default;
// Defined here because Library is incomplete in the header, and destroying the unique_ptr needs
// the full type.
MapKit::~MapKit() = default;

void MapKit::SetUp() {
    WorldKit::SetUp();
    // The blink moves on with every drawn frame, so its state is saved before any frame and
    // restored in TearDown; a test's frame count then cannot affect the next one.
    fBlinkCountdown = gSelectionBlinkCountdown;
    fBlinkColour = gSelectionBlinkColor;
    fLibrary = std::make_unique<Library>();
    fLibrary->start();
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    gControlPanel.layout = 0;
    makeMap(kSide, kSide);
    AllocateGameScreenGrids();
    const std::vector<uint8_t> palette = mapPalette();
    BuildMapColorTables(palette.data());
    fTiles.assign(size_t(kTileSize) * kTileSize, kTexel);
    // One entry for each of the 64 squares, all naming tile 0, the only tile in the sheet.
    fTileTable.assign(size_t(kSide) * kSide, 0);
    gTileBlitInput = TileBlitInput{};
    gTileBlitInput.tileSheet = fTiles.data();
    gTileBlitInput.tileCount = 1;
    gTileBlitInput.tileTable = fTileTable.data();
    const DrawTarget* view = GetLayoutRegion(kRegionMapView);
    // The region's right and bottom are inclusive, hence the + 1. The backdrop gets exactly the
    // view's size.
    gControlPanel.backdropWidth = view->right - view->left + 1;
    gControlPanel.backdropHeight = view->bottom - view->top + 1;
    gControlPanel.backdrop.assign(size_t(gControlPanel.backdropWidth) * gControlPanel.backdropHeight, 0);
    for (TeamRecord& team : gTeams) team.sight_counts.assign(size_t(kSide) * kSide, 0);
}

void MapKit::TearDown() {
    FreeGameScreenGrids();
    gMainDirtyRects.clear();
    gOverlayDirtyRects.clear();
    gSquareRedrawRects.clear();
    gMainView = MapViewState{};
    // The scale is set to 0 before the copy, so both views end up without a projection.
    gMainView.scale = 0;
    gOverlayView = gMainView;
    gMapView = &gMainView;
    gControlPanel.release();
    gControlPanel.reset(0);
    gControlPanel.backdropWidth = gControlPanel.backdropHeight = 0;
    gTileBlitInput = TileBlitInput{};
    gShowOverlay = 0;
    gShowGrid = 0;
    gSpyCamShown = 0;
    gSpyCamUnit.release();
    gMapRedrawDue = 0;
    gBordersDirty = 0;
    gSelectionBlinkCountdown = fBlinkCountdown;
    gSelectionBlinkColor = fBlinkColour;
    sysRunExitHandlers();  // the service thread ends before the library
    fLibrary->stop();
    fLibrary.reset();
    WorldKit::TearDown();
}

void MapKit::addImage(int id, const std::string& picture, int hotX, int hotY) {
    fLibrary->addImage(id, picture, hotX, hotY);
}

void MapKit::openResources() { fLibrary->openResources(); }

// The world rectangle is the centre plus and minus half the view, cut to the map. With 4 world
// pixels per view pixel, a half width of 100 reaches 400 to each side of centre 256, so left
// becomes 0 and right 511, which are squares 0 to 7. The tiles are drawn last because they need
// the finished projection.
void MapKit::setMainView(int32_t zoom, int32_t tilt, int16_t centreX, int16_t centreY) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    MapViewState& v = gMainView;
    v = MapViewState{};
    SetViewProjection(v, zoom, tilt);
    v.width = int16_t(region->right - region->left + 1);
    v.height = int16_t(region->bottom - region->top + 1);
    v.clipRight = int16_t(v.width - 1);
    v.clipBottom = int16_t(v.height - 1);
    v.centreViewX = int16_t(v.width / 2);
    v.centreViewY = int16_t(v.height / 2);
    v.centreX = centreX;
    v.centreY = centreY;
    v.left = std::max<int32_t>(centreX - ((v.centreViewX * v.scale) >> 16), 0);
    v.top = std::max<int32_t>(centreY - ((v.centreViewY * v.scale) >> 16), 0);
    // Subtracting centreViewX from the width, instead of using it twice, keeps the last column of
    // an odd width.
    v.right = std::min<int32_t>(centreX + (((v.width - v.centreViewX) * v.scale) >> 16), kSide * 64 - 1);
    v.bottom = std::min<int32_t>(centreY + (((v.height - v.centreViewY) * v.scale) >> 16), kSide * 64 - 1);
    v.squareLeft = int16_t(v.left / 64);
    v.squareTop = int16_t(v.top / 64);
    v.squareRight = int16_t(v.right / 64);
    v.squareBottom = int16_t(v.bottom / 64);
    gMapView = &gMainView;
    DrawMapTiles(Rect{0, 0, kSide * 64 - 1, kSide * 64 - 1}, false);
}

uint16_t MapKit::terrainPixel(const uint16_t* table) { return table[kTexel]; }

uint16_t MapKit::viewPixel(int32_t x, int32_t y) {
    const DrawTarget* region = GetLayoutRegion(kRegionMapView);
    return region->pixels[ptrdiff_t(y) * region->pitch + x];
}

uint16_t MapKit::backdropPixel(int32_t x, int32_t y) {
    return gControlPanel.backdrop[size_t(y) * gControlPanel.backdropWidth + x];
}

// Copies the window's own buffer, which can hold pixels that have not been presented to the
// display yet.
std::vector<uint16_t> MapKit::windowPixels() {
    const Pixel* buffer = windowGetBuffer(GetScreenWindow());
    return std::vector<uint16_t>(buffer, buffer + 640 * 480);
}

void MapKit::seeEverything() {
    for (uint8_t& count : gTeams[gLocalTeam].sight_counts) count = 1;
}
