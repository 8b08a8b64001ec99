// Creature grazing: the automatic survey of a wild creature without a task.
#include "ai/grazing.h"

#include <algorithm>
#include <cstdio>

#include "ai/airandom.h"
#include "ai/taskmanager.h"
#include "world/attackrules.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kGrazePriority = 6144;
/** The units a creature flees when they move (land and sea units); those that keep it off a
 *  chosen square (stationary and land units), and off a fallback square (sea units too). */
constexpr uint32_t kFleeFrom = kMobileLandUnit | kMobileSeaUnit;
constexpr uint32_t kBlocksDestination = kStationary | kMobileLandUnit;
constexpr uint32_t kBlocksFallback = kStationary | kMobileLandUnit | kMobileSeaUnit;
/** The terrain bit no creature walks on. */
constexpr uint8_t kTerrainExcluded = 8;
/** Prey is hunted only nearer than this squared distance. */
constexpr int16_t kPreyReach = 29;
/** Delays of a follower and of a wanderer: the least and the spread of the draw. */
constexpr int kFollowDelay = 8, kFollowSpread = 88;
constexpr int kWanderDelay = 16, kWanderSpread = 48;

/** random(low .. high): low + draw x (high - low) / 32768, from the alien slot's own stream
 *  (the host's; the world's shared stream stays untouched). */
int16_t drawBetween(int low, int high) {
    // The draw is widened to 64 bits before it is multiplied, so the product can't overflow. With
    // low 1, high 9 and a draw of 16384 the result is 1 + 16384 x 8 / 32768 = 5; fractions are cut
    // off.
    const int32_t draw = ComputerRandom(kAlienTeam).next();
    return int16_t(low + int64_t(draw) * (high - low) / 32768);
}

/** Whether the unit's orders are those of a moving or acting unit a creature takes fright at. */
bool isAlarming(const UNITINFO* unit) {
    // Only the present orders count: a unit that stands waiting next to the creature doesn't
    // frighten it, however close it is.
    switch (unit->orders) {
    case ORDER_MOVE: case ORDER_FIRE: case ORDER_ACTIVATE: case ORDER_EXPLODE: case ORDER_UNLOAD: case ORDER_PURSUE:
        return true;
    default:
        return false;
    }
}

// The excluded bit overrules a match: with bit 1 wanted, terrain 1 suits but terrain 9 (1 and 8)
// doesn't.
bool terrainSuits(int x, int y, uint8_t bit) {
    const uint8_t terrain = GetEffectiveTerrain(x, y);
    return (terrain & bit) && !(terrain & kTerrainExcluded);
}

/** The pack's leader, or null outside a pack. */
UNITINFO* leaderOf(const UNITINFO* creature) {
    // The first entry of the pack leads. A missing pack and an empty one both count as no leader,
    // and the creature then decides for itself.
    if (!creature->pack || creature->pack->count() == 0) return nullptr;
    return static_cast<UNITINFO*>(creature->pack->itemAt(0));
}

/** Whether a member of the creature's pack (the creature included) is bound for the square. */
bool isPackDestination(const UNITINFO* creature, int x, int y) {
    // Destinations are compared, not positions, so a square counts as taken as soon as a member is
    // ordered there.
    if (!creature->pack) return creature->MoveTo_grid_x == x && creature->MoveTo_grid_y == y;
    for (int i = 0; i < creature->pack->count(); ++i) {
        const auto* member = static_cast<const UNITINFO*>(creature->pack->itemAt(i));
        if (member && member->MoveTo_grid_x == x && member->MoveTo_grid_y == y) return true;
    }
    return false;
}

}  // namespace

// A zero mask switches that behaviour off in giveOrders: Hopper Seals and Snow Devils hunt and
// never flee, the default kinds flee and never hunt, and a Knib does both until damage leaves it
// only flight.
GrazeMasks GrazeMasksOf(const UNITINFO* creature) {
    GrazeMasks masks;
    switch (creature->unit_type) {
    case kKnib:
        masks.prey = creature->showing_damage ? 0 : uint32_t(kStandalone);
        masks.alarm = kFleeFrom;
        break;
    case kHopperSeal:
        masks.prey = kMobileSeaUnit;
        masks.terrain = 2;
        break;
    case kSnowDevil:
        masks.prey = kMobileLandUnit;
        break;
    default:
        masks.alarm = kFleeFrom;
        break;
    }
    return masks;
}

