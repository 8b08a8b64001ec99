// The planner's enemy teams and target team. The choice of enemies and of the target team is
// not part of this build yet: a team's enemies are what its hostility bytes say.
#include "ai/planner.h"

bool ComputerPlayer::isHostileTo(int otherTeam) const {
    return otherTeam >= 0 && otherTeam < kTeamSlotCount && hostileTo[otherTeam] != 0;
}
