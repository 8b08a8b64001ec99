// The eight map directions, 0 to 7 clockwise from north, and their square offsets.
#include "world/directions.h"

const DirectionOffset gDirectionOffsets[kDirectionCount] = {
    {0, -1},   // north
    {1, -1},   // north-east
    {1, 0},    // east
    {1, 1},    // south-east
    {0, 1},    // south
    {-1, 1},   // south-west
    {-1, 0},   // west
    {-1, -1},  // north-west
};
