/** @file mapanalysis.h The land areas of the map and the computer team's set-up at game start.
 *  The land grid marks land 2, water and shore 1, anything else 0; a Continent numbers one
 *  area of connected land in it (3, 4, 5, ...) and answers whether a square of it can take
 *  a team's start (a 4 x 4 block of its own land, away from the teams that chose already) and
 *  whether another continent lies within a short crossing. ComputerPlayer::analyseMap
 *  (planner.h) uses them when a new game starts; the attack and construction tasks number a
 *  land area with them. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"
#include "world/mapstate.h"

/** Land-grid values: no use, water or shore, land not yet numbered; continents from 3. */
constexpr uint8_t kLandGridNone = 0;
constexpr uint8_t kLandGridWater = 1;
constexpr uint8_t kLandGridLand = 2;
constexpr uint8_t kFirstContinentNumber = 3;
/** The side of the block of land a start square needs. */
constexpr int kStartBlockSide = 4;

/** Fills a map-sized grid with the land marks of the current map. */
void BuildLandGrid(MapByteGrid& grid);

/** One numbered area of land in a land grid. */
class Continent : public SmartObject {
public:
    /** Fills the land-marked squares connected to the seed with the number and records their
     *  count and bounds; with clearOnDestroy the destructor writes 0 back over them. */
    Continent(MapByteGrid* grid, uint8_t number, uint32_t seed, bool clearOnDestroy);
    ~Continent() override;

    /** Whether the square's 4 x 4 block lies on this continent; with checkOthers also away
     *  from the start squares of every other team slot 0-5 that has bought its cargo (beyond
     *  proximity_range + 4 in a direction). */
    bool isStartSite(bool checkOthers, int team, int x, int y) const;
    /** Whether a start square exists (scanned by columns within the bounds less the block). */
    bool hasStartSite(bool checkOthers, int team) const;
    /** Whether the continent is small: width and height at most twice proximity_range. */
    bool isSmall() const;
    /** Sets isolated for a small continent that has no other continent within a crossing of
     *  distance 20 (4 a straight step, 6 a diagonal one); larger ones stay 0. */
    void testIsolation();

    uint8_t isolated = 0;
    int16_t number = 0;
    int16_t size = 0;
    /** Bounds of the filled squares, right and bottom exclusive. */
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t seed = 0;
    MapByteGrid* grid = nullptr;
    uint8_t clearOnDestroy = 0;
};
