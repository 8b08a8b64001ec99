/** @file teamlayers.h The three extra coverage counters per square of each player team slot
 *  that only alien units feed: how many of the team's Spawn, Psi-Spawn and Command Units
 *  cover each square. The square visitors change them one square at a time; they are sized
 *  and zeroed when the team maps are rebuilt or a world is set up, and travel with the saved
 *  game. Main thread only. */
#pragma once
#include "world/mapstate.h"
#include "world/teams.h"

/** One team slot's three grids, in their saved order. */
class TeamCoverageLayers {
public:
    TeamCoverageLayers() = default;

    /** Sizes all three grids to the current map and zeroes them. */
    void reset();
    /** Frees the three grids. */
    void release();
    /** The grids in order, each as MapByteGrid::write. */
    void write(BinaryObjectWriter& writer) const;
    /** Reads the three grids, replacing them; false when the stream failed. */
    bool read(BinaryObjectReader& reader);

    MapByteGrid spawn;      ///< the team's Spawn within 3 squares
    MapByteGrid psiSpawn;   ///< the team's Psi-Spawn within 5 squares
    MapByteGrid command;    ///< the team's Command Units within 5 squares
};

/** The layers of team slots 0 to 5 (the alien slot has none). */
extern TeamCoverageLayers gTeamLayers[kPlayerTeamCount];
