/** @file grazing.h Creature grazing: the automatic survey of a creature without a task. These
 *  task classes are not part of this build yet: each creation point makes nothing (null), and
 *  the planner leaves the reference it would keep empty. Called by the planner. Main thread
 *  only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the unit's grazing and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewGrazeModeTask(UNITINFO* unit);
