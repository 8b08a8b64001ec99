// The Bridges that join a large site to its base and to its team's mining area.
#include "ai/sitebridges.h"

#include <algorithm>

#include "ai/basemanager.h"
#include "ai/buildingtask.h"
#include "ai/combatmaps.h"
#include "ai/mapanalysis.h"
#include "ai/planner.h"
#include "ai/sitesearch.h"
#include "ai/taskmanager.h"
#include "world/building.h"
#include "world/directions.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

/** The priority of a connector Bridge and a bridge line's base priority. */
constexpr int16_t kConnectorBridgePriority = 6528;
constexpr int16_t kBridgeLinePriority = 6400;
/** How much more urgent a factory's or Depot's bridge line is than its construction. */
constexpr int16_t kFactoryLineStep = 200;
/** No line found yet. */
constexpr int16_t kNoLine = 32000;

/** The team's other constructions, and this one, in the order the manager holds tasks. */
template <class Visit>
void forTeamConstructions(int team, Visit&& visit) {
    // The visitor returns nothing and false is passed on, so the walk covers the whole list. The
    // type test must come before the cast to TaskCreateBuilding.
    WalkList(gTaskManager.tasks, [&](SmartObject* item) {
        auto* task = static_cast<Task*>(item);
        if (task->team != team || task->getType() != kTaskCreateBuilding) return false;
        visit(static_cast<TaskCreateBuilding*>(task));
        return false;
    });
}

/** The squares of a ring round a block of the side at (x, y): from left of the lower-left
 *  square one row below, north, east, south and west `steps` each, moving before each
 *  square; corners are walked but only passed when skipCorners. */
template <class Visit>
void walkRing(int x, int y, int side, int steps, bool skipCorners, Visit&& visit) {
    // North is -y. For side 2 at (10, 10) the walk starts from (9, 12). With 2 steps and corners
    // skipped it visits (9, 11), (9, 10), (10, 9), (11, 9), (12, 10), (12, 11), (11, 12), (10,
    // 12). With corners visited, steps must be side + 1 to close the ring, here 12 squares.
    static constexpr int kTurns[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    int cx = x - 1, cy = y + side;
    for (const auto& turn : kTurns) {
        for (int i = 0; i < steps; ++i) {
            cx += turn[0];
            cy += turn[1];
            // A visitor returning true ends the whole walk, not just the current side.
            if (visit(cx, cy)) return;
        }
        if (skipCorners) {
            cx += turn[0];
            cy += turn[1];
        }
    }
}

}  // namespace

int32_t BridgeTypeOf(int team) {
    if (CanTeamProduce(team, kAlienBridge)) return kAlienBridge;
    if (CanTeamProduce(team, kBridge)) return kBridge;
    return -1;
}

// count is both limit and result: the caller passes the number to beat, and only a line with
// strictly fewer water squares replaces it. On a tie the earlier direction stays. When nothing is
// found, direction and count are left as they were.
bool FindBridgeLine(const BridgeGrid& grid, int x, int y, int16_t& direction, int16_t& count, uint8_t value) {
    bool found = false;
    auto succeed = [&](int d, int16_t counted) {
        direction = int16_t(d);
        count = counted;
        return true;
    };
    // Steps of 2 take the four straight directions out of eight. across is a quarter turn further,
    // wrapped by the mask: for d = 6 it is (6 + 2) & 7 = 0.
    for (int d = 0; d < 8; d += 2) {
        const DirectionOffset& step = gDirectionOffsets[d];
        const DirectionOffset& across = gDirectionOffsets[(d + 2) & 7];
        int lx = x, ly = y;
        int16_t counted = 0;
        for (;;) {
            if (!IsOnMap(lx, ly) || counted >= count) break;
            // The squares beside the line stand in for it where they are off the map.
            int ax = lx + across.dx, ay = ly + across.dy, bx = lx - across.dx, by = ly - across.dy;
            if (!IsOnMap(ax, ay)) ax = lx, ay = ly;
            if (!IsOnMap(bx, by)) bx = lx, by = ly;
            const uint8_t here = grid.value(lx, ly);
            if (here == value) {
                found = succeed(d, counted) || found;
                break;
            }
            if (here == kBridgeBlocked) break;
            // The line's own water square counts before the squares beside it: a water
            // square beside the area gets its Bridge, so a gap of k squares gets k.
            if (here == kBridgeWater) ++counted;
            if (grid.value(ax, ay) == value || grid.value(bx, by) == value) {
                // The count may just have reached the limit through this square's own water, so it
                // is tested again here.
                if (counted < count) found = succeed(d, counted) || found;
                break;
            }
            lx += step.dx;
            ly += step.dy;
        }
    }
    return found;
}

