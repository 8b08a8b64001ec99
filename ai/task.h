/** @file task.h The computer player's work units: the Task base class with its virtual
 *  operations and base behaviour, the task type numbers, the priority comparison, the
 *  helpers that schedule reminders for tasks and units, the small unit tests tasks share
 *  (adjacency, holding position, turns left) and the retreat check. Tasks live in the task
 *  manager (taskmanager.h) and advance only through reminders (reminders.h) and the
 *  notices of the game world; unit code calls them only through these operations and never
 *  waits for them. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"
#include "world/computerplayer.h"

class UNITINFO;

/** Task type numbers (Task::getType): one per task class. */
enum TaskType : int {
    kTaskActivate = 0,
    kTaskAssistMove = 1,
    kTaskAssault = 2,
    kTaskAttack = 3,
    kTaskAttackReserve = 4,
    kTaskCheckAssaults = 6,
    kTaskClearZone = 7,
    kTaskCreateUnit = 8,
    kTaskCreateBuilding = 9,
    kTaskCreateSpawn = 10,
    kTaskEscort = 11,
    kTaskExplore = 12,
    kTaskDefenseAssistant = 13,
    kTaskDefenseReserve = 14,
    kTaskDump = 15,
    kTaskFindMines = 16,
    kTaskFindPath = 17,
    kTaskGrazeMode = 18,
    kTaskKillUnit = 19,
    kTaskManageBuildings = 20,
    kTaskMineAssistant = 21,
    kTaskMove = 22,
    kTaskMoveHome = 23,
    kTaskObtainUnits = 24,
    kTaskPlaceMines = 25,
    kTaskRadarAssistant = 26,
    kTaskRemoveMines = 31,
    kTaskRemoveRubble = 32,
    kTaskRendezvous = 33,
    kTaskRepair = 34,
    kTaskRetreat = 35,
    kTaskSearchDestination = 36,
    kTaskScavenge = 37,
    kTaskSupportAttack = 39,
    kTaskTransport = 42,
    kTaskUpdateTerrain = 43,
    kTaskWaitToAttack = 45,
};

/** Caution levels of a unit's moves: 0 ignores threats, 3 is the most careful. */
enum CautionLevel : int16_t {
    kCautionNone = 0,
    kCautionModerate = 1,
    kCautionNormal = 2,
    kCautionHighest = 3,
};

/** Bits of UNITINFO::aiFlags: a retreat reminder, a threat-update reminder is queued. */
constexpr uint32_t kAiRetreatPending = 0x200;
constexpr uint32_t kAiThreatUpdatePending = 0x400;

/** A rectangle in squares: left, top, right, bottom. */
struct TaskBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

/** A square of the map. */
struct TaskSquare {
    int16_t x = 0;
    int16_t y = 0;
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
    /** The priority: lower values are served first. */
    virtual int16_t getPriority();
    virtual char* getStatusText(char* buffer) = 0;
    /** The area the task works in (all zero in the base). */
    virtual void getBounds(TaskBounds* bounds);
    /** The TaskType of the class. */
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
    /** A free unit is offered: true when the task took it. */
    virtual bool offerUnit(UNITINFO* unit);
    /** The unit finished a move or needs new orders. */
    virtual bool giveOrders(UNITINFO* unit);
    /** Ends the task: its units are released, the parent told, the task leaves the
     *  manager. */
    virtual void finish() = 0;
    /** Called while the computer players idle; true stops the poll pass. */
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
    /** Against a priority value: -1 when the base priority is more than 255 below it, +1
     *  when more than 255 above, else getPriority() - value cut to 16 bits. Negative: this
     *  task is more urgent. */
    int16_t comparePriority(int16_t value);
    /** The top-left square of getBounds. */
    TaskSquare getPosition();

    /** The number of live task objects (every build counts them; tests read it). */
    static int32_t liveCount();

    uint8_t active = 1;
    uint8_t turnStartPending = 0;
    uint8_t turnEndPending = 0;
    int16_t team = 0;
    int16_t serial = 0;
    int16_t priority = 0;
    SmartPointer parent;

private:
    friend class TaskManager;
    /** The task's first node in the manager's task list and how many nodes list it there,
     *  kept by the manager so that taking a task out needs no walk of the list. */
    ListNode* fManagerNode = nullptr;
    uint16_t fManagerListings = 0;
    /** The same in the manager's list of the task's team (the team it had when it joined). */
    ListNode* fTeamNode = nullptr;
    int16_t fListedTeam = -1;
};

/** The last task serial handed out. */
extern int16_t gTaskSerial;

/** The unit's current task as the computer player's own class (unit code keeps it as the
 *  world's UnitTask). */
Task* CurrentTaskOf(const UNITINFO* unit);
/** The adjacency test with the unit first (the world's order is square first). */
inline bool IsSquareAdjacentToUnit(const UNITINFO* unit, int x, int y) { return IsSquareAdjacentToUnit(x, y, unit); }
/** Whether the unit holds its position (UNITINFO::aiFlags bit 0). */
bool IsUnitHoldingPosition(const UNITINFO* unit);
/** With gVictoryType 0 the turn limit minus the turn number (cut to 16 bits, negative once
 *  the limit has passed); with any other victory type 1000. */
int16_t TurnsLeftInGame();
/** The retreat check of a unit under threat or able to attack: it attacks from where it
 *  stands when it can, else retreats when the threat on its square reaches the threshold of
 *  the caution level. True when it acted. The asking task may be null. */
bool ConsiderRetreat(UNITINFO* unit, Task* askingTask, int16_t caution);
/** The retreat check's threat test: with a caution above 0, whether the threat on the unit's
 *  square reaches 16 for an armed unit, or 1 for an unarmed one, at the highest caution or on
 *  a square an enemy weapon covers. */
bool IsRetreatThreatReached(const UNITINFO* unit, int16_t caution);
