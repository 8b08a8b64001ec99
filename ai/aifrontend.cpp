#include "ai/aifrontend.h"

// The planners of computer teams are not part of this build yet: with no planner, a
// computer team has nothing to learn from a new unit and keeps the upgrade targets it has.
void NotifyUnitAdded(UNITINFO*) {}
void ChooseComputerResearch(int) {}
