#include "ai/movetask.h"

// Not part of this build yet: nothing is made.
Task* NewCarriedUnitMoveTask(UNITINFO*) { return nullptr; }
