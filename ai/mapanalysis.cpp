// The planner's map analysis at game start (strategy choice, start continent). Not part of
// this build yet: a team keeps the strategy it has, resolved from its clan at its first turn.
#include "ai/planner.h"

// Will analyse the map for the team and choose its strategy and start continent.
void ComputerPlayer::analyseMap() {}
