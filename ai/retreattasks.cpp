// The retreat of a threatened unit (TaskRetreat, task type 35).
#include "ai/retreattasks.h"

#include <algorithm>
#include <cstdio>

#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/pathtasks.h"
#include "ai/taskmanager.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

/** The squares looked at around the unit. */
constexpr int kRetreatReach = 3;
/** A square an enemy weapon covers counts this much more threat (below the undetected
 *  values' range). */
constexpr int32_t kCoveredPenalty = 1000;
constexpr int32_t kCoveredPenaltyBelow = 31000;
/** Threats up to this are good enough, but at the highest caution only none is. */
constexpr int32_t kTolerableThreat = 4;

void retreatMoveDone(Task* parent, UNITINFO*, int) { static_cast<TaskRetreat*>(parent)->end(false); }

/** The nearest whole number of part / whole (|part| at most whole), halves away from zero. */
int roundedStep(int32_t part, int32_t whole) {
    if (2 * std::abs(part) < whole) return 0;
    return part < 0 ? -1 : 1;
}

}  // namespace

TaskRetreat::TaskRetreat(UNITINFO* unit, Task* parentTask, int16_t basePriority, int32_t caution)
    : Task(unit->team, parentTask, basePriority), retreatingUnit(unit), retreatCaution(caution) {
    team = unit->team;
}

bool TaskRetreat::canReleaseUnit(UNITINFO* unit) { return unit != retreating(); }

char* TaskRetreat::getStatusText(char* buffer) {
    std::snprintf(buffer, 32, "Retreat from danger");
    return buffer;
}

void TaskRetreat::end(bool startNext) {
    SmartPointer self(this);
    if (UNITINFO* unit = retreating()) {
        SmartPointer held(unit);
        unit->removeTask(this, startNext);
    }
    retreatingUnit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskRetreat::begin() {
    SmartPointer self(this);
    UNITINFO* unit = retreating();
    if (!unit) {
        end(false);
        return;
    }
    for (ListNode* node = unit->tasks.head(); node; node = node->nextNode()) {
        if (node->item.as<Task>()->getType() == kTaskRetreat) {
            retreatingUnit = nullptr;  // it retreats already
            end(false);
            return;
        }
    }
    unit->pushTask(this);
    scheduleTurnEnd(true);
}

void TaskRetreat::endTurn() {
    UNITINFO* unit = retreating();
    if (!unit || !unit->isCurrentTask(this)) return;
    if (unit->team < kCombatTeamCount && gCombatMaps[unit->team].getThreat(unit, unit->grid_x, unit->grid_y) > 0) {
        retreatStep();
    } else {
        end(false);
    }
}

void TaskRetreat::finish() { end(true); }

void TaskRetreat::unitRemoved(UNITINFO* unit) {
    if (unit && unit == retreating()) end(false);
}

void TaskRetreat::retreatStep() {
    SmartPointer self(this);
    UNITINFO* unit = retreating();
    if (!unit || unit->team >= kCombatTeamCount) return;
    SmartPointer held(unit);
    const int ux = unit->grid_x, uy = unit->grid_y;
    const int x0 = std::max(ux - kRetreatReach, 0), y0 = std::max(uy - kRetreatReach, 0);
    const int x1 = std::min<int>(ux + kRetreatReach + 1, gMapWidth), y1 = std::min<int>(uy + kRetreatReach + 1, gMapHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const CombatMaps& maps = gCombatMaps[unit->team];
    ShortGrid threats;
    maps.buildThreatGrid(unit, threats, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    const ShortGrid& counts = (unit->flags & kMobileAirUnit) ? maps.antiAirCount : maps.antiSurfaceCount;
    auto valueAt = [&](int x, int y) {
        const int32_t threat = threats.at(x - x0, y - y0);
        const bool covered = counts.contains(x, y) && counts.at(x, y) > 0;
        return threat + (covered && threat < kCoveredPenaltyBelow ? kCoveredPenalty : 0);
    };
    const int32_t floor = retreatCaution == kCautionHighest ? 0 : kTolerableThreat;
    ReachabilityMap reach(unit, kTaskPathTerrain, kCautionNone, -1);
    int32_t best = valueAt(ux, uy);
    int bestX = ux, bestY = uy;
    int32_t bestDistance = 0;
    int32_t sumX = 0, sumY = 0;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            const int32_t value = valueAt(x, y);
            sumX += value * (ux - x);
            sumY += value * (uy - y);
            const int32_t v = std::max(value, floor);
            if (v > best) continue;
            if (GetSquareMoveCost(unit->unit_type, unit->team, x, y, kTaskPathUnitsBlock) == 0) continue;
            if (!reach.canReach(x, y)) continue;
            const int32_t distance = (x - ux) * (x - ux) + (y - uy) * (y - uy);
            if (v < best || distance < bestDistance) {
                bestX = x;
                bestY = y;
                bestDistance = distance;
                best = v;
            }
        }
    }
    if (best > floor) {
        // No better square near: a step straight away from the weighted threats.
        if ((sumX < 0 && ux == 0) || (sumX > 0 && ux == gMapWidth - 1)) sumX = 0;
        if ((sumY < 0 && uy == 0) || (sumY > 0 && uy == gMapHeight - 1)) sumY = 0;
        const int32_t larger = std::max(std::abs(sumX), std::abs(sumY));
        if (larger >= 1) {
            const int sx = ux + roundedStep(sumX, larger), sy = uy + roundedStep(sumY, larger);
            if (IsOnMap(sx, sy) && GetSquareMoveCost(unit->unit_type, unit->team, sx, sy, kTaskPathUnitsBlock) != 0) {
                bestX = sx;
                bestY = sy;
            }
        }
    }
    if (bestX == ux && bestY == uy) {
        unit->aiFlags |= kAiHoldPosition;
        end(false);
        return;
    }
    if (IsComputerTeam(unit->team)) {
        SmartPointer move(new TaskMove(unit, this, kCautionNone, MoveSquare{int16_t(bestX), int16_t(bestY)},
                                       retreatMoveDone));
        move.as<TaskMove>()->endAtTurnEnd = 1;
        gTaskManager.addTask(move.as<Task>());
        return;
    }
    unit->MoveTo_grid_x = int16_t(bestX);
    unit->MoveTo_grid_y = int16_t(bestY);
    unit->issueOrders(ORDER_MOVE, STATE_START);
    end(false);
}

bool StartRetreatTask(UNITINFO* unit, int16_t caution) {
    if (!unit) return false;
    SmartPointer task(new TaskRetreat(unit, nullptr, 0, caution));
    gTaskManager.addTask(task.as<Task>());
    return true;
}

// Least form until the rendezvous task is built: nothing is made, and the parent asks
// again at its next turn start.
Task* NewRendezvousTask(Task*, UNITINFO*, UNITINFO*, RendezvousDoneCallback) { return nullptr; }
