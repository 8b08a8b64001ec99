/** @file repairtask.h The repair of a computer unit (TaskRepair, task type 34): it chooses a
 *  repairer, a repair station of the unit's kind or, for a land unit that is up to date, a
 *  Repair Unit, asks for one to be built when the team has none, brings unit and repairer
 *  together, has the repair done and, once the unit is whole and up to date, brings it out of
 *  the station it is in and ends. Made by the front end's repair check for a damaged unit and
 *  by the task manager for a free unit inside a stationary carrier. The task keeps at most one
 *  child of its own alive (a bringing out, a move home or a meeting). Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"
#include "core/smartobject.h"

class UNITINFO;

/** The repair's priority. */
constexpr int16_t kRepairPriority = 3584;

/** The two station types of the kind of a unit type (air over land over sea); -1 for none. */
struct RepairStations {
    int32_t first = -1;
    int32_t second = -1;
};
RepairStations RepairStationsFor(int32_t unitType);

/** Gets one unit repaired and brought up to its team's values. */
class TaskRepair : public Task {
public:
    explicit TaskRepair(UNITINFO* unit);
    ~TaskRepair() override = default;

    /** The unit under repair stays; any other may go. */
    bool canReleaseUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    /** The unit's squares. */
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskRepair; }
    /** The unit's current task; repairers asked for where the team has none; a first choice. */
    void begin() override;
    /** Orders for the unit while this is its current task. */
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Asks for a repairer of the type to be built (a structure of the base manager, a unit
     *  of a factory) unless the team cannot produce it, has one, or builds one already. */
    void requestRepairer(int32_t unitType);
    /** The nearest station, or the nearest free Repair Unit when the station is not nearer
     *  than half its distance; the one chosen gets this task as its current task. */
    void chooseRepairer();
    /** The team's station of the unit's kind nearest the unit, or null. */
    UNITINFO* nearestRepairStation() const;
    /** For an up-to-date land unit: the repairer becomes the nearest Repair Unit free for this
     *  task (or none); any other unit leaves the repairer as it is. */
    void nearestRepairUnit();
    /** Has the mobile repairer repair the unit, when both are ready and it is the team's time. */
    void orderRepair();
    /** Whether the unit is whole and built with the team's current values. */
    bool isRepaired() const;
    /** Whether the unit's values are at least the team's current values of its type. */
    bool isUpToDate() const;
    /** What a meeting of unit and repairer reports: 0 met, 2 failed. */
    static void RepairRendezvousDone(Task* task, UNITINFO* unit, int result);

    UNITINFO* repairedUnit() const { return unit.as<UNITINFO>(); }
    UNITINFO* repairerUnit() const { return repairer.as<UNITINFO>(); }

    SmartPointer unit;
    SmartPointer repairer;
    /** The one child the task keeps alive. */
    SmartPointer child;

private:
    /** Whether the child made last is still at work. */
    bool childAlive() const;
    /** Adds the task made as the one child; false for none. */
    bool startChild(Task* made);
    /** The repairer lets the task go, leaves its moves and is no longer the repairer. */
    void dropRepairer();
    /** Ends the task: the unit and the repairer go on with their next tasks. */
    void end();
};

/** Creates a repair task for the unit and adds it to the task manager; true when a task was
 *  made. */
bool StartRepairTask(UNITINFO* unit);
