/** @file reservetasks.h The reserve tasks: the defence and attack reserves made with a team's
 *  first base. These task classes are not part of this build yet: each creation point makes
 *  nothing (null), and the planner leaves the reference it would keep empty. Called by the
 *  planner. Main thread only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the defence reserve at the square and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewDefenseReserveTask(int16_t team, int16_t x, int16_t y);
/** Makes the attack reserve at the square and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewAttackReserveTask(int16_t team, int16_t x, int16_t y);
