/** @file paths_fake.h Test fake of the terrain and unit path operations that movement
 *  bookkeeping calls: square costs from a table the test fills (4 for every other square
 *  on the map), a settable answer for a clearing next square, and the path calls
 *  recorded ("cancel 16385", "step 16385 2"). */
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

/** Costs of particular squares (x, y); squares not listed cost 4. */
extern std::map<std::pair<int, int>, uint16_t> gFakeSquareCosts;
/** What IsNextSquareClearing answers. */
extern bool gFakeNextSquareClearing;
/** The path calls made, in order. */
extern std::vector<std::string> gFakePathCalls;

/** Empties the table and the records; the next square is not clearing. */
void ResetFakePaths();
