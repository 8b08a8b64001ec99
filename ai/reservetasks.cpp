// The reserve tasks: the defence and attack reserves made with a team's first base.
#include "ai/reservetasks.h"

// Not part of this build yet: nothing is made.
Task* NewDefenseReserveTask(int16_t, int16_t, int16_t) { return nullptr; }

// Not part of this build yet: nothing is made.
Task* NewAttackReserveTask(int16_t, int16_t, int16_t) { return nullptr; }
