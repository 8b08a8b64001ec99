#include "tools/worldwriter/worldwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kTileSide = 32;
constexpr int kTileBytes = kTileSide * kTileSide;
constexpr int kMinimapSide = 112;
constexpr int kPaletteEntries = 256;
constexpr int kRampLength = 16;
constexpr int kBaseShade = 7;  // the middle of a ramp, where a texture's base colour lies

// Palette ramps of 16 shades each from index 16, darkest first.
constexpr int kFirstRamp = 16;
struct Ramp {
    uint8_t r, g, b;     // the darkest shade
    uint8_t dr, dg, db;  // added per shade
};
enum RampName : int { kRampWater, kRampSand, kRampGrass, kRampRock, kRampRough, kRampFour, kRampFive, kRampFoam };
constexpr Ramp kRamps[] = {
    {8, 34, 70, 4, 6, 8},       // water: deep blue to light blue
    {120, 100, 60, 7, 7, 5},    // sand and shallows
    {22, 56, 14, 5, 7, 3},      // grass
    {64, 58, 50, 8, 8, 7},      // rock of the hills
    {70, 50, 28, 6, 5, 3},      // rough ground
    {80, 80, 80, 8, 8, 8},      // class 4
    {100, 36, 26, 8, 3, 2},     // class 5
    {150, 180, 190, 7, 5, 4},   // foam
};
constexpr int kRampCount = sizeof kRamps / sizeof kRamps[0];

// Terrain levels from low to high: each level's squares blend into the next level's texture
// at the corners they share with it.
enum Level : int { kLevelWater, kLevelShore, kLevelLand, kLevelHill, kLevelCount };
constexpr int kVariants = 4;  // textures of one level, picked per square
constexpr int kShades = 3;    // land and hill tiles lit by their slope: facing away, flat, facing the light
constexpr int kMasks = 16;    // which corners blend into the next level (1 north-west, 2 north-east, 4 south-east, 8 south-west)
// Tile numbers: the plain tiles of every level, variant and shade; the transition tiles of
// levels 0-2 by corner mask; then one plain tile for each of the classes 3-5.
constexpr int kPlainTiles = kLevelCount * kVariants * kShades;
constexpr int kTransitionTiles = (kLevelCount - 1) * kMasks;
constexpr int kOtherClassTiles = 3;
static_assert(kPlainTiles + kTransitionTiles + kOtherClassTiles == kWorldTileCount);
int plainTile(int level, int variant, int shade) { return (level * kVariants + variant) * kShades + shade; }
int transitionTile(int level, int mask) { return kPlainTiles + level * kMasks + mask; }
int otherClassTile(int c) { return kPlainTiles + kTransitionTiles + (c - kClassRough); }
// Average corner height from which a land square with land all round is hill.
constexpr int kHillHeight = 30;

uint8_t rampIndex(int ramp, int shade) {
    return uint8_t(kFirstRamp + ramp * kRampLength + std::clamp(shade, 0, kRampLength - 1));
}

