/** @file retreattasks.h The retreat of a threatened unit to the safest square nearby. The
 *  retreat task is not part of this build yet: its one creation point makes nothing. Called
 *  by the retreat check. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Creates a retreat task for the unit (no parent, priority 0) at the caution level and adds
 *  it to the task manager; true when a task was made. */
bool StartRetreatTask(UNITINFO* unit, int16_t caution);
