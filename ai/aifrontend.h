/** @file aifrontend.h The computer player's front end: how the rest of the game reaches the
 *  computer players. Each entry first checks that the team concerned is a computer team
 *  (team kind 2; slots 0-5 have a planner, the alien slot none) and forwards to the team's
 *  planner (planner.h), to the task manager or to the obstacle maps. The notices that the
 *  game world sends are declared in world/computerplayer.h and world/neighbours.h and
 *  implemented here; the game session calls the turn entries, the reset and the time slice
 *  (taskmanager.h). Also the disc iterator over map squares that several tasks walk, and a
 *  type's whole build cost. Main thread only. */
#pragma once
#include <cstdint>

#include "world/computerplayer.h"

class UNITINFO;

/** New game, loaded game, end of a game: the task manager is cleared (every task finished,
 *  the queues emptied), the obstacle grids freed, the six planner records reset and the
 *  computer players' random streams seeded from the game seed. */
void ResetComputerPlayers();
/** A team is given to the computer at game start: its name setting becomes "Computer" and
 *  its planner analyses the map. */
void StartComputerPlayer(int team);
/** The session starts a team's turn: a computer team's planner begins its turn. */
void StartComputerTurn(int team);
/** Once per logic pass after the time slices: lets computer teams end their turns (in
 *  turn-based play the team whose turn it is; outside real time at most one end-of-turn
 *  step of work per pass). */
void CheckComputerTurnEnd();

/** Sends a damaged or outdated computer unit for repair (percent: the share of its hits at
 *  or below which it goes; 100 any damage); true when a repair task was made. */
bool ConsiderRepair(UNITINFO* unit, int16_t percent);
/** Whether ConsiderRepair wants a repair or an upgrade visit for the unit (a mobile unit,
 *  the opponent setting 1 or more, and a repair place of its kind in its team's census). */
bool IsRepairWanted(const UNITINFO* unit, int16_t percent);
/** Takes the unit out of its move and path tasks (a carried unit keeps them). */
void DetachUnitFromMoveTasks(UNITINFO* unit);
/** Whether the unit can stay at the square and answer what threatens it there. */
bool CanUnitOutrangeThreats(UNITINFO* unit, int16_t x, int16_t y);
/** The material a whole build of the type costs the team: turns x cost per turn of its
 *  current values (0 when unknown). */
int16_t GetUnitTypeCost(int32_t unitType, int team);

/** Ends the team's turn (game session); 0 when the turn could not end. */
int EndTurn(int team);

/** Walks the squares within a radius of a centre square, row by row, clipped to the map. */
struct SquareDiscIterator {
    /** Starts at the first square; false when the disc holds no square of the map. */
    bool start(int16_t centreX, int16_t centreY, int16_t discRadius);
    /** Steps to the next square; false once the last row is passed. */
    bool next();
    /** Sets x and lastX for the row y; false when the row holds no square of the map. */
    bool startRow();

    int16_t cx = 0;
    int16_t cy = 0;
    int16_t radius = 0;
    int16_t radiusSquared = 0;
    /** The current square. */
    int16_t x = 0;
    int16_t y = 0;
    /** The last x of the current row and the last row. */
    int16_t lastX = 0;
    int16_t lastY = 0;
};
