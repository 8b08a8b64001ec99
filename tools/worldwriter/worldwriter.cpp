#include "tools/worldwriter/worldwriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kTileSide = 32;
constexpr int kTileBytes = kTileSide * kTileSide;
constexpr int kMinimapSide = 112;
constexpr int kPaletteEntries = 256;
constexpr int kRampLength = 16;
constexpr int kBaseShade = 6;    // the middle of a ramp, where a tile's base colour lies
constexpr int kGrainShades = 4;  // a tile's pixels vary by up to this many shades

// Palette ramps: one of 16 shades per terrain class, starting at index 16.
constexpr int kFirstRamp = 16;
struct Ramp {
    uint8_t r, g, b;     // the darkest shade
    uint8_t dr, dg, db;  // added per shade
};
constexpr Ramp kRamps[] = {
    {40, 90, 30, 5, 7, 3},     // land
    {10, 40, 110, 3, 6, 8},    // water
    {150, 130, 80, 5, 5, 4},   // shore
    {90, 70, 40, 5, 4, 3},     // rough
    {90, 90, 90, 8, 8, 8},     // class 4
    {110, 40, 30, 8, 3, 2},    // class 5
    {20, 70, 20, 4, 6, 3},     // land on a hill side (darker)
    {110, 110, 70, 6, 6, 5},   // land on a hilltop (rocky)
};
constexpr int kRampCount = sizeof kRamps / sizeof kRamps[0];
// Tiles: one per class, then the two hill shades of land.
constexpr int kHillSideTile = kWorldClassCount;
constexpr int kHillTopTile = kWorldClassCount + 1;
constexpr int kTileCount = kRampCount;
// Corner heights (average of a square's corners) from which land counts as hill side or top.
constexpr int kHillSideHeight = 24;
constexpr int kHillTopHeight = 48;

uint8_t rampIndex(int ramp, int shade) { return uint8_t(kFirstRamp + ramp * kRampLength + shade); }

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

WorldBytes drawTile(int tile) {
    WorldBytes pixels(kTileBytes);
    for (int y = 0; y < kTileSide; ++y) {
        for (int x = 0; x < kTileSide; ++x) {
            int shade = kBaseShade + int(mix(uint32_t(tile), uint32_t(x), uint32_t(y)) % kGrainShades);
            if (tile == kClassWater && (x + 2 * y) % 11 == 0) shade += 3;  // ripples
            if (tile == kClassShore && y > kTileSide / 2) shade -= 2;    // wet sand
            pixels[size_t(y) * kTileSide + x] = rampIndex(tile, std::clamp(shade, 0, kRampLength - 1));
        }
    }
    return pixels;
}

uint8_t tileClass(int tile) { return tile < kWorldClassCount ? uint8_t(tile) : uint8_t(kClassLand); }

int squareTile(const WorldDescription& world, int x, int y) {
    const int c = world.squareClass[size_t(y) * world.width + x];
    if (c != kClassLand) return std::clamp(c, 0, kWorldClassCount - 1);
    const int stride = world.width + 1;
    const auto h = [&](int cx, int cy) { return int(world.cornerHeights[size_t(cy) * stride + cx]); };
    const int height = (h(x, y) + h(x + 1, y) + h(x, y + 1) + h(x + 1, y + 1)) / 4;
    if (height >= kHillTopHeight) return kHillTopTile;
    if (height >= kHillSideHeight) return kHillSideTile;
    return kClassLand;
}

void put16(WorldBytes& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

}  // namespace

const WorldSquare kStartBlocks[kStartBlockCount] = {{18, 18}, {54, 18}, {90, 18}, {18, 54},
                                                    {90, 54}, {18, 90}, {54, 90}, {90, 90}};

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
    for (int tile = 0; tile < kTileCount; ++tile) {
        content.tiles.push_back(drawTile(tile));
        content.tileClasses.push_back(tileClass(tile));
    }
    content.squareTiles.resize(size_t(world.width) * size_t(world.height));
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x)
            content.squareTiles[size_t(y) * world.width + x] = uint16_t(squareTile(world, x, y));
    // The minimap: each pixel is the base colour of the tile of the square under it.
    content.minimap.assign(size_t(kMinimapSide) * kMinimapSide, 0);
    if (world.width > 0 && world.height > 0) {
        for (int my = 0; my < kMinimapSide; ++my) {
            for (int mx = 0; mx < kMinimapSide; ++mx) {
                const int x = mx * world.width / kMinimapSide, y = my * world.height / kMinimapSide;
                const int tile = content.squareTiles[size_t(y) * world.width + x];
                content.minimap[size_t(my) * kMinimapSide + mx] = rampIndex(tile, kBaseShade + 1);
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

WorldDescription worldwriterDefaultWorld() {
    constexpr int16_t kSide = 112;
    constexpr int kCoastWidth = 5;         // a sea strip along the west edge
    constexpr int kLakeX = 56, kLakeY = 56, kLakeRadius = 12;
    struct Hill {
        int x, y, radius, peak;
    };
    constexpr Hill kHills[] = {{36, 56, 10, 64}, {78, 56, 11, 80}, {56, 30, 7, 40}};
    constexpr int kGroundHeight = 8;

    WorldDescription world = worldwriterFlatWorld(kSide, kSide);
    world.name = "Lupus III";
    const auto at = [&](int x, int y) -> uint8_t& { return world.squareClass[size_t(y) * kSide + x]; };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int dx = x - kLakeX, dy = y - kLakeY;
            if (x < kCoastWidth || dx * dx + dy * dy < kLakeRadius * kLakeRadius) at(x, y) = kClassWater;
        }
    }
    // Shore: land next to water (eight neighbours).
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
    // Heights: the ground with cone-shaped hills; every corner of a water square at 0.
    const int stride = kSide + 1;
    for (int cy = 0; cy <= kSide; ++cy) {
        for (int cx = 0; cx <= kSide; ++cx) {
            int h = kGroundHeight;
            for (const Hill& hill : kHills) {
                const int dx = cx - hill.x, dy = cy - hill.y;
                const int d2 = dx * dx + dy * dy, r2 = hill.radius * hill.radius;
                if (d2 < r2) h = std::max(h, kGroundHeight + hill.peak * (r2 - d2) / r2);
            }
            bool wet = false;
            for (int sy = cy - 1; sy <= cy; ++sy)
                for (int sx = cx - 1; sx <= cx; ++sx)
                    if (sx >= 0 && sy >= 0 && sx < kSide && sy < kSide && at(sx, sy) == kClassWater) wet = true;
            world.cornerHeights[size_t(cy) * stride + cx] = int16_t(wet ? 0 : h);
        }
    }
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
