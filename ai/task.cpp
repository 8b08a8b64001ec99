// The computer player's work units.
#include "ai/task.h"

#include "ai/combatmaps.h"
#include "ai/reminders.h"
#include "ai/retreattasks.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitvalues.h"

int16_t gTaskSerial = 0;

namespace {

/** The `opponent` level from which units that may move after firing are handled so. */
constexpr int32_t kSkilledOpponent = 2;
/** The window within which comparePriority asks getPriority. */
constexpr int32_t kPriorityWindow = 255;
/** What TurnsLeftInGame answers when the game has no turn limit. */
constexpr int16_t kUnlimitedTurns = 1000;
/** The retreat thresholds: an armed unit on a square no enemy weapon covers needs this
 *  threat; an unarmed, a most careful or a covered one needs 1. */
constexpr int16_t kArmedRetreatThreat = 16;
constexpr int16_t kLeastRetreatThreat = 1;

int32_t gLiveTasks = 0;

bool movesAndFires(const UNITINFO* unit) {
    const UnitValues* values = unit->base_values.as<UnitValues>();
    return values && values->move_and_fire;
}

}  // namespace

Task::Task(int16_t taskTeam, Task* parentTask, int16_t basePriority) : parent(parentTask) {
    ++gLiveTasks;
    serial = ++gTaskSerial;
    team = taskTeam;
    priority = basePriority;
    if (parentTask) {
        team = parentTask->team;
        if (basePriority < 0) priority = parentTask->getPriority();
    }
}

Task::~Task() { --gLiveTasks; }

int32_t Task::liveCount() { return gLiveTasks; }

bool Task::canReleaseUnit(UNITINFO* unit) {
    return parent.isNotNull() ? parent.as<Task>()->canReleaseUnit(unit) : true;
}
bool Task::wantsUnit(UNITINFO*) { return false; }

int16_t Task::getCautionLevel(UNITINFO* unit) {
    if (movesAndFires(unit) && gSettings.getInt(kSettingOpponent) >= kSkilledOpponent) {
        return unit->shots != 0 ? kCautionModerate : kCautionHighest;
    }
    return unit->attack != 0 ? kCautionNormal : kCautionHighest;
}

int16_t Task::getPriority() { return priority; }
void Task::getBounds(TaskBounds* bounds) { *bounds = TaskBounds(); }
bool Task::isNeeded() { return parent.isNotNull() ? parent.as<Task>()->isNeeded() : true; }
bool Task::isInProgress() { return false; }
void Task::addUnit(UNITINFO*) {}
void Task::begin() { scheduleTurnStart(true); }
void Task::beginTurn() { endTurn(); }
void Task::childFinished(Task*) {}
void Task::endTurn() {}
bool Task::offerUnit(UNITINFO*) { return false; }
bool Task::giveOrders(UNITINFO*) { return false; }
bool Task::poll() { return false; }
void Task::reservedA(void*) {}
void Task::unitRemoved(UNITINFO*) {}
void Task::reservedB(void*) {}
void Task::unitDestroyed(UNITINFO*) {}
void Task::unitLoaded(UNITINFO*, UNITINFO*) {}
void Task::enemySpotted(UNITINFO*) {}
void Task::unitUnloaded(UNITINFO*, UNITINFO*) {}
void Task::requestFinished(SmartObject*, bool) {}

void Task::scheduleTurnStart(bool urgent) {
    if (turnStartPending) return;
    gTaskManager.addReminder(new RemindTurnStart(this), urgent);
}

void Task::scheduleTurnEnd(bool urgent) {
    if (turnEndPending) return;
    gTaskManager.addReminder(new RemindTurnEnd(this), urgent);
}

int16_t Task::comparePriority(int16_t value) {
    // The window is reckoned in 32 bits, so a base priority near either end of the 16-bit
    // range compares without wrapping.
    if (int32_t(priority) + kPriorityWindow < value) return -1;
    if (int32_t(priority) - kPriorityWindow > value) return 1;
    return int16_t(getPriority() - value);
}

TaskSquare Task::getPosition() {
    TaskBounds bounds;
    getBounds(&bounds);
    return TaskSquare{int16_t(bounds.left), int16_t(bounds.top)};
}

void ScheduleMoveFinished(UNITINFO* unit, bool urgent) {
    if (!unit || (unit->aiFlags & kAiMoveFinishedPending)) return;
    unit->aiFlags |= kAiMoveFinishedPending;
    gTaskManager.addReminder(new RemindMoveFinished(unit), urgent);
}

Task* CurrentTaskOf(const UNITINFO* unit) { return static_cast<Task*>(unit->getCurrentTask()); }

bool IsSquareAdjacentToUnit(int x, int y, const UNITINFO* unit) {
    const int size = (unit->flags & kBuilding) ? 2 : 1;
    return x >= unit->grid_x - 1 && x <= unit->grid_x + size && y >= unit->grid_y - 1 && y <= unit->grid_y + size;
}

bool IsUnitHoldingPosition(const UNITINFO* unit) { return (unit->aiFlags & kAiHoldPosition) != 0; }

int16_t TurnsLeftInGame() {
    if (gVictoryType != 0) return kUnlimitedTurns;
    return int16_t(gTurnLimit - gTurnNumber);
}

bool ConsiderRetreat(UNITINFO* unit, Task*, int16_t caution) {
    if (unit->speed == 0 || !IsUnitReadyForOrders(unit)) return false;
    if (unit->attack > 0) {
        if (unit->fire_delay > 0) {
            // It cannot fire now: only a unit that moves after firing, against a skilled
            // opponent setting, goes on to think of a retreat.
            if (!movesAndFires(unit) || gSettings.getInt(kSettingOpponent) < kSkilledOpponent) return false;
        } else if (ConsiderAttack(unit, nullptr)) {
            return true;  // it attacks from where it stands or from a square nearby
        }
    }
    if (IsUnitHoldingPosition(unit) || !IsRetreatThreatReached(unit, caution)) return false;
    return StartRetreatTask(unit, caution);
}

bool IsRetreatThreatReached(const UNITINFO* unit, int16_t caution) {
    if (!unit || caution <= kCautionNone) return false;
    if (unit->team >= kCombatTeamCount) return false;  // the alien slot keeps no combat maps
    const CombatMaps& maps = gCombatMaps[unit->team];
    int16_t threshold = unit->attack != 0 ? kArmedRetreatThreat : kLeastRetreatThreat;
    if (caution == kCautionHighest || maps.isCovered(unit, unit->grid_x, unit->grid_y)) threshold = kLeastRetreatThreat;
    return maps.getThreat(unit, unit->grid_x, unit->grid_y) >= threshold;
}