// A small integer hash: the grain of a tile's pixels.
uint32_t mix(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

WorldBytes palette() {
    WorldBytes p(size_t(kPaletteEntries) * 3, 0);
    for (int ramp = 0; ramp < kRampCount; ++ramp) {
        const Ramp& r = kRamps[ramp];
        for (int shade = 0; shade < kRampLength; ++shade) {
            const size_t at = size_t(rampIndex(ramp, shade)) * 3;
            p[at] = uint8_t(std::min(255, r.r + r.dr * shade));
            p[at + 1] = uint8_t(std::min(255, r.g + r.dg * shade));
            p[at + 2] = uint8_t(std::min(255, r.b + r.db * shade));
        }
    }
    return p;
}

constexpr double kTau = 6.283185307179586;

/** A smooth wobble that repeats every tile in both directions, so that shapes drawn with it
 *  meet across tile edges. */
double wobble(double u, double v) {
    return 0.045 * std::sin(kTau * (2 * u + v)) + 0.035 * std::sin(kTau * (3 * v - u) + 1.3) +
           0.02 * std::sin(kTau * (5 * u + 4 * v) + 0.4);
}

/** A texture's ramp and shade at a pixel. */
struct Texel {
    int ramp;
    int shade;
};

Texel texture(int level, int variant, int x, int y) {
    const uint32_t h = mix(uint32_t(level * 16 + variant), uint32_t(x), uint32_t(y));
    const double u = (x + 0.5) / kTileSide, v = (y + 0.5) / kTileSide;
    switch (level) {
        case kLevelWater: {
            // waves: long crests that repeat every tile (the same in every texture, so that
            // they run on across the squares), broken by the grain
            const double wave = std::sin(kTau * (u + 2 * v)) + 0.6 * std::sin(kTau * (3 * u - v));
            return {kRampWater, 5 + int(std::lround(wave)) + int(h % 2)};
        }
        case kLevelShore: {
            int shade = kBaseShade + int(h % 3) - 1;
            if (h % 37 == 0) shade -= 3;  // a pebble
            if (h % 53 == 1) shade += 3;  // a shell
            shade += int(std::lround(1.2 * std::sin(kTau * (u - v))));  // ripples left by the tide
            return {kRampSand, shade};
        }
        case kLevelLand: {
            int shade = kBaseShade + int(h % 4) - 2;
            const uint32_t tuft = mix(5u, uint32_t(x / 3), uint32_t(y / 3));
            if (tuft % 5 == 0) shade -= 1;  // dark tufts
            if (tuft % 5 == 1) shade += 1;  // dry patches
            if (h % 97 == 0) return {kRampSand, 12};  // a flower
            return {kRampGrass, shade};
        }
        default: {
            int shade = kBaseShade + int(h % 4) - 2;
            const double crack = std::fabs(std::sin(kTau * (u * 2 + v)) - 0.3);  // runs on across the squares
            if (crack < 0.03) shade -= 3;
            const uint32_t stone = mix(7u, uint32_t(x / 4), uint32_t(y / 4)) % 6;
            if (stone == 0) shade += 1;  // stones
            if (stone == 1) shade -= 1;
            return {kRampRock, shade};
        }
    }
}

WorldBytes plainTileImage(int level, int variant, int shade) {
    WorldBytes pixels(kTileBytes);
    const int light = level >= kLevelLand ? shade - 1 : 0;
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x) {
            const Texel t = texture(level, variant, x, y);
            // the light on every other pixel: half a shade per step, so that a lit square beside
            // one in shadow differs by a shade
            pixels[size_t(y) * kTileSide + x] = rampIndex(t.ramp, t.shade + ((x + y) % 2 ? light : 0));
        }
    return pixels;
}

/** How far a pixel (u, v in 0..1) lies inside the next level's part of a transition tile:
 *  discs around the marked corners and bands along edges whose corners are both marked, with
 *  a wobbling rim. Above 0 inside. */
double blend(int mask, double u, double v) {
    constexpr double kReach = 0.42;
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    double inside = -1;
    for (int k = 0; k < 4; ++k) {
        if (!(mask & (1 << k))) continue;
        const double du = u - corners[k][0], dv = v - corners[k][1];
        inside = std::max(inside, kReach - std::sqrt(du * du + dv * dv));
        const int next = (k + 1) % 4;
        if (mask & (1 << next)) {  // the edge from corner k to the next one
            const double d = k == 0 ? v : k == 1 ? 1 - u : k == 2 ? 1 - v : u;
            inside = std::max(inside, kReach - d);
        }
    }
    return inside + wobble(u, v);
}

WorldBytes transitionTileImage(int level, int mask) {
    WorldBytes pixels(kTileBytes);
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x) {
            const double u = (x + 0.5) / kTileSide, v = (y + 0.5) / kTileSide;
            const double inside = blend(mask, u, v);
            Texel t = inside > 0 ? texture(level + 1, 0, x, y) : texture(level, 0, x, y);
            constexpr double kRim = 0.06;
            if (inside <= 0 && inside > -kRim) {
                // the rim below the higher ground: foam on water, wet sand, shade under the rocks
                if (level == kLevelWater) t = {kRampFoam, 9 + int(mix(uint32_t(x), uint32_t(y), 7u) % 3)};
                else t.shade -= 3;
            } else if (inside > 0 && inside < kRim / 2 && level == kLevelShore) {
                t.shade -= 2;  // the grass's edge
            }
            pixels[size_t(y) * kTileSide + x] = rampIndex(t.ramp, t.shade);
        }
    return pixels;
}

WorldBytes otherClassTileImage(int c) {
    WorldBytes pixels(kTileBytes);
    const int ramp = kRampRough + (c - kClassRough);
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x)
            pixels[size_t(y) * kTileSide + x] = rampIndex(ramp, kBaseShade - 2 + int(mix(uint32_t(c), uint32_t(x), uint32_t(y)) % 5));
    return pixels;
}

