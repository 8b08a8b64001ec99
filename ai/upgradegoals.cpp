// The planner's starting purchases and upgrade goals. Not part of this build yet: a
// computer team keeps the research topic and upgrade targets it has.
#include "ai/planner.h"

// Will choose the team's research topic and upgrade targets.
void ComputerPlayer::chooseUpgradeGoals() {}
