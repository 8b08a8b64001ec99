/*
 * Picks map squares for new structures by marking a grid of codes, and for defences and radars a
 * grid of needs, then taking the best square left. Codes below kSiteFree mark candidates and codes
 * above it rule a square out. findSite and findDefenceSite run their marking steps in a fixed
 * order, because later steps overwrite or convert what earlier ones wrote; they then number the
 * clusters of occupied squares and test candidates with isValidSite. findRadarSite ranks squares
 * by the need grid instead. Marks and counters build up in the members and no step resets them, so
 * an object serves one search.
 */
#include "ai/sitesearch.h"

#include <algorithm>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/createtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitcatalogue.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** The margin of strips in line with a structure standing on water. */
constexpr int kWaterMargin = 10;
/** Mining structures keep this far from the base's structures. */
constexpr int kMiningDistance = 10;
/** Priorities above this let a factory or Depot take open water. */
constexpr int16_t kOpenWaterPriority = 3840;

bool IsPlatformOrBridge(int32_t type) { return IsPlatformType(type) || IsBridgeType(type); }

bool IsGoldMiningType(int32_t type) { return type == kGoldMiningStation || type == kGoldHarvester; }

// Shore does not count here: a type whose mask holds water and shore but no land is still
// water-only. The validity test comes first because the type indexes gUnitTypes.
bool IsWaterOnlyType(int32_t type) {
    if (!IsValidUnitType(type)) return false;
    const uint8_t mask = gUnitTypes[type].terrainMask;
    return !(mask & kTerrainLand) && (mask & kTerrainWater);
}

/** Sets the inclusive ranges of columns and rows to the code (clamped to the map). */
void FillInclusive(SiteGrid& grid, int x0, int x1, int y0, int y1, int16_t code) {
    // FillSiteRect takes exclusive ends, hence the + 1; with x0 == x1 one column is filled.
    FillSiteRect(grid, x0, y0, x1 + 1, y1 + 1, code);
}

/** The squares the unit covers. */
UnitRect RectOf(const UNITINFO* unit) {
    UnitRect rect;
    unit->getSquareRect(&rect);
    return rect;
}

/** The amount of known deposits under the 2 x 2 block the mining type uses, and the raw
 *  material there. */
void KnownMinerals(int x, int y, int32_t type, int team, int16_t* wanted, int16_t* raw) {
    int16_t gold = 0;
    // The raw amount goes straight to the caller, so it is known for gold types too; scoreSite
    // adds it when the base is short of material.
    SumMineralsAround(x, y, raw, &gold, false, team);
    *wanted = IsGoldMiningType(type) ? gold : *raw;
}

/** Calls visit for every unit of the list. */
template <class Visit>
void ForEachUnit(const SmartList* list, Visit&& visit) {
    if (!list) return;
    WalkList(*list, [&](SmartObject* item) {
        // Items of other classes are skipped, and returning false lets the walk go on to the next
        // item.
        if (auto* unit = dynamic_cast<UNITINFO*>(item)) visit(unit);
        return false;
    });
}

/** Calls visit for every production task of the list. */
template <class Visit>
void ForEachPlanned(const SmartList* list, Visit&& visit) {
    if (!list) return;
    WalkList(*list, [&](SmartObject* item) {
        if (TaskCreate* task = AsCreateTask(dynamic_cast<Task*>(item))) visit(task);
        return false;
    });
}

/** Finishes every planned Bridge not started yet whose point is in the footprint. */
void DropBridgesOnSite(const SmartList* planned, int x, int y, int size) {
    // The tasks are gathered first and finished after the walk, so finish() does not run while the
    // list is being walked. The smart pointers hold the tasks in the meantime.
    std::vector<SmartPointer> doomed;
    ForEachPlanned(planned, [&](TaskCreate* task) {
        if (task->unitType != kBridge || task->isStarted()) return;
        const TaskSquare at = task->getPosition();
        // The far edges are exclusive: a site of size 2 at (20, 30) drops Bridges planned on
        // columns 20 to 21 and rows 30 to 31.
        if (at.x >= x && at.x < x + size && at.y >= y && at.y < y + size) doomed.emplace_back(task);
    });
    for (SmartPointer& task : doomed) task.as<Task>()->finish();
}

/** Calls visit for every unit of the team in the global list. */
template <class Visit>
void ForEachTeamUnit(const SmartList& list, int team, Visit&& visit) {
    WalkList(list, [&](SmartObject* item) {
        auto* unit = dynamic_cast<UNITINFO*>(item);
        if (unit && unit->team == team) visit(unit);
        return false;
    });
}

bool TeamHasMobileType(int team, int32_t type) {
    bool found = false;
    ForEachTeamUnit(gMobileUnits, team, [&](UNITINFO* unit) { found = found || unit->unit_type == type; });
    return found;
}

/** Whether a factory-like structure whose exits are kept free. */
bool KeepsExitsFree(int32_t type) {
    return type == kDepot || type == kDock || type == kShipyard || type == kLightUnitsPlant ||
           type == kHeavyUnitsPlant;
}

}  // namespace

bool IsMiningStructureType(int32_t type) {
    return type == kMiningStation || type == kGoldMiningStation || type == kMaterialHarvester ||
           type == kGoldHarvester;
}

// Gives the side of the square footprint. Invalid types and types without the building flag count
// as one square.
int StructureSize(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kBuilding) ? 2 : 1; }

