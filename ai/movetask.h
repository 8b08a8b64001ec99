/** @file movetask.h The move task: a computer unit's move to a destination by path
 *  requests, with its result codes. Not part of this build yet: its creation point makes
 *  nothing. Called by the planner. Main thread only. */
#pragma once

class Task;
class UNITINFO;

/** Makes a move task for the unit with no completion callback (a carried unit is brought
 *  out) and adds it to the task manager; the task, or null when none was made. */
Task* NewCarriedUnitMoveTask(UNITINFO* unit);
