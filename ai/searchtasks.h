/** @file searchtasks.h The area search tasks: exploring around a square, and the search for
 *  mines. These task classes are not part of this build yet: each creation point makes nothing
 *  (null), and the planner leaves the reference it would keep empty. Called by the planner.
 *  Main thread only. */
#pragma once
#include <cstdint>

class SmartList;
class Task;
class UNITINFO;

/** Makes exploring around the square and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewExploreTask(int16_t team, int16_t x, int16_t y);
/** Makes the search for mines from the square and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewFindMinesTask(int16_t team, int16_t x, int16_t y);
/** Makes the wait of the unit near its team's base for the parent (no repairer yet) and adds
 *  it to the task manager; the task, or null when none was made. */
Task* NewMoveHomeTask(UNITINFO* unit, Task* parent);
/** Takes the unit out of a task's unit list (a search's searchers, a base manager's
 *  structures); nothing when the unit is not listed. */
void RemoveUnitFromTaskList(SmartList& units, UNITINFO* unit);
