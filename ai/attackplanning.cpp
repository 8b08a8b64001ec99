// The planner's attack planning: the attack slots, the target team and the enemies chosen at
// each turn start. Aiming the attacks (the focus) and starting attacks on enemy units are not
// part of this build yet: the focus stays where it is and no attack is made.
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/task.h"
#include "ai/taskmanager.h"

// Will aim the team's attacks at a square derived from the home square.
void ComputerPlayer::setAttackFocus(int16_t, int16_t) {}

void ComputerPlayer::addAttacks() {
    // The team's attacks fill the three slots, the most urgent first; one that finds no slot
    // as urgent as it ends.
    for (SmartPointer& slot : attackSlots) slot = nullptr;
    WalkList(gTaskManager.tasks, [this](SmartObject* item) {
        Task* attack = static_cast<Task*>(item);
        if (attack->team != team || attack->getType() != kTaskAttack) return false;
        SmartPointer held(attack);
        const int16_t priority = attack->getPriority();
        int free = -1;
        for (int i = 0; i < kAttackSlotCount && free < 0; ++i) {
            if (attackSlots[i].isNull() || attackSlots[i].as<Task>()->comparePriority(priority) > 0) free = i;
        }
        if (free < 0) {
            attack->finish();
            return false;
        }
        if (Task* last = attackSlots[kAttackSlotCount - 1].as<Task>()) {
            SmartPointer dropped(last);
            attackSlots[kAttackSlotCount - 1] = nullptr;
            last->finish();
        }
        for (int i = kAttackSlotCount - 1; i > free; --i) attackSlots[i] = attackSlots[i - 1];
        attackSlots[free] = attack;
        return false;
    });
    if (attackSlots[0].isNull()) targetTeam = -1;
    chooseTargetTeam();
    updateHostility(firstTurn == 0);
    // Will start attacks on the known enemies that threaten the team's structures or belong
    // to the target team's economy, once the attack task exists.
}

// Will start an attack task on the enemy unit with the value.
void ComputerPlayer::createAttack(UNITINFO*, int16_t) {}

void ComputerPlayer::attackFinished(Task* attack) {
    if (!attack) return;
    bool found = false;
    for (SmartPointer& slot : attackSlots) {
        if (slot.get() == attack) {
            slot = nullptr;
            found = true;
        }
    }
    if (!found || addAttacksPending) return;
    for (const SmartPointer& slot : attackSlots) {
        if (slot.isNotNull()) return;
    }
    gTaskManager.addReminder(new RemindAddAttacks(team), false);
}
