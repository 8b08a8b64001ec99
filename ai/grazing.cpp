#include "ai/grazing.h"

// Not part of this build yet: nothing is made.
Task* NewGrazeModeTask(UNITINFO*) { return nullptr; }
