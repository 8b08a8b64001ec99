// The scavenging task: the team's units collect what lies on the map.
#include "ai/scavenge.h"

// Not part of this build yet: nothing is made.
Task* NewScavengeTask(int16_t) { return nullptr; }