uint8_t levelClass(int level) {
    return level == kLevelWater ? kClassWater : level == kLevelShore ? kClassShore : kClassLand;
}

int cornerHeight(const WorldDescription& world, int cx, int cy) {
    return world.cornerHeights[size_t(cy) * size_t(world.width + 1) + size_t(cx)];
}

int squareClassAt(const WorldDescription& world, int x, int y) {
    return world.squareClass[size_t(y) * size_t(world.width) + size_t(x)];
}

/** A square's level: its class, and for land the hills (high land with land all round). */
int squareLevel(const WorldDescription& world, int x, int y) {
    const int c = squareClassAt(world, x, y);
    if (c == kClassWater) return kLevelWater;
    if (c == kClassShore) return kLevelShore;
    if (c != kClassLand) return kLevelLand;
    const int height = (cornerHeight(world, x, y) + cornerHeight(world, x + 1, y) + cornerHeight(world, x, y + 1) +
                        cornerHeight(world, x + 1, y + 1)) / 4;
    if (height < kHillHeight) return kLevelLand;
    for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx)
            if (nx >= 0 && ny >= 0 && nx < world.width && ny < world.height && squareClassAt(world, nx, ny) != kClassLand)
                return kLevelLand;
    return kLevelHill;
}

int squareTile(const WorldDescription& world, const std::vector<int>& levels, int x, int y) {
    const int c = squareClassAt(world, x, y);
    if (c >= kClassRough && c < kWorldClassCount) return otherClassTile(c);
    const int level = levels[size_t(y) * size_t(world.width) + size_t(x)];
    int mask = 0;
    if (level < kLevelHill) {
        // corner k is marked when a square sharing it lies on the next level up
        const int cornerX[4] = {0, 1, 1, 0}, cornerY[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k)
            for (int sy = y - 1 + cornerY[k]; sy <= y + cornerY[k]; ++sy)
                for (int sx = x - 1 + cornerX[k]; sx <= x + cornerX[k]; ++sx)
                    if (sx >= 0 && sy >= 0 && sx < world.width && sy < world.height &&
                        levels[size_t(sy) * size_t(world.width) + size_t(sx)] > level)
                        mask |= 1 << k;
    }
    if (mask) return transitionTile(level, mask);
    const int variant = int(mix(uint32_t(x), uint32_t(y), 99u) % kVariants);
    int shade = 1;
    if (level >= kLevelLand) {
        // light from the north-west: a slope falling to the south-east is lit
        const int fall = cornerHeight(world, x, y) - cornerHeight(world, x + 1, y + 1);
        shade = fall > 4 ? 2 : fall < -4 ? 0 : 1;
    }
    return plainTile(level, variant, shade);
}

/** The tile's most common colour: its pixel on the minimap. */
uint8_t commonColour(const WorldBytes& tile) {
    int counts[kPaletteEntries] = {};
    for (uint8_t p : tile) ++counts[p];
    return uint8_t(std::max_element(counts, counts + kPaletteEntries) - counts);
}

void put16(WorldBytes& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

}  // namespace

const WorldSquare kStartBlocks[kStartBlockCount] = {{82, 80}, {34, 78}, {20, 30}, {84, 22},
                                                    {20, 56}, {66, 56}, {98, 71}, {56, 90}};

WorldFileLayout worldwriterLayout(int width, int height, int tileCount) {
    WorldFileLayout l;
    l.tileMap = l.minimap + size_t(kMinimapSide) * kMinimapSide;
    l.cornerHeights = l.tileMap + 2 * size_t(width) * size_t(height);
    l.tileCount = l.cornerHeights + 2 * size_t(width + 1) * size_t(height + 1);
    l.tileImages = l.tileCount + 2;
    l.palette = l.tileImages + size_t(tileCount) * kTileBytes;
    l.tileClasses = l.palette + size_t(kPaletteEntries) * 3;
    l.end = l.tileClasses + size_t(tileCount);
    return l;
}

