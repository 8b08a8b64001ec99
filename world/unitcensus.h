/** @file unitcensus.h Each team's count of its units by type, and which types the team can
 *  produce with what it owns (directly, or through producers its producers can build in
 *  turn), which decides what the computer player may plan. Unit creation, capture and
 *  removal count units in and out; the team reset clears the counts. Main thread only. */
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

    /** Counts one more unit of the type (types out of range are ignored); the team's
     *  first producer of a type marks what it can produce. */
    void addUnit(int type);
    /** Counts one unit of the type out (never below 0); losing the last producer of a
     *  type or the last Incubator recounts what the team can produce. */
    void removeUnit(int type);
    /** Zeroes every count and producible mark. */
    void clear();
    /** Marks, depth first, every buildable type the producer builds and, through the
     *  producers among them, everything they build in turn. */
    void markProducible(int producer);
    /** Marks anew from every producer type the team owns (ascending), then the spawn rule. */
    void recount();
};

/** The censuses by team slot. */
extern UnitCensus gUnitCensus[kCensusTeamCount];