// SiteGrid and its fill -----------------------------------------------------------------

SiteGrid::SiteGrid() { resize(gMapWidth, gMapHeight, kSiteFree); }

// Right and bottom are exclusive. The clamp lets callers pass margins that run off the map; a
// rectangle wholly outside leaves an empty range and changes nothing.
void FillSiteRect(SiteGrid& grid, int left, int top, int right, int bottom, int16_t code) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, int(grid.width()));
    bottom = std::min(bottom, int(grid.height()));
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) grid.at(x, y) = code;
    }
}

// Works directly on the caller's grid, so the numbers written by the fill are what
// limitClusterSize looks for afterwards.
SiteMarker::SiteMarker(SiteGrid& siteGrid, int16_t value)
    : QELFloodFill(0, 0, siteGrid.width(), siteGrid.height(), 0), grid(siteGrid), fillValue(value) {}

// Runs lie along y within one column and are half-open. If squares 5 to 8 are fillable and the
// fill starts at 7, this returns 5 and findRunEnd returns 9. The limit itself can be returned but
// not passed.
int SiteMarker::findRunStart(uint32_t square, int limit) {
    const int x = SquareX(square);
    int y = SquareY(square);
    while (y > limit && fillable(x, y - 1)) --y;
    return y;
}

// Returns the starting y when that square is not fillable, which makes an empty run. skipBlocked
// is the counterpart that moves on to the next fillable square or to the limit.
int SiteMarker::findRunEnd(uint32_t square, int limit) {
    const int x = SquareX(square);
    int y = SquareY(square);
    while (y < limit && fillable(x, y)) ++y;
    return y;
}

int SiteMarker::skipBlocked(uint32_t square, int limit) {
    const int x = SquareX(square);
    int y = SquareY(square);
    while (y < limit && !fillable(x, y)) ++y;
    return y;
}

void SiteMarker::markRun(uint32_t square, int from, int to) {
    const int x = SquareX(square);
    for (int y = from; y < to; ++y) grid.at(x, y) = fillValue;
}

// The search -----------------------------------------------------------------------------

BuildingSiteSearch::BuildingSiteSearch(const BaseSiteInfo& base) : need(gMapWidth, gMapHeight), fBase(base) {
    // The four counters must start at zero, because limitClusterSize only ever raises them.
    fLeft.resize(grid.width(), grid.height(), 0);
    fRight.resize(grid.width(), grid.height(), 0);
    fUp.resize(grid.width(), grid.height(), 0);
    fDown.resize(grid.width(), grid.height(), 0);
}

// Returns false and leaves out unwritten when no square passes. On success it also finishes
// unstarted Bridge tasks on the chosen footprint, so a call can change the planned list. The
// requester is left out when planned sites are marked, so that its own task does not stand in its
// way.
bool BuildingSiteSearch::findSite(int32_t type, Task* requester, int32_t* out, int16_t priority) {
    const int size = StructureSize(type);
    if (IsMiningStructureType(type)) {
        markMiningSites(type);
    } else {
        markSitesNearBuildings(type == kShipyard ? 10 : 4, size);
    }
    // The order matters from here on: candidate codes must exist before hazards and planned
    // structures overwrite them, and clusters can be numbered only once the occupied squares are
    // all marked.
    markHazards();
    markPlannedSites(requester, type, priority);
    numberClusters(size);
    return chooseSite(type, out);
}

// Blocks a wide margin around the base's structures, then marks the squares around known deposits
// as candidates. Platforms and Bridges have no margin.
void BuildingSiteSearch::markMiningSites(int32_t type) {
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        if (IsPlatformOrBridge(unit->unit_type)) return;
        const UnitRect r = RectOf(unit);
        FillSiteRect(grid, r.left - kMiningDistance, r.top - kMiningDistance, r.right + kMiningDistance,
                     r.bottom + kMiningDistance, kSiteBlocked);
    });
    const int32_t kind = IsGoldMiningType(type) ? kDepositGold : kDepositMaterial;
    for (int i = 1; i < gMineralDeposits.count(); ++i) {
        const MineralInfo& deposit = gMineralDeposits[i];
        if (deposit.kind != kind || !grid.contains(deposit.x, deposit.y)) continue;
        // Deposits count only where the team's bit is set on the square, so the search does not
        // use deposits the team has no knowledge of.
        if (!gSquareTeamBits.contains(deposit.x, deposit.y) ||
            !(gSquareTeamBits[deposit.x][deposit.y] & (1 << fBase.team)))
            continue;
        // The marked squares are the upper-left corners of the 2 x 2 footprints that cover the
        // deposit: for one at (20, 30), columns 19 to 20 and rows 29 to 30.
        if (grid.at(deposit.x, deposit.y) == kSiteFree) {
            // Away from the base only raw material is worth a trip; gold keeps "no preference".
            if (kind == kDepositMaterial) FillInclusive(grid, deposit.x - 1, deposit.x, deposit.y - 1, deposit.y, kSiteInLine);
        } else {
            // A deposit inside the blocked margin, or on a square an earlier deposit marked, gets
            // the better code. This reopens just these four squares of the margin, so without
            // neighbouring deposits only the footprint starting at (x - 1, y - 1) fits there.
            FillInclusive(grid, deposit.x - 1, deposit.x, deposit.y - 1, deposit.y, kSiteTouching);
        }
    }
}

