#include "ai/aifrontend.h"

#include "world/teams.h"

namespace {

/** Busy marks of the planners of team slots 0-5. */
bool gPlannerBusy[kPlayerTeamCount] = {};

}  // namespace

// The planners of computer teams are not part of this build yet: with no planner, a
// computer team has nothing to learn from a new unit, a threat or a seen minelayer, and
// keeps the upgrade targets it has.
void NotifyUnitAdded(UNITINFO*) {}
void ChooseComputerResearch(int) {}
void CheckRetreat(UNITINFO*) {}
void NoteMinelayerSeen(UNITINFO*) {}

void ClearComputerTeamsBusy() {
    for (bool& busy : gPlannerBusy) busy = false;
}

void MarkComputerTeamBusy(const char*, int team) {
    if (team >= 0 && team < kPlayerTeamCount && IsComputerTeam(team)) gPlannerBusy[team] = true;
}

bool IsComputerTeamBusy(int team) { return team >= 0 && team < kPlayerTeamCount && gPlannerBusy[team]; }
