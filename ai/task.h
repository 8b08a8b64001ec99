/** @file task.h The computer player's work units as the game world sees them: the Task base
 *  class with its virtual operations and base behaviour, the reminders that wake tasks and
 *  their units (turn start, turn end, move finished), the task manager's two reminder
 *  queues, and the test whether a unit can take new orders from a task. Unit code calls
 *  tasks only through these operations and never waits for them; the task manager runs the
 *  queued reminders within the frame budget. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"
#include "world/computerplayer.h"

class UNITINFO;

/** A rectangle in squares: left, top, right, bottom. */
struct TaskBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

/** Base of every computer-player task. */
class Task : public UnitTask {
public:
    /** A task of a team (taken from the parent when there is one) with a base priority
     *  (a negative priority with a parent takes the parent's). */
    Task(int16_t team, Task* parent, int16_t priority);
    ~Task() override;

    // The virtual operations in slot order, with the base behaviour.
    /** Asked before another task takes one of this task's units. */
    virtual bool canReleaseUnit(UNITINFO* unit);
    /** Whether the unit would help the task. */
    virtual bool wantsUnit(UNITINFO* unit);
    /** How careful the unit must be, 0-3 (3 the most careful). */
    virtual int16_t getCautionLevel(UNITINFO* unit);
    virtual int16_t getMemoryUse() = 0;
    virtual int16_t getPriority();
    virtual char* getStatusText(char* buffer) = 0;
    /** The area the task works in (all zero in the base). */
    virtual void getBounds(TaskBounds* bounds);
    virtual int getType() = 0;
    /** Whether the task is still wanted. */
    virtual bool isNeeded();
    virtual bool isInProgress();
    /** The task takes the unit. */
    void addUnit(UNITINFO* unit) override;
    /** Runs once right after the task joins the manager. */
    virtual void begin();
    virtual void beginTurn();
    virtual void childFinished(Task* child);
    virtual void endTurn();
    virtual bool offerUnit(UNITINFO* unit);
    /** The unit finished a move or needs new orders. */
    virtual bool giveOrders(UNITINFO* unit);
    virtual void finish() = 0;
    virtual bool poll();
    virtual void reservedA(void* argument);
    /** The unit no longer belongs to the task. */
    void unitRemoved(UNITINFO* unit) override;
    virtual void reservedB(void* argument);
    virtual void unitDestroyed(UNITINFO* unit);
    /** A unit got inside the task's carrier. */
    void unitLoaded(UNITINFO* carrier, UNITINFO* cargo) override;
    virtual void enemySpotted(UNITINFO* unit);
    /** A unit was put down from the task's carrier. */
    void unitUnloaded(UNITINFO* carrier, UNITINFO* cargo) override;
    virtual void requestFinished(SmartObject* request, bool success);

    /** Queues a turn-start reminder (urgent or normal) unless one is pending. */
    void scheduleTurnStart(bool urgent);
    /** Queues a turn-end reminder unless one is pending: how tasks wake each other. */
    void scheduleTurnEnd(bool urgent);
    /** What unit code asks when something the task waits for happened. */
    void wake() override { scheduleTurnEnd(true); }

    uint8_t active = 1;
    uint8_t turnStartPending = 0;
    uint8_t turnEndPending = 0;
    int16_t team = 0;
    int16_t serial = 0;
    int16_t priority = 0;
    SmartPointer parent;
};

/** The last task serial handed out. */
extern int16_t gTaskSerial;

/** Reminder kinds. */
enum ReminderKind : int {
    kRemindTurnStart = 0,
    kRemindTurnEnd = 1,
    kRemindMoveFinished = 3,
};

/** A deferred event about a task or a unit. */
class Reminder : public SmartObject {
public:
    explicit Reminder(SmartObject* about) : target(about) {}
    ~Reminder() override = default;
    virtual void execute() = 0;
    virtual int getKind() const = 0;
    /** Memory estimate in bytes. */
    virtual int16_t getMemoryUse() const { return 4; }

    SmartPointer target;
};

/** Runs the task's turn start. */
class RemindTurnStart : public Reminder {
public:
    explicit RemindTurnStart(Task* task);
    void execute() override;
    int getKind() const override { return kRemindTurnStart; }
};

/** Runs the task's turn end. */
class RemindTurnEnd : public Reminder {
public:
    explicit RemindTurnEnd(Task* task);
    void execute() override;
    int getKind() const override { return kRemindTurnEnd; }
};

/** Asks the unit's current task for new orders. */
class RemindMoveFinished : public Reminder {
public:
    explicit RemindMoveFinished(UNITINFO* unit);
    void execute() override;
    int getKind() const override { return kRemindMoveFinished; }
};

/** The scheduler of tasks and reminders (here: its reminder queues). */
class TaskManager {
public:
    /** Appends a reminder to the urgent or the normal queue. */
    void addReminder(Reminder* reminder, bool urgent);
    /** Runs every queued reminder, urgent ones first, each taken out of its queue before it
     *  runs; reminders queued meanwhile run too. */
    void runAllReminders();
    /** Empties both queues without running them. */
    void clear();

    SmartList& urgentReminders() { return fUrgent; }
    SmartList& normalReminders() { return fNormal; }

private:
    SmartList fUrgent;
    SmartList fNormal;
};

/** The one task manager. */
extern TaskManager gTaskManager;

/** The unit's current task as the computer player's own class (unit code keeps it as the
 *  world's UnitTask). */
Task* CurrentTaskOf(const UNITINFO* unit);
