// The support and escort tasks: units of a type that escort a unit.
#include "ai/supporttasks.h"

namespace {
int32_t gSupportRequests = 0;
}  // namespace

// Not part of this build yet: nothing is made.
Task* NewEscortTask(UNITINFO*, int32_t) { return nullptr; }

// Not part of this build yet: the request is counted and nothing is made.
Task* NewSupportAttackTask(Task*, int16_t) {
    ++gSupportRequests;
    return nullptr;
}

int32_t SupportAttackRequests() { return gSupportRequests; }
