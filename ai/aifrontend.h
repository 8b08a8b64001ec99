/** @file aifrontend.h The computer player's front end as the game world calls it: notices
 *  about units, the upgrade goals of computer teams and the per-step busy marks of their
 *  planners. Each acts only for a computer team (team kind 2) and does nothing for any
 *  other. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** A unit was created or captured: a computer team's planner learns of it. */
void NotifyUnitAdded(UNITINFO* unit);
/** A computer team chooses its research topic and upgrade targets. */
void ChooseComputerResearch(int team);
/** Clears the busy mark of all six planners (at the start of every game step). */
void ClearComputerTeamsBusy();
/** For a computer team: one of its units acts in this step (the label names what). */
void MarkComputerTeamBusy(const char* label, int team);
/** Whether the team's planner was marked busy in this step. */
bool IsComputerTeamBusy(int team);
/** Whether the team sees the unit: its visible_to entry for slots 0-5; the alien slot sees
 *  every unit but Land and Sea Mines. */
bool IsUnitVisibleToTeam(const UNITINFO* unit, int team);
/** The unit came under threat: its task is to consider a retreat. */
void CheckRetreat(UNITINFO* unit);
/** Other computer teams that see the minelayer suspect mines at its square. */
void NoteMinelayerSeen(UNITINFO* unit);
