/** @file pathrequest.h Path requests and the one path generator. A unit that needs a route
 *  queues a PathRequest and waits in STATE_WAIT_PATH; once per logic pass the game loop
 *  hands the generator what is left of the frame's time budget (RunPathGenerator), which
 *  works on one request at a time, possibly across many frames, and gives the result to the
 *  request's deliverPath. Human requests go to the head of the queue. Requests come from
 *  the move, pursue, build and route states, from factories and from the computer player's
 *  own request classes. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class GroundPath;
class UNITINFO;

/** Maximum cost of a new request: no cut. */
constexpr int16_t kNoMaxCost = 0x7FFF;

/** One request for a path. */
class PathRequest : public SmartObject {
public:
    /** From the unit's square to the destination. */
    PathRequest(UNITINFO* unit, uint32_t blockingFlags, int16_t destX, int16_t destY);
    /** From a given start, with the open-destination byte. */
    PathRequest(UNITINFO* unit, uint32_t blockingFlags, int16_t startX, int16_t startY, int16_t destX,
                int16_t destY, uint8_t openDestination);
    /** Releases the proxy unit and the unit. */
    ~PathRequest() override;

    /** Asked when the request is about to start: true drops it without delivery. */
    virtual bool shouldCancel() { return false; }
    /** Told when the request is cancelled: a waiting mover halts. */
    virtual void cancel();
    /** Installs the result (null: no path) on the unit. */
    virtual void deliverPath(GroundPath* path);

    void setCaution(int32_t level) { caution = level; }
    void setGoalOptions(int16_t distance, uint8_t visibleOnly, uint8_t keepAll);
    void setOptionFlag(uint8_t value) { option = value; }
    void setMaxCost(int16_t cost) { max_cost = cost; }
    /** A proxy unit of the type for the unit's team; -1 drops it. */
    void setProxyType(int32_t unitType);

    UNITINFO* walker() const { return unit.as<UNITINFO>(); }

    SmartPointer unit;
    int16_t start_x;
    int16_t start_y;
    int16_t dest_x;
    int16_t dest_y;
    uint32_t blocking_flags;
    int16_t max_cost = kNoMaxCost;
    int16_t goal_distance = 0;  ///< in half squares; 0: the destination itself
    int32_t caution = 0;
    uint8_t accept_carrier = 0;
    uint8_t option = 1;
    uint8_t visible_goals_only = 0;
    uint8_t keep_all_goals = 0;
    uint8_t open_destination = 0;
    SmartPointer proxy_unit;
};

/** A factory's request for where its new units go. */
class FactoryPathRequest : public PathRequest {
public:
    FactoryPathRequest(UNITINFO* factory, int16_t destX, int16_t destY);
    void cancel() override;
    void deliverPath(GroundPath* path) override;
};

/** Bit of a building's status while its exit path is computed. */
constexpr uint16_t kStatusExitPathPending = 0x800;

/** Gives the generator the rest of the frame's budget. */
void RunPathGenerator();
/** A generator pass that stops after at most maxRounds search rounds instead of by the
 *  clock: the benchmark's slice measure. */
void RunPathGeneratorRounds(int32_t maxRounds);
/** Takes the head of the queue and answers it at once or sets up its search. */
void StartNextRequest();
/** Appends the request to the queue. */
void QueuePathRequest(PathRequest* request);
/** Puts the request at the head of the queue; a running search is abandoned and its
 *  request goes back right behind it. */
void QueuePathRequestFirst(PathRequest* request);
/** Whether the current or a queued request belongs to the unit. */
bool HasPathRequest(const UNITINFO* unit);
/** Cancels one request (its cancel runs). */
void CancelPathRequest(PathRequest* request);
/** Cancels every request of the unit. */
void CancelUnitPathRequests(UNITINFO* unit);
/** Drops every request and the search without any notice (game start and end). */
void ClearPathRequests();
/** Queues a request for the unit's move order; true when one was queued. */
bool RequestUnitPath(UNITINFO* unit, uint32_t blockingFlags, bool openDestination);
/** Queues, ahead of all others, a factory's exit path to the square (local team only). */
void RequestFactoryExitPath(UNITINFO* factory, int16_t destX, int16_t destY);

/** The current request (tests and the computer player). */
PathRequest* CurrentPathRequest();
/** Number of queued requests. */
int QueuedPathRequestCount();
/** Whether a search is in progress. */
bool IsPathSearchRunning();