// Marks the upper-left corners from which a footprint of side s would stand in line with a
// structure or touch it. The passes go from weakest to strongest code, each over all structures,
// so that the strip or gap border of one structure cannot erase the touching squares of another.
void BuildingSiteSearch::markSitesNearBuildings(int margin, int s) {
    std::vector<UnitRect> rects;
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        if (!IsPlatformOrBridge(unit->unit_type)) rects.push_back(RectOf(unit));
    });
    for (const UnitRect& r : rects) {
        const int m = GetTerrain(r.left, r.top) == kTerrainWater ? kWaterMargin : margin;
        // Take a structure on columns 20 to 21 (left 20, right 22), s = 2 and m = 4. Corners run
        // from 15 to 25: a site at 15 covers 15 and 16, one at 25 starts after 22 to 24, so at
        // most m - 1 = 3 squares lie between.
        FillInclusive(grid, r.left - s - m + 1, r.right + m - 1, r.top, r.bottom - 1, kSiteInLine);
        FillInclusive(grid, r.left, r.right - 1, r.top - s - m + 1, r.bottom + m - 1, kSiteInLine);
    }
    // The border of the rectangle one square away: no structure is placed with a one-square gap.
    for (const UnitRect& r : rects) {
        // For the same structure the border columns are 17 and 23. A site at 17 covers 17 and 18
        // and leaves only column 19 open, too narrow a gap to be wanted.
        const int x0 = r.left - s - 1, x1 = r.right + 1, y0 = r.top - s - 1, y1 = r.bottom + 1;
        FillInclusive(grid, x0, x1, y0, y0, kSiteFree);
        FillInclusive(grid, x0, x1, y1, y1, kSiteFree);
        FillInclusive(grid, x0, x0, y0, y1, kSiteFree);
        FillInclusive(grid, x1, x1, y0, y1, kSiteFree);
    }
    auto touching = [&](int left, int top, int right, int bottom) {
        // Touching means sharing an edge, not just a corner. Sideways the corners are left - s and
        // right, and the row range keeps at least one row in common; the next call does the same
        // for the columns.
        FillInclusive(grid, left - s, right, top - s + 1, bottom - 1, kSiteTouching);
        FillInclusive(grid, left - s + 1, right - 1, top - s, bottom, kSiteTouching);
    };
    for (const UnitRect& r : rects) touching(r.left, r.top, r.right, r.bottom);
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        // Planned structures attract neighbours only once started; those merely planned do not
        // shape the base yet.
        if (IsPlatformOrBridge(task->unitType) || !task->isStarted()) return;
        TaskBounds b;
        task->getBounds(&b);
        touching(b.left, b.top, b.right, b.bottom);
    });
}

// Overwrites candidate codes on threatened squares, on mines and rubble that the team cannot
// clear, and on its own structures.
void BuildingSiteSearch::markHazards() {
    const int team = fBase.team;
    if (team >= 0 && team < kCombatTeamCount) {
        ShortGrid threats;
        // A result of 0 means the grid was filled. On another result, or for a team without a
        // combat map, no square is marked as threatened.
        if (gCombatMaps[team].buildTypeThreatGrid(kEngineer, threats, 0, 0, grid.width(), grid.height()) == 0) {
            for (int x = 0; x < threats.width() && x < grid.width(); ++x) {
                for (int y = 0; y < threats.height() && y < grid.height(); ++y) {
                    if (threats.at(x, y) > 0) grid.at(x, y) = kSiteThreatened;
                }
            }
        }
    }
    // A mine or rubble blocks only while the team has no mobile unit of the matching type to
    // remove it. Other teams' mines are not marked here; rubble counts whatever its team.
    const bool landMinesStay = !TeamHasMobileType(team, kMinelayer);
    const bool seaMinesStay = !TeamHasMobileType(team, kSeaMinelayer);
    const bool rubbleStays = !TeamHasMobileType(team, kBulldozer) && !TeamHasMobileType(team, kAlienBulldozer);
    auto blockHazard = [&](UNITINFO* unit) {
        const int32_t type = unit->unit_type;
        const bool own = unit->team == team;
        if ((type == kLandMine && own && landMinesStay) || (type == kSeaMine && own && seaMinesStay) ||
            ((type == kLargeRubble || type == kSmallRubble) && rubbleStays)) {
            const UnitRect r = RectOf(unit);
            FillSiteRect(grid, r.left, r.top, r.right, r.bottom, kSiteBlocked);
        }
    };
    WalkList(gGroundCoverUnits, [&](SmartObject* item) {
        if (auto* unit = dynamic_cast<UNITINFO*>(item)) blockHazard(unit);
        return false;
    });
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        if (auto* unit = dynamic_cast<UNITINFO*>(item)) blockHazard(unit);
        return false;
    });
    // This comes last so that the team's structures end as kSiteOccupied even on threatened
    // squares. numberClusters starts from that code and would otherwise miss them.
    ForEachTeamUnit(gBuildingUnits, team, [&](UNITINFO* unit) {
        const UnitRect r = RectOf(unit);
        FillSiteRect(grid, r.left, r.top, r.right, r.bottom, kSiteOccupied);
    });
}

