/** @file combatfootprint.h What one unit has added to one team's combat maps: every unit
 *  keeps one footprint per team 0-5, saved with the unit. The combat maps themselves
 *  update and remove the contribution; this record is what the unit carries. Main thread. */
#pragma once
#include <cstdint>

class BinaryObjectReader;
class BinaryObjectWriter;

/** Teams whose combat maps a unit may be on (the alien slot has none). */
constexpr int kCombatTeamCount = 6;

/** One unit's contribution to one team's combat maps. */
struct CombatFootprint {
    uint8_t recorded = 0;  ///< the contribution is recorded
    uint8_t applied = 0;   ///< the contribution is on the maps now
    uint32_t square = 0;   ///< square of the contribution (x low, y high 16 bits)

    /** Writes the recorded flag (8-bit), then the square (32-bit). */
    void write(BinaryObjectWriter& writer) const;
    /** Reads the same two fields; the applied flag is cleared. */
    void read(BinaryObjectReader& reader);
};
