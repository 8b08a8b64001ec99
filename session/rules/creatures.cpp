// The creature spawns of the world's alien placement: Knibs of the alien slot on a square,
// each announced to the other players in a network game.
#include "world/building.h"
#include "world/neighbours.h"
#include "world/gamestate.h"
#include "world/unit.h"

namespace {
}  // namespace

void SpawnCreatures(int16_t x, int16_t y, int16_t count) {
    for (int i = 0; i < count; ++i) {
        UNITINFO* creature = PlaceNewUnit(kAlienTeam, kKnib, x, y, 0);
        if (creature && gRemotePlay) RMT_SendUnitCreated(kAlienTeam, kKnib, PackSquare(x, y), creature->id);
    }
}
