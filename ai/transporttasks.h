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
