// The mine planning of a computer team: which squares around its turrets and large structures
// deserve mines, and how many of them stay marked as wanting one.
#include <algorithm>

#include "ai/aifrontend.h"
#include "ai/createtasks.h"
#include "ai/mapgrid.h"
#include "ai/minetasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

/** Squares round a large structure or a large site that get mines, and the ring kept free. */
constexpr int16_t kStructureMineRadius = 8;
constexpr int32_t kKeepOutRing = 2;

bool IsGuardedWeapon(int32_t type) {
    return type == kGunTurret || type == kArtilleryTurret || type == kMissileTurret || type == kGunPod ||
           type == kBiobombPod;
}

bool IsLargeType(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kBuilding) != 0; }

/** The explored-map byte of the square, or null outside the map the planner keeps. */
uint8_t* ExploredByte(ComputerPlayer& planner, int x, int y) {
    if (x < 0 || y < 0 || x >= int(planner.exploredMap.size())) return nullptr;
    std::vector<uint8_t>& column = planner.exploredMap[size_t(x)];
    return y < int(column.size()) ? &column[size_t(y)] : nullptr;
}

/** Every square of the centre's terrain within the radius becomes a candidate. */
void MarkSameTerrainDisc(MapByteGrid& candidates, int16_t cx, int16_t cy, int16_t radius) {
    if (!IsOnMap(cx, cy)) return;
    const uint8_t terrain = GetTerrain(cx, cy);
    SquareDiscIterator disc;
    if (!disc.start(cx, cy, radius)) return;
    do {
        if (GetTerrain(disc.x, disc.y) == terrain && candidates.contains(disc.x, disc.y)) candidates[disc.x][disc.y] = 1;
    } while (disc.next());
}

/** The rectangle (right and bottom exclusive), widened by the ring for a large type and
 *  clamped to the map, stops holding candidates. */
void KeepOut(MapByteGrid& candidates, int32_t left, int32_t top, int32_t right, int32_t bottom, bool large) {
    if (large) {
        left = std::max<int32_t>(left - kKeepOutRing, 0);
        top = std::max<int32_t>(top - kKeepOutRing, 0);
        right = std::min<int32_t>(right + kKeepOutRing, gMapWidth);
        bottom = std::min<int32_t>(bottom + kKeepOutRing, gMapHeight);
    }
    for (int32_t x = std::max<int32_t>(left, 0); x < right && x < candidates.width(); ++x) {
        for (int32_t y = std::max<int32_t>(top, 0); y < bottom && y < candidates.height(); ++y) candidates[x][y] = 0;
    }
}

/** Calls visit(task) for each started structure construction of the team. */
template <class Visit>
void ForStartedSites(int16_t team, Visit&& visit) {
    WalkList(gTaskManager.tasks, [team, &visit](SmartObject* item) {
        Task* task = static_cast<Task*>(item);
        if (task->team != team || task->getType() != kTaskCreateBuilding) return false;
        TaskCreate* site = AsCreateTask(task);
        if (site && site->isStarted()) visit(site);
        return false;
    });
}

}  // namespace

int32_t SampleMineSquares(ComputerPlayer& planner, const MapByteGrid& candidates, int32_t wanted, int32_t remaining,
                          const std::function<int32_t()>& draw) {
    int32_t marked = 0;
    for (int x = 0; x < candidates.width() && wanted > 0; ++x) {
        for (int y = 0; y < candidates.height() && wanted > 0; ++y) {
            if (candidates[x][y] == 0) continue;
            const int32_t r = draw();
            if (r * remaining / kWorldRandomRange + 1 <= wanted) {
                if (uint8_t* square = ExploredByte(planner, x, y)) *square |= kSquareMineWanted;
                --wanted;
                ++marked;
            }
            --remaining;
        }
    }
    return marked;
}

