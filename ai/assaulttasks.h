/** @file assaulttasks.h The assault tasks: the check of a team's assaults on enemy positions
 *  and the assaults it starts. These task classes are not part of this build yet: each creation
 *  point makes nothing (null), and the planner leaves the reference it would keep empty. Called
 *  by the planner. Main thread only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the check of the team's assaults and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewCheckAssaultsTask(int16_t team);