// Adds the footprints of other committed tasks, then fits the codes to the terrain, then corrects
// them for platforms and Bridges, and at last keeps exits free. Each stage reads codes left by the
// one before.
void BuildingSiteSearch::markPlannedSites(Task* requester, int32_t type, int16_t priority) {
    auto committedOther = [&](TaskCreate* task) {
        // Planned platforms are left out because they carry structures instead of taking up their
        // place.
        return task != requester && !IsPlatformType(task->unitType) && task->isCommitted();
    };
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        if (!committedOther(task)) return;
        TaskBounds b;
        task->getBounds(&b);
        if (IsBridgeType(task->unitType)) {
            // A planned Bridge counts once started, and blocks its square without joining a
            // cluster.
            if (task->isStarted() && grid.contains(b.left, b.top)) grid.at(b.left, b.top) = kSiteBlocked;
            return;
        }
        FillSiteRect(grid, b.left, b.top, b.right, b.bottom, kSiteOccupied);
    });

    const bool waterOnly = IsWaterOnlyType(type);
    const bool takesOpenWater =
        (type == kDepot || type == kLightUnitsPlant || type == kHeavyUnitsPlant) && priority > kOpenWaterPriority;
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            int16_t& code = grid.at(x, y);
            switch (GetTerrain(x, y)) {
            case kTerrainLand:
                if (waterOnly) code = kSiteUnfit;
                break;
            case kTerrainWater:
                // Water turns the two candidate codes into weaker water versions instead of
                // removing them: the site stays possible, but scoreSite ranks it lower.
                if (code == kSiteTouching) {
                    code = kSiteWaterTouching;
                } else if (code == kSiteInLine) {
                    code = kSiteWaterInLine;
                } else if (takesOpenWater) {
                    code = kSiteOccupied;
                }
                break;
            case kTerrainShore:
                if (waterOnly) {
                    code = kSiteUnfit;
                } else if (code < kSiteFree) {
                    // On shore both touching and in-line squares drop to the same code, the one
                    // that scores lowest for structures other than mines.
                    code = kSiteWaterInLine;
                }
                break;
            case kTerrainKind8:
            case kTerrainKind16:
            case kTerrainKind32:
                code = kSiteUnfit;
                break;
            default:
                break;
            }
        }
    }

    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        const int x = unit->grid_x, y = unit->grid_y;
        if (!grid.contains(x, y)) return;
        int16_t& code = grid.at(x, y);
        // A platform cancels the water penalty by turning the code back into its land version.
        // This relies on the terrain pass above having made the water codes. For a water-only type
        // the platform is an obstacle instead.
        if (IsPlatformType(unit->unit_type)) {
            if (waterOnly) {
                code = kSiteOccupied;
            } else if (code == kSiteWaterTouching) {
                code = kSiteTouching;
            } else if (code == kSiteWaterInLine) {
                code = kSiteInLine;
            }
        } else if (IsBridgeType(unit->unit_type)) {
            code = kSiteBlocked;
        }
    });

    // The size of the new structure, not of the one whose exits are kept, since it decides how
    // many exits one footprint could close.
    const int s = StructureSize(type);
    ForEachTeamUnit(gBuildingUnits, fBase.team, [&](UNITINFO* unit) {
        if (!KeepsExitsFree(unit->unit_type)) return;
        const UnitRect r = RectOf(unit);
        reserveExits(r.left, r.top, r.right, r.bottom, s);
    });
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        // Planned structures of every type but platforms and Bridges keep an exit, whereas for
        // standing ones KeepsExitsFree picks the types.
        if (!committedOther(task) || IsBridgeType(task->unitType)) return;
        TaskBounds b;
        task->getBounds(&b);
        reserveExits(b.left, b.top, b.right, b.bottom, s);
    });
}

// Protects the last way out of a structure. It lists the squares sharing an edge with the
// rectangle whose code is below kSiteThreatened, and reserves them when few are left. Corners do
// not count as exits.
void BuildingSiteSearch::reserveExits(int left, int top, int right, int bottom, int s) {
    struct Square {
        int x, y;
    };
    std::vector<Square> open;
    auto consider = [&](int x, int y) {
        if (grid.contains(x, y) && grid.at(x, y) < kSiteThreatened) open.push_back({x, y});
    };
    for (int x = left; x < right; ++x) {
        consider(x, top - 1);
        consider(x, bottom);
    }
    for (int y = top; y < bottom; ++y) {
        consider(left - 1, y);
        consider(right, y);
    }
    // With a single open square, any site on it would shut the structure in.
    if (open.size() == 1) {
        grid.at(open[0].x, open[0].y) = kSiteReserved;
    } else if (open.size() == 2 && s == 2 && (open[0].x == open[1].x || open[0].y == open[1].y)) {
        for (const Square& square : open) grid.at(square.x, square.y) = kSiteReserved;
    }
}

// Gives each connected group of occupied squares its own number, which isValidSite uses to tell
// clusters apart. The fill replaces kSiteOccupied, so a group is not found again.
void BuildingSiteSearch::numberClusters(int s) {
    int16_t next = kSiteFirstCluster;
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            if (grid.at(x, y) != kSiteOccupied) continue;
            SiteMarker marker(grid, next);
            marker.fill(PackSquare(x, y));
            limitClusterSize(next, marker.minX, marker.maxX, marker.minY, marker.maxY, s);
            // The number stops at the largest 16-bit value instead of wrapping to a negative code,
            // which would read as a candidate. Clusters found after that share the number.
            if (next < INT16_MAX) ++next;
        }
    }
}