WorldContent worldwriterContent(const WorldDescription& world) {
    WorldContent content;
    content.palette = palette();
    for (int level = 0; level < kLevelCount; ++level)
        for (int variant = 0; variant < kVariants; ++variant)
            for (int shade = 0; shade < kShades; ++shade) {
                content.tiles.push_back(plainTileImage(level, variant, shade));
                content.tileClasses.push_back(levelClass(level));
            }
    for (int level = 0; level + 1 < kLevelCount; ++level)
        for (int mask = 0; mask < kMasks; ++mask) {
            content.tiles.push_back(transitionTileImage(level, mask));
            content.tileClasses.push_back(levelClass(level));
        }
    for (int c = kClassRough; c < kWorldClassCount; ++c) {
        content.tiles.push_back(otherClassTileImage(c));
        content.tileClasses.push_back(uint8_t(c));
    }
    const size_t squares = size_t(world.width) * size_t(world.height);
    std::vector<int> levels(squares);
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x) levels[size_t(y) * size_t(world.width) + size_t(x)] = squareLevel(world, x, y);
    content.squareTiles.resize(squares);
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x)
            content.squareTiles[size_t(y) * size_t(world.width) + size_t(x)] = uint16_t(squareTile(world, levels, x, y));
    // The minimap: each pixel is the most common colour of the tile of the square under it.
    std::vector<uint8_t> tileColours;
    for (const WorldBytes& tile : content.tiles) tileColours.push_back(commonColour(tile));
    content.minimap.assign(size_t(kMinimapSide) * kMinimapSide, 0);
    if (world.width > 0 && world.height > 0) {
        for (int my = 0; my < kMinimapSide; ++my) {
            for (int mx = 0; mx < kMinimapSide; ++mx) {
                const int x = mx * world.width / kMinimapSide, y = my * world.height / kMinimapSide;
                const int tile = content.squareTiles[size_t(y) * size_t(world.width) + size_t(x)];
                content.minimap[size_t(my) * kMinimapSide + mx] = tileColours[size_t(tile)];
            }
        }
    }
    return content;
}

WorldBytes worldwriterEncode(const WorldDescription& world, const WorldContent& content) {
    WorldBytes out = {'D', 'M', 'O'};
    put16(out, 1);  // one level
    put16(out, world.width);
    put16(out, world.height);
    out.insert(out.end(), content.minimap.begin(), content.minimap.end());
    for (uint16_t tile : content.squareTiles) put16(out, tile);
    for (int16_t h : world.cornerHeights) put16(out, h);
    put16(out, int(content.tiles.size()));
    for (const WorldBytes& tile : content.tiles) out.insert(out.end(), tile.begin(), tile.end());
    out.insert(out.end(), content.palette.begin(), content.palette.end());
    out.insert(out.end(), content.tileClasses.begin(), content.tileClasses.end());
    return out;
}

WorldBytes worldwriterEncode(const WorldDescription& world) { return worldwriterEncode(world, worldwriterContent(world)); }

WorldDescription worldwriterFlatWorld(int16_t width, int16_t height) {
    constexpr int16_t kFlatHeight = 8;
    WorldDescription world;
    world.name = "Flat";
    world.width = width;
    world.height = height;
    world.squareClass.assign(size_t(width) * size_t(height), kClassLand);
    world.cornerHeights.assign(size_t(width + 1) * size_t(height + 1), kFlatHeight);
    return world;
}

