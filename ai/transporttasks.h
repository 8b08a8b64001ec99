/** @file transporttasks.h The transport-assisted movement: the team's carriers help units move.
 *  These task classes are not part of this build yet: each creation point makes nothing (null),
 *  and the planner leaves the reference it would keep empty. Called by the planner. Main thread
 *  only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the team's assisted moves and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewAssistMoveTask(int16_t team);

/** The carrier type a transport task of type 42 carries with, -1 for any other task. */
int32_t TransportCarrierType(Task* transport);
/** Whether the transport task can take the move on as a passenger. */
bool TransportCanServe(Task* transport, Task* move);
/** Takes the move on as a passenger: the move joins the passengers (the first when there is
 *  none), and a carrier the transport already has leaves its own moves to come. */
void TransportAddPassenger(Task* transport, Task* move);
/** Makes a transport task for the move with the carrier type and adds it to the task
 *  manager; the task, or null when none was made. */
Task* NewTransportTask(Task* move, int32_t carrierType);
