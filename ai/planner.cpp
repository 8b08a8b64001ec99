#include "ai/planner.h"

ComputerPlayer gComputerPlayers[kPlayerTeamCount] = {{0}, {1}, {2}, {3}, {4}, {5}};

// No team has a base manager in this build: the default answer stands.
bool ComputerPlayer::baseManagerQuery(bool fallback) { return fallback; }

// Attack planning is not part of this build yet: no attack is added.
void ComputerPlayer::addAttacks() {}
