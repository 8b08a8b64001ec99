#include "world/combatfootprint.h"

#include "core/objectstream.h"

void CombatFootprint::write(BinaryObjectWriter& writer) const {
    writer.writeByte(recorded);
    writer.writeLong(int32_t(square));
}

void CombatFootprint::read(BinaryObjectReader& reader) {
    reader.readByte(&recorded);
    reader.readLong(&square);
    applied = 0;
}
