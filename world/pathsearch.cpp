// The inside of the path generator: the passability grid of a unit.
#include "world/pathsearch.h"

#include <algorithm>
#include <vector>

#include "world/directions.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/unittype.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitpath.h"


// Boils terrain, ground cover, units and threats down to one byte per square, then uses such bytes
// to find a route or to tell whether a square can be reached at all. BuildPassabilityGrid has to
// run first because it overwrites whole bytes; MergeProxyGrid, the PathSearch constructor and
// PathFill then add flag bits above the four cost bits. PathSearch alternates two SearchFronts
// that share the grid and read each other's costs, and the path is read from the forward one.
// ReachabilityMap keeps a grid of its own and flood fills it on the first question.
MapByteGrid gPathGrid;

namespace {

// Costs must stay within 1 to 15: 0 means impassable, and the bits above the low four are flags.
constexpr uint8_t kGridCostRoad = 2;
constexpr uint8_t kGridCostPlain = 4;
constexpr uint8_t kGridCostRough = 8;
constexpr uint8_t kGridCostDeepWater = 12;
constexpr uint8_t kTerrainMaskLand = kTerrainLand;
/** Caution of the proxy's grid. */
constexpr int32_t kProxyCaution = 3;
/** The bound table's unset entries. */
constexpr uint16_t kBoundUnset = 0x7FFF;

// Planners accepted here get a flat grid: every square costs the same, and terrain, ground cover
// and buildings are ignored. The four building types count although they do not have to carry the
// mobile air flag.
bool isAirPlanner(const UNITINFO* unit) {
    const int32_t t = unit->unit_type;
    return (unit->flags & kMobileAirUnit) || t == kHangar || t == kAirUnitsPlant || t == kAirBreeder || t == kNest;
}

/** The terrain mask a unit plans with: producing buildings plan for what they send out. */
uint8_t planningMask(const UNITINFO* unit) {
    auto mask = [](int32_t t) { return gUnitTypes[t].terrainMask; };
    switch (unit->unit_type) {
        case kDepot:
        case kLightUnitsPlant:
        case kHive:
            // The two masks are joined, so a square either type can enter counts as passable for
            // the building.
            return uint8_t(mask(kScout) | mask(kInfantry));
        case kDock:
        case kShipyard:
        case kSeaBreeder:
        case kSeaPen:
            return mask(kSeaTransport);
        case kHeavyUnitsPlant:
        case kHeavyBreeder:
            return mask(kTank);
        case kLightBreeder:
            return mask(kAlienScout);
        default:
            return unit->type().terrainMask;
    }
}

// Knowing is wider than seeing: a unit the team has spotted still counts when it is out of sight.
// The range test keeps a team number without a slot from indexing spotted_by.
bool teamKnows(const UNITINFO* unit, int team) {
    return TeamSeesUnit(unit, team) || (team >= 0 && team < kTeamSlotCount && unit->spotted_by[team] != 0);
}

// A building covers two by two squares from its grid position towards higher x and y; anything
// else covers one. Each square is tested against the map by itself, so a footprint over the edge
// is written in part. The whole byte is replaced, flags included.
void setSquares(MapByteGrid& grid, const UNITINFO* unit, uint8_t value) {
    const int size = (unit->flags & kBuilding) ? 2 : 1;
    for (int dx = 0; dx < size; ++dx)
        for (int dy = 0; dy < size; ++dy)
            if (grid.contains(unit->grid_x + dx, unit->grid_y + dy)) grid[unit->grid_x + dx][unit->grid_y + dy] = value;
}

void setSquare(MapByteGrid& grid, int x, int y, uint8_t value) {
    if (grid.contains(x, y)) grid[x][y] = value;
}

/** Step 5 of the grid: moving units block by the flags. */
void blockMovers(MapByteGrid& grid, const SmartList& list, const UNITINFO* planner, uint32_t flags) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        // Movers count only while the planner's team sees them now, unlike cover and buildings,
        // for which having been spotted is enough.
        if ((other->status & kStatusOffMap) || other->id == kNoUnitId || !TeamSeesUnit(other, planner->team)) continue;
        const bool blocks = (flags & kBlockAllUnits) || ((flags & kBlockOtherTeams) && other->team != planner->team);
        if (!blocks) continue;
        setSquare(grid, other->grid_x, other->grid_y, 0);
        auto* path = other->path.as<UnitPath>();
        // A mover under way also blocks the square its path gives as the end of its turn. The
        // planner's own path is left out, so its old destination does not block the new plan.
        if (path && other->state != STATE_READY && other != planner) {
            const uint32_t end = path->getTurnEndSquare(other);
            setSquare(grid, SquareX(end), SquareY(end), 0);
        }
    }
}

