/** @file transporttasks.h The computer teams' carriers. A move task (movetask.h) whose unit can
 *  reach its destination only by carrier joins a transport task (TaskTransport, task type
 *  42) of its team using that carrier type, or starts one: the transport asks for a carrier,
 *  then serves its passenger moves one at a time (drive to the unit, load it, drive to its
 *  drop square, let it out), picking up stranded land units of the team on the way; when the
 *  carrier cannot reach a drop square, a dump task (TaskDump, task type 15) finds another
 *  square near the carrier. Each computer team also has one pool of carriers
 *  (TaskAssistMove, task type 1) that orders APCs and air transports for its army and uses
 *  them to pick up units whose moves are stuck or wait for a ride. Called by the move task,
 *  the planner's first turn and the world's carriers (loaded and unloaded). Main thread
 *  only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/smartobject.h"

class ReachabilityMap;
class TaskMove;
class UNITINFO;

/** The pool's priority. */
constexpr int16_t kAssistMovePriority = 9472;

class TaskTransport : public Task {
public:
    /** The transport of the first passenger move (its team and priority) with the carrier
     *  type; the move's unit depends on it. */
    TaskTransport(TaskMove* firstPassenger, int32_t carrierType);
    ~TaskTransport() override = default;

    /** Its carrier stays. */
    bool canReleaseUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return int16_t(passengers.memorySize() - 6); }
    char* getStatusText(char* buffer) override;
    /** The carrier's square; without one, the current passenger's boarding square. */
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskTransport; }
    bool isNeeded() override { return carrier.isNull() && passengers.count() > 0; }
    /** The first unit of the carrier type becomes the carrier. */
    void addUnit(UNITINFO* unit) override;
    /** Asks for a carrier when it has none. */
    void begin() override;
    void childFinished(Task* child) override;
    void endTurn() override;
    /** The carrier's step. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    /** Losing the carrier gives every passenger up and ends the transport; a passenger's
     *  unit lost drops its move. */
    void unitRemoved(UNITINFO* unit) override;
    void unitLoaded(UNITINFO* carrierUnit, UNITINFO* cargo) override;
    void unitUnloaded(UNITINFO* carrierUnit, UNITINFO* cargo) override;
    void requestFinished(SmartObject* request, bool success) override;

    /** Whether the transport can take the move on as a passenger. */
    bool canServe(TaskMove* move);
    /** Adds the move to the passengers (the current one when there is none); a carrier
     *  leaves its moves to come for it. */
    void addPassenger(TaskMove* move);
    /** The moves of the team's units inside the carrier, up to its cargo count (a cargo unit
     *  without a move gets one that brings it out). */
    void collectCargoMoves(SmartList& moves);
    /** Chooses the passenger move to serve next; false (and the transport ends) when there
     *  is none. */
    bool choosePassenger();
    /** The move leaves the passengers; one not aboard switches from the APC to the Air
     *  Transport when that may be built, else forgets its carrier. */
    void givePassengerUp(TaskMove* move);
    /** Sends the unit into the carrier. */
    void loadUnit(UNITINFO* unit);
    /** Lets the cargo unit out at its drop square (or asks for the square to be cleared). */
    void unloadAt(UNITINFO* cargo);

    UNITINFO* carrierUnit() const { return carrier.as<UNITINFO>(); }
    TaskMove* current() const;

    int32_t carrierType = -1;
    SmartPointer carrier;
    SmartList passengers;
    SmartPointer currentPassenger;
    SmartPointer request;
    /** The passenger move of the turn's dump and that turn: one dump per move per turn. */
    SmartPointer dumpedMove;
    int32_t dumpedTurn = -1;

private:
    /** Drives the carrier to the square by a move with the call-back. */
    void driveTo(int16_t x, int16_t y, int16_t reach, void (*done)(Task*, UNITINFO*, int));
    /** Ends the transport: dependents dropped, the carrier released (forgotten first), the
     *  request finished, out of the manager. */
    void windUp(bool giveUp);
};

