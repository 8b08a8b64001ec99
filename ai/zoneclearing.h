/** @file zoneclearing.h Zone clearing: a task that needs squares emptied of its own team's
 *  units hands the team's planner a Zone (the squares, the unit it clears them for, the
 *  task told the outcome), and the team's zone task for air or for land and sea units
 *  examines its zones and pushes the idle units out of them, one unit at a time, onto nearby
 *  free and safe squares, reporting each zone to its requester through
 *  Task::requestFinished. Called by the planner and the move task. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/arrays.h"
#include "core/smartobject.h"

class GroundPath;
class TaskPathRequest;
class UNITINFO;

/** Squares to be cleared for a unit. */
class Zone : public SmartObject {
public:
    Zone(UNITINFO* forUnit, Task* requestingTask);
    /** Every square x in [left, right), y in [top, bottom), column by column. */
    Zone(UNITINFO* forUnit, Task* requestingTask, int16_t left, int16_t top, int16_t right, int16_t bottom);
    ~Zone() override = default;

    /** Adds a square to clear (kept in order, packed x low, y high). */
    void addSquare(int16_t x, int16_t y);
    /** The number of squares and square i, packed. */
    int16_t squareCount() const { return squares.count(); }
    int32_t squareAt(int i) const { return squares.at<int32_t>(i); }

    /** The unit the zone is cleared for. */
    UNITINFO* forUnit() const { return unit.as<UNITINFO>(); }

    SmartPointer unit;
    SmartPointer requester;
    /** The squares, packed. */
    SmartArray squares{5, sizeof(int32_t)};
    /** Set: a slow or busy unit in the zone fails it instead of being waited for. */
    uint8_t strict = 0;
};

/** An occupied square and the unit standing there (not counted: the unit is held by the
 *  square index while the entry lives within one examination). */
struct ZoneSquare {
    int16_t x = 0;
    int16_t y = 0;
    UNITINFO* unit = nullptr;
};

/** Type-flag masks of the units a zone task handles. */
constexpr uint32_t kZoneAirUnits = 0x40;
constexpr uint32_t kZoneLandAndSeaUnits = 0x180;

/** States of a zone task. */
enum ZoneTaskState : int32_t {
    kZoneWaiting = 0,
    kZoneExamining = 1,
    kZoneSearching = 2,
    kZoneWaitingForPath = 3,
    kZoneMoving = 4,
};

/** The zone task (task type 7) of a team for air units or for land and sea units. */
class TaskClearZone : public Task {
public:
    TaskClearZone(int16_t team, uint32_t kinds, int16_t basePriority);
    ~TaskClearZone() override = default;

    int16_t getMemoryUse() override;
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskClearZone; }
    bool isInProgress() override { return state != kZoneWaiting && state != kZoneMoving; }
    void begin() override;
    /** The work step. */
    void endTurn() override;
    /** The moving unit's move ended: the work step goes on. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Takes the zone on: its squares are marked reserved in the planner's map. */
    virtual void addZone(Zone* zone);
    /** Examines the zones in order; false when it ended one (cleared or failed). */
    bool examineZones();
    /** Pushes the units to move onto neighbouring squares within the frame budget. */
    void searchMap();
    /** Tries to move the entry's unit to the candidate square (packed). */
    void tryMoveUnit(const ZoneSquare& entry, int16_t x, int16_t y);
    /** The moving unit's path came back (null: none). */
    void pathFound(GroundPath* path);
    void pathFailed();

    /** The moving unit, or null. */
    UNITINFO* mover() const { return movingUnit.as<UNITINFO>(); }

    int32_t state = kZoneWaiting;
    SmartList zones;
    Array<ZoneSquare> unitsToMove{5};
    Array<uint32_t> freeSquares{5};
    Array<uint32_t> closedSquares{5};
    SmartPointer movingUnit;
    uint32_t unitKinds = kZoneLandAndSeaUnits;

private:
    /** Ends the zone: out of the list, the requester told. */
    void endZone(Zone* zone, bool success);
    /** Sets or clears the reserved bit of the planner's map on the square. */
    void markSquare(int x, int y, bool reserved);
    /** Starts the moving unit along the path to the candidate (one step or a found path). */
    void startMove(GroundPath* path);
    /** Whether the square is listed among units to move. */
    bool isToMove(uint32_t square) const;
    static void onPathFound(Task* parent, TaskPathRequest* request, int32_t square, GroundPath* path, bool stored);
    static void onPathFailed(Task* parent, TaskPathRequest* request);
};

/** Hands the zone to the zone task: 1 when a zone task took it, 0 when the task is none. */
int AddZoneToTask(Task* zoneTask, Zone* zone);
