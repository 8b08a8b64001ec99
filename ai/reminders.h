/** @file reminders.h The computer player's deferred events: start or end a task's turn, find
 *  work for a free unit, renew a unit's orders after a move, let a unit attack or retreat,
 *  add attacks for a team, refresh a unit's threat footprints. Game-world code, the front end
 *  and the tasks create reminders instead of acting at once; the task manager queues them
 *  and runs them one by one within the frame budget. Most kinds carry a pending mark on their
 *  task, unit or planner, so that at most one of that kind waits for the same object: set
 *  when the reminder is made, cleared when it runs. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class Task;
class UNITINFO;

/** Reminder kinds (Reminder::getKind). */
enum ReminderKind : int {
    kRemindTurnStart = 0,
    kRemindTurnEnd = 1,
    kRemindAvailable = 2,
    kRemindMoveFinished = 3,
    kRemindAttack = 4,
    kRemindRetreat = 5,
    kRemindAddAttacks = 6,
    kRemindUpdateThreat = 7,
};

/** A deferred event about a task or a unit. */
class Reminder : public SmartObject {
public:
    explicit Reminder(SmartObject* about);
    ~Reminder() override;
    /** Runs the reminder (its queue has let go of it already). */
    virtual void execute() = 0;
    virtual int getKind() const = 0;
    /** Memory estimate in bytes. */
    virtual int16_t getMemoryUse() const { return 4; }

    /** The number of live reminder objects (every build counts them; tests read it). */
    static int32_t liveCount();

    /** The task or unit the reminder is about (none for RemindAddAttacks). */
    SmartPointer target;
};

/** Runs the task's turn start; marks the task's turnStartPending. */
class RemindTurnStart : public Reminder {
public:
    explicit RemindTurnStart(Task* task);
    void execute() override;
    int getKind() const override { return kRemindTurnStart; }
};

/** Runs the task's turn end; marks the task's turnEndPending. */
class RemindTurnEnd : public Reminder {
public:
    explicit RemindTurnEnd(Task* task);
    void execute() override;
    int getKind() const override { return kRemindTurnEnd; }
};

/** Finds a task for a free unit unless another task took it meanwhile. */
class RemindAvailable : public Reminder {
public:
    explicit RemindAvailable(UNITINFO* unit);
    void execute() override;
    int getKind() const override { return kRemindAvailable; }
};

/** Asks the unit's current task for new orders (its creator marks the unit). */
class RemindMoveFinished : public Reminder {
public:
    explicit RemindMoveFinished(UNITINFO* unit);
    void execute() override;
    int getKind() const override { return kRemindMoveFinished; }
};

/** Lets an armed computer unit attack from where it stands, or retreat (caution 2). */
class RemindAttack : public Reminder {
public:
    explicit RemindAttack(UNITINFO* unit);
    void execute() override;
    int getKind() const override { return kRemindAttack; }
};

/** The retreat check of a unit under attack (its creator marks the unit). */
class RemindRetreat : public Reminder {
public:
    explicit RemindRetreat(UNITINFO* unit);
    void execute() override;
    int getKind() const override { return kRemindRetreat; }
};

/** Runs the team planner's step that adds attacks; marks the planner's addAttacksPending. */
class RemindAddAttacks : public Reminder {
public:
    explicit RemindAddAttacks(int16_t teamSlot);
    void execute() override;
    int getKind() const override { return kRemindAddAttacks; }

    int16_t team;
};

/** Refreshes the unit's combat footprints for every team (its creator marks the unit). */
class RemindUpdateThreat : public Reminder {
public:
    explicit RemindUpdateThreat(UNITINFO* unit);
    void execute() override;
    int getKind() const override { return kRemindUpdateThreat; }
};
