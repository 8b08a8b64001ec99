/** @file unitproduction.h The unit production task of a computer team: one unit built in a
 *  factory. It asks for a factory that builds the type (a unit request for the factory type),
 *  orders the production, halts it while it has not begun when nobody needs the unit or the
 *  game ends too soon, brings the finished unit out (an activation task), gives some types
 *  their escorts and hands the unit to the task manager. Made by unit requests (through
 *  NewCreateUnitTask, createtasks.h) and by the base planner for a factory already producing.
 *  Main thread only. */
#pragma once
#include <cstdint>

#include "ai/createtasks.h"

class UNITINFO;

/** States of a unit production. */
enum CreateUnitState : int32_t {
    kCreateUnitNew = 0,
    kCreateUnitFactoryRequested = 1,
    kCreateUnitFactoryHeld = 2,
    kCreateUnitProducing = 3,
    kCreateUnitBringingOut = 4,
    kCreateUnitFinished = 5,
};

class TaskCreateUnit : public TaskCreate {
public:
    /** A production of the type for the parent (its team and priority), wanted at the square;
     *  a unit request as parent lists it as a creator. */
    TaskCreateUnit(int32_t unitType, Task* parent, TaskSquare square);
    /** The base planner's form for a factory already producing: its build type, at its
     *  square, production ordered. */
    TaskCreateUnit(Task* parent, UNITINFO* factory);
    ~TaskCreateUnit() override = default;

    int16_t getMemoryUse() override { return 4; }
    int16_t getPriority() override;
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskCreateUnit; }
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    bool isStarted() override { return state > kCreateUnitFactoryHeld; }
    bool isCommitted() override { return state > kCreateUnitFactoryHeld; }

    /** Orders the production in the held factory, unless material or power is short (it
     *  waits) or the factory is not needed for it (it abandons). */
    void startProduction();
    /** Whether the production goes on; when it has not begun and nobody needs the unit or
     *  the game ends before it is built, the factory halts and the task abandons (false). */
    bool checkProduction();

    UNITINFO* factory() const { return producerUnit(); }

    int32_t state = kCreateUnitNew;
};

/** The escort types a newly produced unit of the type gets (up to two; -1 for none). */
void ProductionEscortTypes(int32_t unitType, int32_t escorts[2]);
