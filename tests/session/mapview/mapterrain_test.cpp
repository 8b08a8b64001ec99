// The terrain layer: golden corner projections, the clipped line, grid lines at the map's
// last column and row, and fog shading of the tiles.
#include <gtest/gtest.h>

#include <cmath>

#include "VRK/blit.h"
#include "core/colortables.h"
#include "session/mapview/mapterrain.h"
#include "session/mapview/overlaycells.h"
#include "tests/session/mapview/mapkit.h"
#include "ui/controlpanel.h"
#include "ui/dirtyrects.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/worldmap.h"

namespace {

// Checks how the terrain layer turns world positions into view pixels and what it then paints. The
// first two tests call the projection and the line drawing directly, one with a view built by hand
// and one through the shared view pointer. The others work on the fixture's map: they set up a
// main view, change options or world grids, redraw, and read pixels of the control panel's
// backdrop at offsets from the projected top-left corner of the map.
MapViewState viewAt(int32_t zoom, int32_t tilt) {
    MapViewState v;
    SetViewProjection(v, zoom, tilt);
    v.centreX = 256;
    v.centreY = 256;
    v.centreViewX = 254;
    v.centreViewY = 239;
    return v;
}

TEST(MapTerrain, CornersProjectWithZoomTiltAndHeight) {
    const struct {
        int32_t zoom, tilt, x, y, height;
        int16_t px, py;
    } cases[] = {
        {4, 0, 0, 0, 0, 238, 223},
        {4, 0, 512, 512, 0, 270, 255},
        {32, 0, 0, 0, 0, 126, 111},
        {32, 0, 512, 448, 0, 382, 335},
        {4, 22, 512, 512, 100, 270, 251},
        {32, 22, 0, 512, 0, 126, 357},
        {32, 22, 512, 512, 300, 404, 312},
        {32, 22, 0, 0, 2000, -32768, -32768},   // at the view distance: divisor 1, clamped
        {32, 22, 512, 0, 2500, 32767, -32768},  // beyond it: divisor 1, clamped
    };
    for (const auto& c : cases) {
        // Zoom is the width in pixels of a square of 64 world units. At zoom 32 the corner (512,
        // 448) lies 256 and 192 units from the centre, so 128 and 96 pixels: 254 + 128 = 382 and
        // 239 + 96 = 335. At height 0, tilt 22 shortens just the vertical offset, from 128 to 118
        // pixels in the row that gives 357.
        const ProjectedCorner p = ProjectCorner(viewAt(c.zoom, c.tilt), c.x, c.y, c.height);
        EXPECT_EQ(p.x, c.px) << c.zoom << " " << c.tilt << " " << c.x << "," << c.y << " h " << c.height;
        EXPECT_EQ(p.y, c.py) << c.zoom << " " << c.tilt << " " << c.x << "," << c.y << " h " << c.height;
    }
}

TEST(MapTerrain, LinesAreClippedToTheView) {
    constexpr int kSide = 20;
    MapViewState view;
    view.clipLeft = 5;
    view.clipTop = 5;
    view.clipRight = 14;
    view.clipBottom = 14;
    // The line drawing reads its clip limits through this shared pointer, so it is borrowed for
    // the test and must be put back before the local view goes out of scope.
    MapViewState* const saved = gMapView;
    gMapView = &view;
    const struct {
        const char* what;
        int x0, y0, x1, y1;
        int drawn;                       // pixels written
        int firstX, firstY, lastX, lastY;  // the drawn ends (any order)
    } cases[] = {
        {"inside", 6, 6, 10, 6, 5, 6, 6, 10, 6},
        {"across the left edge", 0, 8, 9, 8, 5, 5, 8, 9, 8},
        {"across the right edge, reversed", 19, 9, 8, 9, 7, 8, 9, 14, 9},
        {"across top and bottom", 7, 0, 7, 19, 10, 7, 5, 7, 14},
        {"a diagonal across a corner", 0, 0, 10, 10, 6, 5, 5, 10, 10},
        {"wholly left", 0, 0, 4, 19, 0, 0, 0, 0, 0},
        {"wholly below", 0, 15, 19, 19, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<Pixel> buffer(kSide * kSide, 0);
        // Both clip limits are inclusive: the reversed line from x 19 to 8 keeps 8 to 14, which is
        // 7 pixels. The buffer is larger than the clip rectangle, so a stray pixel shows up in it.
        DrawClippedLine(buffer.data(), kSide, c.x0, c.y0, c.x1, c.y1, 7);
        int drawn = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (!buffer[size_t(y) * kSide + x]) continue;
                ++drawn;
                EXPECT_TRUE(x >= 5 && x <= 14 && y >= 5 && y <= 14) << c.what << " " << x << "," << y;
            }
        EXPECT_EQ(drawn, c.drawn) << c.what;
        if (!c.drawn) continue;
        EXPECT_EQ(buffer[size_t(c.firstY) * kSide + c.firstX], 7) << c.what;
        EXPECT_EQ(buffer[size_t(c.lastY) * kSide + c.lastX], 7) << c.what;
    }
    gMapView = saved;
}

class TerrainRedraw : public MapKit {};

TEST_F(TerrainRedraw, TheGridClosesOnePixelInsideTheLastColumnAndRow) {
    setMainView(32, 0, kSide * 32, kSide * 32);
    const ProjectedCorner corner = ProjectCorner(gMainView, 0, 0, 0);  // the map's top-left
    // The first column and row beyond the map, since a square is 32 pixels wide at zoom 32.
    const int32_t right = corner.x + kSide * 32, bottom = corner.y + kSide * 32;
    const uint16_t terrain = terrainPixel(ShadeNeutral());
    const uint16_t grid = GridLineColour(kTerrainLand);
    ASSERT_NE(terrain, grid);
    RedrawTerrain(0, 0, kSide * 64 - 1, kSide * 64 - 1);
    EXPECT_EQ(backdropPixel(right - 2, corner.y + 40), terrain) << "no grid without the option";
    // Grid lines run along the left and top edges of a square, so the last column and row need a
    // closing line. The offset 40 is 8 pixels into the second square, clear of the lines at 32 and
    // 64.
    gShowGrid = 1;
    RedrawTerrain(0, 0, kSide * 64 - 1, kSide * 64 - 1);
    EXPECT_EQ(backdropPixel(right - 1, corner.y + 40), grid);  // closing line, a pixel inside
    EXPECT_EQ(backdropPixel(right - 2, corner.y + 40), terrain);
    EXPECT_EQ(backdropPixel(right, corner.y + 40), 0);         // beyond the map: untouched
    EXPECT_EQ(backdropPixel(corner.x + 40, bottom - 1), grid);
    EXPECT_EQ(backdropPixel(corner.x + 40, bottom), 0);
    EXPECT_EQ(backdropPixel(corner.x + 32, corner.y + 40), grid);  // a square's left edge
    EXPECT_EQ(backdropPixel(corner.x + 40, corner.y + 32), grid);  // and its top edge
}

TEST_F(TerrainRedraw, FogShadesSquaresByWhatTheTeamKnows) {
    setMainView(32, 0, kSide * 32, kSide * 32);
    // Puts the left half in sight. Nothing here marks the right half as seen, so it counts as
    // never seen.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide / 2; ++x) gTeams[gLocalTeam].sight_counts[size_t(y) * kSide + x] = 1;
    gShowOverlay = 1;
    ApplyFogSetting();  // recomputes the cells and redraws the view's terrain
    const ProjectedCorner corner = ProjectCorner(gMainView, 0, 0, 0);
    EXPECT_EQ(backdropPixel(corner.x + 16, corner.y + 80), terrainPixel(ShadeNeutral()));
    // The sampled points are the middles of squares, 7 * 32 + 16 being the middle of column 7,
    // because border blending changes pixels near a square's sides.
    EXPECT_EQ(backdropPixel(corner.x + 7 * 32 + 16, corner.y + 80), terrainPixel(ShadeNeverSeen()));
    EXPECT_NE(terrainPixel(ShadeNeutral()), terrainPixel(ShadeNeverSeen()));
    EXPECT_EQ(gMapRedrawDue, 1);
    EXPECT_GT(gMainDirtyRects.count(), 0);
}

TEST_F(TerrainRedraw, TheLoadedWorldsTilesAreDrawnAtTheSideTheyWereLoadedWith) {
    // The world's grids as the loader leaves them: two tiles, texel 2 and texel 3 in
    // quarters, the squares of the left half on tile 0, of the right half on tile 1.
    std::vector<uint8_t> palette(768, 0);
    // An entry has three bytes: index 6 is the first component of entry 2 and index 10 the second
    // of entry 3, so the two texels get different colours.
    palette[3 * 2] = 40, palette[3 * 3 + 1] = 200;
    BuildMapColorTables(palette.data());
    gTileBlitInput = TileBlitInput{};
    const struct {
        const char* what;
        int16_t side;
        uint8_t reduced;
    } cases[] = {{"full tiles", 32, 0}, {"half tiles with full graphics", 16, 0}, {"full tiles, reduced graphics", 32, 1}};
    for (const auto& c : cases) {
        gTileSide = c.side;
        gTileCount = 2;
        // The tiles lie one after the other, side * side bytes each, so tile 1 starts at byte 1024
        // for side 32 and at 256 for side 16.
        gTileImages.assign(size_t(2) * c.side * c.side, 2);
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)  // tile 1: texel 3 in its right half
                gTileImages[size_t(c.side) * c.side + size_t(y) * c.side + x] = x < c.side / 2 ? 2 : 3;
        gSquareTiles.assign(size_t(kSide) * kSide, 0);
        for (int y = 0; y < kSide; ++y)
            for (int x = kSide / 2; x < kSide; ++x) gSquareTiles[size_t(y) * kSide + x] = 1;
        gReducedGraphics = c.reduced;
        setMainView(32, 0, kSide * 32, kSide * 32);
        // Pixels left from the case before could otherwise satisfy the checks.
        std::fill(gControlPanel.backdrop.begin(), gControlPanel.backdrop.end(), 0);
        RedrawTerrain(0, 0, kSide * 64 - 1, kSide * 64 - 1);
        const ProjectedCorner corner = ProjectCorner(gMainView, 0, 0, 0);
        const Pixel two = ShadeNeutral()[2], three = ShadeNeutral()[3];
        ASSERT_NE(two, three);
        EXPECT_EQ(backdropPixel(corner.x + 8, corner.y + 8), two) << c.what;           // square (0, 0)
        EXPECT_EQ(backdropPixel(corner.x + 5 * 32 + 8, corner.y + 8), two) << c.what;  // tile 1, left half
        // A tile covers the 32-pixel square whatever its side: pixel 24 falls on texel 24 of a
        // full tile and on texel 12 of a half tile, both in the right half.
        EXPECT_EQ(backdropPixel(corner.x + 5 * 32 + 24, corner.y + 8), three) << c.what;
        EXPECT_EQ(backdropPixel(corner.x + 5 * 32 + 24, corner.y + 7 * 32 + 30), three) << c.what;
        EXPECT_EQ(gTileBlitInput.tileSheet, nullptr) << "no pointer into the world's grids is kept";
        EXPECT_EQ(gTileBlitInput.tileTable, nullptr);
    }
    gReducedGraphics = 0;
    gSquareTiles.clear();
    gTileImages.clear();
    gTileCount = 0;
}

}  // namespace
