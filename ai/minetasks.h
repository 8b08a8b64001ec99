/** @file minetasks.h The mine fields of a computer team: the mine assistant runs the planner's
 *  mine planning at each of the team's turn starts (ComputerPlayer::planMines, mineplanning.cpp),
 *  which marks the squares that want a mine in the planner's explored map; the mine laying
 *  keeps one Minelayer and one Sea Minelayer and sends each to the nearest marked square of
 *  its terrain, where it lays the mine and clears the mark. The assistant is made by the
 *  planner's first-turn set-up, the laying by the planning on the first pass that wants mines
 *  (the planner keeps it). Main thread only. */
#pragma once
#include <cstdint>
#include <functional>

#include "ai/task.h"
#include "core/smartobject.h"

class ComputerPlayer;
class MapByteGrid;
class UNITINFO;

/** The laying's priority (also the assistant's). */
constexpr int16_t kPlaceMinesPriority = 5888;
/** The material a layer needs in the team's store before it lays (10 units, in 1/1280). */
constexpr int32_t kMineLayingStore = 12800;
/** The most squares marked as wanting a mine at a time. */
constexpr int32_t kMostMineMarks = 32;

/** Runs the team's mine planning once a turn. */
class TaskMineAssistant : public Task {
public:
    TaskMineAssistant(int16_t team, int16_t priority) : Task(team, nullptr, priority) {}
    ~TaskMineAssistant() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskMineAssistant; }
    /** The planning pass of the team's planner; nothing else. */
    void beginTurn() override;
    void finish() override;
};

/** Makes the team's mine assistant (no parent) and adds it to the task manager; the task. */
Task* NewMineAssistantTask(int16_t team, int16_t priority);

/** Lays the mines the team's planning marked. */
class TaskPlaceMines : public Task {
public:
    explicit TaskPlaceMines(int16_t team) : Task(team, nullptr, kPlaceMinesPriority) {}
    ~TaskPlaceMines() override = default;

    /** A Minelayer or a Sea Minelayer. */
    bool wantsUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return int16_t(units.memorySize() - 6); }
    char* getStatusText(char* buffer) override;
    /** The first marked square, by column then row; all zero without one. */
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskPlaceMines; }
    /** Until both a Minelayer and a layer of the other kind are held. */
    bool isNeeded() override;
    void addUnit(UNITINFO* unit) override;
    /** Asks for the layer kinds neither held nor asked for, then gives orders. */
    void beginTurn() override;
    /** A request that ends without a layer of a kind it asked for lets that kind be asked
     *  again. */
    void childFinished(Task* child) override;
    /** Orders to each layer in turn until one takes them. */
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** Whether a Minelayer is held; whether a layer of another type is. */
    bool holdsLandLayer() const;
    bool holdsSeaLayer() const;

    /** The layers held. */
    SmartList units;
    /** Layers of each kind asked for and not yet delivered. */
    int16_t pendingMinelayers = 0;
    int16_t pendingSeaMinelayers = 0;
    /** The request that asked for each kind, while it runs. */
    SmartPointer landRequest;
    SmartPointer seaRequest;
};

/** The selection sampling of the mine planning: over the candidates of the grid (value 1), by
 *  columns and within a column by rows, until wanted reaches 0, each candidate gets the
 *  explored map's mine-wanted mark when draw() x remaining / 32768 + 1 <= wanted (wanted then
 *  falls by 1); remaining falls by 1 for every candidate. So exactly wanted squares are
 *  marked when remaining counts the candidates. The number marked. */
int32_t SampleMineSquares(ComputerPlayer& planner, const MapByteGrid& candidates, int32_t wanted, int32_t remaining,
                          const std::function<int32_t()>& draw);
