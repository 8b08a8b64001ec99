// The scenery of a new world that belongs to no player: trees on fertile land.
#include "world/wildlife.h"

#include <algorithm>
#include <vector>

#include "core/resources.h"
#include "core/settings.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitfinders.h"
#include "world/worldgen.h"

namespace {

/** Channel masks and shifts of the RGB565 pixel format that the platform layer reports;
 *  each component is widened to 8 bits. */
constexpr uint16_t kRedMask = 0xF800, kGreenMask = 0x07E0, kBlueMask = 0x001F;
constexpr int kRedShift = 11, kGreenShift = 5, kBlueShift = 0;
constexpr int kRedLoss = 3, kGreenLoss = 2, kBlueLoss = 3;
constexpr int kFertilityBase = 73;

/** One square in a hundred may start trees; a quarter of those start a forest stroke. */
constexpr int kTreeStartChance = 100;
constexpr int kStrokeChance = 25;
constexpr int kStrokeSegmentsLeast = 7, kStrokeSegmentsSpread = 9;
constexpr int kStrokeFactorLeast = 75, kStrokeFactorSpread = 76;
constexpr int kMarkChanceCap = 8500;
constexpr int kMarkDrawLeast = 100, kMarkDrawSpread = 9901;

/** Group tests: the habitat bits, the units that take a square, the terrain kept out. */
constexpr int16_t kHabitatLand = 1;
constexpr int16_t kHabitatWater = 2;
constexpr int16_t kGroupExcluded = 8;
constexpr uint32_t kOccupyingUnits = 0x380;  // stationary, mobile land and mobile sea units
constexpr uint32_t kSelectableUnits = 0x01000000;
constexpr int kMemberRings = 9;

/** The Snow Devils' worlds. */
bool isSnowWorld(int32_t world) { return world == 5 || world == 6 || world == 25; }

bool carriesTrees(int x, int y) { return (GetTerrain(x, y) & gUnitTypes[kTree].terrainMask) != 0; }

/** A forest stroke from (px, py): segments of one or two squares' width that turn by one to
 *  three notches each time, diagonals advancing in a staircase. */
void plantForestStroke(MapByteGrid& grid, int px, int py) {
    const int segments = ScaledDraw(kStrokeSegmentsSpread) + kStrokeSegmentsLeast;
    const int16_t factor = int16_t(ScaledDraw(kStrokeFactorSpread) + kStrokeFactorLeast);
    int d = ScaledDraw(kDirectionCount);
    for (int segment = 0; segment < segments; ++segment) {
        const int width = ScaledDraw(2) + 1;
        const int length = ScaledDraw(3) + width + 1;
        const int side = ScaledDraw(2);
        const int turn = ScaledDraw(3);
        d = (d + 1 + turn + 4 * side) % kDirectionCount;
        const DirectionOffset across = gDirectionOffsets[(d + 6) % kDirectionCount];
        DirectionOffset advance[2] = {gDirectionOffsets[d], gDirectionOffsets[d]};
        if (d % 2 == 1) {
            advance[0] = gDirectionOffsets[(d + 1) % kDirectionCount];
            advance[1] = gDirectionOffsets[(d + 7) % kDirectionCount];
        }
        int qx = px - across.dx * width / 2;
        int qy = py - across.dy * width / 2;
        for (int k = length - 1; k >= 0; --k) {
            int sx = qx, sy = qy;
            for (int i = 0; i < width; ++i) {
                MarkTreeSquare(grid, sx, sy, factor);
                sx += across.dx;
                sy += across.dy;
            }
            qx += advance[k % 2].dx;
            qy += advance[k % 2].dy;
        }
        const int travel = ScaledDraw(length) + 1;
        px += travel * gDirectionOffsets[d].dx;
        py += travel * gDirectionOffsets[d].dy;
    }
}

/** A member square of a group: the habitat block round it, its own terrain and no unit. */
bool isMemberSquare(int x, int y, int16_t habitat) {
    return CheckAreaTerrain(int16_t(x), int16_t(y), habitat, kGroupExcluded) && (GetEffectiveTerrain(x, y) & habitat) &&
           !FindUnitWithFlagsAt(int16_t(x), int16_t(y), kOccupyingUnits);
}

/** The group test at (x, y); for groups of two or more the member squares are collected. */
bool passesGroupTest(int x, int y, int16_t habitat, int size, std::vector<std::pair<int, int>>& members) {
    if (size <= 1) {
        return (GetEffectiveTerrain(x, y) & habitat) && !FindUnitWithFlagsAt(int16_t(x), int16_t(y), kOccupyingUnits);
    }
    if (!CheckAreaTerrain(int16_t(x), int16_t(y), habitat, kGroupExcluded)) return false;
    members.clear();
    auto collect = [&](int mx, int my) {
        if (isMemberSquare(mx, my, habitat)) members.emplace_back(mx, my);
        return int(members.size()) >= size;
    };
    int lastX = 0, lastY = 0;
    return WalkRings(x, y, 1, kMemberRings, collect, lastX, lastY);
}

/** An Eenok herd: the leader on the first member square heads for its own square, then
 *  adults and babies on the others join its pack. */
void createHerd(const std::vector<std::pair<int, int>>& members, int size) {
    UNITINFO* leader = PlaceNewUnit(kAlienTeam, kEenok, int16_t(members[0].first), int16_t(members[0].second), 0);
    if (!leader) return;
    leader->MoveTo_grid_x = leader->grid_x;
    leader->MoveTo_grid_y = leader->grid_y;
    const int adults = (size - 1) / 3 + 1;
    for (int i = 1; i < size; ++i) {
        const int32_t type = i < adults ? kEenok : kBabyEenok;
        UNITINFO* member = PlaceNewUnit(kAlienTeam, type, int16_t(members[size_t(i)].first),
                                        int16_t(members[size_t(i)].second), 0);
        if (!member) continue;
        member->leavePack();
        member->joinPack(leader);
    }
}

struct CreatureRow {
    int32_t type;
    int groups[2];             ///< per level
    int sizeSpread[2];         ///< size = rnd(spread) + least
    int sizeLeast[2];
};

/** The groups in the order they are placed. */
constexpr CreatureRow kCreatureTable[] = {
    {kSnowDevil, {1, 2}, {2, 2}, {1, 1}},
    {kKnib, {2, 4}, {3, 6}, {3, 3}},
    {kHopperSeal, {1, 2}, {2, 3}, {1, 1}},
    {kEenok, {2, 2}, {4, 7}, {2, 4}},
};

}  // namespace