uint8_t saturateCost(int value) { return uint8_t(std::min(value, int(kGridCostMask))); }

/** The terrain's costs for a planning mask, column by column, kept with the terrain they
 *  were taken from. */
struct TerrainCosts {
    uint8_t mask = 0;
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> terrain;
    std::vector<uint8_t> costs;
};

/** Fills the grid (sized to the map) with the cost of each square's terrain kind for a unit
 *  planning with the mask. A grid is built for every path request and reachability test,
 *  mostly over the same terrain for a few masks: the costs are kept for the last masks and
 *  copied while the terrain is unchanged (compared whole, so any change to it counts).
 *  Main thread only. */
void fillTerrainCosts(MapByteGrid& grid, uint8_t mask) {
    const bool land = mask & kTerrainMaskLand;
    const size_t width = size_t(gMapWidth), height = size_t(gMapHeight), size = width * height;
    const bool haveTerrain = gTerrainMap.size() >= size;
    static std::vector<TerrainCosts> kept;
    constexpr size_t kKeptMasks = 8;
    static size_t nextSlot = 0;
    TerrainCosts* entry = nullptr;
    for (TerrainCosts& costs : kept) {
        // The size and haveTerrain tests must come before the comparison: they guarantee that the
        // live terrain is at least as long as the kept copy, so std::equal cannot read past its
        // end.
        if (costs.mask == mask && costs.width == gMapWidth && costs.height == gMapHeight && haveTerrain &&
            std::equal(costs.terrain.begin(), costs.terrain.end(), gTerrainMap.begin()))
            entry = &costs;
    }
    if (!entry) {
        // The cost of each terrain kind for the mask, then looked up square by square.
        uint8_t costOfKind[256];
        // Kinds are compared as whole values, not as bits, and a kind that matches no line stays
        // at 0, impassable. Water, for instance, costs 4 for a mask without land but 12 for one
        // with land, so a planner that can use both prefers the shore side of a detour unless it
        // is about three times as long.
        for (int kind = 0; kind < 256; ++kind) {
            uint8_t cost = 0;
            if (land && kind == kTerrainLand) cost = kGridCostPlain;
            if (land && kind == kTerrainKind16) cost = (mask & kTerrainKind32) ? kGridCostPlain : kGridCostRough;
            if ((mask & kTerrainShore) && kind == kTerrainShore) cost = kGridCostPlain;
            if ((mask & kTerrainKind32) && kind == kTerrainKind32) cost = kGridCostRough;
            if ((mask & kTerrainWater) && kind == kTerrainWater) cost = land ? kGridCostDeepWater : kGridCostPlain;
            costOfKind[kind] = cost;
        }
        TerrainCosts costs;
        costs.mask = mask;
        costs.width = gMapWidth;
        costs.height = gMapHeight;
        costs.costs.resize(size);
        // The terrain is stored row by row and the grid column by column, so reading steps by the
        // map width while writing steps by one.
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* terrain = haveTerrain ? gTerrainMap.data() + x : nullptr;
            uint8_t* column = costs.costs.data() + x * height;
            for (size_t y = 0; y < height; ++y) column[y] = costOfKind[terrain ? terrain[y * width] : 0];
        }
        // Without a full terrain map every square gets the cost of kind 0. The result is not kept,
        // since there is no terrain to compare it with later.
        if (!haveTerrain) {
            for (size_t x = 0; x < width; ++x) std::copy_n(costs.costs.data() + x * height, height, grid[int(x)]);
            return;
        }
        costs.terrain.assign(gTerrainMap.begin(), gTerrainMap.begin() + std::ptrdiff_t(size));
        if (kept.size() < kKeptMasks) {
            kept.push_back(std::move(costs));
            entry = &kept.back();
        } else {
            // Once eight entries exist they are replaced in turn. An entry whose terrain has
            // changed is not removed; it just stops matching until its slot comes round.
            entry = &kept[nextSlot];
            *entry = std::move(costs);
            nextSlot = (nextSlot + 1) % kKeptMasks;
        }
    }
    for (size_t x = 0; x < width; ++x) std::copy_n(entry->costs.data() + x * height, height, grid[int(x)]);
}

}  // namespace

