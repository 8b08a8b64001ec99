/** @file assaulttasks.h The assault tasks that carry out single-unit attacks: the check of a
 *  team's assaults (TaskCheckAssaults, type 6), one per computer team, which at each turn
 *  start and end lets the team's units in turn attack a nearby enemy or retreat; the wait of
 *  a unit that may not attack yet (TaskWaitToAttack, type 45); and the assault of one unit
 *  moving to a chosen square and firing from there (TaskAssault, type 2). Called by the
 *  planner, the unit attack decision and the task manager. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class UNITINFO;

/** The priority of the assault check and of an assault. */
constexpr int16_t kCheckAssaultsPriority = 27;
constexpr int16_t kAssaultPriority = 768;

class TaskCheckAssaults : public Task {
public:
    explicit TaskCheckAssaults(int16_t team);
    ~TaskCheckAssaults() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskCheckAssaults; }
    void beginTurn() override { checkUnits(); }
    void endTurn() override { checkUnits(); }
    void finish() override;
    /** A unit under the cursor that leaves the game moves the cursor on first. */
    void unitDestroyed(UNITINFO* unit) override;

    /** One pass over the team's units from the cursor, within the frame budget: the first
     *  that attacks or retreats ends it, the cursor on the unit after it. */
    void checkUnits();
    /** The unit the next pass starts with, or null. */
    UNITINFO* cursor() const { return unitCursor.as<UNITINFO>(); }

    /** The next unit to check (the list is found again from the unit each time, so a unit
     *  that took off or landed is followed into its new list). */
    SmartPointer unitCursor;

private:
    /** The team's unit after the one given (null: the first) through gMobileUnits, then the
     *  hovering air units. */
    UNITINFO* nextUnit(const UNITINFO* after) const;
};

class TaskWaitToAttack : public Task {
public:
    /** Parks the unit for its current task (the parent) at the priority. */
    TaskWaitToAttack(UNITINFO* unit, Task* parentTask, int16_t basePriority);
    ~TaskWaitToAttack() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskWaitToAttack; }
    /** Ends at once when the unit waits already; else becomes its current task. */
    void begin() override;
    void endTurn() override { poll(); }
    void finish() override;
    /** Once no reaction is delayed, no shot queued and the computer players are not held,
     *  the unit's retreat check runs and the wait ends. Always false. */
    bool poll() override;
    void unitRemoved(UNITINFO* unit) override;

    SmartPointer waitingUnit;

private:
    /** Leaves the manager (and the unit's tasks when it holds one). */
    void end(bool startNext);
};

class TaskAssault : public Task {
public:
    TaskAssault(UNITINFO* unit, UNITINFO* target, int16_t squareX, int16_t squareY);
    ~TaskAssault() override = default;

    /** An assault never retreats. */
    int16_t getCautionLevel(UNITINFO*) override { return kCautionNone; }
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskAssault; }
    void begin() override;
    /** On the square: fires when the target is in range, then ends; elsewhere: moves there
     *  (and ends when the last move there left the unit where it began). */
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    SmartPointer assaultUnit;
    SmartPointer assaultTarget;
    int16_t assaultX = 0;
    int16_t assaultY = 0;
    /** Where the unit stood when its last move there began (-1: none yet). */
    int16_t movedFromX = -1;
    int16_t movedFromY = -1;
};

/** What the move of an assault reports: a failed move ends it, an ended one tries again. */
void AssaultMoveDone(Task* assault, UNITINFO* unit, int code);

/** Makes the check of the team's assaults and adds it to the task manager. */
Task* NewCheckAssaultsTask(int16_t team);
