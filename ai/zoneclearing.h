/** @file zoneclearing.h Zone clearing: a task that needs squares emptied of its own team's
 *  units hands the team's planner a Zone (the squares, the unit it clears them for, the
 *  task told the outcome), and a zone task moves the idle units out. The zone task's own
 *  work is not part of this build yet: its creation point makes nothing, so no zone is taken
 *  unless a zone task exists. Called by
 *  the planner. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "ai/task.h"
#include "core/smartobject.h"

class UNITINFO;

/** Squares to be cleared for a unit. */
class Zone : public SmartObject {
public:
    Zone(UNITINFO* forUnit, Task* requestingTask);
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

/** The zone task (task type 7): it takes zones and moves the idle units out of them,
 *  reporting each zone to its requester through Task::requestFinished. */
class TaskClearZone : public Task {
public:
    using Task::Task;
    int getType() override { return kTaskClearZone; }
    /** Takes the zone on. */
    virtual void addZone(Zone* zone) = 0;
};

/** Type-flag masks of the units a zone task handles. */
constexpr uint32_t kZoneAirUnits = 0x40;
constexpr uint32_t kZoneLandAndSeaUnits = 0x180;

/** Makes a zone task of the team for the unit kinds at the priority and adds it to the task
 *  manager; the task, or null when none was made. */
Task* NewClearZoneTask(int16_t team, uint32_t unitKinds, int16_t priority);
/** Hands the zone to the zone task: 1 when a zone task took it, 0 when the task is none. */
int AddZoneToTask(Task* zoneTask, Zone* zone);