void BuildPassabilityGrid(UNITINFO* unit, MapByteGrid& grid, uint32_t flags, int32_t caution, int left, int top,
                          int right, int bottom) {
    // The grid is reallocated only when the map size differs. Reuse is possible because both
    // branches below first write every square, which wipes the costs and flag bits of the previous
    // search.
    if (grid.width() != gMapWidth || grid.height() != gMapHeight) grid.allocate(gMapWidth, gMapHeight);
    const int team = unit->team;
    if (isAirPlanner(unit)) {
        for (int x = 0; x < gMapWidth; ++x) std::fill_n(grid[x], gMapHeight, kGridCostPlain);
        blockMovers(grid, gAirEffectUnits, unit, flags);
    } else {
        const uint8_t mask = planningMask(unit);
        const bool land = mask & kTerrainMaskLand;
        fillTerrainCosts(grid, mask);
        // Ground cover: platforms, bridges and spotted mines first, then roads, then tapes.
        for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
            auto* cover = node->item.as<UNITINFO>();
            if (cover->id == kNoUnitId || !teamKnows(cover, team)) continue;
            const int32_t t = cover->unit_type;
            // A platform opens its squares to land planners and closes them to all others,
            // whatever the terrain below. The passes that follow overwrite earlier ones, so their
            // order decides what a square with several things on it costs.
            if (IsPlatformType(t)) setSquares(grid, cover, land ? kGridCostPlain : 0);
            else if (IsBridgeType(t) && land) setSquares(grid, cover, kGridCostPlain);
            else if (IsMineType(t) && cover->team != team) setSquares(grid, cover, 0);
        }
        // A unit that is busy laying skips the road bonus: roads keep the cost of their terrain,
        // and bridges stay at the 4 given above instead of dropping to 2.
        if (land && unit->laying_state == 0) {
            for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
                auto* cover = node->item.as<UNITINFO>();
                if (cover->id == kNoUnitId || !teamKnows(cover, team)) continue;
                if (IsRoadOrSlabType(cover->unit_type) || IsBridgeType(cover->unit_type)) setSquares(grid, cover, kGridCostRoad);
            }
        }
        // Tapes come after roads so that a taped road square ends up closed instead of being
        // reopened at cost 2.
        for (ListNode* node = gGroundCoverUnits.head(); node; node = node->nextNode()) {
            auto* cover = node->item.as<UNITINFO>();
            if (cover->id == kNoUnitId || !teamKnows(cover, team)) continue;
            if (IsTapeType(cover->unit_type)) setSquares(grid, cover, 0);
        }
        blockMovers(grid, gMobileUnits, unit, flags);
        // Buildings come last among the units, so they close their squares even over a platform or
        // road. Trees and the team's own mobile flag are passed over and leave the cost as it was.
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
            auto* building = node->item.as<UNITINFO>();
            if (building->id == kNoUnitId || !teamKnows(building, team)) continue;
            if (building->unit_type == kTree || (building->unit_type == kMobileFlag && building->team == team)) continue;
            setSquares(grid, building, 0);
        }
    }
    // Threats are masked after all costs are set; done earlier, a road or platform could reopen a
    // masked square.
    if (caution > 0) MaskThreatenedSquares(grid, unit, caution, left, top, right, bottom);
}

