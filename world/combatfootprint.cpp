// What one unit has added to one team's combat maps: every unit keeps one footprint per team 0-5.
#include "world/combatfootprint.h"

#include "core/objectstream.h"

bool CombatFootprint::sameContribution(const CombatFootprint& other) const {
    return applied == other.applied && attack == other.attack && square == other.square &&
           nearRadius == other.nearRadius && nearWeight == other.nearWeight && farRadius == other.farRadius &&
           farWeight == other.farWeight;
}

void CombatFootprint::write(BinaryObjectWriter& writer) const {
    writer.writeByte(known);
    writer.writeLong(int32_t(square));
}

void CombatFootprint::read(BinaryObjectReader& reader) {
    reader.readByte(&known);
    reader.readLong(&square);
    applied = 0;
}
