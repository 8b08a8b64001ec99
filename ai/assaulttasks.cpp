#include "ai/assaulttasks.h"

// Not part of this build yet: nothing is made.
Task* NewCheckAssaultsTask(int16_t) { return nullptr; }