// Both grids must have the same size. Squares that both or neither can pass are left unchanged.
void MergeProxyGrid(MapByteGrid& grid, const MapByteGrid& proxyGrid) {
    for (int x = 0; x < grid.width(); ++x) {
        uint8_t* column = grid[x];
        const uint8_t* proxyColumn = proxyGrid[x];
        for (int y = 0; y < grid.height(); ++y) {
            const uint8_t own = column[y] & kGridCostMask;
            const uint8_t proxy = proxyColumn[y] & kGridCostMask;
            // Tripling makes proxy travel a last resort: a proxy cost of 4 becomes 12, while 8
            // would become 24 and is held at 15. Unheld, 24 is 0x18 and would spill into the seed
            // bit.
            if (own != 0 && proxy == 0) column[y] |= kGridNotForProxy;
            else if (own == 0 && proxy != 0) column[y] = uint8_t(saturateCost(3 * proxy) | kGridProxyOnly);
        }
    }
}

// PathFill ------------------------------------------------------------------------------

PathFill::PathFill(MapByteGrid& grid) : QELFloodFill(0, 0, grid.width(), grid.height(), 1), fGrid(grid) {}

// A reached square no longer counts as fillable, so the fill does not enter it twice. Only the
// cost bits are looked at, so the fill also spreads through proxy-only squares.
bool PathFill::fillable(int x, int y) const {
    const uint8_t v = fGrid[x][y];
    return (v & kGridCostMask) != 0 && !(v & kGridReached);
}

// Runs go along y within one column. The given square itself is not tested, only those before it;
// the result is the first square of the run, while findRunEnd returns the one just past its end.
int PathFill::findRunStart(uint32_t square, int limit) {
    const int x = SquareX(square);
    int y = SquareY(square);
    while (y > limit && fillable(x, y - 1)) --y;
    return y;
}

int PathFill::findRunEnd(uint32_t square, int limit) {
    const int x = SquareX(square);
    int y = SquareY(square);
    while (y < limit && fillable(x, y)) ++y;
    return y;
}

int PathFill::skipBlocked(uint32_t square, int limit) {
    const int x = SquareX(square);
    int y = SquareY(square);
    while (y < limit && !fillable(x, y)) ++y;
    return y;
}

void PathFill::markRun(uint32_t square, int from, int to) {
    uint8_t* column = fGrid[SquareX(square)];
    for (int y = from; y < to; ++y) column[y] |= kGridReached;
}

// Search fronts --------------------------------------------------------------------------

int PathDistance(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    return 2 * std::max(dx, dy) + std::min(dx, dy);
}

SearchFront::SearchFront(const MapByteGrid& grid, int targetX, int targetY, bool transitionRule)
    : fGrid(grid),
      fWidth(grid.width()),
      fHeight(grid.height()),
      fCost(size_t(fWidth) * size_t(fHeight), kUnreached),
      fDirection(size_t(fWidth) * size_t(fHeight), kNoDirection),
      fBound(size_t(2 * std::max(fWidth, fHeight) + std::min(fWidth, fHeight)), kBoundUnset),
      fTargetX(targetX),
      fTargetY(targetY),
      fTransitionRule(transitionRule) {
    // Entry i holds the lowest cost of any square this front has expanded at distance i or more
    // from its origin. The zero here ends the downward loop in expand. The table is long enough
    // for any distance on the map: on 10 by 8 squares it has 28 entries and the longest distance
    // is 2 * 9 + 7 = 25.
    fBound[0] = 0;
}

void SearchFront::addSeed(int x, int y) {
    fCost[index(x, y)] = 0;
    fOpen.push({int16_t(x), int16_t(y), 0});
}