// Turns touching squares into reserved ones where a structure would make the cluster wider or
// higher than kSiteClusterLimit. n is the cluster's number and the ranges are its extent.
void BuildingSiteSearch::limitClusterSize(int16_t n, int x0, int x1, int y0, int y1, int s) {
    const int w = grid.width(), h = grid.height();
    // Looks at the footprint and the ring around it, corners included, so a site diagonal to the
    // cluster counts as joining it.
    auto touchesCluster = [&](int i, int k) {
        for (int x = std::max(i - 1, 0); x <= std::min(i + s, w - 1); ++x) {
            for (int y = std::max(k - 1, 0); y <= std::min(k + s, h - 1); ++y) {
                if (grid.at(x, y) == n) return true;
            }
        }
        return false;
    };
    auto raise = [](int16_t& counter, int value) { counter = int16_t(std::max(int(counter), value)); };
    for (int i = std::max(x0 - s, 0); i <= std::min(x1, w - 1); ++i) {
        for (int k = std::max(y0 - s, 0); k <= std::min(y1, h - 1); ++k) {
            if (grid.at(i, k) != kSiteTouching || !touchesCluster(i, k)) continue;
            // Left, right and s add up to the width after joining. With x0 = 10, x1 = 14 and s =
            // 2, a site at 14 gets left 4 and right 0, so 6. The counters keep the largest value
            // over all clusters, so a site between two of them is measured across both.
            if (i > x0) raise(fLeft.at(i, k), i - x0);
            if (i + s < x1) raise(fRight.at(i, k), x1 - s - i);
            if (fLeft.at(i, k) + fRight.at(i, k) + s > kSiteClusterLimit) {
                // Once reserved, the square is no longer kSiteTouching and later clusters pass it
                // by.
                grid.at(i, k) = kSiteReserved;
                continue;
            }
            if (k > y0) raise(fUp.at(i, k), k - y0);
            if (k + s < y1) raise(fDown.at(i, k), y1 - s - k);
            if (fUp.at(i, k) + fDown.at(i, k) + s > kSiteClusterLimit) grid.at(i, k) = kSiteReserved;
        }
    }
}

// Higher is better. The result is used only to compare candidates of one type, so its size has no
// meaning between mining and other structures.
int16_t BuildingSiteSearch::scoreSite(int x, int y, int32_t type) {
    const int16_t code = grid.at(x, y);
    const int distance = StepDistanceBetween(int32_t(PackSquare(x, y)), fBase.centre);
    int score = 0;
    if (IsMiningStructureType(type)) {
        int16_t wanted = 0, raw = 0;
        KnownMinerals(x, y, type, fBase.team, &wanted, &raw);
        score = wanted;
        // With 12 raw material under a material type and a base short of it, the score is 12 + 120
        // = 132.
        if (fBase.shortOfMaterial) score += 10 * raw;
        if (code == kSiteWaterTouching || code == kSiteWaterInLine) score -= 50;
        // Distance costs a mine only when the site is in line: at distance 8 that is 100 + 40 =
        // 140 less.
        if (code == kSiteInLine || code == kSiteWaterInLine) score -= 100 + 5 * distance;
    } else {
        score = -distance;
        // The steps are far larger than usual distances, so the kind of site decides first. A
        // touching site at distance 40 scores -40 and beats one in line at distance 5 with -1005.
        if (code == kSiteInLine) score -= 1000;
        if (code == kSiteWaterTouching) score -= 2000;
        if (code == kSiteWaterInLine) score -= 3000;
    }
    return int16_t(std::clamp(score, int(INT16_MIN), int(INT16_MAX)));
}

// Tests the footprint, then the ring of squares around it. A site fails if it leaves the map, lies
// on ruled-out squares, would close a gap between obstacles, has no open side or, unless it is a
// mine, takes room a deposit needs.
bool BuildingSiteSearch::isValidSite(int x, int y, int32_t type) {
    const bool mining = IsMiningStructureType(type);
    if (mining) {
        int16_t wanted = 0, raw = 0;
        KnownMinerals(x, y, type, fBase.team, &wanted, &raw);
        if (wanted < 1) return false;
    }
    const int s = StructureSize(type);
    for (int i = x; i < x + s; ++i) {
        for (int k = y; k < y + s; ++k) {
            // Only the corner has to carry a candidate code; the other squares may be kSiteFree,
            // since candidate codes describe corners and not whole footprints.
            if (!grid.contains(i, k) || grid.at(i, k) > kSiteFree) return false;
        }
    }
    // The ring with its corners, clockwise from the lower-left corner going up.
    std::vector<int16_t> sequence;
    bool ringValid = true;
    auto visit = [&](int i, int k) {
        if (!grid.contains(i, k)) {
            ringValid = false;
            return;
        }
        const int16_t code = grid.at(i, k);
        // Mines may stand beside unfit ground, other structures may not.
        if (code == kSiteUnfit && !mining) ringValid = false;
        // Equal neighbours are merged, so the sequence holds one entry for each run of the same
        // code. For s = 2 the ring has 12 squares, for s = 1 it has 8.
        if (sequence.empty() || sequence.back() != code) sequence.push_back(code);
    };
    for (int k = y + s; k >= y - 1; --k) visit(x - 1, k);
    for (int i = x; i <= x + s; ++i) visit(i, y - 1);
    for (int k = y; k <= y + s; ++k) visit(x + s, k);
    for (int i = x + s - 1; i >= x; --i) visit(i, y + s);
    if (!ringValid) return false;
    // The ring is closed, so a run across the starting corner shows up at both ends. Without this
    // it would be taken for two separate contacts.
    if (sequence.size() > 1 && sequence.front() == sequence.back()) sequence.pop_back();
    for (size_t a = 0; a < sequence.size(); ++a) {
        // A code of 10 or more that returns after something else means the site would touch the
        // same obstacle in two places and cut off the ground between. In 12, 0, 12, 3 the repeated
        // 12 rejects the site; in 12, 0, 13, 3 nothing repeats.
        if (sequence[a] < 10) continue;
        for (size_t b = a + 1; b < sequence.size(); ++b) {
            if (sequence[b] == sequence[a]) return false;
        }
    }
    bool open = false;
    // At least one square sharing an edge must stay usable, or the new structure would have no
    // exit. The lookups need no bounds test because a ring leaving the map has already returned.
    for (int j = 0; j < s && !open; ++j) {
        open = grid.at(x + j, y - 1) < kSiteThreatened || grid.at(x + j, y + s) < kSiteThreatened ||
               grid.at(x - 1, y + j) < kSiteThreatened || grid.at(x + s, y + j) < kSiteThreatened;
    }
    if (!open) return false;
    return mining || !blocksDeposit(x - 1, y - 1, x + s + 1, y + s + 1);
}

