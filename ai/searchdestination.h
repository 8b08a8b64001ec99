/** @file searchdestination.h One searcher's next square (TaskSearchDestination, task type
 *  36): rings of growing distance round the unit, entered on the side that faces the
 *  search's centre, are walked by two walkers going opposite ways; the first square the
 *  search still needs, that the unit may enter and reach, is pushed further out, handed to
 *  the nearest idle unit of the type, and moved to. The walk yields to the frame budget and
 *  resumes at the next reminder. Made by LaunchSearchStep (searchtasks.h). Main thread
 *  only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class ReachabilityMap;
class TaskAbstractSearch;
class UNITINFO;

class TaskSearchDestination : public Task {
public:
    /** A step of the search (its parent, counted) for the unit. */
    TaskSearchDestination(TaskAbstractSearch* search, UNITINFO* unit, int16_t reach);
    ~TaskSearchDestination() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskSearchDestination; }
    /** Leads the unit's tasks; the target faces the search's centre; the first ring. */
    void begin() override;
    /** Resumes the search when the unit is ready with this task current. */
    void endTurn() override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** The seed steps out toward the target until a ring walk chooses a destination or
     *  yields; once a whole ring lies off the map the search lets the unit go. */
    void nextRing();
    /** Walks the current ring from where the walkers stand; true when a destination was
     *  chosen or the walk yielded to the frame budget. */
    bool walkRing();
    /** Looks at one walked square: true when it was chosen and moved to. */
    bool examine(TaskSquare square, ReachabilityMap& reachable);
    /** Pushes the found square outward, hands the search to a nearer idle unit of the type
     *  and moves there. */
    void goTo(int16_t x, int16_t y);
    /** Goes on after a yield or a failed fallback move. */
    void continueSearch();
    /** Out of the unit's tasks (its next task starts) and off the manager. */
    void end();

    UNITINFO* searcher() const { return unit.as<UNITINFO>(); }
    TaskAbstractSearch* search() const;
    /** Whether the moving walker is back on the seed or the two walkers meet. */
    bool ringClosed() const;

    SmartPointer unit;
    TaskSquare start;
    int16_t reach = 0;
    int16_t side = 0;
    TaskSquare walker[2];
    int16_t direction[2] = {0, 0};
    TaskSquare seed;
    TaskSquare target;
    int16_t radius = 0;
    int16_t lastRadius = 0;
    int16_t turn = 1;
    uint8_t ringOpen = 0;
    uint8_t bold = 0;
    /** Set once the ring's entry square (the seed, which the walkers step off) was looked at. */
    uint8_t seedExamined = 0;
    /** Squares stepped and passability tests made (statistics), and steps on this ring. */
    int16_t squaresStepped = 0;
    int16_t passabilityTests = 0;
    int16_t ringSteps = 0;

    /** The move's end: a blocked move falls back to the ring square within the reach; any
     *  other end ends the step. */
    static void onMoveResult(Task* task, UNITINFO* unit, int code);
    /** The fallback's end: blocked again, the search goes on; otherwise the step ends. */
    static void onFallbackMoveResult(Task* task, UNITINFO* unit, int code);
};
