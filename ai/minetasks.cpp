#include "ai/minetasks.h"

// Not part of this build yet: nothing is made.
Task* NewMineAssistantTask(int16_t, int16_t) { return nullptr; }
