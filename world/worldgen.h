/** @file worldgen.h World generation of a new game: the wind and the raw material and gold
 *  deposits from the game seed, the neutral flags of the flag game and each team's starting
 *  base with its landing cargo, plus the 4 x 4 terrain test and the ring walk that the
 *  start-location choice and the wildlife placement share. The game start calls, in this
 *  order, PlaceResourceDeposits, PlaceFlags and CreateStartingUnits for team slots 5 down
 *  to 0; every draw comes from the world's generator in a fixed order, so every machine of
 *  a network game builds the same world. Main thread only. */
#pragma once
#include <cstdint>

#include "world/deposits.h"
#include "world/directions.h"

constexpr int32_t kDepositRaw = kDepositMaterial;
/** The amount of the deposit placed at each team's start. */
constexpr uint8_t kStartDepositAmount = 16;
constexpr int kMaxDeposits = kMaxMineralDeposits;
/** Terrain bits of the plain-land test: land wanted, kinds 8, 16 and 32 excluded. */
constexpr int16_t kLandWanted = 1;
constexpr int16_t kRoughExcluded = 0x38;

/** One draw of the world's generator scaled to n: draw x n / 32768 rounded toward zero,
 *  so 0 .. n - 1 for n > 0 and n + 1 .. 0 for n < 0. */
int32_t ScaledDraw(int32_t n);

/** Walks ring k (k >= 1) around (x, y): from the corner (x - k, y + k), 2k steps north, then
 *  east, south and west, testing each square after the step that reaches it. True with the
 *  square in outX, outY at the first that passes; the walk's squares may lie off the map. */
template <class Test>
bool WalkRing(int x, int y, int k, Test&& test, int& outX, int& outY) {
    static constexpr int kSideDirections[4] = {0, 2, 4, 6};  // north, east, south, west
    int px = x - k, py = y + k;
    for (int direction : kSideDirections) {
        const DirectionOffset step = gDirectionOffsets[direction];
        for (int i = 0; i < 2 * k; ++i) {
            px += step.dx;
            py += step.dy;
            if (test(px, py)) {
                outX = px;
                outY = py;
                return true;
            }
        }
    }
    return false;
}

/** Walks rings first to last in turn; true with the first square that passes. */
template <class Test>
bool WalkRings(int x, int y, int first, int last, Test&& test, int& outX, int& outY) {
    for (int k = first; k <= last; ++k) {
        if (WalkRing(x, y, k, test, outX, outY)) return true;
    }
    return false;
}

/** One deposit kind's placement values, read from the settings for one generation. */
struct DepositRules {
    int32_t kind = kDepositRaw;
    int16_t low = 0;         ///< least amount of a cluster
    int16_t high = 0;        ///< largest amount of a cluster
    int16_t separation = 0;  ///< rows between clusters
    int16_t radius = 0;      ///< random shift of a cluster and rings searched for a site
    int32_t baseRow = 0;     ///< the settings row of the kind's first key

    /** The raw material and gold rules from the settings. */
    static DepositRules rawMaterial();
    static DepositRules gold();
    /** The rules of the kind whose first settings key is at the base row. */
    static DepositRules fromSettings(int32_t kind, int32_t baseRow);

    /** One deposit of the kind at the first free site near the square (clamped into the
     *  map), searching rings 1 to radius; none when no site is free or the deposits are
     *  full. */
    void placeNear(int x, int y, uint8_t amount) const;
    /** The kind's clusters over the whole map on a staggered grid. */
    void scatterClusters() const;
};

/** Seeds the generator with the game seed, sets the wind and rebuilds all deposits: one
 *  of 16 at each present team's start, small mixed deposits, then the clusters. */
void PlaceResourceDeposits();
/** Small raw material deposits (2 to 6) over the whole map on the mixed-resource grid,
 *  each through the rules' placeNear. */
void ScatterMixedDeposits(const DepositRules& rules);
/** Whether a deposit may go on the square: no deposit and none of the terrain kinds 8, 16
 *  and 32 in the 2 x 2 block from it (moved one column or row in at the last ones). */
bool IsDepositSiteFree(int x, int y);
/** Appends and indexes a deposit and creates its marker unit; false when the deposits are
 *  full (255). */
bool AddDeposit(int16_t x, int16_t y, int32_t kind, uint8_t amount);
/** Whether every square of the 4 x 4 block from (x - 1, y - 1) has effective terrain that,
 *  masked with wanted + excluded, equals wanted; false near the map's edges. */
bool CheckAreaTerrain(int16_t x, int16_t y, int16_t wanted, int16_t excluded);

/** trunc(35 x sin) and trunc(35 x cos) of a whole number of degrees, from a fixed table so
 *  that every machine places the flags alike. */
int FlagRingSin(int degrees);
int FlagRingCos(int degrees);
/** The neutral flags of the flag game whose flags start in the field: one per present
 *  team, evenly spaced about 35 squares round a random centre. */
void PlaceFlags();
/** Whether the 3 x 3 block centred on the square is plain land inside the map. */
bool IsLandBlock3x3(int x, int y);

/** The team's starting base: the mining building on the best site near its start, two
 *  power buildings, the flag game's flag bases and flag, then the landing cargo. A unit
 *  that finds no free square is left out. */
void CreateStartingUnits(int team);