uint8_t SearchFront::enterCost(uint8_t from, uint8_t to) const {
    // The unit and its proxy can only change over on a square both can pass. A step straight from
    // a unit-only square to a proxy-only one, or back, is therefore refused although both have a
    // cost.
    if (fTransitionRule &&
        (((from & kGridNotForProxy) && (to & kGridProxyOnly)) || ((from & kGridProxyOnly) && (to & kGridNotForProxy))))
        return 0;
    return to & kGridCostMask;
}

uint8_t SearchFront::passability(int fromX, int fromY, int toX, int toY) const {
    return enterCost(fGrid[fromX][fromY], fGrid[toX][toY]);
}

// Walks a line towards the target, spreading the diagonal steps evenly. With 5 squares along the
// main axis and 2 across, the accumulator runs 2, 4, 6, 3, 5, so steps 3 and 5 are diagonal. The
// walk ends at the map edge, a blocked step or a seed.
void SearchFront::probe(int originX, int originY, bool forward) {
    const int dx = fTargetX - originX;
    const int dy = fTargetY - originY;
    const bool alongY = std::abs(dy) > std::abs(dx);
    const int mainLength = alongY ? std::abs(dy) : std::abs(dx);
    int minor = alongY ? std::abs(dx) : std::abs(dy);
    int denominator = mainLength;
    // On a straight line the accumulator reaches at most mainLength, one short of this
    // denominator, so no diagonal step is taken.
    if (minor == 0) {
        minor = 1;
        denominator = mainLength + 1;
    }
    // Directions run clockwise in eighths from 0 at lower y: 2 is higher x, 4 higher y, 6 lower x.
    // Adding 7 modulo 8 turns one notch the other way.
    const uint8_t mainDir = alongY ? (dy < 0 ? 0 : 4) : (dx < 0 ? 6 : 2);
    // One notch toward the minor axis: clockwise when the minor side lies clockwise.
    bool clockwise;
    if (alongY) clockwise = (mainDir == 0) ? dx > 0 : dx < 0;
    else clockwise = (mainDir == 2) ? dy > 0 : dy < 0;
    const uint8_t turnedDir = uint8_t((mainDir + (clockwise ? 1 : 7)) % kDirectionCount);

    int x = originX;
    int y = originY;
    int accumulator = 0;
    int32_t sum = 0;
    for (int i = 0; i < mainLength; ++i) {
        accumulator += minor;
        uint8_t dir = mainDir;
        if (accumulator >= denominator) {
            accumulator -= denominator;
            dir = turnedDir;
        }
        const int nx = x + gDirectionOffsets[dir].dx;
        const int ny = y + gDirectionOffsets[dir].dy;
        if (!fGrid.contains(nx, ny)) return;
        const uint8_t enter = passability(x, y, nx, ny);
        if (enter == 0) return;
        // The backward front walks against the direction of travel, so it charges for the square
        // it leaves, which is the one the unit would enter.
        const int32_t base = forward ? enter : (fGrid[x][y] & kGridCostMask);
        sum = std::min<int32_t>(sum + StepCost(base, gDirectionOffsets[dir].dx, gDirectionOffsets[dir].dy), kMaxCost);
        // A square already reached more cheaply keeps its entry, but the line goes on past it. The
        // queued priority is the bare cost, without an estimate.
        if (sum < fCost[index(nx, ny)]) {
            fCost[index(nx, ny)] = uint16_t(sum);
            fDirection[index(nx, ny)] = dir;
            fOpen.pushBehind(PathSquare{int16_t(nx), int16_t(ny), uint16_t(sum)});
        }
        if (fGrid[nx][ny] & kGridSeed) {
            fMeetX = nx;
            fMeetY = ny;
            return;
        }
        x = nx;
        y = ny;
    }
}

