/** @file repairtask.h The repair of a computer unit at a repair place of its team. The repair
 *  task is not part of this build yet: its one creation point makes nothing. Called by the
 *  task manager for a free unit that sits inside a depot, hangar, dock or factory. Main
 *  thread only. */
#pragma once

class UNITINFO;

/** Creates a repair task for the unit and adds it to the task manager; true when a task was
 *  made. */
bool StartRepairTask(UNITINFO* unit);
