/** @file planner.h The planner record of each computer team slot 0-5 (the alien slot has
 *  none): what the task framework reads and writes of it. The strategy, the base managers
 *  and the attack planning are not part of this build yet: a record has no base manager to
 *  ask and adds no attacks. Main thread only. */
#pragma once
#include <cstdint>

#include "world/teams.h"

/** One team's planner record. */
class ComputerPlayer {
public:
    /** The first base manager's per-slice check, or the default when the team has none
     *  (no team has one in this build). */
    bool baseManagerQuery(bool fallback);
    /** The planner step that adds attacks when none is left running. */
    void addAttacks();

    /** Team slot 0-5. */
    int16_t team = 0;
    /** A RemindAddAttacks for this team is queued. */
    uint8_t addAttacksPending = 0;
};

/** The records of team slots 0-5. */
extern ComputerPlayer gComputerPlayers[kPlayerTeamCount];