class TaskDump : public Task {
public:
    /** Looks for a square near the carrier to let the passenger move's unit out. */
    TaskDump(Task* transport, TaskMove* move, UNITINFO* carrier);
    ~TaskDump() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskDump; }
    /** In front of the carrier's tasks, the first ring, the search. */
    void begin() override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Walks the rings around the carrier for a square to let the unit out; the first found
     *  becomes the move's drop square; the task ends either way. */
    void search();

    SmartPointer move;
    SmartPointer carrier;
    int16_t side = 0;
    int16_t direction = 0;
    int16_t left = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t ringOnMap = 0;

private:
    void end();
};

class TaskAssistMove : public Task {
public:
    explicit TaskAssistMove(int16_t team);
    ~TaskAssistMove() override = default;

    /** A carrier with cargo stays. */
    bool canReleaseUnit(UNITINFO* unit) override;
    /** The five carrier types. */
    bool wantsUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return int16_t(carriers.memorySize() - 6); }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskAssistMove; }
    void addUnit(UNITINFO* unit) override;
    /** Orders carriers for the army. */
    void beginTurn() override;
    void endTurn() override;
    /** One carrier's step: a pick-up or a drop-off; true when it got something to do. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    void unitLoaded(UNITINFO* carrierUnit, UNITINFO* cargo) override;
    void unitUnloaded(UNITINFO* carrierUnit, UNITINFO* cargo) override;

    /** Sends the unit into the carrier (an air carrier takes it up). */
    void loadUnit(UNITINFO* carrierUnit, UNITINFO* unit);
    /** Lets the cargo out at the square (or asks for the square to be cleared). */
    void unloadAt(UNITINFO* carrierUnit, UNITINFO* cargo, int16_t x, int16_t y);

    SmartList carriers;
};

/** Whether the type is one of the five carriers (APC, the Sea and Air Transports of both
 *  clans). */
bool IsCarrierType(int32_t type);
/** Whether the carrier may pick the unit up for its move: a drop square it is not on, an APC
 *  only for Infantry and Infiltrators, the carrier ready and on the map, the unit's square
 *  and the drop square (an air carrier) or a square of the 3 x 3 block round it (others)
 *  within the carrier's reach. */
bool CanCarrierPickUp(UNITINFO* carrier, UNITINFO* unit, ReachabilityMap& reach);

/** Drives the carrier for the parent to the square (an air carrier) or, when beside is set,
 *  to the nearest square next to it that the carrier may enter and reach, by a move with the
 *  call-back; false when there is no such square. The move's goal is that square itself: the
 *  carrier then stands where it can load or let out. */
bool StartCarrierDrive(UNITINFO* carrier, Task* parent, int16_t caution, int16_t x, int16_t y, bool beside,
                       void (*done)(Task*, UNITINFO*, int));
/** How many units a carrier of the type holds with the team's values (0 when unknown). */
int16_t CarrierCapacityOfType(int32_t type, int team);
/** Sends the unit next to the ground carrier into it by a one-step path. */
void EnterCarrierByOneStep(UNITINFO* unit, UNITINFO* carrier);
/** An air carrier takes up the unit on its square. */
void TakeUpIntoAirCarrier(UNITINFO* carrier, UNITINFO* unit);
/** The carrier lets the cargo out at the square; when a unit of the team stands there, a
 *  zone of the square is asked of the planner for the cargo (requester the task) instead. */
void LetCargoOutAt(UNITINFO* carrier, UNITINFO* cargo, int16_t x, int16_t y, Task* requester);

/** Makes the team's assisted moves and adds it to the task manager; the task, or null when
 *  none was made. */
Task* NewAssistMoveTask(int16_t team);

/** The carrier type a transport task of type 42 carries with, -1 for any other task. */
int32_t TransportCarrierType(Task* transport);
/** Whether the transport task can take the move on as a passenger. */
bool TransportCanServe(Task* transport, Task* move);
/** Takes the move on as a passenger: the move joins the passengers (the current one when
 *  there is none), and a carrier the transport already has leaves its own moves to come. */
void TransportAddPassenger(Task* transport, Task* move);
/** Makes a transport task for the move with the carrier type (the caller adds it to the task
 *  manager); the task, or null when none was made. */
Task* NewTransportTask(Task* move, int32_t carrierType);
