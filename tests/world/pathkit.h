/** @file pathkit.h Test kit of the path tests: maps drawn as text rows ('.' land, '~' water,
 *  '#' impassable rock, 'S' start, 'G' goal) and a search run to its end. */
#pragma once
#include <string>
#include <vector>

#include "tests/world/worldkit.h"
#include "world/unitpath.h"

class PathKit : public WorldKit {
protected:
    /** Makes the map from the rows; S and G are stored in fStart and fGoal. */
    void draw(const std::vector<std::string>& rows);
    /** Runs a whole search for the unit from its square to the goal with one goal square;
     *  null when there is none. */
    static SmartPointer searchTo(UNITINFO* unit, int goalX, int goalY, uint32_t flags = 0);
    /** The steps of a path as direction digits, e.g. "2223". */
    static std::string directions(const GroundPath* path);
    /** The squares the path visits from (x, y), the last one included. */
    static std::pair<int, int> endOf(const GroundPath* path, int x, int y);

    int fStartX = 0, fStartY = 0, fGoalX = 0, fGoalY = 0;
};
