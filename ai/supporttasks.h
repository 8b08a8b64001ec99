/** @file supporttasks.h The support and escort tasks. TaskSupportAttack (task type 39) goes
 *  with a large attack: it asks for a Repair Unit for a land attack and moves its units with
 *  the attack's force, letting go of those whose needed sight the force's best scan does not
 *  meet. TaskEscort (task type 11) protects one unit with one escort unit of a type: it asks
 *  for the escort (an anti-air one only while a hostile team can fly), keeps it near the
 *  protected unit and ends when that unit dies or changes team. The attack makes the support
 *  task; the planner's first turn and the unit production make the escorts. Main thread
 *  only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/smartobject.h"

class UNITINFO;

/** The priorities of the two tasks. */
constexpr int16_t kSupportAttackPriority = 8448;
constexpr int16_t kEscortPriority = 3072;

/** The sight a unit needs of the force's scan: its scan when it builds in at most 4 turns;
 *  else its range when that is 10 or more, it is stealthy or a Submarine; else 10 when it
 *  builds in 8 turns or more; else its range. The attack reads it too. */
int16_t NeededSightOf(const UNITINFO* unit);

class TaskSupportAttack : public Task {
public:
    /** The support of the attack (its team, the attack as parent) at the priority. */
    TaskSupportAttack(Task* attack, int16_t basePriority);
    ~TaskSupportAttack() override = default;

    int16_t getMemoryUse() override { return int16_t(units.memorySize() - 6); }
    char* getStatusText(char* buffer) override;
    /** The parent attack's area (the default without one). */
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskSupportAttack; }
    bool isNeeded() override { return parent.isNotNull(); }
    /** A unit joins the support (released without an attack); a Repair Unit ends the wish. */
    void addUnit(UNITINFO* unit) override;
    /** Reviews the units against the attack's domains and scan, then a turn end. */
    void beginTurn() override;
    void childFinished(Task* child) override;
    void endTurn() override { wakeUnits(); }
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Lets go of the units that no longer fit the domain or the force's scan, and asks for a
     *  Repair Unit for a land attack that has none. */
    void review(uint32_t domain);
    /** Unless a unit is on the move, reminds every unit that works for the task; true when a
     *  unit is on the move. */
    bool wakeUnits();
    /** An urgent reminder for every unit that can move, is ready and works for the task. */
    void remindReadyUnits();

    SmartList units;
    /** -1 none; the Repair Unit's type while one is asked for. */
    int32_t requestedSupportType = -1;
    /** The attack's domains at the last review. */
    uint32_t supportDomain = 0;
    /** The request for the Repair Unit while it runs. */
    SmartPointer request;
};

class TaskEscort : public Task {
public:
    /** One escort of the type for the unit (its team, no parent). */
    TaskEscort(UNITINFO* escorted, int32_t escortType);
    ~TaskEscort() override = default;

    /** The escort stays while the unit it protects lives. */
    bool canReleaseUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskEscort; }
    /** Takes the first unit of the escort type while the protected unit lives. */
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void childFinished(Task* child) override;
    /** Ends with the protected unit; wakes the escort; asks for an escort when there is none. */
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** A step of the escort towards the protected unit (or where it is heading); true when a
     *  move was given. */
    bool followEscorted(UNITINFO* escort);

    UNITINFO* escorted() const { return escortedUnit.as<UNITINFO>(); }
    UNITINFO* escort() const { return escortUnit.as<UNITINFO>(); }

    SmartPointer escortedUnit;
    SmartPointer escortUnit;
    int32_t escortType = -1;
    /** Set with a request for the escort, cleared when an escort arrives or the request ends. */
    uint8_t requestPending = 0;
    SmartPointer request;
};

/** Whether the escort type guards against aircraft (Mobile Anti-Aircraft, Escort, Fighter and
 *  their alien counterparts). */
bool IsAntiAirEscortType(int32_t type);
/** Whether a team the planner of the team treats as hostile owns an Air Units Plant or Air
 *  Breeder, or has a unit in flight. */
bool IsHostileAirPresent(int team);

/** Makes an escort of units of the type for the unit and adds it to the task manager; the
 *  task, or null when none was made. */
Task* NewEscortTask(UNITINFO* unit, int32_t escortType);
/** Makes the support task of the attack at the priority and adds it to the task manager; the
 *  task, or null when none was made. */
Task* NewSupportAttackTask(Task* attack, int16_t priority);
/** How often an attack asked for its support task (the attack asks once it is large). */
int32_t SupportAttackRequests();
