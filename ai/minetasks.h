/** @file minetasks.h The mine-laying tasks: the team's mine assistant that places mine fields.
 *  These task classes are not part of this build yet: each creation point makes nothing (null),
 *  and the planner leaves the reference it would keep empty. Called by the planner. Main thread
 *  only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the team's mine assistant (no parent) and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewMineAssistantTask(int16_t team, int16_t priority);
