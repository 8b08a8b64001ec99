/** @file cleartasks.h Clearing a square before a structure is built there: rubble or a tree
 *  with a Bulldozer, or one of the team's own mines with a Minelayer or Sea Minelayer. The
 *  construction task makes them for its site's squares; the parent hears when the square
 *  is clear (or cannot be cleared), not when it finishes the task itself. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class UNITINFO;

/** Priorities of the clearing a construction task asks for. */
constexpr int16_t kRemoveRubblePriority = 512;
constexpr int16_t kRemoveMinesPriority = 256;

/** Clears one square of rubble or a tree. */
class TaskRemoveRubble : public Task {
public:
    /** For the parent (its team) on the square (packed, x low). */
    TaskRemoveRubble(Task* parent, int32_t square, int16_t priority);
    ~TaskRemoveRubble() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskRemoveRubble; }
    bool isNeeded() override { return worker.isNull(); }
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    /** Ends the task without telling the parent. */
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Asks for a worker for the square; completes at once when the team can have none. */
    virtual void requestWorker();
    /** The square is clear or cannot be cleared: the parent is told, the worker released. */
    void complete();
    /** What a move of the worker reports: a move that reached its goal asks for orders. */
    static void onMoveResult(Task* task, UNITINFO* unit, int code);

    UNITINFO* workerUnit() const { return worker.as<UNITINFO>(); }
    int16_t squareX() const;
    int16_t squareY() const;

    SmartPointer worker;
    int32_t square = 0;

protected:
    /** Asks for one unit of the type; false when the team neither counts nor may build it. */
    bool askFor(int32_t unitType);
    /** Whether play lets the team act now (simultaneous play, or its turn). */
    bool teamMayAct() const;
    /** Sends the worker towards the square, unless it retreats or cannot move: whether the
     *  task handled it. */
    bool moveWorker(UNITINFO* unit);

private:
    /** Set once the task ended: a worker delivered afterwards is given back. */
    bool fDone = false;
};

/** Removes one of the team's own mines from a square. */
class TaskRemoveMines : public TaskRemoveRubble {
public:
    using TaskRemoveRubble::TaskRemoveRubble;

    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskRemoveMines; }
    bool giveOrders(UNITINFO* unit) override;
    void requestWorker() override;
};
