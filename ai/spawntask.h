/** @file spawntask.h The alien spawn (TaskCreateSpawn, task type 10): a Spawn is born from a
 *  living host an Incubator injected. The task obtains an Incubator and a victim (an alien
 *  Scout or Shock Tank of its own team), brings them together, orders the injection and waits
 *  for the birth, which the world hands to the host's current task. Made by a unit request
 *  asking for a Spawn (unitrequests.h, NewCreateSpawnTask). Main thread only. */
#pragma once
#include <cstdint>

#include "ai/createtasks.h"

class UNITINFO;

/** The states of a spawn's creation. */
enum SpawnState : int32_t {
    kSpawnWaitingForIncubator = 0,
    kSpawnWaitingForVictim = 1,
    kSpawnPreparingToInject = 2,
    kSpawnWaitingForBirth = 3,
    kSpawnFinished = 4,
    kSpawnDeleted = 5,
};

class TaskCreateSpawn : public TaskCreate {
public:
    /** For the parent (a unit request lists it as a creator), wanted at the site. */
    TaskCreateSpawn(Task* parent, TaskSquare site);
    ~TaskCreateSpawn() override = default;

    int16_t getMemoryUse() override { return 4; }
    /** The parent's priority less 1, or its own without a parent. */
    int16_t getPriority() override;
    /** "Create a spawn: " and the state's text. */
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskCreateSpawn; }
    bool isNeeded() override { return state < kSpawnFinished; }
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    /** Requests, the rendezvous, the injection, the end after the birth. */
    void beginTurn() override;
    void childFinished(Task* child) override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    bool isStarted() override { return state > kSpawnPreparingToInject; }
    bool isCommitted() override { return state > kSpawnPreparingToInject; }

    UNITINFO* incubator() const { return producerUnit(); }
    UNITINFO* host() const { return victim.as<UNITINFO>(); }

    SmartPointer victim;
    int32_t state = kSpawnWaitingForIncubator;
    SmartPointer incubatorRequest;
    SmartPointer victimRequest;
};

/** The rendezvous' report: failure ends the spawn's creation, a meeting gives it a turn start. */
void OnChildMoveResult(Task* task, UNITINFO* unit, int result);
