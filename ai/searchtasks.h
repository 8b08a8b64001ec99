/** @file searchtasks.h The area search tasks: exploring the map with scouting units
 *  (TaskExplore) and sweeping the squares where the team suspects enemy mines
 *  (TaskFindMines). Both share TaskAbstractSearch: its searchers each get a search step
 *  (TaskSearchDestination, searchdestination.h) that finds the next square still to be
 *  searched and moves there; the search answers which squares are done. Made by the
 *  planner's first-turn set-up and its mine notes. Also the creation point of the move home
 *  (movehome.h). Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/smartobject.h"
#include "world/unitcensus.h"

class SmartList;
class UNITINFO;

/** Base of the two area searches. */
class TaskAbstractSearch : public Task {
public:
    TaskAbstractSearch(int16_t team, int32_t centreSquare, int16_t priority);
    ~TaskAbstractSearch() override = default;

    int16_t getMemoryUse() override { return int16_t(searchers.memorySize() - 6); }
    /** The searcher joins: this task leads its list, a move-finished reminder follows. */
    void addUnit(UNITINFO* unit) override;
    /** A finished unit request is no longer pending. */
    void childFinished(Task* child) override;
    /** Asks for searchers while there are none, else wakes each idle searcher. */
    void endTurn() override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** The unit's search ran out of squares. */
    virtual void releaseUnit(UNITINFO* unit) = 0;
    /** Whether the square (packed) needs no more searching by the unit. */
    virtual bool isSquareDone(UNITINFO* unit, int32_t square) = 0;
    /** Asks for searchers; true when a request was made (and is now pending). */
    virtual bool requestUnits() = 0;

    int16_t centreX() const;
    int16_t centreY() const;

    /** The square the search starts from (packed, x low). */
    int32_t centre = 0;
    /** The units searching. */
    SmartList searchers;
    /** Unit requests out (never below 0). */
    int16_t pending = 0;
};

/** Explores the map with scouting units. */
class TaskExplore : public TaskAbstractSearch {
public:
    /** Wants the scouting types the team may build or has, by the opponent setting. */
    TaskExplore(int16_t team, int32_t centreSquare);

    bool wantsUnit(UNITINFO* unit) override;
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskExplore; }
    bool giveOrders(UNITINFO* unit) override;
    void releaseUnit(UNITINFO* unit) override;
    bool isSquareDone(UNITINFO* unit, int32_t square) override;
    bool requestUnits() override;

    /** Per unit type, 1 when the search wants searchers of it. */
    uint8_t wanted[kCensusTypeCount] = {};
};

/** Sweeps the squares where enemy mines are suspected, with the units handed to it. */
class TaskFindMines : public TaskAbstractSearch {
public:
    TaskFindMines(int16_t team, int32_t centreSquare);

    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskFindMines; }
    void beginTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void releaseUnit(UNITINFO* unit) override;
    bool isSquareDone(UNITINFO* unit, int32_t square) override;
    /** Asks for nothing: the search works with the units it is given. */
    bool requestUnits() override { return false; }

    /** The searchers the suspected squares call for: the integer square root of their
     *  number (suspected and out of enemy fire), divided by 4. */
    int16_t wantedSearchers();
};

/** Unless the retreat check takes the unit, and while the search may start a step this turn
 *  (its active flag) and the unit can move: the flag is cleared and a search step of the
 *  reach is made for the unit. */
void LaunchSearchStep(TaskAbstractSearch* search, UNITINFO* unit, int16_t reach);

/** Makes exploring around the square and adds it to the task manager; the task. */
Task* NewExploreTask(int16_t team, int16_t x, int16_t y);
/** Makes the search for mines from the square and adds it to the task manager; the task. */
Task* NewFindMinesTask(int16_t team, int16_t x, int16_t y);
/** Sends the unit back to its team's base for the parent (movehome.h) and adds the task to
 *  the task manager; the task, or null when none was made. */
Task* NewMoveHomeTask(UNITINFO* unit, Task* parent);
/** Takes the unit out of a task's unit list (a search's searchers, a base manager's
 *  structures); nothing when the unit is not listed. */
void RemoveUnitFromTaskList(SmartList& units, UNITINFO* unit);
