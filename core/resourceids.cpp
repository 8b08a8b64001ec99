// The fixed resource ids and their names.
#include "core/resourceids.h"

// Copies the constant name table into a writable one and answers lookups by id with a range check.
const char* gResourceNames[kResourceIdCount];

void InitResourceNames() {
    for (auto& name : gResourceNames) name = nullptr;
    for (int id = 0; id < kResourceIdCount; ++id) gResourceNames[id] = kResourceNameTable[id];
}

const char* ResourceName(int id) { return id >= 0 && id < kResourceIdCount ? gResourceNames[id] : nullptr; }
