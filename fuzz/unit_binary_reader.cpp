// Fuzz target: a unit's binary form over arbitrary bytes, with its nested paths, values,
// related units and activation list read through the object stream.
#include <cstddef>
#include <cstdint>

#include "core/objectstream.h"
#include "fuzz/release_units.h"
#include "tests/fakes/ui_fake.h"
#include "world/unit.h"
#include "world/unitsave.h"
#include "world/unittype.h"

namespace {

bool prepareTypes() {
    for (int t = 0; t < kUnitTypeCount; ++t) gUnitTypes[t] = gUnitTypeTemplates[t];
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = prepareTypes();
    (void)ready;
    BinaryObjectReader reader;
    reader.openMemory(data, size);
    SmartPointer held = new UNITINFO();
    ReadUnitBinary(*held.as<UNITINFO>(), reader);
    ReleaseFuzzUnitsRead(reader);
    ReleaseFuzzUnit(held.as<UNITINFO>());
    reader.close();
    gFakeUiCalls.clear();
    return 0;
}