// Without values the range is 0: a wander then draws no square beyond the creature's own, and the
// fallback search in moveToDestination doesn't run.
int16_t CreatureRoamingRange(const UNITINFO* creature) {
    const auto* values = creature->base_values.as<UnitValues>();
    return values ? values->scan : 0;
}

// Home is the creature's own square unless its team has a mining station. A null unit gives a task
// of the alien team that drives nothing, so begin and giveOrders do nothing.
TaskGrazeMode::TaskGrazeMode(UNITINFO* unit) : Task(unit ? unit->team : kAlienTeam, nullptr, kGrazePriority), creature(unit) {
    if (!unit) return;
    home = TaskSquare{unit->grid_x, unit->grid_y};
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        const auto* building = static_cast<UNITINFO*>(item);
        if (building->team != unit->team || building->unit_type != kMiningStation) return false;
        home = TaskSquare{building->grid_x, building->grid_y};
        return true;
    });
}

// The caller's buffer needs 28 bytes for the longest text, with a radius of six characters and the
// terminator.
char* TaskGrazeMode::getStatusText(char* buffer) {
    std::sprintf(buffer, "Auto Survey (radius %i)", radius);
    return buffer;
}

// giveOrders acts only while this task is the unit's current one, so the task must be pushed
// before the creature can be driven.
void TaskGrazeMode::begin() {
    if (UNITINFO* unit = driven()) unit->pushTask(this);
}

// Decides in a fixed order: flight, prey, the real-time wait, then following or wandering. The
// first case that applies settles the call, and true means an order was issued.
bool TaskGrazeMode::giveOrders(UNITINFO* unit) {
    if (!unit || unit != driven() || !unit->isCurrentTask(this) || unit->speed == 0) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    const GrazeMasks masks = GrazeMasksOf(unit);
    const auto* values = unit->base_values.as<UnitValues>();
    const int scan = values ? values->scan : 0;

    int alarms = 0, sumX = 0, sumY = 0;
    UNITINFO* prey = nullptr;
    // The comparison below is strict, so prey at squared distance 28 is taken and at 29 is not. Of
    // equally near prey the first one scanned stays.
    int16_t best = kPreyReach;
    for (int dx = -scan; dx <= scan; ++dx) {
        for (int dy = -scan; dy <= scan; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const int x = unit->grid_x + dx, y = unit->grid_y + dy;
            if (!IsOnMap(x, y)) continue;
            // Mines and units of the alien team never alarm, whatever their orders. The offsets
            // are summed so that the flight can be taken from their mean.
            if (masks.alarm) {
                const UNITINFO* other = FindUnitWithFlagsAt(x, y, masks.alarm);
                if (other && !IsMineType(other->unit_type) && other->team != kAlienTeam && isAlarming(other)) {
                    ++alarms;
                    sumX += dx;
                    sumY += dy;
                }
            }
            // Once something alarms the creature, prey no longer matters, so the search for it
            // stops. Prey found earlier in the scan is dropped too, because flight is tested first
            // below.
            if (alarms == 0 && masks.prey) {
                UNITINFO* other = FindUnitWithFlagsAt(x, y, masks.prey);
                if (other && other->team != kAlienTeam && other->unit_id != 0 && other->hits > 0) {
                    const int16_t distance = SquaredDistanceBetweenUnits(other, unit);
                    if (distance < best) {
                        best = distance;
                        prey = other;
                    }
                }
            }
        }
    }

    // Movers at offsets (3,0) and (1,2) have the mean (2,1), so a creature at (10,10) heads for
    // (8,9). Movers on opposite sides can cancel out and leave its own square as the destination.
    // The inner max keeps the clamp's bounds in order on a tiny map.
    if (alarms > 0) {
        // Away from the mean of the movers, off the map's edge columns and rows.
        destination.x = int16_t(std::clamp(unit->grid_x - sumX / alarms, 1, std::max(1, gMapWidth - 2)));
        destination.y = int16_t(std::clamp(unit->grid_y - sumY / alarms, 1, std::max(1, gMapHeight - 2)));
        return moveToDestination(unit, masks);
    }
    if (prey) {
        unit->pursuit_target = prey;
        unit->issueOrders(ORDER_PURSUE, STATE_START);
        return true;
    }
    // Each call in real time uses up one count of the delay; in other modes the delay is ignored.
    // As this comes after flight and prey, a resting creature still reacts to both.
    if (gPlayMode == kPlayRealTime && unit->delay_counter != 0) {
        --unit->delay_counter;
        return false;
    }
    // A follower aims at the square its leader is bound for, not where the leader stands. The
    // delay starts at 8 and fits the 8-bit counter: a draw of 16384 gives 8 + 44 = 52.
    UNITINFO* leader = leaderOf(unit);
    if (leader && leader != unit) {
        destination = TaskSquare{leader->MoveTo_grid_x, leader->MoveTo_grid_y};
        unit->delay_counter = uint8_t(kFollowDelay + drawBetween(0, kFollowSpread));
        return moveToDestination(unit, masks);
    }
    // When the leader sets off, the waits of its followers are cut to a quarter (60 becomes 15),
    // so that they don't stay far behind. Entry 0 is the leader itself.
    if (leader == unit) {
        for (int i = 1; i < unit->pack->count(); ++i) {
            if (auto* member = static_cast<UNITINFO*>(unit->pack->itemAt(i))) member->delay_counter /= 4;
        }
    }
    int range = CreatureRoamingRange(unit);
    // A damaged creature wanders half as far but without a pause: a range of 5 becomes 2, and its
    // delay is set to 0 below.
    if (unit->showing_damage) range /= 2;
    // The limits are clipped to the map before the draw. At column 3 with range 5 on a wide map
    // the draw runs from 1 to 8.
    destination.x = drawBetween(std::max(unit->grid_x - range, 1), std::min(unit->grid_x + range, gMapWidth - 1));
    destination.y = drawBetween(std::max(unit->grid_y - range, 1), std::min(unit->grid_y + range, gMapHeight - 1));
    unit->delay_counter = unit->showing_damage ? 0 : uint8_t(kWanderDelay + drawBetween(0, kWanderSpread));
    return moveToDestination(unit, masks);
}

