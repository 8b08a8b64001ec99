/** @file pathsearch.h The inside of the path generator: the passability grid of a unit, the
 *  reachability flood fill over it, the two-front best-first search (forward from the unit,
 *  backward from the goals, which supplies the forward front's estimates), and the lazily
 *  computed reachability map through which the computer player and unit code ask whether a
 *  unit can get to a square at all. Costs are 16-bit and saturate. Main thread only. */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "world/floodfill.h"
#include "core/smartobject.h"
#include "world/mapstate.h"

class GroundPath;
class UNITINFO;

/** Bits of a passability grid byte. */
enum PathGridBit : uint8_t {
    kGridCostMask = 0x0F,      ///< cost of entering; 0 impassable
    kGridSeed = 0x10,          ///< the start or a goal
    kGridReached = 0x20,       ///< reached by PathFill
    kGridNotForProxy = 0x40,   ///< passable for the unit but not for the proxy
    kGridProxyOnly = 0x80,     ///< passable only for the proxy
};

/** The grid the generator's searches use, allocated on first use. */
extern MapByteGrid gPathGrid;

/** Fills the map-sized grid with the unit's entering costs; threats are masked for
 *  computer teams within the rectangle (right and bottom exclusive) when caution is above 0. */
void BuildPassabilityGrid(UNITINFO* unit, MapByteGrid& grid, uint32_t blockingFlags, int32_t caution, int left,
                          int top, int right, int bottom);
/** Merges a proxy unit's grid into the unit's: bit 0x40 where the proxy cannot pass, and
 *  3 x the proxy's cost (saturated in 4 bits) with bit 0x80 where only the proxy can. */
void MergeProxyGrid(MapByteGrid& grid, const MapByteGrid& proxyGrid);

/** Marks every square reachable from the seed with bit 0x20 (diagonals connect). */
class PathFill : public QELFloodFill {
public:
    explicit PathFill(MapByteGrid& grid);
    int findRunStart(uint32_t square, int limit) override;
    int findRunEnd(uint32_t square, int limit) override;
    int skipBlocked(uint32_t square, int limit) override;
    void markRun(uint32_t square, int from, int to) override;

private:
    bool fillable(int x, int y) const;
    MapByteGrid& fGrid;
};

/** Path distance estimate: 2 per orthogonal, 3 per diagonal square. */
int PathDistance(int x0, int y0, int x1, int y1);

/** One open-list entry. */
struct PathSquare {
    int16_t x;
    int16_t y;
    uint16_t priority;
};

/** The open list of a search front, a binary heap. The square of least priority comes out
 *  first; of equal priorities, the one put in last. A square put in behind comes out after
 *  every square of its priority put in before or after it, and after the squares put in behind
 *  before it (the straight probe's squares, which wait behind the best-first expansion). Keys
 *  are unique, so the order is whole. */
class PathOpenList {
public:
    void push(const PathSquare& square) { add(square, kMiddle + ++fAhead); }
    void pushBehind(const PathSquare& square) { add(square, kMiddle - ++fBehind); }
    /** Takes out the square that comes next; the list must not be empty. */
    PathSquare pop();
    bool empty() const { return fHeap.empty(); }
    size_t size() const { return fHeap.size(); }
    void clear() { fHeap.clear(); }

private:
    /** Ordinals of squares put in ahead count up from the middle, behind ones down from it. */
    static constexpr uint32_t kMiddle = 0x80000000u;
    struct Entry {
        uint64_t key;  ///< priority in the high half, the ordinal's complement in the low: least first
        PathSquare square;
    };
    void add(const PathSquare& square, uint32_t ordinal);

    std::vector<Entry> fHeap;
    uint32_t fAhead = 0;
    uint32_t fBehind = 0;
};

/** One front of a search. */
class SearchFront {
public:
    /** Cost of a square not reached. */
    static constexpr uint16_t kUnreached = 0x3FFF;
    /** Highest cost a square can hold: longer routes saturate here. */
    static constexpr uint16_t kMaxCost = kUnreached - 1;
    /** Direction of a square not reached. */
    static constexpr uint8_t kNoDirection = 0xFF;

    /** A front over the grid heading for the target square. */
    SearchFront(const MapByteGrid& grid, int targetX, int targetY, bool transitionRule);

    /** Makes the square a seed: cost 0, appended to the open list. */
    void addSeed(int x, int y);
    /** The straight line of squares toward the target (forward or backward costs). */
    void probe(int originX, int originY, bool forward);
    /** Expands one square; false once the list is empty or the front met the other. */
    bool expandForward(const SearchFront& other) { return expand(other, true); }
    bool expandBackward(const SearchFront& other) { return expand(other, false); }
    /** The path from the start to the meeting square, cut once its cost reaches maxCost;
     *  null without a meeting square or with a broken chain. */
    GroundPath* buildPath(int startX, int startY, int16_t endX, int16_t endY, int32_t maxCost) const;

    uint16_t cost(int x, int y) const { return fCost[index(x, y)]; }
    uint8_t direction(int x, int y) const { return fDirection[index(x, y)]; }
    bool hasMet() const { return fMeetX >= 0; }
    int meetX() const { return fMeetX; }
    int meetY() const { return fMeetY; }
    size_t openCount() const { return fOpen.size(); }

private:
    size_t index(int x, int y) const { return size_t(x) * size_t(fHeight) + size_t(y); }
    /** The cost bits of entering `to` from `from`, 0 where the transition rule forbids it. */
    uint8_t passability(int fromX, int fromY, int toX, int toY) const;
    /** The same from the two squares' grid bytes. */
    uint8_t enterCost(uint8_t from, uint8_t to) const;
    bool expand(const SearchFront& other, bool forward);
    uint16_t estimate(const SearchFront& other, int x, int y) const;
    void noteMeeting(int x, int y);

    const MapByteGrid& fGrid;
    int fWidth;
    int fHeight;
    std::vector<uint16_t> fCost;
    std::vector<uint8_t> fDirection;
    std::vector<uint16_t> fBound;
    int fBoundLimit = 0;
    int fTargetX;
    int fTargetY;
    int fMeetX = -1;
    int fMeetY = -1;
    PathOpenList fOpen;
    bool fTransitionRule;
};

/** One search: the forward front from the start, the backward front from the goals. */
class PathSearch {
public:
    /** Seeds the fronts (marking the seeds in the grid) and runs both straight probes. */
    PathSearch(MapByteGrid& grid, int startX, int startY, int destX, int destY,
               const std::vector<std::pair<int16_t, int16_t>>& goals, bool transitionRule);
    /** One round: the backward front expands one square, then the forward front; false once
     *  the forward front has ended. */
    bool round();
    /** The path found, cut at maxCost; null when the search found none. */
    GroundPath* buildPath(int16_t endX, int16_t endY, int32_t maxCost) const;

    SearchFront forward;
    SearchFront backward;

private:
    int fStartX;
    int fStartY;
};

/** Whether a unit can reach squares by its own means; computed on the first question. */
class ReachabilityMap {
public:
    ReachabilityMap(UNITINFO* unit, uint32_t blockingFlags, int32_t caution, int32_t proxyType);
    ~ReachabilityMap();
    /** Whether the unit can reach the square (not counting squares only the proxy passes). */
    bool canReach(int x, int y);

private:
    void compute();

    int16_t fStartX = 0;
    int16_t fStartY = 0;
    MapByteGrid fGrid;
    uint8_t fComputed = 0;
    SmartPointer fUnit;
    uint32_t fBlockingFlags;
    int32_t fCaution;
    int32_t fProxyType;
};
