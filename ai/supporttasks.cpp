// The support and escort tasks: units of a type that escort a unit.
#include "ai/supporttasks.h"

// Not part of this build yet: nothing is made.
Task* NewEscortTask(UNITINFO*, int32_t) { return nullptr; }
