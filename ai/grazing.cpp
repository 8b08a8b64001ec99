// Creature grazing: the automatic survey of a creature without a task.
#include "ai/grazing.h"

// Not part of this build yet: nothing is made.
Task* NewGrazeModeTask(UNITINFO*) { return nullptr; }