// Guesses the cost still to go from the other front's work: its exact cost where it has been,
// otherwise its bound for that distance. Past the farthest distance it has expanded, the last
// bound is extended: with a bound of 12 at distance 5, distance 10 gives 12 + 4 = 16.
uint16_t SearchFront::estimate(const SearchFront& other, int x, int y) const {
    const int h = PathDistance(x, y, fTargetX, fTargetY);
    const uint16_t reached = other.fCost[other.index(x, y)];
    if (reached < kUnreached) return reached;
    if (h <= other.fBoundLimit) return other.fBound[size_t(h)];
    return uint16_t(std::min<int32_t>(other.fBound[size_t(other.fBoundLimit)] + ((h - other.fBoundLimit) & ~1), 0xFFFF));
}

// A four-way heap: a parent's four children lie side by side, so that a square sinks through
// half as many levels as in a two-way heap, each level one cache line.
void PathOpenList::add(const PathSquare& square, uint32_t ordinal) {
    // The complement makes later squares come first among equals: ordinals 0x80000001 and
    // 0x80000002 give low halves 0x7FFFFFFE and 0x7FFFFFFD. The first square put in behind has
    // ordinal 0x7FFFFFFF and low half 0x80000000, so it waits after both.
    const Entry entry{uint64_t(square.priority) << 32 | uint32_t(~ordinal), square};
    size_t at = fHeap.size();
    fHeap.push_back(entry);
    // Parents move down into the gap and the new entry is written once at the end. The children of
    // entry 0 are 1 to 4, those of entry 1 are 5 to 8.
    while (at > 0) {
        const size_t parent = (at - 1) / 4;
        if (fHeap[parent].key <= entry.key) break;
        fHeap[at] = fHeap[parent];
        at = parent;
    }
    fHeap[at] = entry;
}

PathSquare PathOpenList::pop() {
    const PathSquare first = fHeap.front().square;
    const Entry last = fHeap.back();
    fHeap.pop_back();
    const size_t count = fHeap.size();
    // With one entry the last is also the first; there is no slot left to refill.
    if (count == 0) return first;
    size_t at = 0;
    for (;;) {
        const size_t child = 4 * at + 1;
        if (child >= count) break;
        size_t least = child;
        const size_t end = std::min(child + 4, count);
        for (size_t c = child + 1; c < end; ++c)
            if (fHeap[c].key < fHeap[least].key) least = c;
        if (last.key <= fHeap[least].key) break;
        fHeap[at] = fHeap[least];
        at = least;
    }
    fHeap[at] = last;
    return first;
}

void SearchFront::noteMeeting(int x, int y) {
    // The cheaper meeting square wins, and on a tie the earlier one stays.
    if (fMeetX >= 0 && fCost[index(fMeetX, fMeetY)] <= fCost[index(x, y)] && !(fMeetX == x && fMeetY == y)) return;
    fMeetX = x;
    fMeetY = y;
}

