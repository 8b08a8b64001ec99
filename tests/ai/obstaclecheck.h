/** @file obstaclecheck.h The obstacle grids' invariant, for tests and scenarios: the passable
 *  bits equal a fresh build from the world, and every stored distance equals a search of the
 *  whole grid (the nearest other passable square, or none) or is not computed. */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ai/obstaclemaps.h"
#include "world/mapstate.h"
#include "world/unit.h"
#include "world/unitlists.h"

/** The squared distance from every square to the nearest other passable square of the
 *  grid, or ObstacleMaps::kDistanceNone, found row by row from each row's nearest passable
 *  squares left and right of the column ([x][y] as columns x rows). */
inline std::vector<uint16_t> BruteObstacleDistances(const ObstacleMaps& maps, ObstacleMaps::Grid grid) {
    const int w = maps.columns(), h = maps.rows();
    std::vector<int> left(size_t(w) * size_t(h), -1), right(size_t(w) * size_t(h), -1);
    auto at = [h](int x, int y) { return size_t(x) * size_t(h) + size_t(y); };
    for (int y = 0; y < h; ++y) {
        int last = -1;
        for (int x = 0; x < w; ++x) {
            if (maps.value(grid, x, y) & ObstacleMaps::kPassable) last = x;
            left[at(x, y)] = last;
        }
        last = -1;
        for (int x = w - 1; x >= 0; --x) {
            if (maps.value(grid, x, y) & ObstacleMaps::kPassable) last = x;
            right[at(x, y)] = last;
        }
    }
    std::vector<uint16_t> distances(size_t(w) * size_t(h), ObstacleMaps::kDistanceNone);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            int32_t best = ObstacleMaps::kDistanceNone;
            for (int j = 0; j < h; ++j) {
                // On the square's own row the square itself does not count.
                const int l = j != y ? left[at(x, j)] : (x > 0 ? left[at(x - 1, j)] : -1);
                const int r = j != y ? right[at(x, j)] : (x + 1 < w ? right[at(x + 1, j)] : -1);
                for (const int i : {l, r}) {
                    if (i >= 0) best = std::min(best, (i - x) * (i - x) + (j - y) * (j - y));
                }
            }
            distances[at(x, y)] = uint16_t(best);
        }
    }
    return distances;
}

/** Every stored distance of the maps is exact or not computed; the number of computed ones
 *  is added to *computed when given. */
inline testing::AssertionResult ObstacleDistancesExact(const ObstacleMaps& maps, int* computed = nullptr) {
    for (ObstacleMaps::Grid grid : {ObstacleMaps::kLandGrid, ObstacleMaps::kSeaGrid}) {
        const std::vector<uint16_t> brute = BruteObstacleDistances(maps, grid);
        for (int x = 0; x < maps.columns(); ++x) {
            for (int y = 0; y < maps.rows(); ++y) {
                const uint16_t stored = maps.value(grid, x, y) & ObstacleMaps::kDistanceMask;
                if (stored == ObstacleMaps::kDistanceUnknown) continue;
                if (computed) ++*computed;
                const uint16_t nearest = brute[size_t(x) * size_t(maps.rows()) + size_t(y)];
                if (stored != nearest) {
                    return testing::AssertionFailure() << (grid == ObstacleMaps::kLandGrid ? "land" : "sea") << " ("
                                                       << x << ", " << y << ") stores " << stored << ", the nearest is "
                                                       << nearest;
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

/** The shared grids' passable bits equal a fresh build, and their distances are exact
 *  (nothing to check while they are absent). */
inline testing::AssertionResult ObstacleGridsMatchTheWorld() {
    if (!gObstacleMaps.exists()) return testing::AssertionSuccess();
    ObstacleMaps fresh;
    fresh.build();
    if (fresh.columns() != gObstacleMaps.columns() || fresh.rows() != gObstacleMaps.rows()) {
        return testing::AssertionFailure() << "the grids are " << gObstacleMaps.columns() << " x "
                                           << gObstacleMaps.rows() << ", the map " << fresh.columns() << " x "
                                           << fresh.rows();
    }
    for (ObstacleMaps::Grid grid : {ObstacleMaps::kLandGrid, ObstacleMaps::kSeaGrid}) {
        for (int x = 0; x < fresh.columns(); ++x) {
            for (int y = 0; y < fresh.rows(); ++y) {
                const bool kept = (gObstacleMaps.value(grid, x, y) & ObstacleMaps::kPassable) != 0;
                const bool built = (fresh.value(grid, x, y) & ObstacleMaps::kPassable) != 0;
                if (kept != built) {
                    testing::AssertionResult failure = testing::AssertionFailure();
                    failure << (grid == ObstacleMaps::kLandGrid ? "land" : "sea") << " (" << x << ", " << y << ") is "
                            << (kept ? "passable" : "blocked") << ", a fresh build has it "
                            << (built ? "passable" : "blocked") << "; on it:";
                    for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node;
                         node = node->nextNode()) {
                        const UNITINFO* unit = node->item.as<UNITINFO>();
                        failure << " [type " << unit->unit_type << " team " << int(unit->team) << " hits "
                                << int(unit->hits) << " orders " << unit->orders << " state " << unit->state << " status "
                                << unit->status << " flags " << std::hex << unit->flags << std::dec << " listed "
                                << (gBuildingUnits.findNode(const_cast<UNITINFO*>(unit)) ? "building" : "other")
                                << "]";
                    }
                    return failure;
                }
            }
        }
    }
    return ObstacleDistancesExact(gObstacleMaps);
}