// Tells whether the rectangle, here a footprint with its ring, holds a deposit that a 2 x 2 mine
// could still use. Right and bottom are exclusive.
bool BuildingSiteSearch::blocksDeposit(int left, int top, int right, int bottom) {
    const int w = grid.width(), h = grid.height();
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, w - 1);
    bottom = std::min(bottom, h - 1);
    auto freeBlock = [&](int bx, int by) {
        // The block must stay off the first row and column, and its second square must still be on
        // the map.
        if (bx < 1 || by < 1 || bx > w - 2 || by > h - 2) return false;
        for (int i = bx; i <= bx + 1; ++i) {
            for (int k = by; k <= by + 1; ++k) {
                if (grid.at(i, k) > kSiteFree) return false;
            }
        }
        return true;
    };
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (grid.at(x, y) > kSiteFree || !FindDepositAt(x, y)) continue;
            // The four possible blocks covering the deposit are tried. A deposit with no free
            // block left is no reason to refuse the site.
            if (freeBlock(x - 1, y - 1) || freeBlock(x, y - 1) || freeBlock(x - 1, y) || freeBlock(x, y)) return true;
        }
    }
    return false;
}

// Scans column by column and keeps the highest score; on a tie the first square found stays.
bool BuildingSiteSearch::chooseSite(int32_t type, int32_t* out) {
    bool found = false;
    int16_t best = 0;
    int bestX = 0, bestY = 0;
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            if (grid.at(x, y) >= kSiteFree) continue;
            const int16_t score = scoreSite(x, y, type);
            // The costlier validity test runs only for squares that would win. An invalid square
            // leaves the best score alone, so lower-scored valid ones can still be chosen.
            if ((!found || score > best) && isValidSite(x, y, type)) {
                found = true;
                best = score;
                bestX = x;
                bestY = y;
            }
        }
    }
    if (!found) return false;
    *out = int32_t(PackSquare(bestX, bestY));
    DropBridgesOnSite(fBase.planned, bestX, bestY, StructureSize(type));
    return true;
}

// Defence and radar sites ----------------------------------------------------------------

namespace {

/** The values the unit was built with, or null. */
const UnitValues* ValuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }

bool IsRadarType(int32_t type) { return type == kRadarStation || type == kRadarPod; }

/** Calls visit(x, y) for every map square of the disc. */
template <class Visit>
void ForEachInDisc(int x, int y, int radius, Visit&& visit) {
    // Callers pass differences such as scan minus range, so a negative radius is normal and means
    // no squares.
    if (radius < 0) return;
    SquareDiscIterator disc;
    if (!disc.start(int16_t(x), int16_t(y), int16_t(std::min(radius, int(INT16_MAX))))) return;
    do {
        visit(disc.x, disc.y);
    } while (disc.next());
}

/** Calls visit(x, y) for every map square of the rectangle (right and bottom exclusive). */
template <class Visit>
void ForEachInRect(int left, int top, int right, int bottom, Visit&& visit) {
    for (int x = std::max(left, 0); x < std::min(right, int(gMapWidth)); ++x) {
        for (int y = std::max(top, 0); y < std::min(bottom, int(gMapHeight)); ++y) visit(x, y);
    }
}

/** The coverage types a defence of the type counts as already covering its squares. */
std::vector<int32_t> CoverageTypes(int32_t type) {
    // The relation is one-sided: a missile turret counts as cover when a gun turret is planned,
    // but a gun turret does not count for a missile turret. Types not listed get an empty list, so
    // nothing is subtracted for them.
    switch (type) {
    case kGunTurret:
    case kArtilleryTurret:
    case kGunPod:
        return {kGunTurret, kGunPod, kArtilleryTurret, kMissileTurret, kBiobombPod};
    case kAntiAircraftTurret:
    case kAntiAirPod:
        return {kAntiAircraftTurret, kAntiAirPod};
    case kEwPod:
        return {kEwPod, kMissileTurret, kBiobombPod};
    case kMissileTurret:
    case kBiobombPod:
        return {kMissileTurret, kBiobombPod};
    default:
        return {};
    }
}

