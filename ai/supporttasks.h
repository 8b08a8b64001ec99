/** @file supporttasks.h The support and escort tasks: units of a type that escort a unit. These
 *  task classes are not part of this build yet: each creation point makes nothing (null), and
 *  the planner leaves the reference it would keep empty. Called by the planner. Main thread
 *  only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes an escort of units of the type for the unit and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewEscortTask(UNITINFO* unit, int32_t escortType);
