/** @file combatmaps.h Each team's combat maps (for the teams played at this machine: local
 *  humans and computer teams): map-sized grids of how much enemy fire reaches a unit on a
 *  square and how well the team's own units cover it, kept up to date by the units' combat
 *  footprints (world/combatfootprint.h), one per unit and team, moved by line-of-sight
 *  scans. Readers ask for one square's threat or a window of threats, which also takes in
 *  which enemy teams would detect the unit at all. The threats steer retreats, paths and
 *  attack squares. The world reaches the maps through ResetCombatMaps,
 *  UpdateCombatFootprint, RemoveCombatFootprint and GetCombatThreat (neighbours.h,
 *  computerplayer.h); the path search through MaskThreatenedSquares. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/combatfootprint.h"

class MapByteGrid;
class UNITINFO;

/** Threat values: no enemy would detect the unit; a Spawn inside its team's spawn nest;
 *  detected but out of enemy fire. 1 and above is the threat level. */
constexpr int16_t kThreatUndetected = -32000;
constexpr int16_t kThreatInSpawnNest = -16000;
constexpr int16_t kThreatNone = 0;

/** A grid of damage and weight sums (32 bits each, so a crowded map never wraps a sum
 *  negative), kept as columns. */
class PairGrid {
public:
    struct Cell {
        int32_t damage = 0;
        int32_t weight = 0;
    };
    /** Sizes the grid to the map (reallocating only when the size changed) and zeroes it. */
    void resetToMap();
    void free() { fColumns.clear(); }
    bool contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < int(fColumns.size()) && y < int(fColumns[size_t(x)].size());
    }
    Cell& at(int x, int y) { return fColumns[size_t(x)][size_t(y)]; }
    const Cell& at(int x, int y) const { return fColumns[size_t(x)][size_t(y)]; }
    /** Column x's cells (x inside the grid), for loops over a window. */
    const std::vector<Cell>& column(int x) const { return fColumns[size_t(x)]; }
    int width() const { return int(fColumns.size()); }

private:
    std::vector<std::vector<Cell>> fColumns;
};

/** A grid of 16-bit cells kept as columns: the cover and count grids, and the threat window
 *  whose cell [i][j] stands for square (x0 + i, y0 + j). */
class ShortGrid {
public:
    /** An empty grid. */
    void clear() { fColumns.clear(), fWidth = 0, fHeight = 0; }
    void free() { clear(); }
    /** Reallocates when the size differs and fills every cell with the value. */
    void resize(int16_t width, int16_t height, int16_t value);
    int16_t width() const { return fWidth; }
    int16_t height() const { return fHeight; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < fWidth && y < fHeight; }
    int16_t& at(int x, int y) { return fColumns[size_t(x)][size_t(y)]; }
    int16_t at(int x, int y) const { return fColumns[size_t(x)][size_t(y)]; }
    /** Column i's height() cells (i inside the grid), for loops over a window. */
    int16_t* column(int i) { return fColumns[size_t(i)].data(); }
    const int16_t* column(int i) const { return fColumns[size_t(i)].data(); }

private:
    std::vector<std::vector<int16_t>> fColumns;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
};

