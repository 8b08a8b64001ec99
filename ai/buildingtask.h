/** @file buildingtask.h A computer team's construction of one structure on a chosen site
 *  (TaskCreateBuilding, task type 9): it obtains a builder, prepares the site (platforms over
 *  water, its own mines and rubble taken off, a large site cleared of other units), waits
 *  for power and material, orders the build at a rate set by the opponent setting, brings
 *  the builder out of the finished structure and hands the structure to its base manager.
 *  Every give-up ends through TaskCreate::abandon, telling the manager and the parent once.
 *  Made by the base manager (basemanager.h) and by a construction needing platforms. Main
 *  thread only. */
#pragma once
#include <cstdint>

#include "ai/createtasks.h"

class BridgeGrid;
class UNITINFO;

/** The states of a construction (the number is kept, the status text tells it). */
enum BuildingState : int32_t {
    kBuildInitializing = 0,
    kBuildWaitingForPlatform = 1,
    kBuildRemovingMines = 2,  ///< named only: no step enters it
    kBuildGetBuilder = 3,
    kBuildGetMaterials = 4,
    kBuildEvaluatingSite = 5,
    kBuildSiteBlocked = 6,
    kBuildMoveToSite = 7,
    kBuildClearSite = 8,
    kBuildBuilding = 9,
    kBuildMoveOffSite = 10,
    kBuildFinished = 11,
};

/** The priority a platform under a site is asked at, below its construction's. */
constexpr int16_t kPlatformPriorityStep = 128;

/** Builds one structure of a type on a site. */
class TaskCreateBuilding : public TaskCreate {
public:
    /** A new site (upper-left square) for the parent at the priority, planned by the
     *  manager (may be null). */
    TaskCreateBuilding(Task* parent, int16_t priority, int32_t unitType, TaskSquare site, Task* manager);
    /** Adopts a constructor already building (or inside the structure it built) for the
     *  parent, which becomes the manager too. */
    TaskCreateBuilding(UNITINFO* builder, Task* parent);
    ~TaskCreateBuilding() override = default;

    int16_t getMemoryUse() override { return 4; }
    char* getStatusText(char* buffer) override;
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskCreateBuilding; }
    bool isNeeded() override;
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void childFinished(Task* child) override;
    void endTurn() override;
    bool offerUnit(UNITINFO* unit) override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    void requestFinished(SmartObject* request, bool success) override;
    bool isStarted() override;
    bool isCommitted() override;
    void abandon() override;

    /** Asks a unit request for a builder of the type. */
    void requestBuilder();
    /** Whether power and material allow the build now (sets state 4 when not). */
    bool checkMaterials();
    /** An Engineer out of movement on its way lays a Road under itself: whether it did. */
    bool layRoadOnTheWay();
    /** Orders the build with the producer on the site. */
    void startBuilding();
    /** Platforms under the water squares of the site: whether work was made (or must be
     *  waited for). */
    bool planPlatforms();
    /** The team's own mines on the site get a removal each: whether any was made. */
    bool planMineRemoval();
    /** The first rubble or tree of the site gets a removal: whether one was made. */
    bool planRubbleRemoval();
    /** Whether any of the three preparations made work. */
    bool prepareSite();

    // Bridges joining a large site to the base and the mining area (sitebridges.cpp).
    /** Fills the grid over the rectangle (right and bottom exclusive) from the terrain,
     *  the structures, the threats and the team's planned sites. */
    void fillBridgeGrid(BridgeGrid& grid, int left, int top, int right, int bottom);
    /** Marks the Bridges the team sees and plans, and keeps deposits unbridged. */
    void markBridges(BridgeGrid& grid);
    /** Bridges on the water squares along the site's edges (corners left out). */
    void planConnectorBridges();
    /** A bridge line from the site to the team's mining area, else to its structures. */
    void planMiningBridge();
    /** A bridge line from the site's ring to an area of the value: true when the site is
     *  joined to one already, a line was planned, or no Bridge can be built. */
    bool planBridgeLine(BridgeGrid& grid, uint8_t value);
    /** Plans one Bridge for this construction at the priority; listed with its bridges
     *  when asked. */
    void planBridge(int32_t bridgeType, TaskSquare square, int16_t priority, bool listed);
    /** Asks the manager for another site. */
    void chooseNewSite();
    /** Brings the builder out of the finished structure. */
    void moveOffSite();
    /** What the builder's move reports. */
    static void onMoveResult(Task* task, UNITINFO* unit, int code);

    UNITINFO* structureUnit() const { return structure.as<UNITINFO>(); }
    Task* managerTask() const { return manager.as<Task>(); }
    /** Whether the producer stands on the site's upper-left square. */
    bool producerOnSite() const;

    SmartPointer structure;
    SmartPointer manager;
    int32_t state = kBuildInitializing;
    SmartPointer zone;
    uint8_t platformRequested = 0;
    /** Children that must end before the build: platforms, mine and rubble removal. */
    SmartList preparation;
    /** Bridges planned to join the site to the team's mining area. */
    SmartList bridges;

private:
    /** Calls plan for the site's squares (columns left to right, rows top to bottom) that
     *  hold a unit matching, all of them or the first only: whether it called plan. */
    bool firstOnSite(bool (*matches)(const UNITINFO*, int16_t), bool all, void (*plan)(TaskCreateBuilding*, int16_t, int16_t));
    /** Sends the producer to the site, or lets it wait near it: whether it must wait. */
    void moveToSite(UNITINFO* unit);
    /** The turn-end step of state 11 (and the give-orders step of 10 and 11). */
    void finishedStep(UNITINFO* unit);
    /** The builder type of the unit type. */
    int32_t builderType() const;
    /** Set once the task ended: nothing more is done. */
    bool fEnded = false;
    /** Moves given to the builder since the turn started. */
    int fMovesThisTurn = 0;
};

/** The construction a task of type 9 is, or null for any other task. */
TaskCreateBuilding* AsBuildingTask(Task* task);

/** Whether another unit of the team already does what a producer of the type would be
 *  built for: a builder of the builder type has the type first in its build list, or a
 *  unit of the type stands free (one moving one is tolerated; any number for an Incubator).
 *  Only producer types and the Incubator are ever redundant. The asking task's own producer
 *  and structure are left out. */
bool IsProducerRedundant(int32_t unitType, int32_t builderType, int16_t team, const UNITINFO* ownProducer = nullptr,
                         const UNITINFO* ownStructure = nullptr);
