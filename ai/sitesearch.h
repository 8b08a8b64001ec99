/** @file sitesearch.h The building-site search of a base: a map-sized grid of site codes is
 *  laid over the map (near the base's structures, away from threats and hazards, fitting
 *  the terrain), the team's building clusters are numbered with the one flood fill, and the
 *  best valid upper-left square for a new structure is picked. The base manager runs it for
 *  every structure type but radar and defence structures. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/combatmaps.h"
#include "core/smartobject.h"
#include "world/floodfill.h"
#include "world/mapstate.h"

class Task;

/** The codes of a site grid's squares. */
enum SiteCode : int16_t {
    kSiteTouching = 0,       ///< touches a structure of the base: the best candidate
    kSiteInLine = 1,         ///< in line with a structure within the margin; a deposit away from base
    kSiteWaterTouching = 2,  ///< water that needs a platform (was 0)
    kSiteWaterInLine = 3,    ///< water that needs a platform (was 1), or shore
    kSiteFree = 4,           ///< no preference: a footprint may cover it, no candidate
    kSiteReserved = 5,       ///< a factory's last free edge, or a cluster would grow too large
    kSiteBlocked = 6,        ///< a mine or rubble the team cannot clear, a Bridge, near base for mines
    kSiteThreatened = 7,     ///< an Engineer there could be attacked
    kSiteUnfit = 8,          ///< terrain the type cannot use
    kSiteOccupied = 9,       ///< an own structure or a committed planned one
    kSiteFirstCluster = 11,  ///< building clusters are numbered from here (replacing 9)
};

/** The largest side, in squares, a building cluster may grow to. */
constexpr int kSiteClusterLimit = 6;

/** A map-sized grid of site codes kept as columns, every square kSiteFree when made. */
class SiteGrid : public ShortGrid {
public:
    SiteGrid();
};

/** Sets every square of the rectangle (right and bottom exclusive, clamped to the map) to
 *  the code. */
void FillSiteRect(SiteGrid& grid, int left, int top, int right, int bottom, int16_t code);

/** The fill that numbers building clusters: squares holding kSiteOccupied are fillable, a
 *  filled run takes the fill value. Edge neighbours only, clipped to the whole map. */
class SiteMarker : public QELFloodFill {
public:
    SiteMarker(SiteGrid& grid, int16_t value);

    int findRunStart(uint32_t square, int limit) override;
    int findRunEnd(uint32_t square, int limit) override;
    int skipBlocked(uint32_t square, int limit) override;
    void markRun(uint32_t square, int from, int to) override;

    SiteGrid& grid;
    int16_t fillValue;

private:
    bool fillable(int x, int y) const { return grid.at(x, y) == kSiteOccupied; }
};

/** What the search reads of its base manager. */
struct BaseSiteInfo {
    int16_t team = 0;
    /** The base's structures (units). */
    const SmartList* structures = nullptr;
    /** The base's planned construction tasks. */
    const SmartList* planned = nullptr;
    /** The base's centre, a packed square. */
    int32_t centre = 0;
    /** The base is short of raw material. */
    bool shortOfMaterial = false;
    /** Where the team's attacks aim, a packed square: defences go nearest it. */
    int32_t attackFocus = 0;
};

/** One run of the site search; its grids live as long as the object. */
class BuildingSiteSearch {
public:
    explicit BuildingSiteSearch(const BaseSiteInfo& base);

    /** Whether a site for the type was found for the requesting task (which the search
     *  leaves out of the planned structures); its upper-left square is written to out. */
    bool findSite(int32_t unitType, Task* requester, int32_t* out, int16_t priority);

    /** The steps of findSite, in its order. */
    void markMiningSites(int32_t unitType);
    void markSitesNearBuildings(int margin, int size);
    void markHazards();
    void markPlannedSites(Task* requester, int32_t unitType, int16_t priority);
    /** Reserves a rectangle's last free edge squares (right and bottom exclusive). */
    void reserveExits(int left, int top, int right, int bottom, int size);
    void numberClusters(int size);
    /** Marks kSiteReserved the candidates next to cluster n (box x0..x1, y0..y1 exclusive)
     *  that would grow it beyond the limit. */
    void limitClusterSize(int16_t n, int x0, int x1, int y0, int y1, int size);
    int16_t scoreSite(int x, int y, int32_t unitType);
    bool isValidSite(int x, int y, int32_t unitType);
    /** Whether the rectangle (right and bottom exclusive) holds a deposit that a mining
     *  structure could still use. */
    bool blocksDeposit(int left, int top, int right, int bottom);
    bool chooseSite(int32_t unitType, int32_t* out);

    /** Whether a site for a defence of the type was found where the base's important
     *  structures are least covered by defences of its kind; need is what an uncovered
     *  square near them is worth. Its square is written to out. */
    bool findDefenceSite(int32_t unitType, Task* requester, int32_t* out, int16_t need, int16_t priority);
    /** Whether a site for a radar of the type was found where it would give targeting to
     *  the most armed structures no radar covers yet. */
    bool findRadarSite(Task* requester, int32_t* out, int32_t unitType);

    /** The steps of the defence and radar searches. */
    void markDefenceNeed(Task* requester, int16_t need);
    void subtractCoverage(int32_t coverType, Task* requester, int16_t priority);
    /** Whether anything was counted. */
    bool markRadarNeed(Task* requester, int32_t unitType);
    /** Whether a radar of the base, or a planned one other than the requester, covers a
     *  weapon of the range on the square. */
    bool isCoveredByRadar(int x, int y, int16_t range, Task* requester);
    void clearFootprints(Task* requester);
    void clearThreatened();
    void clearNearRadars(Task* requester);

    SiteGrid grid;
    /** How much a defence, or a radar, is wanted on each square. */
    MapByteGrid need;

private:
    /** The per-square counters limitClusterSize keeps over all clusters of the search. */
    ShortGrid fLeft, fRight, fUp, fDown;
    BaseSiteInfo fBase;
};

/** Whether the type is a mining structure (raw material or gold). */
bool IsMiningStructureType(int32_t unitType);
/** The side of the type's footprint: 2 for a large building, else 1. */
int StructureSize(int32_t unitType);
