/** @file basemanager.h The base planner of a computer team (TaskManageBuildings, task type
 *  20): one per base. It keeps the base's structures and the constructions it planned,
 *  decides at every turn start what to build next (power, factories, mining, research or
 *  gold, storage at turn end), keeps the team's material state, limits how many requests
 *  wait for builders, and answers other tasks' requests for a structure, choosing the site
 *  with the site searches (sitesearch.h). The computer player's planner makes it for the
 *  team's first structure or building constructor. Main thread only. */
#pragma once
#include <cstdint>

#include "ai/task.h"

struct BaseSiteInfo;
class TaskCreateBuilding;
class UNITINFO;

/** The base planner's priorities: power, mining (first and further), the planner itself. */
constexpr int16_t kPowerPlanPriority = 1792;
constexpr int16_t kFirstMiningPriority = 1024;
constexpr int16_t kMiningPriority = 1536;
constexpr int16_t kBaseManagerPriority = 6656;

/** Plans and keeps one base. */
class TaskManageBuildings : public Task {
public:
    TaskManageBuildings(int16_t team, TaskSquare centre);
    ~TaskManageBuildings() override = default;

    int16_t getMemoryUse() override;
    char* getStatusText(char* buffer) override;
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskManageBuildings; }
    bool isNeeded() override { return true; }
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void childFinished(Task* child) override;
    void endTurn() override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    void unitDestroyed(UNITINFO* unit) override;

    /** Plans a construction of the type for the task at the priority: whether one was made. */
    bool planBuilding(int32_t unitType, Task* task, int16_t priority);
    /** Finds a site for the construction (its type's search): whether one was found. */
    bool findSiteFor(TaskCreateBuilding* task, TaskSquare* out);
    /** Plans a Bridge on the square for the task unless a planned construction covers it. */
    void planBridgeAt(TaskSquare square, Task* task);
    /** Once per time slice: the team's tasks get a new turn start when stored material rose
     *  back to the threshold. */
    void checkMaterialRecovered();
    /** Planned constructions of the type that have started or are at least as urgent as the
     *  priority. */
    int16_t countPlanned(int32_t unitType, int16_t priority);

    /** The steps of the turn start's planning, in its order; each true when it planned. */
    void planStep();
    bool planPower();
    bool planFactories();
    void updateMaterialState();
    bool planMining();
    bool planResearchOrGold();
    /** The turn end's storage rule: whether it planned. */
    bool planStorage();
    /** The site search for a type not radar or defence, for the requesting task. */
    bool findSite(int32_t unitType, Task* requester, TaskSquare* out, int16_t priority);

    /** What the site searches read of this base. */
    BaseSiteInfo siteInfo() const;

    /** The base's reference square, packed (x low). */
    int32_t centre = 0;
    SmartList structures;
    SmartList planned;
    uint8_t materialShort = 0;
    uint8_t materialLow = 0;
    int16_t materialThreshold = 5;

private:
    /** The site search of the type (radar, defence, or any other) for the requester. */
    bool findSiteOfType(int32_t unitType, Task* requester, int16_t priority, TaskSquare* out);
    /** Plans type t at p when the team can build it and neither a unit nor a plan of it
     *  exists: whether it planned. */
    bool planIfMissing(int32_t unitType, int16_t priority);
    /** Units of the type the team has plus its plans of it started or at most as urgent as p. */
    int32_t countWithPlanned(int32_t unitType, int16_t priority);
};

/** The base manager a task is, or null. */
TaskManageBuildings* AsBaseManager(Task* task);