/** Calls visit(x, y) for every square but those of the map's outermost rows and columns. */
template <class Visit>
void ForEachInnerSquare(int width, int height, Visit&& visit) {
    // A one-square site on the border would have part of its ring off the map, which isValidSite
    // refuses. Maps under three squares wide or high give no squares.
    for (int x = 1; x <= width - 2; ++x) {
        for (int y = 1; y <= height - 2; ++y) visit(x, y);
    }
}

}  // namespace

// Marks the surroundings of 2 x 2 structures and radars as candidates and sets how many defences
// they should have. Values are set, not added, so where areas overlap the last one written stands.
void BuildingSiteSearch::markDefenceNeed(Task* requester, int16_t value) {
    auto setNeed = [&](int left, int top, int right, int bottom, int v) {
        // The need is stored in 8 bits; without the clamp a negative value would wrap to a high
        // need.
        ForEachInRect(left, top, right, bottom, [&](int x, int y) { need[x][y] = uint8_t(std::clamp(v, 0, 255)); });
    };
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        const int32_t type = unit->unit_type;
        if (StructureSize(type) != 2 && !IsRadarType(type)) return;
        const UnitRect r = RectOf(unit);
        FillSiteRect(grid, r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, kSiteInLine);
        FillSiteRect(grid, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, kSiteTouching);
        // A radar station asks for one defence more than the rest: with value 2 its surroundings
        // get 3.
        setNeed(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, value + (type == kRadarStation ? 1 : 0));
    });
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        const int32_t type = task->unitType;
        if (task == requester || !task->isStarted() || (StructureSize(type) != 2 && !IsRadarType(type))) return;
        TaskBounds b;
        task->getBounds(&b);
        FillSiteRect(grid, b.left - 1, b.top - 1, b.right + 1, b.bottom + 1, kSiteTouching);
        // Started tasks get a margin of one square, against two for standing structures.
        setNeed(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1, value + (type == kRadarStation ? 1 : 0));
    });
}

// Takes one off the need of each square within range of a defence of the given type. With a need
// of 2, two defences in range bring it to 0 and the square is no longer considered.
void BuildingSiteSearch::subtractCoverage(int32_t coverType, Task* requester, int16_t priority) {
    auto lower = [&](int x, int y) {
        if (need[x][y] > 0) --need[x][y];
    };
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        if (unit->unit_type != coverType) return;
        const UnitValues* values = ValuesOf(unit);
        // Standing units use the range they were built with; planned ones below use the team's
        // current values.
        if (values) ForEachInDisc(unit->grid_x, unit->grid_y, values->range, lower);
    });
    const UnitValues* current = TeamValues(fBase.team, coverType);
    if (!current) return;
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        if (task == requester || task->unitType != coverType || task->comparePriority(priority) > 0) return;
        const TaskSquare at = task->getPosition();
        ForEachInDisc(at.x, at.y, current->range, lower);
    });
}

// Chooses the candidate with the greatest remaining need and, among equals, the one nearest the
// attack focus. Returns false with out unwritten when no valid square needs a defence.
bool BuildingSiteSearch::findDefenceSite(int32_t type, Task* requester, int32_t* out, int16_t value,
                                         int16_t priority) {
    markDefenceNeed(requester, value);
    markHazards();
    markPlannedSites(requester, type, priority);
    numberClusters(1);
    // This comes after the marking steps because it lowers the needs markDefenceNeed set, and runs
    // once for each type that counts as cover.
    for (int32_t cover : CoverageTypes(type)) subtractCoverage(cover, requester, priority);

    bool found = false;
    // Starting at 1 leaves out squares whose need is already met.
    int bestNeed = 1, bestDistance = 0, bestX = 0, bestY = 0;
    ForEachInnerSquare(grid.width(), grid.height(), [&](int x, int y) {
        const int w = need[x][y];
        if (w < bestNeed || grid.at(x, y) >= kSiteFree) return;
        const int d = StepDistanceBetween(int32_t(PackSquare(x, y)), fBase.attackFocus);
        // Squares with less need have returned above, so the distance decides only between equal
        // needs.
        if ((!found || w > bestNeed || d < bestDistance) && isValidSite(x, y, type)) {
            found = true;
            bestNeed = w;
            bestDistance = d;
            bestX = x;
            bestY = y;
        }
    });
    if (!found) return false;
    *out = int32_t(PackSquare(bestX, bestY));
    DropBridgesOnSite(fBase.planned, bestX, bestY, 1);
    return true;
}

// Tells whether one radar, standing or planned, sees the whole disc of the given range around the
// square, not just the square itself.
bool BuildingSiteSearch::isCoveredByRadar(int x, int y, int16_t range, Task* requester) {
    auto covers = [&](int rx, int ry, int scan) {
        // The range disc lies inside the scan disc when the centres are at most scan - range
        // apart. With scan 16 and range 6 the reach is 10: dx = 6 and dy = 8 give 100, just
        // covered. The sign test is needed because squaring would hide a negative reach.
        const int reach = scan - range;
        const int dx = rx - x, dy = ry - y;
        return reach >= 0 && reach * reach >= dx * dx + dy * dy;
    };
    bool covered = false;
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        if (covered || !IsRadarType(unit->unit_type)) return;
        const UnitValues* values = ValuesOf(unit);
        covered = values && covers(unit->grid_x, unit->grid_y, values->scan);
    });
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        if (covered || task == requester || !IsRadarType(task->unitType)) return;
        const UnitValues* values = TeamValues(fBase.team, task->unitType);
        const TaskSquare at = task->getPosition();
        covered = values && covers(at.x, at.y, values->scan);
    });
    return covered;
}

