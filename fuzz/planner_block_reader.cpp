// Fuzz target: the computer players' block of a saved game over arbitrary bytes, read for
// six computer teams on an 8 x 8 world (so that the explored and mine maps can be read).
#include <cstddef>
#include <cstdint>

#include "ai/planner.h"
#include "core/objectstream.h"
#include "fuzz/release_units.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = prepare();
    (void)ready;
    BinaryObjectReader reader;
    reader.openMemory(data, size);
    // The next input's load resets the records (refilling the counter lists) first, so they
    // are not reset again here; the units they hold are freed then.
    LoadComputerPlayers(reader);
    ReleaseFuzzUnitsRead(reader);
    reader.close();
    gFakeUiCalls.clear();
    return 0;
}
