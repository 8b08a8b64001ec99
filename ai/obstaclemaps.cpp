// The obstacle maps and threat masks: the grids of where land and sea units can travel.
#include "ai/obstaclemaps.h"

// Not part of this build yet: nothing is made.
Task* NewUpdateTerrainTask(int16_t) { return nullptr; }

// No obstacle grid exists in this build: nothing to set or free.
void SetObstacleSquare(int16_t, int16_t, uint8_t) {}
void FreeObstacleMaps() {}

// Without grids every square counts as enterable.
int32_t ObstacleMaps::distanceToPassable(uint8_t, int16_t, int16_t) { return 0; }