bool SearchFront::expand(const SearchFront& other, bool forward) {
    if (fOpen.empty()) return false;
    const PathSquare entry = fOpen.pop();
    const int x = entry.x;
    const int y = entry.y;
    // The cost comes from the table, not the entry: the priority includes an estimate, and a
    // square is queued again when its cost drops, so an older entry may still turn up.
    const uint16_t c = fCost[index(x, y)];

    const int d = std::min<int>(PathDistance(x, y, other.fTargetX, other.fTargetY), int(fBound.size()) - 1);
    fBoundLimit = std::max(fBoundLimit, d);
    // Bounds never fall as the distance grows, so the loop can stop at the first entry not above
    // c. A square of cost 12 at distance 5 sets entries 1 to 5 to 12; one of cost 8 at distance 3
    // then lowers entries 1 to 3 to 8.
    for (int i = d; i >= 0 && c < fBound[size_t(i)]; --i) fBound[size_t(i)] = c;

    // The neighbours' grid bytes come from the columns left of, at and right of the square;
    // a square off the map's edge has neighbours outside it.
    const uint8_t from = fGrid[x][y];
    const uint8_t* columns[3] = {x > 0 ? fGrid[x - 1] : nullptr, fGrid[x], x + 1 < fWidth ? fGrid[x + 1] : nullptr};
    const bool inside = x > 0 && y > 0 && x + 1 < fWidth && y + 1 < fHeight;
    bool met = false;
    for (uint8_t dir = 0; dir < kDirectionCount; ++dir) {
        const int stepX = gDirectionOffsets[dir].dx;
        const int stepY = gDirectionOffsets[dir].dy;
        const int nx = x + stepX;
        const int ny = y + stepY;
        // Must precede the index and column lookups, since the column pointers beyond the map's
        // edge are null. Squares away from the edge skip the test.
        if (!inside && !fGrid.contains(nx, ny)) continue;
        const size_t n = index(nx, ny);
        // The front's own seeds have cost 0 and drop out here, so a seed bit seen further down
        // marks a seed of the other front.
        if (fCost[n] <= c) continue;
        const uint8_t to = columns[stepX + 1][ny];
        const uint8_t enter = enterCost(from, to);
        if (enter == 0) continue;
        const int32_t base = forward ? enter : (from & kGridCostMask);
        const int32_t newCost = std::min<int32_t>(c + StepCost(base, stepX, stepY), kMaxCost);
        const bool seed = to & kGridSeed;
        if (newCost < fCost[n]) {
            fCost[n] = uint16_t(newCost);
            fDirection[n] = dir;
            if (seed) {
                noteMeeting(nx, ny);
                met = true;
            } else {
                const int32_t priority = std::min<int32_t>(newCost + estimate(other, nx, ny), 0xFFFF);
                fOpen.push({int16_t(nx), int16_t(ny), uint16_t(priority)});
            }
        } else if (newCost == fCost[n] && newCost < kMaxCost) {
            // Saturated costs keep their direction so that the chain back never loops.
            fDirection[n] = dir;
            if (seed) {
                noteMeeting(nx, ny);
                met = true;
            }
        }
    }
    // Acted on only after all eight neighbours, so that the cheapest of several adjacent seeds is
    // chosen. Clearing the list makes every later call return false too.
    if (met) {
        fOpen.clear();
        return false;
    }
    return true;
}

GroundPath* SearchFront::buildPath(int startX, int startY, int16_t endX, int16_t endY, int32_t maxCost) const {
    if (fMeetX < 0) return nullptr;
    std::vector<uint8_t> reversed;
    int x = fMeetX;
    int y = fMeetY;
    const size_t limit = fCost.size();
    // Each stored direction is the step that led into its square, so walking back subtracts it. A
    // chain as long as the map has squares must be a loop and gives null, as does a meeting on the
    // start itself.
    while (x != startX || y != startY) {
        const uint8_t dir = fDirection[index(x, y)];
        if (dir >= kDirectionCount || reversed.size() >= limit) return nullptr;
        reversed.push_back(dir);
        x -= gDirectionOffsets[dir].dx;
        y -= gDirectionOffsets[dir].dy;
        if (!fGrid.contains(x, y)) return nullptr;
    }
    if (reversed.empty()) return nullptr;
    auto* path = new GroundPath(endX, endY);
    int32_t total = 0;
    x = startX;
    y = startY;
    // The limit is tested before each step, so the last step may go over it: with steps costing 4
    // and a limit of 10, three are added, for a total of 12. The path still carries the end square
    // passed in, even when cut short of it.
    for (auto it = reversed.rbegin(); it != reversed.rend() && total < maxCost; ++it) {
        const DirectionOffset step = gDirectionOffsets[*it];
        x += step.dx;
        y += step.dy;
        path->addStep(step.dx, step.dy);
        total += StepCost(fGrid[x][y] & kGridCostMask, step.dx, step.dy);
    }
    return path;
}