// right and bottom are exclusive. Squares outside the clipped rectangle keep the grid's 0 and read
// as blocked. The layers are written in order and later ones win: terrain, standing structures,
// threats, then planned sites, so a threat blocks even a structure's square while a planned site
// covers a threat.
void TaskCreateBuilding::fillBridgeGrid(BridgeGrid& grid, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, int(gMapWidth));
    bottom = std::min(bottom, int(gMapHeight));
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            const uint8_t terrain = GetTerrain(x, y);
            grid[x][y] = terrain == kTerrainLand                                 ? kBridgeLand
                         : (terrain == kTerrainWater || terrain == kTerrainShore) ? kBridgeWater
                                                                                  : kBridgeBlocked;
        }
    }
    auto cover = [&](int l, int t, int r, int b, uint8_t v) {
        for (int x = std::max(l, left); x < std::min(r, right); ++x) {
            for (int y = std::max(t, top); y < std::min(b, bottom); ++y) grid[x][y] = v;
        }
    };
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        UnitRect rect;
        static_cast<UNITINFO*>(item)->getSquareRect(&rect);
        cover(rect.left, rect.top, rect.right, rect.bottom, kBridgeStructure);
        return false;
    });
    if (team >= 0 && team < kCombatTeamCount) {
        ShortGrid threats;
        // The threat grid is used only when the call returns 0. It is built for the whole map, so
        // its coordinates match the grid's without an offset.
        if (gCombatMaps[team].buildTypeThreatGrid(kEngineer, threats, 0, 0, gMapWidth, gMapHeight) == 0) {
            for (int x = left; x < right && x < threats.width(); ++x) {
                for (int y = top; y < bottom && y < threats.height(); ++y) {
                    if (threats.at(x, y) > 0) grid[x][y] = kBridgeBlocked;
                }
            }
        }
    }
    forTeamConstructions(team, [&](TaskCreateBuilding* task) {
        // Planned Bridges and platforms are left as terrain, otherwise their squares would count
        // as structures a bridge line may end at. markBridges deals with the Bridges.
        if (IsBridgeType(task->unitType) || IsPlatformType(task->unitType)) return;
        TaskBounds bounds;
        task->getBounds(&bounds);
        cover(bounds.left, bounds.top, bounds.right, bounds.bottom, kBridgeStructure);
    });
}

void TaskCreateBuilding::markBridges(BridgeGrid& grid) {
    WalkList(gGroundCoverUnits, [&](SmartObject* item) {
        const auto* unit = static_cast<UNITINFO*>(item);
        // Bridges of any team count if this team sees them. They become land even on a square that
        // a threat had blocked.
        if (IsBridgeType(unit->unit_type) && TeamSeesUnit(unit, team) && grid.contains(unit->grid_x, unit->grid_y)) {
            grid[unit->grid_x][unit->grid_y] = kBridgeLand;
        }
        return false;
    });
    forTeamConstructions(team, [&](TaskCreateBuilding* task) {
        // Only a square that is still water becomes land, so a planned Bridge under threat stays
        // blocked. value() reads 0 off the map, which also guards the write below.
        if (IsBridgeType(task->unitType) && grid.value(task->site.x, task->site.y) == kBridgeWater) {
            grid[task->site.x][task->site.y] = kBridgeLand;
        }
    });
    // This pass runs last and touches only remaining water, so a deposit under a standing or
    // planned Bridge does not block the crossing.
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            if (grid[x][y] == kBridgeWater && gSquareDeposit.contains(x, y) && gSquareDeposit[x][y] != 0) {
                grid[x][y] = kBridgeBlocked;
            }
        }
    }
}

void TaskCreateBuilding::planBridge(int32_t bridgeType, TaskSquare square, int16_t priorityValue, bool listed) {
    SmartPointer made(new TaskCreateBuilding(this, priorityValue, bridgeType, square, managerTask()));
    // The base's planned list and, for bridge lines, this task's own bridges list get the Bridge
    // before the manager does. Connector Bridges pass listed as false and stay out of bridges.
    if (auto* base = AsBaseManager(managerTask())) base->planned.append(made.get());
    if (listed) bridges.append(made.get());
    gTaskManager.addTask(made.as<Task>());
}

