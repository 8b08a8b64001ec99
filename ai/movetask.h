/** @file movetask.h The move task (TaskMove, task type 22): one computer unit's move to a
 *  square for a parent task, told through a callback with a result code. It plans with task
 *  path requests (pathtasks.h), first with the highest caution for far destinations, walks
 *  the waypoints step by step within each turn's movement, keeps away from threats by its
 *  caution, asks the planner to clear squares its own units block, and when the unit cannot
 *  get there alone plans the trip with a carrier. The second form brings a carried unit out
 *  to a safe square near its carrier. Every task family that moves units uses it and reads
 *  its codes by name. Called by the tasks and the planner. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/arrays.h"

class GroundPath;
class TaskPathRequest;
class UNITINFO;

/** How a move ended (the code TaskMove::onDone gets). */
enum MoveResult : int {
    /** The usual end after moving: the waypoints are walked, or no further step could be
     *  found after moving; also a strict move whose way could not be cleared, and a move
     *  ended at turn end without movement left. */
    kMoveStopped = 0,
    /** Only when the unit stood within its goal distance when the move planned. */
    kMoveArrived = 1,
    /** No way: no path and no carrier. */
    kMoveNoWay = 2,
    /** The unit left the task, or the path search was cancelled. */
    kMoveCancelled = 3,
};

/** Whether a move's code means the unit got where it was sent: stopped after moving counts
 *  as much as arrived, so a unit that stood there already is not left idle. */
inline bool MoveReachedGoal(int code) { return code == kMoveStopped || code == kMoveArrived; }

/** What the parent is told when its move ends. */
using MoveDoneCallback = void (*)(Task* parent, UNITINFO* unit, int code);

/** The priority of a move without a parent, and of a carried unit's move out. */
constexpr int16_t kMovePriority = 3328;
constexpr int16_t kCarriedMovePriority = 9728;

/** A square of a move; x -1 when unknown. */
struct MoveSquare {
    int16_t x = -1;
    int16_t y = -1;
    bool known() const { return x >= 0; }
    bool operator==(const MoveSquare& other) const { return x == other.x && y == other.y; }
};

class TaskMove : public Task {
public:
    /** Moves the unit to the destination for the parent (no parent: priority 3328). The
     *  caution is 0 for a unit that holds its position and 3 for an armed unit with any
     *  caution above 0. */
    TaskMove(UNITINFO* unit, Task* parent, int16_t caution, MoveSquare destination, MoveDoneCallback onDone);
    /** Brings the unit out of its carrier (no parent, priority 9728, caution 3; the drop
     *  square is found at the turn start). */
    TaskMove(UNITINFO* carriedUnit, MoveDoneCallback onDone);
    ~TaskMove() override;

