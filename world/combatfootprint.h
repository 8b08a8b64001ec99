/** @file combatfootprint.h What one unit has added to one team's combat maps: every unit
 *  keeps one footprint per team 0-5, saved with the unit (the known flag and the square),
 *  with the attack task of that team that targets the unit. The computer player's combat
 *  maps (ai/combatmaps.cpp) compute, update and remove the contribution; the world reaches
 *  them through UpdateCombatFootprint and RemoveCombatFootprint (neighbours.h). Main
 *  thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class BinaryObjectReader;
class BinaryObjectWriter;
class UNITINFO;

/** Teams whose combat maps a unit may be on (the alien slot has none). */
constexpr int kCombatTeamCount = 6;

/** One unit's contribution to one team's combat maps. */
struct CombatFootprint {
    /** The viewing team's attack that targets the unit; empty when none. */
    SmartPointer attackTask;
    int16_t attack = 0;       ///< the attack value the footprint was computed with
    uint32_t square = 0;      ///< square of the contribution (x low, y high 16 bits)
    int16_t nearRadius = 0;   ///< weapon range (own team: range - 3, at least 1)
    int16_t nearWeight = 0;   ///< weight of the fire inside the near radius
    int16_t farRadius = 0;    ///< near radius plus what the unit can cover and still fire
    int16_t farWeight = 0;    ///< weight of the fire inside the far radius
    uint8_t applied = 0;      ///< the contribution is on the maps now
    uint8_t known = 0;        ///< the footprint was updated at least once

    /** Recomputes the footprint of the unit at the square for the team and moves the
     *  unit's contribution on that team's maps (computer player). */
    void update(UNITINFO* unit, uint32_t atSquare, int team);
    /** Takes the contribution off the team's maps (computer player). */
    void remove(UNITINFO* unit, int team);
    SmartObject* attackTaskOf() const { return attackTask.get(); }
    void setAttackTask(SmartObject* task) { attackTask = task; }
    /** Whether two footprints put the same on the maps (applied flag, attack, square,
     *  radii and weights). */
    bool sameContribution(const CombatFootprint& other) const;

    /** Writes the known flag (8-bit), then the square (32-bit). */
    void write(BinaryObjectWriter& writer) const;
    /** Reads the same two fields; the applied flag is cleared. */
    void read(BinaryObjectReader& reader);
};
