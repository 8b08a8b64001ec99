/** @file createtasks.h The production tasks (unit production, structure construction and the
 *  alien spawn): what unit requests read of them and how they are made. TaskCreate is the
 *  base the three share: the unit type it produces, the square it produces for, and whether
 *  the production has started. The unit production is TaskCreateUnit (unitproduction.h); the
 *  structure construction is TaskCreateBuilding (buildingtask.h) and the spawn
 *  TaskCreateSpawn (spawntask.h). Called by unit requests and the task manager. Main thread
 *  only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class UNITINFO;

/** Base of the production tasks (types 8 unit, 9 structure, 10 spawn). */
class TaskCreate : public Task {
public:
    /** Of the parent's team and priority; a request as parent lists it as a creator. */
    TaskCreate(int32_t producedType, Task* parent, TaskSquare site);
    /** For a unit already producing: of its team and the parent's priority, producing its
     *  current build type (a constructor inside the structure it builds: the structure's
     *  type); the unit becomes the producer. */
    TaskCreate(Task* parent, UNITINFO* producing);
    ~TaskCreate() override = default;

    /** The producer goes back to the task manager; the task leaves it, the parent untold. */
    void finish() override;

    /** Whether the production is under way (the builder works on it). */
    virtual bool isStarted();
    /** Whether the site is settled: other structures keep off it. */
    virtual bool isCommitted();
    /** Gives up: the parent is told, then the task finishes. */
    virtual void abandon();

    UNITINFO* producerUnit() const { return producer.as<UNITINFO>(); }

    /** The unit type produced. */
    int32_t unitType = -1;
    /** Where the unit is wanted. */
    TaskSquare site;
    /** The builder or factory doing the work; empty until one is found. */
    SmartPointer producer;
};

/** The production task a task of type 8, 9 or 10 is, or null for any other task. */
TaskCreate* AsCreateTask(Task* task);
/** Makes a unit production of the type for the request at the site (ai/unitproduction.cpp);
 *  the caller adds it to the task manager. The task, or null when none was made. */
Task* NewCreateUnitTask(int32_t unitType, Task* request, TaskSquare site);
/** Makes the production task of a factory found already producing (or waiting to) for
 *  the parent and adds it; the task, or null when none was made. */
Task* NewFactoryProductionTask(Task* parent, UNITINFO* factory);
/** Makes the alien spawn's creation for the request at the site (ai/spawntask.cpp); the
 *  caller adds it to the task manager. The task, or null when none was made. */
Task* NewCreateSpawnTask(Task* request, TaskSquare site);