PathSearch::PathSearch(MapByteGrid& grid, int startX, int startY, int destX, int destY,
                       const std::vector<std::pair<int16_t, int16_t>>& goals, bool transitionRule)
    : forward(grid, destX, destY, transitionRule),
      backward(grid, startX, startY, transitionRule),
      fStartX(startX),
      fStartY(startY) {
    // The start and all goals must be marked before either probe runs, because a probe recognises
    // its meeting by the seed bit. They index the grid directly and so must lie on the map.
    forward.addSeed(startX, startY);
    grid[startX][startY] |= kGridSeed;
    for (auto [gx, gy] : goals) {
        backward.addSeed(gx, gy);
        grid[gx][gy] |= kGridSeed;
    }
    forward.probe(startX, startY, true);
    backward.probe(destX, destY, false);
}

bool PathSearch::round() {
    // Going first lets the forward front estimate from the newest backward costs. The result is
    // ignored: a finished backward front keeps its tables, and the forward front goes on with
    // them.
    backward.expandBackward(forward);
    return forward.expandForward(backward);
}

GroundPath* PathSearch::buildPath(int16_t endX, int16_t endY, int32_t maxCost) const {
    return forward.buildPath(fStartX, fStartY, endX, endY, maxCost);
}

// Reachability ---------------------------------------------------------------------------

ReachabilityMap::ReachabilityMap(UNITINFO* unit, uint32_t blockingFlags, int32_t caution, int32_t proxyType)
    : fUnit(unit), fBlockingFlags(blockingFlags), fCaution(caution), fProxyType(proxyType) {
    const UNITINFO* at = unit;
    auto* carrier = unit->parent_unit.as<UNITINFO>();
    // A carried unit starts from its carrier's square. The position is taken at construction,
    // while the grid is built at the first question.
    if ((unit->status & kStatusOffMap) && carrier) at = carrier;
    fStartX = at->grid_x;
    fStartY = at->grid_y;
}

ReachabilityMap::~ReachabilityMap() {
    fGrid.release();
    fUnit = nullptr;
}

void ReachabilityMap::compute() {
    auto* unit = fUnit.as<UNITINFO>();
    BuildPassabilityGrid(unit, fGrid, fBlockingFlags, fCaution, 0, 0, gMapWidth, gMapHeight);
    auto* carrier = unit->parent_unit.as<UNITINFO>();
    // The building grid pass closes the carrier's footprint. Its other three squares are reopened
    // at cost 1 so that the fill can get out on any side.
    if ((unit->status & kStatusOffMap) && carrier && (carrier->flags & kBuilding)) {
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 0; dy < 2; ++dy)
                if ((dx || dy) && fGrid.contains(fStartX + dx, fStartY + dy)) fGrid[fStartX + dx][fStartY + dy] = 1;
    }
    // The proxy is planned with its own blocking flags and caution, not those of this map.
    if (fProxyType >= 0 && IsValidUnitType(fProxyType) && (unit->flags & kMobileLandUnit)) {
        SmartPointer proxy = new UNITINFO(fProxyType, unit->team, kNoUnitId, 0);
        MapByteGrid proxyGrid;
        BuildPassabilityGrid(proxy.as<UNITINFO>(), proxyGrid, kBlockOtherTeams, kProxyCaution, 0, 0, gMapWidth,
                             gMapHeight);
        MergeProxyGrid(fGrid, proxyGrid);
    }
    // Set before the early return, so a start off the map is not computed again; nothing is marked
    // reached then and every answer is false.
    fComputed = 1;
    if (!fGrid.contains(fStartX, fStartY)) return;
    // The start square is filled first so that the fill can leave a one-square corridor.
    fGrid[fStartX][fStartY] = 1;
    PathFill fill(fGrid);
    fill.fill(PackSquare(fStartX, fStartY));
}

bool ReachabilityMap::canReach(int x, int y) {
    if (!fComputed) compute();
    if (!fGrid.contains(x, y)) return false;
    const uint8_t v = fGrid[x][y];
    // Proxy-only squares carry the fill onward but are no valid answer themselves: a byte of 0xAC
    // is reached, at cost 12, yet gives false.
    return (v & kGridReached) && !(v & kGridProxyOnly);
}