// Only a leader or a lone creature may take the exact square. A follower goes straight to the
// search, since its destination is the one its leader is heading for.
bool TaskGrazeMode::moveToDestination(UNITINFO* unit, const GrazeMasks& masks) {
    const UNITINFO* leader = leaderOf(unit);
    const bool leads = !leader || leader == unit;
    if (leads && IsOnMap(destination.x, destination.y) &&
        !FindUnitWithFlagsAt(destination.x, destination.y, kBlocksDestination) &&
        terrainSuits(destination.x, destination.y, masks.terrain)) {
        unit->MoveTo_grid_x = destination.x;
        unit->MoveTo_grid_y = destination.y;
        unit->issueOrders(ORDER_MOVE, STATE_START);
        return true;
    }
    const int range = CreatureRoamingRange(unit);
    // Each pass tries the whole block round the destination, centre included, so a range of 4
    // reaches three squares out. Squares that failed in a smaller block fail again; the leader's
    // square is kept out by isPackDestination. Within a block the lowest column wins, then the
    // lowest row, not the nearest square.
    for (int j = 1; j < range; ++j) {
        for (int x = destination.x - j; x <= destination.x + j; ++x) {
            for (int y = destination.y - j; y <= destination.y + j; ++y) {
                if (!IsOnMap(x, y) || !terrainSuits(x, y, masks.terrain)) continue;
                if (FindUnitWithFlagsAt(x, y, kBlocksFallback)) continue;
                if (unit->pack && isPackDestination(unit, x, y)) continue;
                destination = TaskSquare{int16_t(x), int16_t(y)};
                unit->MoveTo_grid_x = destination.x;
                unit->MoveTo_grid_y = destination.y;
                unit->issueOrders(ORDER_MOVE, STATE_START);
                return true;
            }
        }
    }
    return false;
}

// The unit's tasks are cleared while the pointer to it is still set. The local pointers hold both
// objects until the task has left the manager.
void TaskGrazeMode::finish() {
    SmartPointer self(this);
    if (UNITINFO* unit = driven()) {
        SmartPointer held(unit);
        unit->clearTasks();
    }
    creature = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

// Calls for another unit are ignored. Unlike finish, this leaves the departing unit's own tasks
// alone and only drops the link to it.
void TaskGrazeMode::unitRemoved(UNITINFO* unit) {
    if (!unit || unit != driven()) return;
    SmartPointer self(this);
    creature = nullptr;
    gTaskManager.removeTask(this);
}

Task* NewGrazeModeTask(UNITINFO* unit) {
    if (!unit) return nullptr;
    auto* task = new TaskGrazeMode(unit);
    // Holds the new task while the manager takes it in.
    SmartPointer held(task);
    gTaskManager.addTask(task);
    return task;
}