    int16_t getCautionLevel(UNITINFO*) override { return caution; }
    int16_t getMemoryUse() override { return int16_t(4 * waypoints.count() + 4); }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskMove; }
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void endTurn() override;
    /** One step of the move; true when handled. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    /** The zone asked for is cleared (or not): the move tries again, or a strict one ends. */
    void requestFinished(SmartObject* request, bool success) override;

    /** Ends the move: out of the unit's tasks, the parent told the code, off the manager. */
    void finishWith(int code);
    /** Plans the way to the destination (code 1 at once when already within the goal). */
    void plan(bool allowStoredPath);
    /** The waypoints become the path's squares up to the first within the goal distance. */
    void takePath(GroundPath* path, int32_t fromSquare);
    /** No path of its own: a carrier, or code 2. */
    void planTransport();
    /** Plans the trip as for a carrier of the type. */
    void planVia(int32_t carrierType);
    /** A carrier's path: the unit walks to the boarding square and joins a transport. */
    void useTransportPath(GroundPath* path, int32_t fromSquare);
    /** Joins the nearest transport of the type that serves it, or asks for a new one. */
    void joinTransport(int32_t carrierType);
    /** The drop square and destination of a carried unit: the nearest safe square it can
     *  enter around the drop square, by rings. */
    void findDropSquare();
    /** Drops passed waypoints; a threatened waypoint empties them. */
    void trimWaypoints();
    /** The next step target within this turn's budget; false when none is safe. */
    bool chooseStepTarget();
    /** An air unit's step to the farthest free and safe waypoint up to the step target. */
    void airStep();
    /** Whether the straight flight to the square stays out of threats. */
    bool isLineSafe(MoveSquare square) const;
    /** Walks the waypoints to the step target as one path; false when it cannot. */
    bool walkWaypoints();
    /** Gives the unit the path of its step (keeping a fire reserve when it outranges the
     *  threats at the step target). */
    void startMove(GroundPath* path);

    /** The unit, or null once the move ended. */
    UNITINFO* mover() const { return unit.as<UNITINFO>(); }
    /** Whether this move is the current task of its unit, and the unit ready for orders (a
     *  unit still on its way gets its next step when it stops). */
    bool isCurrent() const;
    /** Waypoint i. */
    MoveSquare waypoint(int i) const { return waypoints.at<MoveSquare>(i); }

    SmartPointer unit;
    int16_t goalDistance = 0;
    int32_t caution = 0;
    MoveSquare stepTarget;
    MoveSquare target;
    MoveSquare destination;
    int32_t transportType = -1;
    MoveSquare dropSquare;
    SmartArray waypoints{5, sizeof(MoveSquare)};
    SmartPointer zone;
    MoveDoneCallback onDone = nullptr;
    uint8_t endAtTurnEnd = 0;
    uint8_t strict = 0;
    uint8_t moved = 0;
    uint8_t pathWasStored = 0;
    uint8_t singleStep = 0;
    uint8_t goalFlag = 0;
    /** The pass (its start tick) in which the flier last waited for another on its step
     *  square: it asks again once a pass, after the other had a step. */
    uint32_t waitedInPass = 0;
    /** An air step asked once for a zone round a flier of the team idle on its step square:
     *  a cleared zone with the flier still there would be asked again at once, without end
     *  (the zone task does not move every flier), so after that it is passed over as any
     *  other occupant. */
    uint8_t airZoneAsked = 0;

private:
    /** No step target: the end after moving, a new plan after a stored path, or code 2. */
    void noStepTarget();
    /** The step path (units block) is in: the step starts, or a detour ignoring units. */
    static void stepPathFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored);
    /** The detour (own units ignored) is in: a zone to clear, or the step. */
    static void detourFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored);
    static void planFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored);
    static void viaFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored);
    static void searchCancelled(Task* parent, TaskPathRequest* request);
    /** A request of the unit to the square with the move's goal options. */
    TaskPathRequest* newPlanRequest(uint32_t blockingFlags, int32_t requestCaution) const;
    /** Whether the destination is farther than one turn of the unit's movement. */
    bool isFar() const;
    /** The threat at which a square counts as too dangerous for the move's caution. */
    int16_t threatLimit() const;
    int16_t threatAt(MoveSquare square) const;
};

/** Whether a team without Sea Transports asks its base for Bridges along a crossing of the
 *  length: shorter than 10 squares, or than 30 when it has no Shipyard either; never when
 *  the team owns a Sea Transport. */
bool AsksForCrossingBridges(int team, int32_t crossingLength);

/** Where a carrier's path leaves the ground the unit can walk: the boarding square (the last
 *  one before the first square the unit's type cannot enter; unknown when it can walk the
 *  whole path), the drop square (the first enterable square after that; unknown when none
 *  follows) and the number of squares in between. */
struct TransportCrossing {
    MoveSquare boarding;
    MoveSquare drop;
    int32_t length = 0;
};
/** The crossing of the path that starts at the square, for the unit's type. */
TransportCrossing FindTransportCrossing(const UNITINFO* unit, const GroundPath* path, int32_t fromSquare);

/** Makes a move task that brings the carried unit out (no completion callback) and adds it
 *  to the task manager; the task (it may have ended already), or null when none was made. */
SmartPointer NewCarriedUnitMoveTask(UNITINFO* unit);
/** Makes and adds a move of the unit to the square for the parent; the task (it may have
 *  ended already: a unit within its goal is told code 1 at once). */
SmartPointer StartMoveTask(UNITINFO* unit, Task* parent, int16_t caution, int16_t x, int16_t y,
                           MoveDoneCallback onDone);
