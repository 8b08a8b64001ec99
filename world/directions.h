/** @file directions.h The eight map directions, 0 to 7 clockwise from north, and their square
 *  offsets, which all path, search, ring-walk and world-generation code shares. */
#pragma once
#include <cstdint>

/** The number of directions. */
constexpr int kDirectionCount = 8;

/** One direction's step in squares. */
struct DirectionOffset {
    int8_t dx;
    int8_t dy;
};

/** Offsets of directions 0 (north) to 7 (north-west), clockwise. */
extern const DirectionOffset gDirectionOffsets[kDirectionCount];
