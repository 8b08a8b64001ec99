/** @file movehome.h Sending one computer unit back to its base (TaskMoveHome, task type 23):
 *  to the free, passable, unthreatened square within two squares of the team's structures
 *  that its team's undamaged turrets cover most, the nearest among equals. The task lasts one
 *  move. Made through NewMoveHomeTask (searchtasks.h) by the repair task and the reserves.
 *  Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

class MapByteGrid;
class SmartList;
class UNITINFO;

/** The highest home value of a square. */
constexpr uint8_t kHomeCoverCap = 127;

class TaskMoveHome : public Task {
public:
    TaskMoveHome(UNITINFO* unit, Task* parent);
    ~TaskMoveHome() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskMoveHome; }
    /** Leads the unit's tasks; a move-finished reminder asks for the move. */
    void begin() override;
    /** A unit standing ready with this task current goes on with its next task. */
    void endTurn() override;
    /** Chooses the best home square and moves there; false when the unit stays. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** 1 on every square within two squares of one of the team's structures. */
    void markHomeSquares(MapByteGrid& home) const;
    /** Adds rounds x attack of every undamaged turret of the type to the home squares its
     *  range covers (capped at 127). */
    void addTurretCover(MapByteGrid& home, int32_t turretType) const;
    /** 0 under every unit of the list on the map (any team) but the task's own. */
    void clearOccupiedSquares(MapByteGrid& home, const SmartList& units) const;

    UNITINFO* moved() const { return unit.as<UNITINFO>(); }

    SmartPointer unit;
};

/** The move's end: the unit drops the task without starting another; the task ends. */
void MoveHomeDone(Task* task, UNITINFO* unit, int code);
