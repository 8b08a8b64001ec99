/** @file pathtasks.h Paths for computer-player tasks: a task asks the world's path generator
 *  through a TaskPathRequest and waits for the answer as a TaskFindPath (task type 17) on the
 *  unit's task list; the answer reaches two callbacks of the asking task (the parent).
 *  Exactly one of them runs: onFound (also when no path exists, with none) or onFailed (the
 *  request was cancelled: a newer request of the unit, the unit removed, the task finished).
 *  The team's planner may answer at once from a path stored earlier in the turn
 *  (ComputerPlayer::reuseStoredPath); the generator then never searches. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "world/pathrequest.h"
#include "world/terrain.h"

class GroundPath;
class TaskPathRequest;

/** Blocking flags of task path requests and of their move-cost tests: every unit blocks;
 *  only other teams' units block (the own team's are walked through); terrain alone, for a
 *  stand-in type. */
constexpr uint32_t kTaskPathUnitsBlock = kBlockAllUnits;
constexpr uint32_t kTaskPathTerrain = kBlockOtherTeams;
constexpr uint32_t kTaskPathStandIn = 0;

/** What the asking task is told: a path (null: none exists), the square the path starts at
 *  (the unit's square at delivery, or a stored path's start) and whether it was stored. */
using PathFoundCallback = void (*)(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path,
                                   bool stored);
/** The request was cancelled before an answer. */
using PathFailedCallback = void (*)(Task* parent, TaskPathRequest* request);

/** A path request of a task. */
class TaskPathRequest : public PathRequest {
public:
    /** From the unit's square to the destination, no cost cut, option flag 1, no owner. */
    TaskPathRequest(UNITINFO* unit, uint32_t blockingFlags, int16_t destX, int16_t destY);
    ~TaskPathRequest() override = default;

    /** With stored paths allowed, the owner team's planner may answer at once: then the
     *  generator drops the request without searching. */
    bool shouldCancel() override;
    /** The owner's onFailed runs (once) and the owner leaves the unit and the manager. */
    void cancel() override;
    /** The owner's onFound runs (once) with the unit's square and the path or none. */
    void deliverPath(GroundPath* path) override;
    /** The planner's answer from a stored path that starts at the square. */
    void deliverStoredPath(int32_t square, GroundPath* path);

    /** The task that waits for the answer. */
    SmartPointer owner;
    uint8_t mayUseStoredPath = 0;
    uint8_t withoutTransport = 0;

private:
    void answer(int32_t square, GroundPath* path, bool stored);
};

/** The task that waits for a path request. */
class TaskFindPath : public Task {
public:
    /** Of the parent's team and priority; becomes the request's owner. The creator then adds
     *  it to the task manager, whose begin queues the request. */
    TaskFindPath(Task* parent, TaskPathRequest* request, PathFoundCallback onFound, PathFailedCallback onFailed);
    ~TaskFindPath() override;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskFindPath; }
    bool isInProgress() override { return request.isNotNull(); }
    /** Goes in front of the unit's tasks, cancels the unit's other requests, queues its own. */
    void begin() override;
    /** Cancels a request still held (its onFailed runs), then leaves the manager. */
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** The request's unit, or null. */
    UNITINFO* unit() const;
    /** Drops the request and the parent and leaves the manager (after a callback ran). */
    void done();

    SmartPointer request;
    PathFoundCallback onFound = nullptr;
    PathFailedCallback onFailed = nullptr;
};

/** Makes the task for the request and adds it to the task manager. */
void FindPathForTask(Task* parent, TaskPathRequest* request, PathFoundCallback onFound, PathFailedCallback onFailed);