int16_t TreeFertility(int x, int y) {
    if (!gMinimapColors || !IsOnMap(x, y)) return 0;
    const uint16_t colour = gMinimapColors[size_t(y) * size_t(gMapWidth) + size_t(x)];
    const int r = ((colour & kRedMask) >> kRedShift) << kRedLoss;
    const int g = ((colour & kGreenMask) >> kGreenShift) << kGreenLoss;
    const int b = ((colour & kBlueMask) >> kBlueShift) << kBlueLoss;
    const int brightest = std::max({r, b, g});
    const int fertility = 2 * g - 6 * b / 5 - 7 * r / 10 - brightest / 2 + kFertilityBase;
    return int16_t(std::min(fertility, int(kMaxFertility)));
}

void MarkTreeSquare(MapByteGrid& grid, int x, int y, int16_t factor) {
    if (!IsOnMap(x, y) || !grid.contains(x, y) || grid[x][y]) return;
    if (FindUnitWithFlagsAt(int16_t(x), int16_t(y), kSelectableUnits)) return;
    if (!carriesTrees(x, y)) return;
    const int chance = std::min(factor * TreeFertility(x, y), kMarkChanceCap);
    if (chance >= ScaledDraw(kMarkDrawSpread) + kMarkDrawLeast) grid[x][y] = 1;
}

void PlantTrees() {
    MapByteGrid grid(gMapWidth, gMapHeight);
    for (int x = 0; x < gMapWidth; ++x) {
        for (int y = 0; y < gMapHeight; ++y) {
            if (!carriesTrees(x, y)) continue;
            if (FindUnitWithFlagsAt(int16_t(x), int16_t(y), kSelectableUnits)) continue;
            if (ScaledDraw(kTreeStartChance) != 0) continue;
            if (TreeFertility(x, y) < ScaledDraw(100) + 1) continue;
            const int r = ScaledDraw(100) + 1;
            if (r >= kStrokeChance) {
                grid[x][y] = 1;
            } else {
                plantForestStroke(grid, x, y);
            }
        }
    }
    const int images = gUnitTypes[kTree].animationByte(kAnimBodyCount);
    for (int x = 0; x < gMapWidth; ++x) {
        for (int y = 0; y < gMapHeight; ++y) {
            if (!grid[x][y]) continue;
            CreateUnit(kTree, kAlienTeam, int16_t(x), int16_t(y), uint8_t(ScaledDraw(images)), 0, true);
        }
    }
}

void PlaceCreatureGroup(int x0, int y0, int32_t unitType, int size) {
    if (gMapWidth < 1 || gMapHeight < 1) return;
    const int16_t habitat = unitType == kHopperSeal ? kHabitatWater : kHabitatLand;
    x0 = std::clamp(x0, 0, gMapWidth - 1);
    y0 = std::clamp(y0, 0, gMapHeight - 1);
    std::vector<std::pair<int, int>> members;
    for (int i = 0; i < gMapWidth; ++i) {
        const int x = (x0 + i) % gMapWidth;
        for (int j = 0; j < gMapHeight; ++j) {
            const int y = (y0 + j) % gMapHeight;
            if (!passesGroupTest(x, y, habitat, size, members)) continue;
            switch (unitType) {
            case kEenok:
                if (size >= 2) {
                    createHerd(members, size);
                } else {
                    PlaceNewUnit(kAlienTeam, kEenok, int16_t(x), int16_t(y), 0);
                }
                break;
            case kKnib:
                PlaceNewUnit(kAlienTeam, kKnib, int16_t(x), int16_t(y), 0);
                SpawnCreatures(int16_t(x), int16_t(y), int16_t(size));
                break;
            case kHopperSeal:
            case kSnowDevil:
                PlaceNewUnit(kAlienTeam, unitType, int16_t(x), int16_t(y), 0);
                break;
            default:
                break;  // Baby Eenoks come only with a herd
            }
            return;
        }
    }
}

void PlaceAlienCreatures(int level) {
    if (level != 1 && level != 2) return;
    const int column = level - 1;
    for (const CreatureRow& row : kCreatureTable) {
        if (row.type == kSnowDevil && !isSnowWorld(gSettings.getInt(kSettingWorld))) continue;
        for (int group = 0; group < row.groups[column]; ++group) {
            const int x = ScaledDraw(gMapWidth);
            const int y = ScaledDraw(gMapHeight);
            const int size = ScaledDraw(row.sizeSpread[column]) + row.sizeLeast[column];
            PlaceCreatureGroup(x, y, row.type, size);
        }
    }
}
