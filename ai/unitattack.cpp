// The attack decision of a single computer unit.
#include "ai/unitattack.h"

// Target finding is not part of this build yet: there is nothing to attack.
bool ConsiderAttack(UNITINFO*, UNITINFO*) { return false; }
