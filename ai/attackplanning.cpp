// The planner's attack planning: the attack focus, the attacks it adds and starts. Not part
// of this build yet: the focus stays where it is and no attack is made.
#include "ai/planner.h"

// Will aim the team's attacks at a square derived from the home square.
void ComputerPlayer::setAttackFocus(int16_t, int16_t) {}

// Will add attacks when none is left running.
void ComputerPlayer::addAttacks() {}

// Will start an attack task on the enemy unit with the value.
void ComputerPlayer::createAttack(UNITINFO*, int16_t) {}