/** One team slot's combat maps. */
class CombatMaps {
public:
    /** Binds the record to the team when it is a local human or computer team (grids sized
     *  to the map and zeroed, every unit's footprint for the team marked not applied, so
     *  that the next update adds it again); any other kind: not in use. */
    void reset(int16_t slot);
    /** Not in use; every grid freed (a game ends). */
    void release();
    /** Puts the footprint of a unit of the type and team on the grids or takes it off; an
     *  unused record only clears the footprint's applied flag. */
    void applyFootprint(int32_t unitType, int unitTeam, CombatFootprint& footprint, bool adding);
    /** The threat for the unit standing on the square: where no enemy team detects it
     *  (by the detection map of its kind: sonar, or sight off the water, for an unknown
     *  APC or submarine; agents for an unknown Infiltrator or Psi Spawn; agents, or sight
     *  outside its nest, for an unknown Spawn; radar for a hovering unit; else sight)
     *  kThreatUndetected, or kThreatInSpawnNest for a Spawn in its team's nest; else the
     *  largest of 0 and, for each enemy fire grid of its kind with damage on the square,
     *  (damage - armor x weight) x 8 / (cover - armor x weight), both at least 1, at most
     *  32767. 0 while the record is unused. */
    int16_t getThreat(const UNITINFO* unit, int16_t x, int16_t y) const;
    /** Fills the window over [x0, x1) x [y0, y1) with getThreat's values (the caller clips
     *  the rectangle to the map); an unused record leaves it at kThreatUndetected. */
    void buildThreatGrid(const UNITINFO* unit, ShortGrid& window, int16_t x0, int16_t y0, int16_t x1, int16_t y1) const;
    /** The same for a unit of the type not on the map yet (with the team's current armor of
     *  the type, unknown to every enemy); -1 while the record is unused, else 0. */
    int16_t buildTypeThreatGrid(int32_t unitType, ShortGrid& window, int16_t x0, int16_t y0, int16_t x1,
                                int16_t y1) const;
    /** Whether an enemy weapon able to hit the unit's kind covers the square; false while
     *  the record is unused. */
    bool isCovered(const UNITINFO* unit, int16_t x, int16_t y) const;
    /** Clears to 0 the grid's squares in [left, right) x [top, bottom) (on the map) where
     *  the unit's threat (as getThreat gives it) is at least the limit (1 or more). */
    void maskThreats(const UNITINFO* unit, int16_t limit, MapByteGrid& grid, int left, int top, int right,
                     int bottom) const;

    /** The team slot the record serves, -1 while unused. */
    int16_t team = -1;
    uint8_t isComputerTeam = 0;
    PairGrid airThreatFromAir;
    PairGrid surfaceThreatFromAir;
    PairGrid airThreatFromSurface;
    PairGrid surfaceThreatFromSurface;
    ShortGrid antiAirCover;
    ShortGrid antiSurfaceCover;
    ShortGrid antiSurfaceCount;
    ShortGrid antiAirCount;

private:
    /** Whether team t's detection counts for this record: another team in play (an enemy
     *  by the planner's count when the record serves a computer team). */
    bool detectsAsEnemy(int t) const;
    friend class SquareThreatReader;
    class SquareThreats;
    /** The window for the unit's kind, type and armor; knownTo[t] whether team t knows it. */
    void fillWindow(int32_t unitType, uint32_t unitFlags, int16_t armor, const bool* knownTo, ShortGrid& window,
                    int16_t x0, int16_t y0, int16_t x1, int16_t y1) const;
};

/** The threat of single squares for one unit on its team's maps, as buildThreatGrid's
 *  window has them, for a search that asks only some squares of a window: made once for
 *  the unit, asked square by square. The maps and the unit stay as they are meanwhile. */
class SquareThreatReader {
public:
    SquareThreatReader(const CombatMaps& maps, const UNITINFO* unit);
    ~SquareThreatReader();
    SquareThreatReader(const SquareThreatReader&) = delete;
    SquareThreatReader& operator=(const SquareThreatReader&) = delete;
    /** The square's threat; kThreatUndetected off the map or while the record is unused. */
    int16_t at(int x, int y) const;

private:
    std::unique_ptr<CombatMaps::SquareThreats> fThreats;
};

/** The records of team slots 0-5. */
extern CombatMaps gCombatMaps[kCombatTeamCount];

/** Every record unused with empty grids (program start). */
void InitCombatMaps();
/** Frees every record's grids (program exit). */
void DestroyCombatMaps();
/** The footprint of the unit at the square as the viewing team sees it. */
CombatFootprint ComputeCombatFootprint(const UNITINFO* unit, uint32_t square, int viewingTeam);
/** Whether the team would detect the unit on the square by the detection map of its kind:
 *  agent detection for a stealthy unit, sonar for a submerged one, radar for a hovering one,
 *  else sight. False for a team outside 0-5. */
bool IsSquareDetectedBy(int team, const UNITINFO* unit, int x, int y);
