// The three extra coverage counters per square of each player team that alien units feed.
#include "world/teamlayers.h"

TeamCoverageLayers gTeamLayers[kPlayerTeamCount];

void TeamCoverageLayers::reset() {
    for (MapByteGrid* grid : {&spawn, &psiSpawn, &command}) grid->allocate(gMapWidth, gMapHeight);
}

void TeamCoverageLayers::release() {
    for (MapByteGrid* grid : {&spawn, &psiSpawn, &command}) grid->release();
}

void TeamCoverageLayers::write(BinaryObjectWriter& writer) const {
    for (const MapByteGrid* grid : {&spawn, &psiSpawn, &command}) grid->write(writer);
}

bool TeamCoverageLayers::read(BinaryObjectReader& reader) {
    bool ok = true;
    for (MapByteGrid* grid : {&spawn, &psiSpawn, &command}) ok = grid->read(reader) && ok;
    return ok;
}
