/** @file basemanager.h The base building management: one manager per base of a team. These task
 *  classes are not part of this build yet: each creation point makes nothing (null), and the
 *  planner leaves the reference it would keep empty. Called by the planner. Main thread only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes a base manager at the square and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewBaseManagerTask(int16_t team, int16_t x, int16_t y);
/** The manager's per-slice query; the default while no manager class exists. */
bool BaseManagerSliceQuery(Task* manager, bool fallback);
/** The manager's material-shortage mark. */
bool IsBaseShortOfMaterial(Task* manager);
/** Hands the manager a request of the task to build the type at the priority. */
void RequestBaseBuilding(Task* manager, int32_t unitType, Task* task, int16_t priority);
/** Asks the manager to plan a Bridge on the square (a crossing a unit needs). */
void RequestBaseBridge(Task* manager, int16_t x, int16_t y);
