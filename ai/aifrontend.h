/** @file aifrontend.h The computer player's front end as the game world calls it: notices
 *  about units and the upgrade goals of computer teams. Each acts only for a computer team
 *  (team kind 2) and does nothing for any other. Main thread only. */
#pragma once

class UNITINFO;

/** A unit was created or captured: a computer team's planner learns of it. */
void NotifyUnitAdded(UNITINFO* unit);
/** A computer team chooses its research topic and upgrade targets. */
void ChooseComputerResearch(int team);