void TaskCreateBuilding::planConnectorBridges() {
    if (!IsValidUnitType(unitType)) return;
    const uint32_t flags = gUnitTypes[unitType].flags;
    if (!(flags & kBuilding) || (flags & kExploding)) return;
    const int32_t bridgeType = BridgeTypeOf(team);
    if (bridgeType < 0) return;
    SmartPointer self(this);
    constexpr int side = 2;
    BridgeGrid grid;
    // The grid needs only the site and the ring round it: for a site at (10, 10) this fills 9 to
    // 12 both ways, since the upper bounds are exclusive.
    fillBridgeGrid(grid, site.x - 1, site.y - 1, site.x + side + 1, site.y + side + 1);
    markBridges(grid);
    walkRing(site.x, site.y, side, side, true, [&](int x, int y) {
        if (grid.value(x, y) == kBridgeWater) planBridge(bridgeType, TaskSquare{int16_t(x), int16_t(y)}, kConnectorBridgePriority, false);
        return false;
    });
}

void TaskCreateBuilding::planMiningBridge() {
    SmartPointer self(this);
    BridgeGrid grid;
    fillBridgeGrid(grid, 0, 0, gMapWidth, gMapHeight);
    int keptX = -1, keptY = -1;
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        const auto* unit = static_cast<UNITINFO*>(item);
        if (unit->team != team || (unit->unit_type != kMiningStation && unit->unit_type != kMaterialHarvester)) return false;
        walkRing(unit->grid_x, unit->grid_y, 2, 3, false, [&](int x, int y) {
            // The grid has no Bridges marked yet, so the kept square is real land and not a
            // Bridge. The first mining structure with such a square ends the search.
            if (grid.value(x, y) != kBridgeLand) return false;
            keptX = x;
            keptY = y;
            return true;
        });
        return keptX >= 0;
    });
    if (keptX < 0) return;
    // Marking Bridges before the area is made lets land already joined by them count as part of
    // it.
    markBridges(grid);
    Continent miningArea(&grid, kBridgeMiningArea, PackSquare(int16_t(keptX), int16_t(keptY)), false);
    // A structure is the second choice, tried only if no line reaches the mining area. A true
    // result also means already joined or no Bridge type, and then no second try is made.
    if (!planBridgeLine(grid, kBridgeMiningArea)) planBridgeLine(grid, kBridgeStructure);
}

bool TaskCreateBuilding::planBridgeLine(BridgeGrid& grid, uint8_t value) {
    const int32_t bridgeType = BridgeTypeOf(team);
    if (bridgeType < 0) return true;
    SmartPointer self(this);
    const int side = StructureSize(unitType);
    bool joined = false;
    int16_t bestDirection = 0, bestCount = kNoLine;
    int bestX = -1, bestY = -1;
    walkRing(site.x, site.y, side, side + 1, false, [&](int x, int y) {
        if (!IsOnMap(x, y)) return false;
        // A ring square that already has the value means the site touches the area, so any line
        // found so far is dropped and no Bridge is planned.
        if (grid.value(x, y) == value) {
            joined = true;
            return true;
        }
        int16_t direction = bestDirection, count = bestCount;
        // The best count so far goes in as the limit, so a later ring square wins only with fewer
        // water squares. A line wholly over land has count 0 and leads to no Bridges.
        if (FindBridgeLine(grid, x, y, direction, count, value)) {
            bestX = x;
            bestY = y;
            bestDirection = direction;
            bestCount = count;
        }
        return false;
    });
    if (joined) return true;
    if (bestX < 0) return false;
    const int16_t base = (unitType == kDepot || unitType == kLightUnitsPlant || unitType == kHeavyUnitsPlant)
                             ? int16_t(getPriority() - kFactoryLineStep)
                             : kBridgeLinePriority;
    int x = bestX, y = bestY;
    int16_t direction = bestDirection, count = bestCount;
    // Each Bridge takes one square off the count, so the walk ends at the last one.
    while (count > 0 && IsOnMap(x, y)) {
        if (grid.value(x, y) == kBridgeWater) {
            // The remaining count is added to the base, so a line of 3 from 6400 gets 6403, 6402
            // and 6401. The square nearest the goal has the lowest number, which is the most
            // urgent.
            planBridge(bridgeType, TaskSquare{int16_t(x), int16_t(y)}, int16_t(base + count), true);
            --count;
            if (count == 0) break;
        }
        x += gDirectionOffsets[direction].dx;
        y += gDirectionOffsets[direction].dy;
        // The search is repeated from each new square with the remaining count as its limit. The
        // walk turns only if a line with fewer water squares starts here; otherwise it keeps its
        // direction.
        FindBridgeLine(grid, x, y, direction, count, value);
    }
    return true;
}
