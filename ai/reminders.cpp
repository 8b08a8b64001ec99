// The computer player's deferred events: start or end a task's turn, find work for a free unit.
#include "ai/reminders.h"

#include "ai/planner.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {

// The constructor raises this and the destructor lowers it, so it counts each reminder object that
// exists, whether queued or not.
int32_t gLiveReminders = 0;

}  // namespace

Reminder::Reminder(SmartObject* about) : target(about) { ++gLiveReminders; }

Reminder::~Reminder() { --gLiveReminders; }

int32_t Reminder::liveCount() { return gLiveReminders; }

// The mark is set on creation, not on queuing, so code that wants just one pending turn start must
// test turnStartPending before making another reminder. The task must not be null.
RemindTurnStart::RemindTurnStart(Task* task) : Reminder(task) { task->turnStartPending = 1; }

void RemindTurnStart::execute() {
    Task* task = target.as<Task>();
    // Cleared before beginTurn, so that a turn start scheduled from within that call can set the
    // mark anew. Cleared afterwards, it would wipe out that newer mark.
    task->turnStartPending = 0;
    task->beginTurn();
}

RemindTurnEnd::RemindTurnEnd(Task* task) : Reminder(task) { task->turnEndPending = 1; }

void RemindTurnEnd::execute() {
    Task* task = target.as<Task>();
    task->turnEndPending = 0;
    task->endTurn();
}

RemindAvailable::RemindAvailable(UNITINFO* unit) : Reminder(unit) {}

void RemindAvailable::execute() {
    UNITINFO* unit = target.as<UNITINFO>();
    if (unit && !unit->getCurrentTask()) gTaskManager.findTaskForUnit(unit);
}

RemindMoveFinished::RemindMoveFinished(UNITINFO* unit) : Reminder(unit) {}

void RemindMoveFinished::execute() {
    UNITINFO* unit = target.as<UNITINFO>();
    if (!unit) return;
    SmartPointer task(unit->getCurrentTask());  // kept for the whole step
    unit->aiFlags &= ~kAiMoveFinishedPending;
    // A destroyed unit gets no orders, but its pending mark has been cleared by then.
    if (Task* current = CurrentTaskOf(unit); current && unit->hits > 0) current->giveOrders(unit);
}

RemindAttack::RemindAttack(UNITINFO* unit) : Reminder(unit) {}

void RemindAttack::execute() {
    UNITINFO* unit = target.as<UNITINFO>();
    // Tested when the reminder runs, because the unit may have lost its hits or shots while the
    // reminder waited.
    if (!unit || unit->hits == 0 || unit->shots == 0 || !IsComputerTeam(unit->team)) return;
    ConsiderRetreat(unit, nullptr, kCautionNormal);
}

RemindRetreat::RemindRetreat(UNITINFO* unit) : Reminder(unit) {}

void RemindRetreat::execute() {
    UNITINFO* unit = target.as<UNITINFO>();
    if (!unit) return;
    // Cleared ahead of the hits test, so an early return does not leave the mark set.
    unit->aiFlags &= ~kAiRetreatPending;
    if (unit->hits == 0) return;
    int16_t caution = kCautionNormal;
    if (IsUnitHoldingPosition(unit)) {
        caution = kCautionNone;  // attack from where it stands, never retreat
    } else if (Task* current = CurrentTaskOf(unit)) {
        SmartPointer held(current);
        caution = current->getCautionLevel(unit);
    }
    ConsiderRetreat(unit, nullptr, caution);
}

RemindAddAttacks::RemindAddAttacks(int16_t teamSlot) : Reminder(nullptr), team(teamSlot) {
    if (team >= 0 && team < kPlayerTeamCount) gComputerPlayers[team].addAttacksPending = 1;
}

void RemindAddAttacks::execute() {
    if (team < 0 || team >= kPlayerTeamCount) return;
    // Unlike the turn reminders, the mark is dropped after the work, so it still reads as pending
    // while addAttacks runs.
    gComputerPlayers[team].addAttacks();
    gComputerPlayers[team].addAttacksPending = 0;
}

RemindUpdateThreat::RemindUpdateThreat(UNITINFO* unit) : Reminder(unit) {}

void RemindUpdateThreat::execute() {
    UNITINFO* unit = target.as<UNITINFO>();
    if (!unit) return;
    unit->aiFlags &= ~kAiThreatUpdatePending;
    if (unit->hits > 0) unit->updateCombatFootprints();
}
