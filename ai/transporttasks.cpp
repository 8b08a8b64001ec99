#include "ai/transporttasks.h"

// Not part of this build yet: nothing is made.
Task* NewAssistMoveTask(int16_t) { return nullptr; }
