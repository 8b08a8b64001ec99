#include "ai/aifrontend.h"

#include "ai/airandom.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

namespace {

/** Busy marks of the planners of team slots 0-5. */
bool gPlannerBusy[kPlayerTeamCount] = {};

}  // namespace

// The planners of computer teams are not part of this build yet: with no planner, a
// computer team has nothing to learn from a new unit or a seen minelayer, and keeps the
// upgrade targets it has.
void NotifyUnitAdded(UNITINFO*) {}
void ChooseComputerResearch(int) {}
void NoteMinelayerSeen(UNITINFO*) {}

void CheckRetreat(UNITINFO* unit) { gTaskManager.checkRetreat(unit); }

void QueueThreatUpdate(UNITINFO* unit) {
    if (!unit || (unit->aiFlags & kAiThreatUpdatePending)) return;
    unit->aiFlags |= kAiThreatUpdatePending;
    gTaskManager.addReminder(new RemindUpdateThreat(unit), true);
}

// No team has a repair place for its units in this build: no unit is sent for repair.
bool ConsiderRepair(UNITINFO*, int16_t) { return false; }

void ResetComputerPlayers() {
    gTaskManager.clear();
    ResetComputerPlannerRecords();
    SeedComputerRandom(gGameSeed);
}

void ClearComputerTeamsBusy() {
    for (bool& busy : gPlannerBusy) busy = false;
}

void MarkComputerTeamBusy(const char*, int team) {
    if (team >= 0 && team < kPlayerTeamCount && IsComputerTeam(team)) gPlannerBusy[team] = true;
}

bool IsComputerTeamBusy(int team) { return team >= 0 && team < kPlayerTeamCount && gPlannerBusy[team]; }
