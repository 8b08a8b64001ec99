/** @file retreattasks.h The retreat of a threatened unit (TaskRetreat, task type 35): the
 *  retreat check (task.h) makes one for a computer unit, or for a local human's unit that
 *  retreats on its own, whose square is under threat. At its turn end the task looks at the
 *  squares within 3 of the unit and pulls it back to the least threatened one it can reach,
 *  preferring the nearest, or steps straight away from the weighted threats; a computer unit
 *  goes by a move task that ends with the turn, a human unit by a plain move order. The
 *  rendezvous of two units is not part of this build yet. Main thread only. */
#pragma once
#include <cstdint>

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

/** Creates a retreat task for the unit (no parent, priority 0) at the caution level and adds it
 *  to the task manager; true when a task was made. */
bool StartRetreatTask(UNITINFO* unit, int16_t caution);

/** What the parent of a rendezvous is told: 0 the two met, 2 they could not. */
using RendezvousDoneCallback = void (*)(Task* parent, UNITINFO* secondUnit, int result);
/** Brings the second unit next to the first for the parent, telling it through done, and
 *  adds the task to the task manager; the task, or null when none was made. */
Task* NewRendezvousTask(Task* parent, UNITINFO* first, UNITINFO* second, RendezvousDoneCallback done);
