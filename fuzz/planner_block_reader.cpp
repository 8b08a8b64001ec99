// Fuzz target: the computer players' block of a saved game over arbitrary bytes, read for
// six computer teams on an 8 x 8 world (so that the explored and mine maps can be read).
#include <cstddef>
#include <cstdint>

#include "ai/planner.h"
#include "core/objectstream.h"
#include "tests/fakes/multiplayer_fake.h"
#include "tests/fakes/ui_fake.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

bool prepare() {
    for (int t = 0; t < kUnitTypeCount; ++t) gUnitTypes[t] = gUnitTypeTemplates[t];
    gMapWidth = 8;
    gMapHeight = 8;
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) gTeams[slot].kind = kTeamComputer;
    return true;
}

// Breaks the references of a unit read by the run.
void releaseUnit(UNITINFO* unit) {
    delete unit->activation_list;
    unit->activation_list = nullptr;
    unit->path.release();
    unit->waypoints.clear();
    unit->base_values.release();
    unit->parent_unit.release();
    unit->pursuit_target.release();
    unit->fire_target.release();
    unit->controlled_unit.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = prepare();
    (void)ready;
    BinaryObjectReader reader;
    reader.openMemory(data, size);
    LoadComputerPlayers(reader);
    ResetComputerPlannerRecords();
    for (int i = 0; i < reader.objectCount(); ++i) {
        if (auto* unit = dynamic_cast<UNITINFO*>(reader.objectAt(i))) releaseUnit(unit);
    }
    reader.close();
    gFakeUiCalls.clear();
    gFakeMultiplayerCalls.clear();
    return 0;
}
