// The mine-laying tasks: the team's mine assistant that places mine fields.
#include "ai/minetasks.h"

// Not part of this build yet: nothing is made.
Task* NewMineAssistantTask(int16_t, int16_t) { return nullptr; }
