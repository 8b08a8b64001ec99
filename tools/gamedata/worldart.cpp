#include "tools/gamedata/worldart.h"

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/worldwriter/worldwriter.h"

namespace {

// Indices of the game's palette (a 6 x 6 x 6 colour cube, red major, then greys).
constexpr uint8_t cube(int r, int g, int b) { return ArtCube(r, g, b); }
constexpr uint8_t kInk = 216;
constexpr uint8_t kDarkGrey = 224;
constexpr uint8_t kGrey = 236;
constexpr uint8_t kLightGrey = 248;
constexpr uint8_t kYellow = cube(5, 5, 0);
constexpr uint8_t kOrange = cube(5, 3, 0);
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kWorldLoadingPicture = 3342;
constexpr int kLoadBarPicture = 3377;
constexpr int kLoadBarTrack = 1611;
constexpr int kLoadBarFill = 1614;
constexpr int kWorldZeroName = WORLD_S + 1;


}  // namespace

void gamedataDrawWorldMap(Picture& p, int x, int y, int side) {
    const WorldContent world = worldwriterContent(worldwriterDefaultWorld());
    constexpr int kMinimap = 112;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int c = world.minimap[size_t(j * kMinimap / side) * kMinimap + size_t(i * kMinimap / side)];
            p.set(x + i, y + j, ArtNearestIndex(world.palette[size_t(c) * 3], world.palette[size_t(c) * 3 + 1],
                                                world.palette[size_t(c) * 3 + 2]));
        }
    p.bevel(x - 2, y - 2, side + 4, side + 4, 2, ArtCube(1, 1, 2), ArtCube(0, 0, 1), true);
}


void gamedataAddWorldResources(ResourceFileWriter& w, const Bytes& palette) {
    w.addText(kResourceNameTable[kWorldZeroName], kDefaultWorldFile);

    // The loading picture: a dark sky with the world's planet, and its map.
    Picture loading(kScreenW, kScreenH, cube(0, 0, 1));
    constexpr int kPlanetX = 320, kPlanetY = 200, kPlanetR = 120;
    for (int y = 0; y < kScreenH; ++y) {
        for (int x = 0; x < kScreenW; ++x) {
            const int dx = x - kPlanetX, dy = y - kPlanetY;
            const int d2 = dx * dx + dy * dy;
            if (d2 < kPlanetR * kPlanetR) loading.px[size_t(y) * kScreenW + x] = dx + dy < -40 ? cube(1, 3, 1) : cube(0, 2, 1);
            else if ((x * 7 + y * 13) % 211 == 0) loading.px[size_t(y) * kScreenW + x] = kLightGrey;  // stars
        }
    }
    gamedataDrawWorldMap(loading, kPlanetX - 84, kPlanetY - 84, 168);
    loading.bevel(8, 8, kScreenW - 16, kScreenH - 16, 1, kOrange, kYellow, false);
    w.addPicture(kResourceNameTable[kWorldLoadingPicture], 0, 0, kScreenW, kScreenH, palette, loading.px);

    // The load bar's window: a bevelled panel with a sunken frame for the minimap above the bar.
    Picture window(kLoadBarWindowWidth, kLoadBarWindowHeight, kGrey);
    window.bevel(0, 0, kLoadBarWindowWidth, kLoadBarWindowHeight, 1, kLightGrey, kInk, false);
    window.bevel(1, 1, kLoadBarWindowWidth - 2, kLoadBarWindowHeight - 2, 1, kLightGrey, kDarkGrey, false);
    window.fill(24, 26, 112, 112, kInk);
    window.bevel(23, 25, 114, 114, 1, kDarkGrey, kLightGrey, false);
    w.addPicture(kResourceNameTable[kLoadBarPicture], 0, 0, kLoadBarWindowWidth, kLoadBarWindowHeight, palette,
                 window.px);

    // The bar's track (sunken) and its fill (a yellow band).
    Picture track(kLoadBarImageWidth, kLoadBarImageHeight, kInk);
    track.bevel(0, 0, kLoadBarImageWidth, kLoadBarImageHeight, 1, kDarkGrey, kLightGrey, false);
    w.addImage(kResourceNameTable[kLoadBarTrack], track.w, track.h, 0, 0, 0, track.px);
    Picture fill(kLoadBarImageWidth, kLoadBarImageHeight, kYellow);
    fill.bevel(0, 0, kLoadBarImageWidth, kLoadBarImageHeight, 1, cube(5, 5, 3), kOrange, false);
    fill.px[0] = 0;  // the colour key: only the corner is left out of the fill
    w.addImage(kResourceNameTable[kLoadBarFill], fill.w, fill.h, 0, 0, 0, fill.px);
}
