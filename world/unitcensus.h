/** @file unitcensus.h Each team's count of its units by type, which decides what the
 *  computer player may plan. Unit creation, capture and removal count units in and out;
 *  the team reset clears the counts. Main thread only. */
#pragma once
#include <cstdint>

/** Unit types counted. */
constexpr int kCensusTypeCount = 142;
/** Team slots counted: the six teams and the alien slot. */
constexpr int kCensusTeamCount = 7;

/** One team's census. */
struct UnitCensus {
    uint8_t producible[kCensusTypeCount] = {};  ///< 1 when the team can produce the type
    int16_t count[kCensusTypeCount] = {};        ///< the team's units of the type

    /** Counts one more unit of the type (types out of range are ignored). */
    void addUnit(int type);
    /** Counts one unit of the type out (never below 0). */
    void removeUnit(int type);
    /** Zeroes every count and producible mark. */
    void clear();
};

/** The censuses by team slot. */
extern UnitCensus gUnitCensus[kCensusTeamCount];
