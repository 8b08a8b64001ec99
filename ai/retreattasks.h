/** @file retreattasks.h The retreat of a threatened unit (TaskRetreat, task type 35): the
 *  retreat check (task.h) makes one for a computer unit, or for a local human's unit that
 *  retreats on its own, whose square is under threat. At its turn end the task looks at the
 *  squares within 3 of the unit and pulls it back to the least threatened one it can reach,
 *  preferring the nearest, or steps straight away from the weighted threats; a computer unit
 *  goes by a move task that ends with the turn, a human unit by a plain move order.
 *  The rendezvous (TaskRendezvous, task type 33) brings two units of a team next to each
 *  other for a parent task (the repair, the spawn): the second unit goes to the first; when
 *  it cannot, the first goes to the second; the parent learns success (0) or failure (2)
 *  through its call-back, and nothing when a unit leaves. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/movetask.h"
#include "ai/task.h"

class TaskRetreat : public Task {
public:
    /** For the unit (its team), with the parent and priority, at the caution level. */
    TaskRetreat(UNITINFO* unit, Task* parent, int16_t priority, int32_t caution);
    ~TaskRetreat() override = default;

    /** Its own unit stays. */
    bool canReleaseUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskRetreat; }
    /** Leaves at once when the unit already retreats; else the unit's current task, with a
     *  turn end queued. */
    void begin() override;
    /** A step back while the unit's square is threatened; else the retreat ends. */
    void endTurn() override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Chooses the square to pull back to and sends the unit there. */
    void retreatStep();
    /** Ends the retreat: the unit drops it (starting its next task or not). */
    void end(bool startNext);

    UNITINFO* retreating() const { return retreatingUnit.as<UNITINFO>(); }

    SmartPointer retreatingUnit;
    int32_t retreatCaution = 0;
};

/** What the parent of a rendezvous is told: success or failure. */
enum RendezvousResult : int {
    kRendezvousMet = 0,
    kRendezvousFailed = 2,
};
/** The parent's call-back: (parent, the second unit, result). */
using RendezvousDoneCallback = void (*)(Task* parent, UNITINFO* secondUnit, int result);

class TaskRendezvous : public Task {
public:
    /** Brings the second unit to the first for the parent (its team, its current priority). */
    TaskRendezvous(Task* parent, UNITINFO* first, UNITINFO* second, RendezvousDoneCallback done);
    ~TaskRendezvous() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskRendezvous; }
    /** Each unit that can move takes the task as its current task; the first is reminded. */
    void begin() override;
    /** An idle unit of the two (the second first) is given its orders. */
    void endTurn() override;
    /** Success when the units touch; else the second unit sets off (or the first). */
    bool giveOrders(UNITINFO* unit) override;
    /** Both units drop the task and start their next ones. */
    void finish() override;
    /** Either unit gone: the other drops the task and the rendezvous ends without a word. */
    void unitRemoved(UNITINFO* unit) override;

    /** Both units drop the task and leave their moves, the parent hears the result, the task
     *  ends. */
    void report(int result);
    /** Sends the unit next to the other by a move with the call-back, ending with the turn
     *  unless the other cannot move; false when no square next to the other is found. */
    bool sendNextTo(UNITINFO* unit, UNITINFO* other, MoveDoneCallback done);

    UNITINFO* first() const { return firstUnit.as<UNITINFO>(); }
    UNITINFO* second() const { return secondUnit.as<UNITINFO>(); }

    /** The unit to be reached, and the unit that comes to it. */
    SmartPointer firstUnit;
    SmartPointer secondUnit;
    RendezvousDoneCallback rendezvousDone = nullptr;

private:
    /** Ends the task: units and parent cleared, out of the task manager. */
    void end();
};

/** The square next to the target (8 around a one-square unit, 12 around a large building)
 *  nearest to the mover by step distance that the mover's type may enter with the move-cost
 *  flags and can reach (a land mover counting on Air Transports when they may be built);
 *  false when there is none. */
bool FindSquareNextTo(UNITINFO* mover, const UNITINFO* target, uint32_t flags, int16_t& x, int16_t& y);
/** The same around the size x size block at the square, with the substitute type for the
 *  mover's reach (-1 none). */
bool FindSquareBeside(UNITINFO* mover, int tx, int ty, int size, uint32_t flags, int32_t proxyType, int16_t& x,
                      int16_t& y);
/** The second unit's move ended: on again, or (no way) the first unit goes instead. */
void RendezvousMoverDone(Task* task, UNITINFO* unit, int code);
/** The first unit's move ended: on again, or (no way) the rendezvous fails. */
void RendezvousWaiterDone(Task* task, UNITINFO* unit, int code);

/** Creates a retreat task for the unit (no parent, priority 0) at the caution level and adds it
 *  to the task manager; true when a task was made. */
bool StartRetreatTask(UNITINFO* unit, int16_t caution);

/** Brings the second unit next to the first for the parent, telling it through done, and
 *  adds the task to the task manager; the task, or null when none was made. */
Task* NewRendezvousTask(Task* parent, UNITINFO* first, UNITINFO* second, RendezvousDoneCallback done);