void ComputerPlayer::planMines() {
    if (!hasExploredMap() || minePercent <= 0) return;
    MapByteGrid candidates = NewMapByteGrid();

    // Squares round the team's turrets (within their range) and large structures.
    WalkList(gBuildingUnits, [this, &candidates](SmartObject* item) {
        const UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (unit->team != team) return false;
        if (IsGuardedWeapon(unit->unit_type)) {
            const UnitValues* values = unit->base_values.as<UnitValues>();
            MarkSameTerrainDisc(candidates, unit->grid_x, unit->grid_y, values ? values->range : 0);
        } else if (IsLargeType(unit->unit_type)) {
            MarkSameTerrainDisc(candidates, unit->grid_x, unit->grid_y, kStructureMineRadius);
        }
        return false;
    });
    ForStartedSites(team, [&candidates](TaskCreate* site) {
        if (!IsLargeType(site->unitType)) return;
        const TaskSquare at = site->getPosition();
        MarkSameTerrainDisc(candidates, at.x, at.y, kStructureMineRadius);
    });

    // No mines on or next to the sites and structures themselves.
    ForStartedSites(team, [&candidates](TaskCreate* site) {
        TaskBounds bounds;
        site->getBounds(&bounds);
        KeepOut(candidates, bounds.left, bounds.top, bounds.right, bounds.bottom, IsLargeType(site->unitType));
    });
    WalkList(gBuildingUnits, [this, &candidates](SmartObject* item) {
        const UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (unit->team != team) return false;
        UnitRect rect;
        unit->getSquareRect(&rect);
        KeepOut(candidates, rect.left, rect.top, rect.right, rect.bottom, IsLargeType(unit->unit_type));
        return false;
    });

    // Nor where another present team's radar would see them laid.
    for (int other = 0; other < kPlayerTeamCount; ++other) {
        if (other == team || gTeams[other].kind == kTeamNone) continue;
        const std::vector<uint8_t>& radar = gTeams[other].radar_counts;
        for (int x = 0; x < candidates.width(); ++x) {
            for (int y = 0; y < candidates.height(); ++y) {
                const size_t index = size_t(y) * size_t(gMapWidth) + size_t(x);
                if (index < radar.size() && radar[index] != 0) candidates[x][y] = 0;
            }
        }
    }

    // Old marks off the candidates go; the marks that stay count towards the limit.
    int32_t total = 0, alreadyWanted = 0, existing = 0;
    for (int x = 0; x < candidates.width(); ++x) {
        for (int y = 0; y < candidates.height(); ++y) {
            uint8_t* square = ExploredByte(*this, x, y);
            if (candidates[x][y] == 0) {
                if (square) *square &= uint8_t(~kSquareMineWanted);
                continue;
            }
            ++total;
            if (square && (*square & kSquareMineWanted)) {
                candidates[x][y] = 0;
                ++alreadyWanted;
            }
        }
    }
    WalkList(gGroundCoverUnits, [this, &candidates, &existing](SmartObject* item) {
        const UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (unit->team != team || !IsMineType(unit->unit_type)) return false;
        if (!candidates.contains(unit->grid_x, unit->grid_y) || candidates[unit->grid_x][unit->grid_y] == 0) return false;
        if (uint8_t* square = ExploredByte(*this, unit->grid_x, unit->grid_y)) *square &= uint8_t(~kSquareMineWanted);
        candidates[unit->grid_x][unit->grid_y] = 0;
        ++existing;
        return false;
    });

    int32_t wanted = total * minePercent / 100 - alreadyWanted - existing;
    if (wanted >= kMostMineMarks - alreadyWanted) wanted = kMostMineMarks - alreadyWanted;
    const int32_t remaining = total - existing - alreadyWanted;
    if (wanted > 0) {
        RandomStream& stream = random();
        SampleMineSquares(*this, candidates, wanted, remaining, [&stream] { return stream.next(); });
        if (placeMinesTask.isNull()) {
            auto* laying = new TaskPlaceMines(team);
            placeMinesTask = laying;
            gTaskManager.addTask(laying);
        }
    }
    candidates.release();
}