// Counts for each square how many armed structures a radar there would serve in full. Returns
// false when the type has no values or no square was counted, so findRadarSite can stop early.
bool BuildingSiteSearch::markRadarNeed(Task* requester, int32_t type) {
    const UnitValues* radar = TeamValues(fBase.team, type);
    if (!radar) return false;
    bool counted = false;
    auto count = [&](int x, int y, int16_t range) {
        if (isCoveredByRadar(x, y, range, requester)) return;
        // A radar must stand within scan - range of the structure to see its whole range. If the
        // range exceeds the scan, the radius is negative and nothing is counted.
        ForEachInDisc(x, y, radar->scan - range, [&](int i, int k) {
            if (FindDepositAt(i, k) || GetEffectiveTerrain(i, k) == kTerrainKind8) return;
            // Stops at 255 so that the 8-bit count does not wrap to 0.
            if (need[i][k] < 255) ++need[i][k];
            counted = true;
        });
    };
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        const UnitValues* values = ValuesOf(unit);
        if (unit->attack > 0 && values) count(unit->grid_x, unit->grid_y, values->range);
    });
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        const UnitValues* values = TeamValues(fBase.team, task->unitType);
        if (!task->isStarted() || !values || values->attack <= 0) return;
        const TaskSquare at = task->getPosition();
        count(at.x, at.y, values->range);
    });
    return counted;
}

// Zeroes the need on structures and committed sites with a margin of their own size, which is two
// squares for 2 x 2 structures and one for the rest.
void BuildingSiteSearch::clearFootprints(Task* requester) {
    auto clear = [&](int left, int top, int right, int bottom, int margin) {
        ForEachInRect(left - margin, top - margin, right + margin, bottom + margin, [&](int x, int y) { need[x][y] = 0; });
    };
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        if (IsPlatformOrBridge(unit->unit_type)) return;
        const UnitRect r = RectOf(unit);
        clear(r.left, r.top, r.right, r.bottom, StructureSize(unit->unit_type));
    });
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        if (task == requester || IsPlatformOrBridge(task->unitType) || !task->isCommitted()) return;
        TaskBounds b;
        task->getBounds(&b);
        clear(b.left, b.top, b.right, b.bottom, StructureSize(task->unitType));
    });
}

void BuildingSiteSearch::clearThreatened() {
    const int team = fBase.team;
    // For teams without a combat map, or when the threat grid cannot be built, the needs stay as
    // they are.
    if (team < 0 || team >= kCombatTeamCount) return;
    ShortGrid threats;
    if (gCombatMaps[team].buildTypeThreatGrid(kEngineer, threats, 0, 0, grid.width(), grid.height()) != 0) return;
    for (int x = 0; x < threats.width() && x < need.width(); ++x) {
        for (int y = 0; y < threats.height() && y < need.height(); ++y) {
            if (threats.at(x, y) > 0) need[x][y] = 0;
        }
    }
}

// Keeps radars apart by clearing the need within half the scan of those standing or planned. The
// division drops the remainder: a scan of 15 clears a radius of 7.
void BuildingSiteSearch::clearNearRadars(Task* requester) {
    auto clear = [&](int x, int y) { need[x][y] = 0; };
    ForEachUnit(fBase.structures, [&](UNITINFO* unit) {
        const UnitValues* values = ValuesOf(unit);
        if (IsRadarType(unit->unit_type) && values) ForEachInDisc(unit->grid_x, unit->grid_y, values->scan / 2, clear);
    });
    ForEachPlanned(fBase.planned, [&](TaskCreate* task) {
        if (task == requester || !IsRadarType(task->unitType)) return;
        const UnitValues* values = TeamValues(fBase.team, task->unitType);
        const TaskSquare at = task->getPosition();
        if (values) ForEachInDisc(at.x, at.y, values->scan / 2, clear);
    });
}

// Picks the square serving the most armed structures and, among equals, the one nearest the base's
// centre. The needs must be counted before the three clearing steps, since counting would raise
// cleared squares again.
bool BuildingSiteSearch::findRadarSite(Task* requester, int32_t* out, int32_t type) {
    if (!markRadarNeed(requester, type)) return false;
    clearFootprints(requester);
    clearThreatened();
    clearNearRadars(requester);
    bool found = false;
    int bestCount = 0, bestDistance = 0, bestX = 0, bestY = 0;
    ForEachInnerSquare(grid.width(), grid.height(), [&](int x, int y) {
        const int n = need[x][y];
        if (n == 0) return;
        const int d = StepDistanceBetween(int32_t(PackSquare(x, y)), fBase.centre);
        // A larger count wins at any distance; the distance is compared only when counts are
        // equal.
        if (!found || n > bestCount || (n == bestCount && d < bestDistance)) {
            found = true;
            bestCount = n;
            bestDistance = d;
            bestX = x;
            bestY = y;
        }
    });
    // The caller's value is left untouched when every square was cleared.
    if (found) *out = int32_t(PackSquare(bestX, bestY));
    return found;
}
