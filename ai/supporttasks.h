/** @file supporttasks.h The support and escort tasks: units of a type that escort a unit, and
 *  the units that back a large attack. These task classes are not part of this build yet:
 *  each creation point makes nothing (null), and the planner or the attack leaves the
 *  reference it would keep empty. Called by the planner and the attack task. Main thread
 *  only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes an escort of units of the type for the unit and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewEscortTask(UNITINFO* unit, int32_t escortType);
/** Makes the support task of the attack at the priority and adds it to the task manager; the
 *  task, or null when none was made. */
Task* NewSupportAttackTask(Task* attack, int16_t priority);
/** How often an attack asked for its support task (the attack asks once it is large). */
int32_t SupportAttackRequests();
