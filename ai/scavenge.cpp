#include "ai/scavenge.h"

// Not part of this build yet: nothing is made.
Task* NewScavengeTask(int16_t) { return nullptr; }
