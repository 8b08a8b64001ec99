/** @file computerplayer.h What the game world asks of the computer player: the task a unit
 *  works for (the operations unit code calls on it), the move-finished reminder, the step
 *  distance and the adjacency test that unit code shares with the tasks, and the notices
 *  about units, threats and research that the computer teams' planners take. The world
 *  declares them here; the computer player implements them. The notices act only for a
 *  computer team (team kind 2) and do nothing for any other. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class UNITINFO;

/** A computer-player task as unit code sees it: the unit's task list holds these, newest
 *  first, and unit code tells the task what happens to its units. The computer player's
 *  Task derives from it. */
class UnitTask : public SmartObject {
public:
    ~UnitTask() override = default;
    /** The task takes the unit. */
    virtual void addUnit(UNITINFO* unit) = 0;
    /** The unit no longer belongs to the task. */
    virtual void unitRemoved(UNITINFO* unit) = 0;
    /** A unit got inside the task's carrier. */
    virtual void unitLoaded(UNITINFO* carrier, UNITINFO* cargo) = 0;
    /** A unit was put down from the task's carrier. */
    virtual void unitUnloaded(UNITINFO* carrier, UNITINFO* cargo) = 0;
    /** Something the task waits for happened: the task looks again soon (an urgent
     *  turn-end reminder unless one is pending). */
    virtual void wake() = 0;
};

/** Bit of UNITINFO::aiFlags: the unit holds its position (it stands on its refuge). A unit
 *  of a team other than the computer's loses it when a move order moves it (the computer's
 *  move task clears it for its own units). */
constexpr uint32_t kAiHoldPosition = 0x1;
/** Bit of UNITINFO::aiFlags: a move-finished reminder is queued for the unit. */
constexpr uint32_t kAiMoveFinishedPending = 0x100;

/** Queues a move-finished reminder for the unit's task unless one is pending. */
void ScheduleMoveFinished(UNITINFO* unit, bool urgent);
/** Path-length estimate of an offset in squares: 2 per straight and 3 per diagonal step. */
inline int16_t StepDistance(int dx, int dy) {
    const int16_t a = int16_t(dx < 0 ? -dx : dx);
    const int16_t b = int16_t(dy < 0 ? -dy : dy);
    return int16_t(a < b ? a + 2 * b : b + 2 * a);
}
/** Whether the square lies on the unit's footprint (2 x 2 for a large building) or on the
 *  ring of squares around it. */
bool IsSquareAdjacentToUnit(int x, int y, const UNITINFO* unit);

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
/** The unit came under threat: its task is to consider a retreat. */
void CheckRetreat(UNITINFO* unit);
/** Other computer teams that see the minelayer suspect mines at its square. */
void NoteMinelayerSeen(UNITINFO* unit);
/** The threat on the team's combat maps for the unit standing on the square: 1 and above
 *  is enemy fire, 0 or below is safe (the computer player's combat maps). */
int16_t GetCombatThreat(int team, const UNITINFO* unit, int16_t x, int16_t y);
