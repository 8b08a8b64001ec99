// The assault tasks: the check of a team's assaults on enemy positions and the assaults it starts.
#include "ai/assaulttasks.h"

// Not part of this build yet: nothing is made.
Task* NewCheckAssaultsTask(int16_t) { return nullptr; }