namespace {

/** Smooth value noise on a grid of the given cell size (0..1), the same for the same seed. */
double valueNoise(double x, double y, double cell, uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    const auto at = [seed](int cx, int cy) { return (mix(uint32_t(cx + 1000), uint32_t(cy + 1000), seed) % 10000) / 10000.0; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

struct Blob {
    double x, y, rx, ry;
};
double inside(const Blob& b, double x, double y) {
    const double dx = (x - b.x) / b.rx, dy = (y - b.y) / b.ry;
    return 1 - std::sqrt(dx * dx + dy * dy);
}

}  // namespace

WorldDescription worldwriterDefaultWorld() {
    constexpr int16_t kSide = 112;
    constexpr int kGroundHeight = 8;
    // Land: a western and an eastern lobe joined in the south around a bay that opens to the
    // northern sea through a strait, headlands out to the corners, an island in the north,
    // an islet in the south-west.
    constexpr Blob kLand[] = {
        {20, 58, 15, 40},   // the western lobe
        {76, 58, 33, 44},   // the eastern lobe
        {57, 88, 31, 14},   // the southern shore that joins them
        {36, 80, 12, 8},    // the bay's southern shore
        {90, 82, 15, 11},   // the south-eastern plain
        {52, 12, 13, 6},    // the northern island
        {101, 14, 5, 4},    // an islet in the north-east
        {16, 102, 6, 4},    // an islet in the south-west
        // Headlands that reach the far corners and edges from the lobes, so that every
        // mission's area has ground a land unit can walk to.
        {18, 12, 10, 11},   // the north-western headland
        {102, 17, 8, 9},    // the north-eastern headland, which joins the islet
        {101, 98, 9, 8},    // the south-eastern cape
        {64, 104, 7, 9},    // the southern point, out to the edge
    };
    constexpr Blob kSea[] = {
        {38, 58, 5, 14},    // the bay between the lobes
        {38, 28, 3, 16},    // the strait north of it
        {6, 34, 8, 7},      // a western bay
        {107, 62, 6, 7},    // an eastern bay
        {92, 42, 4, 3},     // a lake in the eastern hills
    };
    constexpr Blob kCape = {44, 36, 5, 3};  // the cape that narrows the strait
    // Ridges: height rises towards the line from (x0, y0) to (x1, y1).
    struct Ridge {
        double x0, y0, x1, y1, width, peak;
    };
    constexpr Ridge kRidges[] = {
        {16, 36, 34, 52, 5, 70},   // the western ridge
        {90, 22, 98, 50, 5, 80},   // the eastern range
        {72, 62, 86, 68, 4, 50},   // a spur in the east
        {24, 86, 40, 90, 3, 40},   // low hills in the south-west
    };

    WorldDescription world = worldwriterFlatWorld(kSide, kSide);
    world.name = "Lupus III";
    const auto at = [&](int x, int y) -> uint8_t& { return world.squareClass[size_t(y) * kSide + x]; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            double land = -1;
            for (const Blob& b : kLand) land = std::max(land, inside(b, cx, cy));
            for (const Blob& b : kSea) land = std::min(land, -inside(b, cx, cy));
            land = std::max(land, inside(kCape, cx, cy));
            land += 0.3 * (valueNoise(cx, cy, 8, 11u) - 0.5) + 0.12 * (valueNoise(cx, cy, 3, 12u) - 0.5);
            const bool nearEdge = x < 5 || y < 3 || x >= kSide - 3 || y >= kSide - 1;
            at(x, y) = land > 0 && !nearEdge ? kClassLand : kClassWater;
        }
    // Shore: land next to water (eight neighbours) becomes the shallow shore.
    std::vector<uint8_t> classes = world.squareClass;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (classes[size_t(y) * kSide + x] != kClassLand) continue;
            bool nearWater = false;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide &&
                        classes[size_t(ny) * kSide + nx] == kClassWater)
                        nearWater = true;
            if (nearWater) at(x, y) = kClassShore;
        }
    }
    // Heights: rolling ground with ridges; every corner of a water square at 0.
    const int stride = kSide + 1;
    for (int cy = 0; cy <= kSide; ++cy) {
        for (int cx = 0; cx <= kSide; ++cx) {
            double h = kGroundHeight + 10 * valueNoise(cx, cy, 9, 21u);
            for (const Ridge& r : kRidges) {
                const double lx = r.x1 - r.x0, ly = r.y1 - r.y0;
                const double t = std::clamp(((cx - r.x0) * lx + (cy - r.y0) * ly) / (lx * lx + ly * ly), 0.0, 1.0);
                const double dx = cx - (r.x0 + t * lx), dy = cy - (r.y0 + t * ly);
                const double d = std::sqrt(dx * dx + dy * dy) / r.width;
                if (d < 1) h = std::max(h, kGroundHeight + r.peak * (1 - d * d) * (0.75 + 0.5 * valueNoise(cx, cy, 4, 31u)));
            }
            bool wet = false, coast = false;
            for (int sy = cy - 1; sy <= cy; ++sy)
                for (int sx = cx - 1; sx <= cx; ++sx)
                    if (sx >= 0 && sy >= 0 && sx < kSide && sy < kSide) {
                        wet = wet || at(sx, sy) == kClassWater;
                        coast = coast || at(sx, sy) == kClassShore;
                    }
            world.cornerHeights[size_t(cy) * stride + cx] = int16_t(wet ? 0 : coast ? std::min(h, 12.0) : h);
        }
    }
    // The start blocks stay on level ground.
    for (const WorldSquare& b : kStartBlocks)
        for (int cy = b.y; cy <= b.y + kStartBlockSide; ++cy)
            for (int cx = b.x; cx <= b.x + kStartBlockSide; ++cx)
                world.cornerHeights[size_t(cy) * stride + cx] = int16_t(
                    std::min<int>(world.cornerHeights[size_t(cy) * stride + cx], kGroundHeight + 8));
    return world;
}

bool worldwriterWriteFile(const WorldBytes& bytes, const std::string& hostPath) {
    std::error_code error;
    const std::filesystem::path path(hostPath);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
    std::FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
