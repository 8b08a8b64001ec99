/** @file placeholders.h Computer-player front-end operations that the game session calls and
 *  that have no header yet; ai/placeholders.cpp holds their least forms. Main thread. */
#pragma once

/** The team's planner begins its turn (computer teams only). */
void StartComputerTurn(int team);
/** Lets computer teams end their turn once their planners are done (once per logic pass). */
void CheckComputerTurnEnd();

/** Ends the team's turn (the game session implements it; the computer player calls it up). */
int EndTurn(int team);
