// What the computer player keeps per map square and asks of the terrain.
#include "ai/mapgrid.h"

#include "world/terrain.h"
#include "world/unittype.h"

MapByteGrid NewMapByteGrid() { return MapByteGrid(gMapWidth, gMapHeight); }

int CheckTerrainForType(int32_t unitType, int16_t x, int16_t y) {
    if (!IsValidUnitType(unitType)) return kTerrainUnfit;
    const UnitType& type = gUnitTypes[unitType];
    const int size = (type.flags & kBuilding) ? 2 : 1;
    if (!IsOnMap(x, y) || !IsOnMap(x + size - 1, y + size - 1)) return kTerrainUnfit;
    bool allowed = true;
    for (int sx = x; sx < x + size; ++sx) {
        for (int sy = y; sy < y + size; ++sy) {
            const uint8_t terrain = GetEffectiveTerrain(sx, sy);
            if (terrain != kTerrainLand && terrain != kTerrainWater && terrain != kTerrainShore) return kTerrainUnfit;
            if (terrain == kTerrainLand) {
                if (!(type.terrainMask & kTerrainLand)) return kTerrainUnfit;
            } else if (!(type.terrainMask & terrain)) {
                allowed = false;
            }
        }
    }
    return allowed ? kTerrainFits : kTerrainNeedsWater;
}

SmartArray NewInt32Array(int16_t growStep) { return SmartArray(growStep, sizeof(int32_t)); }

bool AppendInt32(SmartArray& array, int32_t value) { return array.append(&value); }
