// Fuzz target: a unit's binary form over arbitrary bytes, with its nested paths, values,
// related units and activation list read through the object stream.
#include <cstddef>
#include <cstdint>

#include "core/objectstream.h"
#include "tests/fakes/multiplayer_fake.h"
#include "tests/fakes/ui_fake.h"
#include "world/unit.h"
#include "world/unitsave.h"
#include "world/unittype.h"

namespace {

bool prepareTypes() {
    for (int t = 0; t < kUnitTypeCount; ++t) gUnitTypes[t] = gUnitTypeTemplates[t];
    return true;
}

// Breaks the references and frees the activation list of a unit read by the run.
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
    static const bool ready = prepareTypes();
    (void)ready;
    BinaryObjectReader reader;
    reader.openMemory(data, size);
    SmartPointer held = new UNITINFO();
    ReadUnitBinary(*held.as<UNITINFO>(), reader);
    for (int i = 0; i < reader.objectCount(); ++i) {
        if (auto* unit = dynamic_cast<UNITINFO*>(reader.objectAt(i))) releaseUnit(unit);
    }
    releaseUnit(held.as<UNITINFO>());
    reader.close();
    gFakeUiCalls.clear();
    gFakeMultiplayerCalls.clear();
    return 0;
}
