/** @file obstaclemaps.h The obstacle maps and threat masks: the grids of where land and sea
 *  units can travel, and the team's terrain update task. Neither is part of this build yet:
 *  the grids are never made and the task's creation point makes nothing (null). Called by
 *  the planner and the front end. Main thread only. */
#pragma once
#include <cstdint>

class Task;
class UNITINFO;

/** Makes the team's terrain update (no parent, priority 0) and adds it to the task manager; the task, or null when none was
 *  made. */
Task* NewUpdateTerrainTask(int16_t team);
/** Sets a square of both obstacle grids: flags bit 0 land travel, bit 1 sea travel open; 0
 *  blocked for both. Nothing while no grid exists. */
void SetObstacleSquare(int16_t x, int16_t y, uint8_t flags);
/** Distances from impassable squares. */
class ObstacleMaps {
public:
    /** The squared distance from the square to the nearest square a unit of the terrain mask
     *  can enter; 0 for a square it can enter. The grids are not made in this build: every
     *  square answers 0, as a search out of budget does. */
    static int32_t distanceToPassable(uint8_t terrainMask, int16_t x, int16_t y);
};

/** Frees the obstacle grids (a game starts, is loaded or ends). */
void FreeObstacleMaps();
