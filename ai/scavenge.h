/** @file scavenge.h The scavenging task: the team's units collect what lies on the map. These
 *  task classes are not part of this build yet: each creation point makes nothing (null), and
 *  the planner leaves the reference it would keep empty. Called by the planner. Main thread
 *  only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the team's scavenging and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewScavengeTask(int16_t team);
